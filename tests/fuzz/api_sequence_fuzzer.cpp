// Sequences of exported calls, as a careless or hostile game could make them.
//
// The input is read as a program: each operation takes an opcode byte and
// its arguments from the following bytes. Handles (players, path records,
// refs, fast names, library ids) live in small slots the operations index;
// destroyed players and refs to released nodes stay in their slots and are
// used again on purpose. The working directory is a scratch copy of the
// example game, so players made from its movies are identified and have
// trees.
//
// After every operation the invariants the library promises are checked: a
// handle is live exactly when the game still holds it undestroyed, each
// player's focus is none or a node of that player's tree, results are one of
// the documented codes, a value just written reads back, equal texts give
// equal fast names.
//
// Behaviour (method calls, key events, focus) is added as further operations
// in `runBehaviourOperation` below.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "focus.h"
#include "fonts.h"
#include "fuzz_check.h"
#include "library_table.h"
#include "live_nodes.h"
#include "live_players.h"
#include "player.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "yoxi_shim.h"

namespace {

constexpr int kPlayerSlots = 4;
constexpr int kPathSlots = 8;
constexpr int kRefSlots = 8;
constexpr int kNameSlots = 6;
constexpr int kLibrarySlots = 4;

// Reads the input front to back; past its end every read gives zero.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<std::int32_t>(v);
    }
    // Small numbers are the interesting ones for indices and counts; a
    // selector byte lets the fuzzer reach the odd ones too.
    std::int32_t count() {
        const std::uint8_t kind = byte();
        switch (kind % 4) {
            case 0: return byte() % 8;
            case 1: return static_cast<std::int32_t>(byte()) - 128;
            case 2: return int32();
            default: return byte();
        }
    }
    // An array index or slot count. Kept below 2^16 in size: the library
    // grows an array to any slot the game names, so a count near 2^31 is an
    // allocation of a hundred gigabytes, which the heap refuses (the entry
    // point then does nothing) but which libFuzzer's allocation limit reports.
    std::int32_t slots() {
        const std::int32_t c = count();
        return c > 65536 ? 65536 : c < -65536 ? -65536 : c;
    }
    double real() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Up to `max` raw bytes.
    std::string bytes(std::size_t max) {
        const std::size_t n = std::min<std::size_t>(byte() % (max + 1), size_ - at_);
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Names the example scenes and the library use, plus short arbitrary texts
// (kept short: fast names are interned for the life of the process).
const char* const kNames[] = {
    "PlayButton", "OptionsButton", "Footer",    "VersionLabel", "label", "x",  "y", "visible",
    "alpha",      "navUp",         "__focused", "length",       "root",  "id", "0", ""};

struct Movie {
    std::vector<std::uint8_t> bytes;
};
std::vector<Movie> gMovies;
void* gFakeTable[12] = {};

std::int32_t refuseOpen(HostTexture**, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        TextureFillInfo*, TextureFillExtra*) {
    return 0;
}

struct PlayerSlot {
    YoxiPlayer* handle = nullptr;
    bool live = false;
};

struct State {
    PlayerSlot players[kPlayerSlots];
    YoxiValuePath paths[kPathSlots];
    YoxiValueRef refs[kRefSlots] = {};
    FastName names[kNameSlots] = {};
    std::int32_t libraries[kLibrarySlots] = {};
    std::vector<YoxiPlayer*> everDestroyed;

    State() {
        for (YoxiValuePath& p : paths) {
            std::memset(&p, 0, sizeof p);
            p.arrayIndex = -1;
        }
    }
};

std::string nameText(Input& in) {
    const std::uint8_t pick = in.byte();
    if (pick < 200) return kNames[pick % std::size(kNames)];
    return in.bytes(2);
}

YoxiPlayer* anyPlayer(State& s, Input& in) {
    const std::uint8_t pick = in.byte();
    if (pick % 8 == 7) return nullptr;
    if (pick % 8 == 6 && !s.everDestroyed.empty())
        return s.everDestroyed[pick / 8 % s.everDestroyed.size()];
    return s.players[pick % kPlayerSlots].handle;
}

const YoxiValuePath* anyPath(State& s, Input& in) {
    const std::uint8_t pick = in.byte();
    if (pick % 16 == 15) return nullptr;
    return &s.paths[pick % kPathSlots];
}

FastName anyName(State& s, Input& in) {
    const std::uint8_t pick = in.byte();
    return pick % 8 < kNameSlots ? s.names[pick % 8] : nullptr;
}

bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;
}

