// The scene registry parser on arbitrary file contents.
//
// Checks: the memory parser and the file line reader see the same lines;
// every record that can be written as a row reads back as the same record;
// movie identification finds the first matching row; the CRC-32 agrees with
// a bitwise reference.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "scene_registry.h"
#include "scene_row.h"
#include "text_lines.h"

namespace {

std::uint32_t referenceCrc32(const std::uint8_t* p, std::size_t n) {
    if (n > 4096) n = 4096;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return n == 0 ? 0 : ~crc;
}

bool sameRecord(const shim::SceneRecord& a, const shim::SceneRecord& b) {
    const bool sameRate = (std::isnan(a.frameRate) && std::isnan(b.frameRate)) ||
                          std::memcmp(&a.frameRate, &b.frameRate, sizeof(float)) == 0;
    return a.name == b.name && a.movieSize == b.movieSize && a.crc == b.crc && a.width == b.width &&
           a.height == b.height && sameRate && a.doc == b.doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<shim::SceneRecord> records = shim::parseSceneRegistry(text);

    // The file reader (used for the real file) splits lines the same way.
    std::vector<std::string> memoryLines;
    shim::forEachLine(text, [&](std::string_view line) { memoryLines.emplace_back(line); });
    if (size > 0) {
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        FUZZ_CHECK(file != nullptr);
        shim::FileLineReader reader(file);
        std::string_view line;
        std::size_t count = 0;
        while (reader.next(line)) {
            FUZZ_CHECK(count < memoryLines.size());
            FUZZ_CHECK(line == memoryLines[count]);
            ++count;
        }
        FUZZ_CHECK(count == memoryLines.size());
        std::fclose(file);
    }

    for (const shim::SceneRecord& record : records) {
        if (shim::sceneRowProblem(record) != nullptr) continue;
        const std::string row = shim::formatSceneRow(record);
        FUZZ_CHECK(shim::isSceneRow(row));
        FUZZ_CHECK(sameRecord(shim::parseSceneRow(row), record));
        const std::vector<shim::SceneRecord> again = shim::parseSceneRegistry(row + "\n");
        FUZZ_CHECK(again.size() == 1 && sameRecord(again[0], record));
    }

    const std::uint32_t crc = shim::movieCrc32(data, static_cast<std::uint32_t>(size));
    FUZZ_CHECK(crc == referenceCrc32(data, size));
    const shim::SceneRecord* found =
        shim::findSceneRecord(records, data, static_cast<std::uint32_t>(size));
    const shim::SceneRecord* expected = nullptr;
    for (const shim::SceneRecord& record : records) {
        if (record.movieSize == size && record.crc == crc) {
            expected = &record;
            break;
        }
    }
    FUZZ_CHECK(found == expected);
    return 0;
}
