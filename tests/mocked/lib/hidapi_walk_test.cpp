// The walk over hidapi's linked list: members by index, a node listed once per top-level
// collection taken as one interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "hidapi_walk.h"

namespace {

using tessel::platform::InterfaceWalk;
using tessel::platform::member_at;

// A list as hidapi would hand it out, one entry per path given.
class Listing {
public:
    // paths_ is declared before entries_ and so is initialized first, which lets entries_ take its
    // size from the member and not from the moved-from argument. The entries point into both
    // vectors, so neither may grow or reallocate afterwards, and a copied Listing would still
    // point into the original.
    explicit Listing(std::vector<std::string> paths) : paths_(std::move(paths)), entries_(paths_.size()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].path = paths_[i].data();
            entries_[i].next = i + 1 < entries_.size() ? &entries_[i + 1] : nullptr;
        }
        walk.devices = entries_.empty() ? nullptr : &entries_[0];
    }
    // The path of the member at index, "" past the last.
    std::string path_at(std::uint32_t index) {
        // The same walk goes into each call, so a case with several indexes also covers what one
        // lookup leaves behind for the next.
        const hid_device_info* member = member_at(walk, index);
        return member == nullptr ? "" : member->path;
    }

    InterfaceWalk walk;

private:
    std::vector<std::string> paths_;
    std::vector<hid_device_info> entries_;
};

// asked and found run in step: found[i] is the path expected for asked[i]. In
// RepeatsAreOneInterface, index 1 must give /dev/hidraw1, the third of six entries, and index 3
// must give "" since only three distinct paths are listed.
struct WalkCase {
    const char* name;
    std::vector<std::string> listed;
    std::vector<std::uint32_t> asked;
    std::vector<std::string> found;
    friend std::ostream& operator<<(std::ostream& out, const WalkCase& c) { return out << c.name; }
};

class HidapiWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(HidapiWalk, FindsEachMemberByIndex) {
    const WalkCase& c = GetParam();
    // One Listing serves the whole case. BackwardsAndSkips depends on that: after 5 runs past the
    // end, 2 must still be found.
    Listing listing(c.listed);
    std::vector<std::string> found;
    for (const std::uint32_t index : c.asked) {
        found.push_back(listing.path_at(index));
    }
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, HidapiWalk,
    ::testing::Values(
        WalkCase{"Empty", {}, {0, 1}, {"", ""}},
        WalkCase{"InOrder",
                 {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"},
                 {0, 1, 2, 3},
                 {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2", ""}},
        WalkCase{"RepeatsAreOneInterface",
                 {"/dev/hidraw0", "/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw1", "/dev/hidraw1", "/dev/hidraw2"},
                 {0, 1, 2, 3},
                 {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2", ""}},
        WalkCase{"BackwardsAndSkips",
                 {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"},
                 {2, 0, 1, 1, 5, 2},
                 {"/dev/hidraw2", "/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw1", "", "/dev/hidraw2"}}),
    test_support::case_name);

}  // namespace
