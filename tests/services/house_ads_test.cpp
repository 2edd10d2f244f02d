/*
 * Runs the full game session with the house ads, which load after a delay, draw real panels and
 * take real taps. AdSession drives time frame by frame and keeps the trace; a test marks a place
 * in it, acts, lets time pass and compares the ad events written since. The tests cover loading
 * and failure, closing and skipping, the turn of the designs, taps on the picture and ads lying
 * over the game's own popups. Requests are traced at once, while their events come on a later
 * frame, so most checks need a frame after the call.
 */
#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/preference_keys.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/services/desktop/house_ad_layer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "services/ads_caller_manager.h"
#include "support/case_name.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

using Lines = std::vector<std::string>;

// Cases print as their names, not as their bytes.
using snow::test::PrintTo;

/// The default scene with the house ads, headless and online unless asked otherwise, every trace line kept.
class AdSession {
public:
    explicit AdSession(bool online = true, bool noFill = false) : m_session(Config(online, noFill)) {}

    /// Loads, and runs until the ads have had time to load.
    [[nodiscard]] bool Start() {
        // Reports the load error itself and returns false, so a caller needs just one ASSERT. The
        // second that follows is twice the load delay, so afterwards the loads have either
        // succeeded or failed.
        if (!m_session.Load()) {
            ADD_FAILURE() << m_session.LoadError();
            return false;
        }
        m_session.RunSeconds(1.0);
        return true;
    }
    GameSession& Session() { return m_session; }
    AdsCallerManager& Ads() { return *AdsCallerManager::Instance; }
    // Dereferences the search result, so it needs a loaded scene that contains the ad layer.
    HouseAdLayer& Layer() { return *m_session.GetEngine().GetScene().FindFirst<HouseAdLayer>(); }
    // Active in the hierarchy means that the parents are on too. A path that finds no object also
    // gives false, so a path used only in negative checks must be spelled with care.
    [[nodiscard]] bool Shown(const std::string& path) {
        SceneObject* o = m_session.GetEngine().GetScene().FindPath(path);
        return o && o->ActiveInHierarchy();
    }
    // The frame after the click lets its effects run. A failed ASSERT ends this helper and not the
    // calling test, which carries on with the failure recorded.
    void Click(const std::string& path) {
        ASSERT_TRUE(m_session.Click(path)) << path;
        m_session.Frame();
    }
    // A position in the trace, taken before an action so that older lines are left out of the
    // comparison.
    [[nodiscard]] size_t Mark() const { return m_sink.lines.size(); }
    /// The `ads` events since `mark` that contain `fragment`, without their time and frame.
    [[nodiscard]] Lines AdsSince(size_t mark, const std::string& fragment = "") const {
        // The fragment is matched as plain text: "event" in quotes picks what the providers
        // report, "call" what the game asks for, and an empty one accepts any ads line. The line
        // is cut at its "ev" key because the time and frame before it would make exact comparison
        // depend on timing.
        Lines out;
        for (size_t i = mark; i < m_sink.lines.size(); ++i) {
            const std::string& l = m_sink.lines[i];
            if (l.find("\"ev\":\"ads\"") != std::string::npos && l.find(fragment) != std::string::npos) {
                out.push_back(l.substr(l.find("\"ev\"")));
            }
        }
        return out;
    }
    [[nodiscard]] int Logged(size_t mark, const std::string& message) const {
        // The pattern has no closing quote, so it matches messages that begin with the given text.
        // Lines are counted, which lets a test demand exactly one.
        int n = 0;
        for (size_t i = mark; i < m_sink.lines.size(); ++i) {
            n += m_sink.lines[i].find("\"msg\":\"" + message) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] static int32_t Reward() { return Prefs::GetInt(pref::kRewardWatched); }

private:
    // Not static, because it hands out the address of this object's own sink.
    SessionConfig Config(bool online, bool noFill) {
        SessionConfig cfg;
        cfg.trace = &m_sink;
        cfg.online = online;
        cfg.adLoadsFail = noFill;
        return cfg;
    }
    // Must stay declared before the session: members are built in order and destroyed in reverse,
    // so the sink exists before the session gets its address and is still there while the session
    // shuts down.
    MemoryTraceSink m_sink;
    GameSession m_session;
};

// Loads complete half a second later at the delivery point never inside the call.
TEST(HouseAdsLoading, LoadsCompleteHalfASecondLater) {
    AdSession s;
    ASSERT_TRUE(s.Session().Load());
    // Start() is not used here because it would run past the moment of loading. The loads are
    // asked for in this frame; 28 frames later nothing has arrived, and after 30 all three have,
    // which brackets half a second at sixty frames a second.
    s.Session().Frame();
    EXPECT_EQ(s.AdsSince(0, "\"event\"").size(), 0u) << "the first frame only asks";
    s.Session().RunFrames(28);
    EXPECT_EQ(s.AdsSince(0, "\"event\"").size(), 0u);
    s.Session().RunFrames(2);
    EXPECT_EQ(s.AdsSince(0, "\"event\":\"loaded\"").size(), 3u) << "rewarded video, banner, interstitial";

    const size_t mark = s.Mark();
    // The call writes its own trace line and raises the panel immediately, but the opened event
    // waits for the next frame. Game code can therefore rely on no handler running inside its show
    // call.
    s.Ads().LevelCompleteAdCall();
    EXPECT_EQ(s.AdsSince(mark), Lines{R"("ev":"ads","ad":"interstitial","call":"show"})"});
    EXPECT_TRUE(s.Shown("HouseAds/Interstitial")) << "the panel is up at once";
    s.Session().Frame();
    EXPECT_EQ(s.AdsSince(mark, "\"event\""), Lines{R"("ev":"ads","ad":"interstitial","event":"opened"})"});
    EXPECT_EQ(s.Logged(mark, "HandleInterstitialOpened event received"), 1);
}

// The two cases reach the same failures by different routes, without a network or with one that
// has no ad to give, and differ in the message alone.
struct FailCase {
    std::string name;
    bool online;
    bool noFill;
    std::string message;
};

class HouseAdsFailures : public ::testing::TestWithParam<FailCase> {};

// Every load fails with the networks message.
TEST_P(HouseAdsFailures, LoadsFailWithTheMessage) {
    const FailCase& c = GetParam();
    AdSession s(c.online, c.noFill);
    ASSERT_TRUE(s.Start());
    EXPECT_EQ(s.AdsSince(0, "\"event\":\"failed\"").size(), 3u);
    EXPECT_EQ(s.AdsSince(0, "\"event\":\"loaded\"").size(), 0u);
    EXPECT_EQ(s.Logged(0, "HandleFailedToReceiveAd event received with message: " + c.message), 1);
    EXPECT_EQ(s.Logged(0, "HandleInterstitialFailedToLoad event received with message: " + c.message), 1);
    EXPECT_EQ(s.Logged(0, "HandleRewardBasedVideoFailedToLoad event received with message: " + c.message), 1);
    EXPECT_FALSE(s.Ads().BannerLoadedBool);

    // Both a level break and a direct video request are tried, then a full second passes, so that
    // a panel opening late would be caught too.
    s.Ads().LevelCompleteAdCall();
    s.Ads().ShowAd("video");
    s.Session().RunSeconds(1.0);
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial"));
    EXPECT_FALSE(s.Shown("HouseAds/Video"));
    EXPECT_EQ(AdSession::Reward(), 2) << "nothing was ready";
}

INSTANTIATE_TEST_SUITE_P(, HouseAdsFailures,
                         ::testing::Values(FailCase{"Offline", false, false, "Network Error"},
                                           FailCase{"NoFill", true, true, "No fill"}),
                         [](const auto& p) { return p.param.name; });

// Covers the screen until its close button appears and is pressed.
TEST(HouseAdsInterstitial, CoversUntilClosed) {
    // Follows one interstitial from showing to closing, and then to the next break, when it has
    // been used up.
    AdSession s;
    ASSERT_TRUE(s.Start());
    s.Ads().LevelCompleteAdCall();
    s.Session().Frame();
    ASSERT_TRUE(s.Shown("HouseAds/Interstitial"));
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial/CloseButton"));

    // Neither a tap on a title button (one beside the ad's picture, which takes its own taps) nor the back key
    // reaches the screen below.
    s.Click("Root/TitleScreen/SettingsButton");
    // Held for one frame and then released, so the game sees a single press.
    s.Session().GetEngine().GetInput().PressKey(Key::Escape);
    s.Session().Frame();
    s.Session().GetEngine().GetInput().ReleaseKey(Key::Escape);
    // The stack still holds just the start screen: opening the settings would have added to it,
    // and the back key would have brought up the quit popup checked next.
    EXPECT_EQ(MenuManager::Instance()->navigationStack, std::vector<GameState>{GameState::StartScene});
    EXPECT_FALSE(s.Shown("Root/TitleScreen/quitPopUp"));

    // Three frames have passed since the show call: one after it, one inside Click and one for the
    // key, about 0.05 s at sixty a second. With 2.9 s more the ad has been up for 2.95 s, and the
    // next 0.1 s brings it to 3.05 s, so the button must appear between these two.
    s.Session().RunSeconds(2.9);
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial/CloseButton")) << "a few seconds first";
    s.Session().RunSeconds(0.1);
    ASSERT_TRUE(s.Shown("HouseAds/Interstitial/CloseButton"));
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial/Countdown"));
    const size_t mark = s.Mark();
    s.Click("HouseAds/Interstitial/CloseButton");
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial"));
    EXPECT_EQ(s.AdsSince(mark, "\"event\""), Lines{R"("ev":"ads","ad":"interstitial","event":"closed"})"});
    EXPECT_EQ(s.Logged(mark, "HandleInterstitialClosed event received"), 1);

    // One showing per load, and nothing loads another: the next break falls back to the video placement.
    s.Ads().LevelCompleteAdCall();
    // The mark lies before the closing tap, so this list would also contain a second interstitial
    // showing. It holds the video alone.
    EXPECT_EQ(s.AdsSince(mark, "\"call\":\"show\""), Lines{R"("ev":"ads","ad":"video","call":"show","placement":"video"})"});
}

// The result text is what the trace reports, and the reward is what the game stores for it: 2 for
// skipped and 1 for finished.
struct VideoCase {
    std::string name;
    bool skip;
    std::string result;
    int32_t reward;
};

class HouseAdsVideo : public ::testing::TestWithParam<VideoCase> {};

// Skip gives skipped waiting to the end gives finished.
TEST_P(HouseAdsVideo, SkipOrWaitGiveTheirResult) {
    const VideoCase& c = GetParam();
    AdSession s;
    ASSERT_TRUE(s.Start());
    s.Ads().ShowAd("rewardedVideo");
    s.Session().Frame();
    ASSERT_TRUE(s.Shown("HouseAds/Video"));
    EXPECT_TRUE(s.Shown("HouseAds/Video/Reward"));
    EXPECT_FALSE(s.Shown("HouseAds/Video/SkipButton"));
    // The skip button is absent on the first frame and present after two seconds. Skipping is
    // tested from there; the other case waits six seconds more, which takes the video to its end
    // at no more than about eight.
    s.Session().RunSeconds(2.0);
    ASSERT_TRUE(s.Shown("HouseAds/Video/SkipButton"));
    const size_t mark = s.Mark();
    if (c.skip) {
        s.Click("HouseAds/Video/SkipButton");
    } else {
        s.Session().RunSeconds(6.0);
    }
    EXPECT_FALSE(s.Shown("HouseAds/Video"));
    EXPECT_EQ(s.AdsSince(mark, "\"event\""),
              Lines{R"("ev":"ads","ad":"video","event":"result","placement":"rewardedVideo","result":")" + c.result +
                    "\"}"});
    EXPECT_EQ(AdSession::Reward(), c.reward);
    // The placement is empty right after its showing and refills by itself: 0.6 s is just over the
    // half second that a load takes.
    EXPECT_FALSE(s.Session().GetEngine().GetVideoAds().IsReady("rewardedVideo")) << "filled again only later";
    s.Session().RunSeconds(0.6);
    EXPECT_TRUE(s.Session().GetEngine().GetVideoAds().IsReady("rewardedVideo"));
}

