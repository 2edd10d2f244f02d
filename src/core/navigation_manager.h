#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"

namespace snow {

class JsonWriter;

/// A navigation stack: the top (the back of the vector) is the screen on show.
using NavigationStack = std::vector<GameState>;

/// Holds the navigation stack each scene's menu manager left behind, by scene name.
class NavigationManager {
public:
    std::map<std::string, NavigationStack, std::less<>> navigationStacks;

    /// Loads another scene in place of this one; the state has no effect. The game runs in one scene.
    void SwitchSceneAndState(std::string_view sceneName, GameState g);
};

void WriteNavigationStack(const NavigationStack& stack, JsonWriter& w);

} // namespace snow
