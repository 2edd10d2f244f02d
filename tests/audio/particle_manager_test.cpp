/*
 * Checks that effects shown through ParticleManager appear where they are asked for and go once
 * their lifetime is over, and that a Destroyer removes its own object in the same way. Each test
 * builds a fresh scene from JSON, makes its calls, then moves time on with Step or RunSeconds and
 * looks at what is left. Ends of lifetimes are bracketed by one look shortly before and one
 * shortly after, so no test depends on the exact frame. The scene accessors dereference what they
 * look up, so a test asserts Loaded() before it uses them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/particle_manager.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

// Spark has a position and a rotation of its own, so a copy that kept either would fail the
// placement checks. It starts inactive and its recorder shares the name "Spark" with that of its
// copies, so the step list expected for one copy also requires that the original adds no steps.
constexpr const char* kParticleScene = R"({"objects": [
    {"name": "ParticleManager", "components": [
        {"type": "ParticleManager", "Appreciation": "./Appreciation", "LevelCompleted": "./LevelCompleted"}
    ], "children": [
        {"name": "Appreciation", "active": false},
        {"name": "LevelCompleted", "active": false}
    ]},
    {"name": "Effects", "children": [
        {"name": "Spark", "active": false, "position": [7, 8], "rotation": 45,
         "components": [{"type": "StepRecorder"}]}
    ]}
]})";

class ParticleScene : public HeadlessScene {
public:
    // GoogleTest's fatal assertions cannot be used in a constructor, so the result of loading is
    // kept for the test to assert. The Step puts the scene's first frame behind it before a test
    // starts to count time.
    ParticleScene() {
        m_loaded = MustLoad(kParticleScene);
        Step();
    }
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    ParticleManager& Manager() { return *Get<ParticleManager>("ParticleManager"); }
    SceneObject& Spark() { return *Find("Effects/Spark"); }
    /// The copies of Spark, which land at the top level.
    std::vector<SceneObject*> Copies() {
        std::vector<SceneObject*> out;
        // The original sits under Effects and is not a root, so it is not counted. The pointers
        // last only as long as the copies, so the tests ask again after time has run.
        for (SceneObject* o : GetScene().Roots()) {
            if (o->Name() == "Spark") {
                out.push_back(o);
            }
        }
        return out;
    }

private:
    bool m_loaded = false;
};

TEST(ParticleManager, TheSceneGivesItsTwoEffectObjects) {
    ParticleScene s;
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Manager().Appreciation.Get(), s.Find("ParticleManager/Appreciation"));
    EXPECT_EQ(s.Manager().LevelCompleted.Get(), s.Find("ParticleManager/LevelCompleted"));
}

// A copy appears at the position unturned and goes after its lifetime.
TEST(ParticleManager, ACopyAppearsThenGoes) {
    ParticleScene s;
    ASSERT_TRUE(s.Loaded());
    s.Manager().ShowParticle(s.Spark(), 0.5f, {100, 200, 0}, true);
    ASSERT_EQ(s.Copies().size(), 1u);
    SceneObject* copy = s.Copies()[0];
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_EQ(copy->Position(), (Vec3{100, 200, 0}));
    EXPECT_EQ(copy->LocalEuler(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(s.Spark().ActiveSelf()) << "the original is not touched";
    EXPECT_EQ(s.Spark().LocalPosition(), (Vec3{7, 8, 0}));
    // 0.45 s is just short of the 0.5 s lifetime; the further 0.1 s brings the total to 0.55 s,
    // just past it.
    s.RunSeconds(0.45);
    EXPECT_EQ(s.Copies().size(), 1u);
    s.RunSeconds(0.1);
    EXPECT_TRUE(s.Copies().empty());
    // The steps are looked up by name, not through the copy, which is already destroyed here and
    // must not be touched.
    EXPECT_EQ(StepRecorder::StepsOf("Spark"),
              (std::vector<std::string>{"create", "enable", "first", "disable", "destroy"}));
}

// Without a copy the object itself is shown there and hidden after its lifetime.
TEST(ParticleManager, WithoutACopyShowsTheObject) {
    ParticleScene s;
    ASSERT_TRUE(s.Loaded());
    s.Manager().ShowParticle(s.Spark(), 0.5f, {100, 200, 0}, false);
    EXPECT_TRUE(s.Copies().empty());
    EXPECT_TRUE(s.Spark().ActiveInHierarchy());
    EXPECT_EQ(s.Spark().Position(), (Vec3{100, 200, 0}));
    s.RunSeconds(0.45);
    EXPECT_TRUE(s.Spark().ActiveSelf());
    s.RunSeconds(0.1);
    EXPECT_FALSE(s.Spark().ActiveSelf());
    EXPECT_EQ(s.Spark().Position(), (Vec3{100, 200, 0})) << "it keeps its last position";
}

struct PauseCase : NamedCase {
    bool copy;
};

class ParticleLifetimes : public testing::TestWithParam<PauseCase> {};

TEST_P(ParticleLifetimes, FreezeWhileTheGameIsPaused) {
    ParticleScene s;
    ASSERT_TRUE(s.Loaded());
    s.Manager().ShowParticle(s.Spark(), 0.5f, {0, 0, 0}, GetParam().copy);
    // The end looks different in the two cases: a copy is gone from the scene, while the object
    // itself stays and is only inactive. The lambda looks afresh at each call.
    auto shown = [&] { return GetParam().copy ? !s.Copies().empty() : s.Spark().ActiveSelf(); };
    s.RunSeconds(0.25);
    Time::SetScale(0.0f);
    // The pause is six times the lifetime, so a lifetime that ran on would be over at the next
    // check. Only unpaused time counts: 0.25 + 0.2 = 0.45 s is still shown, and 0.1 s more makes
    // 0.55 s.
    s.RunSeconds(3.0);
    EXPECT_TRUE(shown());
    Time::SetScale(1.0f);
    s.RunSeconds(0.2);
    EXPECT_TRUE(shown());
    s.RunSeconds(0.1);
    EXPECT_FALSE(shown());
}

INSTANTIATE_TEST_SUITE_P(, ParticleLifetimes, testing::Values(PauseCase{"Copy", true}, PauseCase{"Itself", false}),
                         CaseName{});

TEST(ParticleManager, TwoCopiesLiveOnTheirOwnLifetimes) {
    ParticleScene s;
    ASSERT_TRUE(s.Loaded());
    // The longer one is made first, so removal in order of creation would leave the copy at x = 20
    // and fail. At 0.75 s only the 0.5 s copy is over; at 1.05 s both are.
    s.Manager().ShowParticle(s.Spark(), 1.0f, {10, 0, 0}, true);
    s.Manager().ShowParticle(s.Spark(), 0.5f, {20, 0, 0}, true);
    ASSERT_EQ(s.Copies().size(), 2u);
    s.RunSeconds(0.75);
    ASSERT_EQ(s.Copies().size(), 1u);
    EXPECT_EQ(s.Copies()[0]->Position().x, 10.0f) << "the shorter one went first";
    s.RunSeconds(0.3);
    EXPECT_TRUE(s.Copies().empty());
}

// Showing the object again does not extend its first lifetime.
TEST(ParticleManager, ShowingAgainKeepsTheLifetime) {
    ParticleScene s;
    ASSERT_TRUE(s.Loaded());
    s.Manager().ShowParticle(s.Spark(), 1.0f, {0, 0, 0}, false);
    s.RunSeconds(0.5);
    s.Manager().ShowParticle(s.Spark(), 1.0f, {5, 0, 0}, false);
    // The first showing ends at 1.0 s and the second, begun at 0.5 s, at 1.5 s. This look is at
    // 1.05 s; after the object is switched on again by hand, the next ones are at 1.45 s and 1.55
    // s.
    s.RunSeconds(0.55);
    EXPECT_FALSE(s.Spark().ActiveSelf()) << "the first lifetime still ends it";
    s.Spark().SetActive(true);
    s.RunSeconds(0.4);
    EXPECT_TRUE(s.Spark().ActiveSelf());
    s.RunSeconds(0.1);
    EXPECT_FALSE(s.Spark().ActiveSelf()) << "and the second one ends it again later";
}

struct DestroyerCase : NamedCase {
    const char* lifetime; ///< as the scene writes it; empty leaves the field out
    double aliveUntil;    ///< seconds after loading at which the object is still there (negative: never after frame 1)
    // Seconds after loading by which the object is gone; not read when aliveUntil is negative.
    double goneBy;
};

class DestroyerLifetime : public testing::TestWithParam<DestroyerCase> {};

// Removes its object its lifetime after its first frame.
TEST_P(DestroyerLifetime, RemovesAfterLifetime) {
    HeadlessScene s;
    // The text goes into the JSON unquoted, so "0.5" becomes a number. An empty string adds no
    // field at all, which tests the component's default.
    const std::string field = *GetParam().lifetime ? std::string(R"(, "lifetime": )") + GetParam().lifetime : "";
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Puff", "components": [{"type": "Destroyer")" + field +
                           R"(}, {"type": "StepRecorder"}]}]})"));
    // With no lifetime to wait for, one Step has to take the object through all five lifecycle
    // steps, its first frame included.
    if (GetParam().aliveUntil < 0.0) {
        s.Step();
        EXPECT_EQ(s.Find("Puff"), nullptr);
        EXPECT_EQ(StepRecorder::StepsOf("Puff"),
                  (std::vector<std::string>{"create", "enable", "first", "disable", "destroy"}));
        return;
    }
    s.RunSeconds(GetParam().aliveUntil);
    EXPECT_NE(s.Find("Puff"), nullptr);
    s.RunSeconds(GetParam().goneBy - GetParam().aliveUntil);
    EXPECT_EQ(s.Find("Puff"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(, DestroyerLifetime,
                         testing::Values(DestroyerCase{"LifetimeZero", "0", -1.0, 0.0},
                                         DestroyerCase{"LifetimeLeftOut", "", -1.0, 0.0},
                                         DestroyerCase{"HalfASecond", "0.5", 0.45, 0.55}),
                         CaseName{});

} // namespace
} // namespace snow::test
