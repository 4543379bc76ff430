/*
 * Drives board discovery against a simulated bus that records the steps taken on it, and checks
 * the library's table of open boards through its entry points, its shared state and those steps.
 * Tests plug interfaces first, then call uio_find, which returns 0 with a board in the table, -2
 * with none and -1 when the binding fails. uio_getdevs then gives the number of rows negated, and
 * uio_seldev picks the row that uio_out writes to. Interface numbers follow plug order from 0, so
 * expected open and close lists can be written as plain numbers.
 */
#include <utility>

#include <optional>
#include <ostream>

#include "binding_messages.h"
#include "case_names.h"
#include "library_fixture.h"
#include "supported_pairs.h"

namespace tessel_test {
namespace {

using sim::Step;
using tessel::platform::Binding;

class DiscoveryTest : public LibraryTest {};

// WithParamInterface adds only the parameter, because LibraryTest already brings the
// ::testing::Test base and a second one would make it ambiguous.
class AdmissionTest : public LibraryTest, public ::testing::WithParamInterface<test_support::PairCase> {};

// Vendor and product id are admitted only as the pair of one row; the end row never matches.
TEST_P(AdmissionTest, AdmitsOnlyTheSupportedPairs) {
    const test_support::PairCase& c = GetParam();
    bus().plug({.vendor_id = c.vendor_id, .product_id = c.product_id});

    EXPECT_EQ(uio_find(0, 0, 0, 0), c.admitted ? 0 : -2);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), c.admitted ? -1 : 0);
    // A refused interface must not keep its handle: the count is 0 for it, and 1 for an admitted
    // board, whose row holds the handle open.
    EXPECT_EQ(bus().open_handle_count(), c.admitted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, AdmissionTest, ::testing::ValuesIn(test_support::pair_cases), test_support::case_name);

TEST_F(DiscoveryTest, NoSupportedBoardLeavesTheTableEmpty) {
    bus().plug(foreign);

    EXPECT_EQ(uio_find(0, 0, 0, 0), -2);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), 0);
    // Selecting returns 0 even with an empty table, so the return value alone does not tell
    // whether a row was chosen.
    EXPECT_EQ(uio_seldev(0, 0, 0, 0), 0);
    EXPECT_EQ(tessel::state.selected_device, 0);
    // The foreign interface, number 0, had to be opened before its ids could be judged, so it
    // shows up here as closed again.
    EXPECT_EQ(closed_interfaces(), std::vector<int>{0});
}

TEST_F(DiscoveryTest, EmptyBusFindsNothing) {
    EXPECT_EQ(uio_find(0, 0, 0, 0), -2);
    // The first query already reports the end of the listing, so there is exactly one, and the
    // listing is still closed on this path.
    EXPECT_EQ(bus().steps_of(Step::Kind::member_query).size(), 1u);
    EXPECT_EQ(bus().steps_of(Step::Kind::list_close).size(), 1u);
}

TEST_F(DiscoveryTest, ForeignDeviceBetweenTwoBoardsLeavesNoGap) {
    const int first = bus().plug(board_a);
    const int other = bus().plug(foreign);
    const int second = bus().plug(board_c);

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -2);
    // Only the foreign interface is closed; both boards stay open in rows 0 and 1, although their
    // interface numbers are 0 and 2.
    EXPECT_EQ(closed_interfaces(), std::vector<int>{other});

    // Row order is listing order: a write to row 1 reaches the second board.
    uio_seldev(1, 0, 0, 0);
    EXPECT_EQ(uio_out(0, 0x55, 0, 0), 0);
    EXPECT_TRUE(bus().written_reports(first).empty());
    EXPECT_EQ(bus().written_reports(second).size(), 1u);
}

TEST_F(DiscoveryTest, StopsAtTheSixtyFourthBoard) {
    // Two boards more than the table holds: with 66 plugged, interfaces 0 to 63 fill the rows,
    // while 64 and 65 must stay untouched.
    for (int i = 0; i < 66; ++i) {
        bus().plug(board_b);
    }

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -64);
    const std::vector<int> opened = opened_interfaces();
    ASSERT_EQ(opened.size(), 64u);
    EXPECT_EQ(opened.back(), 63);
    // Interfaces after the 64th board are not even queried.
    EXPECT_EQ(bus().steps_of(Step::Kind::member_query).size(), 64u);
    // One capability read per row.
    EXPECT_EQ(bus().steps_of(Step::Kind::read_caps).size(), 64u);
}

TEST_F(DiscoveryTest, SkipsInterfacesThatCannotBeUsed) {
    bus().plug({.vendor_id = 0x0BFE, .product_id = 0x1003, .opens = false});
    bus().plug({.vendor_id = 0x0BFE, .product_id = 0x1003, .ids_readable = false});
    const int usable = bus().plug(board_a);

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    // Interface 0 refuses to open, so it is missing from the opened list and has nothing to close.
    // Interface 1 opens but its ids cannot be read, so it appears in both lists.
    EXPECT_EQ(opened_interfaces(), (std::vector<int>{1, usable}));
    EXPECT_EQ(closed_interfaces(), std::vector<int>{1});  // the one whose ids could not be read
    // No selection is made here: row 0 is selected from the start and must be the usable board,
    // with the two skipped interfaces taking no row.
    uio_out(0, 1, 0, 0);
    EXPECT_EQ(bus().written_reports(usable).size(), 1u);
}

