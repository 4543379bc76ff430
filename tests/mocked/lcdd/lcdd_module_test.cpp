// morvel.so in Debian's LCDd, with the emulated board behind a mocked hidraw node. The
// same client commands go to LCDd with this module and to LCDd with its own text driver;
// the emulated panel must show the text driver's frame.
//
// Cells the module draws from custom characters (bars, icons) are compared by what they
// mean, since the text driver can only put characters there: a bar's cells on the panel
// must light exactly the bar's length in dots, where the text driver shows the core's
// stand-in; an icon's cell must hold a glyph of the module's drawing (not the core's
// stand-in character), one glyph per icon. Every other cell must hold the same byte.
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "big_digit_reader.h"
#include "case_names.h"
#include "character_rom.h"
#include "hd44780.h"
#include "hd44780_instructions.h"
#include "icon_shapes.h"
#include "lcdd_client.h"
#include "lcdd_server.h"
#include "mocked_hid.h"
#include "module_host.h"
#include "panel_display.h"
#include "lcdd_frames.h"
#include "timed_board.h"
#include "usbio_board.h"

using namespace morvel;

namespace lcdd_test {
namespace {

using namespace std::chrono_literals;

std::string folder_for_test() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

std::string geometry_text(panel::Geometry geometry) {
    return std::to_string(geometry.columns) + "x" + std::to_string(geometry.lines);
}

// The emulated board behind a mocked node, and the frame its panel shows.
class MockedBoard {
public:
    explicit MockedBoard(bool plugged = true) {
        if (plugged) {
            plug();
        }
    }

    // The first time into a port of its own, then back into the same port, powered up afresh.
    int plug() {
        board_ = std::make_shared<sim::UsbIoBoard>();
        node_ = node_ < 0 ? hid_.add({.endpoint = board_}) : hid_.plug_back(node_, {.endpoint = board_});
        return node_;
    }
    // The mocked node as the test's own file system has it (a link to a pseudo-terminal).
    std::string node_file() const { return hid_.root() + mocked::MockedHid::node_path(node_); }
    void unplug() { hid_.unplug(node_); }

    PanelFrame frame(panel::Geometry geometry = panel::default_geometry) const {
        const auto hold = hid_.hold();
        return panel_frame(board_ ? board_->panel() : sim::Hd44780{}, geometry);
    }
    std::size_t reports() const { return hid_.written(node_).size(); }
    // The emulated controller's cursor: on (underline), blinking (block), and the address
    // counter, which is where it stands.
    std::tuple<bool, bool, std::uint8_t> cursor() const {
        const auto hold = hid_.hold();
        return {board_->panel().cursor_on(), board_->panel().blink_on(), board_->panel().address_counter()};
    }
    mocked::MockedHid& hid() { return hid_; }

private:
    mocked::MockedHid hid_;
    std::shared_ptr<sim::UsbIoBoard> board_;
    int node_ = -1;
};

ServerOptions morvel_at(panel::Geometry geometry) {
    return {.driver = "morvel", .driver_keys = {{"Size", geometry_text(geometry)}}};
}

ServerOptions text_at(panel::Geometry geometry) {
    return {.driver = "text", .driver_keys = {{"Size", geometry_text(geometry)}}};
}

// A widget the test places, with what the comparison needs to know of it.
enum class Kind { text, hbar, vbar, icon, icon_left_out };

struct Widget {
    std::string screen;
    std::string id;
    std::string type;  // as the protocol names it
    std::string arguments;
    Kind kind = Kind::text;
    int x = 0, y = 0;         // 1-based, for bars and icons
    int dots = 0;             // a bar's length in dots
    char stand_in = 0;        // an icon's character in the text driver's frame
};

Widget icon(std::string screen, std::string id, int x, int y, const std::string& name, char stand_in) {
    return {screen, id, "icon", std::to_string(x) + " " + std::to_string(y) + " " + name, Kind::icon, x, y, 0,
            stand_in};
}

Widget bar(std::string screen, std::string id, Kind kind, int x, int y, int dots) {
    return {screen, id, kind == Kind::hbar ? "hbar" : "vbar",
            std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(dots), kind, x, y, dots};
}

Widget text(std::string screen, std::string id, std::string type, std::string arguments) {
    return {screen, id, type, arguments};
}

// Two screens: the first with a title and 8-bit text, the second with text only, shown
// when the first is hidden.
std::vector<Widget> first_screen(panel::Geometry geometry) {
    std::vector<Widget> widgets = {
        text("s1", "t", "title", "\"Ti\xb1\xb2\""),
        text("s1", "k", "string", "1 2 \"\xb6\xc0\\\\\""),  // a backslash escaped: the yen sign
        text("s1", "r", "string", std::to_string(geometry.columns - 3) + " 2 \"end of line\""),
    };
    if (geometry.lines == 4) {
        widgets.push_back(text("s1", "l3", "string", "1 3 \"line three \xa5\""));
        widgets.push_back(text("s1", "l4", "string", "2 4 \"\xdf\xe0\xfe\xff\""));
    }
    return widgets;
}

// Bars both ways and icons, with text between them.
std::vector<Widget> drawn_screen(panel::Geometry geometry) {
    const int right = geometry.columns;
    std::vector<Widget> widgets = {
        text("s1", "k", "string", "1 1 \"bars\""),
        bar("s1", "h", Kind::hbar, 5, 1, 23),
        bar("s1", "v", Kind::vbar, right, geometry.lines, 5 + 8 * (geometry.lines - 2)),
        icon("s1", "i1", 1, 2, "HEART_FILLED", '#'),
        icon("s1", "i2", 2, 2, "ARROW_UP", '^'),
        icon("s1", "i3", 3, 2, "CHECKBOX_ON", 'Y'),
        text("s1", "m", "string", "5 2 \"icons\""),
    };
    if (geometry.lines == 4) {
        widgets.push_back(bar("s1", "h3", Kind::hbar, 1, 3, 41));
        widgets.push_back(icon("s1", "i4", 12, 4, "ELLIPSIS", '_'));
        widgets.push_back(icon("s1", "i5", 13, 4, "BLOCK_FILLED", '#'));
        widgets.push_back(icon("s1", "i6", 14, 4, "HEART_OPEN", '-'));
        widgets.push_back(icon("s1", "i7", 15, 4, "ARROW_LEFT", '<'));
        // The eight custom characters are taken by now (three partial bar cells, five
        // icons): the module says no, and the core puts its own character in.
        Widget left_out = icon("s1", "i8", 16, 4, "CHECKBOX_OFF", 'N');
        left_out.kind = Kind::icon_left_out;
        widgets.push_back(left_out);
    }
    return widgets;
}

std::vector<Widget> second_screen(panel::Geometry geometry) {
    std::vector<Widget> widgets = {
        text("s2", "a", "string", "1 1 \"second \xbd\xb8\xd8\xb0\xdd\""),
        text("s2", "b", "string", "3 2 \"~}{|\""),
    };
    if (geometry.lines == 4) {
        widgets.push_back(text("s2", "c", "string", "1 4 \"bottom\""));
    }
    return widgets;
}

void expect_success(LcddClient& client, const std::string& line) {
    const std::string answer = client.request(line);
    ASSERT_EQ(answer, "success") << line;
}

void add_screen(LcddClient& client, const std::string& screen, const std::vector<Widget>& widgets) {
    expect_success(client, "screen_add " + screen);
    expect_success(client, "screen_set " + screen + " -priority foreground -heartbeat off");
    for (const Widget& widget : widgets) {
        expect_success(client, "widget_add " + screen + " " + widget.id + " " + widget.type);
        expect_success(client, "widget_set " + screen + " " + widget.id + " " + widget.arguments);
    }
}

void greet(LcddClient& client) {
    ASSERT_EQ(client.request("hello").rfind("connect LCDproc 0.5.9 protocol 0.3", 0), 0u);
}

struct Cell {
    int column;
    int line;
};

// The cells a bar or an icon covers, 0-based.
std::vector<Cell> cells_of(const Widget& widget, panel::Geometry geometry) {
    std::vector<Cell> cells;
    if (widget.kind == Kind::icon || widget.kind == Kind::icon_left_out) {
        cells.push_back({widget.x - 1, widget.y - 1});
    } else if (widget.kind == Kind::hbar) {
        for (int column = widget.x - 1; column < std::min<int>(geometry.columns, widget.x - 1 + (widget.dots + 4) / 5); ++column) {
            cells.push_back({column, widget.y - 1});
        }
    } else if (widget.kind == Kind::vbar) {
        for (int line = widget.y - 1; line >= std::max(0, widget.y - 1 - (widget.dots + 7) / 8 + 1); --line) {
            cells.push_back({widget.x - 1, line});
        }
    }
    return cells;
}

sim::Glyph glyph_at(const PanelFrame& frame, Cell cell) {
    return sim::glyph_for(frame.code(cell.column, cell.line), frame.cgram);
}

int lit_columns(const sim::Glyph& glyph) {
    std::uint8_t any = 0;
    for (const std::uint8_t row : glyph) {
        any |= row;
    }
    int lit = 0;
    for (int bit = 0; bit < 5; ++bit) {
        lit += (any >> bit) & 1;
    }
    return lit;
}

int lit_rows(const sim::Glyph& glyph) {
    int lit = 0;
    for (const std::uint8_t row : glyph) {
        lit += (row & 0x1F) != 0;
    }
    return lit;
}

// "" when the panel shows the text driver's frame, else where it does not.
std::string difference(const PanelFrame& panel, const std::vector<std::string>& text,
                       const std::vector<Widget>& widgets) {
    std::ostringstream problems;
    const panel::Geometry geometry = panel.geometry;
    std::map<std::pair<int, int>, const Widget*> drawn;
    for (const Widget& widget : widgets) {
        for (const Cell cell : cells_of(widget, geometry)) {
            drawn[{cell.column, cell.line}] = &widget;
        }
    }
    if (!panel.display_on) {
        problems << "the display is off; ";
    }
    std::map<std::string, std::pair<sim::Glyph, std::string>> icon_glyphs;
    for (const Widget& widget : widgets) {
        const std::vector<Cell> cells = cells_of(widget, geometry);
        if (widget.kind == Kind::icon) {
            const Cell cell = cells.front();
            const sim::Glyph glyph = glyph_at(panel, cell);
            const char shown = text[static_cast<std::size_t>(cell.line)][static_cast<std::size_t>(cell.column)];
            if (shown != widget.stand_in) {
                problems << "text driver: '" << shown << "' for " << widget.arguments << "; ";
            }
            if (glyph == sim::Glyph{} || glyph == sim::rom_glyph(static_cast<std::uint8_t>(widget.stand_in))) {
                problems << "panel: no drawn icon for " << widget.arguments << "; ";
            }
            const std::string name = widget.arguments.substr(widget.arguments.rfind(' ') + 1);
            for (const auto& [other, seen] : icon_glyphs) {
                if (other != name && seen.first == glyph) {
                    problems << "panel: " << name << " drawn as " << other << "; ";
                }
            }
            icon_glyphs[name] = {glyph, widget.arguments};
        } else if (widget.kind == Kind::icon_left_out) {
            const Cell cell = cells.front();
            const char shown = text[static_cast<std::size_t>(cell.line)][static_cast<std::size_t>(cell.column)];
            if (shown != widget.stand_in || panel.code(cell.column, cell.line) != widget.stand_in) {
                problems << "left out " << widget.arguments << ": text driver '" << shown << "', panel 0x" << std::hex
                         << int{panel.code(cell.column, cell.line)} << std::dec << "; ";
            }
        } else if (widget.kind == Kind::hbar || widget.kind == Kind::vbar) {
            int lit = 0;
            for (const Cell cell : cells) {
                const sim::Glyph glyph = glyph_at(panel, cell);
                lit += widget.kind == Kind::hbar ? lit_columns(glyph) : lit_rows(glyph);
            }
            if (lit != widget.dots) {
                problems << "panel: " << widget.type << " " << widget.arguments << " lights " << lit << " dots; ";
            }
        }
    }
    for (int line = 0; line < geometry.lines; ++line) {
        for (int column = 0; column < geometry.columns; ++column) {
            if (drawn.count({column, line}) != 0) {
                continue;
            }
            const auto want = static_cast<std::uint8_t>(text[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)]);
            // LCDd's own full blocks (a title's bars): the text driver stands '#' in for the
            // icon, the panel draws it from the ROM.
            const bool full_block = want == '#' && panel.code(column, line) == 0xFF;
            if (panel.code(column, line) != want && !full_block) {
                char note[96];
                std::snprintf(note, sizeof note, "cell %d,%d: panel 0x%02x, text driver 0x%02x; ", column, line,
                              panel.code(column, line), want);
                problems << note;
            }
        }
    }
    return problems.str();
}

class LcddBesideTextDriver : public testing::TestWithParam<panel::Geometry> {};

// One LCDd with this module and one with LCDd's text driver, each with a client, which are
// sent the same commands; the text driver's frame is what the panel must show.
struct BesideTextDriver {
    explicit BesideTextDriver(panel::Geometry size)
        : geometry(size),
          folder(make_folders(folder_for_test())),
          morvel(folder + "/morvel", morvel_at(size)),
          reference(folder + "/text", text_at(size)),
          to_morvel(morvel.port()),
          to_reference(reference.port()) {}

