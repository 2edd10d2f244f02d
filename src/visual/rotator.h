#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

/// Turns its object a quarter further at each step and replays the step's rotation tween on two buttons: steps
/// come 12 seconds apart, and from the ninth on each draws the next delay between 6 and 13 seconds. Every turn goes
/// forward, a quarter at a time without end; while its object is hidden it does not step, and shown again it goes
/// on with the delay it had left.
class Rotator final : public Behaviour {
    SNOW_COMPONENT(Rotator)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;

    /// One step; scheduled by name. A `count` outside 0..3 ends the schedule.
    void MyRotator();

    int32_t count = 0;
    ObjectRef leftButton;
    ObjectRef rightButton;
    int32_t counter = 0;

private:
    void ScheduleStep(float seconds);

    float randNum = 12.0f;
    float m_due = 0.0f;    ///< scaled time of the pending step
    float m_left = -1.0f;  ///< delay left when the object was hidden with a step pending; below 0 when none
};

} // namespace snow
