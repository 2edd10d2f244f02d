/*
 * Connects the game to two ad providers: an ad network for banners, interstitials and rewarded
 * videos, and a video service that serves as alternative or fallback. OnCreate picks the
 * identifiers for the platform, and OnFirstFrame then initialises both providers with them,
 * subscribes the handlers and requests the first ads. Game events call the show methods, which use
 * whatever is already loaded. The outcome of a rewarded ad is not returned to the caller but
 * written to the kRewardWatched preference: 0 at creation, 1 when earned, 2 when unavailable,
 * skipped or failed.
 */
#include "services/ads_caller_manager.h"

#include <string>

#include "core/preference_keys.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/diagnostics/float_text.h"

namespace snow {

namespace {
// The static pointer outlives any one manager, so it needs a plain function that can clear it from
// outside; OnCreate registers it.
void ResetInstance() { AdsCallerManager::Instance = nullptr; }

/// Every load gets a request built afresh with the same contents.
AdRequest CreateAdRequest() {
    return AdRequestBuilder()
        .AddTestDevice("SIMULATOR")
        .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
        .AddKeyword("game")
        .SetGender(AdGender::Male)
        .SetBirthday({1985, 1, 1})
        .TagForChildDirectedTreatment(false)
        .AddExtra("color_bg", "9B30FF")
        .Build();
}

/// The shortest decimal text that reads back as the same number: "10", "2.5".
std::string AmountText(double amount) {
    char buf[32];
    // The second argument bounds the string to what was written, so the buffer needs no
    // terminator.
    return std::string(buf, WriteShortest(buf, buf + sizeof buf, amount));
}

/// The providers keep their handlers for as long as they live; a handler must find out whether the manager that
/// subscribed it is still there.
template <class Fn>
auto Guarded(AdsCallerManager* self, Fn fn) {
    // The lambda holds a Ref instead of the raw pointer, because an event can arrive after the
    // manager has been destroyed; Get then yields null and the event is dropped. Arguments are
    // passed on as lvalues, so a handler has to accept them by value or const reference.
    return [ref = Ref<AdsCallerManager>(self), fn](auto&&... args) {
        if (AdsCallerManager* m = ref.Get()) {
            (m->*fn)(args...);
        }
    };
}
} // namespace

// A provider object has no useful form as data, so a dump records only whether the pointer is set.
// Explicit specialisations must be declared before the first use that would instantiate the
// general template, which is why these three stand ahead of reflect.
template <>
struct DumpTraits<BannerView*> {
    static void Write(BannerView* const& v, JsonWriter& w) { w.Bool(v != nullptr); }
};
template <>
struct DumpTraits<InterstitialAd*> {
    static void Write(InterstitialAd* const& v, JsonWriter& w) { w.Bool(v != nullptr); }
};
template <>
struct DumpTraits<RewardBasedVideoAd*> {
    static void Write(RewardBasedVideoAd* const& v, JsonWriter& w) { w.Bool(v != nullptr); }
};

// The methods registered as handlers take no arguments. The load-failure callbacks, the reward
// callback, ShowAd and AdCallbackhandler need a value from their caller, and are reached from code
// only.
void AdsCallerManager::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("bannerView", bannerView);
    r.field("interstitial", interstitial);
    r.field("rewardBasedVideo", rewardBasedVideo);
    r.field("BannerLoadedBool", BannerLoadedBool);
    r.field("AdNetworkAppId", AdNetworkAppId);
    r.field("AdNetworkBannerId", AdNetworkBannerId);
    r.field("AdNetworkInterstitialId", AdNetworkInterstitialId);
    r.field("AdNetworkRewardedId", AdNetworkRewardedId);
    r.field("VideoServiceGameId", VideoServiceGameId);
    r.field("Android_AdNetworkAppId", Android_AdNetworkAppId);
    r.field("Android_AdNetworkBannerId", Android_AdNetworkBannerId);
    r.field("Android_AdNetworkInterstitialId", Android_AdNetworkInterstitialId);
    r.field("Android_AdNetworkRewardedId", Android_AdNetworkRewardedId);
    r.field("Android_VideoServiceGameId", Android_VideoServiceGameId);
    r.field("ios_AdNetworkAppId", ios_AdNetworkAppId);
    r.field("ios_AdNetworkBannerId", ios_AdNetworkBannerId);
    r.field("ios_AdNetworkInterstitialId", ios_AdNetworkInterstitialId);
    r.field("ios_AdNetworkRewardedId", ios_AdNetworkRewardedId);
    r.field("ios_VideoServiceGameId", ios_VideoServiceGameId);
    r.field("bannerWanted", m_bannerWanted);
    r.handler("LevelCompleteAdCall", &AdsCallerManager::LevelCompleteAdCall);
    r.handler("LevelFailedAdCall", &AdsCallerManager::LevelFailedAdCall);
    r.handler("PauseAdCall", &AdsCallerManager::PauseAdCall);
    r.handler("IntestritialAdCall", &AdsCallerManager::IntestritialAdCall);
    r.handler("LoadAdCall", &AdsCallerManager::LoadAdCall);
    r.handler("ShowBanner", &AdsCallerManager::ShowBanner);
    r.handler("HideBanner", &AdsCallerManager::HideBanner);
    r.handler("RewardedAdShowMultiple", &AdsCallerManager::RewardedAdShowMultiple);
    r.handler("RequestBanner", &AdsCallerManager::RequestBanner);
    r.handler("HandleAdLoaded", &AdsCallerManager::HandleAdLoaded);
    r.handler("HandleAdOpened", &AdsCallerManager::HandleAdOpened);
    r.handler("HandleAdClosed", &AdsCallerManager::HandleAdClosed);
    r.handler("HandleAdLeftApplication", &AdsCallerManager::HandleAdLeftApplication);
    r.handler("HandleInterstitialLoaded", &AdsCallerManager::HandleInterstitialLoaded);
    r.handler("HandleInterstitialOpened", &AdsCallerManager::HandleInterstitialOpened);
    r.handler("HandleInterstitialClosed", &AdsCallerManager::HandleInterstitialClosed);
    r.handler("HandleInterstitialLeftApplication", &AdsCallerManager::HandleInterstitialLeftApplication);
    r.handler("HandleRewardBasedVideoLoaded", &AdsCallerManager::HandleRewardBasedVideoLoaded);
    r.handler("HandleRewardBasedVideoOpened", &AdsCallerManager::HandleRewardBasedVideoOpened);
    r.handler("HandleRewardBasedVideoStarted", &AdsCallerManager::HandleRewardBasedVideoStarted);
    r.handler("HandleRewardBasedVideoClosed", &AdsCallerManager::HandleRewardBasedVideoClosed);
    r.handler("HandleRewardBasedVideoLeftApplication", &AdsCallerManager::HandleRewardBasedVideoLeftApplication);
}

