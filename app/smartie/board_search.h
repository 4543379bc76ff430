// The look for a board that went away, off the host's thread: the library's discovery
// walks every HID device of the system, which takes milliseconds on its own, and the host
// freezes its window for as long as a call lasts. The search runs only while the display
// makes no call of the library itself, and hands the library back when it ends.
#pragma once

#include <cstdint>

namespace morvel::smartie {

class BoardSearch {
public:
    // Begins looking after_ms from now, then once every retry_ms, until the library's
    // table holds at least one board; a search under way goes on as it is.
    virtual void begin(std::uint32_t after_ms, std::uint32_t retry_ms) = 0;
    // True once a search has found boards and ended: `rows` is the library's count, and
    // its calls are the caller's again. False while it looks, or when none was begun.
    virtual bool found(std::int32_t& rows) = 0;
    // Ends a search under way, waiting for a discovery in progress to finish.
    virtual void cancel() = 0;

protected:
    ~BoardSearch() = default;
};

}  // namespace morvel::smartie
