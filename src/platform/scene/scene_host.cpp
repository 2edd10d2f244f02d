#include "platform/scene/scene_host.h"

#include <utility>

#include "platform/scene/scene.h"

namespace snow {

SceneHost* SceneHost::s_current = nullptr;

SceneHost::SceneHost() = default;

// Out of line, where the scene is a complete type.
SceneHost::~SceneHost() = default;

SceneHost* SceneHost::MakeCurrent(SceneHost* host) { return std::exchange(s_current, host); }

} // namespace snow
