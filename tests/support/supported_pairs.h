// Vendor and product ids, each pair admitted or not, written apart from the library's own
// table so that a wrong row there shows: the three pairs, their ids crossed, the end row's
// zeros and a foreign device.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "case_names.h"

namespace test_support {

struct PairCase {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    bool admitted;
    friend std::ostream& operator<<(std::ostream& out, const PairCase& c) {
        return out << std::hex << c.vendor_id << ':' << c.product_id << std::dec;
    }
};

inline std::string name_of(const PairCase& c) {
    return "Pair" + hex_name(c.vendor_id, 4) + "_" + hex_name(c.product_id, 4);
}

inline constexpr std::array<PairCase, 8> pair_cases{{
    {0x0BFE, 0x1003, true},
    {0x12ED, 0x1003, true},
    {0x1352, 0x0100, true},
    {0x0BFE, 0x0100, false},
    {0x1352, 0x1003, false},
    {0x12ED, 0x0100, false},
    {0x0000, 0x0000, false},
    {0x845E, 0x0001, false},
}};

}  // namespace test_support
