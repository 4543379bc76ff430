// lcd-replay over traces of 10^3 and 10^6 reports: reports per second of the tool's own CPU
// time, and its peak resident memory, which must not grow with the trace's length.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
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

ChildRun run_replay(const fs::path& trace) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = LCD_REPLAY;
    std::string argument = trace.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    ChildRun run;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run.peak_kib = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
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
