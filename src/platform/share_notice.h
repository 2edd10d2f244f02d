#pragma once

#include <string>
#include <string_view>

#include "platform/behaviour.h"

namespace snow {

class Engine;

/// A short notice over every screen: `toast` shows for `seconds` of unscaled time, then hides, with the lines of
/// the message in its texts "Line1", "Line2" and "Line3". It takes no taps.
class ShareNotice final : public Behaviour {
    SNOW_COMPONENT(ShareNotice)
public:
    void reflect(Reflector& r) override;
    void OnFrame() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// A newer message replaces the one on show and starts its time again.
    void Show(std::string_view message);

    ObjectRef toast;
    float seconds = 3.0f;

private:
    double m_hideAt = -1.0;
};

/// Shows `message` on the scene's notice at the mailbox's next delivery (a share is asked for inside a frame; the
/// notice comes up with the next one). A scene without a notice shows nothing.
void PostShareNotice(Engine& engine, std::string message);

} // namespace snow
