// Readable names for the cases of a parameterised suite, so that ctest and GoogleTest show
// what a case is rather than its index or a dump of its bytes:
//
//   INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::Values(...), test_support::case_name);
//
// A case is named by its `name` member, or else by a `name_of(case)` declared beside its
// type. Names are letters, digits and underscores, as GoogleTest requires.
#pragma once

#include <cstdint>
#include <string>

namespace test_support {

inline constexpr auto case_name = [](const auto& info) -> std::string {
    if constexpr (requires { info.param.name; }) {
        return std::string(info.param.name);
    } else {
        return name_of(info.param);
    }
};

// A number as a name can carry it: "Minus1" for -1.
inline std::string signed_name(std::int64_t value) {
    return value < 0 ? "Minus" + std::to_string(-value) : std::to_string(value);
}

// A number in uppercase hex with at least `digits` digits, without "0x": "0BFE".
inline std::string hex_name(std::uint32_t value, int digits = 2) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), hex[value % 16]);
        value /= 16;
    } while (value != 0);
    while (static_cast<int>(text.size()) < digits) {
        text.insert(text.begin(), '0');
    }
    return text;
}

}  // namespace test_support
