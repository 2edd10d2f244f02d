#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"

namespace snow {

enum class TweenCurve : int32_t { Linear, EaseIn, EaseOut, EaseInOut, EaseOutBack, EaseOutBounce };
enum class TweenStyle : int32_t { Once, Loop, PingPong };

template <>
struct EnumTraits<TweenCurve> {
    static const EnumInfo& Info();
};
template <>
struct EnumTraits<TweenStyle> {
    static const EnumInfo& Info();
};

[[nodiscard]] float EvaluateCurve(TweenCurve curve, float t);
/// A progress (0..1) at which the curve gives `eased` (held to 0..1), the only one for curves that never turn
/// back: where a tween stands whose value something else moved.
[[nodiscard]] float ProgressReaching(TweenCurve curve, float eased);

/// The shared part of the position, rotation and scale tweens: a progress from 0 (`from`) to 1 (`to`) that plays
/// forwards or in reverse from wherever it stands. Tweens run on real time unless `useScaledTime` is set.
class TweenBase : public Behaviour {
public:
    void reflect(Reflector& r) override;

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    /// Plays towards `to` (forward) or `from` from the current progress.
    void Play(bool forward);
    /// Progress 0, the start value applied at once, not playing.
    void ResetToBeginning();
    /// Reset, then play forwards.
    void ResetAndPlay() {
        ResetToBeginning();
        PlayForward();
    }
    /// Stands still at `progress` (held to 0..1), its value applied at once; a later Play goes on from there.
    void Seek(float progress);
    [[nodiscard]] float Progress() const { return m_progress; }
    [[nodiscard]] bool IsPlaying() const { return m_playing; }
    [[nodiscard]] bool IsForward() const { return m_forward; }
    /// Moves the progress by one frame's step; called by the engine in the tween phase.
    void Advance(float scaledDt, float unscaledDt);

    void OnEnable() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    float duration = 1.0f;
    TweenCurve curve = TweenCurve::Linear;
    TweenStyle style = TweenStyle::Once;
    bool useScaledTime = false;
    bool playOnEnable = false;

protected:
    /// Applies the eased progress to the object.
    virtual void Apply(float eased) = 0;
    void ApplyProgress() { Apply(EvaluateCurve(curve, m_progress)); }

private:
    float m_progress = 0.0f;
    bool m_forward = true;
    bool m_playing = false;
};

/// Moves the object's local position from `from` to `to`.
class PositionTween final : public TweenBase {
    SNOW_COMPONENT(PositionTween)
public:
    void reflect(Reflector& r) override;
    Vec3 from;
    Vec3 to;

protected:
    void Apply(float eased) override;
};

/// Turns the object's local rotation (Euler degrees) from `from` to `to`.
class RotationTween final : public TweenBase {
    SNOW_COMPONENT(RotationTween)
public:
    void reflect(Reflector& r) override;
    Vec3 from;
    Vec3 to;

protected:
    void Apply(float eased) override;
};

/// Scales the object's local scale from `from` to `to`.
class ScaleTween final : public TweenBase {
    SNOW_COMPONENT(ScaleTween)
public:
    void reflect(Reflector& r) override;
    Vec3 from{1.0f, 1.0f, 1.0f};
    Vec3 to{1.0f, 1.0f, 1.0f};

protected:
    void Apply(float eased) override;
};

} // namespace snow
