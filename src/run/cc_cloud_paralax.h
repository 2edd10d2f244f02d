#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

/// Slides two cloud tiles leftwards without end: a tile that has left the screen far enough is put back 1024
/// units to the right of the other one.
class CC_CloudParalax final : public Behaviour {
    SNOW_COMPONENT(CC_CloudParalax)
public:
    /// How far left a tile may go before it is moved behind the other one, and the distance it keeps from it.
    static constexpr float kWrapDistance = 1024.0f;

    void reflect(Reflector& r) override;
    void OnFrame() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// Moves both tiles by one frame's scaled step at `speed` units per second.
    void ScrollingPlatform(float speed);

    ObjectRef cloudOne;
    ObjectRef cloudTwo;
    float speed = 0.0f;
};

} // namespace snow
