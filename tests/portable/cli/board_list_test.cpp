// morvel-lcd's listing over the simulated bus, through the same seam as discovery: its rows
// must be the library's rows, in the library's order, each with its interface's path.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board_list.h"
#include "fresh_library.h"
#include "simulated_bus.h"
#include "tessel.h"

using namespace morvel;

namespace {

using sim::Step;
using tessel::platform::Binding;

sim::SimulatedBus& bus() {
    return sim::SimulatedBus::instance();
}

const sim::InterfaceSetup board{.vendor_id = 0x12ED, .product_id = 0x1003};
const sim::InterfaceSetup other_board{.vendor_id = 0x1352, .product_id = 0x0100, .input_length = 9, .output_length = 9};
const sim::InterfaceSetup foreign{.vendor_id = 0x845E, .product_id = 0x0001};

struct Listing {
    std::array<board_list::ListedBoard, 64> rows{};
    std::size_t count = 0;
    board_list::Obstacle obstacle;
};

Listing list_boards(std::size_t room = 64) {
    Listing listing;
    listing.count = board_list::list_supported_boards(std::span(listing.rows).first(room), listing.obstacle);
    return listing;
}

class BoardListTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::load_library_afresh(); }

    // The listing leaves nothing behind: no handle, list or binding.
    static void expect_nothing_held() {
        EXPECT_EQ(bus().open_handle_count(), 0);
        EXPECT_FALSE(bus().hid_bound());
        EXPECT_EQ(bus().steps_of(Step::Kind::list_open).size(), bus().steps_of(Step::Kind::list_close).size());
        EXPECT_EQ(bus().lifetime().stale_handle_uses, 0);
        EXPECT_EQ(bus().lifetime().binds_while_bound, 0);
        EXPECT_EQ(bus().lifetime().releases_while_unbound, 0);
    }
};

struct RowWanted {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    std::uint16_t input_length;
    std::uint16_t output_length;
    std::string path;
};

// Admitted as discovery admits: opened, readable ids of a supported pair; a board whose
// capabilities or path cannot be read keeps its row, with lengths 0 or no path.
TEST_F(BoardListTest, AdmitsAsDiscoveryDoesAndNamesEachRow) {
    bus().plug(foreign);
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .opens = false});
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .ids_readable = false});
    bus().plug({.vendor_id = 0x0BFE, .product_id = 0x1003, .input_length = 65, .output_length = 33,
                .path = "\\\\?\\hid#vid_0bfe&pid_1003#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}"});
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .caps_readable = false});
    bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .path_readable = false});
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .path = std::string(board_list::path_capacity, 'x')});
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .path = std::string(board_list::path_capacity - 1, 'y')});

    const Listing listing = list_boards();

    const std::vector<RowWanted> wanted{
        {0x0BFE, 0x1003, 65, 33, "\\\\?\\hid#vid_0bfe&pid_1003#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}"},
        {0x12ED, 0x1003, 0, 0, "sim#hid#4"},
        {0x1352, 0x0100, 9, 9, ""},
        {0x12ED, 0x1003, 9, 9, ""},  // a path too long for the row
        {0x12ED, 0x1003, 9, 9, std::string(board_list::path_capacity - 1, 'y')},
    };
    ASSERT_EQ(listing.count, wanted.size());
    for (std::size_t row = 0; row < wanted.size(); ++row) {
        SCOPED_TRACE(row);
        const board_list::ListedBoard& got = listing.rows[row];
        EXPECT_EQ(got.vendor_id, wanted[row].vendor_id);
        EXPECT_EQ(got.product_id, wanted[row].product_id);
        EXPECT_EQ(got.input_length, wanted[row].input_length);
        EXPECT_EQ(got.output_length, wanted[row].output_length);
        EXPECT_EQ(std::string(got.path_text()), wanted[row].path);
        EXPECT_EQ(got.path[got.path_length], '\0');
    }
    // Every opened member is closed again, the foreign one included.
    EXPECT_EQ(bus().steps_of(Step::Kind::close).size(), 7u);
    expect_nothing_held();
}

// A supported board that did not open is the obstacle, with its path and why; a foreign
// one that did not open is none of the listing's business, and the first such board counts.
TEST_F(BoardListTest, NotesTheFirstSupportedBoardThatDidNotOpen) {
    bus().plug({.vendor_id = 0x845E, .product_id = 0x0001, .opens = false, .path = "foreign"});
    bus().plug(board);
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .opens = false, .path = "first gone"});
    bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .opens = false, .path = "second gone"});

    const Listing listing = list_boards();
    EXPECT_EQ(listing.count, 1u);
    EXPECT_EQ(listing.obstacle.why, board_list::Unopened::gone);
    EXPECT_EQ(std::string(listing.obstacle.path_text()), "first gone");
    EXPECT_EQ(std::string(listing.obstacle.problem), "");
    expect_nothing_held();

    test_support::load_library_afresh();
    bus().plug(board);
    bus().plug({.vendor_id = 0x845E, .product_id = 0x0001, .opens = false});
    EXPECT_EQ(list_boards().obstacle.why, board_list::Unopened::none);
}

