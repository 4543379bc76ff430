// Linux: what lets this user open a board's node, the udev rule installed with this program.
#include "unopenable_board_udev.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "bounded_text.h"

namespace morvel::board_list {

namespace {

constexpr std::string_view rule_name = "60-morvel-usbio.rules";

// The udev rule as installed with this program: found from the program's own folder, so
// an install moved to another prefix still names it; else where the build meant it to go.
// Written into rule; false when it does not fit.
bool installed_rule(char (&rule)[PATH_MAX]) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        const std::string_view program(self, static_cast<std::size_t>(length));
        BoundedText<PATH_MAX> path;
        path.append(std::string_view(program.data(), program.rfind('/') + 1), MORVEL_UDEV_RULES_FROM_BINDIR "/", rule_name);
        char wanted[PATH_MAX];
        const std::string_view text = path.view();
        if (text.size() < sizeof wanted) {
            std::memcpy(wanted, text.data(), text.size());
            wanted[text.size()] = '\0';
            if (::realpath(wanted, rule) != nullptr) {
                return true;
            }
        }
    }
    BoundedText<PATH_MAX> installed;
    const std::string_view built = installed.append(MORVEL_UDEV_RULES_INSTALLED "/", rule_name);
    if (built.size() >= PATH_MAX) {
        return false;
    }
    std::memcpy(rule, built.data(), built.size());
    rule[built.size()] = '\0';
    return true;
}

bool udev_reads(std::string_view rule) {
    for (const std::string_view folder : {"/etc/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"}) {
        if (rule.starts_with(folder) && rule.find('/', folder.size()) == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string_view unopenable_board_advice() {
    static BoundedText<2 * PATH_MAX> advice;
    advice = {};
    char rule[PATH_MAX];
    if (!installed_rule(rule)) {
        return advice.append("install the udev rule ", rule_name, " and plug the board in again");
    }
    if (udev_reads(rule)) {
        return advice.append("the udev rule ", std::string_view(rule),
                             " lets the logged-in user open it; reload the rules (udevadm control --reload) and "
                             "plug the board in again");
    }
    return advice.append("copy the udev rule ", std::string_view(rule), " to /etc/udev/rules.d and plug the board in again");
}

}  // namespace morvel::board_list
