// lcd-replay and lcd-png as a user runs them: every failure told with its file and line,
// and the exit status, whatever the input or the output is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Output { captured, full, closed };
enum class Input { none, file, closed };

struct Result {
    // The exit code, or 128 plus the signal number if a signal ended the program: an abort (signal
    // 6) gives 134.
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the program with the arguments; standard input from `input_file` (or nothing, or
// closed), standard output captured, on /dev/full or closed.
Result run(const std::vector<std::string>& arguments, Input input, const fs::path& input_file, Output output,
           const fs::path& folder) {
    const fs::path out_path = folder / "stdout";
    const fs::path err_path = folder / "stderr";
    const pid_t child = fork();
    if (child == 0) {
        // Runs in the child only. It leaves with _exit, so the copy of the test process made by
        // fork neither flushes inherited stdio buffers a second time nor runs the exit handlers.
        const auto onto = [](const char* path, int flags, int descriptor) {
            const int opened = open(path, flags, 0600);
            if (opened < 0 || dup2(opened, descriptor) < 0) {
                _exit(126);
            }
            // Also keeps a closed descriptor closed. With standard input closed, the next open
            // gets the free number 0; it is copied to 1 and this close frees 0 again. The same
            // happens to 1 when standard output is closed and the stderr file is opened.
            close(opened);
        };
        if (input == Input::closed) {
            close(STDIN_FILENO);
        } else {
            onto(input == Input::file ? input_file.c_str() : "/dev/null", O_RDONLY, STDIN_FILENO);
        }
        if (output == Output::closed) {
            close(STDOUT_FILENO);
        } else {
            // O_TRUNC empties what an earlier case left in the same file.
            onto(output == Output::full ? "/dev/full" : out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                 STDOUT_FILENO);
        }
        onto(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            // execv takes pointers to non-const char but does not write through them; the strings
            // belong to `arguments`, which outlives the call.
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        // No search along PATH: the first argument must be the path of the program. execv returns
        // only if it failed.
        execv(argv[0], argv.data());
        // 126 and 127 differ from the 0, 1 and 2 the cases expect, so a program that was never
        // started cannot pass for one that failed as it should.
        _exit(127);
    }
    int status = 0;
    // The output files are read only after the child has ended, when they are complete.
    waitpid(child, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // On a full or closed output this run wrote no stdout file, and the one in the folder may be
    // from an earlier case, so it is not read.
    result.out = output == Output::captured ? contents(out_path) : "";
    result.err = contents(err_path);
    return result;
}

class TraceTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; remove_all clears what an ended process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("trace_tools_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        // Makes folder_ as well as the subfolder, which serves as a path that opens but cannot be
        // read as a file.
        fs::create_directories(folder_ / "a_folder");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The data folder and both program paths are fixed at compile time by macros that must expand to
// strings.
const std::string data = TRACE_DATA;
const std::string replay = LCD_REPLAY;
const std::string png = LCD_PNG;
// Starts at the colon so that it can follow either a file name or <stdin>. The 5 is tied to
// malformed.trace: the bad line there must stay the fifth.
const std::string not_a_report = ": line 5: not a report (hex bytes apart by spaces)\n";

// The exit status follows one scheme: 0 for success, 1 when reading or writing fails, 2 for a
// wrong command line. A malformed trace must also leave standard output empty, so nothing of the
// four lines before the bad one may be printed.
TEST_F(TraceTools, EveryInvocation) {
    const std::string small = data + "/small.trace";
    const std::string malformed = data + "/malformed.trace";
    const std::string expected = contents(data + "/small.expected");
    const std::string status = data + "/status_20x4.trace";
    const std::string status_expected = contents(data + "/status_20x4.expected");
    // Follows the size as the user typed it. 20x3 is refused for its 3 lines, 41x2 for its 41
    // columns; 40x2 and 20x4 stand right on the limit of 80 cells.
    const std::string not_a_size =
        ": not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)\n";
    const std::string picture = (folder_ / "panel.png").string();
    const std::string missing = (folder_ / "missing.trace").string();
    const std::string folder = (folder_ / "a_folder").string();
    // The parent folder is missing too, so the program has to report the failed open and not
    // create folders.
    const std::string no_folder_picture = (folder_ / "missing" / "panel.png").string();

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Input input;
        // A reference, not a copy: it binds to small, malformed or none, which all outlive the
        // array.
        const std::string& input_file;
        Output output;
        int status;
        std::string out;
        std::string err;
        std::string picture_left;  // a path that must exist afterwards, or ""
    };
    // Fills input_file where the case feeds no file; run does not open it then.
    const std::string none;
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
        {"replay two traces", {replay, small, small}, Input::none, none, Output::captured, 2, "",
         "usage: lcd-replay [--size COLUMNSxLINES] [TRACE | -]\n", ""},
        {"replay on a 20x4 glass", {replay, "--size", "20x4", status}, Input::none, none, Output::captured, 0,
         status_expected, "", ""},
        {"replay on a 20x4 glass, the size after the trace", {replay, status, "--size=20x4"}, Input::none, none,
         Output::captured, 0, status_expected, "", ""},
        {"replay on 16x2 said outright", {replay, "--size", "16x2", small}, Input::none, none, Output::captured, 0,
         expected, "", ""},
        {"replay on a size no controller drives", {replay, "--size", "20x3", small}, Input::none, none,
         Output::captured, 2, "", "lcd-replay: 20x3" + not_a_size, ""},
        {"replay with a size that is not one", {replay, "--size=big", small}, Input::none, none, Output::captured, 2,
         "", "lcd-replay: big" + not_a_size, ""},
        {"replay with --size and nothing after it", {replay, small, "--size"}, Input::none, none, Output::captured, 2,
         "", "lcd-replay: --size: needs a size, such as 20x4\n", ""},
        {"png of a file", {png, picture, small}, Input::none, none, Output::captured, 0, "", "", picture},
        {"png of standard input", {png, picture}, Input::file, small, Output::captured, 0, "", "", picture},
        {"png of a malformed line", {png, picture, malformed}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + malformed + not_a_report, ""},
        {"png of a missing file", {png, picture, missing}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + missing + ": cannot open: No such file or directory\n", ""},
        {"png of a folder", {png, picture, folder}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + folder + ": line 1: cannot read: Is a directory\n", ""},
        {"png onto a full device", {png, "/dev/full", small}, Input::none, none, Output::captured, 1, "",
         "lcd-png: /dev/full: cannot write: No space left on device\n", ""},
        {"png into a missing folder", {png, no_folder_picture, small}, Input::none, none, Output::captured, 1, "",
         "lcd-png: " + no_folder_picture + ": cannot write: No such file or directory\n", ""},
        {"png without a picture", {png}, Input::none, none, Output::captured, 2, "",
         "usage: lcd-png [--size COLUMNSxLINES] OUTPUT.png [TRACE | -]\n", ""},
        {"png on a 20x4 glass", {png, "--size", "20x4", picture, status}, Input::none, none, Output::captured, 0, "",
         "", picture},
        {"png on a size no controller drives", {png, "--size", "41x2", picture, small}, Input::none, none,
         Output::captured, 2, "", "lcd-png: 41x2" + not_a_size, ""},
    };
    // The checks are EXPECT, so one failing case does not stop those after it, and the trace adds
    // the name of the case to each message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture from an earlier case would otherwise satisfy the check below. Removing a file
        // that is not there is no error.
        fs::remove(picture);
        const Result result = run(c.arguments, c.input, c.input_file, c.output, folder_);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // Works both ways: a successful lcd-png run must leave the picture, and a failed one must
        // not leave even a partial file at that path.
        EXPECT_EQ(fs::exists(picture), !c.picture_left.empty());
    }
}

}  // namespace
