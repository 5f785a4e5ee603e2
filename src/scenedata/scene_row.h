// A row of the scene registry (uiassets/scenes.tsv) as a record: reading a
// line into it and writing it back.
//
// A row is seven TAB-separated fields: name, movie size (decimal), CRC-32
// (hexadecimal, "0x" optional), stage width and height, frame rate and a free
// doc text. Empty lines and lines starting with "#" are not rows; every other
// line is one, however malformed (missing numbers read as 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bundle_records.h"
#include "data_problem.h"
#include "written_line.h"

namespace shim {

// One row of the registry.
struct SceneRecord {
    std::string name;
    std::uint32_t movieSize = 0;
    std::uint32_t crc = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float frameRate = 0.0f;
    std::string doc;

    bool operator==(const SceneRecord& o) const {
        return name == o.name && movieSize == o.movieSize && crc == o.crc && width == o.width &&
               height == o.height && sameNumber(frameRate, o.frameRate) && doc == o.doc;
    }
};

// Whether a line of the registry is a scene row (not empty, not a comment).
bool isSceneRow(std::string_view line);

// One scene row (a line for which isSceneRow holds). `problems`, when given,
// receives what is wrong with it (numbers that are not plain numbers, fields
// missing, no name); the row is read the same either way.
SceneRecord parseSceneRow(std::string_view line, std::vector<LineProblem>* problems = nullptr);

// Every row of a registry file's content, in file order.
std::vector<SceneRecord> parseSceneRegistry(std::string_view text);

// A registry line as its record: a row, or a RawLine (empty or comment).
using RegistryLine = std::variant<SceneRecord, RawLine>;
RegistryLine readRegistryLine(std::string_view line, std::vector<LineProblem>* problems = nullptr);

// The registry row for a record, without line end: name, size in decimal,
// CRC-32 as eight upper-case hex digits, width, height, frame rate (shortest
// text that reads back as the same float) and doc, separated by TABs.
std::string formatSceneRow(const SceneRecord& record);

// Why a record cannot be written as a registry row that reads back as the
// same record (a TAB, line end or other control character inside the name or
// doc, an empty name, a name starting with "#" or with a UTF-8 byte-order
// mark, which a reader skips at the start of the file), or null when it can.
const char* sceneRowProblem(const SceneRecord& record);

// A registry line, or the reason it cannot be written.
WrittenLine writeRegistryLine(const RegistryLine& record);

}  // namespace shim
