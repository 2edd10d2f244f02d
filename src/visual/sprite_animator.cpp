/*
 * Turns elapsed time into a frame index and puts that frame on the object's image, or on its
 * sprite renderer when it has no image. Play resets the clock and OnFrame advances it while the
 * playing flag is set.
 */
#include "visual/sprite_animator.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

void SpriteAnimator::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("frames", frames);
    r.field("frameRate", frameRate);
    r.field("loop", loop);
    r.field("useRealTime", useRealTime);
    r.field("playOnEnable", playOnEnable);
    r.field("elapsed", m_elapsed);
    r.field("frameIndex", m_index);
    r.field("playing", m_playing);
    r.handler("Play", &SpriteAnimator::Play);
    r.handler("Stop", &SpriteAnimator::Stop);
}

void SpriteAnimator::OnEnable() {
    if (playOnEnable) {
        Play();
    }
}

void SpriteAnimator::Play() {
    m_elapsed = 0.0f;
    // OnFrame divides by the rate and takes a remainder by the frame count, so playing starts only
    // when both are above zero.
    m_playing = !frames.empty() && frameRate > 0.0f;
    Show(0);
}

void SpriteAnimator::Stop() {
    m_playing = false;
}

void SpriteAnimator::OnFrame() {
    if (!m_playing) {
        return;
    }
    m_elapsed += useRealTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float round = static_cast<float>(frames.size()) / frameRate;
    if (loop) {
        // Kept within one round, so that a long-running loop never loses precision.
        m_elapsed = std::fmod(m_elapsed, round);
    }
    // At 12 frames a second, 0.3 seconds gives 3.6, so index 3 is shown.
    auto index = static_cast<size_t>(std::floor(m_elapsed * frameRate));
    if (loop) {
        // Rounding can still yield an index equal to the frame count; the remainder turns it into
        // 0.
        index %= frames.size();
    } else if (index >= frames.size()) {
        index = frames.size() - 1;
        m_playing = false;
    }
    Show(index);
}

void SpriteAnimator::Show(size_t index) {
    // Play calls this even with no frames, and then nothing is drawn.
    if (index >= frames.size()) {
        return;
    }
    m_index = static_cast<int32_t>(index);
    if (auto* image = Object().GetComponent<Image>()) {
        image->sprite = frames[index];
    } else if (auto* sprite = Object().GetComponent<SpriteRenderer>()) {
        sprite->sprite = frames[index];
    }
}

} // namespace snow
