#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/services/desktop/house_ad_layer.h"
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
        if (!m_session.Load()) {
            ADD_FAILURE() << m_session.LoadError();
            return false;
        }
        m_session.RunSeconds(1.0);
        return true;
    }
    GameSession& Session() { return m_session; }
    AdsCallerManager& Ads() { return *AdsCallerManager::Instance; }
    HouseAdLayer& Layer() { return *m_session.GetEngine().GetScene().FindFirst<HouseAdLayer>(); }
    [[nodiscard]] bool Shown(const std::string& path) {
        SceneObject* o = m_session.GetEngine().GetScene().FindPath(path);
        return o && o->ActiveInHierarchy();
    }
    void Click(const std::string& path) {
        ASSERT_TRUE(m_session.Click(path)) << path;
        m_session.Frame();
    }
    [[nodiscard]] size_t Mark() const { return m_sink.lines.size(); }
    /// The `ads` events since `mark` that contain `fragment`, without their time and frame.
    [[nodiscard]] Lines AdsSince(size_t mark, const std::string& fragment = "") const {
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
        int n = 0;
        for (size_t i = mark; i < m_sink.lines.size(); ++i) {
            n += m_sink.lines[i].find("\"msg\":\"" + message) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] static int32_t Reward() { return Prefs::GetInt(pref::kRewardWatched); }

private:
    SessionConfig Config(bool online, bool noFill) {
        SessionConfig cfg;
        cfg.trace = &m_sink;
        cfg.online = online;
        cfg.adLoadsFail = noFill;
        return cfg;
    }
    MemoryTraceSink m_sink;
    GameSession m_session;
};

// Loads complete half a second later at the delivery point never inside the call.
TEST(HouseAdsLoading, LoadsCompleteHalfASecondLater) {
    AdSession s;
    ASSERT_TRUE(s.Session().Load());
    s.Session().Frame();
    EXPECT_EQ(s.AdsSince(0, "\"event\"").size(), 0u) << "the first frame only asks";
    s.Session().RunFrames(28);
    EXPECT_EQ(s.AdsSince(0, "\"event\"").size(), 0u);
    s.Session().RunFrames(2);
    EXPECT_EQ(s.AdsSince(0, "\"event\":\"loaded\"").size(), 3u) << "rewarded video, banner, interstitial";

    const size_t mark = s.Mark();
    s.Ads().LevelCompleteAdCall();
    EXPECT_EQ(s.AdsSince(mark), Lines{R"("ev":"ads","ad":"interstitial","call":"show"})"});
    EXPECT_TRUE(s.Shown("HouseAds/Interstitial")) << "the panel is up at once";
    s.Session().Frame();
    EXPECT_EQ(s.AdsSince(mark, "\"event\""), Lines{R"("ev":"ads","ad":"interstitial","event":"opened"})"});
    EXPECT_EQ(s.Logged(mark, "HandleInterstitialOpened event received"), 1);
}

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
    AdSession s;
    ASSERT_TRUE(s.Start());
    s.Ads().LevelCompleteAdCall();
    s.Session().Frame();
    ASSERT_TRUE(s.Shown("HouseAds/Interstitial"));
    EXPECT_FALSE(s.Shown("HouseAds/Interstitial/CloseButton"));

    // Neither a tap on the title's play button nor the back key reaches the screen below.
    s.Click("Root/TitleScreen/PlayButton");
    s.Session().GetEngine().GetInput().PressKey(Key::Escape);
    s.Session().Frame();
    s.Session().GetEngine().GetInput().ReleaseKey(Key::Escape);
    EXPECT_EQ(MenuManager::Instance()->navigationStack, std::vector<GameState>{GameState::StartScene});
    EXPECT_FALSE(s.Shown("Root/TitleScreen/quitPopUp"));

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
    EXPECT_EQ(s.AdsSince(mark, "\"call\":\"show\""), Lines{R"("ev":"ads","ad":"video","call":"show","placement":"video"})"});
}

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
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        AdSession s;
        ASSERT_TRUE(s.Start());
        const size_t mark = s.Mark();
        s.Ads().RewardedAdShowMultiple();
        s.Session().RunSeconds(2.5);
        if (skip) {
            s.Click("HouseAds/Video/SkipButton");
        } else {
            s.Session().RunSeconds(6.0);
        }
        Lines expected{R"("ev":"ads","ad":"rewardedVideo","event":"opened"})",
                       R"("ev":"ads","ad":"rewardedVideo","event":"started"})"};
        if (!skip) {
            expected.push_back(R"("ev":"ads","ad":"rewardedVideo","event":"rewarded","type":"coins","amount":10})");
        }
        expected.push_back(R"("ev":"ads","ad":"rewardedVideo","event":"closed"})");
        EXPECT_EQ(s.AdsSince(mark, "\"event\""), expected);
        EXPECT_EQ(AdSession::Reward(), skip ? 0 : 1);
        EXPECT_FALSE(s.Session().GetEngine().GetAds().RewardBasedVideo().IsLoaded()) << "shown once per load";
    }
}

// Shows at the top once loaded and goes when the ads are removed.
TEST(HouseAdsBanner, ShowsOnTopUntilAdsRemoved) {
    AdSession s;
    ASSERT_TRUE(s.Session().Load());
    s.Session().Frame();
    s.Ads().ShowBanner();
    EXPECT_FALSE(s.Shown("HouseAds/Banner")) << "not loaded yet";
    s.Session().RunSeconds(0.6);
    ASSERT_TRUE(s.Shown("HouseAds/Banner"));
    EXPECT_FLOAT_EQ(s.Session().GetEngine().GetScene().FindPath("HouseAds/Banner")->Position().y, 585.0f);
    s.Session().Call("Root/TitleScreen", "RemoveAds", "", false);
    s.Session().Frame();
    EXPECT_FALSE(s.Shown("HouseAds/Banner"));
    s.Ads().ShowBanner();
    s.Session().Frame();
    EXPECT_FALSE(s.Shown("HouseAds/Banner"));
}

TEST(HouseAdsLayer, ShowsTheCreativesInTurn) {
    AdSession s;
    ASSERT_TRUE(s.Start());
    Lines shown;
    for (int i = 0; i < 4; ++i) {
        s.Ads().RequestBanner();
        s.Session().RunSeconds(0.6);
        s.Ads().ShowBanner();
        s.Session().Frame();
        for (SceneObject* c : s.Session().GetEngine().GetScene().FindPath("HouseAds/Banner/Creatives")->Children()) {
            if (c->ActiveSelf()) {
                shown.push_back(c->Name());
            }
        }
        s.Ads().HideBanner();
    }
    const Lines order{"Garage", "UnlockAll", "NoAds"};
    ASSERT_EQ(shown.size(), 4u);
    const auto first = std::find(order.begin(), order.end(), shown[0]) - order.begin();
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], order[(static_cast<size_t>(first) + i) % order.size()]) << i;
    }
}

} // namespace
} // namespace snow::test
