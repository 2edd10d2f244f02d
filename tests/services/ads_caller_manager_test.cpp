/*
 * Exercises the ad controller and the plain video manager against the engine's recording
 * providers. A test builds an AdsScene, sets by hand what is loaded or ready, makes a call or
 * fires a provider event, then reads show and hide counts, the log and one stored preference. That
 * preference carries the outcome of a rewarded attempt: 0 for no outcome yet, 1 for earned and 2
 * for refused, skipped or failed. Device state and preferences have to be in place before the
 * scene loads, because the ads are requested while it is created and run for its first frame.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/diagnostics/log.h"
#include "services/ad_manager.h"
#include "services/ads_caller_manager.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

namespace snow::test {
namespace {

using Lines = std::vector<std::string>;

// Cases print as their names, not as their bytes.
using snow::test::PrintTo;

// Starts with a comma because it is spliced in right after the component's type entry. The a- and
// i- prefixes differ between the two sets, so an expected value shows at once which platform's
// identifiers were taken.
constexpr const char* kIdentifiers = R"(,
    "Android_AdNetworkAppId": "a-app", "Android_AdNetworkBannerId": "a-banner",
    "Android_AdNetworkInterstitialId": "a-inter", "Android_AdNetworkRewardedId": "a-reward",
    "Android_VideoServiceGameId": "a-game",
    "ios_AdNetworkAppId": "i-app", "ios_AdNetworkBannerId": "i-banner", "ios_AdNetworkInterstitialId": "i-inter",
    "ios_AdNetworkRewardedId": "i-reward", "ios_VideoServiceGameId": "i-game")";

// The first piece leaves the component's JSON object open, kIdentifiers adds its fields, and the
// last piece closes it. The video manager sits on an object of its own, so either one can be kept
// or destroyed without the other.
std::string AdsSceneText() {
    return std::string(R"({"scene": "Ads", "objects": [
      {"name": "Ads", "components": [{"type": "AdsCallerManager")") +
           kIdentifiers + R"(}]},
      {"name": "Video", "components": [{"type": "AdManager"}]}]})";
}

/// The ad controller over the engine's recording providers, with the device's platform and reachability chosen
/// before its creation step, and the log lines it writes kept.
class AdsScene : public HeadlessScene {
public:
    // Preferences are written before the load, so a case such as {{pref::kNoAdsPurchase, 1}}
    // already holds when the banner and interstitial would be made. The load result is kept
    // instead of asserted because gtest's ASSERT macros cannot be used in a constructor; tests
    // assert Loaded() as their first step.
    explicit AdsScene(bool online = true, std::string platform = "desktop",
                      std::vector<std::pair<std::string_view, int32_t>> prefs = {}) {
        GetEngine().GetRecordingDevice()->networkReachable = online;
        GetEngine().GetRecordingDevice()->platform = std::move(platform);
        for (const auto& [k, v] : prefs) {
            Prefs::SetInt(k, v);
        }
        m_loaded = MustLoad(AdsSceneText());
        Step();
    }
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    // Dereferences the static instance, so it may be used only after Loaded() has been asserted.
    AdsCallerManager& Ads() { return *AdsCallerManager::Instance; }
    RecordingAdNetwork& Network() { return GetEngine().GetRecordingAds(); }
    RecordingVideoAdService& Video() { return GetEngine().GetRecordingVideoAds(); }
    // Gives the newest banner: after a second RequestBanner it refers to the replacement, so a
    // test that still needs the old one keeps a pointer to it beforehand. It dereferences, so
    // where no banner was made a test looks at Network().Banners() instead.
    RecordingBanner& Banner() { return *Network().Banner(); }
    RecordingInterstitial& Interstitial() { return *Network().Interstitial(); }
    RecordingRewardedVideo& Rewarded() { return Network().Rewarded(); }
    // Static because the value lives in the preferences and not in the scene.
    [[nodiscard]] static int32_t Reward() { return Prefs::GetInt(pref::kRewardWatched); }
    /// The messages logged since the scene ran its first frame.
    [[nodiscard]] Lines Logged() const {
        Lines out;
        for (const auto& l : log.lines) {
            out.push_back(l.message);
        }
        return out;
    }
    // Loading writes lines of its own, and so do the provider events a test fires as preparation.
    // Tests that compare the whole list from Logged() therefore clear it just before the call they
    // examine.
    void ClearLog() { log.lines.clear(); }

    // As a member it exists before the constructor's body loads the scene. It is public so that a
    // test can look for one line among others with Contains, as the rewarded outcome test does.
    LogCapture log;

private:
    bool m_loaded = false;
};

// Loads the rewarded video banner and interstitial with the fixed request.
TEST(AdsCallerManagerStart, LoadsAllThreeAds) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Network().initializations, 1);
    ASSERT_EQ(s.Video().initializations.size(), 1u);
    EXPECT_FALSE(s.Video().initializations[0].testMode);
    EXPECT_EQ(s.Rewarded().loads, 1);
    // Exactly one handler: a second subscription would process the same reward twice.
    EXPECT_EQ(s.Rewarded().OnAdRewarded.HandlerCount(), 1u);
    ASSERT_EQ(s.Network().Banners().size(), 1u);
    EXPECT_EQ(s.Banner().loads, 1);
    EXPECT_EQ(s.Banner().position, AdPosition::Top);
    EXPECT_EQ(s.Banner().shows, 0) << "made hidden: only ShowBanner shows it";
    ASSERT_EQ(s.Network().Interstitials().size(), 1u);
    EXPECT_EQ(s.Interstitial().loads, 1);

    // One loop over the three last requests proves that banner, interstitial and rewarded video
    // are asked for with the same settings. A field changed for one kind alone fails here.
    for (const AdRequest* r : {&s.Banner().lastRequest, &s.Interstitial().lastRequest, &s.Rewarded().lastRequest}) {
        EXPECT_EQ(r->testDevices, (Lines{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
        EXPECT_EQ(r->keywords, Lines{"game"});
        EXPECT_EQ(r->gender, AdGender::Male);
        EXPECT_EQ(r->birthday.year, 1985);
        EXPECT_EQ(r->birthday.month, 1);
        EXPECT_EQ(r->birthday.day, 1);
        EXPECT_FALSE(r->tagForChildDirectedTreatment);
        ASSERT_EQ(r->extras.size(), 1u);
        EXPECT_EQ(r->extras[0].first, "color_bg");
        EXPECT_EQ(r->extras[0].second, "9B30FF");
    }
    EXPECT_EQ(AdsScene::Reward(), 0);
}

// The name does double duty: it is handed to the device as its platform and is also the gtest case
// name. It must match the platform string exactly, capitals included, and hold only characters
// gtest accepts in a name.
struct PlatformCase {
    std::string name; ///< the running platform
    std::string app, banner, interstitial, rewarded, game;
};

// Carries the platform cases; the scene is built in the test body because the platform has to be
// known at construction.
class AdsCallerManagerIdentifiers : public ::testing::TestWithParam<PlatformCase> {};

// Take the running platforms set or stay empty.
TEST_P(AdsCallerManagerIdentifiers, TakeThePlatformsSet) {
    const PlatformCase& c = GetParam();
    AdsScene s(true, c.name);
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Network().lastAppId, c.app);
    EXPECT_EQ(s.Banner().unit, c.banner);
    EXPECT_EQ(s.Interstitial().unit, c.interstitial);
    EXPECT_EQ(s.Rewarded().lastUnit, c.rewarded);
    EXPECT_EQ(s.Video().initializations.at(0).gameId, c.game);
}

// The desktop row matches neither set, so its identifiers stay empty. The ads are still requested
// there: the start test above runs on desktop and counts one load of each kind.
INSTANTIATE_TEST_SUITE_P(, AdsCallerManagerIdentifiers,
                         ::testing::Values(PlatformCase{"Android", "a-app", "a-banner", "a-inter", "a-reward", "a-game"},
                                           PlatformCase{"iOS", "i-app", "i-banner", "i-inter", "i-reward", "i-game"},
                                           PlatformCase{"desktop", "", "", "", "", ""}),
                         [](const auto& p) { return p.param.name; });

// Without network show is silent while hide still hides and logs.
TEST(AdsCallerManagerBanner, OfflineShowSilentHideHides) {
    // The banner object is made even without a network, which is why HideBanner still has
    // something to hide. Reachability holds back the showing, not the hiding.
    AdsScene s(false);
    ASSERT_TRUE(s.Loaded());
    s.ClearLog();
    s.Ads().ShowBanner();
    EXPECT_EQ(s.Banner().shows, 0);
    EXPECT_TRUE(s.Logged().empty());
    s.Ads().HideBanner();
    // One hide and not two, because no load report has arrived and the second hide depends on one.
    EXPECT_EQ(s.Banner().hides, 1);
    EXPECT_EQ(s.Logged(), Lines{"bannerhide"});
}

// The hide count and the log go together. One hide is made regardless of reports and writes
// "bannerhide"; a second, made while the last report was a successful load, writes "bannerhide
// hidden".
struct HideCase {
    std::string name;
    int report; ///< 0 none, 1 loaded, 2 failed after loading
    int hides;
    Lines logged;
};

class AdsCallerManagerHide : public ::testing::TestWithParam<HideCase> {};

// Hides once or twice by the last load report.
TEST_P(AdsCallerManagerHide, OnceOrTwice) {
    const HideCase& c = GetParam();
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    // Report 2 passes through here as well, so the failure arrives after a success. That order
    // shows that a failure takes back the loaded state, which a failure alone could not show.
    if (c.report >= 1) {
        s.Banner().OnAdLoaded.Invoke();
    }
    if (c.report == 2) {
        s.Banner().OnAdFailedToLoad.Invoke("Network Error");
    }
    // The load handlers log lines of their own, so the log is emptied after the reports and before
    // the hide.
    s.ClearLog();
    s.Ads().HideBanner();
    EXPECT_EQ(s.Banner().hides, c.hides);
    EXPECT_EQ(s.Logged(), c.logged);
}

// Traced for AfterALaterFailure: loaded sets the flag, the failure clears it, so HideBanner hides
// once and writes one line. AfterLoaded stops at the first report, keeps the flag and gets two of
// both.
INSTANTIATE_TEST_SUITE_P(
    , AdsCallerManagerHide,
    ::testing::Values(HideCase{"BeforeAnyReport", 0, 1, {"bannerhide"}},
                      HideCase{"AfterLoaded", 1, 2, {"bannerhide", "bannerhide hidden"}},
                      HideCase{"AfterALaterFailure", 2, 1, {"bannerhide"}}),
    [](const auto& p) { return p.param.name; });

// Shows and logs online and stays down once ads are removed.
TEST(AdsCallerManagerBanner, ShowsOnlineUnlessAdsRemoved) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    s.ClearLog();
    s.Ads().ShowBanner();
    EXPECT_EQ(s.Banner().shows, 1);
    EXPECT_EQ(s.Logged(), Lines{"BANNER SHOWN"});

    // Nothing is called on the controller here. The preference changes underneath it, and the next
    // frame has to notice and take the banner down.
    Prefs::SetInt(pref::kRemoveAd, 1);
    s.Step();
    EXPECT_EQ(s.Banner().hides, 1) << "the banner on screen goes at once";
    // A second frame with the preference still set. If the controller hid on every frame that sees
    // it, the count would reach 2 here.
    s.Step();
    EXPECT_EQ(s.Banner().hides, 1) << "and only once";
    s.ClearLog();
    s.Ads().ShowBanner();
    EXPECT_EQ(s.Banner().shows, 1);
    EXPECT_TRUE(s.Logged().empty());
}

// Makes no banner or interstitial guards everything but keeps the rewarded flow.
TEST(AdsCallerManagerNoAdsPurchase, GuardsAllButTheReward) {
    // This preference is given at construction and stops the banner and interstitial from being
    // made at all, unlike kRemoveAd in the test above, which takes down a banner that already
    // exists.
    AdsScene s(true, "desktop", {{pref::kNoAdsPurchase, 1}});
    ASSERT_TRUE(s.Loaded());
    EXPECT_TRUE(s.Network().Banners().empty());
    EXPECT_TRUE(s.Network().Interstitials().empty());
    // Both placements are made ready, so an empty shown list below must come from the guard and
    // not from a lack of ads.
    s.Video().ready = {"video", "rewardedVideo"};
    s.ClearLog();
    // The member functions share one signature, so they can be run from a single list. A new entry
    // point that shows a banner, interstitial or plain video belongs here too, since the objects
    // it would use do not exist in this state.
    for (auto op : {&AdsCallerManager::ShowBanner, &AdsCallerManager::HideBanner,
                    &AdsCallerManager::LevelCompleteAdCall, &AdsCallerManager::LevelFailedAdCall,
                    &AdsCallerManager::PauseAdCall, &AdsCallerManager::IntestritialAdCall,
                    &AdsCallerManager::LoadAdCall}) {
        (s.Ads().*op)();
    }
    EXPECT_TRUE(s.Logged().empty());
    EXPECT_TRUE(s.Video().shown.empty());

    EXPECT_EQ(s.Rewarded().loads, 1);
    // With the network's video loaded and the placement ready as well, the count below shows that
    // the network's own rewarded video is taken first.
    s.Rewarded().loaded = true;
    s.Ads().RewardedAdShowMultiple();
    EXPECT_EQ(s.Rewarded().shows, 1);
    // The recording provider does not reward by itself; the event is fired by hand, and its
    // handler stores the 1.
    s.Rewarded().OnAdRewarded.Invoke(AdReward{"coins", 10});
    EXPECT_EQ(AdsScene::Reward(), 1);
}

// Logs on every call past the guard what ever it shows.
TEST(AdsCallerManagerLevelComplete, LogsEveryCallPastTheGuard) {
    // Three calls, three different supplies, one log line per call. The line counts calls and not
    // showings, so it must be written before the choice of ad and also when nothing is available.
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    s.ClearLog();
    s.Interstitial().loaded = true;
    s.Video().ready = {"video"};
    s.Ads().LevelCompleteAdCall(); // the interstitial
    // Unloaded by hand, so the second call has to move on to the video placement.
    s.Interstitial().loaded = false;
    s.Ads().LevelCompleteAdCall(); // the video placement instead
    s.Video().ready.clear();
    s.Ads().LevelCompleteAdCall(); // nothing
    EXPECT_EQ(s.Logged(), Lines(3, "How Many Times AD is Callled"));
    EXPECT_EQ(s.Interstitial().shows, 1);
    EXPECT_EQ(s.Video().shown, Lines{"video"});
    // A plain video has no outcome to record, so it is shown without a result handler. The
    // rewarded placement below does pass one.
    EXPECT_FALSE(s.Video().lastShowHadHandler);
}

// The two expected counts never add up to more than 1 in the cases below: a call shows one ad or
// none, and does not go on to the second kind after the first was shown.
struct FallbackCase {
    std::string name;
    void (AdsCallerManager::*op)();
    bool interstitial; ///< loaded
    bool video;        ///< "video" ready
    int interstitialShows;
    int videoShows;
};

// Holds calls that differ only in which kind they try first and whether they have a second choice.
class AdsCallerManagerFallbacks : public ::testing::TestWithParam<FallbackCase> {};

// Show what is available in their own order.
TEST_P(AdsCallerManagerFallbacks, Order) {
    const FallbackCase& c = GetParam();
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    s.Interstitial().loaded = c.interstitial;
    if (c.video) {
        s.Video().ready = {"video"};
    }
    (s.Ads().*c.op)();
    EXPECT_EQ(s.Interstitial().shows, c.interstitialShows);
    EXPECT_EQ(s.Video().shown.size(), static_cast<size_t>(c.videoShows));
}

// Rows with both kinds available settle the order: a failed level takes the video, a pause takes
// the interstitial. Rows with one kind settle the fallback. InterstitialOnly has a video ready and
// still shows nothing, which proves that this call has no second choice.
INSTANTIATE_TEST_SUITE_P(
    , AdsCallerManagerFallbacks,
    ::testing::Values(FallbackCase{"FailedPrefersTheVideo", &AdsCallerManager::LevelFailedAdCall, true, true, 0, 1},
                      FallbackCase{"FailedElseInterstitial", &AdsCallerManager::LevelFailedAdCall, true, false, 1,
                                   0},
                      FallbackCase{"PausePrefersInterstitial", &AdsCallerManager::PauseAdCall, true, true, 1, 0},
                      FallbackCase{"PauseElseTheVideo", &AdsCallerManager::PauseAdCall, false, true, 0, 1},
                      FallbackCase{"InterstitialOnly", &AdsCallerManager::IntestritialAdCall, false, true, 0, 0},
                      FallbackCase{"LoadIsTheInterstitialToo", &AdsCallerManager::LoadAdCall, true, true, 1, 0},
                      FallbackCase{"NothingAvailable", &AdsCallerManager::PauseAdCall, false, false, 0, 0}),
    [](const auto& p) { return p.param.name; });

// The result field mixes two sources in one number. 0 to 2 are cast to ShowResult and end a
// showing of the video service, 3 and 4 stand for events of the ad network, and -1 means that the
// test fires nothing.
struct RewardCase {
    std::string name;
    bool online;
    bool networkLoaded;
    bool placementReady;
    int result; ///< how the video service's showing ends (-1: no showing); or 3: the network rewards, 4: closes
    int32_t reward;
};

class AdsCallerManagerReward : public ::testing::TestWithParam<RewardCase> {};

// Records the outcome of the rewarded attempt.
TEST_P(AdsCallerManagerReward, Outcome) {
    const RewardCase& c = GetParam();
    AdsScene s(c.online);
    ASSERT_TRUE(s.Loaded());
    // The starting 0 matters for the case that expects 0 at the end: there it means that the
    // attempt recorded nothing.
    ASSERT_EQ(AdsScene::Reward(), 0);
    s.Rewarded().loaded = c.networkLoaded;
    if (c.placementReady) {
        s.Video().ready = {"rewardedVideo"};
    }
    s.Ads().RewardedAdShowMultiple();
    // The cast ties the case table to the enumerator order of ShowResult: 0 failed, 1 skipped, 2
    // finished. Reordering the enumeration would change what these rows test.
    if (c.result >= 0 && c.result <= 2) {
        // Asserted before Finish, because finishing makes sense only for a showing that was really
        // started.
        ASSERT_EQ(s.Video().shown, Lines{"rewardedVideo"});
        EXPECT_TRUE(s.Video().lastShowHadHandler);
        s.Video().Finish(static_cast<ShowResult>(c.result));
    } else if (c.result == 3) {
        // A fractional amount checks that the logged number keeps its decimals; the event table
        // below covers a whole one, printed as 10.
        s.Rewarded().OnAdRewarded.Invoke(AdReward{"coins", 2.5});
        EXPECT_TRUE(s.log.Contains("HandleRewardBasedVideoRewarded event received for 2.5 coins"));
    } else if (c.result == 4) {
        // Closing without a reward event stores nothing, so the value remains 0. This differs from
        // a skipped placement, which stores 2.
        s.Rewarded().OnAdClosed.Invoke();
    }
    EXPECT_EQ(AdsScene::Reward(), c.reward);
}

// The Offline row has both sources available and still gives 2, so reachability is checked before
// either is tried. The non-empty prefix is needed because a plain TEST below uses the same suite
// name; without it gtest would see two fixture classes in one suite and fail.
INSTANTIATE_TEST_SUITE_P(Cases, AdsCallerManagerReward,
                         ::testing::Values(RewardCase{"Offline", false, true, true, -1, 2},
                                           RewardCase{"NothingReady", true, false, false, -1, 2},
                                           RewardCase{"PlacementFinished", true, false, true, 2, 1},
                                           RewardCase{"PlacementSkipped", true, false, true, 1, 2},
                                           RewardCase{"PlacementFailed", true, false, true, 0, 2},
                                           RewardCase{"NetworkRewards", true, true, false, 3, 1},
                                           RewardCase{"ClosedNoReward", true, true, false, 4, 0}),
                         [](const auto& p) { return p.param.name; });

// A failed showing starts the service again and asks for a new rewarded video.
TEST(AdsCallerManagerReward, AFailedShowingAsksAgain) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    s.Video().ready = {"rewardedVideo"};
    // Calls the placement directly, so the network's rewarded video plays no part before the
    // failure. The counts below then go from the 1 made at start to 2, for the service and for the
    // rewarded load.
    s.Ads().ShowAd("rewardedVideo");
    s.Video().Finish(ShowResult::Failed);
    ASSERT_EQ(s.Video().initializations.size(), 2u);
    EXPECT_FALSE(s.Video().initializations[1].testMode);
    EXPECT_EQ(s.Rewarded().loads, 2);
}

// The action is a plain function pointer, so its lambdas capture nothing and reach the providers
// through the scene they are given.
struct EventCase {
    std::string name;
    void (*fire)(AdsScene&);
    std::string line;
};

class AdsCallerManagerEvents : public ::testing::TestWithParam<EventCase> {};

// Each writes its line.
TEST_P(AdsCallerManagerEvents, WriteTheirLine) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    s.ClearLog();
    GetParam().fire(s);
    // Compares the whole list, so a handler that is attached twice, or attached to a second event
    // too, fails just as one that is not attached.
    EXPECT_EQ(s.Logged(), Lines{GetParam().line});
}

// Failures carry the provider's message at the end of the line, and the reward line is built from
// the amount and type. The other lines are fixed text, so these rows also pin their exact wording.
INSTANTIATE_TEST_SUITE_P(
    , AdsCallerManagerEvents,
    ::testing::Values(
        EventCase{"BannerLoaded", [](AdsScene& s) { s.Banner().OnAdLoaded.Invoke(); },
                  "HandleAdLoaded event received"},
        EventCase{"BannerFailed", [](AdsScene& s) { s.Banner().OnAdFailedToLoad.Invoke("No fill"); },
                  "HandleFailedToReceiveAd event received with message: No fill"},
        EventCase{"BannerOpened", [](AdsScene& s) { s.Banner().OnAdOpening.Invoke(); },
                  "HandleAdOpened event received"},
        EventCase{"BannerClosed", [](AdsScene& s) { s.Banner().OnAdClosed.Invoke(); },
                  "HandleAdClosed event received"},
        EventCase{"BannerLeft", [](AdsScene& s) { s.Banner().OnAdLeavingApplication.Invoke(); },
                  "HandleAdLeftApplication event received"},
        EventCase{"InterstitialLoaded", [](AdsScene& s) { s.Interstitial().OnAdLoaded.Invoke(); },
                  "HandleInterstitialLoaded event received"},
        EventCase{"InterstitialFailed", [](AdsScene& s) { s.Interstitial().OnAdFailedToLoad.Invoke("No fill"); },
                  "HandleInterstitialFailedToLoad event received with message: No fill"},
        EventCase{"InterstitialOpened", [](AdsScene& s) { s.Interstitial().OnAdOpening.Invoke(); },
                  "HandleInterstitialOpened event received"},
        EventCase{"InterstitialClosed", [](AdsScene& s) { s.Interstitial().OnAdClosed.Invoke(); },
                  "HandleInterstitialClosed event received"},
        EventCase{"InterstitialLeft", [](AdsScene& s) { s.Interstitial().OnAdLeavingApplication.Invoke(); },
                  "HandleInterstitialLeftApplication event received"},
        EventCase{"RewardedLoaded", [](AdsScene& s) { s.Rewarded().OnAdLoaded.Invoke(); },
                  "HandleRewardBasedVideoLoaded event received"},
        EventCase{"RewardedFailed", [](AdsScene& s) { s.Rewarded().OnAdFailedToLoad.Invoke("No fill"); },
                  "HandleRewardBasedVideoFailedToLoad event received with message: No fill"},
        EventCase{"RewardedOpened", [](AdsScene& s) { s.Rewarded().OnAdOpening.Invoke(); },
                  "HandleRewardBasedVideoOpened event received"},
        EventCase{"RewardedStarted", [](AdsScene& s) { s.Rewarded().OnAdStarted.Invoke(); },
                  "HandleRewardBasedVideoStarted event received"},
        EventCase{"RewardedClosed", [](AdsScene& s) { s.Rewarded().OnAdClosed.Invoke(); },
                  "HandleRewardBasedVideoClosed event received"},
        EventCase{"Rewarded", [](AdsScene& s) { s.Rewarded().OnAdRewarded.Invoke(AdReward{"coins", 10}); },
                  "HandleRewardBasedVideoRewarded event received for 10 coins"},
        EventCase{"RewardedLeft", [](AdsScene& s) { s.Rewarded().OnAdLeavingApplication.Invoke(); },
                  "HandleRewardBasedVideoLeftApplication event received"}),
    [](const auto& p) { return p.param.name; });

// Load reports set and clear the loaded flag, and RequestBanner replaces it.
TEST(AdsCallerManagerBanner, LoadReportsSetTheFlag) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    // Taken before the replacement, since s.Banner() will refer to the new banner afterwards. The
    // recording network keeps the replaced banner in its list, so the pointer can still be read.
    RecordingBanner* first = &s.Banner();
    first->OnAdLoaded.Invoke();
    EXPECT_TRUE(s.Ads().BannerLoadedBool);
    first->OnAdFailedToLoad.Invoke("No fill");
    EXPECT_FALSE(s.Ads().BannerLoadedBool);
    s.Ads().RequestBanner();
    EXPECT_TRUE(first->destroyed);
    ASSERT_EQ(s.Network().Banners().size(), 2u);
    EXPECT_EQ(s.Ads().bannerView, s.Network().Banner());
    // The new banner has a load of its own; the old one's count does not carry over.
    EXPECT_EQ(s.Banner().loads, 1);
}

// A second one in a reloaded scene removes itself and the first keeps its banner.
TEST(AdsCallerManagerRegistration, ASecondOneRemovesItself) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    AdsCallerManager* first = &s.Ads();
    // The banner is put on screen first, so that zero hides at the end shows that the duplicate
    // left it alone.
    s.Ads().ShowBanner();
    // Set to 1 in advance so that a reset becomes visible: the creation step of the duplicate
    // turns it back to 0 although the duplicate itself does not stay.
    Prefs::SetInt(pref::kRewardWatched, 1);
    s.GetEngine().BeginSceneLoad("Ads");
    // The kept object stands in for a namesake at the top level; one placed elsewhere is loaded and must go.
    ASSERT_TRUE(s.MustLoad(R"({"scene": "Ads", "objects": [{"name": "Managers", "children": [
        {"name": "Ads", "components": [{"type": "AdsCallerManager"}]}]}]})"));
    s.Step(3);
    EXPECT_EQ(AdsCallerManager::Instance, first);
    // Searching the scene, and not just reading the static instance, proves that the duplicate was
    // removed and not merely left unregistered.
    std::vector<AdsCallerManager*> all;
    s.GetScene().FindAll(all);
    EXPECT_EQ(all, std::vector<AdsCallerManager*>{first});
    EXPECT_EQ(s.Network().Banners().size(), 1u) << "no second banner";
    EXPECT_FALSE(s.Banner().destroyed);
    EXPECT_EQ(s.Banner().hides, 0);
    EXPECT_EQ(AdsScene::Reward(), 0) << "the duplicate's creation step still resets the flag";
}

// The expected list holds the placement names in the order shown; it is empty where ad removal
// must hold the video back.
struct VideoManagerCase {
    std::string name;
    void (AdManager::*op)();
    int32_t removeAd;
    Lines shown;
};

class AdManagerShows : public ::testing::TestWithParam<VideoManagerCase> {};

// The video honours ad removal the rewarded one does not.
TEST_P(AdManagerShows, VideoHonoursAdRemoval) {
    const VideoManagerCase& c = GetParam();
    AdsScene s(true, "desktop", {{pref::kRemoveAd, c.removeAd}});
    ASSERT_TRUE(s.Loaded());
    ASSERT_NE(AdManager::Controller, nullptr);
    // Both placements are ready in all cases, so the removal preference alone decides whether one
    // is shown.
    s.Video().ready = {"video", "rewardedVideo"};
    (AdManager::Controller->*c.op)();
    EXPECT_EQ(s.Video().shown, c.shown);
    EXPECT_FALSE(s.Video().lastShowHadHandler);
}

// The two Removed rows differ only in the method called: with the preference at 1 the plain video
// shows nothing, while the rewarded one, which the player asks for, is still shown.
INSTANTIATE_TEST_SUITE_P(, AdManagerShows,
                         ::testing::Values(VideoManagerCase{"Video", &AdManager::ShowAd, 0, {"video"}},
                                           VideoManagerCase{"VideoRemoved", &AdManager::ShowAd, 1, {}},
                                           VideoManagerCase{"Rewarded", &AdManager::ShowRewardedAd, 0,
                                                            {"rewardedVideo"}},
                                           VideoManagerCase{"RewardedRemoved", &AdManager::ShowRewardedAd, 1,
                                                            {"rewardedVideo"}}),
                         [](const auto& p) { return p.param.name; });

// The first stays and a later one destroys its object.
TEST(AdManagerRegistration, TheFirstStaysALaterOneGoes) {
    AdsScene s;
    ASSERT_TRUE(s.Loaded());
    AdManager* first = AdManager::Controller;
    ASSERT_NE(first, nullptr);
    SceneObject* extra = s.GetScene().CreateObject("Another");
    // No frame is stepped between adding the component and the check, so the duplicate must give
    // way during its creation step.
    extra->AddComponent<AdManager>();
    EXPECT_TRUE(extra->IsDestroyed());
    EXPECT_EQ(AdManager::Controller, first);
    EXPECT_TRUE(first->Object().KeptAcrossSceneLoads());
}

} // namespace
} // namespace snow::test