    static std::string make_folders(std::string folder) {
        ::mkdir((folder + "/morvel").c_str(), 0755);
        ::mkdir((folder + "/text").c_str(), 0755);
        return folder;
    }

    std::array<LcddClient*, 2> clients() { return {&to_morvel, &to_reference}; }

    // Whether the panel comes to show the text driver's latest frame; problem says how not.
    bool panel_matches(const std::vector<Widget>& widgets) {
        return eventually([&] {
            const std::optional<std::vector<std::string>> text = last_text_frame(reference.output(), geometry);
            problem = text ? difference(board.frame(geometry), *text, widgets) : "no frame from the text driver";
            return problem.empty();
        });
    }

    panel::Geometry geometry;
    MockedBoard board;
    std::string folder;
    LcddServer morvel;
    LcddServer reference;
    LcddClient to_morvel;
    LcddClient to_reference;
    std::string problem = "no frame";
};

TEST_P(LcddBesideTextDriver, PanelShowsTheTextDriversFrameForEachScreen) {
    const panel::Geometry geometry = GetParam();
    BesideTextDriver both(geometry);
    for (LcddClient* client : both.clients()) {
        greet(*client);
        add_screen(*client, "s1", first_screen(geometry));
    }
    EXPECT_TRUE(both.panel_matches(first_screen(geometry))) << both.problem << "\n" << both.morvel.log();

    for (LcddClient* client : both.clients()) {
        add_screen(*client, "s2", second_screen(geometry));
        expect_success(*client, "screen_set s1 -priority hidden");
    }
    EXPECT_TRUE(both.panel_matches(second_screen(geometry))) << both.problem;
}

// The size LCDd tells its clients is the module's, and info is the module's get_info.
TEST_P(LcddBesideTextDriver, ClientsAreToldThePanelsSizeAndTheDriversInfo) {
    const panel::Geometry geometry = GetParam();
    MockedBoard board;
    LcddServer server(folder_for_test(), morvel_at(geometry));
    LcddClient client(server.port());
    const std::string size = std::to_string(geometry.columns) + " hgt " + std::to_string(geometry.lines);
    EXPECT_EQ(client.request("hello"), "connect LCDproc 0.5.9 protocol 0.3 lcd wid " + size + " cellwid 5 cellhgt 8");
    EXPECT_EQ(client.request("info"), "HD44780 panel " + geometry_text(geometry) + " on a USB-IO board (row 0)");
}

TEST_P(LcddBesideTextDriver, BarsAndIconsStandWhereTheTextDriverPutsItsOwn) {
    const panel::Geometry geometry = GetParam();
    BesideTextDriver both(geometry);
    for (LcddClient* client : both.clients()) {
        greet(*client);
        add_screen(*client, "s1", drawn_screen(geometry));
    }
    EXPECT_TRUE(both.panel_matches(drawn_screen(geometry))) << both.problem;
}

// Every icon LCDd knows, in one row: each cell must look like what the icon's name says.
TEST(LcddWithMorvel, EachIconLooksLikeItsName) {
    const panel::Geometry geometry{16, 2};
    MockedBoard board;
    LcddServer server(folder_for_test(), morvel_at(geometry));
    LcddClient client(server.port());
    greet(client);
    std::vector<Widget> icons;
    int x = 1;
    for (const char* name : lcdd_icon_names) {
        icons.push_back(icon("s1", "i" + std::to_string(x), x, 1, name, 0));
        ++x;
    }
    add_screen(client, "s1", icons);
    std::string problems = "no frame";
    EXPECT_TRUE(eventually([&] {
        const PanelFrame frame = board.frame(geometry);
        problems.clear();
        for (const Widget& widget : icons) {
            const Cell cell{widget.x - 1, 0};
            const std::string name = widget.arguments.substr(widget.arguments.rfind(' ') + 1);
            const std::string problem = icon_shape_problem(name, frame.code(cell.column, 0), glyph_at(frame, cell));
            if (!problem.empty()) {
                problems += name + ": " + problem + "; ";
            }
        }
        return problems.empty();
    })) << problems;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LcddBesideTextDriver, testing::Values(panel::Geometry{16, 2}, panel::Geometry{20, 4}),
                         [](const testing::TestParamInfo<panel::Geometry>& info) {
                             return "Size" + geometry_text(info.param);
                         });

// The log's lines that tell a frame was drawn: LCDd at report level 5 notes each one.
int frames_in(const std::string& log) {
    return count(log, "screenlist_process()");
}

void show_one_line(LcddClient& client, const std::string& text) {
    greet(client);
    add_screen(client, "s1", {});
    expect_success(client, "widget_add s1 w string");
    expect_success(client, "widget_set s1 w 1 1 \"" + text + "\"");
}

TEST(LcddWithMorvel, LcdprocClientPutsItsCpuScreenOnThePanel) {
    MockedBoard board;
    const std::string folder = folder_for_test();
    LcddServer server(folder, morvel_at(panel::default_geometry));
    { LcddClient probe(server.port()); }  // listening
    Child lcdproc({lcdd_home() + "/usr/bin/lcdproc", "-s", "127.0.0.1", "-p", std::to_string(server.port()), "-f", "C"},
                  folder + "/lcdproc.out");
    // "CPU [bar ] 13.5%" and the heartbeat; "U" ser, "S"ystem, "N"ice, "I"dle, each with a bar.
    const std::regex first(R"(CPU \[.{4}\][ 0-9]{1,3}\.[0-9]%.*)");
    const std::regex second(R"(U.{3}S.{3}N.{3}I.{3})");
    std::string shown;
    EXPECT_TRUE(eventually([&] {
        const PanelFrame frame = board.frame();
        shown = frame.line(0) + "|" + frame.line(1);
        return std::regex_match(frame.line(0), first) && std::regex_match(frame.line(1), second);
    })) << shown;
}

TEST(LcddWithMorvel, StartsWithoutABoardTellsItOnceAndShowsTheScreenWhenItArrives) {
    MockedBoard board(false);
    LcddServer server(folder_for_test(), morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "plugged in later");
    // Two seconds of frames without the board.
    ASSERT_TRUE(eventually([&] { return frames_in(server.log()) >= 16; }));
    EXPECT_EQ(count(server.log(), "morvel: no USB-IO board found at row 0 yet"), 1) << server.log();

    board.plug();
    EXPECT_TRUE(eventually([&] { return board.frame().line(0) == "plugged in later"; })) << board.frame().line(0);
    EXPECT_EQ(count(server.log(), "morvel: USB-IO board at row 0 found"), 1);
    EXPECT_EQ(server.stop(), 0);
}

TEST(LcddWithMorvel, BoardPulledOutAndPluggedBackShowsTheCurrentScreen) {
    MockedBoard board;
    LcddServer server(folder_for_test(), morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "before");
    ASSERT_TRUE(eventually([&] { return board.frame().line(0) == "before          "; })) << board.frame().line(0);

    board.unplug();
    ASSERT_TRUE(eventually([&] { return count(server.log(), "morvel: lost the USB-IO board") == 1; })) << server.log();
    // LCDd keeps serving while the board is away, and the screen changes meanwhile.
    expect_success(client, "widget_set s1 w 1 1 \"while away\"");
    const int frames = frames_in(server.log());
    ASSERT_TRUE(eventually([&] { return frames_in(server.log()) >= frames + 16; }));
    EXPECT_EQ(count(server.log(), "morvel: lost the USB-IO board"), 1);

    board.plug();
    EXPECT_TRUE(eventually([&] { return board.frame().line(0) == "while away      "; })) << board.frame().line(0);
    EXPECT_EQ(count(server.log(), "morvel: USB-IO board at row 0 found"), 1);
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(board.frame().line(0), "Thanks for using");
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A board that takes every write and never answers a read.
class SilentBoard final : public sim::ReportEndpoint {
public:
    explicit SilentBoard(std::shared_ptr<sim::UsbIoBoard> board) : board_(std::move(board)) {}
    void receive_output_report(std::span<const std::uint8_t> report) override {
        board_->receive_output_report(report);
        while (board_->next_input_report()) {
        }
    }
    std::optional<std::vector<std::uint8_t>> next_input_report() override { return std::nullopt; }

private:
    std::shared_ptr<sim::UsbIoBoard> board_;
};

// The board is there by its node, not by its replies: LCDd neither loses a board that does
// not answer nor waits on it.
TEST(LcddWithMorvel, ABoardThatNeverAnswersStaysInHandAndLcddKeepsDrawing) {
    MockedBoard board(false);
    auto panel_board = std::make_shared<sim::UsbIoBoard>();
    board.hid().add({.endpoint = std::make_shared<SilentBoard>(panel_board)});
    LcddServer server(folder_for_test(), morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "no replies");
    const auto shown = [&] {
        const auto hold = board.hid().hold();
        return panel_frame(panel_board->panel(), panel::default_geometry).line(0);
    };
    ASSERT_TRUE(eventually([&] { return shown() == "no replies      "; })) << shown();
    // Four seconds at LCDd's eight frames a second.
    const int frames = frames_in(server.log());
    ASSERT_TRUE(eventually([&] { return frames_in(server.log()) >= frames + 32; }, std::chrono::seconds(6)));
    EXPECT_EQ(count(server.log(), "morvel: lost the USB-IO board"), 0) << server.log();
    EXPECT_EQ(count(server.log(), "morvel: USB-IO board at row 0 found"), 0) << server.log();
    EXPECT_EQ(shown(), "no replies      ");
}

// A write that fails is told with the system's reason: the node stays, so each look finds
// the board again and each loss says why.
TEST(LcddWithMorvel, AFailedWriteIsToldWithTheSystemsReason) {
    MockedBoard board(false);
    board.hid().add({.endpoint = std::make_shared<sim::UsbIoBoard>(), .writes_that_pass = 0});
    LcddServer server(folder_for_test(), morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "never shown");
    const std::string lost =
        "morvel: lost the USB-IO board: a write to the board failed (No such device); looking for it once a second";
    ASSERT_TRUE(eventually([&] { return count(server.log(), lost) >= 2; })) << server.log();
    std::string log = server.log();
    log.erase(log.rfind('\n') + 1);  // whole lines: LCDd may be writing the next
    EXPECT_EQ(count(log, "morvel: lost the USB-IO board"), count(log, lost)) << log;
}

struct UnusableBoard {
    const char* name;
    mocked::Device device;
    std::string why;  // after "morvel: " in LCDd's log and "morvel-lcd: " from morvel-lcd; "" for nothing
};

class LcddBesideAnUnusableBoard : public testing::TestWithParam<UnusableBoard> {};

// LCDd's log and morvel-lcd give the same reason for the same node, and nothing beyond "no
// board" for a node that is gone.
TEST_P(LcddBesideAnUnusableBoard, TellsWhyInMorvelLcdsWords) {
    MockedBoard board(false);
    board.hid().add(GetParam().device);
    const std::string folder = folder_for_test();
    LcddServer server(folder, morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "nowhere");
    ASSERT_TRUE(eventually([&] { return count(server.log(), "morvel: no USB-IO board found at row 0 yet") == 1; }))
        << server.log();
    Child lcd({MORVEL_LCD, "show", "x"}, folder + "/morvel-lcd.out");
    EXPECT_EQ(lcd.exit_status(std::chrono::seconds(10)), 1);
    const std::string said = read_text(folder + "/morvel-lcd.out");
    // Three looks, one word.
    const int frames = frames_in(server.log());
    ASSERT_TRUE(eventually([&] { return frames_in(server.log()) >= frames + 24; }));
    const std::string log = server.log();
    if (GetParam().why.empty()) {
        EXPECT_EQ(said, "morvel-lcd: no USB-IO board found\n");
        EXPECT_EQ(count(log, "attached at"), 0) << log;
    } else {
        EXPECT_EQ(said, "morvel-lcd: no USB-IO board found\nmorvel-lcd: " + GetParam().why + "\n");
        EXPECT_EQ(count(log, "morvel: " + GetParam().why), 1) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LcddBesideAnUnusableBoard,
    testing::Values(
        UnusableBoard{"Gone", {.opens = false}, ""},
        UnusableBoard{"EmptyDescriptor", {.descriptor = std::vector<std::uint8_t>{}},
                      "a USB-IO board is attached at " + mocked::MockedHid::node_path(0) +
                          " but cannot be used: its report descriptor is empty"},
        UnusableBoard{"InputTooShort", {.report_bytes = 8, .input_bytes = 1},
                      "a USB-IO board is attached at " + mocked::MockedHid::node_path(0) +
                          " but cannot be used: its input report is shorter than 3 bytes"}),
    test_support::case_name);

std::vector<std::string> command_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        lines.emplace_back(line);
    }
    EXPECT_NE(pipe, nullptr);
    EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << command;
    return lines;
}

TEST(MorvelModule, ExportsTheDriverSymbolsAndNothingElseOfItsOwn) {
    const std::string module = std::string(MORVEL_MODULE_DIR) + "/morvel.so";
    std::set<std::string> defined;
    for (const std::string& line : command_lines("nm -D --defined-only --format=just-symbols " + module)) {
        defined.insert(line.substr(0, line.find('\n')));
    }
    const std::set<std::string> expected = {
        "api_version", "stay_in_foreground", "supports_multiple", "symbol_prefix",
        "morvel_init", "morvel_close", "morvel_width", "morvel_height", "morvel_clear", "morvel_flush",
        "morvel_string", "morvel_chr", "morvel_num", "morvel_hbar", "morvel_vbar", "morvel_icon", "morvel_cursor",
        "morvel_set_char", "morvel_get_free_chars", "morvel_cellwidth", "morvel_cellheight", "morvel_get_info",
    };
    EXPECT_EQ(defined, expected);

    // The library compiled in, so that one walk gives the rows and their paths; LCDd's
    // report() left for the server.
    std::set<std::string> needed;
    for (const std::string& line : command_lines("readelf -d " + module)) {
        if (const auto open = line.find("Shared library: ["); open != std::string::npos) {
            needed.insert(line.substr(open + 17, line.find(']') - open - 17));
        }
    }
    EXPECT_EQ(needed.count("libtessel.so.1"), 0u);
    const std::vector<std::string> undefined = command_lines("nm -D --undefined-only --format=just-symbols " + module);
    EXPECT_NE(std::find(undefined.begin(), undefined.end(), "report\n"), undefined.end());
}

// What udev would make of the board's node with these rule files: root's and mode 0600
// first, then each matching OWNER, GROUP and MODE in turn.
void apply_udev_rules(const std::string& node, const std::vector<std::string>& rule_files) {
    const std::string terminal = std::filesystem::canonical(node);
    uid_t owner = 0;
    gid_t group_id = 0;
    mode_t mode = 0600;
    const std::regex board_line(R"(.*ATTRS\{idVendor\}=="1352", ATTRS\{idProduct\}=="0100".*)");
    const std::regex assignment(R"((OWNER|GROUP|MODE)="([^"]*)\")");
    for (const std::string& file : rule_files) {
        std::ifstream rules(std::string(MORVEL_UDEV_RULES) + "/" + file);
        ASSERT_TRUE(rules) << file;
        for (std::string line; std::getline(rules, line);) {
            if (!std::regex_match(line, board_line)) {
                continue;
            }
            for (auto match = std::sregex_iterator(line.begin(), line.end(), assignment); match != std::sregex_iterator();
                 ++match) {
                const std::string key = (*match)[1];
                const std::string value = (*match)[2];
                if (key == "OWNER") {
                    const passwd* user = ::getpwnam(value.c_str());
                    ASSERT_NE(user, nullptr) << value;
                    owner = user->pw_uid;
                } else if (key == "GROUP") {
                    const struct group* found = ::getgrnam(value.c_str());
                    ASSERT_NE(found, nullptr) << value;
                    group_id = found->gr_gid;
                } else {
                    mode = static_cast<mode_t>(std::stoul(value, nullptr, 8));
                }
            }
        }
    }
    ASSERT_EQ(::chown(terminal.c_str(), owner, group_id), 0);
    ASSERT_EQ(::chmod(terminal.c_str(), mode), 0);
}

// The mock's own plumbing reachable by another user: its folders, and the sockets over
// which it answers a node's ioctls (a kernel needs neither).
void open_mock_to_other_users(const mocked::MockedHid& hid) {
    const std::filesystem::path root = hid.root();
    std::filesystem::permissions(root.parent_path(), std::filesystem::perms(0755));
    std::filesystem::permissions(root, std::filesystem::perms(0755));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "ioctl")) {
        if (entry.is_socket()) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms(0777));
        }
    }
}

