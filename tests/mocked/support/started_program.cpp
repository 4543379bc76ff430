/*
 * Starts a child with posix_spawnp and owns it until its exit code is known. The waiting and
 * signalling methods go through reaped, the only caller of waitpid, which stores the result in
 * code_. Once that is set, the pid is neither waited for nor signalled again, as the system may
 * have given it to another process.
 */
#include "started_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

extern char** environ;

namespace mocked {
namespace {

// One standard stream's set-up in the child; an error number, or 0.
int set_up(posix_spawn_file_actions_t& actions, int stream, int target, int null_flags) {
    if (stream == inherited_stream) {
        return 0;
    }
    if (stream == null_device) {
        return ::posix_spawn_file_actions_addopen(&actions, target, "/dev/null", null_flags, 0);
    }
    return ::posix_spawn_file_actions_adddup2(&actions, stream, target);
}

}  // namespace

pid_t start_program(const std::vector<std::string>& argv, const StandardStreams& streams) {
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    // The posix_spawn functions return their error number instead of setting errno. The first
    // failure skips the steps after it, and errno is set last, after the destroy call.
    error = set_up(actions, streams.input, STDIN_FILENO, O_RDONLY);
    if (error == 0) {
        error = set_up(actions, streams.output, STDOUT_FILENO, O_WRONLY);
    }
    if (error == 0) {
        error = set_up(actions, streams.error, STDERR_FILENO, O_WRONLY);
    }
    pid_t child = -1;
    if (error == 0) {
        error = ::posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return child;
}

int exit_code(int wait_status) {
    if (WIFEXITED(wait_status)) {
        return WEXITSTATUS(wait_status);
    }
    // SIGTERM, 15, gives 143 and SIGKILL, 9, gives 137.
    return 128 + (WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0);
}

StartedProgram::StartedProgram(const std::vector<std::string>& argv, const StandardStreams& streams)
    : pid_(start_program(argv, streams)) {}

StartedProgram::~StartedProgram() {
    end();
}

// The emptied source has no pid, so its destructor signals nothing.
StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), code_(std::exchange(other.code_, std::nullopt)) {}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
    // Without this check, self-assignment would end the program it is meant to keep.
    if (this != &other) {
        end();
        pid_ = std::exchange(other.pid_, -1);
        code_ = std::exchange(other.code_, std::nullopt);
    }
    return *this;
}

bool StartedProgram::reaped(bool block) {
    if (code_) {
        return true;
    }
    // waitpid takes 0 or a negative pid to mean a group or any child, so an object without a
    // process must not get that far.
    if (pid_ <= 0) {
        code_ = -1;
        return true;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (waited < 0 && errno == EINTR);
    if (waited == 0) {
        return false;
    }
    // A failed wait is stored as -1, so it is not tried again.
    code_ = waited == pid_ ? exit_code(status) : -1;
    return true;
}

std::optional<int> StartedProgram::exit_status(std::chrono::milliseconds wait) {
    const auto give_up = std::chrono::steady_clock::now() + wait;
    while (!reaped(false)) {
        // The process is looked at before the clock, so a wait of 0 still looks once.
        if (std::chrono::steady_clock::now() >= give_up) {
            return std::nullopt;
        }
        struct timespec pause {0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return code_;
}

int StartedProgram::finish() {
    reaped(true);
    return *code_;
}

int StartedProgram::end(std::chrono::milliseconds grace) {
    if (!reaped(false)) {
        ::kill(pid_, SIGTERM);
        // When the process ends in time exit_status has stored its code, otherwise kill() does, so
        // code_ is set by the return.
        if (!exit_status(grace)) {
            kill();
        }
    }
    return *code_;
}

int StartedProgram::kill() {
    if (!reaped(false)) {
        ::kill(pid_, SIGKILL);
    }
    return finish();
}

}  // namespace mocked
