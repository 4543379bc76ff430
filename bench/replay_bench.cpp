// lcd-replay over traces of 10^3 and 10^6 reports: reports per second of the tool's own CPU
// time, and its own peak resident memory, which must not grow with the trace's length.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A panel session over and over: the instruction image, a clear, the data image and a
// line of characters, each report as the virtual board's trace writes it. Made afresh once
// per run of the program, in the build folder.
fs::path make_trace(long reports) {
    const fs::path path = fs::path(TRACE_FOLDER) / ("trace-" + std::to_string(reports) + ".txt");
    static std::set<long> made;
    if (!made.insert(reports).second) {
        return path;
    }
    std::ofstream out(path);
    constexpr int cycle = 40;
    char line[64];
    for (long report = 0; report < reports; ++report) {
        const long step = report % cycle;
        const unsigned command = step == 0 || step == 2 ? 0x02 : 0x13;
        const unsigned value = step == 0 ? 0x08 : step == 1 ? 0x01 : step == 2 ? 0x09 : 0x41 + step % 26;
        std::snprintf(line, sizeof line, "00 %02X %02X 00 00 00 00 00 00  # t=%ld.000\n", command, value, report);
        out << line;
    }
    return path;
}

struct ChildRun {
    bool ok = false;
    double cpu_seconds = 0;
    long peak_kib = 0;
};

// The child's own peak resident memory, VmHWM of its memory after exec. Its rusage maxrss
// cannot tell it: the kernel keeps there the peak of the memory the child replaced at exec
// too, which for a child made by fork or vfork is this process's, many times the tool's.
long peak_after_exec(pid_t child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// Runs lcd-replay on the trace, output to /dev/null, traced so that it stops once on its
// way out, while its memory is still there to be read.
ChildRun run_replay(const fs::path& trace) {
    std::string program = LCD_REPLAY;
    std::string argument = trace.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    ChildRun run;
    const pid_t child = fork();
    if (child < 0) {
        return run;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        execve(program.c_str(), argv, environ);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // The first stop is at exec; from there on, a stop just before the exit.
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return run;
    }
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    for (;;) {
        if (wait4(child, &status, 0, &usage) != child) {
            return run;
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.peak_kib = peak_after_exec(child);
        } else {
            signal = WSTOPSIG(status);  // a signal for the tool: it gets it as it would untraced
        }
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.peak_kib > 0;
    run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

void lcd_replay_trace(benchmark::State& state) {
    const long reports = state.range(0);
    const fs::path trace = make_trace(reports);
    long peak_kib = 0;
    for (auto _ : state) {
        const ChildRun run = run_replay(trace);
        if (!run.ok) {
            state.SkipWithError("lcd-replay failed");
            break;
        }
        state.SetIterationTime(run.cpu_seconds);
        peak_kib = std::max(peak_kib, run.peak_kib);
    }
    state.counters["reports_per_s"] = benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_kib"] = static_cast<double>(peak_kib);
}
BENCHMARK(lcd_replay_trace)->Arg(1'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
