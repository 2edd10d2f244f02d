#pragma once

#include "core/singleton.h"
#include "platform/scene/timed_sequence.h"

namespace snow {

/// Holds the scene's shared effect objects and shows an effect for a limited time, as a fresh copy or by moving
/// and showing the object itself.
class ParticleManager final : public Singleton<ParticleManager> {
    SNOW_COMPONENT(ParticleManager)
public:
    void reflect(Reflector& r) override;

    void ShowParticle(SceneObject& current_particle, float lifetime, Vec3 position, bool Instance);
    TimedSequence ParticleDestroyer(ObjectRef newParticle, float timer);
    TimedSequence ParticleLifeTime(ObjectRef current, float timer);

    ObjectRef Appreciation;
    ObjectRef LevelCompleted;
};

/// Removes its own object a fixed time after its first frame.
class Destroyer final : public Behaviour {
    SNOW_COMPONENT(Destroyer)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    float lifetime = 0.0f;
};

} // namespace snow
