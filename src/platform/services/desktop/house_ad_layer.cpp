/*
 * Runs the banner, interstitial and video panels: it picks the design to show, reveals buttons,
 * counts down and fills the progress bar. The provider opens and closes the panels, while button
 * presses travel the other way, to the provider, and change nothing here until it calls back. The
 * two full-screen panels share one opening time, one mode flag and one last-written countdown, so
 * only one of them may be open at a time. The banner touches none of these and can stay up beside
 * them.
 */
#include "platform/services/desktop/house_ad_layer.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/services/desktop/house_ads.h"
#include "platform/ui/overlay_canvas.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
// Accepts a null panel, so callers can pass an unset reference straight through.
SceneObject* ChildOf(SceneObject* panel, std::string_view name) { return panel ? panel->FindChild(name) : nullptr; }

void ShowChild(SceneObject* panel, std::string_view name, bool shown) {
    if (SceneObject* c = ChildOf(panel, name)) {
        c->SetActive(shown);
    }
}

// The cast gives null when the engine's ads come from another provider, and a press then does
// nothing.
HouseAds* Provider() { return dynamic_cast<HouseAds*>(&Engine::Get().GetAds()); }
} // namespace

void HouseAdLayer::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("banner", banner);
    r.field("interstitial", interstitial);
    r.field("video", video);
    r.field("loadSeconds", loadSeconds);
    r.field("closeDelay", closeDelay);
    r.field("skipDelay", skipDelay);
    r.field("videoSeconds", videoSeconds);
    r.field("rewardType", rewardType);
    r.field("rewardAmount", rewardAmount);
    r.handler("OnClosePress", &HouseAdLayer::OnClosePress);
    r.handler("OnSkipPress", &HouseAdLayer::OnSkipPress);
    r.handler("OnPicturePress", &HouseAdLayer::OnPicturePress);
}

void HouseAdLayer::OnClosePress() {
    if (HouseAds* ads = Provider()) {
        ads->PanelClosed(false);
    }
}

void HouseAdLayer::OnSkipPress() {
    if (HouseAds* ads = Provider()) {
        ads->PanelClosed(true);
    }
}

void HouseAdLayer::OnPicturePress() {
    if (HouseAds* ads = Provider()) {
        ads->InterstitialClicked();
    }
}

void HouseAdLayer::ShowBanner(bool shown, bool top) {
    KeepOverlayCanvas(Object());
    SceneObject* strip = banner.Get();
    if (!strip) {
        return;
    }
    // Runs only on the change from hidden to shown, so a repeated request while the strip is up
    // does not switch its design.
    if (shown && !strip->ActiveSelf()) {
        NextCreative(strip, m_bannerCreative);
        // Half the strip's height inwards from 640: a strip 100 high sits at 590 for the top and
        // -590 for the bottom.
        const float edge = 640.0f - strip->Size().y * 0.5f;
        Vec3 p = strip->LocalPosition();
        strip->SetLocalPosition({p.x, top ? edge : -edge, p.z});
    }
    strip->SetActive(shown);
}

void HouseAdLayer::OpenInterstitial() {
    KeepOverlayCanvas(Object());
    SceneObject* panel = interstitial.Get();
    if (!panel) {
        return;
    }
    NextCreative(panel, m_interstitialCreative);
    ShowChild(panel, "CloseButton", false);
    m_openSince = Time::UnscaledNow();
    m_videoOpen = false;
    // UpdateCountdown never produces a negative number, so -1 forces the first text to be written
    // even if the last showing stopped at the same second.
    m_shownCountdown = -1;
    UpdateCountdown(panel, closeDelay);
    panel->SetActive(true);
}

void HouseAdLayer::OpenVideo(bool rewarded) {
    KeepOverlayCanvas(Object());
    SceneObject* panel = video.Get();
    if (!panel) {
        return;
    }
    NextCreative(panel, m_videoCreative);
    ShowChild(panel, "SkipButton", false);
    ShowChild(panel, "Reward", rewarded);
    if (SceneObject* p = ChildOf(panel, "Progress")) {
        if (auto* bar = p->GetComponent<Slider>()) {
            // Reset while the panel is still hidden, so that it does not open with the previous
            // video's progress.
            bar->SetValue(bar->minValue);
        }
    }
    m_openSince = Time::UnscaledNow();
    m_videoOpen = true;
    m_shownCountdown = -1;
    UpdateCountdown(panel, videoSeconds);
    panel->SetActive(true);
}

