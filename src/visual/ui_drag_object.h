#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"
#include "platform/scene/reflect.h"

namespace snow {

enum class ClampType : int32_t { X, Y, XY };

template <> struct EnumTraits<ClampType> { static const EnumInfo& Info(); };

/// Follows the pointer while it holds the 2D collider on this object (with `offset` added when `UseOffset` is
/// set), and keeps its local position inside the bounds every frame when `isClamped` is set.
class UIDragObject final : public Behaviour {
    SNOW_COMPONENT(UIDragObject)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFrame() override;

    bool UseOffset = false;
    Vec2 offset;
    bool isClamped = false;
    ClampType clampType = ClampType::X;
    float Min_X = 0.0f;
    float Max_X = 0.0f;
    float Min_Y = 0.0f;
    float Max_Y = 0.0f;

private:
    void Drag();
    void Clamp();
};

} // namespace snow
