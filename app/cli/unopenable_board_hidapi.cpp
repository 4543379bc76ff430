#include "unopenable_board.h"

#include <fcntl.h>
#include <hidapi.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "node_descriptor.h"
#include "report_descriptor.h"
#include "supported_boards.h"

namespace morvel {
namespace {

constexpr char rule_name[] = "60-morvel-usbio.rules";

// The udev rule as installed with this program: found from the program's own folder, so
// an install moved to another prefix still names it; else where the build meant it to go.
std::string installed_rule() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string path(self, static_cast<std::size_t>(length));
        path.erase(path.rfind('/') + 1);
        path += MORVEL_UDEV_RULES_FROM_BINDIR "/";
        path += rule_name;
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return MORVEL_UDEV_RULES_INSTALLED "/" + std::string(rule_name);
}

bool udev_reads(const std::string& rule) {
    for (const std::string_view folder : {"/etc/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"}) {
        if (rule.starts_with(folder) && rule.find('/', folder.size()) == std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string refused_advice(const std::string& node) {
    const std::string rule = installed_rule();
    std::string advice = "a USB-IO board is attached at " + node + " but this user may not open it: ";
    if (udev_reads(rule)) {
        return advice + "the udev rule " + rule +
               " lets the logged-in user open it; reload the rules (udevadm control --reload) and plug the board in again";
    }
    return advice + "copy the udev rule " + rule + " to /etc/udev/rules.d and plug the board in again";
}

// What stands in the way of a supported board's node, or "" for a board the library can
// use, or one that is gone (pulled out since it was listed).
std::string obstacle(const char* node) {
    const int fd = ::open(node, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return errno == EACCES || errno == EPERM ? refused_advice(node) : "";
    }
    ::close(fd);
    tessel::platform::DescriptorBuffer buffer;
    const auto problem =
        tessel::platform::judge_descriptor(tessel::platform::read_node_descriptor(node, buffer)).problem;
    if (problem == tessel::platform::DescriptorProblem::none) {
        return "";
    }
    return std::string("a USB-IO board is attached at ") + node +
           " but cannot be used: " + tessel::platform::describe(problem);
}

}  // namespace

std::string_view unopenable_board_hint() {
    static std::string hint;
    hint.clear();
    hid_device_info* const listed = hid_enumerate(0, 0);
    for (const hid_device_info* device = listed; device != nullptr && hint.empty(); device = device->next) {
        if (tessel::is_supported(device->vendor_id, device->product_id)) {
            hint = obstacle(device->path);
        }
    }
    hid_free_enumeration(listed);
    return hint;
}

}  // namespace morvel
