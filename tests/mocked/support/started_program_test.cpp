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
    mocked::StartedProgram child(
        {"sh", "-c", "read line; echo \"out $line\"; echo \"err $line\" >&2; exit 3"},
        {.input = input.reader(), .output = output.writer(), .error = error.writer()});
    ASSERT_TRUE(child.started());
    input.close_reader();
    output.close_writer();
    error.close_writer();
    ASSERT_EQ(::write(input.writer(), "typed\n", 6), 6);
    input.close_writer();
    EXPECT_EQ(read_all(output.reader()), "out typed\n");
    EXPECT_EQ(read_all(error.reader()), "err typed\n");
    EXPECT_EQ(child.exit_status(10s), 3);

    Pipe nothing;
    mocked::StartedProgram reader({"sh", "-c", "wc -c"}, {.input = mocked::null_device, .output = nothing.writer()});
    ASSERT_TRUE(reader.started());
    nothing.close_writer();
    EXPECT_EQ(read_all(nothing.reader()), "0\n");
    EXPECT_EQ(reader.exit_status(10s), 0);
}

TEST_F(StartedProgram, ThatCannotBeRunIsToldByErrno) {
    errno = 0;
    EXPECT_EQ(mocked::start_program({"/nonexistent/program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(mocked::start_program({"true"}, {.input = -1}), -1);  // a failed open handed on
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    mocked::StartedProgram missing({"/nonexistent/program"});
    EXPECT_FALSE(missing.started());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(missing.exit_status(0ms), -1);
    EXPECT_EQ(missing.finish(), -1);
    EXPECT_EQ(missing.end(), -1);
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
        mocked::StartedProgram child(
            {"true"}, {.input = mocked::null_device, .output = mocked::null_device, .error = mocked::null_device});
        ASSERT_TRUE(child.started());
        const std::optional<int> code = child.exit_status(5s);
        if (code != 0) {
            ADD_FAILURE() << "run " << run << (code ? " ended with " + std::to_string(*code) : " never ended");
            break;
        }
    }
    done = true;
    opener.join();
    EXPECT_EQ(run, 1000);
}

// Whether the process is gone for good: no longer a child of the test's, not even a zombie.
bool reaped(pid_t pid) {
    errno = 0;
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A shell that says "ready" on the pipe once it ignores SIGTERM, then sleeps.
mocked::StartedProgram deaf_to_term(Pipe& told) {
    mocked::StartedProgram program({"sh", "-c", "trap '' TERM; echo ready; exec sleep 30"},
                                   {.input = mocked::null_device, .output = told.writer()});
    told.close_writer();
    char line[6] = {};
    EXPECT_EQ(::read(told.reader(), line, sizeof line), 6);
    return program;
}

// The exit code is waited for once and kept: every later question gets it again.
TEST_F(StartedProgram, KeepsTheExitCodeOnceItHasEnded) {
    Pipe input;
    mocked::StartedProgram program({"sh", "-c", "read line; exit 7"}, {.input = input.reader()});
    ASSERT_TRUE(program.started());
    input.close_reader();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(program.exit_status(50ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 50ms);
    input.close_writer();
    EXPECT_EQ(program.exit_status(10s), 7);
    EXPECT_TRUE(reaped(program.pid()));
    EXPECT_EQ(program.exit_status(0ms), 7);
    EXPECT_EQ(program.finish(), 7);
    EXPECT_EQ(program.end(), 7);
    EXPECT_EQ(program.kill(), 7);
}

TEST_F(StartedProgram, FinishWaitsForTheEnd) {
    mocked::StartedProgram program({"sh", "-c", "sleep 0.2; exit 5"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.finish(), 5);
    EXPECT_TRUE(reaped(program.pid()));
}

// end(): SIGTERM; one that ignores it gets SIGKILL once the grace is over. kill(): SIGKILL.
TEST_F(StartedProgram, EndsWithTermThenKill) {
    mocked::StartedProgram sleeper({"sleep", "30"});
    ASSERT_TRUE(sleeper.started());
    EXPECT_EQ(sleeper.end(), 128 + SIGTERM);
    EXPECT_TRUE(reaped(sleeper.pid()));

    Pipe told;
    mocked::StartedProgram deaf = deaf_to_term(told);
    ASSERT_TRUE(deaf.started());
    const auto ended_at = std::chrono::steady_clock::now();
    EXPECT_EQ(deaf.end(200ms), 128 + SIGKILL);
    EXPECT_GE(std::chrono::steady_clock::now() - ended_at, 200ms);
    EXPECT_TRUE(reaped(deaf.pid()));

    mocked::StartedProgram killed({"sleep", "30"});
    ASSERT_TRUE(killed.started());
    EXPECT_EQ(killed.kill(), 128 + SIGKILL);
    EXPECT_TRUE(reaped(killed.pid()));
}

// Whoever holds the process last ends it: the moved-from object lets it be, an object
// given another program ends its own first, and one going out of scope ends its own.
TEST_F(StartedProgram, TheLastOwnerEndsIt) {
    pid_t first = -1;
    pid_t second = -1;
    {
        mocked::StartedProgram from({"sleep", "30"});
        ASSERT_TRUE(from.started());
        first = from.pid();
        mocked::StartedProgram owner(std::move(from));
        EXPECT_FALSE(from.started());
        EXPECT_EQ(owner.pid(), first);
        { mocked::StartedProgram gone(std::move(from)); }
        EXPECT_FALSE(reaped(first));

        owner = mocked::StartedProgram({"sleep", "30"});
        EXPECT_TRUE(reaped(first));
        ASSERT_TRUE(owner.started());
        second = owner.pid();
        EXPECT_NE(second, first);
        EXPECT_FALSE(reaped(second));
    }
    EXPECT_TRUE(reaped(second));
}

}  // namespace
