/*
 * Polls the engine's load progress each frame, draws it, and acts once when loading has finished
 * and the minimum time is over. Enabling resets the timer, the last drawn number and the done
 * flag, so the same screen can serve again.
 */
#include "visual/loading_screen.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "visual/text_buffer.h"

namespace snow {

void LoadingScreen::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("bar", bar);
    r.field("label", label);
    r.field("nextScene", nextScene);
    r.field("minimumSeconds", minimumSeconds);
    r.field("hideWhenDone", hideWhenDone);
    r.field("shownFor", m_shownFor);
    r.field("done", m_done);
}

void LoadingScreen::OnEnable() {
    m_shownFor = 0.0f;
    // No real share gives -1, so the first Show writes the label even at 0%.
    m_percent = -1;
    m_done = false;
    Show(Engine::Get().GetLoadProgress().Fraction());
}

void LoadingScreen::OnFrame() {
    if (m_done) {
        return;
    }
    const LoadProgress& progress = Engine::Get().GetLoadProgress();
    Show(progress.Fraction());
    m_shownFor += Time::UnscaledDeltaTime();
    // Both conditions must hold: with a minimum of 1.5 seconds, a load finished after 0.4 stays on
    // screen for the rest.
    if (!progress.Finished() || m_shownFor < minimumSeconds) {
        return;
    }
    // Set first, so later frames return early and the scene is requested once.
    m_done = true;
    if (!nextScene.empty()) {
        Engine::Get().RequestSceneLoad(nextScene);
    } else if (hideWhenDone) {
        Object().SetActive(false);
    }
}

void LoadingScreen::Show(float fraction) {
    if (Image* image = bar.Get()) {
        image->fillAmount = fraction;
    }
    // Whole per cents, so that the label's picture is made again only when the number moves.
    const auto percent = static_cast<int32_t>(std::floor(fraction * 100.0f));
    if (Text* text = label.Get(); text && percent != m_percent) {
        m_percent = percent;
        text->SetText(TextBuffer().Add("Loading ").Add(percent).Add("%").View());
    }
}

} // namespace snow
