// Any bytes as prefs.json: opening never crashes, a save of what was kept opens again unchanged and silently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/diagnostics/log.h"
#include "platform/storage/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    static const std::string dir = [] {
        // Memory-backed where there is one: every save syncs, which a disk makes slow.
        char name[] = "/dev/shm/snowlane-prefs-fuzz-XXXXXX";
        char fallback[] = "/tmp/snowlane-prefs-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        made = made ? made : ::mkdtemp(fallback);
        return std::string(made ? made : ".");
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir + "/prefs.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::map<std::string, int32_t, std::less<>> kept;
    {
        PreferenceStore store;
        store.Open(dir);
        kept = store.All();
        if (!store.Save()) {
            __builtin_trap();
        }
    }
    LogCapture log;
    PreferenceStore again;
    again.Open(dir);
    if (again.All() != kept || !log.lines.empty()) {
        __builtin_trap(); // what was readable must survive a save, and the saved file is never corrupt
    }
    return 0;
}