INSTANTIATE_TEST_SUITE_P(, HouseAdsVideo,
                         ::testing::Values(VideoCase{"Skipped", true, "skipped", 2},
                                           VideoCase{"Finished", false, "finished", 1}),
                         [](const auto& p) { return p.param.name; });

// Watched to the end rewards then closes skipped only closes.
TEST(HouseAdsRewardedVideo, RewardsOnlyWhenWatched) {
    // Both endings run through the same steps, each with a new session, so the stored reward and
    // the used-up load of the first do not reach the second.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        AdSession s;
        ASSERT_TRUE(s.Start());
        const size_t mark = s.Mark();
        s.Ads().RewardedAdShowMultiple();
        // Long enough for the skip button to be up, and well short of the video's end, so the same
        // wait suits both endings.
        s.Session().RunSeconds(2.5);
        if (skip) {
            s.Click("HouseAds/Video/SkipButton");
        } else {
            s.Session().RunSeconds(6.0);
        }
        // The complete event list in order. Watching to the end puts rewarded before closed;
        // skipping leaves it out and goes straight to closed.
        Lines expected{R"("ev":"ads","ad":"rewardedVideo","event":"opened"})",
                       R"("ev":"ads","ad":"rewardedVideo","event":"started"})"};
        if (!skip) {
            expected.push_back(R"("ev":"ads","ad":"rewardedVideo","event":"rewarded","type":"coins","amount":10})");
        }
        expected.push_back(R"("ev":"ads","ad":"rewardedVideo","event":"closed"})");
        EXPECT_EQ(s.AdsSince(mark, "\"event\""), expected);
        // A skipped network video leaves 0 because closing stores nothing, whereas skipping the
        // service's placement in the test above stores 2.
        EXPECT_EQ(AdSession::Reward(), skip ? 0 : 1);
        EXPECT_FALSE(s.Session().GetEngine().GetAds().RewardBasedVideo().IsLoaded()) << "shown once per load";
    }
}

