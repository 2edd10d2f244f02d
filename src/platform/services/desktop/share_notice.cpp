/*
 * Puts a message of up to three lines on one of two scene objects and takes it off again by the
 * unscaled clock. Callers without the component at hand use the static calls or post through the
 * engine's mailbox, and both act on the first notice found in the scene. Showing sets a deadline
 * that the per-frame check compares with the clock; a negative deadline means nothing is waiting
 * to be hidden.
 */
#include "platform/services/desktop/share_notice.h"

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/overlay_canvas.h"
#include "platform/ui/ui.h"
#include <cstdlib>

namespace snow {

void ShareNotice::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("toast", toast);
    r.field("compactToast", compactToast);
    r.field("seconds", seconds);
    r.field("compact", m_compact);
}

SceneObject* ShareNotice::Shown() const {
    SceneObject* compact = compactToast.Get();
    return m_compact && compact ? compact : toast.Get();
}

void ShareNotice::Show(std::string_view message) {
    SceneObject* t = Shown();
    if (!t) {
        return;
    }
    // Both toasts go off first: the compact choice may have changed since the last message, which
    // would leave the other one up.
    Hide();
    static constexpr std::string_view kLines[] = {"Line1", "Line2", "Line3"};
    for (std::string_view line : kLines) {
        // "Saved\n~/pics" gives "Saved", "~/pics" and an empty third line, which replaces older
        // text. Anything after a third line break is dropped.
        const size_t cut = message.find('\n');
        SetChildText(t, line, message.substr(0, cut));
        message = cut == std::string_view::npos ? std::string_view() : message.substr(cut + 1);
    }
    KeepOverlayCanvas(Object());
    t->SetActive(true);
    m_hideAt = Time::UnscaledNow() + static_cast<double>(seconds);
}

void ShareNotice::Hide() {
    m_hideAt = -1.0;
    SetActive(toast, false);
    SetActive(compactToast, false);
}

void ShareNotice::UseCompactPlace(bool compact) { m_compact = compact; }

void ShareNotice::Tell(std::string_view message) {
    if (auto* notice = Engine::Get().GetScene().FindFirst<ShareNotice>()) {
        notice->Show(message);
    }
}

void ShareNotice::HideAll() {
    if (auto* notice = Engine::Get().GetScene().FindFirst<ShareNotice>()) {
        notice->Hide();
    }
}

void ShareNotice::OnFrame() {
    KeepOverlayCanvas(Object());
    // The slack keeps rounding in the clock from holding the notice one frame longer.
    if (m_hideAt >= 0.0 && Time::UnscaledNow() + 1e-9 >= m_hideAt) {
        Hide();
    }
}

std::string HomeShortened(std::string_view folder) {
    const char* home = std::getenv("HOME");
    std::string_view h = home ? std::string_view(home) : std::string_view();
    while (h.size() > 1 && h.back() == '/') {
        h.remove_suffix(1);
    }
    // With HOME unset, relative or just "/", the folder comes back unchanged.
    if (h.size() < 2 || h.front() != '/' || folder.size() < h.size() || folder.substr(0, h.size()) != h) {
        return std::string(folder);
    }
    if (folder.size() == h.size()) {
        return "~";
    }
    if (folder[h.size()] != '/') {
        return std::string(folder); // "/home/ann" does not hold "/home/anna"
    }
    return "~" + std::string(folder.substr(h.size()));
}

void PostShareNotice(Engine& engine, std::string message) {
    // The closure owns the text, since it runs after this call has returned.
    engine.GetMailbox().Post(0.0, [message = std::move(message)] { ShareNotice::Tell(message); });
}

} // namespace snow