void AdsCallerManager::OnCreate() {
    RegisterStaticReset(&ResetInstance);
    // The first manager wins and survives scene loads. Comparing with this as well means that a
    // repeated call on the registered manager does not make it destroy itself.
    if (Instance && Instance != this) {
        Engine::Get().GetScene().Destroy(&Object());
    } else {
        Instance = this;
        Object().KeepAcrossSceneLoads();
    }
    // A duplicate that has just asked for its own end still takes the identifiers and resets the reward flag.
    const std::string_view platform = Engine::Get().GetDevice().RunningPlatform();
    // The rest of the class reads only the fields without a prefix, so the platform is decided
    // once, here. On a platform matching neither name, those fields keep the values they already
    // had.
    if (platform == "Android") {
        AdNetworkAppId = Android_AdNetworkAppId;
        AdNetworkBannerId = Android_AdNetworkBannerId;
        AdNetworkInterstitialId = Android_AdNetworkInterstitialId;
        AdNetworkRewardedId = Android_AdNetworkRewardedId;
        VideoServiceGameId = Android_VideoServiceGameId;
    } else if (platform == "iOS") {
        AdNetworkAppId = ios_AdNetworkAppId;
        AdNetworkBannerId = ios_AdNetworkBannerId;
        AdNetworkInterstitialId = ios_AdNetworkInterstitialId;
        AdNetworkRewardedId = ios_AdNetworkRewardedId;
        VideoServiceGameId = ios_VideoServiceGameId;
    }
    // Clears an answer left from an earlier session, so that an old 1 is not taken for a newly
    // earned reward.
    Prefs::SetInt(pref::kRewardWatched, 0);
}