bool reachableFromRoot(const shim::NodeRef& root, const void* target) {
    std::vector<const shim::YoxiObjectNode*> pending{root.get()};
    std::unordered_set<const shim::YoxiObjectNode*> seen;
    while (!pending.empty()) {
        const shim::YoxiObjectNode* n = pending.back();
        pending.pop_back();
        if (n == nullptr || !seen.insert(n).second) continue;
        if (n == target) return true;
        for (const auto& child : n->children) pending.push_back(child.get());
        for (const auto& entry : n->properties) pending.push_back(entry.second.object.get());
        for (const auto& slot : n->elements) pending.push_back(slot.object.get());
    }
    return false;
}

void checkInvariants(State& s) {
    // Exactly the players the game holds undestroyed are live and listed.
    std::size_t liveCount = 0;
    for (const PlayerSlot& slot : s.players) {
        if (!slot.live) continue;
        ++liveCount;
        FUZZ_CHECK(shim::isLivePlayer(slot.handle));
    }
    FUZZ_CHECK(shim::livePlayerCount() == liveCount);
    for (YoxiPlayer* stale : s.everDestroyed) {
        bool reused = false;
        for (const PlayerSlot& slot : s.players)
            reused = reused || (slot.live && slot.handle == stale);
        FUZZ_CHECK(shim::isLivePlayer(stale) == reused);
    }
    // The focus the library reports is none or a node of the player's own
    // tree: reachable from the root through children, object properties or
    // array slots (found here by an independent search of the tree).
    for (const PlayerSlot& slot : s.players) {
        if (!slot.live) continue;
        void* reported = nullptr;
        std::int32_t count = 0;
        FUZZ_CHECK(YoxiPlayerGetFocusableObjects(slot.handle, &reported, nullptr, 0, &count) == 1);
        if (reported != nullptr) FUZZ_CHECK(reachableFromRoot(slot.handle->root, reported));
        const shim::NodeRef focused = slot.handle->focusedNode.lock();
        FUZZ_CHECK(focused.get() == reported);
    }
}

void destroyPlayerSlot(State& s, int index) {
    PlayerSlot& slot = s.players[index];
    YoxiPlayerDestroy(slot.handle);  // a stale handle on purpose, too
    if (slot.live) {
        s.everDestroyed.push_back(slot.handle);
        slot.live = false;
    }
    FUZZ_CHECK(!shim::isLivePlayer(slot.handle) || [&] {
        for (const PlayerSlot& other : s.players)
            if (other.live && other.handle == slot.handle) return true;
        return false;
    }());
}

void runPlayerOperation(State& s, Input& in) {
    YoxiPlayer* p = anyPlayer(s, in);
    switch (in.byte() % 16) {
        case 0: YoxiPlayerTickRS(p); break;
        case 1: YoxiPlayerInitializeAndTickRS(p); break;
        case 2: {
            const std::int32_t r = YoxiPlayerReadyToTick(p);
            FUZZ_CHECK(r == 0 || r == 1);
            break;
        }
        case 3: {
            const PlayerProperties* props = YoxiPlayerProperties(p);
            // One record per thread; all zero for a null or stale handle.
            FUZZ_CHECK(props != nullptr);
            FUZZ_CHECK(props->constantNine == (shim::isLivePlayer(p) ? 9 : 0));
            break;
        }
        case 4: YoxiPlayerSetFrameRate(p, static_cast<float>(in.real())); break;
        case 5: YoxiPlayerSetDisplaySize(p, in.count(), in.count()); break;
        case 6: YoxiPlayerSetStageSize(p, in.count(), in.count()); break;
        case 7: YoxiPlayerGotoFrameRS(p, in.count()); break;
        case 8: YoxiPlayerPause(p); break;
        case 9: YoxiPlayerPlay(p); break;
        case 10: {
            const std::int32_t valid = YoxiPlayerGetValid(p);
            FUZZ_CHECK(valid == (p != nullptr && shim::isLivePlayer(p) ? 1 : 0));
            break;
        }
        case 11: {
            std::uint32_t rgb[3] = {7, 7, 7};
            YoxiPlayerGetBackgroundColor(p, in.byte() % 2 ? rgb : nullptr);
            break;
        }
        case 12: {
            void* value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(in.int32()));
            YoxiPlayerSetUserdata(p, value);
            void* back = YoxiPlayerGetUserdata(p);
            if (shim::isLivePlayer(p))
                FUZZ_CHECK(back == value);
            else
                FUZZ_CHECK(back == nullptr);
            break;
        }
        default: {
            // Drawing, into a recorder, with a table that refuses textures.
            shim::RecordingQuadRenderer quads;
            quads.isReady = true;
            shim::setQuadRendererForTesting(&quads);
            YoxiSetGDraw(reinterpret_cast<YoxiGDraw*>(gFakeTable));
            YoxiPlayerDraw(p);
            YoxiSetGDraw(nullptr);
            shim::setQuadRendererForTesting(nullptr);
            FUZZ_CHECK(quads.beginCalls == quads.endCalls);
            break;
        }
    }
}

