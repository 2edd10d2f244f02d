#include "platform/web/web_share_sheet.h"

#include <filesystem>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/desktop/share_notice.h"
#include "platform/web/browser.h"

namespace snow {

void WebShareSheet::Share(const ShareRequest& request) {
    TraceShare(m_engine.GetTrace(), request);
    if (!request.files.empty() && m_browser.CanShareFiles()) {
        // The browser's own sheet is what the player sees next; a notice over it would only be in the way.
        m_browser.ShareFile(request.files.front(), request.subject, request.text);
        return;
    }
    std::string message;
    if (!request.files.empty()) {
        m_browser.DownloadFile(request.files.front());
        message = "Screenshot downloaded: " + std::filesystem::path(request.files.front()).filename().string();
    }
    if (!request.text.empty()) {
        m_browser.CopyText(request.text);
        message += std::string(message.empty() ? "" : "\n") + "Link copied to the clipboard";
    }
    if (!message.empty()) {
        PostShareNotice(m_engine, std::move(message));
    }
}

} // namespace snow
