// Value paths and typed value access through the real DLL, the way a game
// uses them: path records are 40-byte blocks in the game's own memory, filled
// by the library's constructors or written field by field at their offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "win_test_support.h"

namespace {

// A path record as the game stores it: raw bytes it owns.
struct GamePath {
    // The offsets used in these tests are 0 for the player, 8 for the parent record, 16 for the
    // fast name, 24 for the value ref, 32 for the array index and 36 for the kind of step.
    // Pointers and 64-bit values sit among them, so the block needs 8-byte alignment before it may
    // be used as a YoxiValuePath.
    alignas(8) unsigned char bytes[40];
    // The fill makes a field that a constructor leaves unwritten visible: it would read back as
    // 0xCC bytes instead of a plausible 0 or null.
    GamePath() { std::memset(bytes, 0xCC, sizeof bytes); }
    YoxiValuePath* path() { return reinterpret_cast<YoxiValuePath*>(bytes); }
    template <class T>
    T field(int offset) const {
        // Copying bytes reads a field of whatever type without aliasing trouble. T must be
        // trivially copyable, and offset plus its size must stay within the 40 bytes, since
        // nothing checks this.
        T value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    template <class T>
    void setField(int offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
};

// The length is given rather than searched for, so a terminating or embedded zero can be part of
// the text being compared.
std::u16string u16(const uint16_t* units, int32_t n) {
    return std::u16string(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
}

// Google Test builds a new fixture for each test, so each one starts with its own player and root,
// and nodes made under one root do not show up in another test's checks.
class ValueAccessThroughDll : public ::testing::Test {
protected:
    void SetUp() override {
        player = YOXI_ENTRY(YoxiPlayerCreateFromFileAndPlay)("value_access.swf");
        ASSERT_NE(player, nullptr);
        // The root record belongs to the player and is not released separately. It may be used
        // only until TearDown destroys the player.
        root = YOXI_ENTRY(YoxiPlayerRootPath)(player);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override { YOXI_ENTRY(YoxiPlayerDestroy)(player); }

    // A length of -1 means that the text ends at its zero. Equal texts give equal handles, which
    // is why tests can compare a record's name field with a fresh call of this helper.
    FastName fast(const char* text) {
        return YOXI_ENTRY(YoxiPlayerCreateFastNameUTF8)(player, text, -1);
    }
    // root -> name, as a game makes it.
    void nameUnderRoot(GamePath& out, const char* name) {
        // The new record stores the address of root, not a copy of it. A failed ASSERT here leaves
        // only this helper, so the calling test would go on with the record as it is.
        ASSERT_EQ(YOXI_ENTRY(YoxiValuePathMakeNameRef)(out.path(), root, name), 1);
    }

    YoxiPlayer* player = nullptr;
    YoxiValuePath* root = nullptr;
};

// Pins the byte offsets that a game relies on when it fills records itself. The four kinds of step
// at offset 36 are 0 for the root, 1 for a name, 2 for an array slot and 3 for a ref.
TEST_F(ValueAccessThroughDll, RecordsHaveTheGamesLayout) {
    GamePath rootCopy;
    std::memcpy(rootCopy.bytes, root, 40);
    EXPECT_EQ(rootCopy.field<YoxiPlayer*>(0), player);
    EXPECT_EQ(rootCopy.field<uint64_t>(8), 0u);
    EXPECT_EQ(rootCopy.field<uint64_t>(16), 0u);
    EXPECT_EQ(rootCopy.field<uint64_t>(24), 0u);
    EXPECT_EQ(rootCopy.field<int32_t>(32), 0);
    EXPECT_EQ(rootCopy.field<int32_t>(36), 0);
    // Asking again gives the same address, so child records made at different times share one
    // parent pointer.
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerRootPath)(player), root);

    GamePath menu;
    nameUnderRoot(menu, "menu");
    EXPECT_EQ(menu.field<YoxiPlayer*>(0), player);
    // The parent is linked by address. A parent record must therefore stay alive and in place for
    // as long as a path through it is used.
    EXPECT_EQ(menu.field<const void*>(8), root);
    EXPECT_EQ(menu.field<FastName>(16), fast("menu"));
    EXPECT_EQ(menu.field<uint64_t>(24), 0u);
    // A name step has no slot, which is marked by -1 rather than 0, because 0 would be a valid
    // array index.
    EXPECT_EQ(menu.field<int32_t>(32), -1);
    EXPECT_EQ(menu.field<int32_t>(36), 1);

    GamePath slot;
    YOXI_ENTRY(YoxiValuePathMakeArrayRef)(slot.path(), menu.path(), 5);
    EXPECT_EQ(slot.field<const void*>(8), menu.bytes);
    EXPECT_EQ(slot.field<int32_t>(32), 5);
    EXPECT_EQ(slot.field<int32_t>(36), 2);

    YoxiValueRef ref = YOXI_ENTRY(YoxiValueRefCreateEmptyObject)(player);
    GamePath fromRef;
    YOXI_ENTRY(YoxiValuePathFromRef)(fromRef.path(), player, ref);
    // A path made from a ref starts at the referenced object itself, so it has no parent, and the
    // ref at offset 24 takes the place of a name.
    EXPECT_EQ(fromRef.field<uint64_t>(8), 0u);
    EXPECT_EQ(fromRef.field<YoxiValueRef>(24), ref);
    EXPECT_EQ(fromRef.field<int32_t>(32), -1);
    EXPECT_EQ(fromRef.field<int32_t>(36), 3);

    YoxiValuePath* callbackResult = YOXI_ENTRY(YoxiPlayerCallbackResultPath)(player);
    ASSERT_NE(callbackResult, nullptr);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerCallbackResultPath)(player), callbackResult);
    int32_t type = 0;
    // The callback result is also reachable as an ordinary child of the root under this name. Type
    // code 11 is what an existing node that is not an array reports.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(root, nullptr, "__callback_result__", &type), 0);
    EXPECT_EQ(type, 11);
}

TEST_F(ValueAccessThroughDll, RecordsWrittenFieldByFieldResolve) {
    // The game fills a record itself: root -> "panel" -> slot 2, then reads
    // and writes through it.
    const FastName panelName = fast("panel");
    GamePath panel;
    // All six fields have to be written, the unused ones too, because the record starts out filled
    // with 0xCC and not with zeros.
    panel.setField<YoxiPlayer*>(0, player);
    panel.setField<const void*>(8, root);
    panel.setField<FastName>(16, panelName);
    panel.setField<uint64_t>(24, 0);
    panel.setField<int32_t>(32, -1);
    panel.setField<int32_t>(36, 1);
    GamePath item;
    item.setField<YoxiPlayer*>(0, player);
    // This links to the hand-made panel record, for which no node exists yet. Filling records
    // touches memory of the test only; the nodes come with the first write.
    item.setField<const void*>(8, panel.bytes);
    item.setField<uint64_t>(16, 0);
    item.setField<uint64_t>(24, 0);
    item.setField<int32_t>(32, 2);
    item.setField<int32_t>(36, 2);

    double x = 0;
    // Reading through a path whose nodes do not exist fails with 408 and creates nothing.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(item.path(), nullptr, "x", &x), 408);
    // A write makes the missing nodes along the path, here "panel" and its slot 2. Mind the
    // opposite conventions: writes return 1 for success and 0 for failure, while reads return 0
    // for success and a code such as 408 for failure.
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetF64RS)(item.path(), nullptr, "x", 64.0), 1);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(item.path(), nullptr, "x", &x), 0);
    EXPECT_EQ(x, 64.0);
    int32_t length = -1, type = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetArrayLengthRS)(root, panelName, nullptr, &length), 0);
    // Writing to slot 2 stretches the array to cover slots 0 to 2, hence 3.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(root, panelName, nullptr, &type), 0);
    EXPECT_EQ(type, 10) << "the child, made an array by the slot step, reads as one";
}

