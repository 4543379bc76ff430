// morvel._core: the panel layer (app/panel/) and morvel-lcd's board session for Python.
// The frame, the minimal flush, recovery and the character map are the C++ layer's; this
// file only moves Python's arguments in and the layer's answers out.
#include <pybind11/pybind11.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_session.h"
#include "panel_display.h"
#include "panel_geometry.h"
#include "panel_text.h"
#include "panel_wait.h"
#include "unopenable_board.h"

namespace py = pybind11;
using namespace morvel;

namespace {

// The module's init function fills these four before any Panel can be made. Each keeps its own
// reference to its type, so raise() still works if Python code deletes the name from the module.
PyObject* error_type = nullptr;
PyObject* no_board_type = nullptr;
PyObject* board_busy_type = nullptr;
PyObject* write_failed_type = nullptr;

// Sets the Python error and then throws, so C++ unwinding runs the destructors before pybind11
// hands the error to the caller. The message is copied into a std::string because a string_view
// need not end in the zero that PyErr_SetString relies on.
[[noreturn]] void raise(PyObject* type, std::string_view message) {
    PyErr_SetString(type, std::string(message).c_str());
    throw py::error_already_set();
}

// morvel-lcd's words for a failed write, the system's reason included.
[[noreturn]] void raise_write_failed(const panel::PanelBus& bus) {
    raise(write_failed_type, std::string(board_list::write_failed(bus.failure()).view()) + "; was it unplugged?");
}

// morvel-lcd's messages for the board, without its name: the text of an exception.
class Messages final : public lcd_tool::Output {
public:
    void out(std::string_view) override {}
    // The session says all it has to say in messages.
    void err(std::string_view) override {}

    // The messages' words joined with "; ".
    void message(std::initializer_list<std::string_view> parts) override {
        // The parts of one call are run together with nothing between them; the "; " goes between
        // calls. Calls with {"a ", "b"} and then {"c"} leave "a b; c". A call whose parts are all
        // empty adds no separator.
        std::string words;
        for (const std::string_view part : parts) {
            words.append(part);
        }
        if (!words.empty()) {
            sentence_.append(sentence_.empty() ? "" : "; ").append(words);
        }
    }

    const std::string& sentence() const { return sentence_; }

private:
    // Grows for as long as the session lives and is never cleared. Panel's constructor reads it
    // after a failed open, when it holds what that open had to say.
    std::string sentence_;
};

// The board session asks for the parts of morvel-lcd's system it does not use here.
class NoLines final : public panel_script::LineSource {
public:
    panel::PanelText line_text(std::int16_t) override { return {}; }
};

class NoInput final : public lcd_tool::Input {
public:
    std::ptrdiff_t read(std::span<char>) override { return 0; }
    bool wait(std::uint32_t) override { return true; }
};

// One board taken for one panel: found, locked, found again after a failed write.
struct Session {
    // The order of these members matters. They are built from the top down: system is given lines
    // and input, and board is given system and messages, so each must come after what it is given.
    // Destruction runs the other way and takes board down first.
    NoLines lines;
    NoInput input;
    Messages messages;
    lcd_tool::System system{lines, board_list::find_in_two_walks, nullptr, input, panel::clock_ms};
    lcd_tool::BoardSession board{system, messages};
};

struct CursorName {
    std::string_view name;
    panel::Cursor cursor;
};
// Read in both directions: cursor_mode looks up the name, set_cursor_mode the cursor. A new row
// also needs a change to the error text in set_cursor_mode, which spells the names out by hand.
constexpr CursorName cursor_names[] = {
    {"hide", panel::Cursor::off},
    {"line", panel::Cursor::underline},
    {"blink", panel::Cursor::block},
};

std::string size_text(panel::Geometry geometry) {
    return std::to_string(geometry.columns) + "x" + std::to_string(geometry.lines);
}

// What write_string puts on the panel: a code, or a move of the cursor.
constexpr int next_line = -1;
// Both moves are negative so that they cannot meet a code, which is 0 to 255 in the list of steps.
constexpr int line_start = -2;

// Whether a byte of the text's UTF-8 is one the panel takes apart from the character map:
// the custom characters "\x00" to "\x07", "\n" and "\r".
bool own_byte(char byte) {
    // Where char is signed, the bytes of a multibyte UTF-8 character are negative, and without the
    // test for >= 0 they would pass as custom characters. All the bytes accepted here are ASCII,
    // so cutting the text at one never splits a character.
    return (byte >= 0 && byte < panel::custom_slots) || byte == '\n' || byte == '\r';
}

// Counts the bytes that start a character by leaving out continuation bytes, whose top two bits
// are 10. "aé" is 61 C3 A9: 61 and C3 count, A9 & C0 is 80 and does not, which gives 2.
std::size_t characters_in(std::string_view utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<std::uint8_t>(byte) & 0xC0) != 0x80;
    }
    return count;
}

