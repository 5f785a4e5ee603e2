// Host unit tests run in a scratch working directory of their own, so the
// process log (yoxi_shim.log) and any uiassets/ lookups are private to each
// test process, also when CTest runs them in parallel; it is removed when
// the process ends.
#include <gtest/gtest.h>

#include "scratch_directory.h"

int main(int argc, char** argv) {
    const testsupport::ScratchDirectory scratch("yoxi-host");
    if (!scratch.ok()) return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