// Runs after OnCreate has chosen the identifiers, which both Initialize calls depend on. Handlers
// are subscribed before the first request, so that a quick answer from the provider is not missed.
void AdsCallerManager::OnFirstFrame() {
    Engine& engine = Engine::Get();
    engine.GetAds().Initialize(AdNetworkAppId);
    // The rewarded video belongs to the network and is only borrowed here: unlike the banner and
    // the interstitial, it is never destroyed or replaced by this class.
    rewardBasedVideo = &engine.GetAds().RewardBasedVideo();
    rewardBasedVideo->OnAdLoaded += Guarded(this, &AdsCallerManager::HandleRewardBasedVideoLoaded);
    rewardBasedVideo->OnAdFailedToLoad += Guarded(this, &AdsCallerManager::HandleRewardBasedVideoFailedToLoad);
    rewardBasedVideo->OnAdOpening += Guarded(this, &AdsCallerManager::HandleRewardBasedVideoOpened);
    rewardBasedVideo->OnAdStarted += Guarded(this, &AdsCallerManager::HandleRewardBasedVideoStarted);
    rewardBasedVideo->OnAdRewarded += Guarded(this, &AdsCallerManager::HandleRewardBasedVideoRewarded);
    rewardBasedVideo->OnAdClosed += Guarded(this, &AdsCallerManager::HandleRewardBasedVideoClosed);
    rewardBasedVideo->OnAdLeavingApplication +=
        Guarded(this, &AdsCallerManager::HandleRewardBasedVideoLeftApplication);
    engine.GetVideoAds().Initialize(VideoServiceGameId, false);
    // Requested ahead of the purchase test, because rewarded videos stay available to players who
    // bought the no-ads option. Only the banner and the interstitial are skipped for them.
    RequestRewardBasedVideo();
    if (NoAdsPurchased()) {
        return;
    }
    RequestBanner();
    RequestInterstitial();
}

void AdsCallerManager::OnFrame() {
    // Removing the ads takes the banner down at once: the screens that remove them know nothing of the banner.
    if (m_bannerWanted && bannerView && Prefs::GetInt(pref::kRemoveAd) == 1) {
        m_bannerWanted = false;
        bannerView->Hide();
    }
}

void AdsCallerManager::OnDestroyed() {
    // A duplicate also ends up here, and must leave the pointer to the surviving manager alone.
    if (Instance == this) {
        Instance = nullptr;
    }
}

// Any value other than 0 counts as purchased. This is a different key from kRemoveAd, which in
// this class affects the banner alone.
bool AdsCallerManager::NoAdsPurchased() { return Prefs::GetInt(pref::kNoAdsPurchase) != 0; }

bool AdsCallerManager::NetworkReachable() { return Engine::Get().GetDevice().IsNetworkReachable(); }

void AdsCallerManager::RequestRewardBasedVideo() {
    // The pointer is set on the first frame; the test covers a call that comes before it.
    if (rewardBasedVideo) {
        rewardBasedVideo->LoadAd(CreateAdRequest(), AdNetworkRewardedId);
    }
}

void AdsCallerManager::RequestInterstitial() {
    AdNetwork& network = Engine::Get().GetAds();
    // An interstitial from an earlier request is destroyed before the pointer is overwritten,
    // since afterwards nothing here could reach it to release it.
    if (interstitial) {
        interstitial->Destroy();
        interstitial = nullptr;
    }
    interstitial = network.CreateInterstitial(AdNetworkInterstitialId);
    // Each request creates a new object, so the handlers have to be attached again every time, and
    // before LoadAd, whose result they report.
    interstitial->OnAdLoaded += Guarded(this, &AdsCallerManager::HandleInterstitialLoaded);
    interstitial->OnAdFailedToLoad += Guarded(this, &AdsCallerManager::HandleInterstitialFailedToLoad);
    interstitial->OnAdOpening += Guarded(this, &AdsCallerManager::HandleInterstitialOpened);
    interstitial->OnAdClosed += Guarded(this, &AdsCallerManager::HandleInterstitialClosed);
    interstitial->OnAdLeavingApplication += Guarded(this, &AdsCallerManager::HandleInterstitialLeftApplication);
    interstitial->LoadAd(CreateAdRequest());
}

