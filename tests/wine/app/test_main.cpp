// The build passes the folder holding morvel.exe and the tessel.dll to run it with.
#include <gtest/gtest.h>

#include "morvel_run.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        return 2;
    }
    morvel_test::program_folder = argv[1];
    return RUN_ALL_TESTS();
}
