/*
 * Mocks USB HID devices in a umockdev testbed and plays the hardware behind their hidraw nodes.
 * Adding a device turns it into sysfs records, then hooks on_ioctl and on_write to its node. A
 * write that passes is recorded and handed to the device's endpoint, whose replies go back through
 * the node at once or from a sleeping thread. Nodes stay in the list after an unplug, so ids
 * remain valid and the handlers' pointers hold until the destructor.
 */
#include "mocked_hid.h"

#include <ftw.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace mocked {
namespace {

constexpr int first_minor = 100;  // far from the numbers of a real machine's nodes
constexpr int hidraw_major = 241;
// As text, 1-10 would sort ahead of 1-2. Unplugged devices count too, since their ids are not
// given again.
constexpr int most_devices = 9;   // sysfs paths 1-1 to 1-9 list in the order added

std::string hex(const Bytes& bytes) {
    std::string text;
    char digits[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

std::string hex4(std::uint16_t value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04x", value);
    return digits;
}

// The sysfs records of one device, in umockdev's record format: the node first, then its
// parents. Without a node line the device is listed but has no node to open.
std::string usb_device_path(int id) {
    return "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(id + 1);
}

// The node's number comes from id; the port and the serial from place, the id of the
// device first plugged there.
std::string device_record(int id, int place, const Device& device) {
    // Plugging device 0 back in as id 2 gives hidraw102 and a hid directory ending in .0003, yet
    // the path 1-1 and the serial mock100 stay, since place is still 0.
    const std::string number = std::to_string(first_minor + id);
    const std::string usb = usb_device_path(place);
    const std::string interface = usb + "/1-" + std::to_string(place + 1) + ":1.0";
    const std::string vid = hex4(device.vendor_id);
    const std::string pid = hex4(device.product_id);
    const std::string hid = interface + "/0003:" + vid + ":" + pid + "." + hex4(static_cast<std::uint16_t>(id + 1));
    std::string record;
    record += "P: " + hid + "/hidraw/hidraw" + number + "\n";
    if (device.opens) {
        record += "N: hidraw" + number + "\n";
    }
    record += "E: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw" + number + "\n";
    record += "E: MAJOR=" + std::to_string(hidraw_major) + "\nE: MINOR=" + number + "\n";
    // The blank line closes one device's block; the parent's block has to start after it.
    record += "A: dev=" + std::to_string(hidraw_major) + ":" + number + "\n\n";
    record += "P: " + hid + "\nE: SUBSYSTEM=hid\n";
    record += "E: HID_ID=0003:0000" + vid + ":0000" + pid + "\n";
    const std::string serial = device.has_serial ? "mock" + std::to_string(first_minor + place) : "";
    // The kernel gives HID_UNIQ empty for a device without one.
    record += "E: HID_NAME=Mocked " + vid + ":" + pid + "\nE: HID_UNIQ=" + serial + "\n";
    record += "H: report_descriptor=" + hex(MockedHid::report_descriptor(device)) + "\n\n";
    record += "P: " + interface + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n";
    record += "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
    record += "A: idVendor=" + vid + "\nA: idProduct=" + pid + "\n";
    record += "A: manufacturer=Mock\nA: product=Mocked HID device\n";
    record += device.has_serial ? "A: serial=" + serial + "\n\n" : "\n";
    return record;
}

}  // namespace

// Both the sysfs record and on_ioctl take the descriptor from here, so the two views of a device
// agree. A default Device gives 25 bytes; a report id adds two more.
Bytes MockedHid::report_descriptor(const Device& device) {
    // A descriptor given whole wins over report_bytes and input_bytes, but report_id still decides
    // in deliver_on whether the first byte is sent.
    if (device.descriptor) {
        return *device.descriptor;
    }
    Bytes descriptor;
    const auto append = [&descriptor](std::initializer_list<std::uint8_t> items) {
        for (const std::uint8_t item : items) {
            descriptor.push_back(item);
        }
    };
    append({0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01});  // vendor page, application collection
    if (device.report_id) {
        append({0x85, *device.report_id});
    }
    append({0x09, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08});  // 8-bit fields of 0-255
    append({0x95, device.input_bytes.value_or(device.report_bytes), 0x81, 0x02});  // input
    append({0x09, 0x03});
    // Report count is a global item and stays in force, so the output inherits the input's unless
    // told otherwise: 64 input and 8 output bytes give 95 40 above and 95 08 here.
    if (device.input_bytes && *device.input_bytes != device.report_bytes) {
        append({0x95, device.report_bytes});  // the output report's own count
    }
    append({0x91, 0x02});  // output
    append({0xC0});
    return descriptor;
}

// add_at fills the first three fields by position, so their order matters. Held by unique_ptr, a
// Node keeps its address when the list grows; the handlers and late threads rely on that.
struct Node {
    MockedHid::State* owner;
    Device device;
    std::string devnode;
    std::vector<Bytes> written;
    UMockdevIoctlBase* handler = nullptr;
    std::string sysfs_path;  // the usb_device's
    int place = 0;           // the id of the device first plugged into its port
    bool unplugged = false;
    bool delayed_one = false;
    std::size_t failed_writes = 0;
};

struct MockedHid::State {
    UMockdevTestbed* testbed = nullptr;
    std::vector<std::unique_ptr<Node>> nodes;
    // The testbed serves the nodes on a thread of its own.
    mutable std::mutex mutex;
    std::vector<std::thread> late_deliveries;
};

namespace {

// Copies value into the caller's memory behind the ioctl's pointer argument.
template <class Value>
void answer(UMockdevIoctlClient* client, const Value& value) {
    // The argument is a pointer into the client's memory. Resolving it fetches sizeof(Value) bytes
    // from there, so Value must have the layout the request expects.
    UMockdevIoctlData* pointer = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* target = umockdev_ioctl_data_resolve(pointer, 0, sizeof(Value), nullptr);
    if (target == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    umockdev_ioctl_data_update(target, 0, reinterpret_cast<guint8*>(const_cast<Value*>(&value)), sizeof(Value));
    umockdev_ioctl_client_complete(client, 0, 0);
}

// What hidapi asks of a node when it opens it and reads its identity.
gboolean on_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    const Node& node = *static_cast<Node*>(data);
    // The guard ends with the if statement. What follows reads only node.device, which stays
    // unchanged after add_at, so it needs no lock.
    if (const std::lock_guard lock(node.owner->mutex); node.unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    const Bytes descriptor = MockedHid::report_descriptor(node.device);
    switch (umockdev_ioctl_client_get_request(client)) {
    case HIDIOCGRDESCSIZE: {
        answer(client, static_cast<int>(descriptor.size()));
        return TRUE;
    }
    case HIDIOCGRDESC: {
        hidraw_report_descriptor whole{};
        whole.size = static_cast<__u32>(descriptor.size());
        std::copy(descriptor.begin(), descriptor.end(), whole.value);
        answer(client, whole);
        return TRUE;
    }
    case HIDIOCGRAWINFO: {
        const hidraw_devinfo info{0x03, static_cast<__s16>(node.device.vendor_id),
                                  static_cast<__s16>(node.device.product_id)};
        answer(client, info);
        return TRUE;
    }
    default:
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
}

void deliver_on(const MockedHid::State& state, const Node& node, const Bytes& report) {
    // The endpoint's report starts with an id byte. Without a report_id it is dropped, so 9 bytes
    // go out as 8; an empty report has no byte to drop.
    const std::size_t skip = node.device.report_id || report.empty() ? 0 : 1;
    const int fd = umockdev_testbed_get_dev_fd(state.testbed, node.devnode.c_str());
    // The node is a byte stream underneath: one report per request keeps reports apart.
    if (fd < 0 || ::write(fd, report.data() + skip, report.size() - skip) < 0) {
        // Printed and not thrown: on a deliver_late thread an escaping exception would end the
        // whole test program.
        std::perror("mocked node");
    }
}

void deliver_late(Node& node, Bytes report, std::chrono::milliseconds delay) {
    // on_write calls this with the mutex held, which also covers the list of threads. The new
    // thread sleeps before it takes the mutex, so other writes go on meanwhile.
    node.owner->late_deliveries.emplace_back([&node, report = std::move(report), delay] {
        std::this_thread::sleep_for(delay);
        const std::lock_guard lock(node.owner->mutex);
        deliver_on(*node.owner, node, report);
    });
}

gboolean on_write(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    Node& node = *static_cast<Node*>(data);
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    const Bytes report(buffer->data, buffer->data + buffer->data_len);
    {
        const std::lock_guard lock(node.owner->mutex);
        // With writes_that_pass at 2, the third write finds two recorded and fails; 0 fails the
        // first. A failed write is counted but never reaches the endpoint.
        if (node.unplugged || (node.device.writes_that_pass && node.written.size() >= *node.device.writes_that_pass)) {
            ++node.failed_writes;
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        node.written.push_back(report);
        if (node.device.endpoint) {
            // The endpoint runs under the mutex, which is not recursive: it must not call back
            // into written, failed_writes, hold or unplug.
            node.device.endpoint->receive_output_report(report);
            while (std::optional<Bytes> input = node.device.endpoint->next_input_report()) {
                // With a first delay of 200 ms and no reply_delay, a second reply taken in the
                // same loop reaches the node ahead of the first. When first_reply_delay is 0,
                // reply_delay applies to the first reply as well.
                if (node.device.first_reply_delay.count() > 0 && !node.delayed_one) {
                    node.delayed_one = true;
                    deliver_late(node, *input, node.device.first_reply_delay);
                    continue;
                }
                if (node.device.reply_delay.count() > 0) {
                    deliver_late(node, *input, node.device.reply_delay);
                    continue;
                }
                // Replies with a delay have left by continue, so the doubling applies only to
                // those sent at once.
                for (int copy = node.device.replies_twice ? 2 : 1; copy > 0; --copy) {
                    deliver_on(*node.owner, node, *input);
                }
            }
        }
    }
    umockdev_ioctl_client_complete(client, static_cast<glong>(report.size()), 0);
    return TRUE;
}

}  // namespace

MockedHid::MockedHid() : state_(std::make_unique<State>()) {
    state_->testbed = umockdev_testbed_new();
}

// The threads are joined first, since they use the testbed and the nodes. Release any lock from
// hold() beforehand: a late delivery waits for that mutex, and join would then wait forever.
MockedHid::~MockedHid() {
    for (std::thread& delivery : state_->late_deliveries) {
        delivery.join();
    }
    for (const std::unique_ptr<Node>& node : state_->nodes) {
        if (node->handler != nullptr) {
            umockdev_testbed_detach_ioctl(state_->testbed, node->devnode.c_str(), nullptr);
            g_object_unref(node->handler);
        }
    }
    g_object_unref(state_->testbed);
}

std::string MockedHid::node_path(int id) {
    return "/dev/hidraw" + std::to_string(first_minor + id);
}

int MockedHid::add(Device device) {
    return add_at(static_cast<int>(state_->nodes.size()), std::move(device));
}

int MockedHid::plug_back(int id, Device device) {
    const Node& old = *state_->nodes.at(static_cast<std::size_t>(id));
    if (!old.unplugged) {
        throw std::logic_error("MockedHid::plug_back: device " + std::to_string(id) + " is still plugged in");
    }
    // The old device's place, not its id, is passed on, so a board plugged back in several times
    // keeps the port and serial of the first.
    return add_at(old.place, std::move(device));
}

int MockedHid::add_at(int place, Device device) {
    const int id = static_cast<int>(state_->nodes.size());
    if (id >= most_devices) {
        throw std::length_error("MockedHid lists at most 9 devices");
    }
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(state_->testbed, device_record(id, place, device).c_str(), &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("umockdev: " + message);
    }
    auto node = std::make_unique<Node>(Node{state_.get(), std::move(device), node_path(id)});
    node->sysfs_path = usb_device_path(place);
    node->place = place;
    if (node->device.opens) {
        node->handler = umockdev_ioctl_base_new();
        // Connected before attaching, so the first request on the node already finds its handlers.
        g_signal_connect(node->handler, "handle-ioctl", G_CALLBACK(on_ioctl), node.get());
        g_signal_connect(node->handler, "handle-write", G_CALLBACK(on_write), node.get());
        if (!umockdev_testbed_attach_ioctl(state_->testbed, node->devnode.c_str(), node->handler, &error)) {
            const std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error("umockdev: " + message);
        }
    }
    if (node->device.refused) {
        // The testbed's node is a link to the pseudo-terminal that serves it, whose mode
        // is the node's.
        gchar* root = umockdev_testbed_get_root_dir(state_->testbed);
        const std::string link = std::string(root) + node->devnode;
        g_free(root);
        if (::chmod(link.c_str(), 0) != 0) {
            throw std::runtime_error("cannot take the permissions of " + link);
        }
    }
    state_->nodes.push_back(std::move(node));
    return id;
}

// Let go of it before calling written, failed_writes or unplug on the same thread, as each takes
// this mutex itself.
std::unique_lock<std::mutex> MockedHid::hold() const {
    return std::unique_lock(state_->mutex);
}

std::string MockedHid::root() const {
    gchar* const folder = umockdev_testbed_get_root_dir(state_->testbed);
    const std::string root = folder;
    g_free(folder);
    return root;
}

namespace {

// umockdev's remove_device leaves the links that pointed into the removed device behind
// (under sys/class, sys/bus, sys/dev and the node's own entries): drop every dangling one.
int drop_dangling_link(const char* path, const struct stat* status, int type, FTW*) {
    struct stat target {};
    // FTW_PHYS makes nftw report links as themselves, while stat follows them, so its failure on a
    // link means the target cannot be reached.
    if (type == FTW_SL && S_ISLNK(status->st_mode) && ::stat(path, &target) != 0) {
        ::unlink(path);
    }
    return 0;
}

}  // namespace

void MockedHid::unplug(int id) {
    Node& node = *state_->nodes.at(static_cast<std::size_t>(id));
    {
        const std::lock_guard lock(state_->mutex);
        // Marked first, so that a handle still open gets ENODEV from the handlers, which stay
        // attached until the destructor.
        node.unplugged = true;
    }
    umockdev_testbed_remove_device(state_->testbed, ("/sys" + node.sysfs_path).c_str());
    const std::string root = this->root();
    // The kernel takes the node out of /dev; umockdev leaves the testbed's link to the
    // node's terminal, which an open handle does not need.
    ::unlink((root + node.devnode).c_str());
    ::nftw((root + "/sys").c_str(), drop_dangling_link, 16, FTW_PHYS);
    ::nftw((root + "/dev").c_str(), drop_dangling_link, 16, FTW_PHYS);
}

std::size_t MockedHid::failed_writes(int id) const {
    const std::lock_guard lock(state_->mutex);
    return state_->nodes.at(static_cast<std::size_t>(id))->failed_writes;
}

std::vector<Bytes> MockedHid::written(int id) const {
    const std::lock_guard lock(state_->mutex);
    // The copy is made before the guard lets go, so a write arriving meanwhile cannot change it.
    return state_->nodes.at(static_cast<std::size_t>(id))->written;
}

}  // namespace mocked