void runPathOperation(State& s, Input& in) {
    YoxiValuePath& result = s.paths[in.byte() % kPathSlots];
    switch (in.byte() % 9) {
        case 0: {
            YoxiPlayer* p = anyPlayer(s, in);
            const YoxiValuePath* own =
                in.byte() % 2 ? YoxiPlayerRootPath(p) : YoxiPlayerCallbackResultPath(p);
            if (!shim::isLivePlayer(p))
                FUZZ_CHECK(own == nullptr);
            else if (own != nullptr)
                result = *own;  // the game may copy the record
            break;
        }
        case 1: {
            const YoxiValuePath* parent = anyPath(s, in);
            const std::string name = nameText(in);
            const std::int32_t r =
                YoxiValuePathMakeNameRef(in.byte() % 8 ? &result : nullptr, parent, name.c_str());
            FUZZ_CHECK(r == 0 || r == 1);
            break;
        }
        case 2: YoxiValuePathMakeNameRefFast(&result, anyPath(s, in), anyName(s, in)); break;
        case 3: YoxiValuePathMakeArrayRef(&result, anyPath(s, in), in.slots()); break;
        case 4: {
            YoxiPlayer* p = anyPlayer(s, in);
            YoxiValuePathFromRef(&result, p, s.refs[in.byte() % kRefSlots]);
            break;
        }
        case 5: YoxiValuePathSetParent(&result, anyPath(s, in)); break;
        case 6: YoxiValuePathSetArrayIndex(&result, in.slots()); break;
        case 7: YoxiValuePathSetName(&result, anyName(s, in)); break;
        default: {
            // The game fills a record by hand (kind and index of its choice);
            // the player and ref stay ones it was given.
            result.kind = static_cast<std::int32_t>(in.byte()) - 2;
            result.arrayIndex = in.slots();
            break;
        }
    }
}

void runRefOperation(State& s, Input& in) {
    YoxiValueRef& slot = s.refs[in.byte() % kRefSlots];
    switch (in.byte() % 7) {
        case 0: slot = YoxiValueRefFromPath(anyPath(s, in)); break;
        case 1: {
            // A plain test for zero: the library cannot tell a stale address.
            FUZZ_CHECK(YoxiValueRefCheck(slot) == (slot != nullptr ? 1 : 0));
            break;
        }
        case 2:
            slot = YoxiValueRefFromTempRef(anyPlayer(s, in), s.refs[in.byte() % kRefSlots]);
            break;
        case 3: {
            const std::int32_t r =
                YoxiIsValueRefSameObjectAsTempRef(slot, s.refs[in.byte() % kRefSlots]);
            FUZZ_CHECK(r == 0 || r == 1);
            break;
        }
        case 4: {
            const std::string name = nameText(in);
            const std::int32_t r = YoxiIsValueRefSameObjectAsValuePath(
                slot, anyPath(s, in), anyName(s, in), in.byte() % 2 ? name.c_str() : nullptr);
            FUZZ_CHECK(r == 0 || r == 1);
            break;
        }
        case 5: {
            YoxiPlayer* p = anyPlayer(s, in);
            const YoxiValueRef made = YoxiValueRefCreateArray(p, in.slots());
            if (!shim::isLivePlayer(p)) FUZZ_CHECK(made == nullptr);
            if (made != nullptr) FUZZ_CHECK(YoxiValueRefCheck(made) == 1);
            slot = made;
            break;
        }
        default: {
            YoxiPlayer* p = anyPlayer(s, in);
            slot = YoxiValueRefCreateEmptyObject(p);
            if (!shim::isLivePlayer(p))
                FUZZ_CHECK(slot == nullptr);
            else
                FUZZ_CHECK(slot != nullptr && YoxiValueRefCheck(slot) == 1);
            break;
        }
    }
}

void runNameOperation(State& s, Input& in) {
    FastName& slot = s.names[in.byte() % kNameSlots];
    YoxiPlayer* p = anyPlayer(s, in);
    const std::string text = nameText(in);
    if (in.byte() % 2) {
        slot = YoxiPlayerCreateFastNameUTF8(
            p, text.c_str(), in.byte() % 2 ? -1 : static_cast<std::int32_t>(text.size()));
    } else {
        std::vector<std::uint16_t> units(text.begin(), text.end());  // Latin-1 as UTF-16
        units.push_back(0);
        slot = YoxiPlayerCreateFastName(p, units.data(), -1);
    }
    // Equal texts give equal handles.
    const FastName again = YoxiPlayerCreateFastNameUTF8(p, text.c_str(), -1);
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != 0;
    if (ascii) FUZZ_CHECK(again == slot);
}

