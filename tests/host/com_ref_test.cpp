// The owned COM references of com_ref.h, with a counting stand-in for a
// Direct3D object: an array filled by a getter releases each reference it
// was given exactly once, whether the getter said how many entries it filled
// or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "com_ref.h"

namespace {

struct Counted {
    int references = 1;  // the one the getter hands over
    unsigned long AddRef() { return static_cast<unsigned long>(++references); }
    unsigned long Release() { return static_cast<unsigned long>(--references); }
};

constexpr std::size_t kSlots = 16;

// A getter as the context has them: writes `entries` (null where nothing is
// bound) from the first slot on and says how many it filled.
std::size_t fill(Counted** out, std::vector<Counted*> entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) out[i] = entries[i];
    return entries.size();
}

TEST(ComArray, ReleasesWhatTheGetterFilledExactlyOnce) {
    struct Case {
        const char* name;
        bool toldTheCount;       // filledOnly called with the getter's count
        std::vector<int> bound;  // indices into the objects; -1: an empty slot
    };
    const Case cases[] = {
        {"the getter's count told, no gaps", true, {0, 1, 2}},
        {"the getter's count told, a gap", true, {0, -1, 2}},
        {"nothing bound, count 0", true, {}},
        {"every slot filled, count told",
         true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"count not told, the last slot filled",
         false,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counted objects[kSlots];
        std::vector<Counted*> entries;
        for (int index : c.bound) entries.push_back(index < 0 ? nullptr : &objects[index]);
        {
            shim::ComArray<Counted, kSlots> array;
            const std::size_t filled = fill(array.put(), entries);
            if (c.toldTheCount) array.filledOnly(filled);
            for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(array[i], entries[i]);
            array.reset();
            for (Counted& o : objects) {
                const bool wasBound =
                    std::find(entries.begin(), entries.end(), &o) != entries.end();
                EXPECT_EQ(o.references, wasBound ? 0 : 1);
            }
            array.reset();  // nothing left to release
        }                   // nor when it goes
        // Released twice, a count would be below 0.
        for (Counted& o : objects) EXPECT_GE(o.references, 0);
    }
}

TEST(ComArray, AGetterFillingAgainFindsTheEarlierReferencesReleased) {
    Counted first[3], second[2];
    shim::ComArray<Counted, kSlots> array;
    array.filledOnly(fill(array.put(), {&first[0], &first[1], &first[2]}));
    // A second capture: the three of the first go before the getter writes.
    Counted** out = array.put();
    for (const Counted& o : first) EXPECT_EQ(o.references, 0);
    array.filledOnly(fill(out, {&second[0], &second[1]}));
    EXPECT_EQ(array[2], nullptr);
    array.reset();
    for (const Counted& o : second) EXPECT_EQ(o.references, 0);
    for (const Counted& o : first) EXPECT_EQ(o.references, 0);
}

}  // namespace
