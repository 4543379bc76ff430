/*
 * Speaks a newline-ended line protocol with a server on the loopback address. The constructor
 * retries until a connection stands; each request then sends one line and reads lines until one is
 * not a notice. Bytes received past a line's end stay in pending_ for the next read, so answers
 * are matched to requests by order alone. Failures to connect, send or receive are thrown as
 * std::runtime_error.
 */
#include "lcdd_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "lcdd_server.h"

namespace lcdd_test {

LcddClient::LcddClient(int port, std::chrono::milliseconds wait) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = eventually(
        [&] {
            // Each attempt uses a new socket, because POSIX leaves a socket's state unspecified
            // after a failed connect. Closing the old one keeps the retries from piling up
            // descriptors.
            if (socket_ >= 0) {
                ::close(socket_);
            }
            socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
            return ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        },
        wait);
    if (!connected) {
        throw std::runtime_error("LCDd does not listen on port " + std::to_string(port));
    }
}

LcddClient::~LcddClient() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::string LcddClient::next_line() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Buffered bytes come first: one recv may bring several lines, and polling before looking
        // here could wait for a line already read.
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{socket_, POLLIN, 0};
        // The ten seconds cover the whole line, however many pieces it comes in. The <= 0 test
        // also keeps a negative timeout from poll, which would wait without end.
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            throw std::runtime_error("LCDd did not answer");
        }
        char buffer[512];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            throw std::runtime_error("LCDd closed the connection");
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string LcddClient::request(const std::string& line) {
    const std::string sent = line + "\n";
    // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that would
    // end the test process. A partial send counts as a failure.
    if (::send(socket_, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size())) {
        throw std::runtime_error("cannot send to LCDd");
    }
    for (;;) {
        std::string answer = next_line();
        if (answer.rfind("listen ", 0) != 0 && answer.rfind("ignore ", 0) != 0) {
            return answer;
        }
    }
}

}  // namespace lcdd_test
