/*
 * Checks the story shown between the title and the run, moment by moment on the scaled clock: what
 * slides, what is shown, what sounds, and when the run screen takes over. Begin presses Play and
 * fixes both a trace mark and a start time, so it must succeed before the other helpers mean
 * anything. The tests then move to a story time with RunTo and read either the scene's tweens and
 * objects or the trace lines written since the mark. The key and skip cases lie on either side of
 * 13.25 s, when the skip button goes.
 */
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/time/tween.h"
#include "screen_session.h"
#include "screens/cinimatics.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

const std::string kCine = "Root/CinematicScreen";
// In the order in which they slide in. The car is left out, as it moves later and does not slide
// back with them.
const std::array<const char*, 6> kPanels{"then", "pannelOne", "pannelTwo", "now", "pannelThree", "pannelFour"};

/// A session in which Play has just been pressed on the title screen and the cinematic has had its first frame.
class CinematicSession : public ScreenSession {
public:
    explicit CinematicSession(uint64_t seed = 1) : ScreenSession(seed) {}

    [[nodiscard]] bool Begin() {
        if (!Start() || !Session().Click("Root/TitleScreen/PlayButton")) {
            return false;
        }
        Session().RunFrames(1); // the click pushes the cinematic
        // Taken between the two frames: the push of the cinematic itself stays before the mark, so
        // RunPushes starts at zero, while the music changes of the story's first frame come after
        // it.
        m_mark = Mark();
        Session().RunFrames(1); // its first frame starts the story
        m_start = ScaledNow();
        return IsShown(kCine);
    }

    /// Scaled seconds since the story started.
    [[nodiscard]] double Elapsed() { return ScaledNow() - m_start; }
    // Takes a story time, not a duration: RunTo(10.3) after RunTo(10.2) runs about a tenth of a
    // second.
    void RunTo(double elapsed) { RunUntil(m_start + elapsed); }
    [[nodiscard]] size_t StartMark() const { return m_mark; }

    // Null both for a missing child and for one without a tween, which makes Sliding and Untouched
    // false alike.
    [[nodiscard]] PositionTween* Tween(const std::string& child) {
        SceneObject* o = Find(kCine + "/" + child);
        return o ? o->GetComponent<PositionTween>() : nullptr;
    }
    // A forward slide counts from its first movement on, also when it rests at 1.0. A backward one
    // counts while it is on its way, say at 0.4, and no longer once it is back at 0.0. A tween
    // that has not moved gives false in both directions.
    [[nodiscard]] bool Sliding(const std::string& child, bool forward) {
        PositionTween* t = Tween(child);
        return t && t->IsForward() == forward && (t->IsPlaying() || t->Progress() == (forward ? 1.0f : 0.0f)) &&
               t->Progress() > 0.0f;
    }
    // Tells only that the tween rests at its start, so a panel that has slid in and fully back
    // reads the same as one that never moved.
    [[nodiscard]] bool Untouched(const std::string& child) {
        PositionTween* t = Tween(child);
        return t && !t->IsPlaying() && t->Progress() == 0.0f;
    }
    [[nodiscard]] std::vector<std::string> OneShots() const { return Since(m_mark, R"("ev":"sound","op":"oneshot")"); }
    /// One-shots of the story itself: those before the run screen comes up (the run plays sounds of its own).
    [[nodiscard]] size_t StoryShots() const {
        size_t n = 0;
        // Takes every event, not just sounds, because the push that ends the count has to be met
        // in trace order among them.
        for (const auto& line : Since(m_mark, R"("ev":)")) {
            if (line.find(R"("op":"push")") != std::string::npos && line.find("MainMenuScene") != std::string::npos) {
                break;
            }
            n += line.find(R"("ev":"sound","op":"oneshot")") != std::string::npos ? 1 : 0;
        }
        return n;
    }
    /// The panel sounds, which only the story plays.
    [[nodiscard]] size_t PanelShots() const {
        size_t n = 0;
        for (const auto& line : OneShots()) {
            // The open-ended prefix lets fuelSound0 to fuelSound2 through, and the first test
            // drops fuelSound3, which shares it. Ice rock is not counted, so a story played to its
            // end gives four.
            n += line.find(R"("clip":"fuelSound3")") == std::string::npos &&
                         line.find(R"("clip":"fuelSound)") != std::string::npos
                     ? 1
                     : 0;
        }
        return n;
    }
    // Counts a push of any screen since the mark, so a stray one shows up as well.
    [[nodiscard]] int RunPushes() const { return static_cast<int>(Since(m_mark, R"("op":"push")").size()); }

private:
    double m_start = 0.0;
    size_t m_mark = 0;
};

