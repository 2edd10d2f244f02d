#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Sits on a share button: a press captures the screen as drawn, writes it as "shared img.png" in the cache folder
/// and hands it with the store-page link to the share sheet, and once more to the messaging app when it is there.
/// A picture that cannot be taken (nothing is drawn) or written (no cache folder, a full or read-only disk) is not
/// shared; the notice says why.
class NativeShareScript final : public Behaviour {
    SNOW_COMPONENT(NativeShareScript)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// Starts a share and returns at once; two presses run two shares.
    void ShareBtnPress();

    static constexpr const char* kFileName = "shared img.png";
    static constexpr const char* kSubject = "MIRO TAK!";
    static constexpr const char* kMessagingApp = "com.whatsapp";
    static constexpr const char* kNotShared = "Screenshot not shared:";

private:
    TimedSequence ShareScreenshot();
};

} // namespace snow
