// Typed value access: the number and text conversions of the reads, the
// result codes, and what the writes store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fast_name_table.h"
#include "live_nodes.h"
#include "live_players.h"
#include "player.h"
#include "typed_access.h"
#include "value_path.h"
#include "yoxi_shim.h"

namespace {

using shim::NodeRef;
using shim::NodeValue;
using shim::ValueKind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Truncation toward zero comes first, and the range is judged on the result: 2147483647.9 becomes
// 2147483647 and still fits, while 2147483648.0 does not. Values out of range on either side, NaN
// and infinity all give the minimum of int32_t. It is spelled -2147483647 - 1 because the literal
// 2147483648 does not fit a 32-bit int before the minus is applied.
TEST(TypedConversions, SignedTruncation) {
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {-2.7, -2},
        {2.9, 2},
        {-0.0, 0},
        {2147483647.9, 2147483647},
        {-2147483648.9, -2147483647 - 1},
        {2147483648.0, -2147483647 - 1},
        {3e10, -2147483647 - 1},
        {-3e10, -2147483647 - 1},
        {kNaN, -2147483647 - 1},
        {kInf, -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::numberToS32(c.in), c.out) << c.in;
}

// The value is truncated to a signed 64-bit integer and its low 32 bits are kept, so negative and
// large inputs wrap instead of saturating. -2.5 becomes -2, whose low word is 4294967294;
// 4294967297.9 becomes 2^32 + 1, whose low word is 1.
TEST(TypedConversions, UnsignedIsTheLowWordOfThe64BitTruncation) {
    const struct {
        double in;
        uint32_t out;
    } cases[] = {
        {-1.0, 4294967295u}, {-2.5, 4294967294u},         {4294967296.0, 0u},
        {4294967297.9, 1u},  {3000000000.0, 3000000000u}, {12.99, 12u},
        {kNaN, 0u},  // 64-bit "indefinite" has a zero low word
        {1e19, 0u},  // beyond the 64-bit range: the same
        {-kInf, 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::numberToU32(c.in), c.out) << c.in;
}

// The size counts the terminating zero, so at most size - 1 units of text fit: size 2 keeps "4"
// and reports 1. Sizes of zero or less write nothing yet still report size - 1, as -5 gives -6.
// The minimum int32_t is reported unchanged, since subtracting one from it would overflow. With a
// null buffer and size 10 the report is still 2.
TEST(TypedConversions, TextIsCutToTheBufferLessOne) {
    const std::u16string text = u"42";
    const struct {
        int32_t size;
        bool withBuffer;
        int32_t reported;
        // The rows pass a count to the string constructor because the pointer-only form would stop
        // before the terminator and drop it from the comparison.
        std::u16string written;  // what the buffer holds, zero included
    } cases[] = {
        {10, true, 2, std::u16string(u"42\0", 3)},
        {3, true, 2, std::u16string(u"42\0", 3)},
        {2, true, 1, std::u16string(u"4\0", 2)},
        {1, true, 0, std::u16string(u"\0", 1)},
        {0, true, -1, u""},
        {-5, true, -6, u""},
        {std::numeric_limits<int32_t>::min(), true, std::numeric_limits<int32_t>::min(), u""},
        {10, false, 2, u""},
    };
    for (const auto& c : cases) {
        char16_t buffer[12];
        // The fill makes untouched units recognisable. The unit just after the expected text must
        // still be '#', and where nothing is expected that is the first unit, which proves the
        // buffer was left alone.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        const int32_t n = shim::copyToBuffer<char16_t>(text.data(), text.size(), c.size,
                                                       c.withBuffer ? buffer : nullptr);
        EXPECT_EQ(n, c.reported) << "size " << c.size;
        EXPECT_EQ(std::u16string(buffer, c.written.size()), c.written) << "size " << c.size;
        EXPECT_EQ(buffer[c.written.size()], u'#') << "wrote past the text, size " << c.size;
    }
}

// The code follows the kind of the value and not its content: false, 0 and the empty string keep
// their own codes. Among objects the isArray mark alone picks 10 over 11, here on an array without
// slots, and an object value holding a null node still counts as a plain object.
TEST(TypedConversions, TypeCodes) {
    NodeRef array = shim::makeObjectNode();
    array->isArray = true;
    const struct {
        NodeValue value;
        int32_t code;
    } cases[] = {
        {NodeValue(), 1},
        {NodeValue::fromBoolean(false), 3},
        {NodeValue::fromNumber(0), 4},
        {NodeValue::fromString(u""), 6},
        {NodeValue::fromObject(array), 10},
        {NodeValue::fromObject(shim::makeObjectNode()), 11},
        {NodeValue::fromObject(nullptr), 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int32_t>(shim::typeCodeOf(c.value)), c.code);
    }
}

// Each test gets its own player and a path m that names "M" below the root. Making the path
// creates no node, so tests can tell a call that builds M from one that merely looks for it.
class TypedAccess : public ::testing::Test {
protected:
    void SetUp() override {
        player = shim::createPlayer(nullptr, 0, "typed");
        root = YoxiPlayerRootPath(player);
        YoxiValuePathMakeNameRef(&m, root, "M");
    }
    // Unlisting comes first and its result decides the rest: a player that is no longer listed is
    // not destroyed here.
    void TearDown() override {
        if (shim::unlistPlayer(player)) shim::destroyPlayer(player);
    }
    // Passing false looks the node up without creating it, so a null result means M does not exist
    // at that moment.
    NodeRef nodeM() { return shim::resolveValuePath(&m, false); }

