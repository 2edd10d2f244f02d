/*
 * Tests the single registered leaderboard service: which copy stays when scenes bring several,
 * that a new engine starts without one, and that a score reaches the board unchanged. Scenes are
 * built as text, loaded into a bare engine and stepped, so that creation and removal run as in a
 * real load.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "services/cloud_one_services.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

/// Keeps what reaches the board, to see the exact identifier and the 64-bit value.
class BoardSpy final : public Leaderboard {
public:
    // The board name arrives as a view, so it is copied into a string that outlives the call.
    void SubmitScore(std::string_view board, int64_t score) override {
        boards.emplace_back(board);
        scores.push_back(score);
    }
    std::vector<std::string> boards;
    std::vector<int64_t> scores;
};

// Builds one top-level object per name, with a comma before all but the first. Names go into the
// JSON unescaped, so they must not contain quotes or backslashes.
SceneLoadResult LoadBoards(Engine& engine, const std::vector<std::string>& names, const std::string& scene) {
    std::string objects;
    for (const auto& n : names) {
        objects += std::string(objects.empty() ? "" : ",") + R"({"name": ")" + n +
                   R"(", "components": [{"type": "CloudOneServices"}]})";
    }
    return LoadSceneFromText(engine, R"({"scene": ")" + scene + R"(", "objects": [)" + objects + "]}", scene + ".json");
}

// The first registers and survives a later copy destroys itself.
TEST(CloudOneServices, TheFirstStaysALaterCopyGoes) {
    RegisterGameComponents();
    Engine engine;
    ASSERT_EQ(CloudOneServices::instance, nullptr);
    auto loaded = LoadBoards(engine, {"First", "Second"}, "One");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    engine.Step(1.0f / 60.0f);

    SceneObject* first = engine.GetScene().FindPath("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CloudOneServices::instance, first->GetComponent<CloudOneServices>());
    EXPECT_TRUE(first->KeptAcrossSceneLoads());
    EXPECT_EQ(engine.GetScene().FindPath("Second"), nullptr);

    // A reloaded scene brings its own copy, which gives way to the registered one.
    loaded = LoadBoards(engine, {"Again"}, "Two");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    engine.Step(1.0f / 60.0f);
    ASSERT_NE(engine.GetScene().FindPath("First"), nullptr);
    // The pointer from the first scene may still be used because its object is kept across loads.
    EXPECT_EQ(CloudOneServices::instance, first->GetComponent<CloudOneServices>());
    EXPECT_EQ(engine.GetScene().FindPath("Again"), nullptr);
}

TEST(CloudOneServices, ANewEngineStartsWithNoRegisteredService) {
    RegisterGameComponents();
    {
        // The inner scope destroys this engine before the next one is made; the static instance
        // must not outlive it.
        Engine engine;
        ASSERT_TRUE(LoadBoards(engine, {"Board"}, "Old").ok);
        ASSERT_NE(CloudOneServices::instance, nullptr);
    }
    Engine fresh;
    EXPECT_EQ(CloudOneServices::instance, nullptr);
}

class CloudOneSubmit : public ::testing::TestWithParam<int32_t> {};

TEST_P(CloudOneSubmit, SendsTheScoreWidenedToTheHighscoreBoard) {
    RegisterGameComponents();
    MemoryTraceSink sink; // outlives the engine, which may trace while it shuts down
    Engine engine;
    engine.GetTrace().SetSink(&sink);
    ASSERT_TRUE(LoadBoards(engine, {"Board"}, "Scores").ok);
    ASSERT_NE(CloudOneServices::instance, nullptr);

    CloudOneServices::instance->SubmitScoreToLeaderBoard(GetParam());
    EXPECT_EQ(engine.GetRecordingLeaderboard().submissions, 1);
    EXPECT_EQ(engine.GetRecordingLeaderboard().lastScore, static_cast<int64_t>(GetParam()));
    EXPECT_EQ(sink.Count(R"("ev":"leaderboard","board":"highscore","score":)" + std::to_string(GetParam()) + "}"), 1);

    // The spy sees the actual arguments, where the trace line above shows only their text.
    BoardSpy spy;
    engine.SetLeaderboard(&spy);
    CloudOneServices::instance->SubmitScoreToLeaderBoard(GetParam());
    // Detached here because the spy is declared after the engine and is therefore destroyed first.
    engine.SetLeaderboard(nullptr);
    EXPECT_EQ(spy.boards, std::vector<std::string>{"highscore"});
    EXPECT_EQ(spy.scores, std::vector<int64_t>{static_cast<int64_t>(GetParam())});
}

// The extremes check the widening: INT32_MIN must arrive as -2147483648 and not as a large
// positive number.
INSTANTIATE_TEST_SUITE_P(, CloudOneSubmit, ::testing::Values(0, 1, 4200, INT32_MAX, INT32_MIN));

} // namespace
} // namespace snow::test
