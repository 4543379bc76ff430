// morvel-lcd on Linux: the arguments are taken as UTF-8.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "board_list.h"
#include "lcd_tool.h"
#include "panel_wait.h"
#include "local_clock.h"
#include "unopenable_board_udev.h"

namespace morvel {
namespace {

class StandardStreams final : public lcd_tool::Output {
public:
    void out(std::string_view text) override {
        wrote_out = wrote_out || !text.empty();
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    void err(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
        // A feed runs long: each message goes out when it is whole.
        if (text.ends_with('\n')) {
            std::fflush(stderr);
        }
    }
    bool wrote_out = false;
};

class StandardInput final : public lcd_tool::Input {
public:
    std::ptrdiff_t read(std::span<char> room) override {
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, room.data(), room.size());
            if (got >= 0 || errno != EINTR) {
                return got;
            }
        }
    }
    bool wait(std::uint32_t milliseconds) override {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, static_cast<int>(milliseconds));
        return ready != 0;  // an error says true: read() then tells
    }
};

// A standard stream that was closed at the start gets /dev/null in its place, so that no
// board node the tool opens takes its number and its text. True when standard output was.
bool fill_closed_streams() {
    bool output_closed = false;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            output_closed = output_closed || stream == STDOUT_FILENO;
            const int null = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != stream) {
                ::dup2(null, stream);
                ::close(null);
            }
        }
    }
    return output_closed;
}

// What the tool wrote to standard output must have reached it, the close included.
bool output_written(bool output_closed, bool wrote) {
    bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int error = errno;
    if (output_closed && wrote) {
        flushed = false;
        error = EBADF;
    }
    if (std::fclose(stdout) != 0 || !flushed) {
        const int reported = flushed ? errno : error;
        std::fprintf(stderr, "morvel-lcd: <stdout>: cannot write%s%s\n", reported != 0 ? ": " : "",
                     reported != 0 ? std::strerror(reported) : "");
        return false;
    }
    return true;
}

}  // namespace
}  // namespace morvel

int main(int argc, char** argv) {
    using namespace morvel;
    const bool output_closed = fill_closed_streams();
    // A reader that went away (a closed pipe on standard error, say) must not end a feed:
    // a write to it fails instead, and the run goes on; standard output's failure is
    // still told by the exit status.
    ::signal(SIGPIPE, SIG_IGN);
    // The tool writes a message in parts: buffered, it goes out in one write.
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    // The strings of argv are the program's to change: lines become panel codes in place.
    // Their spans come from malloc: the program carries no C++ runtime.
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    auto* args = static_cast<lcd_tool::Argument*>(std::malloc(sizeof(lcd_tool::Argument) * (count + 1)));
    if (args == nullptr) {
        std::fputs("morvel-lcd: no memory for the arguments\n", stderr);
        return lcd_tool::output_failed;
    }
    for (std::size_t i = 0; i < count; ++i) {
        new (&args[i]) lcd_tool::Argument(argv[i + 1], std::strlen(argv[i + 1]));
    }
    clock::LocalClockLines clock;
    StandardInput input;
    const lcd_tool::System system{clock, board_list::find_in_one_walk, board_list::unopenable_board_advice, input,
                                  panel::clock_ms};
    StandardStreams output;
    const int code = lcd_tool::run(std::span<const lcd_tool::Argument>(args, count), system, output);
    std::free(args);
    if (!output_written(output_closed, output.wrote_out)) {
        return code == lcd_tool::shown ? lcd_tool::output_failed : code;
    }
    return code;
}
