#pragma once

#include <string_view>

#include "platform/scene/behaviour.h"

namespace snow {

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

} // namespace snow
