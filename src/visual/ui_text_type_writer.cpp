#include "visual/ui_text_type_writer.h"

#include <cstdint>
#include <string_view>

#include "platform/diagnostics/log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
constexpr float kCharacterDelay = 0.12f;

/// The length of the UTF-8 sequence that starts at `at`: its lead byte says, and a stray or cut sequence counts
/// byte by byte so that nothing is lost and nothing reads past the end.
size_t CharacterLength(std::string_view s, size_t at) {
    const auto lead = static_cast<uint8_t>(s[at]);
    size_t n = 1;
    if ((lead & 0xE0u) == 0xC0u) {
        n = 2;
    } else if ((lead & 0xF0u) == 0xE0u) {
        n = 3;
    } else if ((lead & 0xF8u) == 0xF0u) {
        n = 4;
    }
    if (at + n > s.size()) {
        return 1;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<uint8_t>(s[at + i]) & 0xC0u) != 0x80u) {
            return 1;
        }
    }
    return n;
}
} // namespace

void UITextTypeWriter::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("txt", txt);
    r.field("story", story);
    r.field("early", m_early);
}

void UITextTypeWriter::OnEnable() {
    // Shown in the middle of a frame (a panel opened by a scheduled call), the text would be drawn whole once
    // before the first-frame step empties it; it shows its first typed state from the start instead.
    if (HasStarted()) {
        return;
    }
    Text* text = Object().GetComponent<Text>();
    if (!text || (!m_early.empty() && text->Value() == m_early)) {
        return; // none, or shown again before its first frame
    }
    story = text->Value();
    m_early.assign(story, 0, story.empty() ? 0 : CharacterLength(story, 0));
    text->SetText(m_early);
}

void UITextTypeWriter::OnFirstFrame() {
    txt = Object().GetComponent<Text>();
    Text* text = txt.Get();
    if (!text) {
        Log::Error("UITextTypeWriter on " + Object().Name() + ": no text to type");
        return;
    }
    m_shown.reserve(story.size() * 2);
    // Something wrote the text after it was shown: that is the text to type.
    if (m_early.empty() || text->Value() != m_early) {
        story = text->Value();
        text->SetText("");
        m_early.clear();
    }
    StartSequence(PlayText(m_early.size()));
}

TimedSequence UITextTypeWriter::PlayText(size_t from) {
    if (from > 0) {
        co_await WaitSeconds{kCharacterDelay};
    }
    for (size_t at = from; at < story.size();) {
        const size_t n = CharacterLength(story, at);
        if (Text* text = txt.Get()) {
            // Appended to what the text shows now, which something else may have changed meanwhile.
            m_shown.assign(text->Value());
            m_shown.append(story, at, n);
            text->SetText(m_shown);
        }
        at += n;
        co_await WaitSeconds{kCharacterDelay};
    }
}

} // namespace snow
