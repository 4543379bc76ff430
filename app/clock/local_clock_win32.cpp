#include "local_clock.h"

#include <windows.h>

namespace {

constexpr int format_buffer_size = 255;

}  // namespace

// Zero-filled buffers: when a format fails and leaves one alone, the line stays blank.
std::string local_date_text() {
    std::string buffer(format_buffer_size, '\0');
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "yyyy/MM/dd ", buffer.data(), format_buffer_size);
    return buffer;
}

std::string local_time_text() {
    std::string buffer(format_buffer_size, '\0');
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, nullptr, "HH:mm:ss", buffer.data(), format_buffer_size);
    return buffer;
}
