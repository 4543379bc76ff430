// The boards from one walk: the library's discovery, compiled into the program, names each
// row as it takes it, so the listing is the library's rows by construction.
#include "board_list.h"
#include "board_list_member.h"
#include "discovery.h"

namespace morvel::board_list {
namespace {

namespace platform = tessel::platform;

void taken(void* context, platform::InterfaceWalk* walk, std::uint32_t index, platform::DeviceHandle handle,
           const platform::DeviceIds& ids) {
    Boards& boards = *static_cast<Boards*>(context);
    if (boards.listed_count < boards.listed.size()) {
        describe_member(walk, index, handle, ids, boards.listed[boards.listed_count++]);
    }
}

void not_opened(void* context, platform::InterfaceWalk* walk, std::uint32_t index, platform::Member member) {
    note_unopened(walk, index, member, static_cast<Boards*>(context)->obstacle);
}

}  // namespace

void find_in_one_walk(Boards& boards) {
    boards.obstacle = {};
    boards.listed_count = 0;
    const tessel::WalkWatcher watcher{&boards, taken, not_opened};
    boards.rows = tessel::find_devices(&watcher) == -1 ? -1 : -tessel::negated_device_count();
}

}  // namespace morvel::board_list