// Starts by stopping the title music and assigning track two.
TEST(Cinematic, StartsWithTrackTwo) {
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    const auto sounds = s.SoundsSince(s.StartMark());
    const std::vector<std::string> expected = {
        R"("op":"stop","clip":"BGz1","source":"SoundManager")",
        R"("op":"stop","clip":"BGz3","source":"Looper")",
        R"("op":"assign","clip":"BGz2","source":"SoundManager")",
    };
    // Stops the test on a mismatch, since the loop below indexes both lists. Equal sizes also rule
    // out any further sound, and the pairing by index checks the order.
    ASSERT_EQ(sounds.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(sounds[i].find(expected[i]), std::string::npos) << sounds[i];
    }
}

TEST(Cinematic, ChangesNothingForTheFirstTenAndAQuarterSeconds) {
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    // This moment and the 10.3 below enclose the first change at 10.25.
    s.RunTo(10.2);
    EXPECT_TRUE(s.IsShown(kCine + "/text"));
    EXPECT_TRUE(s.IsShown(kCine + "/skipButton"));
    EXPECT_FALSE(s.IsShown(kCine + "/textTwo"));
    for (const char* panel : kPanels) {
        EXPECT_TRUE(s.Untouched(panel)) << panel;
    }
    EXPECT_TRUE(s.Untouched("car"));
    EXPECT_TRUE(s.OneShots().empty());
    EXPECT_EQ(s.RunPushes(), 0);

    s.RunTo(10.3);
    EXPECT_FALSE(s.IsShown(kCine + "/text"));
    EXPECT_TRUE(s.Sliding("then", true));
}

/// Each step of the story, with the moment it begins and what is true once it has run.
struct Step {
    const char* name;
    double at;
    // Has to be false just before the step and true just after it, so it must test something that
    // this very step changes.
    std::function<bool(CinematicSession&)> done;
};

TEST(Cinematic, EachStepComesAtItsMomentAndNotBefore) {
    // Must stay in order of time, as one session plays through the whole list and its clock cannot
    // go back.
    const std::vector<Step> steps = {
        {"then slides in, text hidden", 10.25,
         [](CinematicSession& s) { return s.Sliding("then", true) && !s.IsShown(kCine + "/text"); }},
        {"first panel", 11.75, [](CinematicSession& s) { return s.Sliding("pannelOne", true); }},
        {"second panel, skip gone", 13.25,
         [](CinematicSession& s) { return s.Sliding("pannelTwo", true) && !s.IsShown(kCine + "/skipButton"); }},
        {"now slides in", 15.75, [](CinematicSession& s) { return s.Sliding("now", true); }},
        {"third panel", 17.25, [](CinematicSession& s) { return s.Sliding("pannelThree", true); }},
        {"fourth panel", 18.75, [](CinematicSession& s) { return s.Sliding("pannelFour", true); }},
        {"all six slide back", 22.25,
         [](CinematicSession& s) {
             for (const char* panel : kPanels) {
                 // Holds only during the way back, which is why it is asked 0.05 s after the start
                 // and not later.
                 if (!s.Sliding(panel, false)) {
                     return false;
                 }
             }
             return true;
         }},
        {"closing text", 24.75, [](CinematicSession& s) { return s.IsShown(kCine + "/textTwo"); }},
        {"vehicle drives off", 27.25, [](CinematicSession& s) { return s.Sliding("car", true); }},
        {"run screen pushed", 30.75, [](CinematicSession& s) { return s.Top() == GameState::MainMenuScene; }},
    };
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    for (const Step& step : steps) {
        // The first panel, due at 11.75, must be still at 11.70 and sliding at 11.80.
        s.RunTo(step.at - 0.05);
        EXPECT_FALSE(step.done(s)) << step.name << " already at " << s.Elapsed();
        s.RunTo(step.at + 0.05);
        EXPECT_TRUE(step.done(s)) << step.name << " not yet at " << s.Elapsed();
    }
}