TEST_F(ValueAccessThroughDll, EveryNumericReadConverts) {
    GamePath m;
    nameUnderRoot(m, "M");
    auto setF64 = YOXI_ENTRY(YoxiValueSetF64RS);
    auto getF64 = YOXI_ENTRY(YoxiValueGetF64RS);
    auto getF32 = YOXI_ENTRY(YoxiValueGetF32RS);
    auto getS32 = YOXI_ENTRY(YoxiValueGetS32RS);
    auto getU32 = YOXI_ENTRY(YoxiValueGetU32RS);
    auto getBool = YOXI_ENTRY(YoxiValueGetBooleanRS);
    // Signed reads drop the fraction, so -2.7 gives -2, and values outside the int32 range give
    // its minimum. Unsigned reads keep the low 32 bits of the whole number: -2 becomes 4294967294,
    // and 3e10 becomes 30000000000 - 6 * 4294967296 = 4230196224. The boolean looks at the stored
    // double and not at the integer form, so 0.1 is true although it reads as 0, and negative zero
    // is false.
    const struct {
        double stored;
        double asF64;
        float asF32;
        int32_t asS32;
        uint32_t asU32;
        int32_t asBool;
    } cases[] = {
        {-2.7, -2.7, -2.7f, -2, 4294967294u, 1},
        {3e10, 3e10, 3e10f, std::numeric_limits<int32_t>::min(),
         static_cast<uint32_t>(30000000000ull), 1},
        {-1.0, -1.0, -1.0f, -1, 4294967295u, 1},
        {4294967296.0, 4294967296.0, 4294967296.0f, std::numeric_limits<int32_t>::min(), 0u, 1},
        {3000000000.0, 3000000000.0, 3000000000.0f, std::numeric_limits<int32_t>::min(),
         3000000000u, 1},
        {0.1, 0.1, 0.1f, 0, 0u, 1},
        {-0.0, -0.0, -0.0f, 0, 0u, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(setF64(m.path(), nullptr, "v", c.stored), 1);
        double d = 0;
        float f = 0;
        // The boolean starts at 7, which is neither possible result, so a read that reports
        // success without writing is caught.
        int32_t s = 0, b = 7;
        uint32_t u = 0;
        EXPECT_EQ(getF64(m.path(), nullptr, "v", &d), 0);
        EXPECT_EQ(d, c.asF64) << c.stored;
        EXPECT_EQ(getF32(m.path(), nullptr, "v", &f), 0);
        EXPECT_EQ(f, c.asF32) << c.stored;
        EXPECT_EQ(getS32(m.path(), nullptr, "v", &s), 0);
        EXPECT_EQ(s, c.asS32) << c.stored;
        EXPECT_EQ(getU32(m.path(), nullptr, "v", &u), 0);
        EXPECT_EQ(u, c.asU32) << c.stored;
        EXPECT_EQ(getBool(m.path(), nullptr, "v", &b), 0);
        EXPECT_EQ(b, c.asBool) << c.stored;
    }
    // NaN: every integer form is the "indefinite" value; as a boolean it is true.
    ASSERT_EQ(setF64(m.path(), nullptr, "v", std::nan("")), 1);
    int32_t s = 0, b = 0;
    uint32_t u = 1;
    EXPECT_EQ(getS32(m.path(), nullptr, "v", &s), 0);
    EXPECT_EQ(s, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(getU32(m.path(), nullptr, "v", &u), 0);
    // The unsigned result is 0 because it is the low half of the 64-bit indefinite value
    // 0x8000000000000000, while the signed read gives the 32-bit one.
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(getBool(m.path(), nullptr, "v", &b), 0);
    EXPECT_EQ(b, 1);
}

TEST_F(ValueAccessThroughDll, EveryWriteStoresItsKind) {
    GamePath m;
    nameUnderRoot(m, "M");
    // The codes checked with this helper are 1 for an absent property, 3 for a boolean, 4 for a
    // number and 6 for a string. The start value 0 is none of them.
    auto type = [&](const char* name) {
        int32_t code = 0;
        EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(m.path(), nullptr, name, &code), 0);
        return code;
    };
    // Numeric reads convert, so this helper also works on a property that holds text. The start
    // value -1 is not expected by any of the checks below.
    auto number = [&](const char* name) {
        double d = -1;
        EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(m.path(), nullptr, name, &d), 0);
        return d;
    };
    const uint16_t hello[] = {u'h', u'i', 0};

    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetF32RS)(m.path(), nullptr, "f32", 0.1f), 1);
    // The nearest float to 0.1 differs from the double 0.1, so the expected value has to go
    // through float as well.
    EXPECT_EQ(number("f32"), static_cast<double>(0.1f)) << "widened exactly";
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetS32RS)(m.path(), nullptr, "s32", -7), 1);
    EXPECT_EQ(number("s32"), -7.0);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetU32RS)(m.path(), nullptr, "u32", 4000000000u), 1);
    // Passing through a signed 32-bit value would have given -294967296.
    EXPECT_EQ(number("u32"), 4000000000.0) << "unsigned, not wrapped";
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetBooleanRS)(m.path(), nullptr, "b", 2), 1);
    // The argument 2 is stored as a boolean and not as the number 2.
    EXPECT_EQ(type("b"), 3);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetStringUTF8RS)(m.path(), nullptr, "s8", "2.5e1", -1), 1);
    EXPECT_EQ(type("s8"), 6);
    // A numeric read parses the stored text, exponent included: 2.5e1 is 25.
    EXPECT_EQ(number("s8"), 25.0);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetStringUTF16RS)(m.path(), nullptr, "s16", hello, -1), 1);
    EXPECT_EQ(type("s16"), 6);
    // Asking for the type of an absent property succeeds and answers 1. It is not an error, unlike
    // the typed reads, which give 408.
    EXPECT_EQ(type("absent"), 1);
    // Nothing has written "visible" or "x" on this node; they already have a type because a node
    // comes with them.
    EXPECT_EQ(type("visible"), 3);
    EXPECT_EQ(type("x"), 4);

    // Special properties reach the node's fields.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetS32RS)(m.path(), nullptr, "currentFrame", 3), 1);
    EXPECT_EQ(number("currentFrame"), 3.0);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetF64RS)(m.path(), nullptr, "currentFrame", 2.9), 1);
    // The frame is a whole number, so 2.9 loses its fraction and is not rounded up to 3.
    EXPECT_EQ(number("currentFrame"), 2.0);
    // The property can be named by a fast name or by text. Here the fast name is given and the
    // text is null.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetBooleanRS)(m.path(), fast("visible"), nullptr, 0), 1);
    int32_t visible = 1;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetBooleanRS)(m.path(), nullptr, "visible", &visible), 0);
    EXPECT_EQ(visible, 0);

    // Null texts store nothing, but the path's nodes are made first.
    GamePath fresh;
    nameUnderRoot(fresh, "Fresh");
    // The result 0 says that nothing was stored, yet "Fresh" exists afterwards, which the type
    // check below shows.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetStringUTF8RS)(fresh.path(), nullptr, "s", nullptr, 3), 0);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetStringUTF16RS)(fresh.path(), nullptr, "s", nullptr, 3), 0);
    int32_t code = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(root, nullptr, "Fresh", &code), 0);
    EXPECT_EQ(code, 11);
}

