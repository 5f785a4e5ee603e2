/*
 * Turns the game-wide alias file into a list kept for the whole process: gameMethodAliases loads
 * the bytes and parseGameMethodAliases picks out the method lines.
 */
#include "game_methods_file.h"

#include <string>

#include "bundle_line_reader.h"
#include "scene_data_document.h"
#include "shim_log.h"
#include "text_lines.h"

namespace shim {

namespace {

constexpr const char* kMethodsPath = "uiassets/methods.tsv";

}  // namespace

std::vector<MethodAliasLine> parseGameMethodAliases(std::string_view text) {
    std::vector<MethodAliasLine> aliases;
    forEachLine(text, [&](std::string_view line) {
        // Duplicate names are all kept, in file order; choosing between them is left to the
        // caller.
        if (bundleLineKind(line) == BundleLineKind::Method) {
            aliases.push_back(readMethodAliasLine(line, nullptr));
        }
    });
    return aliases;
}

const std::vector<MethodAliasLine>& gameMethodAliases() {
    static const std::vector<MethodAliasLine> aliases = [] {
        // An exception leaving this initialiser would make the next call read again; catching it
        // makes the empty list final.
        try {
            std::string bytes;
            if (!readDataFile(kMethodsPath, bytes)) return std::vector<MethodAliasLine>();
            std::vector<MethodAliasLine> read = parseGameMethodAliases(bytes);
            shimLog("methods: %s: %d method aliases", kMethodsPath, static_cast<int>(read.size()));
            return read;
        } catch (...) {
            return std::vector<MethodAliasLine>();
        }
    }();
    return aliases;
}

}  // namespace shim