// Plays ice rock with each banner and four fuel sounds from the first three.
TEST(Cinematic, PlaysItsSoundsWithThePanels) {
    std::set<std::string> picked;
    // Each seed gives four draws, so 32 in all; a fixed index would leave a single name in the
    // set.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CinematicSession s(seed);
        ASSERT_TRUE(s.Begin());
        // Just past the push at 30.75. The run has sounds of its own, which OneShots would count
        // too if the session went on much longer.
        s.RunTo(31.0);
        const auto shots = s.OneShots();
        ASSERT_EQ(shots.size(), 6u);
        // then, panel one, panel two, now, panel three, panel four
        const std::array<bool, 6> isIceRock{true, false, false, true, false, false};
        for (size_t i = 0; i < shots.size(); ++i) {
            if (isIceRock[i]) {
                EXPECT_NE(shots[i].find(R"("clip":"iceRock")"), std::string::npos) << shots[i];
                continue;
            }
            const auto at = shots[i].find(R"("clip":"fuelSound)");
            ASSERT_NE(at, std::string::npos) << shots[i];
            // Skips the eight characters of the key, colon and quotes, then takes ten: nine for
            // fuelSound and one for its digit.
            const std::string clip = shots[i].substr(at + 8, 10);
            EXPECT_TRUE(clip == "fuelSound0" || clip == "fuelSound1" || clip == "fuelSound2") << shots[i];
            picked.insert(clip);
        }
    }
    EXPECT_GT(picked.size(), 1u) << "the index is drawn afresh, not fixed";
}

TEST(Cinematic, PushesTheRunScreenOnceAndGoesAway) {
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    // Over nine seconds past the push at 30.75, so that a second one would have time to show.
    s.RunTo(40.0);
    EXPECT_EQ(s.RunPushes(), 1);
    EXPECT_EQ(s.Stack(),
              (std::vector<GameState>{GameState::StartScene, GameState::Cinimatics, GameState::MainMenuScene}));
    EXPECT_EQ(s.Find(kCine), nullptr) << "the run screen is no popup, so the cinematic copy is gone";
    EXPECT_EQ(s.StoryShots(), 6u);
}

// The parameter is the story time at which Escape goes down.
class CinematicBackKey : public ::testing::TestWithParam<double> {};

TEST_P(CinematicBackKey, EscapeHasNoEffect) {
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    s.RunTo(GetParam());
    // Compared with the state before the press, not with a fixed value, so the check holds at
    // whichever moment is given.
    const bool textShown = s.IsShown(kCine + "/text");
    const size_t mark = s.Mark();
    s.GetEngine().GetInput().PressKey(Key::Escape);
    s.Session().RunFrames(1);
    s.GetEngine().GetInput().ReleaseKey(Key::Escape);
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), (std::vector<GameState>{GameState::StartScene, GameState::Cinimatics}));
    // The stack alone would miss a screen that was popped and pushed again within these frames.
    EXPECT_TRUE(s.Since(mark, R"("ev":"nav")").empty());
    EXPECT_EQ(s.IsShown(kCine + "/text"), textShown);
    // The story still ends on time.
    s.RunTo(30.8);
    EXPECT_EQ(s.Top(), GameState::MainMenuScene);
    EXPECT_EQ(s.RunPushes(), 1);
}

// Once the skip button has gone (13.25 s in); while it is shown Escape presses it (back_key_test.cpp).
INSTANTIATE_TEST_SUITE_P(, CinematicBackKey, ::testing::Values(13.5, 20.0, 29.0));

enum class SkipBy { Button, Escape, Enter, TapAnywhere, TapOnAPanel };

// Pairs a story time and a way of skipping with whether the skip button should still be shown
// then.
struct SkipCase : NamedCase {
    double at;
    SkipBy by;
    bool available;
};

void PressSkip(CinematicSession& s, SkipBy by) {
    InputState& input = s.GetEngine().GetInput();
    switch (by) {
    case SkipBy::Button:
        // Down and up are queued together, so a single frame sees the whole tap.
        input.PushPointer({PointerEvent::Type::Down, {280, 450}});
        input.PushPointer({PointerEvent::Type::Up, {280, 450}});
        break;
    case SkipBy::Escape:
    case SkipBy::Enter:
        input.PressKey(by == SkipBy::Escape ? Key::Escape : Key::Enter);
        break;
    case SkipBy::TapAnywhere:
        input.PushPointer({PointerEvent::Type::Down, {-250, -420}});
        input.PushPointer({PointerEvent::Type::Up, {-250, -420}});
        break;
    case SkipBy::TapOnAPanel:
        input.PushPointer({PointerEvent::Type::Down, {0, 190}});
        input.PushPointer({PointerEvent::Type::Up, {0, 190}});
        break;
    }
    // The skip has to take effect within this one frame, as the test looks at the top screen
    // straight afterwards.
    s.Session().RunFrames(1);
    // Both keys are let go whichever way was used, so none stays held while the story or the run
    // goes on.
    input.ReleaseKey(Key::Escape);
    input.ReleaseKey(Key::Enter);
}

