/*
 * Covers the two switches of the settings screen, the sound effect of the first one and the ways
 * back to the title. The switch tests cross every switch with every stored value: the value is
 * written first, the screen is pushed so that it reads it, and each press is then checked in the
 * preferences, the save count and the visible labels. The leaving tests compare the back button
 * with Escape by stack, sound and advertisement requests.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/engine.h"
#include "screen_session.h"
#include "screens/setting_scene.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

using G = GameState;
const std::string kSettings = "Root/SettingsScreen";

/// One of the two switches: its key, its button and the objects shown for a stored 1 and a stored 0.
struct Switch {
    // Also the first half of the generated case name, so it may hold only letters and digits.
    const char* name;
    std::string_view key;
    const char* button;
    const char* shownForOne;
    const char* shownForZero;
    // A pointer to member, so one test body can read either switch's flag through the screen it
    // found.
    bool SettingScene::*flag;
};

// The labels and flags follow the stored number, not what is heard: a 1 shows the "On" text and
// sets isSoundOn, yet it is the value that mutes the music.
const Switch kSwitches[] = {
    {"Sound", pref::kSound, "SoundButton", "SoundButton/SoundOnText", "SoundButton/SoundOffText",
     &SettingScene::isSoundOn},
    {"Vibration", pref::kVibration, "VibrationButton", "VibrationButton/VibrationOnText",
     "VibrationButton/VibrationOffText", &SettingScene::isVibrationOn},
};

struct StoredCase {
    const char* name;
    int32_t stored; ///< a missing key reads as 0, and the game manager seeds both keys with 0 anyway
    std::optional<bool> oneShownAtStart; ///< none: neither label is touched (both stay as the scene sets them)
    int32_t afterFirstPress;
    int32_t afterSecondPress;
};

const StoredCase kStored[] = {
    {"Zero", 0, false, 1, 0},
    {"One", 1, true, 0, 1},
    // A stale flag: the labels stay as they are, and a fresh screen's flag is false, so the first press writes 1.
    {"Two", 2, std::nullopt, 1, 0},
};

class SettingsSwitch : public testing::TestWithParam<std::tuple<Switch, StoredCase>> {};

// Shows the stored value and each press writes the opposite.
TEST_P(SettingsSwitch, ShowsStoredPressFlips) {
    const auto& [sw, c] = GetParam();
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    // Set after the session has started and before the push, so the screen finds this value when
    // it opens.
    Prefs::SetInt(sw.key, c.stored);
    MenuManager::Instance()->PushMenu(G::SettingScene);
    s.Session().RunFrames(1);
    auto* screen = s.Find(kSettings)->GetComponent<SettingScene>();
    const std::string one = kSettings + "/" + sw.shownForOne;
    const std::string zero = kSettings + "/" + sw.shownForZero;
    // Tests whether a value is present, not whether it is true: a stored 0 holds false and still
    // takes this branch, and only the stored 2 takes the other.
    if (c.oneShownAtStart) {
        EXPECT_EQ(s.IsShown(one), *c.oneShownAtStart);
        EXPECT_EQ(s.IsShown(zero), !*c.oneShownAtStart);
        EXPECT_EQ(screen->*sw.flag, *c.oneShownAtStart);
    } else {
        EXPECT_FALSE(s.IsShown(one));
        EXPECT_FALSE(s.IsShown(zero));
        EXPECT_FALSE(screen->*sw.flag);
    }
    // Two presses cover both directions from each start: a stored 1 goes to 0 and back to 1, a
    // stored 0 to 1 and back to 0.
    for (int32_t expected : {c.afterFirstPress, c.afterSecondPress}) {
        // Read again for each press, so each one must save exactly once; a press with two saves or
        // none fails.
        const int saves = s.GetEngine().GetPrefs().SaveCount();
        const size_t mark = s.Mark();
        ASSERT_TRUE(s.Session().Click(kSettings + "/" + sw.button));
        s.Session().RunFrames(1);
        EXPECT_EQ(Prefs::GetInt(sw.key), expected);
        EXPECT_EQ(s.GetEngine().GetPrefs().SaveCount(), saves + 1);
        EXPECT_EQ(s.IsShown(one), expected == 1);
        EXPECT_EQ(s.IsShown(zero), expected == 0);
        // SoundsSince leaves out the volume lines, so the volume change caused by the sound switch
        // does not count here.
        EXPECT_EQ(s.SoundsSince(mark), std::vector<std::string>{}) << "the switches play no sound of their own";
    }
}

// Two switches times three stored values give six cases.
INSTANTIATE_TEST_SUITE_P(, SettingsSwitch, testing::Combine(testing::ValuesIn(kSwitches),
                                                                 testing::ValuesIn(kStored)),
                         [](const testing::TestParamInfo<std::tuple<Switch, StoredCase>>& p) {
                             // Joins both names, as in "SoundZero" or "VibrationTwo", which keeps
                             // the six names distinct.
                             return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });

// Opens with the settings click and the sound press mutes the game.
TEST(SettingsScreen, ClicksOpenAndSoundPressMutes) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    size_t mark = s.Mark();
    MenuManager::Instance()->PushMenu(G::SettingScene);
    s.Session().RunFrames(1);
    ASSERT_EQ(s.SoundsSince(mark).size(), 1u);
    EXPECT_NE(s.SoundsSince(mark)[0].find("settingclick"), std::string::npos);
    auto* music = s.Find("Managers/SoundManager")->GetComponent<AudioSource>();
    // Full volume first, so the zero below can be put down to the press.
    ASSERT_EQ(music->volume, 1.0f);
    ASSERT_TRUE(s.Session().Click(kSettings + "/SoundButton"));
    s.Session().RunFrames(2);
    EXPECT_EQ(music->volume, 0.0f);
}

struct LeaveCase {
    const char* name;
    bool escape;
    int32_t removeAd;
    bool backSound;
    // Requests made to the ad controller, not advertisements shown; the session is offline, so
    // none would show.
    int adRequests;
};

class SettingsLeave : public testing::TestWithParam<LeaveCase> {};

TEST_P(SettingsLeave, ReturnsToTheTitle) {
    const LeaveCase& c = GetParam();
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    Prefs::SetInt(pref::kRemoveAd, c.removeAd);
    MenuManager::Instance()->PushMenu(G::SettingScene);
    s.Session().RunFrames(1);
    // Taken once the screen is open, which keeps its opening click out of the sounds searched
    // below.
    const size_t mark = s.Mark();
    if (c.escape) {
        s.GetEngine().GetInput().PressKey(Key::Escape);
    } else {
        ASSERT_TRUE(s.Session().Click(kSettings + "/BackButton"));
    }
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), std::vector<G>{G::StartScene});
    // Looks through all the sounds since the mark, so the back sound may come at any position
    // among them.
    bool backSound = false;
    for (const std::string& line : s.SoundsSince(mark)) {
        backSound = backSound || line.find("backButtonClick") != std::string::npos;
    }
    EXPECT_EQ(backSound, c.backSound);
    EXPECT_EQ(s.AdRequestsSince(mark), static_cast<size_t>(c.adRequests));
}

// Only the back button with advertisements still on asks for one. Escape runs with the same
// removeAd of 0 and must ask for none, which ties the request to the button.
INSTANTIATE_TEST_SUITE_P(, SettingsLeave,
                         testing::Values(LeaveCase{"BackButtonWithAds", false, 0, true, 1},
                                         LeaveCase{"BackButtonAdsRemoved", false, 1, true, 0},
                                         LeaveCase{"EscapeWithAds", true, 0, false, 0}),
                         [](const testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace snow::test