// With errors="replace" the "?" in the text is the whole answer, so the reports of single
// characters are dropped.
class QuietSink final : public panel_text::ProblemSink {
public:
    void problem(const panel_text::Conversion&) override {}
};

// The text as codes and moves, through the panel's character map; strict raises
// ValueError at the first character the panel lacks, with nothing shown.
std::vector<int> text_steps(std::string text, bool strict) {
    std::vector<int> steps;
    steps.reserve(text.size());
    std::size_t start = 0;
    std::size_t characters_before = 0;  // counted before each piece is converted in place
    // Each pass converts the run up to the next own byte, then adds that byte as a step of its
    // own. "Hi\nA" gives the codes of "Hi", next_line, then the code of "A". The loop ends at the
    // break below: an empty text, or one that ends in "\n", gets a last pass with an empty run.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !own_byte(text[end])) {
            ++end;
        }
        if (end > start) {
            const std::span<char> piece(text.data() + start, end - start);
            const std::size_t piece_characters = characters_in(std::string_view(piece.data(), piece.size()));
            std::string_view codes;
            if (strict) {
                panel_text::Conversion conversion = panel_text::to_panel_codes(piece);
                if (!conversion.ok()) {
                    // The conversion saw this piece alone, so its position is moved on by the
                    // characters before it. In "AB\ncd" the second piece adds 3: two letters and
                    // the newline, which was counted although it was never converted.
                    conversion.position += characters_before;
                    raise(PyExc_ValueError, panel_text::describe_problem(conversion).view());
                }
                codes = conversion.codes;
            } else {
                QuietSink quiet;
                codes = panel_text::to_panel_codes_or(piece, '?', quiet);
            }
            for (const char code : codes) {
                // The cast keeps codes above 0x7F positive. As a signed char, 0xFF would become -1
                // and 0xFE would become -2, and write_string would take them for next_line and
                // line_start.
                steps.push_back(static_cast<std::uint8_t>(code));
            }
            characters_before += piece_characters;
        }
        if (end == text.size()) {
            break;
        }
        const char own = text[end];
        // A custom character's byte, 0 to 7, is already its code and goes in unchanged.
        steps.push_back(own == '\n' ? next_line : own == '\r' ? line_start : own);
        ++characters_before;
        start = end + 1;
    }
    return steps;
}

