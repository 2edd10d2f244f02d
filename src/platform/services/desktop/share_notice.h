#pragma once

#include <string>
#include <string_view>

#include "platform/scene/behaviour.h"

namespace snow {

class Engine;

/// A short notice over every screen: `toast` shows for `seconds` of unscaled time, then hides, with the lines of
/// the message in its texts "Line1", "Line2" and "Line3". It takes no taps. While the game asks for the compact
/// place (a run, whose lanes and buttons must stay clear), `compactToast` shows instead, when the scene has one.
class ShareNotice final : public Behaviour {
    SNOW_COMPONENT(ShareNotice)
public:
    void reflect(Reflector& r) override;
    void OnFrame() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// A newer message replaces the one on show and starts its time again.
    void Show(std::string_view message);
    /// Takes the notice off the screen at once (before a capture of the screen, which must not show it).
    void Hide();
    /// Where later messages show: the compact toast while true.
    void UseCompactPlace(bool compact);

    /// Shows the message on the scene's notice, if it has one.
    static void Tell(std::string_view message);
    /// Hides the scene's notice, if it has one.
    static void HideAll();

    ObjectRef toast;
    ObjectRef compactToast;
    float seconds = 3.0f;

private:
    [[nodiscard]] SceneObject* Shown() const;

    double m_hideAt = -1.0;
    bool m_compact = false;
};

/// The folder as a player reads it: under the home folder it starts with "~" ("~/.cache/snowlane").
[[nodiscard]] std::string HomeShortened(std::string_view folder);

/// Shows `message` on the scene's notice at the mailbox's next delivery (a share is asked for inside a frame; the
/// notice comes up with the next one). A scene without a notice shows nothing.
void PostShareNotice(Engine& engine, std::string message);

} // namespace snow
