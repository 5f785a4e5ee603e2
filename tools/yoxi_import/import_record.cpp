/*
 * Turns the import record into tab-separated text and back, and picks the entry that belongs to a
 * movie. Parsing and formatting share one set of line prefixes, so text written by one is read
 * back by the other. An entry is a run of lines opened by its movie line, and parsing keeps no
 * state beyond the last entry added. A lookup returns a pointer into the record's own vector,
 * which is then handed back to replace that entry in place.
 */
#include "import_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "scene_bundle.h"
#include "scene_row.h"
#include "text_lines.h"

namespace yoxi_import {

const char kImportRecordPath[] = "uiassets/yoxi_import.tsv";

namespace {

const char kHeader[] =
    "# yoxi_import's record of what it wrote for each movie: at the next import it keeps\n"
    "# whatever you changed or added in the row and the bundle. Written by yoxi_import.\n";

// Each entry starts with its "movie" line; the others belong to the entry
// above them.
const std::string_view kMovie = "movie\t", kRow = "row\t", kImages = "images\t", kLine = "line\t";

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

const ImportEntry* ImportRecord::find(std::uint32_t size, std::uint32_t crc,
                                      const std::string& movieFile,
                                      const std::function<bool(const std::string&)>& exists) const {
    // A full pass by identity comes before the pass by path, so a later entry with equal size and
    // CRC wins over an earlier one that only shares the path.
    for (const ImportEntry& e : entries) {
        if (e.movieSize == size && e.movieCrc == crc) return &e;
    }
    for (const ImportEntry& e : entries) {
        if (e.movieFile == movieFile) return &e;
    }
    const ImportEntry* same = nullptr;
    for (const ImportEntry& e : entries) {
        if (fileNameOf(e.movieFile) != fileNameOf(movieFile)) continue;
        if (same != nullptr) return nullptr;  // two movies of that name: neither is surely it
        same = &e;
    }
    // If the recorded file is still there, the movie asked about is a different one that shares
    // its name, so it gets no entry.
    return same != nullptr && !exists(same->movieFile) ? same : nullptr;
}

// The match is by address, so `replaced` must come from this record with no entry added since:
// growing the vector may move the entries. Null matches nothing and appends.
void ImportRecord::put(const ImportEntry* replaced, ImportEntry entry) {
    for (ImportEntry& e : entries) {
        if (&e == replaced) {
            e = std::move(entry);
            return;
        }
    }
    entries.push_back(std::move(entry));
}

ImportRecord parseImportRecord(const std::string& text) {
    ImportRecord record;
    shim::forEachLine(text, [&](std::string_view line) {
        if (startsWith(line, kMovie)) {
            ImportEntry e;
            const std::string_view fields = line.substr(kMovie.size());
            // A line cut short still starts an entry (of no movie), so that
            // the lines after it are not taken for the entry above.
            const std::size_t t1 = std::min(fields.find('\t'), fields.size());
            // For "a.swf", tab, "1200", tab, "0000BEEF", t1 is 5 and t2 is 10. Without the second
            // tab t2 equals the length, and size and CRC stay 0.
            const std::size_t t2 = std::min(fields.find('\t', t1 + 1), fields.size());
            e.movieFile = shim::unescapeBundleText(fields.substr(0, t1));
            if (t2 < fields.size()) {
                e.movieSize = static_cast<std::uint32_t>(std::strtoul(
                    std::string(fields.substr(t1 + 1, t2 - t1 - 1)).c_str(), nullptr, 10));
                e.movieCrc = static_cast<std::uint32_t>(
                    std::strtoul(std::string(fields.substr(t2 + 1)).c_str(), nullptr, 16));
            }
            record.entries.push_back(std::move(e));
        } else if (record.entries.empty()) {
            return;  // the header, or lines of no entry
        } else if (startsWith(line, kRow)) {
            record.entries.back().row = shim::parseSceneRow(line.substr(kRow.size()));
        } else if (startsWith(line, kImages)) {
            record.entries.back().imageFolder =
                shim::unescapeBundleText(line.substr(kImages.size()));
        } else if (startsWith(line, kLine)) {
            // Only the prefix is cut off, so tabs inside the bundle line survive and later
            // comparisons see the exact text.
            record.entries.back().bundleLines.emplace_back(line.substr(kLine.size()));
        }
    });
    return record;
}

std::string formatImportRecord(const ImportRecord& record) {
    std::string out = kHeader;
    for (const ImportEntry& e : record.entries) {
        // The longest result is 21 characters and the terminator: two tabs, ten digits, eight hex
        // digits and a newline.
        char identity[40];
        std::snprintf(identity, sizeof identity, "\t%lu\t%08lX\n",
                      static_cast<unsigned long>(e.movieSize),
                      static_cast<unsigned long>(e.movieCrc));
        out += std::string(kMovie) + shim::escapeBundleText(e.movieFile) + identity;
        out += std::string(kRow) + shim::formatSceneRow(e.row) + "\n";
        out += std::string(kImages) + shim::escapeBundleText(e.imageFolder) + "\n";
        for (const std::string& l : e.bundleLines) out += std::string(kLine) + l + "\n";
    }
    return out;
}

}  // namespace yoxi_import