class CinematicSkip : public ::testing::TestWithParam<SkipCase> {};

// While the skip button is shown, it, Escape, Enter and a tap anywhere on the story all skip; once it has gone
// none of them does anything and the story runs to its end.
TEST_P(CinematicSkip, WorksOnlyUntilTheSecondPanel) {
    const SkipCase& c = GetParam();
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    s.RunTo(c.at);
    // Checks the case's own premise before pressing: at 13.2 the button is still there, at 13.3 it
    // is gone.
    ASSERT_EQ(s.IsShown(kCine + "/skipButton"), c.available);
    PressSkip(s, c.by);
    if (!c.available) {
        EXPECT_EQ(s.Top(), GameState::Cinimatics);
        EXPECT_EQ(s.RunPushes(), 0);
        s.RunTo(30.8);
        EXPECT_EQ(s.RunPushes(), 1) << "the story still ends on time";
        return;
    }
    EXPECT_EQ(s.Top(), GameState::MainMenuScene);
    // A skip at 12.0 comes after the first panel's sound at 11.75, so one is expected here and
    // still one at 40.0; a story that went on would reach four.
    const size_t shotsAtSkip = s.PanelShots();
    // Skipping ends the story with its screen: no more panel sounds (the run has sounds of its own), no second push.
    s.RunTo(40.0);
    EXPECT_EQ(s.RunPushes(), 1);
    EXPECT_EQ(s.PanelShots(), shotsAtSkip);
}

INSTANTIATE_TEST_SUITE_P(, CinematicSkip,
                         ::testing::Values(SkipCase{"ButtonAt1", 1.0, SkipBy::Button, true},
                                           SkipCase{"ButtonAt11", 11.0, SkipBy::Button, true},
                                           SkipCase{"ButtonAt13_2", 13.2, SkipBy::Button, true},
                                           SkipCase{"ButtonAt13_3", 13.3, SkipBy::Button, false},
                                           SkipCase{"ButtonAt20", 20.0, SkipBy::Button, false},
                                           SkipCase{"EscapeAt1", 1.0, SkipBy::Escape, true},
                                           SkipCase{"EnterAt12", 12.0, SkipBy::Enter, true},
                                           SkipCase{"TapAnywhereAt1", 1.0, SkipBy::TapAnywhere, true},
                                           SkipCase{"TapOnAPanelAt12", 12.0, SkipBy::TapOnAPanel, true},
                                           SkipCase{"EnterAt14", 14.0, SkipBy::Enter, false},
                                           SkipCase{"TapAnywhereAt14", 14.0, SkipBy::TapAnywhere, false},
                                           SkipCase{"TapOnAPanelAt20", 20.0, SkipBy::TapOnAPanel, false}),
                         CaseName{});

TEST(Cinematic, AFrozenClockHoldsTheStory) {
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    s.RunTo(5.0);
    Time::SetScale(0.0f);
    // RunTo would wait for scaled time, which stands still here. Counted in frames the story would
    // be at 25 s, well past the 10.25 at which the text goes.
    s.Session().RunSeconds(20.0);
    EXPECT_TRUE(s.IsShown(kCine + "/text"));
    EXPECT_TRUE(s.OneShots().empty());
    Time::SetScale(1.0f);
    // Still measured from the start in scaled time, so the frozen stretch adds nothing: the text
    // goes at 10.25 as usual.
    s.RunTo(10.3);
    EXPECT_FALSE(s.IsShown(kCine + "/text"));
}

TEST(Cinematic, PlaysAgainOnTheNextPlay) {
    CinematicSession s;
    ASSERT_TRUE(s.Begin());
    s.RunTo(31.0);
    ASSERT_EQ(s.Top(), GameState::MainMenuScene);
    MenuManager::Instance()->PopMenuToState(GameState::StartScene);
    // Gives the title a frame to come back before its button is pressed.
    s.Session().RunFrames(1);
    ASSERT_TRUE(s.Session().Click("Root/TitleScreen/PlayButton"));
    // The same two frames as in Begin: one for the push, one for the story's first frame.
    s.Session().RunFrames(2);
    ASSERT_TRUE(s.IsShown(kCine));
    EXPECT_TRUE(s.IsShown(kCine + "/text"));
    EXPECT_TRUE(s.IsShown(kCine + "/skipButton"));
    for (const char* panel : kPanels) {
        // The first showing left its panels moved; finding them at their start shows that nothing
        // carries over to the second.
        EXPECT_TRUE(s.Untouched(panel)) << panel;
    }
}

} // namespace
} // namespace snow::test