TEST_F(DiscoveryTest, FindingTwiceGivesTheSameRowsAndLeaksNothing) {
    const int first = bus().plug(board_a);
    const int second = bus().plug(board_b);
    uio_find(0, 0, 0, 0);
    uio_seldev(1, 0, 0, 0);
    // The pair copies the handle values, so the next find can overwrite the table without changing
    // what is compared below.
    const auto rows = std::pair{tessel::state.device_handles[0], tessel::state.device_handles[1]};
    // Clears the record so that the open, close and bind checks below see the second find alone.
    bus().clear_steps();

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -2);
    EXPECT_EQ(tessel::state.selected_device, 1);
    EXPECT_EQ(closed_interfaces(), (std::vector<int>{first, second}));
    EXPECT_EQ(opened_interfaces(), (std::vector<int>{first, second}));
    EXPECT_EQ(bus().open_handle_count(), 2);
    EXPECT_NE(rows.first, tessel::state.device_handles[0]);  // fresh handles to the same boards
    // Bound already: no second binding.
    EXPECT_TRUE(bus().steps_of(Step::Kind::bind).empty());
}

TEST_F(DiscoveryTest, UnpluggedBoardWithRowOneSelected) {
    bus().plug(board_a);
    const int second = bus().plug(board_b);
    uio_find(0, 0, 0, 0);
    uio_seldev(1, 0, 0, 0);
    bus().unplug(second);

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    // Discovery does not pull the selection back into range: it stays 1 with only row 0 left, so
    // the write must be refused until a listed row is selected.
    EXPECT_EQ(tessel::state.selected_device, 1);
    EXPECT_EQ(uio_out(0, 1, 0, 0), -1);  // row 1 is no board any more
    EXPECT_TRUE(bus().steps_of(Step::Kind::write).empty());

    uio_seldev(0, 0, 0, 0);
    EXPECT_EQ(tessel::state.selected_device, 0);
    EXPECT_EQ(uio_out(0, 1, 0, 0), 0);
}

TEST_F(DiscoveryTest, SelectionIgnoresIndicesOutsideTheTable) {
    bus().plug(board_a);
    bus().plug(board_b);
    bus().plug(board_c);
    uio_find(0, 0, 0, 0);

    // With three boards the rows are 0 to 2, so 3 is the first index past the end, and -1 and
    // INT32_MIN cover the negative side. Each call returns 0 all the same; only the unchanged
    // selection shows that the index was ignored.
    for (const std::int32_t index : {-1, 3, 4, 1000, INT32_MIN}) {
        EXPECT_EQ(uio_seldev(index, 0, 0, 0), 0);
        EXPECT_EQ(tessel::state.selected_device, 0) << index;
    }
    EXPECT_EQ(uio_seldev(2, 0, 0, 0), 0);
    EXPECT_EQ(tessel::state.selected_device, 2);
}

TEST_F(DiscoveryTest, FreeClosesEverythingAndIsHarmlessTwice) {
    EXPECT_EQ(uio_free(0, 0, 0, 0), 0);  // before any find
    EXPECT_TRUE(bus().steps().empty());

    bus().plug(board_a);
    bus().plug(board_b);
    uio_find(0, 0, 0, 0);
    uio_seldev(1, 0, 0, 0);

    EXPECT_EQ(uio_free(0, 0, 0, 0), 0);
    EXPECT_EQ(bus().open_handle_count(), 0);
    EXPECT_FALSE(bus().hid_bound());
    // Freeing drops the handles and the binding but keeps the selected row number.
    EXPECT_EQ(tessel::state.selected_device, 1);
    bus().clear_steps();

    EXPECT_EQ(uio_free(0, 0, 0, 0), 0);
    // With nothing left open or bound, a second free must not touch the bus at all.
    EXPECT_TRUE(bus().steps().empty());
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), 0);
}

TEST_F(DiscoveryTest, BoardWithoutCapabilitiesKeepsItsRowButIsNeverWritten) {
    const int board = bus().plug({.vendor_id = 0x1352, .product_id = 0x0100, .caps_readable = false});

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);
    // The unread capabilities leave an output length of 0, and transfers to such a row fail with
    // -1 without sending a report.
    EXPECT_EQ(tessel::state.device_caps[0].output, 0);
    EXPECT_EQ(uio_out(1, 2, 0, 0), -1);
    std::int32_t value = 7;
    EXPECT_EQ(uio_inp(&value, 0, 0, 0), -1);
    // The 7 set beforehand proves that a failed read leaves the caller's value alone.
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(bus().written_reports(board).empty());
}

