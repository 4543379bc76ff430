// The far side of an interface that answers with replies it queues: the host reads them
// oldest first, and without one a read fails, since nothing here can block. The emulated
// board and the tests' own devices are made this way.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "simulated_bus.h"

namespace sim {

class QueuedReplies : public ReportEndpoint {
public:
    std::optional<std::vector<std::uint8_t>> next_input_report() final {
        if (replies_.empty()) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> report = std::move(replies_.front());
        replies_.pop_front();
        return report;
    }

protected:
    void queue_reply(std::vector<std::uint8_t> report) { replies_.push_back(std::move(report)); }

private:
    std::deque<std::vector<std::uint8_t>> replies_;
};

}  // namespace sim
