/*
 * Replays on a small model the platform steps the simulated bus recorded for a finished call, and
 * aborts at the first step, result or piece of state that differs. The model holds the admitted
 * rows, the selected index and whether hid.dll is bound, all carried from one call to the next, so
 * calls must be checked in the order they were made. A step reader passes through the checks in
 * step order, and each check consumes the steps its call should have made. Once the steps are used
 * up, the model is compared with the bus's open handles and binding.
 */
#include "library_model.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "tessel.h"

namespace fuzz_bus {
namespace {

using sim::Step;
using tessel::platform::Binding;

// The walk stops once this many rows are admitted, and the state check uses the same bound.
constexpr int table_rows = 64;
// The longest report a transfer may use; a row with a longer one stays in the table but cannot be
// transferred to.
constexpr std::size_t buffer_size = 128;
constexpr std::uint32_t settle_ms = 50;

// Kept apart from the library's own table on purpose: admission is checked against this.
bool supported_pair(const sim::InterfaceSetup& setup) {
    return (setup.vendor_id == 0x0BFE && setup.product_id == 0x1003) ||
           (setup.vendor_id == 0x12ED && setup.product_id == 0x1003) ||
           (setup.vendor_id == 0x1352 && setup.product_id == 0x0100);
}

// Indexed by the enum's value, so the names must stay in the order in which Export declares its
// members.
const char* export_name(Export which) {
    static const char* const names[] = {"uio_find", "uio_getdevs", "uio_seldev", "uio_free", "uio_out", "uio_inp"};
    return names[static_cast<int>(which)];
}

// Accepts 1 to 128. Zero is also what discovery stores for a row whose capabilities could not be
// read, so such a row fails here too.
bool usable_length(std::uint16_t length) {
    return length != 0 && length <= buffer_size;
}

// The report starts with a zero byte, then command and value, and is padded with zeros to the
// row's length. The resize also cuts: a length of 2 leaves 0 and the command, without the value.
std::vector<std::uint8_t> request(std::uint8_t command, std::uint8_t value, std::size_t length) {
    std::vector<std::uint8_t> bytes{0, command, value};
    bytes.resize(length, 0);
    return bytes;
}

// Masking keeps any port in range, negative ones included: port -1 gives 0x02 when extended is 0
// (0x01 + 1) and 0x13 otherwise (0x10 + 3).
std::uint8_t write_command(std::int32_t port, std::int32_t extended) {
    return static_cast<std::uint8_t>(extended == 0 ? 0x01 + (port & 1) : 0x10 + (port & 3));
}

// Masks the port as write_command does, from other bases: port 5 gives 0x04 when extended is 0
// (0x03 + 1) and 0x15 otherwise (0x14 + 1).
std::uint8_t read_command(std::int32_t port, std::int32_t extended) {
    return static_cast<std::uint8_t>(extended == 0 ? 0x03 + (port & 1) : 0x14 + (port & 3));
}

}  // namespace

// A cursor over one call's recorded steps. It refers to the list without owning it, and one reader
// serves both a call and a call made from inside it, since their steps lie interleaved in the same
// list.
class LibraryModel::StepReader {
public:
    StepReader(const LibraryModel& model, const std::vector<Step>& steps) : model_(model), steps_(steps) {}