// A frame, a cursor and the board they are shown on. Each method that changes the frame or the
// cursor first passes open_display(), which raises once the panel is closed, then checks its
// arguments, and ends in changed(), which places the cursor and perhaps flushes. Since the checks
// come before the change, a rejected argument leaves frame and cursor as they were.
class Panel {
public:
    Panel(const std::string& size, const py::object& board, bool init, double wait, bool auto_flush)
        : auto_flush_(auto_flush) {
        // All arguments are checked before the session is made, so a bad one raises without a
        // search for the board or a wait for its lock.
        if (!panel::parse_geometry(size, geometry_)) {
            raise(PyExc_ValueError, "size=" + size + ": " + std::string(panel::not_a_size) +
                                        std::string(panel::supported_sizes));
        }
        // Written as !(wait >= 0.0) so that NaN, which fails every comparison, is rejected too.
        // The upper limit comes to 86400000 ms, which fits the 32-bit count passed to open.
        if (!(wait >= 0.0) || wait > 86400.0) {
            raise(PyExc_ValueError, "wait must be a number of seconds from 0 to 86400");
        }
        lcd_tool::BoardChoice choice;
        std::string path;
        if (py::isinstance<py::str>(board)) {
            path = board.cast<std::string>();
            if (path.empty()) {
                raise(PyExc_ValueError, "board must be a row from 0 or a device path, not an empty path");
            }
            choice.path = path;
        } else if (py::isinstance<py::int_>(board) && !py::isinstance<py::bool_>(board)) {
            // In Python bool is a subclass of int, so without the test above board=True would mean
            // row 1. The row is read as a long long and narrowed after the range check, so a large
            // number is refused and not cut down to some other row.
            const long long row = board.cast<long long>();
            if (row < 0 || row > INT32_MAX) {
                raise(PyExc_ValueError, "board must be a row from 0 or a device path, not " + std::to_string(row));
            }
            choice.row = static_cast<std::int32_t>(row);
        } else {
            raise(PyExc_TypeError, "board must be an int (a row of morvel.boards()) or a str (a device path)");
        }
        session_ = std::make_unique<Session>();
        // Seconds become whole milliseconds, rounded to the nearest: 5.0 is 5000 and 0.0004 is 0.
        const int opened = session_->board.open(choice, static_cast<std::uint32_t>(std::lround(wait * 1000.0)));
        if (opened != lcd_tool::shown) {
            // The text is what Messages gathered during open. raise() copies it before the
            // unwinding destroys session_ and the string with it.
            raise(opened == lcd_tool::board_in_use ? board_busy_type : no_board_type, session_->messages.sentence());
        }
        display_.emplace(geometry_, session_->board, panel::PanelBus(session_->board.row()),
                         init ? panel::PanelState::unknown : panel::PanelState::started);
        // With init false nothing is sent here, even when auto_flush is on; the first change or
        // flush() does that. With init true a failed first flush makes the constructor raise, so
        // Python gets no half-started Panel.
        if (init && !display_->flush()) {
            raise_write_failed(display_->bus());
        }
    }

    void close() {
        // display_ was built on session_->board, so it has to go before the session. A second
        // close() finds both empty and does nothing.
        display_.reset();
        session_.reset();
    }
    bool closed() const { return !display_; }

