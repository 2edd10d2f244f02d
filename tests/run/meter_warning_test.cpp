#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "run/main_menu_scene.h"
#include "run/meter_warning.h"
#include "run/ship_collision.h"
#include "run_session.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

std::string SpriteOf(RunSession& s, std::string_view path) {
    const Image* image = s.InRun(path)->GetComponent<Image>();
    return std::string(s.GetEngine().GetAssets().SpriteName(image->sprite));
}

float FillAlpha(RunSession& s) {
    return s.InRun("HUD/Meter/Fill")->GetComponent<Image>()->color.a;
}

/// A run whose meter is set by hand: no waves, nothing else refills or drains it.
struct QuietRun : RunSession {
    bool Start() {
        if (!StartRun()) {
            return false;
        }
        StopWaves();
        Ship()->happinessSlider.Get()->SetValue(Meter()->maxValue);
        return true;
    }
    void SetMeter(float value) {
        Meter()->SetValue(value);
        Frames(1);
    }
};

// The meter's range is 0 to 100: below a quarter the bar turns red and pulses, the face worries and one warning
// sounds; a refill puts everything back, and the next fall warns again.
TEST(MeterWarning, RedPulsingBarWorriedFaceAndOneSoundBelowAQuarter) {
    QuietRun s;
    ASSERT_TRUE(s.Start());
    const size_t mark = s.Mark();
    s.SetMeter(26.0f);
    EXPECT_EQ(SpriteOf(s, "HUD/Meter/Fill"), "meter_fill");
    EXPECT_EQ(SpriteOf(s, "HUD/MeterIcon"), "meter_icon");
    EXPECT_EQ(s.OneShots(mark, "fuelWarning"), 0);
    s.SetMeter(24.0f);
    EXPECT_EQ(SpriteOf(s, "HUD/Meter/Fill"), "meter_fill_low");
    EXPECT_EQ(SpriteOf(s, "HUD/MeterIcon"), "meter_icon_worried");
    EXPECT_EQ(s.OneShots(mark, "fuelWarning"), 1);
    // Pulsing: the bar's alpha moves between dim and full over a pulse, and one sound is all a fall makes.
    float dimmest = 1.0f;
    float brightest = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        s.SetMeter(20.0f - static_cast<float>(frame) * 0.1f);
        dimmest = std::min(dimmest, FillAlpha(s));
        brightest = std::max(brightest, FillAlpha(s));
    }
    EXPECT_LT(dimmest, 0.55f);
    EXPECT_GT(brightest, 0.95f);
    EXPECT_EQ(s.OneShots(mark, "fuelWarning"), 1);
    s.HitWith("Fuel");
    EXPECT_EQ(SpriteOf(s, "HUD/Meter/Fill"), "meter_fill");
    EXPECT_EQ(SpriteOf(s, "HUD/MeterIcon"), "meter_icon");
    EXPECT_EQ(FillAlpha(s), 1.0f);
    s.SetMeter(10.0f);
    EXPECT_EQ(s.OneShots(mark, "fuelWarning"), 2) << "a fall after a refill warns again";
}

TEST(MeterWarning, APausedRunHoldsThePulse) {
    QuietRun s;
    ASSERT_TRUE(s.Start());
    s.SetMeter(15.0f);
    s.Seconds(0.1);
    s.Run()->OnPasueMenu();
    s.Frames(1);
    const float held = FillAlpha(s);
    s.Seconds(0.4);
    EXPECT_EQ(FillAlpha(s), held);
    EXPECT_TRUE(s.InRun("HUD/Meter")->GetComponent<MeterWarning>()->Warning());
}

TEST(MeterWarning, TheDrainItselfStaysAsItWas) {
    QuietRun s;
    ASSERT_TRUE(s.Start());
    s.Seconds(2.5); // the drain has started
    s.SetMeter(30.0f);
    s.Seconds(2.0);
    EXPECT_NEAR(s.Meter()->Value(), 20.0f, 0.2f) << "5 a second, warning or not";
}

/// Mines until the armour and the lives are gone, each after the blink of the one before.
void WreckByHits(RunSession& s) {
    for (int hit = 0; hit < 12; ++hit) {
        s.HitWith("mine");
        if (s.Ship()->Wrecked()) {
            return;
        }
        s.Seconds(2.0);
    }
    ADD_FAILURE() << "twelve mines and still riding";
}

struct CauseCase : NamedCase {
    std::function<void(RunSession&)> end;
    const char* said;
};

class GameOverCause : public testing::TestWithParam<CauseCase> {};

TEST_P(GameOverCause, IsSaidOnThePanel) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    GetParam().end(s);
    s.Seconds(1.6);
    ASSERT_TRUE(s.Shown("GameOverPopUp"));
    EXPECT_EQ(s.InRun("GameOverPopUp/Cause")->GetComponent<Text>()->Value(), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    , GameOverCause,
    testing::Values(CauseCase{"MeterRunDry",
                              [](RunSession& s) {
                                  s.Meter()->SetValue(1.0f);
                                  s.Seconds(2.5);
                              },
                              "Out of fuel"},
                    CauseCase{"LastLifeLost", [](RunSession& s) { WreckByHits(s); }, "Wrecked"},
                    // Lost the last life, then the meter ran dry in the moments before the panel: still a wreck.
                    CauseCase{"WreckedThenOutOfFuel",
                              [](RunSession& s) {
                                  WreckByHits(s);
                                  s.Meter()->SetValue(0.0f);
                                  s.Frames(2);
                              },
                              "Wrecked"}),
    CaseName{});

} // namespace
} // namespace snow::test
