/*
 * Reads whole bundle or registry texts into one entry per line and writes entries back. Two
 * templates do the shared work, and the public functions hand them the line reader and writer of
 * their record type. Reading goes on past problems and gives each its file and line; writing
 * gathers every refusal and returns text only when there is none. What is written must suit how
 * forEachLine splits lines and skips a byte-order mark.
 */
#include "scene_data_document.h"

#include <cstdio>
#include <memory>

#include "bundle_line_reader.h"
#include "bundle_line_writer.h"
#include "text_lines.h"

namespace shim {
namespace {

template <class Record, class ReadLine>
DataDocument<Record> readDocument(std::string_view text, std::string file, ReadLine readLine) {
    DataDocument<Record> document;
    document.file = std::move(file);
    int number = 0;
    std::vector<LineProblem> problems;
    forEachLine(text, [&](std::string_view line) {
        ++number;
        // The vector is reused for all lines; without this, problems of earlier lines would be
        // reported again under later numbers.
        problems.clear();
        document.entries.push_back({number, readLine(line, &problems), std::string(line)});
        for (LineProblem& p : problems) {
            // The name comes from the document because the file parameter was moved from above.
            document.problems.push_back({document.file, number, p.severity, std::move(p.message)});
        }
    });
    return document;
}

// Appends one line and its line end. The reader drops one carriage return
// before each line feed, so a line that itself ends in one gets another.
void appendLine(std::string& out, const std::string& line) {
    out += line;
    // A line "abc\r" is written as "abc\r\r\n"; the reader drops one carriage return and gets
    // "abc\r" back.
    if (!line.empty() && line.back() == '\r') out += '\r';
    out += '\n';
}

template <class Record, class Read, class Write>
WrittenText writeDocument(const std::vector<DataEntry<Record>>& entries, const std::string& file,
                          Read read, Write write) {
    WrittenText out;
    int position = 0;
    for (const DataEntry<Record>& entry : entries) {
        ++position;
        // The bytes as read, while they still say what the record says.
        const bool sourceHolds = !entry.source.empty() &&
                                 entry.source.find('\n') == std::string::npos &&
                                 read(entry.source) == entry.record;
        WrittenLine line = sourceHolds ? WrittenLine{entry.source, ""} : write(entry.record);
        if (!line.ok()) {
            // A record without a line number is reported by its place in the list, so a new third
            // entry gets 3. The loop goes on, to collect the other refusals too.
            out.refusals.push_back({file, entry.line > 0 ? entry.line : position,
                                    ProblemSeverity::Error, line.refusal});
            continue;
        }
        // A first line starting with a byte-order mark keeps it behind one
        // more, which the reader skips.
        if (out.text.empty() && startsWithByteOrderMark(line.text)) {
            // The text is empty only before the first written line, as appendLine adds at least a
            // line feed.
            out.text += kUtf8ByteOrderMark;
        }
        appendLine(out.text, line.text);
    }
    // One refusal empties the whole text, so a caller never gets a file with records left out.
    if (!out.ok()) out.text.clear();
    return out;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

BundleDocument readBundleText(std::string_view text, std::string file) {
    return readDocument<BundleLine>(text, std::move(file),
                                    [](std::string_view line, std::vector<LineProblem>* problems) {
                                        return readBundleLine(line, problems);
                                    });
}

RegistryDocument readRegistryText(std::string_view text, std::string file) {
    return readDocument<RegistryLine>(
        text, std::move(file), [](std::string_view line, std::vector<LineProblem>* problems) {
            return readRegistryLine(line, problems);
        });
}

bool readDataFile(const std::string& path, std::string& bytes) {
    // c_str() would end at an embedded NUL, and fopen would then open a different, shorter path.
    if (path.find('\0') != std::string::npos) return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    bytes.clear();
    char block[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, got);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. After an
    // error the bytes read so far stay in the output.
    return std::ferror(file.get()) == 0;
}

WrittenText writeBundleText(const std::vector<DataEntry<BundleLine>>& entries,
                            const std::string& file) {
    return writeDocument(
        entries, file, [](std::string_view line) { return readBundleLine(line); },
        [](const BundleLine& record) { return writeBundleLine(record); });
}

WrittenText writeBundleText(const std::vector<BundleLine>& records, const std::string& file) {
    std::vector<DataEntry<BundleLine>> entries;
    entries.reserve(records.size());
    for (const BundleLine& record : records) entries.push_back({0, record, std::string()});
    return writeBundleText(entries, file);
}

WrittenText writeRegistryText(const std::vector<DataEntry<RegistryLine>>& entries,
                              const std::string& file) {
    return writeDocument(
        entries, file, [](std::string_view line) { return readRegistryLine(line); },
        [](const RegistryLine& record) { return writeRegistryLine(record); });
}

}  // namespace shim
