#pragma once

#include <string>
#include <string_view>

namespace snow {

class Trace;

/// What the game asks of the device it runs on. Requests are fire-and-forget: no caller waits for an outcome.
class Device {
public:
    virtual ~Device() = default;
    virtual void Vibrate() = 0;
    virtual void OpenUrl(std::string_view url) = 0;
    /// Asks the app to close after the current frame.
    virtual void Quit() = 0;
    /// Writes the frame just drawn as a PNG named `fileName` in the data folder.
    virtual void CaptureScreen(std::string_view fileName) = 0;
    /// "Android", "iOS", or the name of another platform.
    [[nodiscard]] virtual std::string_view RunningPlatform() const = 0;
    [[nodiscard]] virtual bool IsNetworkReachable() const = 0;
    /// Puts text on the system clipboard, where the player can paste it.
    virtual void SetClipboardText(std::string_view text) = 0;
};

/// The headless device: traces every request and does nothing else, except that quitting is remembered.
class RecordingDevice : public Device {
public:
    explicit RecordingDevice(Trace& trace) : m_trace(trace) {}
    void Vibrate() override;
    void OpenUrl(std::string_view url) override;
    void Quit() override;
    void CaptureScreen(std::string_view fileName) override;
    void SetClipboardText(std::string_view text) override;
    [[nodiscard]] std::string_view RunningPlatform() const override { return platform; }
    [[nodiscard]] bool IsNetworkReachable() const override { return networkReachable; }

    [[nodiscard]] bool QuitRequested() const { return m_quit; }
    /// What the device reports: "Android", "iOS" or any other name; reachable or not.
    std::string platform = "headless";
    bool networkReachable = false;
    int vibrations = 0;
    int captures = 0;
    std::string lastUrl;
    std::string lastCapture;
    std::string clipboard;

protected:
    Trace& m_trace;
    bool m_quit = false;
};

} // namespace snow