TEST_F(ValueAccessThroughDll, ReadsFailWithTheirResultCodes) {
    GamePath missing;
    nameUnderRoot(missing, "Missing");
    // This value must survive all the failed reads below: a failed numeric read leaves the
    // caller's variable alone.
    double d = 5;
    int32_t code = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(missing.path(), nullptr, "x", &d), 408);
    // With neither a fast name nor a text there is no property to read, which gives the same 408
    // as a missing node.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(root, nullptr, nullptr, &d), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(root, nullptr, "x", nullptr), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(nullptr, nullptr, "x", &d), 408);
    EXPECT_EQ(d, 5.0);
    // A null output pointer has its own code, 502, in the type query, whereas the numeric read
    // above answers 408 for it.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(root, nullptr, "x", nullptr), 502);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(root, nullptr, nullptr, &code), 408);
    // The type query is the exception to leaving outputs alone: even when it fails with 408 it has
    // written 1, since the variable started at 0.
    EXPECT_EQ(code, 1);
    int32_t i = 3;
    uint32_t u = 3;
    float f = 3;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetS32RS)(missing.path(), nullptr, "x", &i), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetU32RS)(missing.path(), nullptr, "x", &u), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF32RS)(missing.path(), nullptr, "x", &f), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetBooleanRS)(missing.path(), nullptr, "x", &i), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetArrayLengthRS)(missing.path(), nullptr, "x", &i), 408);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(u, 3u);
    EXPECT_EQ(f, 3.0f);
    // The string reads also leave the length variable untouched when they fail, so it still holds
    // 3 below.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetStringUTF16RS)(missing.path(), nullptr, "x", 4, nullptr, &i),
              408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetStringUTF8RS)(root, nullptr, nullptr, 4, nullptr, &i), 408);
    EXPECT_EQ(i, 3);
    // The reads made nothing.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(root, nullptr, "Missing", &code), 0);
    EXPECT_EQ(code, 1);
}

