// The scene loader's fuzz target with the desktop backend's drawing attached: every loaded scene is drawn offscreen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game_components.h"
#include "game_session.h"
#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/sdl/offscreen_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    static const bool registered = (RegisterGameComponents(), true);
    (void)registered;
    EngineConfig config;
    config.assetsDir = DefaultAssetsDir();
    Engine engine(config);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!LoadSceneFromText(engine, text, config.assetsDir + "/fuzz.json").ok) {
        return 0;
    }
    // A small output keeps each run quick; the drawing code is the same at every size.
    OffscreenRenderer pictures(engine, config.assetsDir + "/sprites", 180, 320);
    if (!pictures.Ok()) {
        return 0;
    }
    pictures.Attach();
    for (int frame = 0; frame < 3; ++frame) {
        engine.Step(1.0f / 30.0f);
    }
    return 0;
}
