// Programs started from a test program under umockdev's preload, while the mocked devices'
// threads and others call what the preload wraps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mocked_hid.h"
#include "started_program.h"
#include "usbio_board.h"

namespace {

using namespace std::chrono_literals;

// The program's exit code once it has ended within the wait; else it is killed and nothing.
std::optional<int> ended_within(pid_t child, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(1ms);
    }
    return mocked::exit_code(status);
}

std::string read_all(int descriptor) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        close_reader();
        close_writer();
    }
    void close_reader() { close_end(ends[0]); }
    void close_writer() { close_end(ends[1]); }
    int reader() const { return ends[0]; }
    int writer() const { return ends[1]; }

private:
    static void close_end(int& end) {
        if (end >= 0) {
            ::close(end);
        }
        end = -1;
    }
    int ends[2] = {-1, -1};
};

class StartedProgram : public testing::Test {
protected:
    StartedProgram() { hid.add({.endpoint = std::make_shared<sim::UsbIoBoard>()}); }

    mocked::MockedHid hid;
};

// Each stream where it was asked to go: the input from the caller's pipe, the output and
// the error to pipes of their own, a stream from /dev/null reading nothing.
TEST_F(StartedProgram, GetsItsStandardStreamsFromTheCaller) {
    Pipe input, output, error;
    const pid_t child = mocked::start_program(
        {"sh", "-c", "read line; echo \"out $line\"; echo \"err $line\" >&2; exit 3"},
        {.input = input.reader(), .output = output.writer(), .error = error.writer()});
    ASSERT_GT(child, 0);
    input.close_reader();
    output.close_writer();
    error.close_writer();
    ASSERT_EQ(::write(input.writer(), "typed\n", 6), 6);
    input.close_writer();
    EXPECT_EQ(read_all(output.reader()), "out typed\n");
    EXPECT_EQ(read_all(error.reader()), "err typed\n");
    EXPECT_EQ(ended_within(child, 10s), 3);

    Pipe nothing;
    const pid_t reader = mocked::start_program({"sh", "-c", "wc -c"},
                                               {.input = mocked::null_device, .output = nothing.writer()});
    ASSERT_GT(reader, 0);
    nothing.close_writer();
    EXPECT_EQ(read_all(nothing.reader()), "0\n");
    EXPECT_EQ(ended_within(reader, 10s), 0);
}

TEST_F(StartedProgram, ThatCannotBeRunIsToldByErrno) {
    errno = 0;
    EXPECT_EQ(mocked::start_program({"/nonexistent/program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(mocked::start_program({"true"}, {.input = -1}), -1);  // a failed open handed on
    EXPECT_EQ(errno, EBADF);
}

// Another thread opening and closing files all the while holds the preload's lock now and
// then: every program still runs, and none waits on that lock before it starts.
TEST_F(StartedProgram, RunsWhileAnotherThreadOpensFiles) {
    std::atomic<bool> done{false};
    std::thread opener([&] {
        while (!done) {
            const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (file >= 0) {
                ::close(file);
            }
        }
    });
    int run = 0;
    for (; run < 1000; ++run) {
        const pid_t child = mocked::start_program(
            {"true"}, {.input = mocked::null_device, .output = mocked::null_device, .error = mocked::null_device});
        ASSERT_GT(child, 0);
        const std::optional<int> code = ended_within(child, 5s);
        if (code != 0) {
            ADD_FAILURE() << "run " << run << (code ? " ended with " + std::to_string(*code) : " never ended");
            break;
        }
    }
    done = true;
    opener.join();
    EXPECT_EQ(run, 1000);
}

}  // namespace