// Shows at the top once loaded and goes when the ads are removed.
TEST(HouseAdsBanner, ShowsOnTopUntilAdsRemoved) {
    AdSession s;
    ASSERT_TRUE(s.Session().Load());
    s.Session().Frame();
    // Asked for before the banner has loaded. The request must be remembered, since the banner
    // appears below without a second call.
    s.Ads().ShowBanner();
    EXPECT_FALSE(s.Shown("HouseAds/Banner")) << "not loaded yet";
    s.Session().RunSeconds(0.6);
    ASSERT_TRUE(s.Shown("HouseAds/Banner"));
    EXPECT_FLOAT_EQ(s.Session().GetEngine().GetScene().FindPath("HouseAds/Banner")->Position().y, 585.0f);
    // Goes through the title screen's own method, as its button would, and the frame after it
    // gives the ad controller its chance to take the banner down.
    s.Session().Call("Root/TitleScreen", "RemoveAds", "", false);
    s.Session().Frame();
    EXPECT_FALSE(s.Shown("HouseAds/Banner"));
    s.Ads().ShowBanner();
    s.Session().Frame();
    EXPECT_FALSE(s.Shown("HouseAds/Banner"));
}

/// The name of the one design of the group that is shown, or "" (with a failure) unless exactly one is.
std::string ShownDesign(GameSession& session, const std::string& group) {
    // Looks at the children's own switch and not at the hierarchy, so the answer does not depend
    // on whether the surrounding panel is up. The group has to exist, as the search result is used
    // directly.
    std::vector<std::string> shown;
    for (const SceneObject* c : session.GetEngine().GetScene().FindPath(group)->Children()) {
        if (c->ActiveSelf()) {
            shown.push_back(c->Name());
        }
    }
    if (shown.size() != 1) {
        ADD_FAILURE() << shown.size() << " designs of " << group << " are shown at once";
        return "";
    }
    return shown[0];
}

