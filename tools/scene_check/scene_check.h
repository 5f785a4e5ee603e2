// The checks of yoxi_scene_check: a game directory's scene registry, the
// bundles it names and the images they name, read with the library's own
// readers, each problem reported at the file and line that causes it.
#pragma once

#include <string>
#include <vector>

namespace authoring {

enum class Severity { Warning, Error };

struct Finding {
    std::string file;  // as given to the user: the game directory joined with the relative path
    int line = 0;      // 1-based; 0 when the finding concerns the whole file
    Severity severity = Severity::Error;
    std::string message;
};

struct CheckOptions {
    std::string gameDirectory = ".";
    // Scenes whose bundles are checked; empty: every scene of the registry.
    std::vector<std::string> scenes;
};

// Every finding, in file order: the registry first, then each bundle in the
// order of its row.
std::vector<Finding> checkGame(const CheckOptions& options);

// "file:line: error: message" (or "file: warning: message" without a line).
std::string formatFinding(const Finding& finding);

// {"errors":N,"warnings":M,"findings":[{"file":…,"line":…,"severity":…,"message":…},…]}
std::string findingsJson(const std::vector<Finding>& findings);

}  // namespace authoring
