/*
 * Puts a message of up to three lines on a toast and hides it when its time is up. A posted
 * message waits in the engine's mailbox, then goes to the first notice found in the scene.
 */
#include "platform/share_notice.h"

#include "platform/engine.h"
#include "platform/overlay_canvas.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace snow {

void ShareNotice::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("toast", toast);
    r.field("seconds", seconds);
}

void ShareNotice::Show(std::string_view message) {
    SceneObject* t = toast.Get();
    if (!t) {
        return;
    }
    static constexpr std::string_view kLines[] = {"Line1", "Line2", "Line3"};
    for (std::string_view line : kLines) {
        // "a\nb" gives "a", "b" and an empty third text, which clears older words; a fourth line
        // is dropped.
        const size_t cut = message.find('\n');
        SetChildText(t, line, message.substr(0, cut));
        message = cut == std::string_view::npos ? std::string_view() : message.substr(cut + 1);
    }
    KeepOverlayCanvas(Object());
    t->SetActive(true);
    m_hideAt = Time::UnscaledNow() + static_cast<double>(seconds);
}

void ShareNotice::OnFrame() {
    KeepOverlayCanvas(Object());
    // A negative m_hideAt means no hide is due.
    if (m_hideAt >= 0.0 && Time::UnscaledNow() + 1e-9 >= m_hideAt) {
        m_hideAt = -1.0;
        SetActive(toast, false);
    }
}

void PostShareNotice(Engine& engine, std::string message) {
    Engine* target = &engine;
    // The lambda owns the message because it runs after this function returns.
    engine.GetMailbox().Post(0.0, [target, message = std::move(message)] {
        if (auto* notice = target->GetScene().FindFirst<ShareNotice>()) {
            notice->Show(message);
        }
    });
}

} // namespace snow
