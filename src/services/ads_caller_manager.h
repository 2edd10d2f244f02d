#pragma once

#include "platform/behaviour.h"

namespace snow {

/// The game's ad controller: the one place screens ask for banner and full-screen advertisements. The first one
/// created registers itself and survives scene loads; a later copy destroys its own object.
class AdsCallerManager final : public Behaviour {
    SNOW_COMPONENT(AdsCallerManager)
public:
    static inline AdsCallerManager* Instance = nullptr;

    void reflect(Reflector& r) override;
    void OnCreate() override;
    void OnDestroyed() override;

    void ShowBanner();
    void HideBanner();
    /// The full-screen advertisement after a run.
    void LevelCompleteAdCall();

private:
    [[nodiscard]] static bool NoAdsPurchased();
};

} // namespace snow
