// A client of LCDd's line protocol over TCP, for the tests: each request's answer, with
// the server's own notices (listen, ignore) set aside.
#pragma once

#include <chrono>
#include <string>

namespace lcdd_test {

class LcddClient {
public:
    // Connects to 127.0.0.1:port, trying until LCDd listens or the wait is over.
    LcddClient(int port, std::chrono::milliseconds wait = std::chrono::seconds(10));
    ~LcddClient();
    LcddClient(const LcddClient&) = delete;
    LcddClient& operator=(const LcddClient&) = delete;

    // Sends one line (bytes as given) and returns the answer line, without its newline.
    std::string request(const std::string& line);

private:
    std::string next_line();

    int socket_ = -1;
    std::string pending_;
};

}  // namespace lcdd_test
