// The checks of method alias lines ("M", in a bundle or in the game-wide
// uiassets/methods.tsv): each is taken into a method table exactly as the
// library takes it, so a line the library refuses is reported with why.
#pragma once

#include <string>
#include <unordered_map>

#include "bundle_records.h"
#include "findings.h"
#include "method_table.h"

namespace authoring {

// One file's aliases (a scene's lines win over the game-wide ones by design,
// so each file is checked on its own).
class MethodAliasCheck {
public:
    MethodAliasCheck(std::string file, Reporter& report)
        : file_(std::move(file)), report_(report) {}

    void check(int line, const shim::MethodAliasLine& alias);

private:
    std::string file_;
    Reporter& report_;
    shim::MethodTable table_;
    std::unordered_map<std::string, int> lineOfName_;
};

}  // namespace authoring
