#include "lcdd_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "started_program.h"

namespace lcdd_test {
namespace {

// A port the system just handed out and took back: free unless another test takes it in
// the moment between; LCDd then fails to start and the test says so.
int free_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port");
    }
    ::close(probe);
    return ntohs(address.sin_port);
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

Child::Child(const std::vector<std::string>& argv, const std::string& output_file, bool input) {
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

// The input goes first, the program (ended, if still running) after.
Child::~Child() {
    close_input();
}

}  // namespace lcdd_test
