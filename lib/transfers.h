/*
 * Declares port transfers that return 0 on success and a negative number on failure.
 */
#pragma once

#include <cstdint>

namespace tessel {

std::int32_t write_port(std::int32_t port, std::int32_t value, std::int32_t extended);
std::int32_t read_port(std::int32_t* value_out, std::int32_t port, std::int32_t extended);

}  // namespace tessel