TEST_F(ValueAccessThroughDll, StringReadsFillTheGamesBuffers) {
    GamePath m;
    nameUnderRoot(m, "M");
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetF64RS)(m.path(), nullptr, "n", 42.0), 1);
    // Four units make three characters, because the emoji is a surrogate pair. The explicit length
    // 4 is needed as the array has no terminating zero.
    const uint16_t text[] = {u'A', 0x20AC, 0xD83D, 0xDE00};  // A, euro, one emoji
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetStringUTF16RS)(m.path(), nullptr, "t", text, 4), 1);
    auto get16 = YOXI_ENTRY(YoxiValueGetStringUTF16RS);
    auto get8 = YOXI_ENTRY(YoxiValueGetStringUTF8RS);

    // The size counts units including the terminating zero, and the reported length excludes it.
    // "42" with size 2 is therefore cut to "4" with length 1. Size 0 writes nothing and reports
    // -1, and a null buffer yields the full length 2. The cut goes by units, so "t" with size 4
    // ends in half a surrogate pair.
    const struct {
        const char* name;
        int32_t size;
        bool withBuffer;
        int32_t reported;
        std::u16string written;
    } cases16[] = {
        {"n", 10, true, 2, std::u16string(u"42\0", 3)},
        {"n", 2, true, 1, std::u16string(u"4\0", 2)},
        {"n", 0, true, -1, u""},
        {"n", 10, false, 2, u""},
        {"t", 5, true, 4, std::u16string(u"A\u20AC\xD83D\xDE00\0", 5)},
        {"t", 4, true, 3, std::u16string(u"A\u20AC\xD83D\0", 4)},
    };
    for (const auto& c : cases16) {
        uint16_t buffer[12];
        // The filler differs from the expected text and from zero, so the first unit past the text
        // shows whether the call wrote too far.
        std::fill(std::begin(buffer), std::end(buffer), uint16_t(0x2323));
        int32_t length = 99;
        EXPECT_EQ(
            get16(m.path(), nullptr, c.name, c.size, c.withBuffer ? buffer : nullptr, &length), 0);
        EXPECT_EQ(length, c.reported) << c.name << " size " << c.size;
        EXPECT_EQ(u16(buffer, static_cast<int32_t>(c.written.size())), c.written)
            << c.name << " size " << c.size;
        // Where nothing should be written, this index is 0 and the check proves that the buffer
        // was left alone.
        EXPECT_EQ(buffer[c.written.size()], 0x2323) << "wrote past the text";
    }

    // Here the size counts bytes. The text takes 1 + 3 + 4 = 8 of them, so size 3 leaves room for
    // the A, the first byte of the euro sign and the zero. Size 1 holds just the zero and reports
    // 0, not -1.
    const struct {
        const char* name;
        int32_t size;
        int32_t reported;
        std::string written;
    } cases8[] = {
        {"t", 16, 8, std::string("A\xE2\x82\xAC\xF0\x9F\x98\x80\0", 9)},
        {"t", 3, 2, std::string("A\xE2\0", 3)},  // cut inside a sequence
        {"n", 1, 0, std::string("\0", 1)},
    };
    for (const auto& c : cases8) {
        char buffer[20];
        std::memset(buffer, '#', sizeof buffer);
        int32_t length = 99;
        EXPECT_EQ(get8(m.path(), nullptr, c.name, c.size, buffer, &length), 0);
        EXPECT_EQ(length, c.reported) << c.name << " size " << c.size;
        EXPECT_EQ(std::string(buffer, c.written.size()), c.written) << c.name << " size " << c.size;
        EXPECT_EQ(buffer[c.written.size()], '#');
    }

    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetBooleanRS)(m.path(), nullptr, "b", 1), 1);
    char buffer[16];
    int32_t length = 0;
    EXPECT_EQ(get8(m.path(), nullptr, "b", 16, buffer, &length), 0);
    // Text reads convert as well: a boolean comes back as a word and the number 42 above as its
    // digits.
    EXPECT_STREQ(buffer, "true");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(get8(m.path(), nullptr, "b", 16, buffer, nullptr), 0) << "length pointer may be null";
}