void runValueOperation(State& s, Input& in) {
    const YoxiValuePath* path = anyPath(s, in);
    const FastName name = anyName(s, in);
    const std::string utf8 = nameText(in);
    const char* nameUtf8 = in.byte() % 4 ? utf8.c_str() : nullptr;
    const bool haveName = name != nullptr || nameUtf8 != nullptr;
    const std::uint8_t op = in.byte();
    auto isRead = [](std::int32_t r) { return r == YOXI_VALUE_OK || r == YOXI_VALUE_NOT_READ; };
    auto isWrite = [](std::int32_t r) { return r == 0 || r == 1; };
    switch (op % 12) {
        case 0: {
            std::int32_t type = -7;
            const bool withResult = in.byte() % 8 != 0;
            const std::int32_t r =
                YoxiValueGetTypeRS(path, name, nameUtf8, withResult ? &type : nullptr);
            if (!withResult)
                FUZZ_CHECK(r == YOXI_VALUE_NO_TYPE_RESULT);
            else
                FUZZ_CHECK(isRead(r));
            if (r == YOXI_VALUE_OK)
                FUZZ_CHECK(type == 1 || type == 3 || type == 4 || type == 6 || type == 10 ||
                           type == 11);
            break;
        }
        case 1: {
            const double v = in.real();
            const std::int32_t w = YoxiValueSetF64RS(path, name, nameUtf8, v);
            FUZZ_CHECK(isWrite(w));
            double back = 0;
            const std::int32_t r = YoxiValueGetF64RS(path, name, nameUtf8, &back);
            FUZZ_CHECK(isRead(r));
            // What was stored on a plain property reads back (the node fields
            // the library keeps, such as x or visible, may convert).
            if (w == 1 && haveName && utf8 == "label" && name == nullptr)
                FUZZ_CHECK(r == YOXI_VALUE_OK && sameDouble(back, v));
            break;
        }
        case 2: {
            const std::int32_t v = in.int32();
            FUZZ_CHECK(isWrite(YoxiValueSetS32RS(path, name, nameUtf8, v)));
            std::int32_t back = 0;
            FUZZ_CHECK(isRead(YoxiValueGetS32RS(path, name, nameUtf8, &back)));
            break;
        }
        case 3: {
            FUZZ_CHECK(isWrite(
                YoxiValueSetU32RS(path, name, nameUtf8, static_cast<std::uint32_t>(in.int32()))));
            std::uint32_t back = 0;
            FUZZ_CHECK(isRead(YoxiValueGetU32RS(path, name, nameUtf8, &back)));
            break;
        }
        case 4: {
            FUZZ_CHECK(
                isWrite(YoxiValueSetF32RS(path, name, nameUtf8, static_cast<float>(in.real()))));
            float back = 0;
            FUZZ_CHECK(
                isRead(YoxiValueGetF32RS(path, name, nameUtf8, in.byte() % 8 ? &back : nullptr)));
            break;
        }
        case 5: {
            FUZZ_CHECK(isWrite(YoxiValueSetBooleanRS(path, name, nameUtf8, in.int32())));
            std::int32_t back = 0;
            FUZZ_CHECK(isRead(YoxiValueGetBooleanRS(path, name, nameUtf8, &back)));
            break;
        }
        case 6: {
            const std::string text = in.bytes(24);
            const std::int32_t length = in.byte() % 4 ? static_cast<std::int32_t>(text.size()) : -1;
            const std::int32_t w = YoxiValueSetStringUTF8RS(
                path, name, nameUtf8, in.byte() % 16 ? text.c_str() : nullptr, length);
            FUZZ_CHECK(isWrite(w));
            // The buffer is exactly as large as the game says (on the heap, so
            // AddressSanitizer sees a write past its end).
            std::int32_t got = -5;
            const std::int32_t size = in.count();
            const std::int32_t bufferSize = size < 0 || size > 64 ? 64 : size;
            std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
            const std::int32_t r = YoxiValueGetStringUTF8RS(
                path, name, nameUtf8, bufferSize, buffer.empty() ? nullptr : buffer.data(), &got);
            FUZZ_CHECK(isRead(r));
            // What was written is a NUL-terminated text inside the buffer.
            if (r == YOXI_VALUE_OK && bufferSize > 0)
                FUZZ_CHECK(std::memchr(buffer.data(), 0, buffer.size()) != nullptr);
            break;
        }
        case 7: {
            const std::string text = in.bytes(24);
            std::vector<std::uint16_t> units(text.size() / 2 + 1, 0);
            if (text.size() >= 2) std::memcpy(units.data(), text.data(), text.size() / 2 * 2);
            const std::int32_t w = YoxiValueSetStringUTF16RS(path, name, nameUtf8, units.data(),
                                                             in.byte() % 2 ? -1 : in.count() % 16);
            FUZZ_CHECK(isWrite(w));
            std::int32_t got = -5;
            const std::int32_t size = in.count();
            const std::int32_t bufferSize = size < 0 || size > 40 ? 40 : size;
            std::vector<std::uint16_t> buffer(static_cast<std::size_t>(bufferSize));
            const bool withBuffer = in.byte() % 8 != 0 && !buffer.empty();
            FUZZ_CHECK(isRead(YoxiValueGetStringUTF16RS(
                path, name, nameUtf8, bufferSize, withBuffer ? buffer.data() : nullptr, &got)));
            break;
        }
        case 8: {
            std::int32_t length = -5;
            FUZZ_CHECK(isRead(YoxiValueGetArrayLengthRS(path, name, nameUtf8, &length)));
            break;
        }
        case 9:
            FUZZ_CHECK(isWrite(
                YoxiValueSetValueRefRS(path, name, nameUtf8, s.refs[in.byte() % kRefSlots])));
            break;
        case 10: {
            void* value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(in.int32()));
            FUZZ_CHECK(isWrite(YoxiValueSetUserDataRS(path, value)));
            void* back = nullptr;
            FUZZ_CHECK(isRead(YoxiValueGetUserDataRS(path, in.byte() % 8 ? &back : nullptr)));
            break;
        }
        default: {
            double back = 0;
            FUZZ_CHECK(isRead(YoxiValueGetF64RS(path, name, nameUtf8, &back)));
            break;
        }
    }
}

