// The importer's record of what it wrote, kept in uiassets/yoxi_import.tsv:
// per imported movie, the movie file and its identity, the registry row and
// the bundle lines as the importer wrote them, and the folder of its images.
// At the next import of the movie it tells the author's changes (whatever
// differs from the record) from the importer's own lines. Entries are found
// by the movie, never by the scene's name, so an author may rename the row,
// its bundle and its image folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene_registry.h"

namespace yoxi_import {

struct ImportEntry {
    std::string movieFile;  // as the import named it: relative to the game directory when inside
    std::uint32_t movieSize = 0;
    std::uint32_t movieCrc = 0;
    shim::SceneRecord row;                 // the row as the movie gave it
    std::string imageFolder;               // "uiassets/scenes/<Name>/"
    std::vector<std::string> bundleLines;  // the movie's lines, without line ends
};

struct ImportRecord {
    std::vector<ImportEntry> entries;

    // The entry of a movie: the one of the same identity, else the one whose
    // movie file is `movieFile`, else the only one whose movie file has the
    // same file name and is gone (`exists` says whether a recorded movie
    // file is still there: a movie moved elsewhere). Null when none is.
    const ImportEntry* find(std::uint32_t size, std::uint32_t crc, const std::string& movieFile,
                            const std::function<bool(const std::string&)>& exists) const;
    // Puts `entry` in place of `replaced` (an entry of this record, or null
    // to add it).
    void put(const ImportEntry* replaced, ImportEntry entry);
};

// The record file, relative to the game directory.
extern const char kImportRecordPath[];

// Reads a record file's text; unknown or broken lines are skipped.
ImportRecord parseImportRecord(const std::string& text);
std::string formatImportRecord(const ImportRecord& record);

}  // namespace yoxi_import
