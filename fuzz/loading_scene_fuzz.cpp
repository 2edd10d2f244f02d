// Any bytes as loading.json, loaded as the window loads its loading screen, and stepped a few frames: nothing may
// crash, hang or grow, and nothing but the loading screen's own components may come in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game_components.h"
#include "game_session.h"
#include "loading_scene.h"
#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    static const bool registered = (RegisterGameComponents(), true);
    (void)registered;
    static const SceneRequirements requirements = LoadingSceneRequirements();
    EngineConfig config;
    config.assetsDir = DefaultAssetsDir();
    Engine engine(config);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SceneLoadResult r = LoadSceneFromText(engine, text, config.assetsDir + "/loading.json", requirements);
    if (!r.ok) {
        if (r.error.empty() || r.error.find('\n') != std::string::npos || r.error.size() > 1000) {
            __builtin_trap(); // a failed load owes one short line
        }
        return 0;
    }
    const auto& only = requirements.onlyComponentTypes;
    engine.GetScene().ForEach([&](SceneObject* o) {
        for (const auto& c : o->Components()) {
            if (std::find(only.begin(), only.end(), c->TypeName()) == only.end()) {
                __builtin_trap(); // a game component in the loading screen's scene
            }
        }
    });
    for (int frame = 0; frame < 8; ++frame) {
        engine.GetLoadProgress() = {static_cast<size_t>(frame), 8};
        engine.Step(1.0f / 30.0f);
    }
    return 0;
}