TEST_F(ValueAccessThroughDll, RefsArraysAndTheirLifetimes) {
    GamePath m;
    nameUnderRoot(m, "M");
    // The new array is owned through the player's root and not by the caller, so it is never
    // released here.
    YoxiValueRef array = YOXI_ENTRY(YoxiValueRefCreateArray)(player, 3);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetValueRefRS)(m.path(), nullptr, "list", array), 1);
    int32_t code = 0, length = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(m.path(), nullptr, "list", &code), 0);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetArrayLengthRS)(m.path(), nullptr, "list", &length), 0);
    EXPECT_EQ(length, 3);
    // This compares identity and not content: the property must lead to the very object that the
    // ref names.
    EXPECT_EQ(YOXI_ENTRY(YoxiIsValueRefSameObjectAsValuePath)(array, m.path(), nullptr, "list"), 1);

    // Slot 1 of the array, through a path made from the ref.
    GamePath fromRef, slot;
    YOXI_ENTRY(YoxiValuePathFromRef)(fromRef.path(), player, array);
    YOXI_ENTRY(YoxiValuePathMakeArrayRef)(slot.path(), fromRef.path(), 1);
    // The label is written on the node in slot 1, reached in two steps: from the ref to the array,
    // then to the slot.
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetStringUTF8RS)(slot.path(), nullptr, "label", "one", -1), 1);
    YoxiValueRef slotRef = YOXI_ENTRY(YoxiValueRefFromPath)(slot.path());
    EXPECT_NE(slotRef, nullptr);
    // Asking twice gives the same ref, so refs can be compared to tell whether two paths lead to
    // one node.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueRefFromPath)(slot.path()), slotRef);

    // Writing 0 drops the property's hold; the array still lives in the
    // root's child list, so the path through it still works.
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetValueRefRS)(m.path(), nullptr, "list", nullptr), 1);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(m.path(), nullptr, "list", &code), 0);
    EXPECT_EQ(code, 1);
    // An unchanged ref shows that the slot was not rebuilt after the property let go of the array.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueRefFromPath)(slot.path()), slotRef);

    EXPECT_EQ(YOXI_ENTRY(YoxiValueRefCreateArray)(nullptr, 3), nullptr);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueRefCreateEmptyObject)(nullptr), nullptr);
}