// The name comes from the base, so it is the first value in each row. The show and hide actions
// hide how a kind is opened, which lets one test body serve all three.
struct TurnCase : NamedCase {
    const char* creatives;
    std::function<void(AdSession&)> show;
    std::function<void(AdSession&)> hide;
};

class HouseAdsTurns : public testing::TestWithParam<TurnCase> {};

// At least four designs of each kind, shown one at a time in the scene's order, round and round: twice round
// shows every design twice, each in its turn.
TEST_P(HouseAdsTurns, ShowEveryDesignInTurn) {
    AdSession s;
    ASSERT_TRUE(s.Start());
    const std::string group = GetParam().creatives;
    Lines order;
    // The expected order is read from the scene, so adding or reordering designs needs no change
    // here as long as four remain.
    for (const SceneObject* c : s.Session().GetEngine().GetScene().FindPath(group)->Children()) {
        order.push_back(c->Name());
    }
    ASSERT_GE(order.size(), 4u);
    Lines shown;
    for (size_t i = 0; i < 2 * order.size(); ++i) {
        GetParam().show(s);
        s.Session().Frame();
        shown.push_back(ShownDesign(s.Session(), group));
        GetParam().hide(s);
        s.Session().Frame();
    }
    // The first design depends on the session's seed, so the sequence is checked from wherever it
    // began. With four designs and a start at index 2, the expected indices are 2, 3, 0, 1, 2, 3,
    // 0, 1; the remainder wraps the end round to the beginning.
    const auto first = std::find(order.begin(), order.end(), shown[0]) - order.begin();
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], order[(static_cast<size_t>(first) + i) % order.size()]) << i;
    }
}

