/*
 * Compares the meter's share with a threshold each frame and acts only when the answer flips. Show
 * then swaps both pictures, and a flip to low also plays the clip. While low, a cosine wave drives
 * the fill's alpha. Show restores the calm pictures from m_fill and m_face, so OnEnable has to
 * store them before the first flip.
 */
#include "run/meter_warning.h"

#include <cmath>
#include <numbers>

#include "audio/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace snow {

void MeterWarning::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("meter", meter);
    r.field("fill", fill);
    r.field("face", face);
    r.field("lowFill", lowFill);
    r.field("lowFace", lowFace);
    r.field("below", below);
    r.field("pulseSeconds", pulseSeconds);
    r.field("pulseAlpha", pulseAlpha);
    r.field("warning", warning);
    r.field("calmFill", m_fill);
    r.field("calmFace", m_face);
    r.field("low", m_low);
    r.field("taken", m_taken);
}

void MeterWarning::OnEnable() {
    // The scene's own pictures are the calm ones, taken once so that a warning shown before never replaces them.
    if (!m_taken) {
        m_fill = fill.Get() ? fill.Get()->sprite : Sprite{};
        m_face = face.Get() ? face.Get()->sprite : Sprite{};
        m_taken = true;
    }
}

void MeterWarning::OnFrame() {
    const Slider* bar = meter.Get();
    if (!bar) {
        return;
    }
    // The comparison is strict: with `below` at 0.25, a meter at exactly a quarter is still calm.
    const bool low = bar->Normalized() < below;
    if (low != m_low) {
        m_low = low;
        Show(low);
        if (low) {
            if (SoundManager* sound = SoundManager::Instance()) {
                sound->PlayOneShots(warning);
            }
        }
    }
    if (m_low && pulseSeconds > 0.0f) {
        if (Image* f = fill.Get()) {
            // With a 0.6 s pulse at time 1.5, phase is 0.5, dim is 1 and the alpha is pulseAlpha;
            // at phase 0 the bar is opaque.
            const double phase = std::fmod(Time::Now(), static_cast<double>(pulseSeconds)) / pulseSeconds;
            const auto dim = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase));
            f->color.a = 1.0f - (1.0f - pulseAlpha) * dim;
        }
    }
}

void MeterWarning::Show(bool low) {
    if (Image* f = fill.Get()) {
        f->sprite = low ? lowFill : m_fill;
        // A refill can arrive mid-pulse, and nothing else would bring the dimmed bar back to full
        // alpha.
        f->color.a = 1.0f;
    }
    if (Image* f = face.Get()) {
        f->sprite = low ? lowFace : m_face;
    }
}

} // namespace snow
