// The panel as the status-display host drives it: whole lines at a position, custom
// characters, a poll every quarter second, and no call that waits for the board. Over the
// panel layer's display (the frame, the minimal flush, the panel's start after a return)
// and the library's calls; while the board is away it is looked for once a second away
// from the host's thread, and while it is in hand it is held with the board lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "board_list.h"
#include "board_lock.h"
#include "board_search.h"
#include "bounded_text.h"
#include "display_parameters.h"
#include "panel_display.h"
#include "taken_board.h"

namespace morvel::smartie {

inline constexpr std::uint64_t retry_ms = 1000;
// With nothing written for this long, a poll rewrites the port's control image (which
// changes nothing on the board) so that a board pulled out, or pulled and plugged back,
// is noticed on a screen that does not change.
inline constexpr std::uint64_t probe_ms = 1000;

// What the display takes from the system: the boards' paths (for the board lock), a
// steady clock, and the search for a board that went away.
struct DisplaySystem {
    board_list::Lister list_boards = nullptr;
    std::uint64_t (*milliseconds_now)() = nullptr;
    BoardSearch* search = nullptr;
};

using StartText = BoundedText<400>;

class StatusDisplay final : public panel::BoardLink {
public:
    explicit StatusDisplay(DisplaySystem system) : system_(system) {}

    // False, with the reason in `text`, for a size the panel cannot show, parameters it
    // cannot read, or a board another program holds. A board not attached yet is no
    // failure: the panel comes within a second of its arrival.
    bool start(panel::Geometry geometry, const DisplayParameters& parameters, StartText& text);
    // The panel stays as it was last written; the board and its lock are let go.
    void stop();
    bool started() const { return display_.has_value(); }

    // 1-based, as the host counts.
    void move_to(int x, int y);
    // Panel codes up to the first zero byte, from the position on, clipped to the line.
    void write(const char* codes);
    // slot 1 to 8; the low five bits of each row.
    void define_character(int slot, const std::uint8_t* rows);
    // The host's quarter-second poll: the look for an away board, the probe of a still one.
    void poll();
    // After the system's resume: the board may have lost its power meanwhile.
    void resumed();

    bool present() const { return present_; }
    bool reconnect(panel::PanelBus& bus) override;

private:
    enum class Look { found, absent, busy };
    // The library's discovery in the caller's thread, then the board claimed.
    Look look_now();
    // The board chosen among the library's rows, its lock taken at once or not at all,
    // and the bus pointed at its row.
    Look claim(std::int32_t rows, panel::PanelBus& bus);
    void lose();
    void flush();

    DisplaySystem system_;
    DisplayParameters parameters_;
    std::optional<panel::Display> display_;
    board_lock::BoardLock lock_;
    // The board= choice at first; once a board was taken, that board alone.
    board_list::TakenBoard claimed_;
    bool present_ = false;
    std::uint64_t last_write_ = 0;
    int column_ = 0;
    int line_ = 0;
};

}  // namespace morvel::smartie