struct UdevSetUp {
    const char* name;
    std::vector<std::string> rule_files;
    bool comes_back;
};

class LcddAsNobody : public testing::TestWithParam<UdevSetUp> {};

// LCDd as root gives up root for User=nobody after init; the board plugged back in gets a
// new node, which it then opens as nobody.
TEST_P(LcddAsNobody, ReplugsThroughTheUdevRules) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "LCDd gives up root only when it has it: run as root";
    }
    MockedBoard board;
    ServerOptions options = morvel_at(panel::default_geometry);
    options.user = "nobody";
    LcddServer server(folder_for_test(), options);
    LcddClient client(server.port());
    show_one_line(client, "as nobody");
    ASSERT_TRUE(eventually([&] { return board.frame().line(0) == "as nobody       "; })) << board.frame().line(0);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    std::ifstream status("/proc/" + std::to_string(server.pid()) + "/status");
    const std::string uid_line = "Uid:\t" + std::to_string(nobody->pw_uid) + "\t";
    std::string line;
    while (std::getline(status, line) && line.rfind("Uid:", 0) != 0) {
    }
    EXPECT_EQ(line.rfind(uid_line, 0), 0u) << line;

    board.unplug();
    ASSERT_TRUE(eventually([&] { return count(server.log(), "morvel: lost the USB-IO board") == 1; }));
    board.plug();
    open_mock_to_other_users(board.hid());
    apply_udev_rules(board.node_file(), GetParam().rule_files);
    const bool back = eventually([&] { return board.frame().line(0) == "as nobody       "; },
                                 GetParam().comes_back ? std::chrono::seconds(10) : std::chrono::seconds(3));
    EXPECT_EQ(back, GetParam().comes_back) << board.frame().line(0);
    EXPECT_EQ(count(server.log(), "morvel: USB-IO board at row 0 found"), GetParam().comes_back ? 1 : 0);
    // Without the rule, LCDd's log says once why, naming the node. (With it, a look in the
    // moment before the rules are applied may say so too.)
    const std::string why = "morvel: a USB-IO board is attached at " + mocked::MockedHid::node_path(1) +
                            " but this user may not open it: install 61-morvel-lcdd.rules with LCDd's User as OWNER";
    if (!GetParam().comes_back) {
        EXPECT_EQ(count(server.log(), why), 1) << server.log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LcddAsNobody,
    testing::Values(UdevSetUp{"BoardRuleAlone", {"60-morvel-usbio.rules"}, false},
                    UdevSetUp{"WithTheLcddRule", {"60-morvel-usbio.rules", "61-morvel-lcdd.rules"}, true}),
    test_support::case_name);

