#include "local_clock_posix.h"

#include "local_clock.h"

namespace {

// "" when the moment has no local time.
std::string local_text(std::time_t moment, const char* format) {
    std::tm local{};
    if (localtime_r(&moment, &local) == nullptr) {
        return "";
    }
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace

std::string local_date_text_at(std::time_t moment) {
    return local_text(moment, "%Y/%m/%d ");
}

std::string local_time_text_at(std::time_t moment) {
    return local_text(moment, "%H:%M:%S");
}

std::string local_date_text() {
    return local_date_text_at(std::time(nullptr));
}

std::string local_time_text() {
    return local_time_text_at(std::time(nullptr));
}
