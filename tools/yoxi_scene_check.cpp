// yoxi_scene_check: checks a game directory's scenes the way the library
// reads them and reports each problem as "file:line: error|warning: message".
//
//   yoxi_scene_check [--strict] [--json] [GAMEDIR [SCENE...]]
//
// GAMEDIR (default: the working directory) holds uiassets/scenes.tsv; the
// scenes named after it limit the bundles checked (default: every scene of
// the registry). Exit code: 0 clean, 1 warnings only with --strict, 2 errors
// (or a bad command line).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene_check.h"

namespace {

const char kUsage[] = "usage: yoxi_scene_check [--strict] [--json] [GAMEDIR [SCENE...]]\n";

}  // namespace

int main(int argc, char** argv) {
    authoring::CheckOptions options;
    bool strict = false, json = false, haveDirectory = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--strict") {
            strict = true;
        } else if (argument == "--json") {
            json = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "yoxi_scene_check: unknown option %s\n%s", argument.c_str(),
                         kUsage);
            return 2;
        } else if (!haveDirectory) {
            options.gameDirectory = argument;
            haveDirectory = true;
        } else {
            options.scenes.push_back(argument);
        }
    }
    const std::vector<authoring::Finding> findings = authoring::checkGame(options);
    int errors = 0, warnings = 0;
    for (const authoring::Finding& f : findings) {
        if (f.severity == authoring::Severity::Error) {
            ++errors;
        } else {
            ++warnings;
        }
    }
    if (json) {
        std::printf("%s\n", authoring::findingsJson(findings).c_str());
    } else {
        for (const authoring::Finding& f : findings)
            std::printf("%s\n", authoring::formatFinding(f).c_str());
        std::fprintf(stderr, "%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                     warnings == 1 ? "" : "s");
    }
    if (errors > 0) return 2;
    return strict && warnings > 0 ? 1 : 0;
}
