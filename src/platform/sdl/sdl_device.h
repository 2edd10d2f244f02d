#pragma once

#include <string>
#include <vector>

#include "platform/services/device.h"

namespace snow {

class Engine;
class SdlRenderer;

/// The desktop's device: vibration as a short rumble of the first game controller, links opened in the system's
/// browser, quitting closes the window, and screenshots of the frame just drawn. Every request is traced as the
/// headless device traces it.
class SdlDevice : public RecordingDevice {
public:
    /// Screenshots go into `dataDir` (nowhere when empty: a run without a data folder) and are read from `renderer`.
    SdlDevice(Engine& engine, std::string dataDir, const SdlRenderer& renderer);

    void Vibrate() override;
    void OpenUrl(std::string_view url) override;
    void Quit() override;
    void CaptureScreen(std::string_view fileName) override;
    void SetClipboardText(std::string_view text) override;
    [[nodiscard]] std::string_view RunningPlatform() const override { return "desktop"; }
    /// Reachable when a network interface other than loopback is up, unless `networkReachable` was cleared
    /// (playing offline).
    [[nodiscard]] bool IsNetworkReachable() const override;

    /// Asks for the next frame drawn to be written to `path` as it is.
    void RequestShot(std::string path);
    /// Writes the pictures asked for since the last call from the frame just drawn, before it is presented (a
    /// presented frame may not be read back). Returns how many were written.
    int FlushCaptures();

    /// Whether links really open (tests turn it off; requests are still traced).
    void SetOpensLinks(bool open) { m_opensLinks = open; }
    /// Rumbles made on a controller (requests without one are only traced).
    [[nodiscard]] int Rumbles() const { return m_rumbles; }

private:
    Engine& m_engine;
    std::string m_dataDir;
    const SdlRenderer& m_renderer;
    std::vector<std::string> m_pending;
    bool m_opensLinks = true;
    int m_rumbles = 0;
};

} // namespace snow
