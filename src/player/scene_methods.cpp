/*
 * Builds a method table from two lists of alias lines, converting both names of each line to
 * UTF-16 and offering them to the table in order. The table judges each line. A refused one is
 * skipped, and its reason reaches the log only while the author's log is on.
 */
#include "scene_methods.h"

#include "author_log.h"
#include "shim_log.h"
#include "utf.h"

namespace shim {

namespace {

const char* refusalText(MethodTable::Refusal refusal) {
    switch (refusal) {
        case MethodTable::Refusal::EmptyName: return "it names no method of the game";
        case MethodTable::Refusal::BuiltinName: return "built-in methods keep their own meaning";
        case MethodTable::Refusal::UnknownTarget:
            return "the target is neither a built-in method nor =property";
        // None leaves the switch for the empty string; addLines does not ask for its text.
        case MethodTable::Refusal::None: break;
    }
    return "";
}

void addLines(MethodTable& table, const std::vector<MethodAliasLine>& lines, const char* where,
              const std::string& sceneName) {
    // A refusal does not end the loop, so the lines after a bad one are still offered.
    for (const MethodAliasLine& line : lines) {
        const MethodTable::Refusal refusal =
            table.addAlias(utf8ToUtf16(line.gameName), utf8ToUtf16(line.target));
        if (refusal != MethodTable::Refusal::None && authorLogOn()) {
            shimLog("author: %s: method alias '%s' -> '%s' ignored in %s: %s", where,
                    line.gameName.c_str(), line.target.c_str(), sceneName.c_str(),
                    refusalText(refusal));
        }
    }
}

}  // namespace

std::shared_ptr<const MethodTable> sceneMethodTable(const std::vector<MethodAliasLine>& gameWide,
                                                    const std::vector<MethodAliasLine>& scene,
                                                    const std::string& sceneName) {
    if (gameWide.empty() && scene.empty()) return nullptr;
    // Filled while still mutable, then handed out as const.
    auto table = std::make_shared<MethodTable>();
    // Game-wide lines first: a scene's own line of the same name replaces them.
    addLines(*table, gameWide, "uiassets/methods.tsv", sceneName);
    addLines(*table, scene, "bundle", sceneName);
    return table;
}

}  // namespace shim
