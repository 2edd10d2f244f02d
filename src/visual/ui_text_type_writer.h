#pragma once

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

class Text;

/// Types the text on its object out again, one character every 0.12 seconds of scaled time, from its first frame.
/// A character is a whole UTF-8 sequence: one of several bytes appears at once, never in halves.
class UITextTypeWriter final : public Behaviour {
    SNOW_COMPONENT(UITextTypeWriter)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;

    Ref<Text> txt;
    std::string story;

private:
    TimedSequence PlayText();

    std::string m_shown; ///< what the next step appends to, kept so a step does not allocate
};

} // namespace snow
