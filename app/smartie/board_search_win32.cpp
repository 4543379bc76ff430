/*
 * Looks for a board on a worker thread and hands the library's count back to the caller. Starting
 * a search launches the thread, which alternates timed waits with discoveries until it finds a
 * board or is told to stop. The caller then either collects the result by polling or cancels,
 * which joins the thread.
 */
#include "board_search_win32.h"

#include <windows.h>

#include "tessel.h"

namespace morvel::smartie {

unsigned long __stdcall ThreadedBoardSearch::run(void* self) {
    auto& search = *static_cast<ThreadedBoardSearch*>(self);
    const HMODULE module = static_cast<HMODULE>(search.module_);
    DWORD wait = search.after_ms_;
    // The stop event doubles as the timer: a timeout means look again, while a signal ends the
    // wait at once.
    while (WaitForSingleObject(search.stop_, wait) == WAIT_TIMEOUT) {
        if (uio_find(0, 0, 0, 0) == 0) {
            search.rows_ = -uio_getdevs(0, 0, 0, 0);
            // Stored after the count, with release order, so the acquire load in found also sees
            // rows_.
            search.ended_.store(true, std::memory_order_release);
            break;
        }
        wait = search.retry_ms_;
    }
    // Releases the module and ends the thread in one call, since returning here after a separate
    // release could run unloaded code.
    FreeLibraryAndExitThread(module, 0);
}

void ThreadedBoardSearch::begin(std::uint32_t after_ms, std::uint32_t retry_ms) {
    if (thread_ != nullptr) {
        return;
    }
    if (stop_ == nullptr) {
        stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ResetEvent(stop_);
    after_ms_ = after_ms;
    retry_ms_ = retry_ms;
    rows_ = 0;
    ended_.store(false, std::memory_order_relaxed);
    HMODULE module = nullptr;
    // Adds a reference to the module that contains run; the thread gives it up, or the failure
    // path below does.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&run), &module)) {
        return;
    }
    module_ = module;
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (thread_ == nullptr) {
        FreeLibrary(module);
    }
}

bool ThreadedBoardSearch::found(std::int32_t& rows) {
    if (thread_ == nullptr || !ended_.load(std::memory_order_acquire)) {
        return false;
    }
    // What is left of the thread is its exit, which touches neither the library nor this.
    CloseHandle(thread_);
    // Lets a new search begin, and makes found report each result once.
    thread_ = nullptr;
    rows = rows_;
    return true;
}

ThreadedBoardSearch::~ThreadedBoardSearch() {
    if (thread_ != nullptr) {
        CloseHandle(thread_);
    }
    if (stop_ != nullptr) {
        CloseHandle(stop_);
    }
}

void ThreadedBoardSearch::cancel() {
    if (thread_ != nullptr) {
        SetEvent(stop_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (stop_ != nullptr) {
        CloseHandle(stop_);
        stop_ = nullptr;
    }
}

}  // namespace morvel::smartie