void AdsCallerManager::RequestBanner() {
    AdNetwork& network = Engine::Get().GetAds();
    // Calling this again replaces the banner rather than stacking a second one on top of it. The
    // new one needs its own handlers, attached before the load starts.
    if (bannerView) {
        bannerView->Destroy();
        bannerView = nullptr;
    }
    bannerView = network.CreateBanner(AdNetworkBannerId, AdSize::SmartBanner, AdPosition::Top);
    bannerView->OnAdLoaded += Guarded(this, &AdsCallerManager::HandleAdLoaded);
    bannerView->OnAdFailedToLoad += Guarded(this, &AdsCallerManager::HandleAdFailedToLoad);
    bannerView->OnAdOpening += Guarded(this, &AdsCallerManager::HandleAdOpened);
    bannerView->OnAdClosed += Guarded(this, &AdsCallerManager::HandleAdClosed);
    bannerView->OnAdLeavingApplication += Guarded(this, &AdsCallerManager::HandleAdLeftApplication);
    bannerView->LoadAd(CreateAdRequest());
}

void AdsCallerManager::ShowInterstitialIfLoaded() {
    // Both tests are needed: the pointer stays unset for players who bought the no-ads option, and
    // a created interstitial may still be loading or have failed. In either case the call does
    // nothing.
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
    }
}

// Exactly one provider is asked to show an ad, with the network's interstitial preferred. When
// neither has one ready, the game simply goes on without an ad.
void AdsCallerManager::ShowInterstitialElseVideo() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
    } else {
        (void)ShowVideoIfReady();
    }
}

// Returns true only if Show was called, which lets LevelFailedAdCall choose a fallback. No result
// callback is passed, so these ordinary videos never change the reward preference.
bool AdsCallerManager::ShowVideoIfReady() {
    VideoAdService& video = Engine::Get().GetVideoAds();
    if (!video.IsReady(kVideoPlacement)) {
        return false;
    }
    video.Show(kVideoPlacement);
    return true;
}

bool AdsCallerManager::FullScreenAdShowing() {
    Engine& e = Engine::Get();
    // Either provider can cover the screen on its own, so both have to be asked.
    return e.GetAds().FullScreenShowing() || e.GetVideoAds().FullScreenShowing();
}

void AdsCallerManager::LevelCompleteAdCall() {
    if (NoAdsPurchased()) {
        return;
    }
    Log::Info("How Many Times AD is Callled");
    ShowInterstitialElseVideo();
}

void AdsCallerManager::LevelFailedAdCall() {
    if (NoAdsPurchased()) {
        return;
    }
    // The reverse of the order after a completed level: here the video service comes first and the
    // interstitial is the fallback. With both ready, a failed level shows the video and a
    // completed one the interstitial.
    if (!ShowVideoIfReady()) {
        ShowInterstitialIfLoaded();
    }
}

void AdsCallerManager::PauseAdCall() {
    if (NoAdsPurchased()) {
        return;
    }
    ShowInterstitialElseVideo();
}

void AdsCallerManager::IntestritialAdCall() {
    if (NoAdsPurchased()) {
        return;
    }
    ShowInterstitialIfLoaded();
}

void AdsCallerManager::LoadAdCall() { IntestritialAdCall(); }

void AdsCallerManager::ShowBanner() {
    // Showing needs a connection, while HideBanner does not test for one, so a banner can still be
    // taken down after the network is lost.
    if (!NetworkReachable() || NoAdsPurchased()) {
        return;
    }
    // Once the player has removed the ads, no banner comes back either.
    if (Prefs::GetInt(pref::kRemoveAd) == 1 || !bannerView) {
        return;
    }
    bannerView->Show();
    // Tells OnFrame that a banner is up, so that it starts watching for the ads being removed.
    m_bannerWanted = true;
    Log::Info("BANNER SHOWN");
}

void AdsCallerManager::HideBanner() {
    if (NoAdsPurchased() || !bannerView) {
        return;
    }
    // Ends the watch in OnFrame, which would otherwise hide the banner again once the ads are
    // removed.
    m_bannerWanted = false;
    bannerView->Hide();
    Log::Info("bannerhide");
    if (BannerLoadedBool) {
        Log::Info("bannerhide hidden");
        bannerView->Hide();
    }
}

// The purchase keys are not tested, as the player asks for this ad in return for a reward. The
// caller learns the outcome from kRewardWatched: offline it becomes 2 before this returns, whereas
// a shown ad reports through its provider's callback. The network's video is tried first and the
// video service second.
void AdsCallerManager::RewardedAdShowMultiple() {
    if (!NetworkReachable()) {
        Prefs::SetInt(pref::kRewardWatched, 2);
        return;
    }
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
    } else {
        ShowAd(kRewardedPlacement);
    }
}