// One user of a board at a time, with morvel-lcd on the other side of the board lock.
TEST(LcddWithMorvel, MorvelLcdGivesUpWithFourWhileLcddHoldsTheBoard) {
    MockedBoard board;
    const std::string folder = folder_for_test();
    LcddServer server(folder, morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "LCDd holds it");
    ASSERT_TRUE(eventually([&] { return board.frame().line(0) == "LCDd holds it   "; }));

    Child lcd({MORVEL_LCD, "--wait", "1", "show", "interloper"}, folder + "/morvel-lcd.out");
    EXPECT_EQ(lcd.exit_status(std::chrono::seconds(10)), 4);
    const std::string message = read_text(folder + "/morvel-lcd.out");
    EXPECT_NE(message.find("in use"), std::string::npos) << message;
    EXPECT_EQ(board.frame().line(0), "LCDd holds it   ");
}

TEST(LcddWithMorvel, WaitsWhileMorvelLcdFeedsTheBoardThenTakesIt) {
    MockedBoard board;
    const std::string folder = folder_for_test();
    Child feed({MORVEL_LCD, "feed"}, folder + "/feed.out", true);
    feed.write_input("from feed\nsecond line\n");  // a whole frame
    ASSERT_TRUE(eventually([&] { return board.frame().line(0) == "from feed       "; }))
        << board.frame().line(0) << "\n" << read_text(folder + "/feed.out");

    LcddServer server(folder, morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "LCDd's turn");
    ASSERT_TRUE(eventually([&] { return count(server.log(), "is in use by another program; waiting for it") == 1; }))
        << server.log();
    const int frames = frames_in(server.log());
    ASSERT_TRUE(eventually([&] { return frames_in(server.log()) >= frames + 16; }));
    EXPECT_EQ(board.frame().line(0), "from feed       ");
    EXPECT_EQ(count(server.log(), "is in use by another program"), 1);

    feed.close_input();
    EXPECT_EQ(feed.exit_status(std::chrono::seconds(10)), 0);
    EXPECT_TRUE(eventually([&] { return board.frame().line(0) == "LCDd's turn     "; })) << board.frame().line(0);
}

