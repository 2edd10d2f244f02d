#include "services/native_share_script.h"

#include <filesystem>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/desktop/screen_image.h"

namespace snow {

void NativeShareScript::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.handler("ShareBtnPress", &NativeShareScript::ShareBtnPress);
}

void NativeShareScript::ShareBtnPress() { StartSequence(ShareScreenshot()); }

TimedSequence NativeShareScript::ShareScreenshot() {
    // The frame must be drawn completely before it is read.
    co_await EndOfFrame{};
    std::string filePath;
    {
        ScreenImage ss(Screen::Width(), Screen::Height());
        ss.ReadPixels(0, 0, Screen::Width(), Screen::Height(), 0, 0);
        ss.Apply();
        filePath = (std::filesystem::path(TemporaryCachePath()) / kFileName).string();
        (void)WriteAllBytes(filePath, ss.EncodeToPng());
    }
    const std::string url(Settings::Get("storePageUrl"));
    ShareSheet& sheet = Engine::Get().GetShareSheet();
    sheet.Share(ShareRequest().AddFile(filePath).SetSubject(kSubject).SetText(url));
    if (sheet.IsAppInstalled(kMessagingApp)) {
        sheet.Share(ShareRequest().AddFile(filePath).SetText(kSubject).SetTarget(kMessagingApp));
    }
}

} // namespace snow
