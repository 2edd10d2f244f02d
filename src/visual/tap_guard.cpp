#include "visual/tap_guard.h"

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

void TapGuard::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("delay", delay);
    r.field("shownFor", m_shownFor);
}

void TapGuard::OnEnable() {
    m_shownFor = 0.0f;
    if (Button* button = Object().GetComponent<Button>()) {
        button->interactable = delay <= 0.0f;
    }
}

void TapGuard::OnFrame() {
    if (m_shownFor >= delay) {
        return;
    }
    // Real time: a panel shown while the game is paused must still open up.
    m_shownFor += Time::UnscaledDeltaTime();
    if (m_shownFor >= delay) {
        if (Button* button = Object().GetComponent<Button>()) {
            button->interactable = true;
        }
    }
}

} // namespace snow
