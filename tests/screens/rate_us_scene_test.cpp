/*
 * Drives the rate-us popup in a headless session and checks it through the navigation stack, the
 * saved preferences and the trace lines. Each test builds its own session, pushes the popup and
 * runs a frame before looking at it. A mark taken before an action limits the later trace lookups
 * to what was written after it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/engine/engine.h"
#include "screen_session.h"

namespace snow::test {
namespace {

using G = GameState;
const std::string kRate = "Root/RateUsScreen";

/// The title, then the rate-us screen over it, with its first frame run.
bool OpenRateUs(ScreenSession& s) {
    if (!s.Start()) {
        return false;
    }
    MenuManager::Instance()->PushMenu(G::RateUs);
    s.Session().RunFrames(1);
    return s.IsShown(kRate);
}

TEST(RateUsScreen, OpensWithTheSettingsClickOverTheTitle) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    // Taken after the title has started, so sounds from that start cannot upset the count of
    // exactly one below.
    const size_t mark = s.Mark();
    MenuManager::Instance()->PushMenu(G::RateUs);
    s.Session().RunFrames(1);
    const std::vector<std::string> sounds = s.SoundsSince(mark);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(sounds[0].find("settingclick"), std::string::npos) << sounds[0];
    EXPECT_TRUE(s.IsShown("Root/TitleScreen")) << "a popup over the title";
}

// Each rate press records the rating saves and opens the store page from the settings.
TEST(RateUsScreen, RatePressSavesAndOpensStorePage) {
    ScreenSession s;
    ASSERT_TRUE(OpenRateUs(s));
    const std::string url(Settings::Get("storePageUrl"));
    ASSERT_FALSE(url.empty());
    const size_t mark = s.Mark();
    // The save count is a running total, so each press is compared with this baseline: from 4
    // saves, the two presses must give 5 and then 6.
    const int saves = s.GetEngine().GetPrefs().SaveCount();
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(s.Session().Click(kRate + "/RateButton"));
        s.Session().RunFrames(1);
        EXPECT_EQ(Prefs::GetInt(pref::kFeedBack), 1);
        EXPECT_EQ(s.GetEngine().GetPrefs().SaveCount(), saves + press);
    }
    const std::vector<std::string> opened = s.Since(mark, "\"ev\":\"openurl\"");
    ASSERT_EQ(opened.size(), 2u);
    for (const std::string& line : opened) {
        EXPECT_NE(line.find("\"url\":\"" + url + "\""), std::string::npos) << line;
    }
    EXPECT_EQ(s.Top(), G::RateUs) << "the screen stays";
}

// Escape does nothing and the back button pops once without an advertisement.
TEST(RateUsScreen, EscapeIgnoredBackPopsOnceNoAd) {
    ScreenSession s;
    ASSERT_TRUE(OpenRateUs(s));
    // Puts the store between the title and the popup. One pop then leaves title and store, while a
    // second pop would leave the title alone and fail the stack check.
    MenuManager::Instance()->PopMenu();
    MenuManager::Instance()->PushMenu(G::StoreScene);
    MenuManager::Instance()->PushMenu(G::RateUs);
    s.Session().RunFrames(1);
    const std::vector<G> stack{G::StartScene, G::StoreScene, G::RateUs};
    ASSERT_EQ(s.Stack(), stack);
    s.GetEngine().GetInput().PressKey(Key::Escape);
    s.Session().RunFrames(1);
    s.GetEngine().GetInput().ReleaseKey(Key::Escape);
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), stack);

    const size_t mark = s.Mark();
    ASSERT_TRUE(s.Session().Click(kRate + "/BackButton"));
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), (std::vector<G>{G::StartScene, G::StoreScene}));
    const std::vector<std::string> sounds = s.SoundsSince(mark);
    ASSERT_FALSE(sounds.empty());
    EXPECT_NE(sounds[0].find("backButtonClick"), std::string::npos) << sounds[0];
    // The session is offline, so no advertisement could show; the controller's log line is counted
    // instead, which reveals even a request that shows nothing.
    EXPECT_EQ(s.AdRequestsSince(mark), 0u);
}

} // namespace
} // namespace snow::test
