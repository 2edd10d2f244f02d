#pragma once

#include <string>

#include "platform/scene/behaviour.h"

namespace snow {

class HouseAds;

/// The house ads' look: panels of the scene that the house-ad provider shows over every screen (the scene gives
/// the layer a canvas above all others and keeps it across scene loads). A panel's backdrop catches every tap and
/// key meant for what lies below. Each panel holds a "Creatives" group of which one child shows at a time, in turn,
/// from a place that the session's seed picks.
///
/// - `banner`: a strip placed at the top or bottom edge of the screen.
/// - `interstitial`: a full-screen panel with a "Countdown" text and a "CloseButton" that appears after
///   `closeDelay` seconds; a button bound to `OnPicturePress` (a creative's picture) is the ad's click.
/// - `video`: a full-screen panel with a "Progress" slider, a "Countdown" text and a "SkipButton" that appears
///   after `skipDelay` seconds; it runs `videoSeconds`. A "Reward" child shows only for rewarded showings.
///
/// Timings are in unscaled seconds: ads keep running while the game is paused.
class HouseAdLayer final : public Behaviour {
    SNOW_COMPONENT(HouseAdLayer)
public:
    void reflect(Reflector& r) override;
    void OnFrame() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    /// Bound to the interstitial's close button and the video's skip button.
    void OnClosePress();
    void OnSkipPress();
    /// Bound to an interstitial creative's picture: the ad's click, which also closes it.
    void OnPicturePress();

    // What the provider asks of the layer.
    void ShowBanner(bool shown, bool top);
    void OpenInterstitial();
    /// `rewarded`: the reward line shows; the panel ends itself after `videoSeconds`.
    void OpenVideo(bool rewarded);
    void ShowCloseButton();
    void ShowSkipButton();
    void ClosePanels();
    /// Whether a full-screen panel is up.
    [[nodiscard]] bool FullScreenOpen() const { return m_openSince >= 0.0; }

    ObjectRef banner;
    ObjectRef interstitial;
    ObjectRef video;
    float loadSeconds = 0.5f;
    float closeDelay = 3.0f;
    float skipDelay = 2.0f;
    float videoSeconds = 8.0f;
    std::string rewardType = "coins";
    float rewardAmount = 10.0f;

private:
    /// Shows the next creative of the panel's "Creatives" group and hides the others.
    void NextCreative(SceneObject* panel, int32_t& counter);
    void UpdateCountdown(SceneObject* panel, float left);

    double m_openSince = -1.0;
    bool m_videoOpen = false;
    /// The next creative of each panel; negative until the first showing.
    int32_t m_bannerCreative = -1;
    int32_t m_interstitialCreative = -1;
    int32_t m_videoCreative = -1;
    int32_t m_shownCountdown = -1;
};

} // namespace snow
