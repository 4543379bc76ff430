// A 64-bit caller's integer above 4 GiB: uio_inp writes it there, and leaves it alone when
// the read fails. The integer's page has a twin below 4 GiB at the address's low 32 bits,
// so a pointer cut to 32 bits anywhere on the way writes into the twin instead, and the
// test sees where the value went.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <initializer_list>

#include "tessel_exports.h"

namespace {

using win32_test::load_tessel;

constexpr std::int32_t untouched = 0x5A5A5A5A;
constexpr std::uintptr_t page_size = 0x1000;
constexpr std::uintptr_t four_gibibytes = std::uintptr_t{1} << 32;

// An integer in a page above 4 GiB, and the same place in the twin page below.
struct HighInteger {
    std::int32_t* high = nullptr;
    std::int32_t* twin = nullptr;
};

void* commit_page_at(std::uintptr_t address) {
    return VirtualAlloc(reinterpret_cast<void*>(address), page_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

HighInteger allocate_high_integer() {
    for (std::uintptr_t low = 0x20000000; low < 0x70000000; low += 0x01000000) {
        void* twin = commit_page_at(low);
        if (twin == nullptr) {
            continue;
        }
        for (const std::uintptr_t top : {0x7F0000000000ull, 0x100000000000ull, 0x0000000500000000ull}) {
            if (void* high = commit_page_at(top | low); high != nullptr) {
                // Not at the page's start, so the low bits of the offset count too.
                constexpr std::uintptr_t offset = 0x124;
                return {reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uintptr_t>(high) + offset),
                        reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uintptr_t>(twin) + offset)};
            }
        }
        VirtualFree(twin, 0, MEM_RELEASE);
    }
    return {};
}

class HighAddress : public testing::Test {
protected:
    void SetUp() override {
        integer = allocate_high_integer();
        ASSERT_NE(integer.high, nullptr) << "no page above 4 GiB with a twin below";
        ASSERT_GE(reinterpret_cast<std::uintptr_t>(integer.high), four_gibibytes);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(integer.high) % four_gibibytes,
                  reinterpret_cast<std::uintptr_t>(integer.twin));
        *integer.high = untouched;
        *integer.twin = untouched;
    }

    HighInteger integer;
};

// The virtual board answers a read of port 0 with the value last written there. It is
// pulled out once it has taken three reports: the third, a read request, goes out, and its
// reply never comes.
TEST_F(HighAddress, VirtualBoardReadsIntoIt) {
    ASSERT_TRUE(SetEnvironmentVariableA("TESSEL_VIRTUAL_UNPLUG", "3"));
    const auto tessel = load_tessel(VIRTUAL_TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    ASSERT_EQ(tessel.find(0, 0, 0, 0), 0);
    ASSERT_EQ(tessel.out(0, 0xA5, 0, 0), 0);

    EXPECT_EQ(tessel.inp(integer.high, 0, 0, 0), 0);
    EXPECT_EQ(*integer.high, 0xA5);
    EXPECT_EQ(*integer.twin, untouched);

    *integer.high = untouched;
    EXPECT_EQ(tessel.inp(integer.high, 0, 0, 0), -2);
    EXPECT_EQ(*integer.high, untouched);
    EXPECT_EQ(*integer.twin, untouched);
}

// No board under Wine: the request is never written.
TEST_F(HighAddress, ShippedLibraryWithoutBoardLeavesItAlone) {
    const auto tessel = load_tessel(TESSEL_DLL);
    ASSERT_TRUE(tessel.complete());
    EXPECT_EQ(tessel.inp(integer.high, 0, 0, 0), -1);
    EXPECT_EQ(*integer.high, untouched);
    EXPECT_EQ(*integer.twin, untouched);
}

}  // namespace
