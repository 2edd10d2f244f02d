#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/view.h"

namespace snow {

class Component;
class Scene;
class SceneObject;

/// One thing to draw, in back-to-front order. Canvases and sprite renderers share one sorting axis: a UI element
/// takes the sorting order of its nearest canvas, a sprite renderer its own; equal orders keep hierarchy order.
/// `space` says how the item is seen (see `SpaceOf`).
struct DrawItem {
    enum class Kind : uint8_t { Image, Text, Sprite };
    Kind kind;
    DrawSpace space;
    Component* component;
    int32_t layer;
    uint32_t order;
};

/// Fills `out` (cleared first) with everything active in the scene, back to front. Reuses the vector's capacity.
void BuildDrawList(const Scene& scene, std::vector<DrawItem>& out);

} // namespace snow