TEST_F(ValueAccessThroughDll, UserDataPair) {
    GamePath deep, deeper;
    nameUnderRoot(deep, "Deep");
    YOXI_ENTRY(YoxiValuePathMakeNameRefFast)(deeper.path(), deep.path(), fast("Deeper"));
    // The top bit and the upper half are in use, so a value cut to 32 bits or sign-extended from
    // them would not compare equal.
    void* value = reinterpret_cast<void*>(static_cast<uintptr_t>(0x8000000012345678ull));
    void* out = nullptr;
    // The node does not exist yet, so this fails with 408. The write that follows makes both
    // "Deep" and "Deeper".
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetUserDataRS)(deeper.path(), &out), 408);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetUserDataRS)(deeper.path(), value), 1);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetUserDataRS)(deeper.path(), &out), 0);
    EXPECT_EQ(out, value) << "all 64 bits come back";
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetUserDataRS)(deeper.path(), nullptr), 408);
    out = nullptr;
    // "Deep" now exists, as a step on the way, so the read succeeds and returns null for data that
    // was not set.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetUserDataRS)(deep.path(), &out), 0);
    EXPECT_EQ(out, nullptr) << "only the path's own node carries it";
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetUserDataRS)(nullptr, value), 0);
}

TEST_F(ValueAccessThroughDll, HostilePathsResolveToNothing) {
    // A record that is its own ancestor, and a two-record loop.
    GamePath self;
    nameUnderRoot(self, "Self");
    // The constructor cannot name a record as its own parent before it exists, so the link is
    // changed afterwards.
    YOXI_ENTRY(YoxiValuePathSetParent)(self.path(), self.path());
    GamePath a, b;
    nameUnderRoot(a, "A");
    YOXI_ENTRY(YoxiValuePathMakeNameRefFast)(b.path(), a.path(), fast("B"));
    // The loop is closed last: b already points to a, and now a points back to b, so walking up
    // from either one never reaches a root.
    YOXI_ENTRY(YoxiValuePathSetParent)(a.path(), b.path());
    // For both loops the calls must return at all, and then with their ordinary failure results: 0
    // for the write, null for the ref and 408 for the read.
    for (GamePath* looping : {&self, &b}) {
        EXPECT_EQ(YOXI_ENTRY(YoxiValueSetF64RS)(looping->path(), nullptr, "x", 1.0), 0);
        EXPECT_EQ(YOXI_ENTRY(YoxiValueRefFromPath)(looping->path()), nullptr);
        double d = 0;
        EXPECT_EQ(YOXI_ENTRY(YoxiValueGetF64RS)(looping->path(), nullptr, "x", &d), 408);
    }

    // A stale ref: an object whose only owner, another player's root, is
    // gone. (M is made first, so no new node can take the freed address.)
    GamePath m;
    nameUnderRoot(m, "M");
    ASSERT_NE(YOXI_ENTRY(YoxiValueRefFromPath)(m.path()), nullptr);
    YoxiPlayer* other = YOXI_ENTRY(YoxiPlayerCreateFromFileAndPlay)("other.swf");
    YoxiValueRef stale = YOXI_ENTRY(YoxiValueRefCreateEmptyObject)(other);
    ASSERT_NE(stale, nullptr);
    GamePath fromStale;
    // The record names this test's player while the ref belongs to the other one, so the object's
    // life depends on a player that the path does not mention.
    YOXI_ENTRY(YoxiValuePathFromRef)(fromStale.path(), player, stale);
    // This write has to succeed first. It proves that the ref was usable, so the failure after the
    // destroy comes from the object being gone.
    ASSERT_EQ(YOXI_ENTRY(YoxiValueSetF64RS)(fromStale.path(), nullptr, "x", 2.0), 1);
    YOXI_ENTRY(YoxiPlayerDestroy)(other);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetF64RS)(fromStale.path(), nullptr, "x", 3.0), 0);
    EXPECT_EQ(YOXI_ENTRY(YoxiValueRefFromPath)(fromStale.path()), nullptr);
    // A stale ref is refused as a value too, and the property stays absent, as type 1 below shows.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetValueRefRS)(m.path(), nullptr, "r", stale), 0);
    int32_t code = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetTypeRS)(m.path(), nullptr, "r", &code), 0);
    EXPECT_EQ(code, 1);

    // The destroyed player's own root path copy resolves to nothing.
    GamePath foreign;
    // The pointer is stored as a mere value and not followed by the test; the library has to
    // recognise that this player no longer exists.
    foreign.setField<YoxiPlayer*>(0, other);
    foreign.setField<uint64_t>(8, 0);
    foreign.setField<uint64_t>(16, 0);
    foreign.setField<uint64_t>(24, 0);
    foreign.setField<int32_t>(32, 0);
    foreign.setField<int32_t>(36, 0);
    // The null here is the user data. The result 0 is the failure result of a write.
    EXPECT_EQ(YOXI_ENTRY(YoxiValueSetUserDataRS)(foreign.path(), nullptr), 0);
}

