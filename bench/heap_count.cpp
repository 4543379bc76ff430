// The C allocator is glibc's, reached under its own names; operator new goes through it.
#include "heap_count.h"

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {
// Zero before any code runs, so allocations made ahead of main count too; callers compare two
// readings.
std::uint64_t allocations = 0;
}

std::uint64_t bench::heap_allocations() {
    return allocations;
}

extern "C" {
void* malloc(std::size_t size) {
    // Counted before the call, so a request that fails counts as well.
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    ++allocations;
    return __libc_realloc(block, size);
}
}

void* operator new(std::size_t size) {
    // A size of 0 becomes 1 because malloc(0) may return null, which would read as out of memory
    // here. The malloc above does the counting, so this adds nothing.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
