// The platform's wait, for the pauses of the panel initialisation.
#pragma once

#include <cstdint>

void panel_wait_ms(std::uint32_t milliseconds);
