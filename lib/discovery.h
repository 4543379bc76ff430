#pragma once

#include <cstdint>

namespace tessel {

std::int32_t find_devices();
std::int32_t negated_device_count();
void select_device(std::int32_t index);
void free_devices();

}  // namespace tessel
