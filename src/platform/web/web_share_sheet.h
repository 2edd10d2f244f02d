#pragma once

#include "platform/services/share_sheet.h"

namespace snow {

class Browser;
class Engine;

/// The browser's share sheet: where it takes a picture (the Web Share API with files, as on phones) the picture,
/// the subject and the link go to it; elsewhere the picture is downloaded, the link copied to the clipboard and
/// the scene's notice says so. No app counts as installed: the browser cannot tell.
class WebShareSheet final : public ShareSheet {
public:
    WebShareSheet(Engine& engine, Browser& browser) : m_engine(engine), m_browser(browser) {}
    void Share(const ShareRequest& request) override;
    [[nodiscard]] bool IsAppInstalled(std::string_view /*package*/) const override { return false; }

private:
    Engine& m_engine;
    Browser& m_browser;
};

} // namespace snow
