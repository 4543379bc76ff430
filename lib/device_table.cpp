#include "device_table.h"

namespace tessel {

bool hid_bound = false;
std::array<platform::DeviceHandle, max_devices> device_handles{};
std::array<platform::ReportLengths, max_devices> device_caps{};
std::int32_t device_count = 0;
std::int32_t selected_device = 0;

}  // namespace tessel
