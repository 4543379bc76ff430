// main for test programs against mocked devices: the tests run under umockdev's preload.
#include <gtest/gtest.h>

#include "under_umockdev.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = mocked::rerun_under_umockdev(argv)) {
        return *status;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
