#include "status_display.h"

#include <array>

#include "panel_driver.h"
#include "supported_boards.h"
#include "tessel.h"

namespace morvel::smartie {
namespace {

constexpr std::int32_t control_port = 1;

}  // namespace

bool StatusDisplay::start(panel::Geometry geometry, const DisplayParameters& parameters, StartText& text) {
    stop();
    if (!panel::is_supported(geometry)) {
        text.append("the panel cannot be ", decimal(static_cast<std::uint64_t>(geometry.columns)), "x",
                    decimal(static_cast<std::uint64_t>(geometry.lines)), ": it is ", panel::supported_sizes);
        return false;
    }
    parameters_ = parameters;
    claimed_.choose(parameters_.row, parameters_.path_text());
    // A new bus: the port's control lines unknown, the row the one claimed.
    display_.emplace(geometry, *this, panel::PanelBus(parameters.row), panel::PanelState::unknown);
    column_ = 0;
    line_ = 0;
    if (look_now() == Look::busy) {
        text.append("the USB-IO board is in use by another program (morvel-lcd, or another LCD Smartie)");
        stop();
        return false;
    }
    if (!present_) {
        // The flush after the search has found it starts the panel.
        display_->forget_panel();
        system_.search->begin(retry_ms, retry_ms);
    }
    text.append("MORVEL panel ", decimal(static_cast<std::uint64_t>(geometry.columns)), "x",
                decimal(static_cast<std::uint64_t>(geometry.lines)),
                present_ ? " on its USB-IO board" : ", waiting for its USB-IO board");
    return true;
}

void StatusDisplay::stop() {
    if (!display_) {
        return;
    }
    display_.reset();
    system_.search->cancel();
    uio_free(0, 0, 0, 0);
    lock_.release();
    present_ = false;
}

StatusDisplay::Look StatusDisplay::look_now() {
    system_.search->cancel();
    if (uio_find(0, 0, 0, 0) != 0) {
        return Look::absent;
    }
    return claim(-uio_getdevs(0, 0, 0, 0), display_->bus());
}

// A board named by its path is matched against the system's listing, which is asked only
// once the library has found boards: a look while the board is away is one discovery.
StatusDisplay::Look StatusDisplay::claim(std::int32_t count, panel::PanelBus& bus) {
    board_list::Boards boards;
    boards.listed_count = system_.list_boards ? system_.list_boards(boards.listed, boards.obstacle) : 0;
    boards.rows = count;
    const std::int32_t row = claimed_.row_in(boards);
    if (row < 0) {
        return Look::absent;
    }
    // A board another program holds is not taken: the choice stays as it was.
    if (lock_.acquire(board_list::lock_target(boards, row).path_text(), 0) == board_lock::Taken::busy) {
        return Look::busy;
    }
    claimed_.take(boards, row);
    bus.address_row(row);
    bus.select_row();
    present_ = true;
    // Found again, it may have been powered off meanwhile: its port's lines are unknown.
    bus.control_image = panel::no_control_image;
    last_write_ = system_.milliseconds_now();
    return Look::found;
}

// Asked by the flush while the board is away: true once the search has found boards and
// this one could be claimed; else the search goes on (or looks again a retry interval on,
// when the board was found but is not ours to take).
bool StatusDisplay::reconnect(panel::PanelBus& bus) {
    if (present_) {
        return true;
    }
    std::int32_t rows = 0;
    if (system_.search->found(rows) && claim(rows, bus) == Look::found) {
        return true;
    }
    system_.search->begin(retry_ms, retry_ms);
    return false;
}

// The board stopped taking writes: its lock goes (another program may have it meanwhile),
// and the search looks for it a retry interval from now.
void StatusDisplay::lose() {
    if (!present_) {
        return;
    }
    present_ = false;
    lock_.release();
    system_.search->begin(retry_ms, retry_ms);
}

void StatusDisplay::flush() {
    if (!display_->flush()) {
        lose();
        return;
    }
    if (display_->planned_reports() > 0) {
        last_write_ = system_.milliseconds_now();
    }
}

void StatusDisplay::move_to(int x, int y) {
    column_ = x - 1;
    line_ = y - 1;
}

void StatusDisplay::write(const char* codes) {
    if (!display_ || codes == nullptr) {
        return;
    }
    std::size_t length = 0;
    while (codes[length] != '\0' && length < panel::max_cells) {
        ++length;
    }
    display_->write(column_, line_, std::string_view(codes, length));
    flush();
}

void StatusDisplay::define_character(int slot, const std::uint8_t* rows) {
    if (!display_ || rows == nullptr || slot < 1 || slot > panel::custom_slots) {
        return;
    }
    panel::GlyphRows glyph{};
    for (int row = 0; row < panel::glyph_rows; ++row) {
        glyph[static_cast<std::size_t>(row)] = rows[row];
    }
    display_->define_character(slot - 1, glyph);
    flush();
}

void StatusDisplay::poll() {
    if (!display_) {
        return;
    }
    if (!present_) {
        flush();
        return;
    }
    const std::uint64_t now = system_.milliseconds_now();
    if (now - last_write_ < probe_ms) {
        return;
    }
    last_write_ = now;
    panel::PanelBus& bus = display_->bus();
    bus.forget_failure();
    bus.select_row();
    if (bus.control_image == panel::no_control_image) {
        panel::lcd_control_idle(bus);
    } else {
        bus.out(control_port, bus.control_image, 0);
    }
    if (bus.failed()) {
        bus.forget_failure();
        lose();
        display_->forget_panel();
    }
}

// The host's resume comes once, like its Init: the board is looked for at once.
void StatusDisplay::resumed() {
    if (!display_) {
        return;
    }
    present_ = false;
    lock_.release();
    display_->forget_panel();
    if (look_now() != Look::found) {
        system_.search->begin(retry_ms, retry_ms);
    }
    flush();
}

}  // namespace morvel::smartie