void runLibraryOrFontOperation(State& s, Input& in) {
    std::int32_t& slot = s.libraries[in.byte() % kLibrarySlots];
    switch (in.byte() % 5) {
        case 0: {
            const std::string url = in.bytes(8);
            const std::int32_t id =
                YoxiLibraryCreateFromMemory(in.byte() % 8 ? url.c_str() : nullptr);
            FUZZ_CHECK(id >= 0);
            if (slot == 0) slot = id;  // ids are destroyed at the end of the input
            break;
        }
        case 1: {
            const std::string url = in.bytes(8);
            std::u16string units(url.begin(), url.end());
            const std::int32_t id = YoxiLibraryCreateFromMemoryUTF16(units.c_str());
            FUZZ_CHECK(id >= 0);
            if (slot == 0) slot = id;
            break;
        }
        case 2: YoxiLibraryDestroy(in.byte() % 4 ? slot : in.int32()); break;
        case 3: {
            // A length of at most the text's own (below 1: up to the NUL).
            const std::string a = in.bytes(4), b = in.bytes(4);
            const std::int32_t la =
                std::min<std::int32_t>(in.count(), static_cast<std::int32_t>(a.size()));
            const std::int32_t lb =
                std::min<std::int32_t>(in.count(), static_cast<std::int32_t>(b.size()));
            YoxiFontSetIndirectUTF8(a.c_str(), la, 0, b.c_str(), lb);
            break;
        }
        default: {
            const std::string a = in.bytes(4), b = in.bytes(4);
            const std::u16string ua(a.begin(), a.end()), ub(b.begin(), b.end());
            YoxiFontSetIndirectUTF16(reinterpret_cast<const std::uint16_t*>(ua.c_str()), -1, 0,
                                     reinterpret_cast<const std::uint16_t*>(ub.c_str()), -1);
            break;
        }
    }
}

// The methods the library answers, a prefix form of each Show/Hide rule and
// one it does not know.
const char* const kMethods[] = {
    "Init",          "SetText",        "SetLabel",       "SetFocus",
    "SetSafeZone",   "addNewItem",     "removeAllItems", "RemoveItem",
    "HighlightItem", "SetButtonLabel", "EnableButton",   "SetControlAlpha",
    "SetChecked",    "SetCheckBox",    "Show",           "ShowPanel",
    "Hide",          "HidePanel",      "NoSuchMethod"};

