/*
 * Carries out a share on the desktop by tracing it, copying any text to the clipboard and posting
 * a notice of what was done.
 */
#include "platform/services/desktop/desktop_share_sheet.h"

#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/services/desktop/share_notice.h"

namespace snow {

void DesktopShareSheet::Share(const ShareRequest& request) {
    TraceShare(m_engine.GetTrace(), request);
    if (!request.text.empty()) {
        m_engine.GetDevice().SetClipboardText(request.text);
    }
    std::string message;
    if (!request.files.empty()) {
        const std::filesystem::path file(request.files.front());
        message = "Screenshot saved: " + file.filename().string() + "\n" + HomeShortened(file.parent_path().string());
    }
    if (!request.text.empty()) {
        // The newline separates this line from the file's; a share of text alone starts without
        // one.
        message += std::string(message.empty() ? "" : "\n") + "Link copied to the clipboard";
    }
    PostShareNotice(m_engine, std::move(message));
}

} // namespace snow
