/*
 * Defines the library's uio_out and uio_seldev and the panel's clock and wait itself, each call
 * except the clock's being appended to one shared list that tests compare and clear.
 */
#include "board_call_recorder.h"

#include "panel_wait.h"
#include "tessel.h"

// Returned by reference, so a test that clears the result empties the list itself.
std::vector<BoardCall>& recorded_calls() {
    static std::vector<BoardCall> calls;
    return calls;
}

std::ostream& operator<<(std::ostream& out, const BoardCall& call) {
    if (call.kind == BoardCall::Kind::wait) {
        return out << "wait " << call.value << " ms";
    }
    if (call.kind == BoardCall::Kind::select) {
        return out << "uio_seldev(" << call.value << ")";
    }
    return out << "uio_out(" << call.port << ", " << call.value << ", " << call.extended << ", " << call.fourth << ")";
}

extern "C" int32_t TESSEL_CALL uio_out(int32_t port, int32_t value, int32_t extended, int32_t fourth) noexcept {
    recorded_calls().push_back({BoardCall::Kind::out, port, value, extended, fourth});
    return -1;  // the driver must not care: no board here
}

extern "C" int32_t TESSEL_CALL uio_seldev(int32_t row, int32_t, int32_t, int32_t) noexcept {
    recorded_calls().push_back(BoardCall::select(row));
    return 0;
}

// Time stands still at 0, even across wait_ms, which records the wait without sleeping.
std::uint64_t morvel::panel::clock_ms() {
    return 0;
}

void morvel::panel::wait_ms(std::uint32_t milliseconds) {
    recorded_calls().push_back(BoardCall::wait(static_cast<std::int32_t>(milliseconds)));
}
