/*
 * Moves a progress value between 0 and 1 over time, shapes it with a curve and writes the result
 * to an object's local position, rotation or scale. Advance does the timed part and acts only
 * while playing; Seek and ResetToBeginning set the progress directly, stop playback and apply it
 * at once. The derived tweens add their two end values and an Apply that blends between them.
 */
#include "platform/time/tween.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/scene/scene_object.h"

namespace snow {

const EnumInfo& EnumTraits<TweenCurve>::Info() {
    static constexpr std::array<std::string_view, 6> names{"Linear",   "EaseIn",      "EaseOut",
                                                           "EaseInOut", "EaseOutBack", "EaseOutBounce"};
    static const EnumInfo info{"TweenCurve", names};
    return info;
}

const EnumInfo& EnumTraits<TweenStyle>::Info() {
    static constexpr std::array<std::string_view, 3> names{"Once", "Loop", "PingPong"};
    static const EnumInfo info{"TweenStyle", names};
    return info;
}

float EvaluateCurve(TweenCurve curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
    case TweenCurve::Linear:
        return t;
    case TweenCurve::EaseIn:
        return t * t;
    case TweenCurve::EaseOut:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case TweenCurve::EaseInOut:
        // The halves meet at t of 0.5, where both formulas give 0.5.
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case TweenCurve::EaseOutBack: {
        constexpr float c1 = 1.70158f;
        constexpr float c3 = c1 + 1.0f;
        float u = t - 1.0f;
        // Runs past 1 before settling: t of 0.5 gives about 1.09, while 0 and 1 still map to 0 and
        // 1.
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case TweenCurve::EaseOutBounce: {
        constexpr float n = 7.5625f;
        constexpr float d = 2.75f;
        // Four arcs of one parabola, each reaching 1 where it ends: at 1/d, 2/d, 2.5/d and t of 1.
        // The later three dip to 0.75, 0.9375 and 0.984375 in between.
        if (t < 1.0f / d) {
            return n * t * t;
        }
        if (t < 2.0f / d) {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d) {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    }
    return t;
}

float ProgressReaching(TweenCurve curve, float eased) {
    if (eased <= 0.0f || eased >= 1.0f) {
        return eased <= 0.0f ? 0.0f : 1.0f;
    }
    // Halving: every curve starts at 0 and ends at 1.
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 32; ++i) {
        // The curve at high is never below eased, which is why high is returned. For EaseIn and
        // 0.25, the first mid of 0.5 becomes high and low closes in on it.
        const float mid = 0.5f * (low + high);
        (EvaluateCurve(curve, mid) < eased ? low : high) = mid;
    }
    return high;
}

void TweenBase::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("duration", duration);
    r.field("curve", curve);
    r.field("style", style);
    r.field("useScaledTime", useScaledTime);
    r.field("playOnEnable", playOnEnable);
    r.field("progress", m_progress);
    r.field("forward", m_forward);
    r.field("playing", m_playing);
}

// Progress is kept, so a tween turned around midway heads back from where it stands.
void TweenBase::Play(bool forward) {
    m_forward = forward;
    m_playing = true;
}

void TweenBase::ResetToBeginning() {
    m_progress = 0.0f;
    m_forward = true;
    m_playing = false;
    ApplyProgress();
}

void TweenBase::Seek(float progress) {
    m_progress = std::clamp(progress, 0.0f, 1.0f);
    m_playing = false;
    ApplyProgress();
}

void TweenBase::OnEnable() {
    if (playOnEnable) {
        ResetAndPlay();
    }
}

void TweenBase::Advance(float scaledDt, float unscaledDt) {
    if (!m_playing) {
        return;
    }
    float dt = useScaledTime ? scaledDt : unscaledDt;
    // A duration of 0 or less covers the whole way in one call, whatever dt is. With a duration of
    // 2, a dt of 0.5 moves progress by 0.25.
    float step = duration > 0.0f ? dt / duration : 1.0f;
    m_progress += m_forward ? step : -step;
    // Only the end it is heading for counts: a tween that starts from 0 during a frame of no time (time scale 0)
    // has not finished.
    if (m_forward ? m_progress >= 1.0f : m_progress <= 0.0f) {
        switch (style) {
        case TweenStyle::Once:
            m_progress = std::clamp(m_progress, 0.0f, 1.0f);
            m_playing = false;
            break;
        case TweenStyle::Loop:
            m_progress -= std::floor(m_progress); // wraps both ways: 1.1 to 0.1, -0.1 to 0.9
            break;
        case TweenStyle::PingPong:
            // The overshoot is folded back: 1.1 becomes 0.9 and -0.1 becomes 0.1. The clamp
            // catches a step longer than the whole way, as 2.5 would fold to -0.5.
            m_progress = m_progress >= 1.0f ? 2.0f - m_progress : -m_progress;
            m_progress = std::clamp(m_progress, 0.0f, 1.0f);
            m_forward = !m_forward;
            break;
        }
    }
    ApplyProgress();
}

void PositionTween::reflect(Reflector& r) {
    TweenBase::reflect(r);
    r.field("from", from);
    r.field("to", to);
}

void PositionTween::Apply(float eased) { Object().SetLocalPosition(Lerp(from, to, eased)); }

void RotationTween::reflect(Reflector& r) {
    TweenBase::reflect(r);
    r.field("from", from);
    r.field("to", to);
}

// Blends the Euler angles as plain numbers, so 350 to 10 passes through 180 instead of crossing 0.
void RotationTween::Apply(float eased) { Object().SetLocalEuler(Lerp(from, to, eased)); }

void ScaleTween::reflect(Reflector& r) {
    TweenBase::reflect(r);
    r.field("from", from);
    r.field("to", to);
}

void ScaleTween::Apply(float eased) { Object().SetLocalScale(Lerp(from, to, eased)); }

} // namespace snow
