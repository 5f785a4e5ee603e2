// The checks of yoxi_scene_check: a game directory's scene registry, the
// bundles it names, the images they name and the movies the rows stand for,
// each problem reported at the file and line that causes it.
#pragma once

#include <string>
#include <vector>

#include "findings.h"

namespace authoring {

struct CheckOptions {
    std::string gameDirectory = ".";
    // Scenes whose bundles are checked; empty: every scene of the registry,
    // and also the bundle files no row names and the movie files no row
    // matches.
    std::vector<std::string> scenes;
};

// Every finding, in file order: the registry first, then each bundle in the
// order of its row, then the bundles no row names, then the movies no row
// matches.
std::vector<Finding> checkGame(const CheckOptions& options);

}  // namespace authoring
