#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"

namespace snow::test {
namespace {

constexpr double kSoakSeconds = 4.0 * 3600.0;
constexpr float kSoakFrame = 1.0f / 30.0f;

/// Folds every trace line into one hash, so two long sessions can be compared without keeping their traces.
class HashingSink final : public TraceSink {
public:
    void WriteLine(std::string_view line) override {
        for (unsigned char ch : line) {
            hash = (hash ^ ch) * 1099511628211ull;
        }
        hash = (hash ^ '\n') * 1099511628211ull;
        ++lines;
        if (line.find("\"level\":\"error\"") != std::string_view::npos) {
            ++errors;
        }
    }
    uint64_t hash = 1469598103934665603ull;
    uint64_t lines = 0;
    uint64_t errors = 0;
};

struct RunStart {
    size_t liveObjects;
    size_t pendingCalls;
};

struct SoakResult {
    uint64_t hash = 0;
    uint64_t lines = 0;
    uint64_t errors = 0;
    std::vector<RunStart> starts;
    int deathsByHits = 0;
    int deathsByMeter = 0;
    int reachedWaveTwo = 0;
    int runsRestarted = 0;
};

/// The bot plays from the first run screen for four hours of game time; the counts are taken on the first frame of
/// every run, when the same objects and calls must exist each time.
SoakResult Soak(uint64_t seed) {
    SoakResult result;
    HashingSink sink;
    SessionConfig cfg;
    cfg.seed = seed;
    cfg.trace = &sink;
    cfg.autoplay = true;
    cfg.autoplaySlip = 0.05f; // now and then it is too late, so that hits and their deaths come up too
    GameSession session(cfg);
    if (!session.Load()) {
        ADD_FAILURE() << session.LoadError();
        return result;
    }
    session.RunFrames(2, kSoakFrame);
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    Engine& engine = session.GetEngine();
    ObjectId lastRun;
    int32_t waves = 0;
    bool meter = false;
    int32_t lives = 1;
    while (session.Now() < kSoakSeconds && !session.Finished()) {
        session.Frame(kSoakFrame);
        SceneObject* screen = engine.GetScene().FindPath("Root/RunScreen");
        MainMenuScene* run = screen ? screen->GetComponent<MainMenuScene>() : nullptr;
        if (!run || !run->HasStarted()) {
            continue; // a run screen shown by a tap in this frame starts in the next one
        }
        if (run->Object().Id() != lastRun) {
            if (!lastRun.IsNone()) {
                result.reachedWaveTwo += waves > MainMenuScene::kWaveOneCount ? 1 : 0;
                result.deathsByMeter += meter ? 1 : 0;
                result.deathsByHits += !meter && lives <= 0 ? 1 : 0;
            }
            lastRun = run->Object().Id();
            result.starts.push_back({engine.GetScene().LiveObjectCount(), engine.GetScheduler().PendingCount()});
        }
        waves = run->TotalHurdle();
        if (SceneObject* vehicle = run->player[static_cast<size_t>(run->playerSelected)].Get()) {
            if (ShipCollision* ship = vehicle->GetComponent<ShipCollision>()) {
                meter = ship->MeterEmptied();
            }
        }
        lives = GameManager::Instance()->lifeHit;
    }
    result.hash = sink.hash;
    result.lines = sink.lines;
    result.errors = sink.errors;
    result.runsRestarted = session.GetAutoplayer()->RunsRestarted();
    return result;
}

// Four hours of bot play keep the scene steady and repeat exactly.
TEST(RunSoak, FourHoursStaySteadyAndRepeat) {
    const SoakResult first = Soak(11);
    ASSERT_GT(first.starts.size(), 50u) << "run after run";
    EXPECT_EQ(first.errors, 0u);
    for (size_t i = 1; i < first.starts.size(); ++i) {
        ASSERT_EQ(first.starts[i].liveObjects, first.starts[0].liveObjects) << "run " << i + 1;
        ASSERT_EQ(first.starts[i].pendingCalls, first.starts[0].pendingCalls) << "run " << i + 1;
    }
    EXPECT_GT(first.runsRestarted, 0) << "through the game-over panel's play button";
    EXPECT_GT(first.deathsByHits, 0);
    EXPECT_GT(first.deathsByMeter, 0);
    EXPECT_GT(first.reachedWaveTwo * 2, static_cast<int>(first.starts.size()) - 1) << "most runs reach wave two";

    RecordProperty("runs", static_cast<int>(first.starts.size()));
    RecordProperty("deathsByHits", first.deathsByHits);
    RecordProperty("deathsByMeter", first.deathsByMeter);
    RecordProperty("reachedWaveTwo", first.reachedWaveTwo);

    const SoakResult again = Soak(11);
    EXPECT_EQ(again.lines, first.lines);
    EXPECT_EQ(again.hash, first.hash) << "the same seed gives the same trace";
    EXPECT_EQ(again.starts.size(), first.starts.size());
}

} // namespace
} // namespace snow::test