    void write_string(const py::str& text, const std::string& errors) {
        panel::Display& display = open_display();
        Py_ssize_t length = 0;
        // The buffer belongs to the Python str, which caches it, so it is copied below before
        // text_steps converts it in place. The length is needed because "\x00" is a character
        // here, custom character 0, and a search for the terminating zero would stop at it.
        const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &length);
        if (utf8 == nullptr) {
            throw py::error_already_set();  // UnicodeEncodeError, a ValueError: a lone surrogate
        }
        if (errors != "strict" && errors != "replace") {
            raise(PyExc_ValueError, "errors must be \"strict\" or \"replace\", not \"" + errors + "\"");
        }
        // The whole text becomes steps before the first put, so a ValueError for its last
        // character still leaves the frame and the cursor untouched.
        for (const int step : text_steps(std::string(utf8, static_cast<std::size_t>(length)), errors == "strict")) {
            if (step == next_line) {
                column_ = 0;
                row_ = (row_ + 1) % geometry_.lines;
                continue;
            }
            if (step == line_start) {
                column_ = 0;
                continue;
            }
            display.put(column_, row_, static_cast<std::uint8_t>(step));
            // The cursor wraps as soon as the last column is filled, not at the next character. On
            // a 16x2 panel, 16 characters from (0, 0) leave it at (1, 0), and a "\n" right after
            // them moves it on to (0, 0).
            if (++column_ == geometry_.columns) {
                column_ = 0;
                row_ = (row_ + 1) % geometry_.lines;
            }
        }
        // Called once for the whole text, so with auto_flush a string costs one flush and not one
        // for each character.
        changed();
    }

    // Python sees (row, column), while put, wanted, hbar and vbar of the display take the column
    // first. This getter reads the panel's own fields and so still answers after close().
    py::tuple cursor_pos() const { return py::make_tuple(row_, column_); }
    void set_cursor_pos(const py::object& position) {
        open_display();
        // cell() raises for a bad position before either field is assigned, so the cursor never
        // moves halfway.
        const auto [row, column] = cell(position, "cursor_pos");
        row_ = row;
        column_ = column;
        changed();
    }

    std::string cursor_mode() const {
        for (const CursorName& name : cursor_names) {
            if (name.cursor == cursor_) {
                return std::string(name.name);
            }
        }
        // The loop finds every value cursor_ can hold, because set_cursor_mode stores values from
        // the same table and the starting value is in it too.
        return "hide";
    }
    void set_cursor_mode(const std::string& mode) {
        open_display();
        for (const CursorName& name : cursor_names) {
            if (name.name == mode) {
                cursor_ = name.cursor;
                changed();
                return;
            }
        }
        raise(PyExc_ValueError, "cursor_mode must be \"hide\", \"line\" or \"blink\", not \"" + mode + "\"");
    }

    void clear() {
        open_display().clear();
        row_ = 0;
        column_ = 0;
        changed();
    }
    void home() {
        // Called for its check alone: changed() uses display_ without looking whether it is there.
        open_display();
        row_ = 0;
        column_ = 0;
        changed();
    }

    void create_char(int slot, const py::object& bitmap) {
        panel::Display& display = open_display();
        if (slot < 0 || slot >= panel::custom_slots) {
            raise(PyExc_ValueError, "slot must be 0 to 7, not " + std::to_string(slot));
        }
        // A str is a sequence as well, so it is named here to get a TypeError whatever its length.
        // A bytes object of length 8 passes, since its items are ints.
        if (py::isinstance<py::str>(bitmap) || !py::isinstance<py::sequence>(bitmap)) {
            raise(PyExc_TypeError, "bitmap must be a sequence of 8 ints, the rows from the top");
        }
        const py::sequence rows = py::reinterpret_borrow<py::sequence>(bitmap);
        if (rows.size() != panel::glyph_rows) {
            raise(PyExc_ValueError, "bitmap must have 8 rows, not " + std::to_string(rows.size()));
        }
        // Filled completely before define_character sees it, so a bad row 7 does not leave a slot
        // with seven new rows.
        panel::GlyphRows glyph{};
        for (std::size_t i = 0; i < glyph.size(); ++i) {
            const py::object row = rows[i];
            if (!py::isinstance<py::int_>(row)) {
                raise(PyExc_TypeError, "bitmap must be a sequence of 8 ints, the rows from the top");
            }
            const long long value = row.cast<long long>();
            // Five dots make five bits: 0b10001, or 17, lights the two outer dots, and 0x1F, or
            // 31, the full row.
            if (value < 0 || value > 0x1F) {
                raise(PyExc_ValueError, "bitmap row " + std::to_string(i) + " must be 0 to 31 (five dots, 0b10000 the "
                                        "leftmost), not " + std::to_string(value));
            }
            glyph[i] = static_cast<std::uint8_t>(value);
        }
        display.define_character(slot, glyph);
        changed();
    }

    void hbar(double fraction, int cells, const py::object& position) { bar(fraction, cells, position, false); }
    void vbar(double fraction, int cells, const py::object& position) { bar(fraction, cells, position, true); }

    // Reports failure by returning false, unlike the flush inside changed(), which raises
    // WriteFailed.
    bool flush() { return open_display().flush(); }
    int planned_reports() { return open_display().planned_reports(); }

    bool auto_flush() const { return auto_flush_; }
    void set_auto_flush(bool on) { auto_flush_ = on; }

    // Reads the cells the display wants shown, so changes not yet flushed are included.
    py::tuple frame() {
        panel::Display& display = open_display();
        py::tuple lines(geometry_.lines);
        for (int line = 0; line < geometry_.lines; ++line) {
            std::string text;
            // Room for one character of UTF-8, at most 4 bytes. It is used again for each cell, so
            // its content is appended to text before the next cell overwrites it.
            std::array<char, 4> room;
            for (int column = 0; column < geometry_.columns; ++column) {
                text.append(panel_text::utf8_of(panel_text::shown_character(display.wanted(column, line)), room));
            }
            // Made from a std::string, whose length goes with it, so a "\x00" in the line does not
            // cut it short.
            lines[line] = py::str(text);
        }
        return lines;
    }

    std::string size() const { return size_text(geometry_); }
    int columns() const { return geometry_.columns; }
    int lines() const { return geometry_.lines; }
    // The check has to come first, as session_ is null after close(). The row is asked of the
    // session each time and not stored, because the board can be found again after a failed write.
    int row() { open_display(); return session_->board.row(); }

