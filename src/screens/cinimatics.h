#pragma once

#include "menus/base_menu.h"
#include "platform/scene/ref.h"
#include "platform/scene/timed_sequence.h"

namespace snow {

/// The intro story between the title screen and the run: one timed sequence slides two groups of panels in and
/// out with sounds, swaps the captions, drives the vehicle off and then pushes the run screen. Escape does nothing.
class Cinimatics final : public BaseMenu {
    SNOW_COMPONENT(Cinimatics)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    /// Replaces the base menu's back key with nothing: the story cannot be backed out of.
    void OnFrame() override;

    /// The story itself; `waitTime` is how long the opening text stays alone on screen.
    TimedSequence CinimaticsBegan(float waitTime);
    void MoveToGamePlay();

    ObjectRef then;
    ObjectRef pannelOne;
    ObjectRef pannelTwo;
    ObjectRef now;
    ObjectRef pannelThree;
    ObjectRef pannelFour;
    ObjectRef text;
    ObjectRef textTwo;
    ObjectRef car;
    ObjectRef skipButton;

    static constexpr float kOpeningWait = 10.25f;
};

} // namespace snow