struct BindingCase {
    Binding failure;
    const char* text;  // the Win32 backend's message box; null: it shows none
    const char* caption;
    // Prints the case in failure messages; a null text is replaced because streaming a null
    // character pointer is undefined.
    friend std::ostream& operator<<(std::ostream& out, const BindingCase& c) {
        return out << static_cast<int>(c.failure) << ": " << (c.text ? c.text : "no message box");
    }
};

// GoogleTest needs parameter names that are unique and free of spaces and punctuation, so a value
// without its own case falls back to its number.
std::string name_of(const BindingCase& c) {
    switch (c.failure) {
    case Binding::library_missing: return "LibraryMissing";
    case Binding::attributes_entry_missing: return "AttributesEntryMissing";
    case Binding::class_entry_missing: return "ClassEntryMissing";
    case Binding::other_entry_missing: return "OtherEntryMissing";
    case Binding::stack_unavailable: return "StackUnavailable";
    default: return "Binding" + std::to_string(static_cast<int>(c.failure));
    }
}

class BindingFailureTest : public LibraryTest, public ::testing::WithParamInterface<BindingCase> {};

// The core tells the platform what failed, right after the binding and before any walk,
// at every discovery; it never words it itself.
TEST_P(BindingFailureTest, ToldOfAndBoundAgainAtTheNextFind) {
    const BindingCase& c = GetParam();
    bus().plug(board_a);
    bus().set_binding(c.failure);

    // The second round shows that a failed binding is not remembered: it is tried and told again.
    // The exact step list also proves that no interface was listed or opened after the failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bus().clear_steps();
        EXPECT_EQ(uio_find(0, 0, 0, 0), -1);
        EXPECT_FALSE(bus().hid_bound());
        EXPECT_EQ(uio_getdevs(0, 0, 0, 0), 0);
        EXPECT_EQ(step_kinds(), (std::vector<Step::Kind>{Step::Kind::bind, Step::Kind::binding_told}));
        const std::vector<Step> told = bus().steps_of(Step::Kind::binding_told);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].value, static_cast<std::uint32_t>(c.failure));
    }

    bus().set_binding(Binding::bound);
    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_TRUE(bus().hid_bound());
}

// The box's modal loop can run the caller's window, which may transfer again; when hid.dll
// can be bound by then, that binding is the library's: not made twice, released by uio_free.
TEST_F(DiscoveryTest, BindingMadeFromTheMessageBoxIsKept) {
    bus().plug(board_a);
    bus().set_binding(Binding::library_missing);
    // The hook runs inside the outer uio_find, between its failed binding and its return. The
    // nested uio_out binds, finds the board and writes to it. The check for an unbound library
    // keeps the hook from transferring again once that has happened.
    bus().set_step_hook([](Step::Kind kind) {
        if (kind == Step::Kind::binding_told && !bus().hid_bound()) {
            bus().set_binding(Binding::bound);
            EXPECT_EQ(uio_out(1, 0, 0, 0), 0);
        }
    });
    // The outer call still reports its own failed binding, yet the row found by the nested
    // transfer stays in the table, as the count of -1 below shows.
    EXPECT_EQ(uio_find(0, 0, 0, 0), -1);
    bus().set_step_hook(nullptr);
    EXPECT_EQ(uio_getdevs(0, 0, 0, 0), -1);

    EXPECT_EQ(uio_find(0, 0, 0, 0), 0);
    EXPECT_EQ(bus().lifetime().binds_while_bound, 0);
    EXPECT_EQ(uio_free(0, 0, 0, 0), 0);
    EXPECT_FALSE(bus().hid_bound());
    EXPECT_EQ(bus().open_handle_count(), 0);
}

// What the Win32 backend makes of each: its box's text and caption, or no box at all.
TEST_P(BindingFailureTest, Win32BackendWordsItAsItsMessageBox) {
    const BindingCase& c = GetParam();
    const std::optional<tessel::platform::BindingMessage> message = tessel::platform::binding_message(c.failure);
    // Cases without a box end here; the others must hold a message before it is dereferenced,
    // hence the ASSERT below.
    if (c.text == nullptr) {
        EXPECT_FALSE(message.has_value());
        return;
    }
    ASSERT_TRUE(message.has_value());
    EXPECT_STREQ(message->text, c.text);
    EXPECT_STREQ(message->caption, c.caption);
}

// Both parameterized tests run for these five failures. Texts and captions are compared character
// by character, so "ERRR" for the library and "ERR" for the entries are separate expectations.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, BindingFailureTest,
    ::testing::Values(BindingCase{Binding::library_missing, "Error at Load 'hid.dll'", "ERRR"},
                      BindingCase{Binding::attributes_entry_missing, "Error at HidD_GetAttributes", "ERR"},
                      BindingCase{Binding::class_entry_missing, "Error at HidD_GetHidGuid", "ERR"},
                      BindingCase{Binding::other_entry_missing, nullptr, nullptr},
                      BindingCase{Binding::stack_unavailable, nullptr, nullptr}),
    test_support::case_name);

}  // namespace
}  // namespace tessel_test
