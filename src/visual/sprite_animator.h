#pragma once

#include <vector>

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"

namespace snow {

/// Shows `frames` one after the other on the image or sprite renderer of its object, `frameRate` a second, looping
/// or stopping on the last; on scaled time unless `useRealTime`. Starts again from the first frame each time it is
/// enabled when `playOnEnable` is set.
class SpriteAnimator final : public Behaviour {
    SNOW_COMPONENT(SpriteAnimator)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFrame() override;

    /// From the first frame.
    void Play();
    /// Holds the frame shown.
    void Stop();
    [[nodiscard]] bool IsPlaying() const { return m_playing; }
    [[nodiscard]] int32_t FrameIndex() const { return m_index; }

    std::vector<Sprite> frames;
    float frameRate = 12.0f;
    bool loop = true;
    bool useRealTime = false;
    bool playOnEnable = true;

private:
    void Show(size_t index);

    float m_elapsed = 0.0f;
    int32_t m_index = 0;
    bool m_playing = false;
};

} // namespace snow
