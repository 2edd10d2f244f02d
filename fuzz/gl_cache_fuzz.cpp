// Any bytes as the GL probe's cache: reading never crashes, and an answer it takes is a name fit for the terminal
// and the renderer choice; the game's own text for that answer reads back to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sdl/gl_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    // A driver file of the fuzzer's own at a fixed name, size and time, so that the seeds can name it and hold its
    // stamp: a cache line naming it holds, and the game's own text for an answer can be written with it.
    static const std::string driver = [] {
        const std::string path = "/tmp/snowlane-gl-cache-fuzz_dri.so";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, "driver", 6) != 6) {
            std::abort();
        }
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::futimens(fd, times);
        ::close(fd);
        return path;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string display = "x11|:1|";
    std::string renderer = "unset";
    if (!ReadGlCache(text, display, renderer)) {
        if (renderer != "unset") {
            __builtin_trap(); // no answer leaves the caller's as it was
        }
        return 0;
    }
    for (const char c : renderer) {
        if (c < 0x20 || c > 0x7e) {
            __builtin_trap(); // nothing from the file reaches the terminal raw
        }
    }
    const std::string written = GlCacheText(
        display, renderer, renderer.empty() ? std::vector<std::string>{} : std::vector<std::string>{driver});
    std::string back;
    if (written.empty() || !ReadGlCache(written, display, back) || back != renderer) {
        __builtin_trap(); // an answer taken from a cache is one the game itself would write and read
    }
    return 0;
}
