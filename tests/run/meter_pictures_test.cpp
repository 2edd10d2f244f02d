// Pictures of the meter's warning and of the game-over panel's cause, drawn with the desktop backend's code and
// kept under the build's test-output folder.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "run/main_menu_scene.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

struct Mean {
    double r = 0;
    double g = 0;
    double b = 0;
};

Mean MeanOf(const std::vector<uint32_t>& pixels) {
    Mean m;
    for (uint32_t p : pixels) {
        m.r += (p >> 16) & 0xff;
        m.g += (p >> 8) & 0xff;
        m.b += p & 0xff;
    }
    const auto n = static_cast<double>(pixels.empty() ? 1 : pixels.size());
    return {m.r / n, m.g / n, m.b / n};
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

class MeterPictures : public testing::TestWithParam<int> {};

// At a phone's smallest and largest sizes as well as the virtual one.
TEST_P(MeterPictures, WarnAndSayWhy) {
    const int width = GetParam();
    const std::string size = "-" + std::to_string(width);
    const double area = static_cast<double>(width) * width / (720.0 * 720.0);
    RenderedGame g(false, false, width);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(2.5);
    // No waves: only the meter ends this run.
    g.Find("Root/RunScreen")->GetComponent<MainMenuScene>()->CancelAllCalls();
    auto* meter = g.Find("Root/RunScreen/HUD/Meter")->GetComponent<Slider>();
    SceneObject* face = g.Find("Root/RunScreen/HUD/MeterIcon");
    // The meter is drawn at 0.7 of its 440 x 56 around (-90, 395); its fill starts at x = -237 on the screen.
    const auto bar = [&] { return g.Region(-215.0f, 395.0f, 30.0f, 10.0f); };

    meter->SetValue(60.0f);
    g.Session().RunSeconds(0.1);
    g.Keep("meter-calm" + size);
    const Mean calm = MeanOf(bar());
    const std::vector<uint32_t> calmFace = g.Region(*face);

    meter->SetValue(24.0f);
    g.Session().Frame();
    const Mean low = MeanOf(bar());
    EXPECT_GT(low.r, 180.0) << "still a bright bar";
    EXPECT_LT(low.g, calm.g - 50.0) << "orange " << calm.g << " to red " << low.g;
    EXPECT_GT(Differing(calmFace, g.Region(*face)), calmFace.size() / 5) << "the face changed";
    g.Keep("meter-low" + size);

    // Somewhere in the next pulse the bar is at its dimmest.
    double dimmest = low.r;
    for (int frame = 0; frame < 40; ++frame) {
        g.Session().Frame();
        dimmest = std::min(dimmest, MeanOf(bar()).r);
    }
    EXPECT_LT(dimmest, low.r - 40.0) << "the bar pulses";

    meter->SetValue(0.5f);
    g.Session().RunSeconds(3.6); // wrecked, the close-up and back, then the panel
    SceneObject* cause = g.Find("Root/RunScreen/GameOverPopUp/Cause");
    ASSERT_TRUE(cause && cause->ActiveInHierarchy());
    g.Keep("game-over-out-of-fuel" + size);
    EXPECT_EQ(cause->GetComponent<Text>()->Value(), "Out of fuel");
    EXPECT_GT(static_cast<double>(g.ChangedByToggling(*cause)), 200.0 * area)
        << "the cause is drawn, and nothing covers it";
}

INSTANTIATE_TEST_SUITE_P(
    , MeterPictures, testing::Values(360, 720, 1080),
                         [](const testing::TestParamInfo<int>& p) { return "Width" + std::to_string(p.param); });

} // namespace
} // namespace snow::test
