// lcd-replay and lcd-png as a user runs them: every failure told with its file and line,
// and the exit status, whatever the input or the output is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "morvel_version.h"

namespace {

namespace fs = std::filesystem;

// Writes to a full output fail with ENOSPC, writes to a closed one with EBADF; the two give the
// tools different messages to report.
enum class Output { captured, full, closed };
// endless: the input file's name is a text written to the program again and again.
enum class Input { none, file, closed, endless };

// What one run left behind. A status of 126 or 127 normally means that the child failed in its
// set-up or in execv, before the program itself ran.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a caller cannot tell it from an empty
// file.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A writer of the text again and again into the pipe, until the reader is gone.
pid_t endless_writer(const std::string& text, int& read_end) {
    // On failure read_end is left as the caller set it.
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const pid_t writer = fork();
    if (writer == 0) {
        // The writer must not keep a read end of its own: the pipe would then still have a reader
        // after the program is gone, and write() would block on a full pipe instead of failing.
        close(ends[0]);
        std::string block;
        // The block holds whole copies, so the text runs on unbroken from one block to the next:
        // "00 " is 3 bytes, which makes 1366 copies and 4098 bytes. The text must not be empty, or
        // the block would not grow.
        while (block.size() < 4096) {
            block += text;
        }
        // Once the last read end is closed, SIGPIPE ends this process, or, where that signal is
        // ignored, write() returns -1 and the loop stops.
        while (write(ends[1], block.data(), block.size()) > 0) {
        }
        // _exit skips the exit handlers and the stdio buffers copied from the test process, which
        // would otherwise be flushed twice.
        _exit(0);
    }
    // Closed before run() forks the program, which would otherwise inherit a write end of its own
    // standard input.
    close(ends[1]);
    read_end = ends[0];
    return writer;
}

// Runs the program in `folder` with the arguments; standard input from `input_file` (or
// nothing, or closed, or endless), standard output captured, on /dev/full or closed; with
// a file size limit when `size_limit` is not 0.
Result run(const std::vector<std::string>& arguments, Input input, const std::string& input_file, Output output,
           const fs::path& folder, rlim_t size_limit = 0) {
    const fs::path out_path = folder / "stdout";
    const fs::path err_path = folder / "stderr";
    int endless = -1;
    // Started before the program is forked, so that the child inherits the read end held in
    // `endless`.
    const pid_t writer = input == Input::endless ? endless_writer(input_file, endless) : -1;
    const pid_t child = fork();
    if (child == 0) {
        // Opens the path and puts it in the place of the given descriptor. A failure ends the
        // child with 126, which the test sees as an unexpected status.
        const auto onto = [](const char* path, int flags, int descriptor) {
            const int opened = open(path, flags, 0600);
            if (opened < 0 || dup2(opened, descriptor) < 0) {
                _exit(126);
            }
            // This also keeps a closed descriptor closed. With standard input closed, the next
            // open() returns 0; after dup2 to 1 or 2, closing 0 leaves the program without a
            // standard input again.
            close(opened);
        };
        if (input == Input::closed) {
            close(STDIN_FILENO);
        } else if (input == Input::endless) {
            dup2(endless, STDIN_FILENO);
            close(endless);
        } else {
            // Redirections are made before chdir, so a relative input file is looked up from the
            // test's working directory, not from `folder`.
            onto(input == Input::file ? input_file.c_str() : "/dev/null", O_RDONLY, STDIN_FILENO);
        }
        if (output == Output::closed) {
            close(STDOUT_FILENO);
        } else {
            // O_TRUNC drops the output of the run before, as all runs in one folder share this
            // file.
            onto(output == Output::full ? "/dev/full" : out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                 STDOUT_FILENO);
        }
        // Standard error is captured in each output mode, since the message is what the failing
        // cases compare.
        onto(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        if (size_limit != 0) {
            // A write past the limit then fails with EFBIG instead of ending the program.
            const rlimit limit{size_limit, size_limit};
            // An ignored signal stays ignored across execv, and the limit is kept too, so both
            // hold in the program. The limit also counts for the captured standard error, so it
            // must leave room for the message.
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
        }
        // From here on relative paths start at `folder`, those in the arguments and the program's
        // own path included. Anything the program drops in its working directory lands where the
        // test looks for leftovers.
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            // execv wants pointers to non-const characters but does not change them; the strings
            // belong to `arguments`, which outlives the call.
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails, as it does not return otherwise.
        _exit(127);
    }
    // The parent's copy has to go before the waits: while it is open the pipe has a reader, the
    // endless writer would not end, and the second waitpid would hang.
    if (endless >= 0) {
        close(endless);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The program's exit closed the last read end, so the writer is ending by now. It is reaped
    // here so that no zombie stays behind.
    if (writer > 0) {
        waitpid(writer, nullptr, 0);
    }
    Result result;
    // A program ended by a signal gets the shell's way of counting: SIGSEGV, 11, gives 139. A
    // crash thus cannot pass for one of the statuses 0, 1 and 2 that the cases expect.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // When output is not captured, the file may still hold an earlier run's text, so it is not
    // read.
    result.out = output == Output::captured ? contents(out_path) : "";
    result.err = contents(err_path);
    return result;
}

// Gives each test an empty folder of its own and removes it afterwards, also when an assertion
// failed.
class TraceTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; remove_all clears
        // what an earlier process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("trace_tools_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        // Creates the outer folder as well. The inner one serves as a trace that can be opened but
        // not read.
        fs::create_directories(folder_ / "a_folder");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// These paths end up in arguments used after the chdir in run(), so relative ones would be looked
// up in the test's folder.
const std::string data = TRACE_DATA;
const std::string replay = LCD_REPLAY;
const std::string png = LCD_PNG;
// The part of the message both tools share, after the tool's and the trace's names. The first bad
// line of malformed.trace must stay its fifth.
const std::string not_a_report = ": line 5: not a report (hex bytes apart by spaces)\n";

// Runs a table of command lines, putting the picture and the self-named trace back to a known
// state before each, so no case depends on the one before it. After each run the status, both
// outputs, the picture, the trace and the folder's contents are compared.
TEST_F(TraceTools, EveryInvocation) {
    const std::string small = data + "/small.trace";
    const std::string malformed = data + "/malformed.trace";
    const std::string expected = contents(data + "/small.expected");
    const std::string status = data + "/status_20x4.trace";
    const std::string status_expected = contents(data + "/status_20x4.expected");
    // Follows the tool's name, "--size" and the size as it was typed, so a change in the wording
    // of the sizes has to be made here too.
    const std::string not_a_size =
        ": not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)\n";
    const std::string picture = (folder_ / "panel.png").string();
    const std::string missing = (folder_ / "missing.trace").string();
    const std::string folder = (folder_ / "a_folder").string();
    // Its parent folder is not created, so opening the picture fails with ENOENT.
    const std::string no_folder_picture = (folder_ / "missing" / "panel.png").string();
    // The small trace with Windows line ends; one whose CR ends no line.
    const std::string crlf = (folder_ / "crlf.trace").string();
    std::string crlf_text;
    for (const char c : contents(small)) {
        // "00 02 08\n" becomes "00 02 08\r\n"; the replay must still print exactly what it prints
        // for the original.
        crlf_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::ofstream(crlf, std::ios::binary) << crlf_text;
    const std::string lone_cr = (folder_ / "lone_cr.trace").string();
    std::ofstream(lone_cr, std::ios::binary) << "00 02 08\n00 13 38\n00 13 0C\n00 02 09\r00 13 41\r\n";
    const std::string cr_at_end = (folder_ / "cr_at_end.trace").string();
    std::ofstream(cr_at_end, std::ios::binary) << "00 02 08\r\n00 13 38\r";
    // A trace that is also the picture's name.
    const std::string own = (folder_ / "own.trace").string();
    const std::string own_text = contents(small);
    // Any text that is not a PNG will do: it tells a kept picture from a newly written one.
    const std::string old = "an old picture";

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Input input;
        // The file to read for Input::file and the text to repeat for Input::endless. The other
        // two kinds do not use it, and their rows give `none`.
        const std::string& input_file;
        Output output;
        // 0 is success, 1 a trace or a file that failed while being read or written, and 2 a
        // command line that is refused, which includes a picture that is the trace itself.
        int status;
        std::string out;
        std::string err;
        std::string picture_left;  // a path that must exist afterwards, or ""
        std::string old_picture = "";  // put at the picture's path first, kept when the write fails
        // In bytes, 0 for no limit. The rows that set it use 200: too little for the picture,
        // enough for the error message, which goes to a limited file as well.
        rlim_t size_limit = 0;
        // Set for the help rows, where more text may follow the usage line.
        bool out_begins = false;  // `out` is how standard output begins
    };
    const std::string none;
    const std::string zeros = "00 ";
    const std::string comment = "# ";
    // Expected on standard error with status 2 for a wrong command line, and at the start of
    // standard output with status 0 when help is asked for.
    const std::string replay_usage = "usage: lcd-replay [--size COLUMNSxLINES] [TRACE | -]\n";
    const std::string png_usage = "usage: lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]\n";
    // The last values of a row are err, picture_left, old_picture, size_limit and out_begins; a
    // help row therefore spells out the empty ones and the 0 to reach its final true.
    const Case cases[] = {
        {"replay a file", {replay, small}, Input::none, none, Output::captured, 0, expected, "", ""},
        {"replay standard input", {replay}, Input::file, small, Output::captured, 0, expected, "", ""},
        {"replay standard input as -", {replay, "-"}, Input::file, small, Output::captured, 0, expected, "", ""},
        {"replay a malformed line", {replay, malformed}, Input::none, none, Output::captured, 1, "",
         "lcd-replay: " + malformed + not_a_report, ""},
        {"replay a malformed line from standard input", {replay}, Input::file, malformed, Output::captured, 1, "",
         "lcd-replay: <stdin>" + not_a_report, ""},
        {"replay a missing file", {replay, missing}, Input::none, none, Output::captured, 1, "",
         "lcd-replay: " + missing + ": cannot open: No such file or directory\n", ""},
        {"replay a folder", {replay, folder}, Input::none, none, Output::captured, 1, "",
         "lcd-replay: " + folder + ": line 1: cannot read: Is a directory\n", ""},
        {"replay a closed standard input", {replay}, Input::closed, none, Output::captured, 1, "",
         "lcd-replay: <stdin>: line 1: cannot read: Bad file descriptor\n", ""},
        {"replay onto a full device", {replay, small}, Input::none, none, Output::full, 1, "",
         "lcd-replay: <stdout>: cannot write: No space left on device\n", ""},
        {"replay onto a closed standard output", {replay, small}, Input::none, none, Output::closed, 1, "",
         "lcd-replay: <stdout>: cannot write: Bad file descriptor\n", ""},
        {"replay two traces", {replay, small, small}, Input::none, none, Output::captured, 2, "", replay_usage, ""},
        {"replay endless zero bytes", {replay, "/dev/zero"}, Input::none, none, Output::captured, 1, "",
         "lcd-replay: /dev/zero: line 1: not a report (hex bytes apart by spaces)\n", ""},
        {"replay an endless report", {replay}, Input::endless, zeros, Output::captured, 1, "",
         "lcd-replay: <stdin>: line 1: a report longer than 65535 bytes\n", ""},
        {"replay an endless comment", {replay}, Input::endless, comment, Output::captured, 1, "",
         "lcd-replay: <stdin>: line 1: a comment longer than 65535 bytes\n", ""},
        {"replay CR LF line ends", {replay, crlf}, Input::none, none, Output::captured, 0, expected, "", ""},
        {"replay a CR inside a line", {replay, lone_cr}, Input::none, none, Output::captured, 1, "",
         "lcd-replay: " + lone_cr + ": line 4: a carriage return not ending the line\n", ""},
        {"replay a CR at the end of the trace", {replay, cr_at_end}, Input::none, none, Output::captured, 1, "",
         "lcd-replay: " + cr_at_end + ": line 2: a carriage return not ending the line\n", ""},
        {"replay --help", {replay, "--help"}, Input::none, none, Output::captured, 0, replay_usage, "", "", "", 0,
         true},
        {"replay -h among operands", {replay, small, "-h"}, Input::none, none, Output::captured, 0, replay_usage, "",
         "", "", 0, true},
        {"replay --version", {replay, "--version"}, Input::none, none, Output::captured, 0,
         "lcd-replay " MORVEL_VERSION_TEXT "\n", "", ""},
        {"replay --help onto a full device", {replay, "--help"}, Input::none, none, Output::full, 1, "",
         "lcd-replay: <stdout>: cannot write: No space left on device\n", ""},
        {"replay an unknown option", {replay, "--bogus", small}, Input::none, none, Output::captured, 2, "",
         "lcd-replay: unknown option \"--bogus\"\n" + replay_usage, ""},
        {"replay a trace named like an option", {replay, "--", small}, Input::none, none, Output::captured, 0,
         expected, "", ""},
        {"replay on a 20x4 glass", {replay, "--size", "20x4", status}, Input::none, none, Output::captured, 0,
         status_expected, "", ""},
        {"replay on a 20x4 glass, the size after the trace", {replay, status, "--size=20x4"}, Input::none, none,
         Output::captured, 0, status_expected, "", ""},
        {"replay on 16x2 said outright", {replay, "--size", "16x2", small}, Input::none, none, Output::captured, 0,
         expected, "", ""},
        {"replay on a size no controller drives", {replay, "--size", "20x3", small}, Input::none, none,
         Output::captured, 2, "", "lcd-replay: --size 20x3" + not_a_size, ""},
        {"replay with a size that is not one", {replay, "--size=big", small}, Input::none, none, Output::captured, 2,
         "", "lcd-replay: --size big" + not_a_size, ""},
        {"replay with --size and nothing after it", {replay, small, "--size"}, Input::none, none, Output::captured, 2,
         "", "lcd-replay: --size: needs a size, such as 20x4\n", ""},
        {"png on a 20x4 glass", {png, "--size", "20x4", picture, status}, Input::none, none, Output::captured, 0, "",
         "", picture},
        {"png on a size no controller drives", {png, "--size", "41x2", picture, small}, Input::none, none,
         Output::captured, 2, "", "lcd-png: --size 41x2" + not_a_size, ""},
        {"png of a file", {png, picture, small}, Input::none, none, Output::captured, 0, "", "", picture},
        {"png of standard input", {png, picture}, Input::file, small, Output::captured, 0, "", "", picture},
        {"png of CR LF line ends", {png, picture, crlf}, Input::none, none, Output::captured, 0, "", "", picture},
        {"png over an old picture", {png, picture, small}, Input::none, none, Output::captured, 0, "", "", picture,
         old},
        {"png of a malformed line", {png, picture, malformed}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + malformed + not_a_report, ""},
        {"png of a malformed line keeps the old picture", {png, picture, malformed}, Input::none, none,
         Output::captured, 1, "", "lcd-png: " + malformed + not_a_report, picture, old},
        {"png of a missing file", {png, picture, missing}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + missing + ": cannot open: No such file or directory\n", ""},
        {"png of a folder", {png, picture, folder}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + folder + ": line 1: cannot read: Is a directory\n", ""},
        {"png of endless zero bytes", {png, picture, "/dev/zero"}, Input::none, none, Output::captured, 1, "",
         "lcd-png: /dev/zero: line 1: not a report (hex bytes apart by spaces)\n", ""},
        {"png of an endless report", {png, picture}, Input::endless, zeros, Output::captured, 1, "",
         "lcd-png: <stdin>: line 1: a report longer than 65535 bytes\n", ""},
        {"png of a CR inside a line", {png, picture, lone_cr}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + lone_cr + ": line 4: a carriage return not ending the line\n", ""},
        {"png onto a full device", {png, "/dev/full", small}, Input::none, none, Output::captured, 1, "",
         "lcd-png: /dev/full: cannot write: No space left on device\n", ""},
        {"png into a missing folder", {png, no_folder_picture, small}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + no_folder_picture + ": cannot write: No such file or directory\n", ""},
        {"png past a file size limit leaves no file", {png, picture, small}, Input::none, none, Output::captured, 1,
         "", "lcd-png: " + picture + ": cannot write: File too large\n", "", "", 200},
        {"png past a file size limit keeps the old picture", {png, picture, small}, Input::none, none,
         Output::captured, 1, "", "lcd-png: " + picture + ": cannot write: File too large\n", picture, old, 200},
        {"png over its own trace", {png, own, own}, Input::none, none, Output::captured, 2, "",
         "lcd-png: " + own + ": is the trace itself; the picture needs another name\n", ""},
        {"png over its own trace from standard input", {png, own}, Input::file, own, Output::captured, 2, "",
         "lcd-png: " + own + ": is the trace itself; the picture needs another name\n", ""},
        {"png without a picture", {png}, Input::none, none, Output::captured, 2, "", png_usage, ""},
        {"png --help", {png, "--help"}, Input::none, none, Output::captured, 0, png_usage, "", "", "", 0, true},
        {"png --help after the picture", {png, picture, "--help"}, Input::none, none, Output::captured, 0,
         png_usage, "", "", "", 0, true},
        {"png --version", {png, "-V"}, Input::none, none, Output::captured, 0, "lcd-png " MORVEL_VERSION_TEXT "\n",
         "", ""},
        {"png --version onto a closed standard output", {png, "--version"}, Input::none, none, Output::closed, 1, "",
         "lcd-png: <stdout>: cannot write: Bad file descriptor\n", ""},
        {"png an unknown option", {png, "-x", picture, small}, Input::none, none, Output::captured, 2, "",
         "lcd-png: unknown option \"-x\"\n" + png_usage, ""},
    };
    // What the tools may leave in the folder: the files made above and the picture.
    const std::vector<std::string> kept = {"a_folder", "stdout",   "stderr",        "crlf.trace",
                                           "lone_cr.trace", "cr_at_end.trace", "own.trace", "panel.png"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture left by the case before would otherwise pass for one written by this case.
        fs::remove(picture);
        if (!c.old_picture.empty()) {
            std::ofstream(picture, std::ios::binary) << c.old_picture;
        }
        // Written afresh for each case, so damage done by one run is reported once and not again
        // in all later cases.
        std::ofstream(own, std::ios::binary) << own_text;
        const Result result = run(c.arguments, c.input, c.input_file, c.output, folder_, c.size_limit);
        EXPECT_EQ(result.status, c.status);
        if (c.out_begins) {
            EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
        } else {
            EXPECT_EQ(result.out, c.out);
        }
        EXPECT_EQ(result.err, c.err);
        // It is panel.png that is looked for; of picture_left only whether it is empty counts.
        // This also catches a partly written picture left by a failed run.
        EXPECT_EQ(fs::exists(picture), !c.picture_left.empty());
        if (fs::exists(picture)) {
            const std::string now = contents(picture);
            if (c.status == 0) {
                // The eight bytes that begin every PNG file; the old text does not start with
                // them, so a success that left the old picture in place fails here.
                EXPECT_EQ(now.substr(0, 8), "\x89PNG\r\n\x1A\n") << "a whole new picture";
            } else {
                // The whole content is compared, so a picture cut short or partly overwritten by
                // the failed write shows.
                EXPECT_EQ(now, c.old_picture) << "the old picture as it was";
            }
        }
        EXPECT_EQ(contents(own), own_text) << "the trace as it was";
        // Finds temporary files that a tool did not remove, after failures as well as after
        // successes. The check goes one way: a name in the list may be absent.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(std::find(kept.begin(), kept.end(), name), kept.end()) << "left behind: " << name;
        }
    }
}

// Guards against a picture that keeps the private mode of a temporary file, such as 0600, instead
// of the one the user's umask gives.
TEST_F(TraceTools, APictureGetsTheModeOfANewFile) {
    const fs::path picture = folder_ / "panel.png";
    // Set in the test process because the program inherits it through fork and execv.
    const mode_t mask = umask(027);
    const Result result = run({png, picture.string(), data + "/small.trace"}, Input::none, "", Output::captured,
                              folder_);
    // Put back before the first assertion, which may leave the test early and would let the mask
    // reach later tests.
    umask(mask);
    ASSERT_EQ(result.status, 0) << result.err;
    // A new file asks for 0666; without the bits of 027 that leaves 6 for the owner, 4 for the
    // group and 0 for others.
    EXPECT_EQ(fs::status(picture).permissions(), fs::perms(0640));
}

}  // namespace