// The interstitial and video rows open their panels on the layer directly, since a load allows one
// showing and the test needs at least eight. The prefix is required because a plain TEST shares
// the suite name.
INSTANTIATE_TEST_SUITE_P(Kinds, HouseAdsTurns,
                         testing::Values(TurnCase{"Banner", "HouseAds/Banner/Creatives",
                                                  [](AdSession& s) {
                                                      // A new request replaces the banner, and 0.6 s
                                                      // covers its load before it is shown.
                                                      s.Ads().RequestBanner();
                                                      s.Session().RunSeconds(0.6);
                                                      s.Ads().ShowBanner();
                                                  },
                                                  [](AdSession& s) { s.Ads().HideBanner(); }},
                                         TurnCase{"Interstitial", "HouseAds/Interstitial/Creatives",
                                                  [](AdSession& s) { s.Layer().OpenInterstitial(); },
                                                  [](AdSession& s) { s.Layer().ClosePanels(); }},
                                         TurnCase{"Video", "HouseAds/Video/Creatives",
                                                  [](AdSession& s) { s.Layer().OpenVideo(false); },
                                                  [](AdSession& s) { s.Layer().ClosePanels(); }}),
                         CaseName{});

// Builds its sessions directly because AdSession has no parameter for the seed.
TEST(HouseAdsTurns, TheFirstDesignOfASessionFollowsItsSeed) {
    std::vector<std::string> firsts;
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        MemoryTraceSink sink;
        SessionConfig cfg;
        cfg.trace = &sink;
        cfg.online = true;
        cfg.seed = seed;
        GameSession session(cfg);
        ASSERT_TRUE(session.Load());
        session.RunSeconds(1.0);
        session.GetEngine().GetScene().FindFirst<HouseAdLayer>()->OpenInterstitial();
        firsts.push_back(ShownDesign(session, "HouseAds/Interstitial/Creatives"));
    }
    ASSERT_EQ(firsts.size(), 5u);
    std::sort(firsts.begin(), firsts.end());
    // Sorting first is necessary, as unique drops only neighbouring repeats. Five different
    // openings need at least five interstitial designs, one more than the minimum the turn test
    // asks for.
    EXPECT_EQ(std::unique(firsts.begin(), firsts.end()) - firsts.begin(), 5) << "five seeds open with five designs";
}