private:
    // The one gate to the display for methods that need an open panel. An empty display_ is what
    // closed means; there is no separate flag to keep in step.
    panel::Display& open_display() {
        if (!display_) {
            raise(error_type, "the panel is closed");
        }
        return *display_;
    }
    const panel::Display& open_display() const { return const_cast<Panel*>(this)->open_display(); }

    std::pair<int, int> cell(const py::object& position, std::string_view what) const {
        const std::string frame = " is outside the " + size_text(geometry_) + " panel (rows 0 to " +
                                  std::to_string(geometry_.lines - 1) + ", columns 0 to " +
                                  std::to_string(geometry_.columns - 1) + ")";
        // The order of the tests matters: the type and the length are settled before items 0 and 1
        // are read. Lists are refused, also those with two ints.
        if (!py::isinstance<py::tuple>(position) || py::len(position) != 2 ||
            !py::isinstance<py::int_>(position[py::int_(0)]) || !py::isinstance<py::int_>(position[py::int_(1)])) {
            raise(PyExc_TypeError, std::string(what) + " must be a (row, column) tuple of ints");
        }
        const long long row = position[py::int_(0)].cast<long long>();
        const long long column = position[py::int_(1)].cast<long long>();
        // On a 16x2 panel (2, 0) is refused with "rows 0 to 1, columns 0 to 15". Both values are
        // still long long here, so nothing has been cut off before the comparison.
        if (row < 0 || row >= geometry_.lines || column < 0 || column >= geometry_.columns) {
            raise(PyExc_ValueError, std::string(what) + " (" + std::to_string(row) + ", " + std::to_string(column) +
                                        ")" + frame);
        }
        return {static_cast<int>(row), static_cast<int>(column)};
    }

    void bar(double fraction, int cells, const py::object& position, bool vertical) {
        panel::Display& display = open_display();
        // Stated as what must hold and then negated, so that NaN is refused along with values
        // outside the range.
        if (!(fraction >= 0.0 && fraction <= 1.0)) {
            raise(PyExc_ValueError, "fraction must be from 0.0 to 1.0, not " + py::repr(py::float_(fraction)).cast<std::string>());
        }
        const auto [row, column] = position.is_none() ? std::pair{row_, column_} : cell(position, "pos");
        // The cells left in the bar's direction, its first cell included. A vertical bar grows
        // upwards, so from row 1 it has rows 1 and 0, which is 2; a horizontal one from column 10
        // of 16 has columns 10 to 15, which is 6.
        const int room = vertical ? row + 1 : geometry_.columns - column;
        if (cells < 1 || cells > room) {
            raise(PyExc_ValueError, std::string(vertical ? "vbar" : "hbar") + " of " + std::to_string(cells) +
                                        " cells from (" + std::to_string(row) + ", " + std::to_string(column) +
                                        ") does not fit the " + size_text(geometry_) + " panel: 1 to " +
                                        std::to_string(room) + " cells");
        }
        // The display takes the fraction in whole thousandths: 0.5 becomes 500 and one third
        // becomes 333. The bar does not move the cursor, even when it starts there.
        const int promille = static_cast<int>(std::lround(fraction * 1000.0));
        if (vertical) {
            display.vbar(column, row, cells, promille);
        } else {
            display.hbar(column, row, cells, promille);
        }
        changed();
    }

    // After each change: the cursor where it is now, and the panel shown when auto_flush.
    void changed() {
        // Set before the flush so that the cursor's new place goes out with the change. Callers
        // must have passed open_display(), as display_ is not checked here.
        display_->set_cursor(cursor_, column_, row_);
        if (auto_flush_ && !display_->flush()) {
            // The exception does not undo the change: frame and cursor keep it, and a later flush
            // that succeeds brings it to the panel.
            raise_write_failed(display_->bus());
        }
    }

    panel::Geometry geometry_{};
    // Must stay above display_: members are destroyed from the last to the first, so a Panel
    // dropped without close() also loses its display before the board session under it.
    std::unique_ptr<Session> session_;
    std::optional<panel::Display> display_;
    bool auto_flush_ = true;
    // The cell written next, kept inside the panel by the wrap in write_string and the range check
    // in cell().
    int row_ = 0;
    int column_ = 0;
    panel::Cursor cursor_ = panel::Cursor::off;
};

