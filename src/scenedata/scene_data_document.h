// Whole registry and bundle files as records, with each record's line
// number and the line as it was read, and back to text.
//
// Reading keeps every line: rows and bundle lines as their records, comments,
// empty lines and lines of unknown kinds as RawLines. Writing gives each
// record the bytes it was read from while it still reads as that record, so
// a tool that reads an author's file and writes it back changes only the
// lines it changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bundle_records.h"
#include "data_problem.h"
#include "scene_row.h"

namespace shim {

template <class Record>
struct DataEntry {
    int line = 0;  // 1 for the first line; 0 for a record made by a tool
    Record record;
    std::string source;  // the line as read, without its line end; empty for a new record
};

template <class Record>
struct DataDocument {
    std::string file;  // the name problems are reported under
    std::vector<DataEntry<Record>> entries;
    std::vector<DataProblem> problems;
};

using BundleDocument = DataDocument<BundleLine>;
using RegistryDocument = DataDocument<RegistryLine>;

// A file's content (lines as text_lines.h splits them: LF or CR LF, a UTF-8
// byte-order mark at the start skipped) read line by line.
BundleDocument readBundleText(std::string_view text, std::string file);
RegistryDocument readRegistryText(std::string_view text, std::string file);

// A file's bytes, read as they are stored (binary mode); false when it
// cannot be read.
bool readDataFile(const std::string& path, std::string& bytes);

// A whole file, or the refusals (each at its entry's line, or the position
// of a new record counted from 1) of the records that cannot be written.
struct WrittenText {
    std::string text;
    std::vector<DataProblem> refusals;
    bool ok() const { return refusals.empty(); }
};

WrittenText writeBundleText(const std::vector<DataEntry<BundleLine>>& entries,
                            const std::string& file = std::string());
WrittenText writeBundleText(const std::vector<BundleLine>& records,
                            const std::string& file = std::string());
WrittenText writeRegistryText(const std::vector<DataEntry<RegistryLine>>& entries,
                              const std::string& file = std::string());

}  // namespace shim
