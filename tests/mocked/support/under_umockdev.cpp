/*
 * Runs the test program a second time with umockdev's library preloaded. The first run makes a
 * temporary folder, forks, and the child executes the same binary with that folder as TMPDIR. The
 * parent waits, deletes the folder and hands back the child's exit code, or 1 when folder, fork or
 * wait failed. The marker variable tells the runs apart, so the second returns at once.
 */
#include "under_umockdev.h"

#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "started_program.h"

namespace mocked {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's runtime must be the first library loaded.
constexpr const char* preload_library = "libasan.so.8:libumockdev-preload.so.0";
#else
constexpr const char* preload_library = "libumockdev-preload.so.0";
#endif
constexpr const char* marker = "MOCKED_HID_TESTBED_HOME";

int remove_entry(const char* path, const struct stat*, int, FTW*) {
    return std::remove(path);
}

}  // namespace

std::optional<int> rerun_under_umockdev(char** argv) {
    if (std::getenv(marker) != nullptr) {
        return std::nullopt;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mocked-hid.XXXXXX";
    if (::mkdtemp(home.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const char* preloaded = std::getenv("LD_PRELOAD");
        std::string preload = preload_library;
        if (preloaded != nullptr && *preloaded != '\0') {
            // Libraries already preloaded stay in front, so "a.so" gives "a.so:" followed by the
            // list above.
            preload = std::string(preloaded) + ":" + preload;
        }
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        ::setenv("TMPDIR", home.c_str(), 1);
        ::setenv(marker, home.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        std::perror("execv");
        // _Exit skips the exit handlers and stdio buffers the child inherited from the parent.
        std::_Exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    ::nftw(home.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    return waited ? exit_code(status) : 1;
}

}  // namespace mocked
