// Releasing a very deep tree on a thread with the default Windows stack
// (1 MiB), as the game's UI thread has: the release must not recurse.
#include <gtest/gtest.h>
#include <windows.h>

#include "object_node.h"

namespace {

struct Job {
    int depth;
    bool released;
};

DWORD WINAPI buildAndRelease(void* arg) {
    auto* job = static_cast<Job*>(arg);
    shim::NodeRef root = shim::makeObjectNode();
    std::weak_ptr<shim::YoxiObjectNode> deepest;
    shim::YoxiObjectNode* at = root.get();
    for (int i = 0; i < job->depth; ++i) {
        shim::NodeRef child = at->findOrCreateChild(u"n");
        deepest = child;
        at = child.get();
    }
    root.reset();
    job->released = deepest.expired();
    return 0;
}

TEST(NodeTreeOnWindows, AMillionLevelsAreReleasedOnADefaultStack) {
    Job job{1000000, false};
    HANDLE thread = CreateThread(nullptr, 1024 * 1024, buildAndRelease, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 0u);  // a stack overflow would end the process, not return
    EXPECT_TRUE(job.released);
}

}  // namespace
