#include "services/native_share_script.h"

#include <filesystem>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/desktop/screen_image.h"
#include "platform/services/desktop/share_notice.h"

namespace snow {

void NativeShareScript::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.handler("ShareBtnPress", &NativeShareScript::ShareBtnPress);
}

void NativeShareScript::ShareBtnPress() {
    // The notice of an earlier share goes before this frame is drawn: it must not be in the picture.
    ShareNotice::HideAll();
    StartSequence(ShareScreenshot());
}

TimedSequence NativeShareScript::ShareScreenshot() {
    // The frame must be drawn completely before it is read.
    co_await EndOfFrame{};
    // Nothing is shared that is not there: a picture that could not be taken or written is not offered (the
    // share would hand on a missing or black file), and the player is told why.
    const std::string folder = TemporaryCachePath();
    if (folder.empty()) {
        ShareNotice::Tell(std::string(kNotShared) + "\nthere is no cache folder (no home folder is set)");
        co_return;
    }
    std::string filePath = (std::filesystem::path(folder) / kFileName).string();
    {
        ScreenImage ss(Screen::Width(), Screen::Height());
        if (!ss.ReadPixels(0, 0, Screen::Width(), Screen::Height(), 0, 0)) {
            ShareNotice::Tell(std::string(kNotShared) + "\nno picture is drawn in this run");
            co_return;
        }
        ss.Apply();
        std::string whyNot;
        if (!WriteAllBytes(filePath, ss.EncodeToPng(), &whyNot)) {
            ShareNotice::Tell(std::string(kNotShared) + "\n" + HomeShortened(folder) + ": " + whyNot);
            co_return;
        }
    }
    const std::string url(Settings::Get("storePageUrl"));
    ShareSheet& sheet = Engine::Get().GetShareSheet();
    sheet.Share(ShareRequest().AddFile(filePath).SetSubject(kSubject).SetText(url));
    if (sheet.IsAppInstalled(kMessagingApp)) {
        sheet.Share(ShareRequest().AddFile(filePath).SetText(kSubject).SetTarget(kMessagingApp));
    }
}

} // namespace snow
