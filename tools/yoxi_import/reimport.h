// Importing a movie again into a bundle its author has worked on. Three
// versions of the bundle's lines meet: what the importer wrote last time
// (the base, from the import record), what the bundle holds now, and what the
// movie gives now. A line is known across them by its key: a node line by its
// place in the tree (the names of its parents and its own name, or for a
// node without a name the file name of its image), any other line by its
// kind and the node it names, a comment by its text.
//
// A line as the importer wrote it takes the movie's new version, or goes
// when the movie no longer has it; a line the author changed stays as the
// author left it, but for a node line's fields the author left alone, which
// take what the movie changed (with `force`, the movie's version replaces
// the whole line); a line the
// author added stays where it is; a line of the base that the author removed
// stays removed. Lines the movie gained are placed after the line that
// precedes them in the movie's version. A node the movie no longer has stays
// when the author changed it or put lines of their own below it.
#pragma once

#include <string>
#include <vector>

namespace yoxi_import {

struct MergedBundle {
    std::vector<std::string> lines;
    int authorsKept = 0;                // the author's lines kept as they are...
    int authorsChanged = 0;             // ...of which this many are the importer's lines changed
    int replacedByForce = 0;            // the author's changes replaced (with `force`)
    int updated = 0;                    // the importer's lines that the movie changed
    int added = 0;                      // lines the movie gained
    int dropped = 0;                    // the importer's lines the movie no longer has
    std::vector<std::string> keptGone;  // nodes kept though the movie no longer has them, and why
    // What the import record holds from now on: the movie's lines, and the
    // base's lines of the nodes kept though the movie no longer has them (so
    // that they stay the importer's, for --force).
    std::vector<std::string> record;
};

MergedBundle mergeBundle(const std::vector<std::string>& base,
                         const std::vector<std::string>& current,
                         const std::vector<std::string>& fresh, bool force);

// The image folder the bundle uses now: `folder` (the one the base's images
// are in), or the folder the author moved them to, as the node lines show
// when most of the base's images now lie in another folder under the same
// file names.
std::string currentImageFolder(const std::vector<std::string>& base,
                               const std::vector<std::string>& current, const std::string& folder);

// The lines with every node image under `from` moved under `to`.
std::vector<std::string> withImageFolder(std::vector<std::string> lines, const std::string& from,
                                         const std::string& to);

// A bundle written by an earlier version of the importer: a checksum line,
// the importer's lines, a marker line, then the author's lines.
struct EarlierBundle {
    bool found = false;       // the text starts with the checksum line
    bool unedited = false;    // the importer's lines are as written (up to a moved image folder)
    std::string imageFolder;  // the folder their images are in now
    std::vector<std::string> importerLines;  // as they stand now
    std::vector<std::string> authorLines;    // below the marker
};
EarlierBundle readEarlierBundle(const std::string& text);

// The lines of a text, without line ends (a CR before the LF dropped).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace yoxi_import
