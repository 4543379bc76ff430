// Starting a program from a process under umockdev's preload library.
//
// Such a process has threads of its own (the testbed's, serving the mocked nodes), and the
// preload wraps open(), close() and other calls behind a lock of its own. A child made by
// fork() gets that lock as it was at that moment: when another thread held it, the
// preload's open() in the child (of /dev/null, of an output file) waits forever, and the
// program is never run. start_program() uses posix_spawn, which sets the child's
// descriptors up with the C library's own system calls, out of the preload's sight, and
// runs nothing else in the child before the program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mocked {

// What a started program gets as its standard input, output or error: a descriptor of the
// caller's (duplicated onto 0, 1 or 2; open it close-on-exec, so that no other program
// started meanwhile inherits it; -1, a failed open, fails the start), or one of these.
constexpr int inherited_stream = -2;  // the caller's own stream
constexpr int null_device = -3;       // /dev/null

struct StandardStreams {
    int input = inherited_stream;
    int output = inherited_stream;
    int error = inherited_stream;
};

// Starts argv[0] (looked up in PATH when it holds no slash) with argv and the caller's
// environment, the preload's variables among them. Returns its process id, or -1 with
// errno set when it cannot be run.
pid_t start_program(const std::vector<std::string>& argv, const StandardStreams& streams = {});

// A status from waitpid as a shell gives it: the exit code, or 128 and the signal.
int exit_code(int wait_status);

// A started program's process, owned: waited for once, its exit code kept, and never left
// behind as a zombie. When it goes still running, it is ended (see end()). Exit codes are
// exit_code()'s; -1 when there is no process or it cannot be waited for.
class StartedProgram {
public:
    StartedProgram() = default;
    // start_program(); on failure started() is false and errno tells why.
    explicit StartedProgram(const std::vector<std::string>& argv, const StandardStreams& streams = {});
    ~StartedProgram();
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram& operator=(StartedProgram&& other) noexcept;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Its exit code once it has ended within the wait (looked at once more when the wait
    // is over), else nothing.
    std::optional<int> exit_status(std::chrono::milliseconds wait);
    // Waits for it to end, however long that takes.
    int finish();
    // SIGTERM, the grace to end in, then kill().
    int end(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // SIGKILL at once, and waits for it.
    int kill();

private:
    // waitpid once: whether the process has ended (or cannot be waited for).
    bool reaped(bool block);

    pid_t pid_ = -1;
    std::optional<int> code_;
};

}  // namespace mocked
