#include "platform/web/browser.h"

#ifdef __EMSCRIPTEN__

#include <cstdio>

#include <emscripten.h>

// Each call goes to the page's `snowlanePage` object (web/page.js), which knows the browser's interfaces and what
// to do where one is missing.

// clang-format off
EM_JS(int, snowlane_page_online, (), { return Module.snowlanePage.online() ? 1 : 0; });
EM_JS(int, snowlane_page_can_share_files, (), { return Module.snowlanePage.canShareFiles() ? 1 : 0; });
EM_JS(void, snowlane_page_share_file, (const char* path, const char* title, const char* text), {
    Module.snowlanePage.shareFile(UTF8ToString(path), UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, snowlane_page_download_file, (const char* path), {
    Module.snowlanePage.downloadFile(UTF8ToString(path));
});
EM_JS(void, snowlane_page_copy_text, (const char* text), { Module.snowlanePage.copyText(UTF8ToString(text)); });
EM_JS(void, snowlane_page_open_tab, (const char* url), { Module.snowlanePage.openTab(UTF8ToString(url)); });
EM_JS(void, snowlane_page_persist_file, (const char* path), { Module.snowlanePage.persistFile(UTF8ToString(path)); });
// clang-format on

// The page calls this as it is hidden or left: what the game has written through the C library (a trace, a
// recording) reaches the file system before the page may be gone.
extern "C" EMSCRIPTEN_KEEPALIVE void snowlane_flush_files() { std::fflush(nullptr); }

namespace snow {

namespace {

class ScriptBrowser final : public Browser {
public:
    [[nodiscard]] bool Online() const override { return snowlane_page_online() != 0; }
    [[nodiscard]] bool CanShareFiles() const override { return snowlane_page_can_share_files() != 0; }
    void ShareFile(const std::string& path, std::string_view title, std::string_view text) override {
        snowlane_page_share_file(path.c_str(), std::string(title).c_str(), std::string(text).c_str());
    }
    void DownloadFile(const std::string& path) override { snowlane_page_download_file(path.c_str()); }
    void CopyText(std::string_view text) override { snowlane_page_copy_text(std::string(text).c_str()); }
    void OpenTab(std::string_view url) override { snowlane_page_open_tab(std::string(url).c_str()); }
    void PersistFile(const std::string& path) override { snowlane_page_persist_file(path.c_str()); }
};

} // namespace

Browser* PageBrowser() {
    static ScriptBrowser browser;
    return &browser;
}

} // namespace snow

#else

namespace snow {

Browser* PageBrowser() { return nullptr; }

} // namespace snow

#endif
