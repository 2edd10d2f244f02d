#pragma once

#include "platform/sdl/sdl_device.h"

namespace snow {

class Browser;

/// The device of the game in a browser page: links open in a new tab, the clipboard is the browser's, the network
/// is reachable when the browser says it is online, and quitting is only traced, since a page cannot close itself
/// (the player closes the tab). Vibration and screenshots are the SDL device's.
class WebDevice final : public SdlDevice {
public:
    WebDevice(Engine& engine, std::string dataDir, const SdlRenderer& renderer, Browser& browser);

    void OpenUrl(std::string_view url) override;
    void Quit() override;
    void SetClipboardText(std::string_view text) override;
    [[nodiscard]] std::string_view RunningPlatform() const override { return "web"; }
    /// Reachable when the browser is online, unless `networkReachable` was cleared (playing offline).
    [[nodiscard]] bool IsNetworkReachable() const override;

private:
    Browser& m_browser;
};

} // namespace snow