// One call argument of any type code. Texts live in `keep` (a deque, so they
// never move) for as long as the call; a UTF-16 length never exceeds the
// units given, as the game's contract requires.
CallValue makeArgument(Input& in, std::deque<std::string>& keep) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    switch (in.byte() % 7) {
        case 0:
            v.type = YOXI_TYPE_BOOLEAN;
            v.value.boolean = in.count();
            break;
        case 1:
            v.type = YOXI_TYPE_NUMBER;
            v.value.number = in.byte() % 2 ? static_cast<double>(in.count()) : in.real();
            break;
        case 2:
            v.type = YOXI_TYPE_STRING_UTF8;
            keep.push_back(in.bytes(12));
            v.value.utf8 = in.byte() % 8 ? keep.back().c_str() : nullptr;
            break;
        case 3: {
            v.type = YOXI_TYPE_STRING_UTF16;
            keep.push_back(in.bytes(16));
            std::string& units = keep.back();
            units.resize(units.size() & ~std::size_t{1});
            const std::int32_t available = static_cast<std::int32_t>(units.size() / 2);
            const std::int32_t wanted = in.count();
            v.value.utf16 =
                in.byte() % 8 ? reinterpret_cast<const std::uint16_t*>(units.data()) : nullptr;
            v.length = wanted > available ? available : wanted;
            break;
        }
        case 4: v.type = YOXI_TYPE_UNDEFINED; break;
        default: {
            // Codes the library reads as undefined; the value bits are noise.
            static const std::int32_t kUnknown[] = {0, 2, 7, 10, 11, 99, -1};
            v.type = kUnknown[in.byte() % std::size(kUnknown)];
            v.value.bits = static_cast<std::uint64_t>(in.int32());
            break;
        }
    }
    return v;
}

// The state and input of the sequence running now: the game's callback
// keeps its handles in the same slots as the rest of the sequence and takes
// its choices from the same input.
State* gState = nullptr;
Input* gInput = nullptr;

// Makes a player in a free slot from one of the example movies, a movie
// no registry row matches, or a file name.
void createPlayerInSlot(State&, Input& in, PlayerSlot& slot) {
    const std::uint8_t pick = in.byte();
    if (pick % 8 == 7) {
        // By file name: never read, the player is unidentified.
        const std::string path = in.bytes(8);
        slot.handle = YoxiPlayerCreateFromFileAndPlay(in.byte() % 8 ? path.c_str() : nullptr);
    } else if (pick % 4 < 3) {
        const Movie& m = gMovies[pick % 4];
        slot.handle = YoxiPlayerCreateFromMemory(
            m.bytes.data(), static_cast<std::uint32_t>(m.bytes.size()), nullptr);
    } else {
        const std::string movie = in.bytes(32);
        slot.handle = YoxiPlayerCreateFromMemory(movie.empty() ? nullptr : movie.data(),
                                                 static_cast<std::uint32_t>(movie.size()), nullptr);
    }
    FUZZ_CHECK(slot.handle != nullptr && shim::isLivePlayer(slot.handle));
    slot.live = true;
}

// What the game's callback does besides counting. The mode is the callback's
// user value.
enum CallbackMode : std::uintptr_t {
    kCallbackReenters = 0,        // a label write on the root and a focus listing
    kCallbackDestroysCaller = 1,  // destroys the player that called, then uses the stale handle
    kCallbackDestroysAny = 2,     // destroys a player the input picks
    kCallbackReplaces = 3,        // destroys the caller and makes a player in a free slot
};

// Destroys the live slot holding `player`, if any, as the game would.
void destroyLivePlayer(State& s, YoxiPlayer* player) {
    for (int i = 0; i < kPlayerSlots; ++i)
        if (s.players[i].live && s.players[i].handle == player) destroyPlayerSlot(s, i);
}

