#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

/// Turns its object a quarter further at each step and replays the step's rotation tween on two buttons: steps
/// come 12 seconds apart, and from the ninth on each draws the next delay between 6 and 13 seconds.
class Rotator final : public Behaviour {
    SNOW_COMPONENT(Rotator)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;

    /// One step; scheduled by name. A `count` outside 0..3 ends the schedule.
    void MyRotator();

    int32_t count = 0;
    ObjectRef leftButton;
    ObjectRef rightButton;
    int32_t counter = 0;

private:
    float randNum = 12.0f;
};

} // namespace snow
