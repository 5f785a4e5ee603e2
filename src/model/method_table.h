// The names a scene's methods answer to: the library's built-in methods and
// the game's own names for them (aliases).
//
// Every game names its methods its own way ("setLabelText", "setEnabled").
// A scene bundle's "M" lines and the game-wide uiassets/methods.tsv map such a
// name to a built-in method ("M<TAB>setLabelText<TAB>SetLabel"), which then
// runs with the same arguments, or to a property ("M<TAB>setAlpha<TAB>=alpha"),
// which receives argument 0 as a value write. Built-in names keep their own
// meaning: a line that would alias one is refused.
//
// Names are kept by their fast name, so a call finds its entry with one
// lookup of the handle the game passes, built-in and aliased names alike.
// A table is built once, when the scene's files are read, and is then only
// read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "yoxi_shim.h"

namespace shim {

// The library's methods. Show and Hide stand for every name that begins
// with "Show" or "Hide".
enum class BuiltinMethod : std::uint8_t {
    None,
    Init,
    SetText,
    SetLabel,
    SetFocus,
    SetSafeZone,
    AddNewItem,
    RemoveAllItems,
    RemoveItem,
    HighlightItem,
    SetButtonLabel,
    EnableButton,
    SetControlAlpha,
    SetChecked,
    SetCheckBox,
    Show,
    Hide,
};

// The built-in method a name means: the exact names of the table, and any
// name beginning with "Show" or "Hide"; None for every other name.
BuiltinMethod builtinMethodNamed(const std::u16string& name);

// Show for a name beginning with "Show", Hide for one beginning with "Hide",
// else None: what a name that is not an exact one of the table can mean.
BuiltinMethod showOrHideNamed(const std::u16string& name);

// What a name of the table runs.
struct MethodEntry {
    BuiltinMethod builtin = BuiltinMethod::None;
    // The property argument 0 is written to, for an alias "=prop" (builtin
    // None then).
    std::u16string property;
    // For an alias: its target as the line gave it ("SetLabel", "=alpha"), for
    // the log; empty for a built-in name.
    std::string aliasTarget;
};

class MethodTable {
public:
    // Why an alias line was not taken.
    enum class Refusal { None, EmptyName, BuiltinName, UnknownTarget };

    // A table of the built-in names only.
    MethodTable();

    // The process's table of built-in names only, for scenes without aliases
    // (created on first use, thread-safe).
    static const std::shared_ptr<const MethodTable>& builtinsOnly();

    // Makes `gameName` run `target`: a built-in method's exact name, or "="
    // and a property name. A later alias of the same name replaces an earlier
    // one. Refused, leaving the table as it was: an empty name, a name that
    // is itself built in, a target that is neither.
    Refusal addAlias(const std::u16string& gameName, const std::u16string& target);

    // The entry of a fast name, or null (a "Show" or "Hide" name beyond the
    // exact ones, or a name nothing gives meaning to).
    const MethodEntry* find(FastName name) const {
        const auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }

    // Number of aliases taken.
    std::size_t aliasCount() const { return aliasCount_; }

private:
    std::unordered_map<FastName, MethodEntry> entries_;
    std::size_t aliasCount_ = 0;
};

}  // namespace shim
