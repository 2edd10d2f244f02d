#include "platform/web/web_device.h"

#include "platform/web/browser.h"

namespace snow {

WebDevice::WebDevice(Engine& engine, std::string dataDir, const SdlRenderer& renderer, Browser& browser)
    : SdlDevice(engine, std::move(dataDir), renderer), m_browser(browser) {}

void WebDevice::OpenUrl(std::string_view url) {
    RecordingDevice::OpenUrl(url);
    m_browser.OpenTab(url);
}

void WebDevice::Quit() {
    // Traced and remembered as everywhere; the game goes on, as the page has nothing to go back to.
    RecordingDevice::Quit();
}

void WebDevice::SetClipboardText(std::string_view text) {
    RecordingDevice::SetClipboardText(text);
    m_browser.CopyText(text);
}

bool WebDevice::IsNetworkReachable() const { return networkReachable && m_browser.Online(); }

} // namespace snow