struct CursorCase {
    const char* name;
    const char* protocol;  // screen_set's -cursor
    bool underline;
    bool blinking_block;
};

class LcddCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(LcddCursor, StandsWhereTheClientPutsIt) {
    MockedBoard board;
    LcddServer server(folder_for_test(), morvel_at(panel::default_geometry));
    LcddClient client(server.port());
    show_one_line(client, "cursor");
    expect_success(client, std::string("screen_set s1 -cursor ") + GetParam().protocol + " -cursor_x 4 -cursor_y 2");
    const std::tuple<bool, bool, std::uint8_t> wanted{GetParam().underline, GetParam().blinking_block,
                                                       panel::cell_address(panel::default_geometry, 3, 1)};
    EXPECT_TRUE(eventually([&] { return board.frame().line(0) == "cursor          " && board.cursor() == wanted; }))
        << std::get<0>(board.cursor()) << std::get<1>(board.cursor()) << " at " << int{std::get<2>(board.cursor())};
}

INSTANTIATE_TEST_SUITE_P(Kinds, LcddCursor,
                         testing::Values(CursorCase{"On", "on", false, true}, CursorCase{"Block", "block", false, true},
                                         CursorCase{"Under", "under", true, false}),
                         test_support::case_name);

struct BadSetting {
    const char* key;
    const char* value;
    const char* words;  // what the log says after "morvel: KEY=VALUE"
};

constexpr const char* not_a_size =
    ": not a panel size: 2 or 4 lines of 8 to 40 columns, at most 80 cells (16x2, 20x2, 24x2, 40x2, 16x4, 20x4)\n";

class LcddRefusesSetting : public testing::TestWithParam<BadSetting> {};

