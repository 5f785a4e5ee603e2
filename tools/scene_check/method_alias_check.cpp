/*
 * Feeds each alias line into a method table and turns the table's refusals into errors that say
 * why. Accepted names are also kept with their line, so a repeated name gets a warning pointing at
 * the line it replaces. Both the table and the line map build up over calls, so one object serves
 * one file and expects its lines in file order.
 */
#include "method_alias_check.h"

#include "text_format.h"
#include "utf.h"

namespace authoring {

void MethodAliasCheck::check(int line, const shim::MethodAliasLine& alias) {
    // An empty name or target the reader reports already.
    if (alias.gameName.empty() || alias.target.empty() || alias.target == "=") return;
    const std::u16string name = shim::utf8ToUtf16(alias.gameName);
    switch (table_.addAlias(name, shim::utf8ToUtf16(alias.target))) {
        case shim::MethodTable::Refusal::BuiltinName: {
            // compare() copes with names shorter than four characters, which simply do not match.
            // The bare name "Show" is exactly four long and gets the general message below;
            // "ShowMenu" gets the one about the prefix, where %.4s prints just "Show".
            const bool prefix = alias.gameName.compare(0, 4, "Show") == 0 ||
                                alias.gameName.compare(0, 4, "Hide") == 0;
            report_.error(
                file_, line,
                prefix && alias.gameName.size() > 4
                    ? shim::formatText("the method alias '%s' begins with %.4s, and every such "
                                       "name is the built-in %.4s method: it cannot be aliased, "
                                       "the library ignores this line",
                                       alias.gameName.c_str(), alias.gameName.c_str(),
                                       alias.gameName.c_str())
                    : shim::formatText("the method alias '%s' names a built-in method, which "
                                       "cannot be aliased: the library ignores this line",
                                       alias.gameName.c_str()));
            return;
        }
        case shim::MethodTable::Refusal::UnknownTarget:
            report_.error(file_, line,
                          shim::formatText("the method alias '%s' runs '%s', which is neither a "
                                           "built-in method nor =property: the library ignores "
                                           "this line",
                                           alias.gameName.c_str(), alias.target.c_str()));
            return;
        case shim::MethodTable::Refusal::EmptyName:
        case shim::MethodTable::Refusal::None: break;
    }
    // emplace() leaves an existing entry alone and returns it, which gives the earlier line for
    // the message. Refused aliases have returned above, so they never count as an earlier
    // definition.
    const auto earlier = lineOfName_.emplace(alias.gameName, line);
    if (earlier.second) return;
    report_.warning(file_, line,
                    shim::formatText("the method alias '%s' is also given at line %d: this "
                                     "later line replaces it",
                                     alias.gameName.c_str(), earlier.first->second));
    earlier.first->second = line;
}

}  // namespace authoring
