#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"

namespace snow {

/// A box-shaped 2D collider. When two enabled shapes on active objects start to overlap, the behaviours on both
/// objects get a contact step with the other shape. Switching a shape off ends its contacts; switching it on while
/// it overlaps starts them again. A pointer pressed on it holds it until released (see `UiInput`).
class BoxTrigger final : public Component {
    SNOW_COMPONENT(BoxTrigger)
public:
    void reflect(Reflector& r) override;
    /// The box in its object's space (see `SpaceOf`): the object's size (or `size` when set) times its world scale,
    /// around its position.
    [[nodiscard]] Rect WorldRect() const;

    Vec2 size;   ///< zero means the object's own size
    Vec2 offset; ///< local offset of the box centre
};

} // namespace snow
