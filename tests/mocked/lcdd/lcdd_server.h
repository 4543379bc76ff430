// LCDd from Debian's lcdproc, run by a test in the foreground with a configuration of the
// test's making, on a free port of 127.0.0.1, and ended by its process id. Started from a
// test program under umockdev's preload, it inherits the mocked devices.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "started_program.h"

namespace lcdd_test {

struct ServerOptions {
    std::string driver = "morvel";  // or "text", LCDd's own
    std::vector<std::pair<std::string, std::string>> driver_keys;  // in the driver's section
    // More drivers beside it, each a section of its own (its keys, File= among them).
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> more_drivers;
    // LCDd's [server] User; empty: the user running the test, so that LCDd keeps it.
    std::string user;
};

class LcddServer {
public:
    // Writes folder/LCDd.conf and starts LCDd; its standard output (the text driver's
    // frames, line-buffered) goes to folder/stdout, its log to folder/stderr.
    LcddServer(std::string folder, const ServerOptions& options);
    LcddServer(const LcddServer&) = delete;
    LcddServer& operator=(const LcddServer&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return program_.pid(); }
    std::string output() const;
    std::string log() const;

    // LCDd's exit status once it has ended by itself within the wait, else nothing.
    std::optional<int> exit_status(std::chrono::milliseconds wait);
    // SIGTERM, then its exit status (SIGKILL after five seconds).
    int stop();

private:
    std::string folder_;
    int port_ = 0;
    mocked::StartedProgram program_;
};

// A program of the test's, ended by its process id when the object goes.
class Child {
public:
    // argv[0] is looked up in PATH; standard output and error go to output_file. With
    // input, its standard input is a pipe the test writes; else it reads nothing.
    Child(const std::vector<std::string>& argv, const std::string& output_file, bool input = false);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write_input(const std::string& bytes);
    void close_input();
    // Its exit status once it has ended within the wait, else nothing.
    std::optional<int> exit_status(std::chrono::milliseconds wait);
    // What it has written to output_file so far.
    std::string output() const;

private:
    mocked::StartedProgram program_;
    int input_ = -1;
    std::string output_file_;
};

// Where the unpacked lcdproc lives (scripts/setup-lcdd).
std::string lcdd_home();
// Polls until the condition holds or the deadline passes; the condition's last answer.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        struct timespec pause {0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace lcdd_test