// The game's callback: it counts and calls back into the library as games do
// (a label write on the root, a focus listing); in the other modes it
// destroys players (the one that called, or another) and makes new ones
// while the library is still inside the call that emitted.
int gCallbackDepth = 0;
std::uint64_t gCallbacks = 0;
void onGameCall(void* user, YoxiPlayer* player, const GameCallRecord* call) {
    ++gCallbacks;
    FUZZ_CHECK(call != nullptr && call->name != nullptr);
    FUZZ_CHECK(call->argumentCount == 0 || call->argumentCount == 2);
    FUZZ_CHECK(call->arguments[0].type == YOXI_TYPE_NUMBER &&
               call->arguments[1].type == YOXI_TYPE_NUMBER);
    FUZZ_CHECK(shim::isLivePlayer(player));  // the library emits only for live players
    if (gCallbackDepth > 2) return;
    static const FastName setLabel = YoxiPlayerCreateFastNameUTF8(nullptr, "SetLabel", -1);
    const auto mode = reinterpret_cast<std::uintptr_t>(user);
    if (mode != kCallbackReenters && gState != nullptr && gInput != nullptr) {
        State& s = *gState;
        Input& in = *gInput;
        YoxiPlayer* victim = player;
        if (mode == kCallbackDestroysAny) victim = s.players[in.byte() % kPlayerSlots].handle;
        destroyLivePlayer(s, victim);
        if (mode == kCallbackReplaces) {
            for (PlayerSlot& slot : s.players) {
                if (slot.live) continue;
                createPlayerInSlot(s, in, slot);
                break;
            }
        }
        // The caller's handle now answers as a destroyed one, unless a new
        // player happens to live at the same address.
        bool reused = false;
        for (const PlayerSlot& slot : s.players)
            reused = reused || (slot.live && slot.handle == player);
        FUZZ_CHECK(shim::isLivePlayer(player) == reused);
        if (!reused) {
            CallValue result;
            FUZZ_CHECK(YoxiPlayerCallMethodRS(player, &result, YoxiPlayerRootPath(player), setLabel,
                                              0, nullptr) == YOXI_CALL_NO_PLAYER);
            FUZZ_CHECK(YoxiPlayerGetValid(player) == 0);
        }
        // A key on a player that is still live, from inside the callback.
        ++gCallbackDepth;
        for (const PlayerSlot& slot : s.players) {
            if (!slot.live || in.byte() % 2) continue;
            InputEventRecord event;
            YoxiMakeEventKey(&event, YOXI_EVENT_KEY_DOWN, 13, 0);
            EventResultRecord eventResult;
            const std::int32_t rc = YoxiPlayerDispatchEventRS(slot.handle, &event, &eventResult);
            FUZZ_CHECK(rc == 0 || rc == 1);
            break;
        }
        --gCallbackDepth;
        return;
    }
    ++gCallbackDepth;
    CallValue label;
    std::memset(&label, 0, sizeof label);
    label.type = YOXI_TYPE_STRING_UTF8;
    label.value.utf8 = "from the game";
    CallValue result;
    FUZZ_CHECK(YoxiPlayerCallMethodRS(player, &result, YoxiPlayerRootPath(player), setLabel, 1,
                                      &label) == YOXI_CALL_OK);
    void* focused = nullptr;
    std::int32_t count = -1;
    FocusableItem items[4];
    FUZZ_CHECK(YoxiPlayerGetFocusableObjects(player, &focused, items, 4, &count) == 1);
    --gCallbackDepth;
}

