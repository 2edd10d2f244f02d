// Feeds any bytes to the scene loader as a scene file beside the game's own, and steps a loaded scene a few frames:
// nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game_components.h"
#include "game_session.h"
#include "platform/assets/scene_loader.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    static const bool registered = (RegisterGameComponents(), true);
    (void)registered;
    EngineConfig config;
    config.assetsDir = DefaultAssetsDir();
    Engine engine(config);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Named as a file of the asset folder, so that includes of the game's own files resolve.
    const SceneLoadResult r = LoadSceneFromText(engine, text, config.assetsDir + "/fuzz.json");
    if (r.ok) {
        for (int frame = 0; frame < 8; ++frame) {
            engine.Step(1.0f / 30.0f);
        }
    } else if (r.error.empty() || r.error.find('\n') != std::string::npos || r.error.size() > 1000) {
        __builtin_trap(); // a failed load owes one short line
    }
    return 0;
}