// A tap on the interstitial's picture is the ad's click: the network's leaving-the-application event, then the
// panel closes with its closed event, before the close button has even appeared.
TEST(HouseAdsClick, ATapOnTheInterstitialsPictureLeavesAndCloses) {
    AdSession s;
    ASSERT_TRUE(s.Start());
    s.Ads().LevelCompleteAdCall();
    s.Session().Frame();
    ASSERT_TRUE(s.Shown("HouseAds/Interstitial"));
    // Makes sure that the close button cannot be what ends the ad in this test.
    ASSERT_FALSE(s.Shown("HouseAds/Interstitial/CloseButton"));
    // Which design is up varies with the seed, so the path of its picture is put together at run
    // time.
    const std::string design = ShownDesign(s.Session(), "HouseAds/Interstitial/Creatives");
    ASSERT_FALSE(design.empty());
    const std::string card = "HouseAds/Interstitial/Creatives/" + design + "/Card";
    const size_t mark = s.Mark();
    s.Click(card);
    s.Session().Frame();
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial"));
    // The order counts: leaving is reported before closing.
    EXPECT_EQ(s.AdsSince(mark, "\"event\""), (Lines{R"("ev":"ads","ad":"interstitial","event":"left"})",
                                                    R"("ev":"ads","ad":"interstitial","event":"closed"})"}));
    EXPECT_EQ(s.Logged(mark, "HandleInterstitialLeftApplication event received"), 1);
    EXPECT_EQ(s.Logged(mark, "HandleInterstitialClosed event received"), 1);
}

// Taps elsewhere on the panel are no click: only the picture is.
TEST(HouseAdsClick, ATapBesideThePictureDoesNothing) {
    AdSession s;
    ASSERT_TRUE(s.Start());
    s.Ads().LevelCompleteAdCall();
    s.Session().Frame();
    const size_t mark = s.Mark();
    InputState& input = s.Session().GetEngine().GetInput();
    // Raw pointer events at one point, because the tap must land on a place and not on a named
    // object. Down and up together make a complete tap, so nothing happening cannot be put down to
    // an unfinished one.
    input.PushPointer({PointerEvent::Type::Down, {0, -330}});
    input.PushPointer({PointerEvent::Type::Up, {0, -330}});
    s.Session().RunFrames(2);
    EXPECT_TRUE(s.Shown("HouseAds/Interstitial"));
    EXPECT_TRUE(s.AdsSince(mark, "\"event\"").empty());
}

// ---- a full-screen ad over the game-over moment ----

struct CoverCase {
    // Describes one way for an ad to be up at the game over, with the panel to watch and the
    // button that ends it.
    std::string name;
    bool video; ///< a video already up when the run ends, else the game over's own interstitial
    std::string panel;
    std::string closeButton;
    double closesAfter; ///< seconds after the game over until its button shows
};

class FullScreenAdAtGameOver : public ::testing::TestWithParam<CoverCase> {};

// The rate us prompt waits until the ad is closed.
TEST_P(FullScreenAdAtGameOver, RateUsWaitsForTheAd) {
    const CoverCase& c = GetParam();
    AdSession s;
    ASSERT_TRUE(s.Start());
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    s.Session().RunSeconds(3.0);
    GameManager::Instance()->FeedBack = 3; // this game over asks for a rating
    ASSERT_TRUE(s.Session().Call("ShipCollision", "Dead", "", false));
    s.Session().RunSeconds(1.0);
    // One second after the death and still before the game over, so the video is already on screen
    // when the popup would be due. In the other case the test requests nothing and the game over
    // brings its own interstitial.
    if (c.video) {
        s.Ads().ShowAd("video");
    }
    s.Session().RunSeconds(0.6); // the game over
    ASSERT_TRUE(s.Shown("Root/RunScreen/GameOverPopUp"));
    ASSERT_TRUE(s.Shown(c.panel));
    EXPECT_FALSE(s.Shown("Root/RateUsScreen")) << "no popup over the ad";
    s.Session().RunSeconds(c.closesAfter);
    ASSERT_TRUE(s.Shown(c.closeButton));
    EXPECT_FALSE(s.Shown("Root/RateUsScreen"));
    Engine& e = s.Session().GetEngine();
    const Vec3 at = e.GetScene().FindPath(c.closeButton)->Position();
    // Asks the interface which button lies on top at that position. A popup placed over the ad
    // would be found here instead.
    const Button* hit = e.GetUi().ButtonAt({at.x, at.y});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Object().Path(), c.closeButton) << "the ad's own button takes the tap";
    s.Click(c.closeButton);
    // Gives the waiting prompt time to notice that the ad has gone.
    s.Session().RunFrames(2);
    EXPECT_FALSE(s.Shown(c.panel));
    EXPECT_TRUE(s.Shown("Root/RateUsScreen")) << "asked once the ad is gone";
    EXPECT_EQ(MenuManager::Instance()->navigationStack.back(), GameState::RateUs);
}

