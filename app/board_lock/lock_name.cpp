#include "lock_name.h"

#include <cstdint>

namespace morvel::board_lock {
namespace {

constexpr char prefix[] = "Global\\morvel-board-";
// Room left for the readable tail after the prefix, 16 digits, a dash and the zero.
constexpr std::size_t tail_room = lock_name_capacity - (sizeof prefix - 1) - 16 - 1 - 1;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool kept(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' || c == '&' || c == '.' || c == '-' ||
           c == '_' || c == '{' || c == '}';
}

// FNV-1a, 64 bits: paths that share the kept tail still get names of their own.
std::uint64_t hash(std::string_view text) {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        value ^= static_cast<unsigned char>(lower(c));
        value *= 0x100000001b3ULL;
    }
    return value;
}

}  // namespace

LockName lock_name(std::string_view device_path) {
    LockName name{};
    std::size_t at = 0;
    for (const char c : std::string_view(prefix, sizeof prefix - 1)) {
        name.text[at++] = static_cast<wchar_t>(c);
    }
    const std::uint64_t value = hash(device_path);
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.text[at++] = static_cast<wchar_t>("0123456789abcdef"[(value >> shift) & 0xF]);
    }
    name.text[at++] = L'-';
    const std::size_t tail = device_path.size() < tail_room ? device_path.size() : tail_room;
    for (std::size_t i = device_path.size() - tail; i < device_path.size(); ++i) {
        const char c = lower(device_path[i]);
        name.text[at++] = static_cast<wchar_t>(kept(c) ? c : '_');
    }
    name.text[at] = L'\0';
    name.length = at;
    return name;
}

}  // namespace morvel::board_lock
