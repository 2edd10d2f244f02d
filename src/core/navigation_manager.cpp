/*
 * Passes scene changes to the engine and writes a navigation stack out as state names, bottom
 * first.
 */
#include "core/navigation_manager.h"

#include <string>

#include "platform/diagnostics/json_writer.h"
#include "platform/engine/engine.h"

namespace snow {

void NavigationManager::SwitchSceneAndState(std::string_view sceneName, GameState /*g*/) {
    Engine::Get().RequestSceneLoad(std::string(sceneName));
}

void WriteNavigationStack(const NavigationStack& stack, JsonWriter& w) {
    w.BeginArray();
    for (GameState g : stack) {
        // The last name written is the current screen.
        w.String(EnumTraits<GameState>::Info().Name(static_cast<int>(g)));
    }
    w.EndArray();
}

} // namespace snow
