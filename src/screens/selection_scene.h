#pragma once

#include "menus/base_menu.h"
#include "platform/scene/ref.h"

namespace snow {

class SpriteRenderer;

/// A celebration between screens: the particle manager's LevelCompleted effect shows while it is up, and both
/// ways out (on to the game-play screen, or back) hide it again.
class SelectionScene final : public BaseMenu {
    SNOW_COMPONENT(SelectionScene)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    /// Replaces the base back action, so Escape (the base menu's per-frame check) leaves this way too.
    void OnBackBtnPress() override;

    void GoAhead();
    /// Deliberately empty: a control may be bound to it.
    void Delay();

    /// Set by the scene; nothing uses it.
    Ref<SpriteRenderer> sp;
};

} // namespace snow