py::list list_boards() {
    auto boards = std::make_unique<board_list::Boards>();
    board_list::find_in_two_walks(*boards);
    // A negative count means the search itself could not run and raises; a search that found no
    // board has 0 rows and returns an empty list.
    if (boards->rows < 0) {
        raise(error_type, "the system's HID library cannot be used");
    }
    py::list rows;
    for (std::int32_t row = 0; row < boards->rows; ++row) {
        const board_list::ListedBoard* listed = boards->listed_row(row);
        if (listed == nullptr) {
            // A row without a listed board still gets its tuple of six, so an item's index in the
            // list stays equal to its row number, the number Panel takes as board.
            rows.append(py::make_tuple(row, py::none(), py::none(), py::none(), py::none(), py::none()));
            continue;
        }
        rows.append(py::make_tuple(row, listed->vendor_id, listed->product_id, listed->input_length,
                                   listed->output_length,
                                   listed->path_length > 0 ? py::object(py::str(std::string(listed->path_text())))
                                                           : py::object(py::none())));
    }
    return rows;
}

// Creates an exception type and puts it in the module, which takes a reference of its own through
// reinterpret_borrow. The reference from its creation is the one returned, and the globals above
// keep it. The name is qualified with "morvel." so that tracebacks show the package and not _core.
PyObject* new_error(py::module_& module, const char* name, PyObject* base, const char* doc) {
    const std::string qualified = std::string("morvel.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr);
    if (type == nullptr) {
        throw py::error_already_set();
    }
    module.add_object(name, py::reinterpret_borrow<py::object>(type));
    return type;
}

}  // namespace

