#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace snow {

/// The leaderboard service: hands the stored high score to the platform's board. The first one created registers
/// itself and survives scene loads; a later copy destroys its own object.
class CloudOneServices final : public Behaviour {
    SNOW_COMPONENT(CloudOneServices)
public:
    static inline CloudOneServices* instance = nullptr;

    void reflect(Reflector& r) override;
    void OnCreate() override;
    void OnDestroyed() override;

    /// Fire and forget: nobody waits for or looks at the outcome.
    void SubmitScoreToLeaderBoard(int32_t score);

    static constexpr const char* kBoard = "highscore";
};

} // namespace snow
