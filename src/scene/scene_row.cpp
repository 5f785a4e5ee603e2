/*
 * Turns a SceneRecord into one TAB-separated registry line and tells whether that line would
 * survive being parsed again. formatSceneRow writes without checking, so a caller has to ask
 * sceneRowProblem first and format only when it returns null. The fields stand in the order in
 * which parseSceneRow reads them.
 */
#include "scene_row.h"

#include <charconv>

#include "text_lines.h"

namespace shim {
namespace {

bool hasLineBreakOrTab(const std::string& text) {
    return text.find_first_of("\t\r\n") != std::string::npos;
}

}  // namespace

std::string formatSceneRow(const SceneRecord& record) {
    char number[64];
    std::string row = record.name;
    row += '\t';
    // to_chars writes no terminating NUL, so the digits are appended as the range from the
    // buffer's start to the returned end pointer.
    row.append(number, std::to_chars(number, number + sizeof number, record.movieSize).ptr);
    row += '\t';
    // Eight upper-case hex digits, leading zeros kept.
    static const char kHex[] = "0123456789ABCDEF";
    // The top nibble comes first: 0x1A2B becomes 00001A2B.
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
    if (startsWithByteOrderMark(record.name)) {
        return "the scene name starts with a UTF-8 byte-order mark (skipped at the start of a "
               "file)";
    }
    if (hasLineBreakOrTab(record.name)) return "the scene name contains a TAB or a line break";
    // loadSceneBundle refuses to open a path holding a NUL, so such a scene could not load its
    // bundle.
    if (record.name.find('\0') != std::string::npos) return "the scene name contains a NUL byte";
    if (hasLineBreakOrTab(record.doc)) return "the doc text contains a TAB or a line break";
    return nullptr;
}

}  // namespace shim