void HouseAdLayer::ShowCloseButton() {
    SceneObject* panel = interstitial.Get();
    ShowChild(panel, "CloseButton", true);
    ShowChild(panel, "Countdown", false);
}

void HouseAdLayer::ShowSkipButton() { ShowChild(video.Get(), "SkipButton", true); }

void HouseAdLayer::ClosePanels() {
    SetActive(interstitial, false);
    SetActive(video, false);
    // A negative time marks that nothing is open: FullScreenOpen turns false and OnFrame stops
    // updating the panels.
    m_openSince = -1.0;
    m_videoOpen = false;
}

void HouseAdLayer::OnFrame() {
    KeepOverlayCanvas(Object());
    if (m_openSince < 0.0) {
        return;
    }
    // Subtracted as doubles and narrowed afterwards, because a large clock reading held in a float
    // would lose its fractions.
    const auto shown = static_cast<float>(Time::UnscaledNow() - m_openSince);
    if (!m_videoOpen) {
        UpdateCountdown(interstitial.Get(), closeDelay - shown);
        return;
    }
    SceneObject* panel = video.Get();
    UpdateCountdown(panel, videoSeconds - shown);
    if (SceneObject* p = ChildOf(panel, "Progress")) {
        if (auto* bar = p->GetComponent<Slider>()) {
            // With a length of 8 seconds, 2 seconds shown give 0.25. The cap holds the bar at its
            // end if a frame comes late, and a length of zero counts as complete instead of
            // dividing by it.
            const float t = videoSeconds > 0.0f ? std::fmin(shown / videoSeconds, 1.0f) : 1.0f;
            bar->SetValue(bar->minValue + (bar->maxValue - bar->minValue) * t);
        }
    }
}

void HouseAdLayer::NextCreative(SceneObject* panel, int32_t& counter) {
    SceneObject* group = ChildOf(panel, "Creatives");
    // Returning here avoids a modulo by zero and leaves the counter negative, so the seed still
    // picks the first design later.
    if (!group || group->Children().empty()) {
        return;
    }
    // A session's first design follows its seed, so that a player who sees one interstitial a session (the ad
    // controller asks for one only at its start) still meets them all in turn; a replay meets the same ones.
    if (counter < 0) {
        counter = static_cast<int32_t>(Engine::Get().Config().seed % group->Children().size());
    }
    // The counter holds the index to show next. With three designs and a seed of 7 the first pick
    // is 1, then 2, then 0. The modulo is taken again here in case the group has fewer children
    // than when the counter was stored.
    const size_t pick = static_cast<size_t>(counter) % group->Children().size();
    counter = static_cast<int32_t>((pick + 1) % group->Children().size());
    for (size_t i = 0; i < group->Children().size(); ++i) {
        group->Children()[i]->SetActive(i == pick);
    }
}

void HouseAdLayer::UpdateCountdown(SceneObject* panel, float left) {
    SceneObject* c = ChildOf(panel, "Countdown");
    Text* text = c ? c->GetComponent<Text>() : nullptr;
    if (!text) {
        return;
    }
    // Whole seconds, so that the text (and its cached picture) changes once a second, not every frame.
    const int32_t seconds = left > 0.0f ? static_cast<int32_t>(std::ceil(left)) : 0;
    // Rounded up, 2.1 seconds left read as 3 and 0.2 as 1, so 0 appears only once the time is
    // over.
    if (seconds == m_shownCountdown) {
        return;
    }
    m_shownCountdown = seconds;
    char buf[16];
    // The longest 32-bit value takes 11 characters and a terminator, which fits the buffer.
    std::snprintf(buf, sizeof buf, "%d", seconds);
    text->SetText(buf);
}

} // namespace snow
