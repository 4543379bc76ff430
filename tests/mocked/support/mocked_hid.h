// HID devices mocked with umockdev, for tests of the real hidapi hidraw backend.
//
// A MockedHid is a umockdev testbed: each added device is a USB HID device in the mocked
// sysfs (usb_device, usb_interface, hid with its report_descriptor, hidraw node) and a
// /dev/hidrawN node whose ioctls, writes and reads this object serves. What the program
// writes to a node is recorded as it reaches it (report id byte first, as hidraw takes
// it) and handed to the device's endpoint, such as the emulated board; the endpoint's
// input reports are delivered on the node as hidraw delivers them (without the id byte
// when the descriptor does not number its reports).
//
// The process that makes a MockedHid, and every program it starts, must run under
// umockdev's preload library: link mocked_test_main, or call rerun_under_umockdev first
// (under_umockdev.h). The testbed lives under $TMPDIR and is removed with the object.
// For a whole program against a mocked board (morvel-lcd, the Python example), use the
// mocked-board program and add_mocked_board_test (tests/mocked/CMakeLists.txt).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulated_bus.h"

namespace mocked {

using Bytes = std::vector<std::uint8_t>;

// Each device's descriptor: a vendor-defined collection with one input and one output
// report of report_bytes data bytes each (input_bytes for the input report, when given),
// numbered with report_id when there is one. Or the descriptor given whole.
struct Device {
    std::uint16_t vendor_id = 0x1352;
    std::uint16_t product_id = 0x0100;
    std::uint8_t report_bytes = 8;
    std::optional<std::uint8_t> input_bytes;  // the input report's data bytes, when not report_bytes
    std::optional<std::uint8_t> report_id;
    std::optional<std::vector<std::uint8_t>> descriptor;  // replaces the one made of the above
    bool opens = true;  // false: listed, but its node is gone
    bool has_serial = true;  // false: no serial number, as HID device nor as USB device
    // Listed with its node, which this user may not open (as without the udev rule). Root
    // opens it all the same, and it then works as any other.
    bool refused = false;
    std::shared_ptr<sim::ReportEndpoint> endpoint;  // null: writes are only recorded
    // The endpoint's first input report arrives this much later than its request; the
    // others as soon as they are made.
    std::chrono::milliseconds first_reply_delay{0};
    // Every other input report arrives this much later than its request.
    std::chrono::milliseconds reply_delay{0};
    bool replies_twice = false;  // every input report arrives two times
    // Writes past this many fail with ENODEV, as when the board is pulled out mid-run while
    // its node lingers; unset: none fails.
    std::optional<std::size_t> writes_that_pass;
};

class MockedHid {
public:
    MockedHid();
    ~MockedHid();
    MockedHid(const MockedHid&) = delete;
    MockedHid& operator=(const MockedHid&) = delete;

    // Adds a device behind the ones added before; hidapi lists them in this order.
    // Returns its id; its node is node_path(id).
    int add(Device device);
    static std::string node_path(int id);
    static Bytes report_descriptor(const Device& device);

    // Every report written to the device's node, in order, as it arrived.
    std::vector<Bytes> written(int id) const;
    // The writes to the node that failed (past writes_that_pass, or once unplugged).
    std::size_t failed_writes(int id) const;

    // While held, no write reaches an endpoint: the test reads its state between reports.
    std::unique_lock<std::mutex> hold() const;

    // The device pulled out: its open node fails writes and ioctls with ENODEV and it
    // leaves the mocked sysfs, so hidapi lists it no more.
    void unplug(int id);
    // A device plugged into the port of the unplugged device id, with its serial number,
    // as the same board plugged back in (its endpoint a freshly powered one): a new node,
    // as the kernel often gives, and a new id. add() plugs a device into a port of its own.
    int plug_back(int id, Device device);
    // The testbed's folder, under which /dev and /sys are mocked.
    std::string root() const;

    struct State;

private:
    int add_at(int place, Device device);

    std::unique_ptr<State> state_;
};

}  // namespace mocked
