#pragma once

#include "platform/scene/asset_table.h"

namespace snow {

/// Answers the alpha of a sprite's pixel for hit tests; without one, pictures count as opaque.
class SpritePixels {
public:
    virtual ~SpritePixels() = default;
    /// Alpha 0..1 at normalised picture coordinates (u right, v down), or 1 when unknown.
    [[nodiscard]] virtual float AlphaAt(Sprite sprite, float u, float v) const = 0;
};

} // namespace snow