TEST(FastNamesThroughDll, UnitsAndBytes) {
    const uint16_t aZeroB[] = {u'a', 0, u'b'};
    auto create16 = YOXI_ENTRY(YoxiPlayerCreateFastName);
    auto create8 = YOXI_ENTRY(YoxiPlayerCreateFastNameUTF8);
    // The UTF-16 form stops at the first zero unit even within the given length, so these three
    // units make the name "a". No player is needed to create a name.
    const FastName a = create16(nullptr, aZeroB, 3);
    EXPECT_EQ(create8(nullptr, "a", -1), a);
    EXPECT_EQ(create16(nullptr, aZeroB, -1), a);
    // A null text gives the empty name, whatever length comes with it.
    EXPECT_EQ(create16(nullptr, nullptr, 4), create8(nullptr, "", -1));
    EXPECT_EQ(create8(nullptr, nullptr, -1), create8(nullptr, "", 0));
    // The UTF-8 form differs: with an explicit length it keeps the zero byte, so these three bytes
    // make a name other than "a".
    EXPECT_NE(create8(nullptr, "a\0b", 3), a);
}

// The handle is the name's text: a game or a tool reading it as zero-
// terminated UTF-16 units sees the name, and a name that holds a zero unit
// shows its units up to that zero.
TEST(FastNamesThroughDll, HandleIsTheZeroTerminatedText) {
    auto create16 = YOXI_ENTRY(YoxiPlayerCreateFastName);
    auto create8 = YOXI_ENTRY(YoxiPlayerCreateFastNameUTF8);
    // Neither array ends in a zero, so the lengths 4 and 27 passed below are required, and the
    // terminator read later must come from the library.
    const uint16_t menu[] = {u'm', u'e', u'n', u'u'};
    const uint16_t longName[] = {u'a', u'_', u'n', u'a', u'm', u'e', u'_', u'l', u'o',
                                 u'n', u'g', u'e', u'r', u'_', u't', u'h', u'a', u'n',
                                 u'_', u'a', u'n', u'y', u'_', u'b', u'u', u'f', u'f'};
    // All handles are made before the first one is read, so an implementation that reused one
    // buffer for them would fail. The last row reads as "a" although, as the test above shows, its
    // handle is not that of the name "a".
    const struct {
        FastName handle;
        std::u16string expected;
    } cases[] = {
        {create16(nullptr, menu, 4), u"menu"},
        {create8(nullptr, "menu", -1), u"menu"},
        {create16(nullptr, longName, 27), u"a_name_longer_than_any_buff"},
        {create8(nullptr, "\xE2\x82\xAC!", -1), u"\u20AC!"},
        {create16(nullptr, nullptr, 3), u""},
        {create8(nullptr, "a\0b", 3), u"a"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.handle, nullptr);
        const auto* units = reinterpret_cast<const char16_t*>(c.handle);
        // Building the string without a length reads up to the first zero unit, so this also
        // checks that the text is terminated.
        EXPECT_EQ(std::u16string(units), c.expected);
    }
}

}  // namespace
