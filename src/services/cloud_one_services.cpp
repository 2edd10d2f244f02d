/*
 * Keeps one registered component alive across scenes and passes each submitted score, widened to
 * 64 bits, to the engine's leaderboard under a fixed board name.
 */
#include "services/cloud_one_services.h"

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"

namespace snow {

namespace {
void ResetInstance() {
    CloudOneServices::instance = nullptr;
}
} // namespace

void CloudOneServices::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.handler("SubmitScoreToLeaderBoard", &CloudOneServices::SubmitScoreToLeaderBoard);
}

void CloudOneServices::OnCreate() {
    RegisterStaticReset(&ResetInstance);
    if (instance && instance != this) {
        Engine::Get().GetScene().Destroy(&Object());
        return;
    }
    instance = this;
    Object().KeepAcrossSceneLoads();
}

void CloudOneServices::OnDestroyed() {
    // A later copy never took the pointer in OnCreate, so its end must leave the registered one in
    // place.
    if (instance == this) {
        instance = nullptr;
    }
}

void CloudOneServices::SubmitScoreToLeaderBoard(int32_t score) {
    Engine::Get().GetLeaderboard().SubmitScore(kBoard, static_cast<int64_t>(score));
}

} // namespace snow