TEST_P(LcddRefusesSetting, InitFailsNamingTheKeyAndTheValue) {
    MockedBoard board;
    ServerOptions options = morvel_at(panel::default_geometry);
    options.driver_keys = {{GetParam().key, GetParam().value}};
    LcddServer server(folder_for_test(), options);
    const std::optional<int> status = server.exit_status(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "LCDd is still running";
    EXPECT_EQ(*status, 1);
    const std::string named = std::string("morvel: ") + GetParam().key + "=" + GetParam().value + GetParam().words;
    EXPECT_EQ(count(server.log(), named), 1) << server.log();
    EXPECT_TRUE(board.hid().written(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, LcddRefusesSetting,
                         testing::Values(BadSetting{"Size", "17x3", not_a_size},
                                         BadSetting{"Size", "sixteen", not_a_size},
                                         BadSetting{"Size", "40x4", not_a_size}, BadSetting{"Board", "64", " is not"},
                                         BadSetting{"Board", "-1", " is not"}, BadSetting{"Board", "first", " is not"},
                                         BadSetting{"CharMap", "cp1252", " is not a character map"},
                                         BadSetting{"CharMap", "Latin1", " is not a character map"},
                                         BadSetting{"Refresh", "two", " is not a time"},
                                         BadSetting{"Refresh", "86401", " is not a time"},
                                         BadSetting{"DelayMult", "0", " is not a multiplier"},
                                         BadSetting{"DelayMult", "101", " is not a multiplier"}),
                         [](const testing::TestParamInfo<BadSetting>& info) {
                             std::string name = std::string(info.param.key) + "_";
                             for (const char c : std::string(info.param.value)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The longest value LCDd reads (200 bytes; a longer one fails its reading of the file),
// under the key with the longest words, is named whole.
TEST(LcddRefusesLongSetting, NamesTheWholeValue) {
    MockedBoard board;
    ServerOptions options = morvel_at(panel::default_geometry);
    const std::string value(200, 'x');
    options.driver_keys = {{"Size", value}};
    LcddServer server(folder_for_test(), options);
    const std::optional<int> status = server.exit_status(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "LCDd is still running";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(count(server.log(), "morvel: Size=" + value + not_a_size), 1) << server.log();
}

// The emulated board behind a mocked node, with the time of each panel transfer.
struct TimedPanel {
    TimedPanel() { board.hid().add({.endpoint = timed}); }

    PanelFrame frame(panel::Geometry geometry = panel::default_geometry) {
        const auto hold = board.hid().hold();
        return panel_frame(panel->panel(), geometry);
    }

    MockedBoard board{false};
    std::shared_ptr<sim::UsbIoBoard> panel = std::make_shared<sim::UsbIoBoard>();
    std::shared_ptr<TimedBoard> timed = std::make_shared<TimedBoard>(panel);
};

double milliseconds_between(const Transfer& first, const Transfer& second) {
    return std::chrono::duration<double, std::milli>(second.at - first.at).count();
}

// lcdproc's big clock draws its digits through num: read off the panel's dots, they are
// the time it sent (hours and minutes, and seconds where it finds the room).
class LcddBigClock : public testing::TestWithParam<panel::Geometry> {};

std::string clock_text(std::time_t at, bool seconds) {
    std::tm local{};
    ::localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, seconds ? "%H:%M:%S" : "%H:%M", &local);
    return text;
}

// LCDd with the module and lcdproc's big clock (K) as its client.
struct BigClock {
    BigClock(const std::string& folder, panel::Geometry geometry)
        : server(folder, morvel_at(geometry)), lcdproc(client_of(server), folder + "/lcdproc.out") {}

    static std::vector<std::string> client_of(const LcddServer& server) {
        { LcddClient probe(server.port()); }  // listening
        return {lcdd_home() + "/usr/bin/lcdproc", "-s", "127.0.0.1", "-p", std::to_string(server.port()), "-f", "K"};
    }

    // Whether lcdproc still runs, what it said and how LCDd's log ends: for a clock that
    // never came.
    std::string what_they_did() {
        const std::optional<int> ended = lcdproc.exit_status(0ms);
        const std::string log = server.log();
        constexpr std::size_t log_end = 3000;
        return "lcdproc " + (ended ? "ended with " + std::to_string(*ended) : std::string("still runs")) +
               "; its output:\n" + lcdproc.output() + "\nLCDd's log ends:\n" +
               log.substr(log.size() > log_end ? log.size() - log_end : 0);
    }

    LcddServer server;
    Child lcdproc;
};

TEST_P(LcddBigClock, DigitsReadOffTheDotsAreTheTimeLcdprocSent) {
    const panel::Geometry geometry = GetParam();
    MockedBoard board;
    BigClock clock(folder_for_test(), geometry);
    std::string shown;
    std::vector<std::string> sent;
    EXPECT_TRUE(eventually([&] {
        const std::time_t before = std::time(nullptr);
        shown = read_big_clock(board.frame(geometry));
        const std::time_t after = std::time(nullptr);
        // Seconds where lcdproc finds the room; their colon blinks, and without it the
        // reading stops at the minutes.
        const bool seconds = shown.size() == 8;
        // lcdproc sends the time once a second; LCDd shows it at its next frame.
        sent.clear();
        for (std::time_t at = before - 2; at <= after; ++at) {
            sent.push_back(clock_text(at, seconds));
        }
        return std::find(sent.begin(), sent.end(), shown) != sent.end();
    }, 20s)) << "read \"" << shown << "\", sent about " << sent.back() << "\n" << [&] {
        std::string lines;
        const PanelFrame frame = board.frame(geometry);
        for (int line = 0; line < geometry.lines; ++line) {
            lines += frame.line(line) + "\n";
        }
        return lines;
    }() << clock.what_they_did();
}

// The panel's custom characters replayed from the transfers it took: how many times each
// slot's dots changed from transfer `from` on (a visit to CGRAM that changes a slot counts
// once for it), and which slots the glass showed at `from`.
struct SlotHistory {
    std::array<int, panel::custom_slots> changes{};
    std::array<bool, panel::custom_slots> shown_at_start{};
};

SlotHistory slot_history(const std::vector<Transfer>& transfers, std::size_t from, panel::Geometry geometry) {
    sim::Hd44780 chip;
    chip.set_glass(geometry.columns, geometry.lines);
    SlotHistory history;
    std::array<std::uint8_t, sim::Hd44780::cgram_size> before{};
    const auto count_changes = [&] {
        for (int slot = 0; slot < panel::custom_slots; ++slot) {
            const auto first = static_cast<std::ptrdiff_t>(slot * panel::glyph_rows);
            history.changes[static_cast<std::size_t>(slot)] +=
                !std::equal(before.begin() + first, before.begin() + first + panel::glyph_rows,
                            chip.cgram().begin() + first);
        }
        before = chip.cgram();
    };
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        if (i == from) {
            before = chip.cgram();
            for (int line = 0; line < geometry.lines; ++line) {
                for (int column = 0; column < geometry.columns; ++column) {
                    const std::uint8_t code = chip.visible_code(line, column);
                    if (code < 2 * panel::custom_slots) {
                        history.shown_at_start[code % panel::custom_slots] = true;
                    }
                }
            }
        }
        const bool in_cgram = chip.addressing_cgram();
        transfers[i].data ? chip.write_data(transfers[i].value) : chip.write_instruction(transfers[i].value);
        if (i >= from && in_cgram && !chip.addressing_cgram()) {
            count_changes();
        }
    }
    count_changes();
    return history;
}

// LCDd flushes at most every 125 ms and a flush's reports follow each other within a few
// milliseconds: the first transfer from `from` on that follows a longer pause begins a
// flush, and there the panel shows a whole frame. A flush may set a cell to a slot before it
// loads the slot's dots, so a count of the transfers taken during one is no frame.
std::size_t next_flush_start(const std::vector<Transfer>& transfers, std::size_t from) {
    constexpr auto pause = std::chrono::milliseconds(60);
    for (std::size_t i = std::max<std::size_t>(from, 1); i < transfers.size(); ++i) {
        if (transfers[i].at - transfers[i - 1].at >= pause) {
            return i;
        }
    }
    return transfers.size();
}

// The clock's shapes are written once each, when a digit first needs them: the slots the
// clock shows stay as they are while its digits change (and the colon comes and goes on
// two lines), and a shape that comes later takes a slot of its own and keeps it.
TEST_P(LcddBigClock, KeepsItsCustomCharactersWhileTheDigitsChange) {
    const panel::Geometry geometry = GetParam();
    TimedPanel panel;
    BigClock clock(folder_for_test(), geometry);
    ASSERT_TRUE(eventually([&] { return read_big_clock(panel.frame(geometry)).find('?') == std::string::npos &&
                                        !read_big_clock(panel.frame(geometry)).empty(); },
                           20s))
        << "read \"" << read_big_clock(panel.frame(geometry)) << "\"; " << clock.what_they_did();
    const std::size_t shown = panel.timed->transfers().size();
    const std::string first = read_big_clock(panel.frame(geometry));
    ::usleep(3'200'000);
    const std::vector<Transfer> transfers = panel.timed->transfers();
    const std::size_t start = next_flush_start(transfers, shown);
    ASSERT_LT(start, transfers.size()) << "no flush after the clock showed " << first;
    const SlotHistory history = slot_history(transfers, start, geometry);
    for (int slot = 0; slot < panel::custom_slots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        EXPECT_LE(history.changes[at], history.shown_at_start[at] ? 0 : 1)
            << "slot " << slot << (history.shown_at_start[at] ? ", shown by the clock" : ", not shown")
            << " at the flush after " << first;
    }
    int data = 0;
    for (std::size_t i = start; i < transfers.size(); ++i) {
        data += transfers[i].data;
    }
    EXPECT_GT(data, 0) << "the clock did not change from " << first;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LcddBigClock,
                         testing::Values(panel::Geometry{16, 2}, panel::Geometry{20, 2}, panel::Geometry{20, 4},
                                         panel::Geometry{40, 2}),
                         [](const testing::TestParamInfo<panel::Geometry>& info) {
                             return "Size" + geometry_text(info.param);
                         });

// A client's bytes as the panel shows them, read as a person reads the ROM's glyphs.
struct ClientBytes {
    const char* name;
    std::optional<std::string> charmap;  // none: the key left out
    std::vector<std::pair<std::string, std::string>> shown;  // bytes sent (protocol-escaped), what the cell reads
};

class LcddCharMap : public testing::TestWithParam<ClientBytes> {};

TEST_P(LcddCharMap, ClientBytesReadAsTheRomsGlyphs) {
    MockedBoard board;
    ServerOptions options = morvel_at(panel::default_geometry);
    if (GetParam().charmap) {
        options.driver_keys.emplace_back("CharMap", *GetParam().charmap);
    }
    LcddServer server(folder_for_test(), options);
    LcddClient client(server.port());
    std::string sent;
    std::vector<std::string> expected;
    for (const auto& [bytes, reading] : GetParam().shown) {
        sent += bytes;
        expected.push_back(reading);
    }
    show_one_line(client, sent);
    std::vector<std::string> read;
    EXPECT_TRUE(eventually([&] {
        const PanelFrame frame = board.frame();
        read.clear();
        for (std::size_t column = 0; column < expected.size(); ++column) {
            read.emplace_back(sim::code_to_utf8(frame.code(static_cast<int>(column), 0)));
        }
        return read == expected;
    })) << testing::PrintToString(read) << " for " << testing::PrintToString(expected) << "\n" << server.log();
}

// Latin-1's characters the ROM has, then ASCII, then ones it lacks; the same bytes as the
// panel's own codes (katakana and the ROM's symbols) without a map. The degree sign is the
// ROM's ring, which the emulated ROM names as the katakana semi-voiced mark it also is.
const ClientBytes latin1_text = {"Latin1", "latin1",
                                 {{"\xb0", "\uFF9F"},
                                  {"\xe4", "\u00E4"},
                                  {"\xb5", "\u03BC"},
                                  {"\xf6", "\u00F6"},
                                  {"\xfc", "\u00FC"},
                                  {"\xa5", "\u00A5"},
                                  {"\xb7", "\uFF65"},
                                  {"\xf7", "\u00F7"},
                                  {"\xf1", "\u00F1"},
                                  {"A", "A"},
                                  {"\\\\", "\u00A5"},
                                  {"\xe9", "?"},
                                  {"\xa0", "?"},
                                  {"\x85", "?"}}};

const ClientBytes panel_codes = {"NoMap",
                                 std::nullopt,
                                 {{"\xb0", "\uFF70"},
                                  {"\xe4", "\u03BC"},
                                  {"\xb5", "\uFF75"},
                                  {"\xa5", "\uFF65"},
                                  {"\xb7", "\uFF77"},
                                  {"\xf7", "\u03C0"},
                                  {"A", "A"}}};

ClientBytes named(ClientBytes bytes, const char* name, std::optional<std::string> charmap) {
    bytes.name = name;
    bytes.charmap = std::move(charmap);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Maps, LcddCharMap,
                         testing::Values(latin1_text, panel_codes, named(panel_codes, "None", "none")),
                         test_support::case_name);

// The panel's start, as the controller saw it: the waits after each of the three wake-ups
// and after the clear are DelayMult times their nominal 6, 3 and 2 ms, or longer.
class LcddDelayMult : public testing::TestWithParam<int> {};

TEST_P(LcddDelayMult, StretchesEveryWaitOfThePanelsStart) {
    const int multiplier = GetParam();
    TimedPanel panel;
    ServerOptions options = morvel_at(panel::default_geometry);
    options.driver_keys.emplace_back("DelayMult", std::to_string(multiplier));
    LcddServer server(folder_for_test(), options);
    LcddClient client(server.port());
    show_one_line(client, "slow panel");
    ASSERT_TRUE(eventually([&] { return panel.frame().line(0).rfind("slow panel", 0) == 0; })) << server.log();

    const std::vector<Transfer> transfers = panel.timed->transfers();
    std::vector<std::size_t> wake_ups;
    std::optional<std::size_t> clear;
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        if (transfers[i].data) {
            continue;
        }
        if (transfers[i].value == hd44780::wake_up && wake_ups.size() < 3) {
            wake_ups.push_back(i);
        } else if (transfers[i].value == hd44780::clear_display && wake_ups.size() == 3 && !clear) {
            clear = i;
        }
    }
    ASSERT_EQ(wake_ups.size(), 3u);
    ASSERT_TRUE(clear && *clear + 1 < transfers.size());
    const struct {
        const char* wait;
        double measured;
        double nominal;
    } waits[] = {
        {"after the first wake-up", milliseconds_between(transfers[wake_ups[0]], transfers[wake_ups[1]]), 6},
        {"after the second wake-up", milliseconds_between(transfers[wake_ups[1]], transfers[wake_ups[2]]), 3},
        {"after the clear", milliseconds_between(transfers[*clear], transfers[*clear + 1]), 2},
    };
    for (const auto& wait : waits) {
        EXPECT_GE(wait.measured, wait.nominal * multiplier) << wait.wait;
    }
}

INSTANTIATE_TEST_SUITE_P(Multipliers, LcddDelayMult, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) { return "Times" + std::to_string(info.param); });

// Transfers close together: one flush's worth.
struct Burst {
    std::chrono::steady_clock::time_point start;
    int data = 0;
    bool sets_cgram = false;
    bool clears = false;
};

std::vector<Burst> bursts_of(const std::vector<Transfer>& transfers) {
    std::vector<Burst> bursts;
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        if (i == 0 || milliseconds_between(transfers[i - 1], transfers[i]) > 300) {
            bursts.push_back({transfers[i].at});
        }
        bursts.back().data += transfers[i].data;
        bursts.back().sets_cgram |= !transfers[i].data && (transfers[i].value & 0xC0) == hd44780::set_cgram_address;
        bursts.back().clears |= !transfers[i].data && transfers[i].value == hd44780::clear_display;
    }
    return bursts;
}

struct RefreshCase {
    const char* name;
    std::optional<std::string> refresh;
    int period_ms;  // 0: nothing written once the screen is shown
};

class LcddRefresh : public testing::TestWithParam<RefreshCase> {};

// A screen that does not change, with a custom character (the bar's partial cell): with
// Refresh, each period brings one rewrite, and nothing between: the panel started again
// (its clear blanks every cell), then every cell that is not blank and the glyph.
TEST_P(LcddRefresh, RewritesTheWholePanelEachPeriodAndNothingBetween) {
    TimedPanel panel;
    ServerOptions options = morvel_at(panel::default_geometry);
    if (GetParam().refresh) {
        options.driver_keys.emplace_back("Refresh", *GetParam().refresh);
    }
    LcddServer server(folder_for_test(), options);
    LcddClient client(server.port());
    show_one_line(client, "steady");
    expect_success(client, "widget_add s1 b hbar");
    expect_success(client, "widget_set s1 b 1 2 13");
    ASSERT_TRUE(eventually([&] {
        const PanelFrame frame = panel.frame();
        return frame.line(0).rfind("steady", 0) == 0 && frame.code(2, 1) < 8;
    })) << server.log();
    ::usleep(300'000);  // the frame that showed it ends
    const std::size_t shown = panel.timed->transfers().size();
    ::usleep(6'500'000);
    std::vector<Transfer> after = panel.timed->transfers();
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(shown));
    const std::vector<Burst> bursts = bursts_of(after);

    if (GetParam().period_ms == 0) {
        EXPECT_TRUE(after.empty()) << after.size() << " transfers";
        return;
    }
    ASSERT_GE(bursts.size(), 2u);
    const PanelFrame frame = panel.frame();
    int written = 0;
    for (const std::uint8_t code : frame.codes) {
        written += code != ' ';
    }
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        constexpr int glyph_rows = 8;
        EXPECT_TRUE(bursts[i].clears) << "rewrite " << i;
        EXPECT_EQ(bursts[i].data, written + glyph_rows) << "rewrite " << i;
        EXPECT_TRUE(bursts[i].sets_cgram) << "rewrite " << i;
        if (i > 0) {
            const double gap = std::chrono::duration<double, std::milli>(bursts[i].start - bursts[i - 1].start).count();
            EXPECT_GE(gap, GetParam().period_ms - 150) << "rewrite " << i;
            EXPECT_LE(gap, GetParam().period_ms + 600) << "rewrite " << i;
        }
    }
    EXPECT_EQ(panel.frame().line(0).rfind("steady", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Periods, LcddRefresh,
                         testing::Values(RefreshCase{"EveryTwoSeconds", "2", 2000},
                                         RefreshCase{"Off", "0", 0}, RefreshCase{"Unset", std::nullopt, 0}),
                         test_support::case_name);

// Two boards in one LCDd: the module loaded for two sections, the second by File=, each
// with its own Board= row and size; both panels show the frame.
TEST(LcddWithMorvel, TwoSectionsDriveTwoBoardsWithTheSameFrame) {
    mocked::MockedHid hid;
    const std::array<panel::Geometry, 2> geometries = {panel::Geometry{16, 2}, panel::Geometry{20, 4}};
    std::array<std::shared_ptr<sim::UsbIoBoard>, 2> boards;
    for (auto& board : boards) {
        board = std::make_shared<sim::UsbIoBoard>();
        hid.add({.endpoint = board});
    }
    ServerOptions options = morvel_at(geometries[0]);
    options.driver_keys.emplace_back("Board", "0");
    options.more_drivers.push_back({"second", {{"File", "morvel.so"}, {"Size", "20x4"}, {"Board", "1"}}});
    LcddServer server(folder_for_test(), options);
    LcddClient client(server.port());
    show_one_line(client, "on both");
    std::array<std::string, 2> shown;
    EXPECT_TRUE(eventually([&] {
        const auto hold = hid.hold();
        bool both = true;
        for (std::size_t i = 0; i < boards.size(); ++i) {
            shown[i] = panel_frame(boards[i]->panel(), geometries[i]).line(0);
            both = both && shown[i].rfind("on both", 0) == 0;
        }
        return both;
    })) << shown[0] << "|" << shown[1] << "\n" << server.log();
    EXPECT_EQ(count(server.log(), "driver_load(name=\"second\", filename=\"" + std::string(MORVEL_MODULE_DIR) + "/morvel.so\")"), 1)
        << server.log();
}

// The process's effective user while it lives (root's again after), as LCDd is after it
// gave up root; nothing when the test does not run as root.
class EffectiveUser {
public:
    explicit EffectiveUser(const passwd* user) {
        if (::geteuid() == 0 && user != nullptr) {
            switched_ = ::setegid(user->pw_gid) == 0 && ::seteuid(user->pw_uid) == 0;
        }
    }
    ~EffectiveUser() {
        if (switched_) {
            [[maybe_unused]] const int back = ::seteuid(0) + ::setegid(0);
        }
    }
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;

private:
    bool switched_ = false;
};

// LCDd's reload (SIGHUP in daemon mode) is close, then init again as the user it became.
// LCDd in daemon mode loses umockdev's mocked node when it detaches, so the module is
// loaded here as LCDd's core loads it and reloaded in LCDd's order, three times, each init
// again as nobody when the test runs as root (the node given to nobody as the udev rules
// do), then the board is pulled and plugged back. The goodbye drawn before close stays;
// close gives up the board lock, so morvel-lcd may use the board between; each init finds
// the board and shows the screen.
TEST(MorvelModule, ReloadsAsLcddDoesAndShowsTheScreenEachTime) {
    MockedBoard board;
    const std::string folder = folder_for_test();
    const std::vector<std::string> rules = {"60-morvel-usbio.rules", "61-morvel-lcdd.rules"};
    const passwd* lcdd_user = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (lcdd_user != nullptr) {
        open_mock_to_other_users(board.hid());
        apply_udev_rules(board.node_file(), rules);
    }
    ModuleHost host(std::string(MORVEL_MODULE_DIR) + "/morvel.so", {{"Size", "16x2"}});
    const auto shows = [&](const std::string& text) {
        return eventually([&] {
            host.frame(text);
            return board.frame().line(0).rfind(text, 0) == 0;
        });
    };
    ASSERT_EQ(host.init(), 0);
    ASSERT_TRUE(shows("first start"));
    for (int reload = 1; reload <= 3; ++reload) {
        const std::string round = std::to_string(reload);
        {
            EffectiveUser as_lcdd(reload > 1 ? lcdd_user : nullptr);
            ASSERT_TRUE(shows("goodbye " + round));
            host.close();
        }
        EXPECT_EQ(board.frame().line(0), "goodbye " + round + "       ") << "reload " << round;
        EXPECT_TRUE(board.frame().display_on) << "reload " << round;

        Child lcd({MORVEL_LCD, "--wait", "1", "show", "between " + round}, folder + "/morvel-lcd.out");
        EXPECT_EQ(lcd.exit_status(std::chrono::seconds(10)), 0) << read_text(folder + "/morvel-lcd.out");
        EXPECT_EQ(board.frame().line(0), "between " + round + "       ");

        EffectiveUser as_lcdd(lcdd_user);
        ASSERT_EQ(host.init(), 0) << "reload " << round;
        EXPECT_TRUE(shows("after reload " + round)) << board.frame().line(0);
    }
    board.unplug();
    {
        EffectiveUser as_lcdd(lcdd_user);
        for (int frame = 0; frame < 8; ++frame) {
            host.frame("while away");
            ::usleep(125'000);
        }
    }
    board.plug();
    if (lcdd_user != nullptr) {
        open_mock_to_other_users(board.hid());
        apply_udev_rules(board.node_file(), rules);
    }
    EffectiveUser as_lcdd(lcdd_user);
    EXPECT_TRUE(shows("back again")) << board.frame().line(0);
    EXPECT_EQ(::geteuid(), lcdd_user != nullptr ? lcdd_user->pw_uid : ::getuid());
}

}  // namespace
}  // namespace lcdd_test

// LCDd built from sources after 0.5.9 inserts pbar after hbar in the driver record and
// still says API "0.5", so every member after it is one pointer off. Loaded into such a
// record (filled as that loader fills it), init refuses, says why, and reads none of the
// shifted members (the section's name there is a function pointer).
TEST(LcddRecordLayout, ARecordWithPbarIsRefused) {
    void* handle = ::dlopen((std::string(MORVEL_MODULE_DIR) + "/morvel.so").c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    const char* const functions[] = {"init", "close", "width", "height", "clear", "flush", "string", "chr",
                                     "get_key", "vbar", "hbar", "pbar", "num", "heartbeat", "icon", "cursor",
                                     "set_char", "get_free_chars", "cellwidth", "cellheight", "get_contrast",
                                     "set_contrast", "get_brightness", "set_brightness", "backlight", "output",
                                     "get_info"};
    std::vector<void*> record;
    for (const char* data : {"api_version", "stay_in_foreground", "supports_multiple", "symbol_prefix"}) {
        record.push_back(::dlsym(handle, data));
    }
    for (const char* function : functions) {
        record.push_back(::dlsym(handle, (std::string("morvel_") + function).c_str()));  // pbar: none
    }
    static char name[] = "morvel";
    record.push_back(name);
    record.resize(record.size() + 3 + 9, nullptr);  // filename, handle, private data; the core's services
    ASSERT_EQ(record[15], nullptr) << "the module has no pbar";
    auto* const shifted = reinterpret_cast<LcddDriver*>(record.data());
    ASSERT_NE(reinterpret_cast<void*>(shifted->get_info), ::dlsym(handle, "morvel_get_info"));
    const auto init = reinterpret_cast<int (*)(LcddDriver*)>(::dlsym(handle, "morvel_init"));
    lcdd_test::reported().clear();
    EXPECT_EQ(init(shifted), -1);
    ASSERT_EQ(lcdd_test::reported().size(), 1u);
    EXPECT_EQ(lcdd_test::reported()[0].first, 0);
    EXPECT_EQ(lcdd_test::reported()[0].second,
              "morvel: this LCDd's driver record is not laid out as the module was built for (LCDd 0.5.9, driver API "
              "0.5, no pbar); use the module with the LCDd it was built for");
    ::dlclose(handle);
}