// A report to the library's row n reaches the interface whose path the listing gave row n.
TEST_F(BoardListTest, RowsAreTheLibrarysRows) {
    bus().plug(other_board);
    bus().plug(foreign);
    bus().plug({.vendor_id = 0x12ED, .product_id = 0x1003, .opens = false});
    bus().plug(board);
    bus().plug(foreign);
    bus().plug(other_board);

    const Listing listing = list_boards();
    expect_nothing_held();

    ASSERT_EQ(uio_find(0, 0, 0, 0), 0);
    ASSERT_EQ(-uio_getdevs(0, 0, 0, 0), static_cast<std::int32_t>(listing.count));
    ASSERT_EQ(listing.count, 3u);
    for (std::int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        bus().clear_steps();
        uio_seldev(row, 0, 0, 0);
        ASSERT_EQ(uio_out(0, 0x40 + row, 0, 0), 0);
        const std::vector<Step> writes = bus().steps_of(Step::Kind::write);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(bus().path_of(writes[0].interface_id), std::string(listing.rows[static_cast<std::size_t>(row)].path_text()));
    }
    uio_free(0, 0, 0, 0);
}

// As discovery stops at its 64th row and opens no member after it, so does the listing; a
// caller with fewer rows gets as many as it has room for.
TEST_F(BoardListTest, StopsWhereItsRowsEnd) {
    struct Case {
        std::size_t room;
        std::size_t listed;
    };
    for (const Case c : {Case{64, 64}, Case{3, 3}, Case{0, 0}}) {
        SCOPED_TRACE(c.room);
        test_support::load_library_afresh();
        for (int i = 0; i < 66; ++i) {
            bus().plug(board);
        }
        const Listing listing = list_boards(c.room);
        EXPECT_EQ(listing.count, c.listed);
        EXPECT_EQ(bus().steps_of(Step::Kind::open).size(), c.listed);
        EXPECT_EQ(std::string(listing.rows[c.listed == 0 ? 0 : c.listed - 1].path_text()),
                  c.listed == 0 ? "" : "sim#hid#" + std::to_string(c.listed - 1));
        expect_nothing_held();
    }
}

// A binding that fails lists nothing and tells nothing: telling is discovery's, which runs
// next and would otherwise tell twice.
TEST_F(BoardListTest, FailedBindingListsNothingAndTellsNothing) {
    for (const Binding binding : {Binding::library_missing, Binding::attributes_entry_missing,
                                  Binding::class_entry_missing, Binding::other_entry_missing,
                                  Binding::stack_unavailable}) {
        SCOPED_TRACE(static_cast<int>(binding));
        test_support::load_library_afresh();
        bus().plug(board);
        bus().set_binding(binding);

        EXPECT_EQ(list_boards().count, 0u);
        const std::vector<Step::Kind> kinds = [] {
            std::vector<Step::Kind> found;
            for (const Step& step : bus().steps()) {
                found.push_back(step.kind);
            }
            return found;
        }();
        EXPECT_EQ(kinds, std::vector<Step::Kind>{Step::Kind::bind});
        expect_nothing_held();
    }
}

// The exact steps for one board: bound for the walk only, each member queried, opened,
// read and closed before the next.
TEST_F(BoardListTest, WalksInTheSeamsOrder) {
    bus().plug(foreign);
    bus().plug(board);

    ASSERT_EQ(list_boards().count, 1u);

    std::vector<std::pair<Step::Kind, int>> got;
    for (const Step& step : bus().steps()) {
        got.emplace_back(step.kind, step.interface_id);
    }
    const std::vector<std::pair<Step::Kind, int>> wanted{
        {Step::Kind::bind, -1},     {Step::Kind::list_open, -1},    {Step::Kind::member_query, -1},
        {Step::Kind::open, 0},      {Step::Kind::read_ids, 0},      {Step::Kind::close, 0},
        {Step::Kind::member_query, -1}, {Step::Kind::open, 1},      {Step::Kind::read_ids, 1},
        {Step::Kind::read_caps, 1}, {Step::Kind::path_query, 1},    {Step::Kind::close, 1},
        {Step::Kind::member_query, -1}, {Step::Kind::list_close, -1}, {Step::Kind::release, -1},
    };
    EXPECT_EQ(got, wanted);
}