    bool done() const { return position_ == steps_.size(); }
    bool next_is(Step::Kind kind) const { return !done() && steps_[position_].kind == kind; }
    // Consumes the next step if it is of the given kind. A wrong kind or an exhausted list ends in
    // violated, which aborts, so the index below never passes the end.
    const Step& expect(Step::Kind kind, const char* what) {
        if (!next_is(kind)) {
            model_.violated(std::string("expected ") + what + " at step " + std::to_string(position_));
        }
        return steps_[position_++];
    }
    void expect_end() const {
        if (!done()) {
            model_.violated("a step beyond what the call may do, at step " + std::to_string(position_));
        }
    }

private:
    const LibraryModel& model_;
    const std::vector<Step>& steps_;
    std::size_t position_ = 0;
};

// Does not return: the abort makes the fuzzer keep the input, and the checks rely on it by going
// on without a return after a violation.
void LibraryModel::violated(const std::string& what) const {
    std::fprintf(stderr, "library fault in call %d (%s): %s\n", call_number_,
                 call_ != nullptr ? export_name(call_->which) : "end of input", what.c_str());
    std::abort();
}

// Expects the bus's step list to hold this call's steps and no earlier ones, so the driver clears
// it before each call. The reentered calls are queued here and taken out by expect_discovery at
// the point where they ran.
void LibraryModel::check_call(const Made& made, std::deque<Made> reentered) {
    ++call_number_;
    call_ = made.call;
    reentered_ = std::move(reentered);
    StepReader steps(*this, bus_.steps());
    check_made(steps, made);
    steps.expect_end();
    // Discovery takes a queued call at a failed binding, so one left over ran where the model
    // expects no message box.
    if (!reentered_.empty()) {
        violated("a call made from a message box that the library never showed");
    }
    check_state();
}

// Also runs for a call made from a message box, in the middle of the outer call's check. It
// therefore updates the same rows, selection and binding that the outer check goes on to use.
void LibraryModel::check_made(StepReader& steps, const Made& made) {
    const Call& call = *made.call;
    const auto [result, value_after, guards_intact] = std::tuple{made.result, made.value_after, made.guards_intact};
    // A violation message names the call in call_, so the inner call stands there during its own
    // check and the outer one is put back at the end.
    const Call* const outer = std::exchange(call_, &call);
    switch (call.which) {
    case Export::find:
        check_find(steps, result);
        break;
    case Export::getdevs:
        // No step is consumed here, so any step the call made trips the next expectation or the
        // check for the end. Three rows must give -3.
        if (result != -static_cast<std::int32_t>(rows_.size())) {
            violated("uio_getdevs returned " + std::to_string(result));
        }
        break;
    case Export::seldev:
        if (result != 0) {
            violated("uio_seldev returned " + std::to_string(result));
        }
        // An index outside the table is ignored, yet the result is still 0: with three rows, 2 is
        // taken while 3 and -1 leave the earlier selection.
        if (call.arguments[0] >= 0 && call.arguments[0] < static_cast<std::int32_t>(rows_.size())) {
            selected_ = call.arguments[0];
        }
        break;
    case Export::free:
        check_free(steps, result);
        break;
    case Export::out:
        check_out(steps, call, result);
        break;
    case Export::inp:
        check_inp(steps, call, result, value_after);
        break;
    }
    if (!guards_intact) {
        violated("a write beside the caller's integer");
    }
    call_ = outer;
}

void LibraryModel::check_find(StepReader& steps, std::int32_t result) {
    const std::int32_t expected = expect_discovery(steps);
    if (result != expected) {
        violated("uio_find returned " + std::to_string(result) + ", the steps say " + std::to_string(expected));
    }
}

// Earlier rows closed in row order, the binding when unbound (a failed one is told of
// and ends the call), the walk, then one capability read per admitted row.
std::int32_t LibraryModel::expect_discovery(StepReader& steps) {
    // The old rows are closed before the binding is tried, so a binding that fails still costs the
    // caller the earlier table.
    expect_closes_of_rows(steps);
    if (!bound_) {
        const Step& bind = steps.expect(Step::Kind::bind, "the binding of hid.dll");
        const auto binding = static_cast<Binding>(bind.value);
        if (bind.ok != (binding == Binding::bound)) {
            violated("a binding step that disagrees with its outcome");
        }
        if (!bind.ok) {
            // A call made from the platform's telling (a message box's modal loop) runs
            // before the telling is recorded; what it bound and found stays when this
            // binding has failed.
            if (!reentered_.empty()) {
                const Made reentered = reentered_.front();
                reentered_.pop_front();
                check_made(steps, reentered);
            }
            const Step& told = steps.expect(Step::Kind::binding_told, "the binding's failure told of");
            if (told.value != bind.value) {
                violated("told of binding " + std::to_string(told.value) + " after binding " +
                         std::to_string(bind.value));
            }
            return -1;
        }
        // Stays set until uio_free, so a later discovery must show no second binding step.
        bound_ = true;
    }
    expect_walk(steps);
    for (Row& row : rows_) {
        const Step& caps = steps.expect(Step::Kind::read_caps, "the capabilities of an admitted row");
        if (caps.interface_id != row.interface_id) {
            violated("capabilities read from interface " + std::to_string(caps.interface_id) + " for a row of interface " +
                     std::to_string(row.interface_id));
        }
        // The step packs both lengths into one value, input in the high half and output in the
        // low: 0x00090008 gives 9 and 8. On a failed read the row stays and counts as a board, but
        // its zero lengths make transfers fail.
        row.input_length = caps.ok ? static_cast<std::uint16_t>(caps.value >> 16) : 0;
        row.output_length = caps.ok ? static_cast<std::uint16_t>(caps.value & 0xFFFF) : 0;
    }
    return rows_.empty() ? -2 : 0;
}

// Members queried from index 0 up, each opened, its ids read, kept if the pair is supported
// and closed at once otherwise; the walk ends at the first index with no member or at the
// 64th row, with no interface opened after it.
void LibraryModel::expect_walk(StepReader& steps) {
    steps.expect(Step::Kind::list_open, "the interface list");
    // Starts below interface 0 so that the first one passes. The strict comparison also rejects
    // opening the same interface twice, and members that refuse to open count in the order too.
    int last_interface = -1;
    // The row count is tested before the query, so after the 64th row not even a member query may
    // follow. The index also moves past members that were not admitted.
    for (std::uint32_t index = 0; static_cast<int>(rows_.size()) < table_rows; ++index) {
        const Step& query = steps.expect(Step::Kind::member_query, "a member query");
        if (query.value != index) {
            violated("member " + std::to_string(query.value) + " queried in place of " + std::to_string(index));
        }
        if (!query.ok) {
            break;
        }
        const Step& open = steps.expect(Step::Kind::open, "the open of a listed member");
        if (open.interface_id <= last_interface) {
            violated("interfaces opened out of listing order");
        }
        last_interface = open.interface_id;
        if (!open.ok) {
            continue;
        }
        const Step& ids = steps.expect(Step::Kind::read_ids, "the ids of an opened member");
        if (ids.interface_id != open.interface_id) {
            violated("ids read from another interface than the one opened");
        }
        // The pair comes from the bus's own setup; the step tells only whether the library could
        // read the ids. An admitted member skips the close below, since its row keeps the handle
        // open.
        if (ids.ok && supported_pair(bus_.setup(open.interface_id))) {
            rows_.push_back({open.interface_id, 0, 0});
            continue;
        }
        const Step& close = steps.expect(Step::Kind::close, "the close of a member that is not admitted");
        if (close.interface_id != open.interface_id) {
            violated("closed interface " + std::to_string(close.interface_id) + " in place of " +
                     std::to_string(open.interface_id));
        }
    }
    steps.expect(Step::Kind::list_close, "the end of the walk");
}

void LibraryModel::expect_closes_of_rows(StepReader& steps) {
    for (const Row& row : rows_) {
        const Step& close = steps.expect(Step::Kind::close, "the close of an earlier row");
        if (close.interface_id != row.interface_id) {
            violated("closed interface " + std::to_string(close.interface_id) + " for the row of interface " +
                     std::to_string(row.interface_id));
        }
    }
    rows_.clear();
}

// The binding is released before the rows are closed, and each part is skipped when there is
// nothing to undo. The selection is left alone, so it applies again to a later table that is long
// enough.
void LibraryModel::check_free(StepReader& steps, std::int32_t result) {
    if (result != 0) {
        violated("uio_free returned " + std::to_string(result));
    }
    if (bound_) {
        steps.expect(Step::Kind::release, "the release of hid.dll");
        bound_ = false;
    }
    expect_closes_of_rows(steps);
}

// An empty table makes a transfer run discovery first. Its result is dropped because the rows
// decide: a call made from the message box may have filled the table although this binding failed.
const LibraryModel::Row* LibraryModel::transfer_row(StepReader& steps) {
    if (rows_.empty()) {
        expect_discovery(steps);
    }
    // The selection can outlast the table it was made for: with row 2 selected and one row found
    // since, there is no row to use.
    if (selected_ < 0 || selected_ >= static_cast<std::int32_t>(rows_.size())) {
        return nullptr;
    }
    return &rows_[static_cast<std::size_t>(selected_)];
}

void LibraryModel::check_out(StepReader& steps, const Call& call, std::int32_t result) {
    const Row* row = transfer_row(steps);
    if (row == nullptr || !usable_length(row->output_length)) {
        if (result != -1) {
            violated("uio_out returned " + std::to_string(result) + " with no usable board");
        }
        return;
    }
    const Step& write = steps.expect(Step::Kind::write, "the request report");
    const auto [port, value, extended, fourth] = call.arguments;
    // The value is cut to its low byte, so 0x15A is sent as 0x5A. The fourth argument plays no
    // part in the expected report.
    const auto expected = request(write_command(port, extended), static_cast<std::uint8_t>(value), row->output_length);
    if (write.interface_id != row->interface_id || write.bytes != expected) {
        violated("request report of " + std::to_string(write.bytes.size()) + " bytes to interface " +
                 std::to_string(write.interface_id) + " is not the one for the selected row");
    }
    if (result != (write.ok ? 0 : -1)) {
        violated("uio_out returned " + std::to_string(result) + " for a write that " + (write.ok ? "went" : "failed"));
    }
}

void LibraryModel::check_inp(StepReader& steps, const Call& call, std::int32_t result, std::int32_t value_after) {
    // A null pointer must be refused before any step, even discovery on an empty table, so the
    // steps are left unread for the end check to find.
    if (call.null_value_out) {
        if (result != -1) {
            violated("uio_inp returned " + std::to_string(result) + " for a null pointer");
        }
        return;
    }
    // Placed ahead of the step checks so that it covers each failing path below, whichever step
    // the call stopped at.
    if (result != 0 && value_after != call.caller_value) {
        violated("the caller's integer changed on result " + std::to_string(result));
    }
    const Row* row = transfer_row(steps);
    // Both lengths are needed before anything is sent: a row that could take the request but not
    // deliver a reply must show no write.
    if (row == nullptr || !usable_length(row->output_length) || !usable_length(row->input_length)) {
        if (result != -1) {
            violated("uio_inp returned " + std::to_string(result) + " with no usable board");
        }
        return;
    }
    const Step& write = steps.expect(Step::Kind::write, "the read request");
    const auto [value_out, port, extended, fourth] = call.arguments;
    if (write.interface_id != row->interface_id || write.bytes != request(read_command(port, extended), 0, row->output_length)) {
        violated("read request of " + std::to_string(write.bytes.size()) + " bytes is not the one for the selected row");
    }
    if (!write.ok) {
        if (result != -1) {
            violated("uio_inp returned " + std::to_string(result) + " for a request that was not written");
        }
        return;
    }
    // The wait must lie between the request and the read, and a request that failed to go out is
    // followed by neither.
    const Step& wait = steps.expect(Step::Kind::wait, "the settle wait");
    if (wait.value != settle_ms) {
        violated("a settle wait of " + std::to_string(wait.value) + " ms");
    }
    const Step& read = steps.expect(Step::Kind::read, "the read of the reply");
    if (read.interface_id != row->interface_id || read.value != row->input_length) {
        violated("reply read with " + std::to_string(read.value) + " bytes, the row's input length is " +
                 std::to_string(row->input_length));
    }
    // A failed read gives -2, which sets it apart from the -1 for no usable board or an unwritten
    // request.
    if (!read.ok) {
        if (result != -2) {
            violated("uio_inp returned " + std::to_string(result) + " for a reply that was not read");
        }
        return;
    }
    // Bytes the reply does not reach keep the request's, whose byte 2 is 0.
    const std::int32_t delivered = read.bytes.size() > 2 ? read.bytes[2] : 0;
    if (result != 0 || value_after != delivered) {
        violated("uio_inp gave " + std::to_string(value_after) + " with result " + std::to_string(result) +
                 " for a reply whose byte 2 is " + std::to_string(delivered));
    }
}

void LibraryModel::check_state() const {
    const sim::Lifetime& lifetime = bus_.lifetime();
    if (lifetime.stale_handle_uses != 0) {
        violated("a closed or unknown handle was used");
    }
    if (lifetime.binds_while_bound != 0 || lifetime.releases_while_unbound != 0) {
        violated("hid.dll bound twice or released while not bound");
    }
    if (bus_.hid_bound() != bound_) {
        violated(bound_ ? "hid.dll not bound" : "hid.dll bound where it should not be");
    }
    // Each row owns exactly one open handle, so unequal counts mean a leaked handle or a row whose
    // handle is gone.
    if (rows_.size() > table_rows || bus_.open_handle_count() != static_cast<int>(rows_.size())) {
        violated(std::to_string(bus_.open_handle_count()) + " handles open for " + std::to_string(rows_.size()) +
                 " rows");
    }
    if (uio_getdevs(0, 0, 0, 0) != -static_cast<std::int32_t>(rows_.size())) {
        violated("uio_getdevs disagrees with the rows");
    }
}

// Holds only straight after a checked uio_free; at other times open rows and a bound hid.dll are
// normal.
void LibraryModel::check_released() const {
    if (bus_.open_handle_count() != 0 || bus_.hid_bound() || !rows_.empty()) {
        violated("handles or hid.dll left after uio_free");
    }
}

}  // namespace fuzz_bus