bool runBehaviourOperation(State& s, Input& in) {
    YoxiPlayer* player = anyPlayer(s, in);
    const bool live = shim::isLivePlayer(player);
    switch (in.byte() % 6) {
        case 0:
        case 1: {
            const bool function = in.byte() % 4 == 0;
            const FastName method =
                in.byte() % 16 == 0 ? anyName(s, in)
                                    : YoxiPlayerCreateFastNameUTF8(
                                          nullptr, kMethods[in.byte() % std::size(kMethods)], -1);
            std::deque<std::string> keep;
            std::vector<CallValue> args;
            const int n = in.byte() % 5;
            for (int i = 0; i < n; ++i) args.push_back(makeArgument(in, keep));
            std::int32_t argc = n;
            const std::uint8_t shape = in.byte();
            if (shape % 16 == 0) argc = -static_cast<std::int32_t>(shape);  // counts as 0
            const CallValue* argv = shape % 16 == 1 ? nullptr : args.data();
            if (argv == nullptr && argc > 0) argc = n + 3;  // all read as missing
            if (argv != nullptr && argc > n) argc = n;
            CallValue result;
            std::memset(&result, 0xAB, sizeof result);
            const std::int32_t rc =
                function
                    ? YoxiPlayerCallFunctionRS(player, &result, method, argc, argv)
                    : YoxiPlayerCallMethodRS(player, &result, anyPath(s, in), method, argc, argv);
            FUZZ_CHECK(rc == (live ? YOXI_CALL_OK : YOXI_CALL_NO_PLAYER));
            FUZZ_CHECK(result.type == YOXI_TYPE_UNDEFINED);
            return true;
        }
        case 2: {
            static const std::int32_t kKeys[] = {13, 32, 37, 38, 39, 40, 9, 27};
            InputEventRecord event;
            const std::uint8_t kind = in.byte();
            const std::int32_t key =
                in.byte() % 16 < 15 ? kKeys[in.byte() % std::size(kKeys)] : in.int32();
            YoxiMakeEventKey(&event, kind % 8 ? YOXI_EVENT_KEY_DOWN : kind, key, 0);
            EventResultRecord result;
            const std::int32_t rc = YoxiPlayerDispatchEventRS(
                player, in.byte() % 16 ? &event : nullptr, in.byte() % 4 ? &result : nullptr);
            FUZZ_CHECK(rc == 0 || rc == 1);
            if (!live) FUZZ_CHECK(rc == 0);
            return true;
        }
        case 3: {
            // A focus handle: a value ref (perhaps of a node long gone), a
            // focusable node, or null.
            void* handle = nullptr;
            const std::uint8_t pick = in.byte();
            if (pick % 4 < 2) {
                handle = s.refs[pick % kRefSlots];
            } else if (pick % 4 == 2 && live) {
                FocusableItem items[8];
                std::int32_t count = 0;
                YoxiPlayerGetFocusableObjects(player, nullptr, items, 8, &count);
                if (count > 0) handle = items[in.byte() % count].node;
            }
            YoxiPlayerSetFocusRS(player, handle);
            return true;
        }
        case 4: {
            const std::int32_t max = in.byte() % 10 - 1;
            std::vector<FocusableItem> items(max > 0 ? static_cast<std::size_t>(max)
                                                     : 1);  // exactly max
            void* focused = reinterpret_cast<void*>(1);
            std::int32_t count = -1;
            FUZZ_CHECK(YoxiPlayerGetFocusableObjects(player, &focused, items.data(), max, &count) ==
                       1);
            FUZZ_CHECK(count >= 0 && count <= (max < 0 ? 0 : max));
            if (!live) FUZZ_CHECK(focused == nullptr && count == 0);
            return true;
        }
        default: {
            const std::uint8_t pick = in.byte();
            if (pick % 2) {
                void* mode = reinterpret_cast<void*>(static_cast<std::uintptr_t>(pick / 2 % 4));
                YoxiSetAS3ExternalFunctionCallbackUTF16(&onGameCall, mode);
            } else {
                YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
            }
            return true;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    static char dir[] = "/tmp/yoxi_api_fuzz_XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    });
    const fs::path examples = fs::path(YOXI_SOURCE_DIR) / "examples";
    fs::copy(examples, dir, fs::copy_options::recursive);
    if (chdir(dir) != 0) std::abort();
    // Millions of players would fill a real log: this one goes nowhere.
    fs::create_symlink("/dev/null", "yoxi_shim.log");
    for (const char* name : {"MainMenu.swf", "OptionsMenu.swf", "IntroLogo.swf"}) {
        std::ifstream file(fs::path("movies") / name, std::ios::binary);
        Movie movie;
        movie.bytes.assign(std::istreambuf_iterator<char>(file), {});
        if (movie.bytes.empty()) std::abort();
        gMovies.push_back(std::move(movie));
    }
    gFakeTable[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&refuseOpen);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t nodesBefore = shim::liveNodeCount();
    Input in(data, size);
    State s;
    gState = &s;
    gInput = &in;
    while (in.more()) {
        const std::uint8_t op = in.byte();
        switch (op % 10) {
            case 0: {
                PlayerSlot& slot = s.players[in.byte() % kPlayerSlots];
                if (slot.live) break;  // the game keeps its handles
                createPlayerInSlot(s, in, slot);
                break;
            }
            case 1: destroyPlayerSlot(s, in.byte() % kPlayerSlots); break;
            case 2: runPlayerOperation(s, in); break;
            case 3: runPathOperation(s, in); break;
            case 4: runRefOperation(s, in); break;
            case 5: runNameOperation(s, in); break;
            case 6:
            case 7: runValueOperation(s, in); break;
            case 8: runLibraryOrFontOperation(s, in); break;
            default:
                if (!runBehaviourOperation(s, in)) runValueOperation(s, in);
                break;
        }
        checkInvariants(s);
    }
    // Leave the process as found: the game's remaining players, libraries
    // and font aliases go.
    for (int i = 0; i < kPlayerSlots; ++i)
        if (s.players[i].live) destroyPlayerSlot(s, i);
    for (const std::int32_t id : s.libraries) YoxiLibraryDestroy(id);
    YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
    gState = nullptr;
    gInput = nullptr;
    shim::clearFontTablesForTesting();
    shim::clearLibraryTableForTesting();
    // With its players gone, every node the sequence made is freed, also
    // those the game tied into ownership cycles (a node stored into its own
    // subtree, trees holding each other's nodes).
    FUZZ_CHECK(shim::liveNodeCount() == nodesBefore);
    // The texture cache keeps the example game's few images (decoded once).
    return 0;
}
