// Importing movie files into a game directory: the registry row (updated in
// place), the bundle and the images. Nothing is written outside the game
// directory. Importing a movie again keeps the author's work: the row's name
// and stage, and every line of the bundle the author changed or added (the
// import record, import_record.h, holds what the importer wrote last time).
#pragma once

#include <string>
#include <vector>

namespace yoxi_import {

struct ImportOptions {
    bool dryRun = false;
    bool force = false;
    bool flatten = false;     // only the whole first frame, as one PNG
    bool allSymbols = false;  // every sprite, button, shape and bitmap as a symbol
    // Non-empty: only this symbol (class or export name, or character id),
    // drawn alone under symbols/; no bundle and no registry row.
    std::string symbol;
    // Images also as X@2x.png ... X@<density>x.png (1 to kMaxDensity), for
    // displays larger than the stage.
    int density = 1;
};

struct MovieResult {
    bool ok = false;
    std::string line;  // the report line, or the error
    // One line per library symbol: name, image, size, registration point.
    std::vector<std::string> symbolLines;
};

// Imports one movie file into `gameDir`.
MovieResult importMovieFile(const std::string& gameDir, const std::string& movieFile,
                            const ImportOptions& options);

// The movie files an argument names: the file itself, or the .swf files of
// a directory in name order.
std::vector<std::string> movieFilesOf(const std::string& argument);

}  // namespace yoxi_import
