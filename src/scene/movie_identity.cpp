// Movie identity and registry rows: the parts of the registry that the
// scene-row tool shares with the library (no log, no files, no state).
#include <array>
#include <charconv>

#include "scene_registry.h"

namespace shim {
namespace {

// The standard table of the reflected polynomial 0xEDB88320, built once
// (thread-safe static initialisation).
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

bool hasLineBreakOrTab(const std::string& text) {
    return text.find_first_of("\t\r\n") != std::string::npos;
}

}  // namespace

std::uint32_t movieCrc32(const void* bytes, std::uint32_t size) {
    if (bytes == nullptr || size == 0) return 0;
    const std::uint32_t n = size < 4096u ? size : 4096u;
    const auto& table = crcTable();
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string formatSceneRow(const SceneRecord& record) {
    char number[64];
    std::string row = record.name;
    row += '\t';
    row.append(number, std::to_chars(number, number + sizeof number, record.movieSize).ptr);
    row += '\t';
    // Eight upper-case hex digits, leading zeros kept.
    static const char kHex[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) row += kHex[(record.crc >> shift) & 0xFu];
    row += '\t';
    row.append(number, std::to_chars(number, number + sizeof number, record.width).ptr);
    row += '\t';
    row.append(number, std::to_chars(number, number + sizeof number, record.height).ptr);
    row += '\t';
    // Shortest text that reads back as the same float ("30", "29.97").
    row.append(number, std::to_chars(number, number + sizeof number, record.frameRate).ptr);
    row += '\t';
    row += record.doc;
    return row;
}

const char* sceneRowProblem(const SceneRecord& record) {
    if (record.name.empty()) return "the scene name is empty (no bundle would be loaded)";
    if (record.name[0] == '#') return "the scene name starts with '#' (the row would be a comment)";
    if (hasLineBreakOrTab(record.name)) return "the scene name contains a TAB or a line break";
    if (record.name.find('\0') != std::string::npos) return "the scene name contains a NUL byte";
    if (hasLineBreakOrTab(record.doc)) return "the doc text contains a TAB or a line break";
    return nullptr;
}

}  // namespace shim
