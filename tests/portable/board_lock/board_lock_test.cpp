// The board lock between holders: each holder is a thread of its own here, as a Windows
// mutex belongs to a thread and an flock to an open file, so either backend is met as two
// programs meet it. The path is a file of the test's own, as a board's node would be.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "board_lock.h"
#include "lock_name.h"

using namespace morvel;

namespace {

using board_lock::BoardLock;
using board_lock::Taken;

class BoardLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = (std::filesystem::temp_directory_path() / (std::string("board-lock-") + test->name())).string();
        std::ofstream(path_) << "node";
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // Holds the board from another thread until released.
    class Holder {
    public:
        Holder(const std::string& path) : thread_([this, path] {
              BoardLock lock;
              taken_ = lock.acquire(path, 0) == Taken::taken;
              ready_ = true;
              while (!release_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {
            while (!ready_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ~Holder() { release(); }
        void release() {
            release_ = true;
            if (thread_.joinable()) {
                thread_.join();
            }
        }
        bool taken() const { return taken_; }

    private:
        std::atomic<bool> ready_{false};
        std::atomic<bool> release_{false};
        std::atomic<bool> taken_{false};
        std::thread thread_;
    };

    std::string path_;
};

TEST_F(BoardLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    Holder first(path_);
    ASSERT_TRUE(first.taken());
    BoardLock second;
    EXPECT_EQ(second.acquire(path_, 0), Taken::busy);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.acquire(path_, 0), Taken::taken);
    EXPECT_TRUE(second.held());
}

TEST_F(BoardLockTest, WaitsForTheHolderToRelease) {
    auto first = std::make_unique<Holder>(path_);
    ASSERT_TRUE(first->taken());
    std::thread releaser([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first->release();
    });
    BoardLock second;
    EXPECT_EQ(second.acquire(path_, 30000), Taken::taken);
    releaser.join();
}

TEST_F(BoardLockTest, ReleaseAndEndFreeTheBoard) {
    {
        BoardLock scoped;
        ASSERT_EQ(scoped.acquire(path_, 0), Taken::taken);
    }
    BoardLock again;
    ASSERT_EQ(again.acquire(path_, 0), Taken::taken);
    again.release();
    EXPECT_FALSE(again.held());
    Holder other(path_);
    EXPECT_TRUE(other.taken());
}

TEST_F(BoardLockTest, OtherBoardsAreApart) {
    const std::string other_path = path_ + "-other";
    std::ofstream(other_path) << "node";
    Holder first(path_);
    ASSERT_TRUE(first.taken());
    BoardLock second;
    EXPECT_EQ(second.acquire(other_path, 0), Taken::taken);
    second.release();
    std::filesystem::remove(other_path);
}

// A holder that ended without letting go, as a run that was killed: its mutex comes back
// abandoned, which counts as free, and the run that takes it then holds it against the
// next. (An flock belongs to the open file, which lives as long as the process.)
TEST_F(BoardLockTest, AnAbandonedBoardIsTakenAndThenHeld) {
#ifndef _WIN32
    GTEST_SKIP() << "only a Windows mutex is abandoned by its holder's end";
#endif
    std::atomic<bool> held{false};
    // The holder's lock is never released: the thread ends holding the mutex.
    std::thread([&] {
        auto* killed = new BoardLock;
        held = killed->acquire(path_, 0) == Taken::taken;
    }).join();
    ASSERT_TRUE(held);

    BoardLock finder;
    EXPECT_EQ(finder.acquire(path_, 0), Taken::taken);
    EXPECT_TRUE(finder.held());
    std::atomic<int> next{-1};
    std::thread([&] {
        BoardLock further;
        next = static_cast<int>(further.acquire(path_, 0));
    }).join();
    EXPECT_EQ(next, static_cast<int>(Taken::busy));
}

TEST(BoardLock, NoPathCarriesNoLock) {
    BoardLock lock;
    EXPECT_EQ(lock.acquire("", 0), Taken::unlockable);
    EXPECT_FALSE(lock.held());
}

std::wstring name_of(std::string_view path) {
    const board_lock::LockName name = board_lock::lock_name(path);
    return {name.text, name.length};
}

// Names the system takes: no backslash past the namespace, within the capacity, the
// same for paths that differ in case only, apart for paths that share their tail.
TEST(BoardLockName, FromTheDevicePath) {
    const std::string path = "\\\\?\\hid#vid_1352&pid_0100#7&2f5c1a8e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::wstring name = name_of(path);
    EXPECT_EQ(name.rfind(L"Global\\morvel-board-", 0), 0u);
    EXPECT_EQ(name.find(L'\\', 7), std::wstring::npos);
    EXPECT_LT(name.size(), board_lock::lock_name_capacity);
    EXPECT_EQ(name.back(), L'}');
    std::string upper = path;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(name_of(upper), name);

    const std::string long_head(400, 'a');
    const std::wstring first = name_of(long_head + "x" + path);
    const std::wstring second = name_of(long_head + "y" + path);
    EXPECT_NE(first, second);
    EXPECT_LT(first.size(), board_lock::lock_name_capacity);
    EXPECT_NE(name_of("\\\\?\\hid#a"), name_of("\\\\?\\hid#b"));
}

}  // namespace