// Runs when Python imports the extension. The name _core has to match the file name of the built
// module, or the import does not find its init function.
PYBIND11_MODULE(_core, module) {
    module.doc() = "The panel layer of MORVEL, for the morvel package.";
    // Has to come first: the other three take error_type as their base, which lets "except
    // morvel.Error" catch them all. Bad arguments raise Python's own ValueError or TypeError and
    // are not caught that way.
    error_type = new_error(module, "Error", PyExc_Exception, "Every error of the morvel package.");
    no_board_type = new_error(module, "NoBoard", error_type,
                              "No USB-IO board was found, or none at the row or path asked for.");
    board_busy_type = new_error(module, "BoardBusy", error_type,
                                "Another program (morvel-lcd, LCDd, another Panel) held the board for the whole wait.");
    write_failed_type = new_error(module, "WriteFailed", error_type,
                                  "A write did not reach the board; the next flush finds it again.");

    py::class_<Panel>(module, "Panel", R"(A character panel on a USB-IO board, kept as a frame of text.

Panel(size="16x2", board=0, init=True, wait=5.0, auto_flush=True)

size: "columns x lines", 8 to 40 columns of 2 or 4 lines, at most 80 cells.
board: a row of morvel.boards() or a device path such as "/dev/hidraw0".
init: start the panel (and blank it) now; False takes it as already started and
    writes every cell at the first flush.
wait: seconds to wait while another program holds the board (BoardBusy after).
auto_flush: show each change at once; False waits for flush().

The board stays taken (the lock morvel-lcd and LCDd respect) until close(), or the
end of a with block. Only the cells that changed reach the board.)")
        .def(py::init<const std::string&, const py::object&, bool, double, bool>(), py::arg("size") = "16x2",
             py::arg("board") = 0, py::arg("init") = true, py::arg("wait") = 5.0, py::arg("auto_flush") = true)
        .def("close", &Panel::close, "Releases the board; the panel keeps what it shows. Calls after it raise morvel.Error.")
        .def_property_readonly("closed", &Panel::closed, "Whether close() was called.")
        .def("write_string", &Panel::write_string, py::arg("text"), py::arg("errors") = "strict",
             R"(Writes text at the cursor and moves the cursor past it.

Characters go through morvel-lcd's character map (ASCII, halfwidth katakana, the
ROM's symbols such as ° ¥ → α μ Ω 円); "\x00" to "\x07" show the custom characters;
"\n" moves to the start of the next line, "\r" to the start of this one. Text runs
on into the next line at the right edge, and from the last line to the first.
A character the panel lacks raises ValueError with nothing written, or shows "?"
with errors="replace".)")
        .def_property("cursor_pos", &Panel::cursor_pos, &Panel::set_cursor_pos,
                      "The cursor as (row, column), from (0, 0): where write_string writes next.")
        .def_property("cursor_mode", &Panel::cursor_mode, &Panel::set_cursor_mode,
                      "The cursor shown at cursor_pos: \"hide\", \"line\" (underline) or \"blink\" (a blinking block).")
        .def("clear", &Panel::clear, "Blanks the frame and puts the cursor at (0, 0).")
        .def("home", &Panel::home, "Puts the cursor at (0, 0); the frame stays.")
        .def("create_char", &Panel::create_char, py::arg("slot"), py::arg("bitmap"),
             R"(Defines custom character slot (0 to 7), shown by "\x00" to "\x07".

bitmap: 8 rows from the top, each 0 to 31, 0b10000 the leftmost dot. Cells that
show the slot change with it; its rows reach the panel while a cell shows it. Bars
never take a slot defined here.)")
        .def("hbar", &Panel::hbar, py::arg("fraction"), py::arg("cells"), py::arg("pos") = py::none(),
             R"(A bar rightwards over cells cells from pos (row, column; the cursor by default),
lit to fraction (0.0 to 1.0) in fifths of a cell. Only the lit cells are written.)")
        .def("vbar", &Panel::vbar, py::arg("fraction"), py::arg("cells"), py::arg("pos") = py::none(),
             R"(A bar upwards over cells cells from pos (its bottom cell; the cursor by default),
lit to fraction (0.0 to 1.0) in eighths of a cell. Only the lit cells are written.)")
        .def("flush", &Panel::flush, R"(Sends what differs between the frame and the panel.

True when it reached the board. After False (the board pulled out) the next try,
at most once a second (a flush sooner is False and sends nothing), finds the board
again, starts the panel and writes the whole frame.)")
        .def_property_readonly("planned_reports", &Panel::planned_reports,
                               "The reports the latest flush planned for the frame (its start not counted).")
        .def_property("auto_flush", &Panel::auto_flush, &Panel::set_auto_flush,
                      "Whether each change is flushed at once; a failed one raises WriteFailed.")
        .def_property_readonly("frame", &Panel::frame,
                               "The frame as text, one str per line, custom characters as \"\\x00\" to \"\\x07\".")
        .def_property_readonly("size", &Panel::size, "The size, as \"16x2\".")
        .def_property_readonly("columns", &Panel::columns, "Columns per line.")
        .def_property_readonly("lines", &Panel::lines, "Lines of the panel.")
        .def_property_readonly("row", &Panel::row, "The board's row among morvel.boards() now.");
    module.def("list_boards", &list_boards);
}
