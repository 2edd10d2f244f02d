#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

class Image;
class Text;

/// A loading screen: fills `bar` from the left as the engine's load progress goes and writes the share into
/// `label` ("Loading 42%"). Once everything is loaded and it has been up for `minimumSeconds` of real time, it asks
/// for `nextScene` (when set) or takes its object off the screen (when `hideWhenDone`). The panel it sits on should
/// cover the screen with a picture that takes taps, so that nothing below it answers while it is up.
class LoadingScreen final : public Behaviour {
    SNOW_COMPONENT(LoadingScreen)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFrame() override;

    [[nodiscard]] bool Done() const { return m_done; }

    Ref<Image> bar;
    Ref<Text> label;
    std::string nextScene;
    float minimumSeconds = 0.0f;
    bool hideWhenDone = true;

private:
    void Show(float fraction);

    float m_shownFor = 0.0f;
    int32_t m_percent = -1;
    bool m_done = false;
};

} // namespace snow