    YoxiPlayer* player = nullptr;
    YoxiValuePath* root = nullptr;
    YoxiValuePath m{};
};

// The outputs start with marker values (7.0, 99, 5) so that an untouched result can be told from a
// written one. The type read stands apart: a null result pointer gives 502 instead of 408, and it
// stores 1 before it looks at the name or the node.
TEST_F(TypedAccess, ReadsFailWithoutNodeNameOrResultAndLeaveTheResult) {
    double d = 7.0;
    int32_t code = 99;
    EXPECT_EQ(shim::valueGetF64(&m, nullptr, "x", &d), 408) << "M does not exist yet";
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(nodeM(), nullptr) << "a read made nodes";
    EXPECT_EQ(shim::valueGetF64(root, nullptr, nullptr, &d), 408) << "no sub-name";
    EXPECT_EQ(shim::valueGetF64(root, nullptr, "x", nullptr), 408);
    EXPECT_EQ(d, 7.0);

    EXPECT_EQ(shim::valueGetType(root, nullptr, "x", nullptr), 502);
    EXPECT_EQ(shim::valueGetType(root, nullptr, nullptr, &code), 408);
    EXPECT_EQ(code, 1) << "the type read writes 1 before it fails";
    // Set back to 99 so that the 1 checked below must come from the next call and not from the one
    // before.
    code = 99;
    EXPECT_EQ(shim::valueGetType(&m, nullptr, "x", &code), 408);
    EXPECT_EQ(code, 1);

    int32_t length = 5;
    EXPECT_EQ(shim::valueGetStringUtf16(root, nullptr, nullptr, 4, nullptr, &length), 408);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(shim::valueGetStringUtf16(root, nullptr, "x", 4, nullptr, nullptr), 0)
        << "the string reads need no result pointers";
}

// A write resolves its path, creating nodes, before it turns down a null sub-name or null text.
// The return value is then false, but the node stays behind, without a property.
TEST_F(TypedAccess, WritesMakeThePathEvenWhenTheyStoreNothing) {
    EXPECT_FALSE(shim::valueSet(&m, nullptr, nullptr, NodeValue::fromNumber(1)));
    ASSERT_NE(nodeM(), nullptr);
    EXPECT_TRUE(nodeM()->properties.empty());

    // A second, unused name is needed here: M already exists by now and could not show that the
    // failed string write creates a node too.
    YoxiValuePath n{};
    YoxiValuePathMakeNameRef(&n, root, "N");
    EXPECT_FALSE(shim::valueSetStringUtf8(&n, nullptr, "label", nullptr, -1));
    ASSERT_NE(shim::resolveValuePath(&n, false), nullptr);
    EXPECT_FALSE(shim::resolveValuePath(&n, false)->hasProperty(u"label"));
}

// One write has two effects: the property map keeps the value as given, and the node's own state
// takes it in its own form. For currentFrame 2.9 the read answers 2.0 from the node's state, while
// the map entry still holds 2.9.
TEST_F(TypedAccess, SpecialPropertiesMoveTheNodeAndStayInTheMap) {
    ASSERT_TRUE(shim::valueSet(&m, nullptr, "x", NodeValue::fromNumber(12.5)));
    EXPECT_EQ(nodeM()->x, 12.5);
    ASSERT_TRUE(shim::valueSet(&m, nullptr, "currentFrame", NodeValue::fromNumber(2.9)));
    double d = 0;
    EXPECT_EQ(shim::valueGetF64(&m, nullptr, "currentFrame", &d), 0);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(nodeM()->findProperty(u"currentFrame")->number, 2.9);
    ASSERT_TRUE(shim::valueSet(&m, nullptr, "visible", NodeValue::fromBoolean(false)));
    EXPECT_FALSE(nodeM()->visible);
}

// The cases write the same property again and again, so each write must fully replace the text of
// the one before. The lenient UTF-8 case takes 9 from the lead byte 0xE9 and 0x38 from 'x', giving
// 9 * 64 + 0x38 = 0x278.
TEST_F(TypedAccess, StringWritesTakeTheirLengthRules) {
    const struct {
        const char* what;
        const char* bytes;
        int32_t length;
        std::u16string stored;
    } utf8[] = {
        {"up to the zero byte", "ab\0c", -1, u"ab"},
        {"exactly the length, zero bytes kept", "ab\0c", 4, std::u16string(u"ab\0c", 4)},
        {"decoded leniently", "\xE9x", 2, u"\u0278"},
    };
    for (const auto& c : utf8) {
        ASSERT_TRUE(shim::valueSetStringUtf8(&m, nullptr, "s", c.bytes, c.length)) << c.what;
        EXPECT_EQ(nodeM()->findProperty(u"s")->string, c.stored) << c.what;
    }
    // Unlike the UTF-8 write, a positive length here is an upper limit and a zero unit ends the
    // text earlier: length 5 stores "ab", not all five units. The array has no zero at its end, so
    // the -1 case depends on the one in the middle.
    const uint16_t units[] = {u'a', u'b', 0, u'c', u'd'};
    const struct {
        int32_t length;
        std::u16string stored;
    } utf16[] = {{5, u"ab"}, {-1, u"ab"}, {1, u"a"}, {0, u""}};
    for (const auto& c : utf16) {
        ASSERT_TRUE(shim::valueSetStringUtf16(&m, nullptr, "s", units, c.length));
        EXPECT_EQ(nodeM()->findProperty(u"s")->string, c.stored) << "length " << c.length;
        // Length 0 must store an empty string, not leave the property Undefined.
        EXPECT_EQ(nodeM()->findProperty(u"s")->kind, ValueKind::String);
    }
}

// The property and the root's child list share one node, so the array lives until both have let
// go. The steps drop the two holders in turn and check after each whether the address is still
// live.
TEST_F(TypedAccess, RefWritesShareTheNodeAndStaleRefsStoreNothing) {
    YoxiValueRef array = YoxiValueRefCreateArray(player, 2);
    ASSERT_TRUE(shim::valueSetRef(&m, nullptr, "list", array));
    int32_t code = 0, length = -1;
    EXPECT_EQ(shim::valueGetType(&m, nullptr, "list", &code), 0);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(shim::valueGetArrayLength(&m, nullptr, "list", &length), 0);
    EXPECT_EQ(length, 2);
    ASSERT_EQ(player->root->children.size(), 2u);  // the array, then M
    EXPECT_EQ(player->root->children[0].get(), shim::nodeOfRef(array).get())
        << "the node stays in the root's child list";

    // Stored as 0: the property holds Undefined and the object goes when
    // nothing else holds it.
    player->root->removeChildAt(0);
    EXPECT_TRUE(shim::isLiveNodeAddress(array)) << "the property still holds it";
    ASSERT_TRUE(shim::valueSetRef(&m, nullptr, "list", nullptr));
    EXPECT_TRUE(nodeM()->hasProperty(u"list"));
    EXPECT_EQ(shim::valueGetType(&m, nullptr, "list", &code), 0);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(shim::isLiveNodeAddress(array));

    // The address is stale now: nothing is stored through it.
    ASSERT_TRUE(shim::valueSet(&m, nullptr, "list", NodeValue::fromNumber(4)));
    // The 4 stored just before makes a refused write visible: had the stale reference been stored
    // as Undefined, the number would be gone.
    EXPECT_FALSE(shim::valueSetRef(&m, nullptr, "list", array));
    EXPECT_EQ(nodeM()->findProperty(u"list")->number, 4.0);
}

// Missing slots are not an error: a number and an absent property both succeed with length 0. The
// length holds another value before each call, so the 0 must have been written by that call.
TEST_F(TypedAccess, ArrayLengthCountsSlotsOfAnyObject) {
    NodeRef plain = shim::makeObjectNode();
    plain->resizeElements(3);  // slots without the array mark
    ASSERT_TRUE(shim::valueSet(root, nullptr, "plain", NodeValue::fromObject(plain)));
    ASSERT_TRUE(shim::valueSet(root, nullptr, "num", NodeValue::fromNumber(9)));
    int32_t length = -1;
    EXPECT_EQ(shim::valueGetArrayLength(root, nullptr, "plain", &length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(shim::valueGetArrayLength(root, nullptr, "num", &length), 0);
    EXPECT_EQ(length, 0);
    length = -1;
    EXPECT_EQ(shim::valueGetArrayLength(root, nullptr, "absent", &length), 0);
    EXPECT_EQ(length, 0);
}

// The first read fails because M does not exist, and it leaves the marker 0x1 in place. The write
// then creates M, needing no sub-name, and the same read succeeds.
TEST_F(TypedAccess, UserDataNeedsOnlyAPath) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(shim::valueGetUserData(&m, &out), 408);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    // The value uses the upper half of a 64-bit pointer as well, so storing it in 32 bits would
    // show. It is compared and never dereferenced.
    void* mine = reinterpret_cast<void*>(static_cast<uintptr_t>(0xFEEDFACECAFEBEEFull));
    EXPECT_TRUE(shim::valueSetUserData(&m, mine));
    EXPECT_EQ(shim::valueGetUserData(&m, &out), 0);
    EXPECT_EQ(out, mine);
    EXPECT_EQ(shim::valueGetUserData(&m, nullptr), 408);
    EXPECT_FALSE(shim::valueSetUserData(nullptr, mine));
}

}  // namespace
