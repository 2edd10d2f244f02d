#pragma once

#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

class Text;

/// Types the text on its object out again, one character every 0.12 seconds of scaled time, from its first frame.
/// A character is a whole UTF-8 sequence: one of several bytes appears at once, never in halves. The text shows
/// its first character already when it is shown, so that a frame drawn before its first frame never shows it
/// whole.
class UITextTypeWriter final : public Behaviour {
    SNOW_COMPONENT(UITextTypeWriter)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFirstFrame() override;

    Ref<Text> txt;
    std::string story;

private:
    /// Types `story` from byte `from` on; a first character already on show is followed by its wait first.
    TimedSequence PlayText(size_t from);

    std::string m_shown; ///< what the next step appends to, kept so a step does not allocate
    std::string m_early; ///< what the enable step put on show, when it did
};

} // namespace snow
