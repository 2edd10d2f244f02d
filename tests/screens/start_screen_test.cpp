/*
 * Plays the title screen inside a running game and checks the ad-free offer, the start-up work,
 * the best score and purse texts, the Escape key and the buttons. A test builds its own session,
 * and Start must succeed before the singletons, Prefs or Find are used. What the title reads as it
 * starts, such as the AdFree counter or the stored high score, is set first and then picked up by
 * ReshowTitle. Clicks and keys take effect in the next frame, so a frame is run before looking at
 * the objects, Prefs, the menu stack or the trace lines written since a mark.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "core/preference_keys.h"
#include "game_components.h"
#include "platform/assets/scene_loader.h"
#include "platform/ui/ui.h"
#include "screen_session.h"
#include "screens/start_screen.h"
#include "services/cloud_one_services.h"

namespace snow::test {
namespace {

const std::string kTitle = "Root/TitleScreen";
// This and the two paths below are built from kTitle, which must stay above them: constants in one
// source file are initialised in the order they are written.
const std::string kAdfree = kTitle + "/AdfreePopUp";
const std::string kCredit = kTitle + "/credit";
const std::string kQuit = kTitle + "/quitPopUp";

/// Shows the title screen anew (a fresh copy, so its start-up runs again) and lets its first frame run.
void ReshowTitle(ScreenSession& s) {
    // Popping to the title also works when it is already on top, which is how most tests here use
    // it. Objects found under the title before this call belong to the old copy and must be looked
    // up again.
    MenuManager::Instance()->PopMenuToState(GameState::StartScene);
    s.Session().RunFrames(1);
}

// ---- the ad-free offer ----

struct AdfreeCase {
    int32_t adFree;
    bool adsRemoved;
    // True when adFree divides by three and the ads are still there: 3 % 3 is 0 and shows the
    // offer, 4 % 3 is 1 and does not.
    bool shown;
};

// The parameterised tests run as Counts/TitleAdfreeOffer, so the plain tests further down can use
// the bare suite name without mixing two fixture classes in one suite.
class TitleAdfreeOffer : public ::testing::TestWithParam<AdfreeCase> {};

// Follows the counter modulo three unless ads are removed.
TEST_P(TitleAdfreeOffer, ModuloThree) {
    const AdfreeCase c = GetParam();
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    // The counter has to be set between Start and ReshowTitle: the game manager must exist, and
    // the title looks at the counter while it starts.
    GameManager::Instance()->AdFree = c.adFree;
    if (c.adsRemoved) {
        // Written only for the removed cases; the others run with the key as Start left it.
        Prefs::SetInt(pref::kRemoveAd, 1);
    }
    ReshowTitle(s);
    // Without this check the cases that expect no popup would also pass if the whole title were
    // missing.
    ASSERT_TRUE(s.IsShown(kTitle));
    EXPECT_EQ(s.IsShown(kAdfree), c.shown) << "AdFree " << c.adFree << ", removeAd " << c.adsRemoved;
}

// Counts 0 to 6 cover two full rounds of the counter. The removed cases repeat 0 and 3, which
// would otherwise show the offer, and 4, which would not.
INSTANTIATE_TEST_SUITE_P(Counts, TitleAdfreeOffer,
                         ::testing::Values(AdfreeCase{0, false, true}, AdfreeCase{1, false, false},
                                           AdfreeCase{2, false, false}, AdfreeCase{3, false, true},
                                           AdfreeCase{4, false, false}, AdfreeCase{5, false, false},
                                           AdfreeCase{6, false, true}, AdfreeCase{0, true, false},
                                           AdfreeCase{3, true, false}, AdfreeCase{4, true, false}),
                         [](const ::testing::TestParamInfo<AdfreeCase>& p) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, so the suffix keeps Counter3 and Counter3AdsRemoved
                             // apart.
                             return "Counter" + std::to_string(p.param.adFree) +
                                    (p.param.adsRemoved ? "AdsRemoved" : "");
                         });

TEST(TitleAdfreeOffer, TheRequestNeverHidesAShownPopup) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    GameManager::Instance()->AdFree = 3;
    ReshowTitle(s);
    ASSERT_TRUE(s.IsShown(kAdfree));
    // A count of 4 would not show the offer on a fresh title. Asking again with it proves that the
    // request may open the popup but leaves an open one alone.
    GameManager::Instance()->AdFree = 4;
    s.Find(kTitle)->GetComponent<StartScreen>()->AdsFreeRequest();
    EXPECT_TRUE(s.IsShown(kAdfree));
}

/// Notes, at the moment its object is hidden, how many saves the store has made and what removeAd holds.
class HideProbe final : public Behaviour {
    SNOW_COMPONENT(HideProbe)
public:
    // The values are taken in the middle of the hide. Once the frame is over both the save and the
    // hide have happened, and their order could no longer be told.
    void OnDisable() override {
        ++hides;
        savesAtHide = Engine::Get().GetPrefs().SaveCount();
        removeAdAtHide = Prefs::GetInt(pref::kRemoveAd);
    }
    int hides = 0;
    // Minus one is neither a save count nor a removeAd value used here, so a probe that never ran
    // cannot look like a good result.
    int savesAtHide = -1;
    int32_t removeAdAtHide = -1;
};

// RemoveAds saves the removal before the popup closes.
TEST(TitleAdfreeOffer, RemoveAdsSavesFirst) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    GameManager::Instance()->AdFree = 0;
    ReshowTitle(s);
    ASSERT_TRUE(s.IsShown(kAdfree));
    // The probe goes on after ReshowTitle, because the popup it watches belongs to the fresh title
    // copy.
    auto* probe = s.Find(kAdfree)->AddComponent<HideProbe>();
    const int savesBefore = s.GetEngine().GetPrefs().SaveCount();

    ASSERT_TRUE(s.Session().Click(kAdfree + "/RemoveAdsButton"));
    s.Session().RunFrames(1);

    EXPECT_FALSE(s.IsShown(kAdfree));
    // Exactly one hide is required, since a second one would overwrite the values noted at the
    // first.
    ASSERT_EQ(probe->hides, 1);
    EXPECT_EQ(probe->removeAdAtHide, 1);
    EXPECT_EQ(probe->savesAtHide, savesBefore + 1) << "the store must be saved before the popup is hidden";
    // Once removed, the offer does not come back, even on a count that would show it.
    GameManager::Instance()->AdFree = 3;
    // The probe sat on the copy that is replaced here, so it must not be read after this line.
    ReshowTitle(s);
    EXPECT_FALSE(s.IsShown(kAdfree));
}

// The close control hides the popup and keeps the ads.
TEST(TitleAdfreeOffer, CloseHidesAndKeepsTheAds) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    GameManager::Instance()->AdFree = 0;
    ReshowTitle(s);
    ASSERT_TRUE(s.IsShown(kAdfree));
    ASSERT_TRUE(s.Session().Click(kAdfree + "/CloseButton"));
    s.Session().RunFrames(1);
    EXPECT_FALSE(s.IsShown(kAdfree));
    // Checks for the key itself and not for a value of 0: closing must write nothing at all.
    EXPECT_FALSE(Prefs::HasKey(pref::kRemoveAd));
}

// ---- start-up: music, time, high score ----

TEST(TitleStartUp, StartsTheTitleMusic) {
    ScreenSession s;
    // Marked before Start, because the sounds under test are made while the game starts.
    const size_t mark = s.Mark();
    ASSERT_TRUE(s.Start());
    // Order matters: both sources are stopped, then both get their clips, and only the Looper
    // plays. The manager's own source is given BGz1 but stays silent. These are fragments, so
    // other fields of a trace line, such as the frame number, may vary.
    const std::vector<std::string> expected = {
        R"("op":"stop","clip":null,"source":"SoundManager")",     R"("op":"stop","clip":null,"source":"Looper")",
        R"("op":"assign","clip":"BGz1","source":"SoundManager")", R"("op":"assign","clip":"BGz3","source":"Looper")",
        R"("op":"play","clip":"BGz3","source":"Looper")",
    };
    const std::vector<std::string> sounds = s.SoundsSince(mark);
    // The count must match before the loop, which indexes sounds by the positions in expected.
    ASSERT_EQ(sounds.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(sounds[i].find(expected[i]), std::string::npos) << sounds[i];
    }
}

// Returning to the title restarts the loop and leaves the own source silent.
TEST(TitleStartUp, ReturningRestartsTheLoop) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    MenuManager::Instance()->PushMenu(GameState::Cinimatics);
    s.Session().RunFrames(2);
    // The sound manager is not part of the title copy, so this pointer is still used after the
    // title is shown anew.
    auto* sound = SoundManager::Instance();
    ASSERT_FALSE(sound->Looper->IsPlaying()) << "the cinematic stops the title loop";

    ReshowTitle(s);
    auto* own = sound->Object().GetComponent<AudioSource>();
    EXPECT_EQ(own->clip, sound->BGz[1]);
    EXPECT_FALSE(own->IsPlaying());
    EXPECT_EQ(sound->Looper->clip, sound->BGz[3]);
    EXPECT_TRUE(sound->Looper->IsPlaying());
}

class TitleTimeScale : public ::testing::TestWithParam<float> {};

TEST_P(TitleTimeScale, IsBackToOneWhenTheTitleStarts) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    Time::SetScale(GetParam()); // a run left from its pause menu
    // This frame shows that the running title leaves the scale alone, so the later 1 must come
    // from the title starting again.
    s.Session().RunFrames(1);
    ASSERT_EQ(Time::Scale(), GetParam());
    ReshowTitle(s);
    s.Session().RunFrames(1);
    EXPECT_EQ(Time::Scale(), 1.0f);
}

// With an empty prefix the suite runs under the bare name TitleTimeScale, so a plain TEST must not
// use that name as well. The values stand for stopped and slowed time.
INSTANTIATE_TEST_SUITE_P(, TitleTimeScale, ::testing::Values(0.0f, 0.25f));

class TitleHighScore : public ::testing::TestWithParam<int32_t> {};

// The stored value is submitted to the board at every start.
TEST_P(TitleHighScore, StoredValueSubmittedAtStart) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    Prefs::SetInt(pref::kHighscore, GetParam());
    // Marked after Start, which shows the title once already; only the submission made by
    // ReshowTitle may be counted.
    const size_t mark = s.Mark();
    ReshowTitle(s);
    const auto submitted = s.Since(mark, R"("ev":"leaderboard")");
    ASSERT_EQ(submitted.size(), 1u);
    // The closing brace ends the number, so an expected 70 does not match a submitted 700.
    EXPECT_NE(submitted[0].find(R"("board":"highscore","score":)" + std::to_string(GetParam()) + "}"),
              std::string::npos)
        << submitted[0];
    std::vector<LeaderboardEntry> best;
    s.GetEngine().GetLeaderboard().TopScores("highscore", best);
    // For a stored 0 only the submission is checked, not what the board keeps of it.
    if (GetParam() > 0) {
        ASSERT_FALSE(best.empty());
        EXPECT_EQ(best.front().score, static_cast<int64_t>(GetParam()));
    }
}

// INT32_MAX is the largest value the stored integer can hold and must reach the board unchanged.
INSTANTIATE_TEST_SUITE_P(Scores, TitleHighScore, ::testing::Values(0, 70, 12340, INT32_MAX));

TEST(TitleHighScore, ZeroIsSubmittedWhenNoHighScoreIsStored) {
    // The game manager here is switched off, so nothing seeds the store: the title screen reads a missing key.
    RegisterGameComponents();
    Engine engine;
    // The sound manager gets four clips because the title's start-up uses BGz[1] and BGz[3]. The
    // Looper is given by its path, so the child's name must match it.
    const auto loaded = LoadSceneFromText(engine, R"({
      "scene": "Bare",
      "assets": {"clips": ["t0", "t1", "t2", "t3"]},
      "objects": [
        {"name": "Game", "components": [{"type": "GameManager", "enabled": false}]},
        {"name": "Board", "components": [{"type": "CloudOneServices"}]},
        {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager",
          "Looper": "Sound/Looper", "BGz": ["t0", "t1", "t2", "t3"]}],
         "children": [{"name": "Looper", "components": [{"type": "AudioSource"}]}]},
        {"name": "Title", "components": [{"type": "StartScreen", "state": "StartScene"}]}
      ]})",
                                          "bare_title.json");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    engine.Step(1.0f / 60.0f);
    // Checked after the step, so it also shows that the title itself did not write the missing
    // key; the submitted 0 is what reading it gave.
    ASSERT_FALSE(Prefs::HasKey(pref::kHighscore));
    EXPECT_EQ(engine.GetRecordingLeaderboard().submissions, 1);
    EXPECT_EQ(engine.GetRecordingLeaderboard().lastScore, 0);
}

// Show the saved best and the coins as they change.
TEST(TitleBestAndPurse, FollowBestAndCoins) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    auto text = [&](const std::string& path) { return s.Find(path)->GetComponent<Text>()->Value(); };
    EXPECT_EQ(text("Root/TitleScreen/Best/Count"), "Best: 0 Meters");
    EXPECT_EQ(text("Root/TitleScreen/Purse/Count"), "0");
    // Both values are changed without showing the title anew, so one ordinary frame has to be
    // enough to refresh the texts. They are printed without thousands separators.
    Prefs::SetInt(pref::kHighscore, 1230);
    Prefs::SetInt(pref::kCoins, 9999999);
    s.Session().RunFrames(1);
    EXPECT_EQ(text("Root/TitleScreen/Best/Count"), "Best: 1230 Meters");
    EXPECT_EQ(text("Root/TitleScreen/Purse/Count"), "9999999") << "a purse that grows while the title is up";
}

// ---- keys and buttons ----

// The first Escape asks whether to quit, the second answers Stay (the question is on top then).
TEST(TitleBackKey, EscapeShowsTheQuitPopupAndAgainClosesIt) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    // The offer is put away by hand first, so that the check after the loop can tell that Escape
    // did not bring it back.
    s.Find(kAdfree)->SetActive(false);
    ASSERT_FALSE(s.IsShown(kQuit));
    const size_t mark = s.Mark();
    // Odd presses open the question and even ones close it: presses 1 and 3 leave it shown, 2 and
    // 4 hidden. The key is released for a frame in between, so that the next press counts as a new
    // one.
    for (int press = 1; press <= 4; ++press) {
        s.GetEngine().GetInput().PressKey(Key::Escape);
        s.Session().RunFrames(1);
        s.GetEngine().GetInput().ReleaseKey(Key::Escape);
        s.Session().RunFrames(1);
        EXPECT_EQ(s.IsShown(kQuit), press % 2 == 1) << "after press " << press;
    }
    EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
    EXPECT_FALSE(s.IsShown("Root/ExitPanel"));
    EXPECT_FALSE(s.IsShown(kAdfree));
    EXPECT_FALSE(s.IsShown(kCredit));
    EXPECT_FALSE(s.Session().Finished());
    // Every trace line must be a click on Stay, so a sound, a navigation or a quit during the four
    // presses fails the test.
    for (const std::string& line : s.Since(mark)) {
        EXPECT_NE(line.find(R"("ev":"click","button":"Root/TitleScreen/quitPopUp/StayButton")"), std::string::npos)
            << "nothing but the Stay clicks: " << line;
    }
}

TEST(TitleQuitPopup, StayHidesItAndQuitAsksThePlatformToClose) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    // Opened through the screen's own field here; the way through the corner button is tried in
    // the second half.
    s.Find(kTitle)->GetComponent<StartScreen>()->quitPopUp.Get()->SetActive(true);
    ASSERT_TRUE(s.Session().Click(kQuit + "/StayButton"));
    s.Session().RunFrames(1);
    EXPECT_FALSE(s.IsShown(kQuit));
    EXPECT_FALSE(s.Session().Finished());

    ASSERT_TRUE(s.Session().Click(kTitle + "/QuitButton")); // the corner button opens the popup too
    s.Session().RunFrames(1);
    ASSERT_TRUE(s.IsShown(kQuit));
    ASSERT_TRUE(s.Session().Click(kQuit + "/QuitButton"));
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Sink().Count(R"("ev":"quit")"), 1);
    EXPECT_TRUE(s.Session().Finished());
}

// The leaderboard button only opens the board of best scores.
TEST(TitleButtons, LeaderboardOpensTheBoard) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_FALSE(s.IsShown(kTitle + "/LeaderboardPanel"));
    // Noted and compared later, so the test does not depend on whether the offer happens to be up
    // after Start.
    const bool adfreeBefore = s.IsShown(kAdfree);
    const size_t mark = s.Mark();
    ASSERT_TRUE(s.Session().Click(kTitle + "/LeaderboardButton"));
    // Three frames instead of one leave room for a late sound or submission to show up in the
    // trace.
    s.Session().RunFrames(3);
    const auto lines = s.Since(mark);
    ASSERT_EQ(lines.size(), 1u) << lines.back();
    EXPECT_NE(lines[0].find(R"("ev":"click","button":"Root/TitleScreen/LeaderboardButton")"), std::string::npos)
        << "no submission, navigation or sound";
    EXPECT_TRUE(s.IsShown(kTitle + "/LeaderboardPanel"));
    EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
    EXPECT_EQ(s.IsShown(kAdfree), adfreeBefore);
    EXPECT_FALSE(s.IsShown(kCredit));
    EXPECT_FALSE(s.IsShown(kQuit));
}

struct PushCase {
    const char* button;
    GameState pushed;
    // What the press adds to the AdFree counter: 1 for Play, 0 for the side screens.
    int32_t adFreeAdded;
    const char* screen;
    // True when the title must stay in the scene below the pushed screen, false when its copy must
    // be gone.
    bool popup;
};

class TitleButtons : public ::testing::TestWithParam<PushCase> {};

// The title's buttons push their screen over the title.
TEST_P(TitleButtons, PushTheirScreen) {
    const PushCase c = GetParam();
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    const int32_t adFree = GameManager::Instance()->AdFree;
    const size_t mark = s.Mark();
    ASSERT_TRUE(s.Session().Click(kTitle + "/" + c.button));
    // The click is handled in the coming frame, hence the plus one: with the clock at 10, its
    // sounds would carry frame 11. It must be read before that frame runs.
    const auto clickFrame = s.GetEngine().GetClock().frame + 1;
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), (std::vector<GameState>{GameState::StartScene, c.pushed}));
    EXPECT_EQ(GameManager::Instance()->Stack_Peek, c.pushed);
    EXPECT_EQ(GameManager::Instance()->AdFree, adFree + c.adFreeAdded);
    EXPECT_TRUE(s.IsShown(std::string("Root/") + c.screen));
    if (c.popup) {
        EXPECT_NE(s.Find(kTitle), nullptr) << "a popup leaves the title below it";
    } else {
        EXPECT_EQ(s.Find(kTitle), nullptr) << "the title copy goes when a full screen is pushed over it";
    }
    for (const std::string& l : s.Since(mark, R"("ev":"sound","op":"oneshot")")) {
        // The comma closes the number, so frame 11 does not match a line from frame 110.
        EXPECT_EQ(l.find("\"frame\":" + std::to_string(clickFrame) + ","), std::string::npos)
            << "the button itself plays no sound: " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TitleButtons,
                         ::testing::Values(PushCase{"PlayButton", GameState::Cinimatics, 1, "CinematicScreen", false},
                                           PushCase{"StoreButton", GameState::StoreScene, 0, "StoreScreen", false},
                                           PushCase{"SettingsButton", GameState::SettingScene, 0, "SettingsScreen",
                                                    false},
                                           PushCase{"RateUsButton", GameState::RateUs, 0, "RateUsScreen", true}),
                         [](const ::testing::TestParamInfo<PushCase>& p) { return std::string(p.param.button); });

TEST(TitleButtons, CreditsOpenAndCloseWithTheirOwnControl) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Session().Click(kTitle + "/CreditsButton"));
    s.Session().RunFrames(1);
    ASSERT_TRUE(s.IsShown(kCredit));
    // The open panel catches taps meant for the buttons beneath it.
    ASSERT_TRUE(s.Session().Click(kTitle + "/PlayButton"));
    s.Session().RunFrames(1);
    // Click reported success, yet no screen was pushed: the tap landed on the panel and not on
    // Play.
    EXPECT_EQ(s.Top(), GameState::StartScene);
    ASSERT_TRUE(s.Session().Click(kCredit + "/CloseButton"));
    s.Session().RunFrames(1);
    EXPECT_FALSE(s.IsShown(kCredit));
    EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
}

// Side screens come back to the title with their back button.
TEST(TitleButtons, SideScreensBackToTheTitle) {
    for (const char* screen : {"StoreScreen", "SettingsScreen", "RateUsScreen"}) {
        SCOPED_TRACE(screen);
        // A session of its own for each screen, so that no stack or preference carries over from
        // the one before.
        ScreenSession s;
        ASSERT_TRUE(s.Start());
        const std::string button = std::string(screen) == "StoreScreen"      ? "StoreButton"
                                   : std::string(screen) == "SettingsScreen" ? "SettingsButton"
                                                                             : "RateUsButton";
        ASSERT_TRUE(s.Session().Click(kTitle + "/" + button));
        s.Session().RunFrames(1);
        ASSERT_TRUE(s.Session().Click(std::string("Root/") + screen + "/BackButton"));
        s.Session().RunFrames(1);
        EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
        EXPECT_TRUE(s.IsShown(kTitle));
    }
}

} // namespace
} // namespace snow::test