void AdsCallerManager::ShowAd(std::string_view zone) {
    VideoAdService& video = Engine::Get().GetVideoAds();
    if (!video.IsReady(zone)) {
        // Nothing will be shown and so no callback will come; the refusal has to be written here,
        // or whoever reads the preference would see no answer.
        Prefs::SetInt(pref::kRewardWatched, 2);
        return;
    }
    // The guarded callback is what links this video to the reward preference, and it is ignored if
    // the manager is gone by the time the video ends.
    video.Show(zone, Guarded(this, &AdsCallerManager::AdCallbackhandler));
}

// Only a video watched to its end earns the reward; skipping and failing both store 2. After a
// failure the video service is also initialised again and a new network video requested, so that a
// later attempt has a fresh chance with either provider.
void AdsCallerManager::AdCallbackhandler(ShowResult result) {
    switch (result) {
    case ShowResult::Finished:
        Prefs::SetInt(pref::kRewardWatched, 1);
        break;
    case ShowResult::Skipped:
        Prefs::SetInt(pref::kRewardWatched, 2);
        break;
    case ShowResult::Failed:
        Prefs::SetInt(pref::kRewardWatched, 2);
        Engine::Get().GetVideoAds().Initialize(VideoServiceGameId, false);
        RequestRewardBasedVideo();
        break;
    }
}

void AdsCallerManager::HandleAdLoaded() {
    Log::Info("HandleAdLoaded event received");
    // Follows the latest load result: set here, cleared by a failed load, and read when the banner
    // is hidden.
    BannerLoadedBool = true;
}

void AdsCallerManager::HandleAdFailedToLoad(std::string_view message) {
    // The view is turned into a string first, because a string literal and a string_view cannot be
    // joined with +.
    Log::Info("HandleFailedToReceiveAd event received with message: " + std::string(message));
    BannerLoadedBool = false;
}

void AdsCallerManager::HandleAdOpened() { Log::Info("HandleAdOpened event received"); }
void AdsCallerManager::HandleAdClosed() { Log::Info("HandleAdClosed event received"); }
void AdsCallerManager::HandleAdLeftApplication() { Log::Info("HandleAdLeftApplication event received"); }
void AdsCallerManager::HandleInterstitialLoaded() { Log::Info("HandleInterstitialLoaded event received"); }

void AdsCallerManager::HandleInterstitialFailedToLoad(std::string_view message) {
    Log::Info("HandleInterstitialFailedToLoad event received with message: " + std::string(message));
}

void AdsCallerManager::HandleInterstitialOpened() { Log::Info("HandleInterstitialOpened event received"); }
void AdsCallerManager::HandleInterstitialClosed() { Log::Info("HandleInterstitialClosed event received"); }

void AdsCallerManager::HandleInterstitialLeftApplication() {
    Log::Info("HandleInterstitialLeftApplication event received");
}

void AdsCallerManager::HandleRewardBasedVideoLoaded() { Log::Info("HandleRewardBasedVideoLoaded event received"); }

void AdsCallerManager::HandleRewardBasedVideoFailedToLoad(std::string_view message) {
    Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + std::string(message));
}

void AdsCallerManager::HandleRewardBasedVideoOpened() { Log::Info("HandleRewardBasedVideoOpened event received"); }
void AdsCallerManager::HandleRewardBasedVideoStarted() { Log::Info("HandleRewardBasedVideoStarted event received"); }
void AdsCallerManager::HandleRewardBasedVideoClosed() { Log::Info("HandleRewardBasedVideoClosed event received"); }

void AdsCallerManager::HandleRewardBasedVideoRewarded(const AdReward& reward) {
    // The amount and type go to the log only. A reward of 10 with type "coins" is logged as "10
    // coins", but the preference below records just that a reward was earned, not how much.
    Log::Info("HandleRewardBasedVideoRewarded event received for " + AmountText(reward.amount) + " " + reward.type);
    // The same value that AdCallbackhandler stores for a finished video, so a reader of the
    // preference need not know which provider showed the ad.
    Prefs::SetInt(pref::kRewardWatched, 1);
}

void AdsCallerManager::HandleRewardBasedVideoLeftApplication() {
    Log::Info("HandleRewardBasedVideoLeftApplication event received");
}

} // namespace snow
