#include "lcdd_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "started_program.h"

namespace lcdd_test {
namespace {

bool can_bind(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return bound;
}

// A port for LCDd, free when looked at, drawn below the system's ephemeral range: a port
// the system hands out for a bind to port 0 may be given to another program's outgoing
// connection (a test's client, lcdproc) before LCDd binds it, and LCDd then ends with
// "cannot bind to port ... Address already in use". Two tests drawing the same port at
// the same moment is the one chance left.
int free_port() {
    int ephemeral_low = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral_low;
    constexpr int lowest = 10000;
    if (ephemeral_low <= lowest + 1000) {
        throw std::runtime_error("the ephemeral port range starts too low for the LCDd tests");
    }
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> ports(lowest, ephemeral_low - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = ports(pick);
        if (can_bind(port)) {
            return port;
        }
    }
    throw std::runtime_error("no free port");
}

std::string current_user() {
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry == nullptr) {
        throw std::runtime_error("the test's user has no name");
    }
    return entry->pw_name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A child's output file, emptied and open for writing; closed on exec but for the
// descriptor the child duplicates it to.
int fresh_output(const std::string& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        throw std::runtime_error("cannot write " + path);
    }
    return file;
}

}  // namespace

std::string lcdd_home() {
    if (const char* home = std::getenv("MORVEL_LCDD_HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    return MORVEL_LCDD_HOME;
}

LcddServer::LcddServer(std::string folder, const ServerOptions& options) : folder_(std::move(folder)), port_(free_port()) {
    const std::string home = lcdd_home();
    const std::string server = home + "/usr/sbin/LCDd";
    if (::access(server.c_str(), X_OK) != 0) {
        throw std::runtime_error(server + " is missing: run scripts/setup");
    }
    const std::string driver_path =
        options.driver == "morvel" ? std::string(MORVEL_MODULE_DIR) : home + "/usr/lib/x86_64-linux-gnu/lcdproc";
    const std::string config = folder_ + "/LCDd.conf";
    {
        std::ofstream out(config);
        out << "[server]\nDriverPath=" << driver_path << "/\nDriver=" << options.driver << "\n";
        for (const auto& [name, keys] : options.more_drivers) {
            out << "Driver=" << name << "\n";
        }
        out << "Bind=127.0.0.1\nPort=" << port_ << "\nReportToSyslog=no\nReportLevel=5\nServerScreen=no\nForeground=yes\nUser="
            << (options.user.empty() ? current_user() : options.user) << "\n[" << options.driver << "]\n";
        for (const auto& [key, value] : options.driver_keys) {
            out << key << "=" << value << "\n";
        }
        for (const auto& [name, keys] : options.more_drivers) {
            out << "[" << name << "]\n";
            for (const auto& [key, value] : keys) {
                out << key << "=" << value << "\n";
            }
        }
        if (!out) {
            throw std::runtime_error("cannot write " + config);
        }
    }
    // Emptied here, before the child runs: a log still holding an earlier run's lines
    // would answer the test's waits for a server that has not started yet.
    const int out = fresh_output(folder_ + "/stdout");
    const int err = fresh_output(folder_ + "/stderr");
    // A file is block-buffered and no signal flushes it: the frames need line buffering.
    program_ = mocked::StartedProgram({"stdbuf", "-oL", server, "-c", config, "-f"}, {.output = out, .error = err});
    const int error = errno;
    ::close(out);
    ::close(err);
    if (!program_.started()) {
        throw std::runtime_error("cannot start " + server + ": " + std::strerror(error));
    }
}

std::string LcddServer::output() const {
    return read_file(folder_ + "/stdout");
}

std::string LcddServer::log() const {
    return read_file(folder_ + "/stderr");
}

std::optional<int> LcddServer::exit_status(std::chrono::milliseconds wait) {
    return program_.exit_status(wait);
}

int LcddServer::stop() {
    return program_.end();
}

Child::Child(const std::vector<std::string>& argv, const std::string& output_file, bool input)
    : output_file_(output_file) {
    int pipe_ends[2] = {-1, -1};
    if (input && ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int out = fresh_output(output_file);
    program_ = mocked::StartedProgram(argv, {.input = input ? pipe_ends[0] : mocked::null_device, .output = out, .error = out});
    const int error = errno;
    ::close(out);
    if (input) {
        ::close(pipe_ends[0]);
        input_ = pipe_ends[1];
    }
    if (!program_.started()) {
        close_input();
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(error));
    }
}

void Child::write_input(const std::string& bytes) {
    if (::write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write to the program");
    }
}

void Child::close_input() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

std::optional<int> Child::exit_status(std::chrono::milliseconds wait) {
    return program_.exit_status(wait);
}

std::string Child::output() const {
    return read_file(output_file_);
}

// The input goes first, the program (ended, if still running) after.
Child::~Child() {
    close_input();
}

}  // namespace lcdd_test
