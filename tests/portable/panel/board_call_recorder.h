// Stands in for the library's writes and selection and the platform wait, so driver tests see every call in order.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

struct BoardCall {
    enum class Kind { out, wait, select };
    Kind kind;
    std::int32_t port = 0;
    std::int32_t value = 0;
    std::int32_t extended = 0;
    std::int32_t fourth = 0;

    static BoardCall port1(std::int32_t image) { return {Kind::out, 1, image, 0, 0}; }
    static BoardCall byte(std::int32_t value) { return {Kind::out, 3, value, 1, 0}; }
    static BoardCall wait(std::int32_t milliseconds) { return {Kind::wait, 0, milliseconds}; }
    static BoardCall select(std::int32_t row) { return {Kind::select, 0, row}; }

    bool operator==(const BoardCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BoardCall& call);

// Every uio_out, uio_seldev and panel wait since the last clear.
std::vector<BoardCall>& recorded_calls();