// The video has already run 0.6 s by the game over, so 1.5 s more makes 2.1 s, just past the two
// seconds its skip button needs. The interstitial opens with the game over and gets its three
// seconds in full.
INSTANTIATE_TEST_SUITE_P(
    Ads, FullScreenAdAtGameOver,
                         ::testing::Values(CoverCase{"Interstitial", false, "HouseAds/Interstitial",
                                                     "HouseAds/Interstitial/CloseButton", 3.0},
                                           CoverCase{"Video", true, "HouseAds/Video", "HouseAds/Video/SkipButton",
                                                     1.5}),
                         [](const auto& p) { return p.param.name; });

TEST(FullScreenAdAtGameOver, APopupNeverComesAboveTheAdsLayer) {
    // Whatever asks for a popup while an ad is up (here the rate-us screen pushed straight away), the ad stays on top
    // for taps and drawing: its layer sorts above every screen's canvas.
    AdSession s;
    ASSERT_TRUE(s.Start());
    s.Ads().LevelCompleteAdCall();
    // Pushed directly while the ad is up, so the waiting of the rate-us prompt does not help here;
    // the layer order alone has to keep the ad on top.
    MenuManager::Instance()->PushMenu(GameState::RateUs);
    MenuManager::Instance()->PushMenu(GameState::ExitPanel);
    s.Session().RunSeconds(3.1);
    Engine& e = s.Session().GetEngine();
    const Vec3 at = e.GetScene().FindPath("HouseAds/Interstitial/CloseButton")->Position();
    const Button* hit = e.GetUi().ButtonAt({at.x, at.y});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Object().Path(), "HouseAds/Interstitial/CloseButton");
    const int32_t ads = e.GetScene().FindPath("HouseAds")->GetComponent<Canvas>()->sortingOrder;
    e.GetScene().ForEach([&](SceneObject* o) {
        const auto* canvas = o->GetComponent<Canvas>();
        // Searching backwards from position 0 tests whether the path begins with "Root", which
        // leaves the ad layer's own canvas out. The comparison below is strict, because an equal
        // order would not settle which one is on top.
        if (canvas && o->Path().rfind("Root", 0) == 0) {
            EXPECT_LT(canvas->sortingOrder, ads) << o->Path();
        }
    });
}

// The rewarded video promises nothing that watching does not give.
TEST(HouseAdsVideoWords, PromiseNothingUnearned) {
    // A watched video is recorded as watched and pays nothing, so its words may not promise anything.
    AdSession s;
    ASSERT_TRUE(s.Start());
    // Taken before the video, so that the check at the end is on the change and not on an assumed
    // balance.
    const int32_t coins = Prefs::GetInt(pref::kCoins);
    s.Ads().ShowAd("rewardedVideo");
    s.Session().Frame();
    ASSERT_TRUE(s.Shown("HouseAds/Video/Reward"));
    const std::string words =
        s.Session().GetEngine().GetScene().FindPath("HouseAds/Video/Reward")->GetComponent<Text>()->Value();
    std::string lower;
    for (const char c : words) {
        // Cast to unsigned char first, since tolower is undefined for the negative values a plain
        // char can hold in text beyond ASCII.
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Fragments are found inside longer words too, so "coin" also catches "coins" and "win" would
    // catch "window". The space in "get " keeps a word such as "getting" from matching.
    for (const char* promise : {"coin", "reward", "free", "earn", "get ", "win"}) {
        EXPECT_EQ(lower.find(promise), std::string::npos) << "\"" << words << "\" promises " << promise;
    }
    EXPECT_TRUE(std::none_of(words.begin(), words.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        << "\"" << words << "\" names an amount";
    // Longer than the roughly eight seconds a video lasts, so it ends by itself and counts as
    // watched.
    s.Session().RunSeconds(9.0);
    ASSERT_FALSE(s.Shown("HouseAds/Video"));
    EXPECT_EQ(AdSession::Reward(), 1) << "watched to the end";
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), coins) << "and nothing paid";
}

} // namespace
} // namespace snow::test
