/*
 * Turns lines of the scene registry into records and back. Reading splits a line at its TABs and
 * converts each number leniently, so a malformed row still gives a record; a caller that passes a
 * problem list also gets warnings comparing the field texts with the values taken from them.
 * Writing is strict instead: a record is first tested for anything that would stop it reading back
 * the same, and is formatted only if it passes. One test, isSceneRow, separates rows from comments
 * and empty lines in both directions.
 */
#include "scene_row.h"

#include <charconv>
#include <cstdio>

#include "bundle_line_writer.h"
#include "field_numbers.h"
#include "number_text.h"
#include "text_lines.h"

namespace shim {
namespace {

constexpr std::size_t kRowFields = 7;

// A prefix is dropped only when something follows it: "0x1F" is tested as "1F", while a bare "0x"
// keeps its 'x' and fails. Signs and spaces fail too.
bool isPlainHex(std::string_view field) {
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
        field.remove_prefix(2);
    }
    if (field.empty()) return false;
    for (const char c : field) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Needs the record already parsed from these same fields, since its messages quote the values
// really stored. It only appends to `problems`.
void checkRowNumbers(const std::string_view (&fields)[kRowFields], std::size_t present,
                     const SceneRecord& record, std::vector<LineProblem>& problems) {
    const auto warn = [&problems](std::string message) {
        problems.push_back({ProblemSeverity::Warning, std::move(message)});
    };
    if (fields[0].empty()) warn("the row has no scene name (no bundle is loaded for it)");
    // Six, not seven: a row that stops before its doc text gets no warning.
    if (present < 6) {
        warn("the row has " + std::to_string(present) +
             " of its 7 fields (missing numbers read as 0)");
    }
    static const char* const kWhat[] = {nullptr, "movie size", "CRC-32",
                                        "width", "height",     "frame rate"};
    // What each number field was read as, in the form it is written in.
    char crc[9];
    // Eight digits and the ending NUL fill the nine bytes exactly.
    std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(record.crc));
    const std::string readAs[] = {std::string(),
                                  integerText(record.movieSize),
                                  crc,
                                  integerText(record.width),
                                  integerText(record.height),
                                  realText(record.frameRate)};
    // Stops at `present`, so missing fields are covered by the count warning alone. With 4 fields
    // present, only movie size, CRC-32 and width are tested here.
    for (std::size_t i = 1; i < 6 && i < present; ++i) {
        const std::string_view f = fields[i];
        const bool plain = i == 2 ? isPlainHex(f) : i == 5 ? isPlainReal(f) : isPlainInteger(f);
        if (!plain) {
            warn(std::string("the ") + kWhat[i] + " '" + std::string(f) +
                 "' is not a number (read as " + readAs[i] + ")");
        }
    }
}

}  // namespace

bool isSceneRow(std::string_view line) { return !line.empty() && line[0] != '#'; }

SceneRecord parseSceneRow(std::string_view line, std::vector<LineProblem>* problems) {
    std::string_view fields[kRowFields];
    const std::size_t present = splitTabFields(line, fields, kRowFields);
    SceneRecord record;
    record.name.assign(fields[0].data(), fields[0].size());
    record.movieSize = parseCUnsigned32(fields[1], 10);
    record.crc = parseCUnsigned32(fields[2], 16);
    record.width = parseCInt32(fields[3]);
    record.height = parseCInt32(fields[4]);
    // atof, then narrowed to a float the IEEE way (beyond the float range: infinity).
    record.frameRate = static_cast<float>(parseCDouble(fields[5]));
    record.doc.assign(fields[6].data(), fields[6].size());
    // Runs after the conversions and takes the record as const, so asking for problems cannot
    // change the result.
    if (problems != nullptr) checkRowNumbers(fields, present, record, *problems);
    return record;
}

std::vector<SceneRecord> parseSceneRegistry(std::string_view text) {
    std::vector<SceneRecord> records;
    forEachLine(text, [&](std::string_view line) {
        // Comments and empty lines are dropped here, and no problems are collected;
        // readRegistryLine keeps such lines as RawLine.
        if (isSceneRow(line)) records.push_back(parseSceneRow(line));
    });
    return records;
}

RegistryLine readRegistryLine(std::string_view line, std::vector<LineProblem>* problems) {
    if (!isSceneRow(line)) return RawLine{std::string(line)};
    return parseSceneRow(line, problems);
}

// Checks nothing itself: writeRegistryLine calls sceneRowProblem first.
std::string formatSceneRow(const SceneRecord& record) {
    char number[64];
    std::string row = record.name;
    row += '\t';
    row.append(number, std::to_chars(number, number + sizeof number, record.movieSize).ptr);
    row += '\t';
    // Eight upper-case hex digits, leading zeros kept.
    static const char kHex[] = "0123456789ABCDEF";
    // Goes from the top four bits down, so 0x1A2B becomes "00001A2B".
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
    // A TAB here would end the name early and shift every later field by one.
    if (plainFieldProblem(record.name) != nullptr) {
        return "the scene name contains a TAB, a line break or another control character";
    }
    if (plainFieldProblem(record.doc) != nullptr) {
        return "the doc text contains a TAB, a line break or another control character";
    }
    return nullptr;
}

WrittenLine writeRegistryLine(const RegistryLine& record) {
    if (const SceneRecord* row = std::get_if<SceneRecord>(&record)) {
        if (const char* problem = sceneRowProblem(*row)) return {"", problem};
        return {formatSceneRow(*row), ""};
    }
    const std::string& text = std::get<RawLine>(record).text;
    // Text that looks like a row would come back as a SceneRecord instead of a RawLine.
    if (isSceneRow(text)) return {"", "a line that is not a row must be empty or start with '#'"};
    if (text.find('\n') != std::string::npos) return {"", "a line cannot hold a line feed"};
    // An empty line is a valid result, so success shows in the empty refusal, not in the text.
    return {text, ""};
}

}  // namespace shim