// What one finding of the boards came to, and what it cost the bus.
struct Found {
    std::vector<std::string> rows;  // each listed row: ids, lengths, path and identity
    board_list::Unopened why = board_list::Unopened::none;
    std::string obstacle_path;
    std::int32_t library_rows = 0;
    std::size_t list_opens = 0;
    std::size_t member_opens = 0;

    bool operator==(const Found&) const = default;
};

Found find_with(board_list::Discovery discover, board_list::Boards& boards) {
    bus().clear_steps();
    discover(boards);
    Found found;
    for (std::size_t row = 0; row < boards.listed_count; ++row) {
        const board_list::ListedBoard& board = boards.listed[row];
        found.rows.push_back(std::to_string(board.vendor_id) + ":" + std::to_string(board.product_id) + " " +
                             std::to_string(board.input_length) + "/" + std::to_string(board.output_length) + " " +
                             std::string(board.path_text()) + " " + std::string(board.identity_text()));
    }
    found.why = boards.obstacle.why;
    found.obstacle_path = boards.obstacle.path_text();
    found.library_rows = boards.rows;
    found.list_opens = bus().steps_of(Step::Kind::list_open).size();
    found.member_opens = bus().steps_of(Step::Kind::open).size();
    return found;
}

struct BusCase {
    const char* name;
    std::vector<sim::InterfaceSetup> interfaces;
    Binding binding = Binding::bound;
};

// With the library's core in the program, its own walk names the rows: the same boards,
// paths and obstacle as a listing beside the library, for half the walking, and the rows
// are the library's, to which reports go.
TEST_F(BoardListTest, OneWalkFindsWhatTwoWalksFind) {
    const std::vector<BusCase> cases{
        {"no interfaces", {}},
        {"boards among others",
         {foreign, other_board, {.vendor_id = 0x12ED, .product_id = 0x1003, .opens = false, .path = "gone"},
          {.vendor_id = 0x12ED, .product_id = 0x1003, .caps_readable = false}, foreign,
          {.vendor_id = 0x1352, .product_id = 0x0100, .path_readable = false}, board}},
        {"only a board that is gone", {foreign, {.vendor_id = 0x12ED, .product_id = 0x1003, .opens = false}}},
        {"more boards than rows", std::vector<sim::InterfaceSetup>(tessel::max_devices + 2, board)},
        {"a binding that fails", {board}, Binding::stack_unavailable},
    };
    for (const BusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plug_all = [&c] {
            test_support::load_library_afresh();
            for (const sim::InterfaceSetup& setup : c.interfaces) {
                bus().plug(setup);
            }
            bus().set_binding(c.binding);
        };
        plug_all();
        board_list::Boards apart;
        const Found two = find_with(board_list::find_in_two_walks, apart);
        uio_free(0, 0, 0, 0);

        plug_all();
        board_list::Boards together;
        const Found one = find_with(board_list::find_in_one_walk, together);

        EXPECT_EQ(one.rows, two.rows);
        EXPECT_EQ(one.why, two.why);
        EXPECT_EQ(one.obstacle_path, two.obstacle_path);
        EXPECT_EQ(one.library_rows, two.library_rows);
        const bool bound = c.binding == Binding::bound;
        EXPECT_EQ(together.matches(), bound);
        EXPECT_EQ(one.list_opens, bound ? 1u : 0u);
        EXPECT_EQ(two.list_opens, bound ? 2u : 0u);
        EXPECT_EQ(2 * one.member_opens, two.member_opens);

        for (std::int32_t row = 0; row < together.rows; ++row) {
            SCOPED_TRACE(row);
            bus().clear_steps();
            uio_seldev(row, 0, 0, 0);
            const board_list::ListedBoard& listed = *together.listed_row(row);
            // A board whose lengths could not be read keeps its row, which carries nothing.
            const bool carries = listed.output_length > 0;
            ASSERT_EQ(uio_out(0, 0x40, 0, 0), carries ? 0 : -1);
            const std::vector<Step> writes = bus().steps_of(Step::Kind::write);
            ASSERT_EQ(writes.size(), carries ? 1u : 0u);
            if (!carries) {
                continue;
            }
            // The simulated bus gives every member its path as its identity, even one
            // whose path cannot be had.
            EXPECT_EQ(bus().path_of(writes[0].interface_id), std::string(listed.identity_text()));
        }
        uio_free(0, 0, 0, 0);
    }
}

}  // namespace
