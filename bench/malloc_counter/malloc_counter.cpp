// Counts the C heap's allocations of each thread, for a process started with this library in LD_PRELOAD: every
// malloc, calloc, realloc and aligned allocation, whoever makes it (the game, SDL, Xlib, the C++ runtime's
// operator new). The window benchmark preloads it; the game asks `snowlane_malloc_count` for the count of its own
// thread at the run's frames and reports the allocations per frame. The real allocator is glibc's, reached through
// its exported __libc_* entry points, so that no symbol look-up (which itself allocates) is needed.
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
thread_local uint64_t tCount = 0;
}

extern "C" {

__attribute__((visibility("default"))) uint64_t snowlane_malloc_count() {
    return tCount;
}

__attribute__((visibility("default"))) void* malloc(size_t size) {
    ++tCount;
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
    ++tCount;
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* p, size_t size) {
    ++tCount;
    return __libc_realloc(p, size);
}

__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
    ++tCount;
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
    ++tCount;
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment, size_t size) {
    ++tCount;
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

} // extern "C"
