#include "method_calls.h"

#include <charconv>
#include <string>
#include <vector>

#include "author_log.h"
#include "discovery_record.h"
#include "fast_name_table.h"
#include "focus.h"
#include "log_budget.h"
#include "method_table.h"
#include "number_text.h"
#include "player_record.h"
#include "property_names.h"
#include "shim_log.h"
#include "tree_release.h"
#include "utf.h"
#include "value_path.h"

namespace shim {

namespace {

// Process-wide log budgets. A line is written while its budget is positive;
// the counters stop at 0 instead of wrapping.
LogBudget initLogBudget{200};
LogBudget unhandledLogBudget{400};

// Stores a value in the raw property slot. The earlier value is dropped
// only after the new one is in place.
void setRaw(YoxiObjectNode& node, const std::u16string& key, NodeValue value) {
    NodeValue& slot = node.propertyEntry(key);
    // `old` is destroyed on return, so an object released with it goes away when the slot already
    // holds its new value.
    NodeValue old = std::move(slot);
    slot = std::move(value);
}

// A child index read from argument 0: valid when 0 <= index < children.
bool childIndex(const YoxiObjectNode& target, const CallArguments& args, std::size_t& index) {
    // A missing argument reads as 0 and so picks the first child; 1.9 truncates to 1.
    const std::int32_t i = args.index(0);
    if (i < 0 || static_cast<std::size_t>(i) >= target.children.size()) return false;
    index = static_cast<std::size_t>(i);
    return true;
}

void callInit(YoxiPlayer* player, YoxiObjectNode& target, const CallArguments& args) {
    const std::u16string label = args.text(0);
    const double id = args.number(1);
    setRaw(target, props::kLabel, NodeValue::fromString(label));
    setRaw(target, props::kId, NodeValue::fromNumber(id));
    // With fewer than three arguments an existing "checked" is left as it was, while the label and
    // id are overwritten even when their arguments are missing.
    if (args.count() >= 3) setRaw(target, u"checked", NodeValue::fromBoolean(args.boolean(2)));
    if (initLogBudget.take()) {
        shimLog("Init %s node='%s' id=%g label='%s'", player->sceneName.c_str(),
                utf16ToUtf8(target.name).c_str(), id, utf16ToUtf8(label).c_str());
    }
}

// Searches from the root, whichever node the call was made on. An id of 0 or more selects that
// node, and the focus stays put if no node has it. A negative id, NaN or no argument selects the
// first focusable node instead.
void callSetFocus(YoxiPlayer* player, const CallArguments& args) {
    const NodeRef root = player->root;
    NodeRef chosen;
    if (args.count() >= 1 && args.number(0) >= 0.0) {
        chosen = findNodeById(root, args.number(0));
    } else {
        const std::vector<NodeRef> focusables = collectFocusables(root);
        if (!focusables.empty()) chosen = focusables.front();
    }
    if (chosen) setFocus(player, chosen, true);
}

// Calls on paths the tree did not hold, for authors: the first 400 of the
// process.
LogBudget missingTargetLogBudget{400};

// The node's names from the root's child down, joined by ".".
std::string nodePathText(const YoxiObjectNode& node) {
    // For root > menu > item this gives "menu.item": the loop stops at the parent that has no
    // parent itself, which leaves the root's name out. The depth bound ends the walk on very deep
    // trees.
    std::string text = utf16ToUtf8(node.name);
    NodeRef parent = node.parent.lock();
    for (std::size_t depth = 0; parent && !parent->parent.expired() && depth < kMaxPathDepth;
         ++depth) {
        text = utf16ToUtf8(parent->name) + "." + text;
        parent = parent->parent.lock();
    }
    return text;
}

// Text of a call's argument for the discovery record: no line ends or TABs.
std::string argumentText(const NodeValue& value) {
    switch (value.kind) {
        case ValueKind::Boolean: return value.boolean ? "true" : "false";
        case ValueKind::Number: {
            char number[32];
            // to_chars writes no terminating zero, so the string is built from the end pointer it
            // returns. The shortest text that reads back as the same double fits easily in 32
            // bytes.
            return std::string(number,
                               std::to_chars(number, number + sizeof number, value.number).ptr);
        }
        case ValueKind::String: {
            std::string text = "\"";
            for (const char c : utf16ToUtf8(value.string)) {
                switch (c) {
                    case '\\': text += "\\\\"; break;
                    case '\n': text += "\\n"; break;
                    case '\r': text += "\\r"; break;
                    case '\t': text += "\\t"; break;
                    default:
                        // Other control characters would break the comment line.
                        text.push_back(static_cast<unsigned char>(c) < 0x20u ? '?' : c);
                }
                // Ends the escaping early for long strings, since the text is shortened below
                // anyway.
                if (text.size() > DiscoveryRecord::kMaxArgumentBytes) break;
            }
            // The closing quote is added after the cut, so a shortened string still ends with one.
            return cutText(std::move(text), DiscoveryRecord::kMaxArgumentBytes / 2) + "\"";
        }
        case ValueKind::Object: return "object";
        case ValueKind::Undefined: break;
    }
    return "undefined";
}

const char* argumentType(const NodeValue& value) {
    switch (value.kind) {
        case ValueKind::Boolean: return "boolean";
        case ValueKind::Number: return "number";
        case ValueKind::String: return "string";
        case ValueKind::Object: return "object";
        case ValueKind::Undefined: break;
    }
    return "undefined";
}

// Notes a call for an unknown movie: its target, name, the types of its
// arguments and their values (the first few of them).
void noteCall(DiscoveryRecord& record, const YoxiObjectNode& target, const std::u16string& method,
              const CallArguments& args) {
    constexpr std::int32_t kArgumentsShown = 8;
    std::string types;
    std::string values;
    const std::int32_t n = args.count();
    for (std::int32_t k = 0; k < n && k < kArgumentsShown; ++k) {
        const NodeValue value = args.value(k);
        if (k > 0) {
            types += ", ";
            values += ", ";
        }
        types += argumentType(value);
        values += argumentText(value);
    }
    // Ten arguments give eight types followed by ", ... (10 arguments)"; the values simply stop
    // after the eighth.
    if (n > kArgumentsShown) types += ", ... (" + formatInt64(n) + " arguments)";
    // A negative count skips the loop, so the count itself is recorded in place of the types.
    if (n < 0) types = "(argument count " + formatInt64(n) + ")";
    record.noteCall(target.parent.expired() ? std::string("root") : nodePathText(target),
                    utf16ToUtf8(method), std::move(types), std::move(values));
}

void logUnhandled(YoxiPlayer* player, const std::u16string& method, std::int32_t count) {
    // Taken first, so that no text is converted once the budget is spent.
    if (!unhandledLogBudget.take()) return;
    shimLog("call %s.%s(%d args) [unhandled]", player->sceneName.c_str(),
            utf16ToUtf8(method).c_str(), count);
}

}  // namespace

// The child count before the append supplies the item's name, its position and, without an id from
// the caller, its id. In a list of two, the new item is "__item2", with id 2 and y = 2 *
// kListItemSpacing.
NodeRef addListItem(YoxiObjectNode& list, const std::u16string& label, bool hasId, double id) {
    const std::size_t before = list.children.size();
    NodeRef item = makeObjectNode();
    item->name = u"__item" + utf8ToUtf16(formatInt64(static_cast<std::int64_t>(before)));
    // A weak link, so the item does not keep its list alive. isInPlayerTree needs both this link
    // and the entry in the child list to find the item in the tree.
    item->parent = list.weak_from_this();
    setRaw(*item, props::kLabel, NodeValue::fromString(label));
    setRaw(*item, props::kId, NodeValue::fromNumber(hasId ? id : static_cast<double>(before)));
    // Lets isFocusable accept the item even when the caller's id is negative.
    setRaw(*item, props::kListItem, NodeValue::fromBoolean(true));
    item->y = static_cast<double>(before) * kListItemSpacing;
    // With two frames, a focus change also switches the item between frame 1 and frame 2.
    item->totalFrames = 2;
    list.appendChild(item);
    setRaw(list, props::kIsList, NodeValue::fromBoolean(true));
    return item;
}

namespace {

// Whether a built-in method's row takes a call of n arguments: a "Show" name
// takes at most one, a "Hide" name none.
bool rowApplies(BuiltinMethod method, std::int32_t n) {
    switch (method) {
        case BuiltinMethod::Show: return n <= 1;
        case BuiltinMethod::Hide: return n == 0;
        case BuiltinMethod::None: return false;
        default: return true;
    }
}

// Runs a built-in method whose row applies to the call.
void runBuiltin(YoxiPlayer* player, YoxiObjectNode& node, BuiltinMethod method,
                const CallArguments& args) {
    const std::int32_t n = args.count();
    switch (method) {
        case BuiltinMethod::Init: callInit(player, node, args); return;
        case BuiltinMethod::SetText:
        case BuiltinMethod::SetLabel:
            setRaw(node, props::kLabel, NodeValue::fromString(args.text(0)));
            return;
        case BuiltinMethod::SetFocus: callSetFocus(player, args); return;
        case BuiltinMethod::SetSafeZone:
            // Accepted: the scenes have no safe zone to adjust.
            return;
        case BuiltinMethod::AddNewItem:
            addListItem(node, args.text(0), n >= 2, args.number(1));
            return;
        case BuiltinMethod::RemoveAllItems:
            node.removeAllChildren();
            focusedNodeOf(player);  // drops the focus if it was in the list
            return;
        case BuiltinMethod::RemoveItem: {
            std::size_t index = 0;
            if (childIndex(node, args, index)) {
                node.removeChildAt(index);
                focusedNodeOf(player);  // drops the focus if it was the item or in it
            }
            return;
        }
        case BuiltinMethod::HighlightItem: {
            std::size_t index = 0;
            if (childIndex(node, args, index)) {
                const NodeRef child = node.children[index];
                setFocus(player, child, false);
            }
            return;
        }
        case BuiltinMethod::SetButtonLabel: {
            std::size_t index = 0;
            if (childIndex(node, args, index)) {
                setRaw(*node.children[index], props::kLabel, NodeValue::fromString(args.text(1)));
            }
            return;
        }
        case BuiltinMethod::EnableButton:
            setRaw(node, props::kEnabled, NodeValue::fromBoolean(args.boolean(0)));
            return;
        case BuiltinMethod::SetControlAlpha: node.alpha = args.number(0); return;
        case BuiltinMethod::SetChecked:
        case BuiltinMethod::SetCheckBox:
            setRaw(node, u"checked", NodeValue::fromBoolean(args.boolean(0)));
            return;
        case BuiltinMethod::Show: node.visible = n == 1 ? args.boolean(0) : true; return;
        case BuiltinMethod::Hide: node.visible = false; return;
        case BuiltinMethod::None: return;
    }
}

// An aliased call, within the unhandled calls' budget: the game's name and
// what it ran.
void logAliased(YoxiPlayer* player, const std::u16string& method, std::int32_t count,
                const MethodEntry& entry, bool applied) {
    if (!unhandledLogBudget.take()) return;
    shimLog("call %s.%s(%d args) [alias of %s%s]", player->sceneName.c_str(),
            utf16ToUtf8(method).c_str(), count, entry.aliasTarget.c_str(),
            applied ? "" : ", unhandled");
}

}  // namespace

void callMethod(YoxiPlayer* player, const NodeRef& target, FastName method,
                const CallArguments& args) {
    if (player == nullptr || !target || method == nullptr) return;
    const std::u16string& name = fastNameText(method);
    YoxiObjectNode& node = *target;
    if (player->discovery) noteCall(*player->discovery, node, name, args);

    // One lookup finds built-in and aliased names alike. A name the table
    // lacks can still be a "Show..." or "Hide..." name.
    const MethodTable& table = player->methods ? *player->methods : *MethodTable::builtinsOnly();
    const MethodEntry* entry = table.find(method);
    if (entry == nullptr || entry->aliasTarget.empty()) {
        const BuiltinMethod builtin = entry != nullptr ? entry->builtin : showOrHideNamed(name);
        if (rowApplies(builtin, args.count())) {
            runBuiltin(player, node, builtin, args);
        } else {
            logUnhandled(player, name, args.count());
        }
        return;
    }
    // An alias. Logged before it runs: the game's callback may destroy the
    // player during a focus change.
    if (!entry->property.empty()) {
        logAliased(player, name, args.count(), *entry, true);
        node.setProperty(entry->property, args.value(0));
        return;
    }
    const bool applies = rowApplies(entry->builtin, args.count());
    logAliased(player, name, args.count(), *entry, applies);
    if (applies) runBuiltin(player, node, entry->builtin, args);
}

void callMethodAtPath(YoxiPlayer* player, const YoxiValuePath* target, FastName method,
                      const CallArguments& args) {
    if (player == nullptr || method == nullptr) return;
    // The game's callbacks may destroy the player while `node` is held.
    const TreeUseScope inUse;
    // Only the author's log, while its budget lasts, looks first whether the
    // path is there already.
    const bool missing =
        authorLogOn() && missingTargetLogBudget.lasts() && !resolveValuePath(target, false);
    // Creates what the path lacks, so the check above has to run first; afterwards the path would
    // be found. The budget is spent only once a node was really made.
    const NodeRef node = resolveValuePath(target, true);
    if (node && missing && missingTargetLogBudget.take()) {
        shimLog("author: call %s.%s: path '%s' is not in the bundle (made empty)",
                player->sceneName.c_str(), utf16ToUtf8(fastNameText(method)).c_str(),
                nodePathText(*node).c_str());
    }
    if (node) callMethod(player, node, method, args);
}

void callFunction(YoxiPlayer* player, FastName function, const CallArguments& args) {
    if (player == nullptr || function == nullptr) return;
    const TreeUseScope inUse;
    // This copy keeps the root alive through the call, even if a callback destroys the player.
    const NodeRef root = player->root;
    if (root) callMethod(player, root, function, args);
}

}  // namespace shim
