/*
 * Shows effect objects for a limited time. ShowParticle starts one of two timed sequences: one
 * destroys a fresh copy, the other hides the shared object for reuse. Destroyer instead schedules
 * the removal of its own object on its first frame.
 */
#include "audio/particle_manager.h"

namespace snow {

void ParticleManager::reflect(Reflector& r) {
    Singleton<ParticleManager>::reflect(r);
    r.field("Appreciation", Appreciation);
    r.field("LevelCompleted", LevelCompleted);
}

void ParticleManager::ShowParticle(SceneObject& current_particle, float lifetime, Vec3 position, bool Instance) {
    if (Instance) {
        // The copy is activated explicitly, and current_particle itself is neither moved nor
        // activated on this path.
        SceneObject* copy = Engine::Get().GetScene().Copy(current_particle, position, {});
        copy->SetActive(true);
        StartSequence(ParticleDestroyer(copy, lifetime));
    } else {
        current_particle.SetPosition(position);
        current_particle.SetActive(true);
        StartSequence(ParticleLifeTime(&current_particle, lifetime));
    }
}

TimedSequence ParticleManager::ParticleDestroyer(ObjectRef newParticle, float timer) {
    co_await WaitSeconds{timer};
    Engine::Get().GetScene().Destroy(newParticle.Get());
}

TimedSequence ParticleManager::ParticleLifeTime(ObjectRef current, float timer) {
    co_await WaitSeconds{timer};
    // The object may be gone after the wait, so the reference is resolved only now.
    if (SceneObject* o = current.Get()) {
        o->SetActive(false);
    }
}

void Destroyer::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("lifetime", lifetime);
}

void Destroyer::OnFirstFrame() { Engine::Get().GetScene().DestroyAfter(&Object(), lifetime); }

} // namespace snow
