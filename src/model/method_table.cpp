#include "method_table.h"

#include "fast_name_table.h"
#include "utf.h"

namespace shim {

namespace {

struct NamedMethod {
    const char16_t* name;
    BuiltinMethod method;
};

// The exact names, in the order the method table matches them.
constexpr NamedMethod kBuiltinNames[] = {
    {u"Init", BuiltinMethod::Init},
    {u"SetText", BuiltinMethod::SetText},
    {u"SetLabel", BuiltinMethod::SetLabel},
    {u"SetFocus", BuiltinMethod::SetFocus},
    {u"SetSafeZone", BuiltinMethod::SetSafeZone},
    {u"addNewItem", BuiltinMethod::AddNewItem},
    {u"removeAllItems", BuiltinMethod::RemoveAllItems},
    {u"RemoveItem", BuiltinMethod::RemoveItem},
    {u"HighlightItem", BuiltinMethod::HighlightItem},
    {u"SetButtonLabel", BuiltinMethod::SetButtonLabel},
    {u"EnableButton", BuiltinMethod::EnableButton},
    {u"SetControlAlpha", BuiltinMethod::SetControlAlpha},
    {u"SetChecked", BuiltinMethod::SetChecked},
    {u"SetCheckBox", BuiltinMethod::SetCheckBox},
    {u"Show", BuiltinMethod::Show},
    {u"Hide", BuiltinMethod::Hide},
};

bool startsWith(const std::u16string& text, const char16_t* prefix) {
    return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

}  // namespace

BuiltinMethod builtinMethodNamed(const std::u16string& name) {
    for (const NamedMethod& named : kBuiltinNames) {
        if (name == named.name) return named.method;
    }
    return showOrHideNamed(name);
}

BuiltinMethod showOrHideNamed(const std::u16string& name) {
    if (startsWith(name, u"Show")) return BuiltinMethod::Show;
    if (startsWith(name, u"Hide")) return BuiltinMethod::Hide;
    return BuiltinMethod::None;
}

MethodTable::MethodTable() {
    FastNameTable& names = FastNameTable::instance();
    for (const NamedMethod& named : kBuiltinNames) {
        entries_[names.intern(named.name)].builtin = named.method;
    }
}

const std::shared_ptr<const MethodTable>& MethodTable::builtinsOnly() {
    static const std::shared_ptr<const MethodTable> table = std::make_shared<MethodTable>();
    return table;
}

MethodTable::Refusal MethodTable::addAlias(const std::u16string& gameName,
                                           const std::u16string& target) {
    if (gameName.empty()) return Refusal::EmptyName;
    if (builtinMethodNamed(gameName) != BuiltinMethod::None) return Refusal::BuiltinName;
    MethodEntry entry;
    if (!target.empty() && target[0] == u'=') {
        entry.property = target.substr(1);
        if (entry.property.empty()) return Refusal::UnknownTarget;
    } else {
        // Only an exact name of the table: "ShowPanel" is a name the game
        // calls, not a method the library has.
        for (const NamedMethod& named : kBuiltinNames) {
            if (target == named.name) entry.builtin = named.method;
        }
        if (entry.builtin == BuiltinMethod::None) return Refusal::UnknownTarget;
    }
    entry.aliasTarget = utf16ToUtf8(target);
    MethodEntry& slot = entries_[FastNameTable::instance().intern(gameName)];
    if (slot.aliasTarget.empty()) ++aliasCount_;
    slot = std::move(entry);
    return Refusal::None;
}

}  // namespace shim
