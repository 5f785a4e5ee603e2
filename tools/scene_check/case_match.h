// Finding a file of the game directory whose path differs only in case from
// the one a bundle or row names: Windows (and Wine) open it, case-sensitive
// file systems do not, so the checker can say which it is.
#pragma once

#include <string>

namespace authoring {

// The path below `gameDirectory` that equals `relative` ignoring ASCII case
// in each component ('/' or '\' between them), or empty when there is none.
// When several match, the first in name order is given.
std::string matchIgnoringCase(const std::string& gameDirectory, const std::string& relative);

}  // namespace authoring
