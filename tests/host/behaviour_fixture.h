// Shared pieces of the behaviour tests: a player with a tree built by hand,
// a recording game callback, and call values as a game fills them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fast_name_table.h"
#include "live_players.h"
#include "object_node.h"
#include "player.h"
#include "shim_state.h"
#include "test_files.h"
#include "utf.h"
#include "value_path.h"
#include "yoxi_shim.h"

namespace behaviourtest {

// One call the game received, decoded from the record.
struct Received {
    std::string name;
    // Counted in UTF-16 units, so it can differ from name.size(), which counts UTF-8 bytes. A name
    // of one "é" gives 1 here and 2 there.
    std::int32_t nameLength = 0;
    std::int32_t count = 0;
    // The first two arguments read as numbers, whatever their type. Check count to know which of
    // them the call really passed.
    double a0 = 0.0;
    double a1 = 0.0;
    YoxiPlayer* player = nullptr;
};

// Takes the length from the record, so the name needs no terminator.
inline std::string nameOf(const GameCallRecord* call) {
    return shim::utf16ToUtf8(reinterpret_cast<const char16_t*>(call->name),
                             static_cast<std::size_t>(call->nameLength));
}

// The recording callback; `onCall` (when set) runs inside the callback,
// after the call was recorded.
struct Recorder {
    std::vector<Received> calls;
    std::function<void(YoxiPlayer*, const GameCallRecord*)> onCall;

    // Static, so that it can be registered as a plain function pointer; `user` must be the
    // Recorder given at registration.
    static void callback(void* user, YoxiPlayer* player, const GameCallRecord* call) {
        auto* self = static_cast<Recorder*>(user);
        Received r;
        r.name = nameOf(call);
        r.nameLength = call->nameLength;
        r.count = call->argumentCount;
        r.a0 = call->arguments[0].value.number;
        r.a1 = call->arguments[1].value.number;
        r.player = player;
        self->calls.push_back(r);
        // Runs after the push, so calls made from inside onCall are listed after the one that
        // caused them.
        if (self->onCall) self->onCall(player, call);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.name);
        return out;
    }
};

// This and the helpers below clear the whole record first, so that fields a type does not use are
// zero rather than stack contents.
inline CallValue numberArg(double d) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_NUMBER;
    v.value.number = d;
    return v;
}
// Takes an integer rather than a bool, so a test can also pass values other than 0 and 1.
inline CallValue boolArg(int32_t b) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_BOOLEAN;
    v.value.boolean = b;
    return v;
}
// Only the pointer is stored, so the text must outlive the call that uses the value.
inline CallValue utf8Arg(const char* text) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_STRING_UTF8;
    v.value.utf8 = text;
    return v;
}
inline CallValue utf16Arg(const char16_t* units, int32_t length) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_STRING_UTF16;
    v.value.utf16 = reinterpret_cast<const uint16_t*>(units);
    v.length = length;
    return v;
}
// Pairs any type code with a fixed number, for codes that have no helper of their own.
inline CallValue codeArg(int32_t type) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = type;
    v.value.number = 42.0;
    return v;
}

// A player with an empty tree, the recorder installed, and helpers to build
// nodes and call methods on them as the game does.
class BehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = YoxiPlayerCreateFromFileAndPlay("behaviour.swf");
        ASSERT_NE(player, nullptr);
        player->sceneName = "TestScene";
        root = player->root;
        YoxiSetAS3ExternalFunctionCallbackUTF16(&Recorder::callback, &recorder);
    }
    // The callback is removed before the player is destroyed, so teardown records nothing and no
    // pointer to the recorder outlives the fixture. The liveness test lets a test destroy the
    // player itself.
    void TearDown() override {
        YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
        if (player != nullptr && shim::isLivePlayer(player)) YoxiPlayerDestroy(player);
    }

    // A child of `parent` with the given name, position and (when >= 0) id.
    shim::NodeRef child(const shim::NodeRef& parent, const char16_t* name, double x = 0,
                        double y = 0, double id = -2) {
        shim::NodeRef node = parent->findOrCreateChild(name);
        node->x = x;
        node->y = y;
        // The default of -2 means no id property at all, whereas -1 is stored as a real value.
        if (id >= -1) node->propertyEntry(u"id") = shim::NodeValue::fromNumber(id);
        return node;
    }

    FastName fast(const char* text) { return YoxiPlayerCreateFastNameUTF8(player, text, -1); }

    // Addresses the target through a path made from its reference, so the node needs no name or
    // place in the tree. Without values it passes a count of 0 and a null pointer.
    int32_t call(const shim::NodeRef& target, const char* method,
                 const std::vector<CallValue>& values = {}) {
        YoxiValuePath path;
        YoxiValuePathFromRef(&path, player, shim::refOf(target.get()));
        return YoxiPlayerCallMethodRS(player, nullptr, &path, fast(method),
                                      static_cast<int32_t>(values.size()),
                                      values.empty() ? nullptr : values.data());
    }

    // Sends the key-down event alone; no key-up follows.
    int32_t key(int32_t code) {
        InputEventRecord event;
        YoxiMakeEventKey(&event, YOXI_EVENT_KEY_DOWN, code, 0);
        return YoxiPlayerDispatchEventRS(player, &event, nullptr);
    }

    // Null when nothing has the focus or the focused node is gone.
    shim::NodeRef focus() { return player->focusedNode.lock(); }

    YoxiPlayer* player = nullptr;
    shim::NodeRef root;
    Recorder recorder;
};

// Counts the lines that begin with the prefix; a match further along a line does not count. A last
// line without a newline is included: "a1\nb\na2" with prefix "a" gives 2. Empty text gives 0.
inline int countLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return n;
}

}  // namespace behaviourtest
