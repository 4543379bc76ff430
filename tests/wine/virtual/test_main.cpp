// The build passes the virtual DLL's path as the first argument; under Wine a Unix path
// resolves on drive Z:, the current drive of a program started from the Unix tree.
#include <gtest/gtest.h>

#include "virtual_dll.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        return 2;
    }
    virtual_test::dll_path = argv[1];
    return RUN_ALL_TESTS();
}
