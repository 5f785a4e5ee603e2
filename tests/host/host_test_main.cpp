// Host unit tests run in a scratch working directory of their own, so the
// process log (yoxi_shim.log) and any uiassets/ lookups are private to each
// test process, also when CTest runs them in parallel.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string dir = "/tmp/yoxi-host-XXXXXX";
    if (mkdtemp(&dir[0]) == nullptr || chdir(dir.c_str()) != 0) {
        std::perror("scratch directory");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
