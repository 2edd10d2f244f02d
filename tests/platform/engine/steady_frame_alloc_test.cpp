// A steady frame of the real scene must not touch the heap: the game runs at 60 frames a second on phones, and a
// frame that allocates is a frame that may stall.
//
// The count comes from the allocation counter the test binary links (bench/alloc_counter.cpp): it replaces the
// global allocation functions with ones that only count and forward to malloc and free. Under AddressSanitizer the
// sanitizer's own allocator stays in place (it checks mismatched new and delete for every other test) and the
// counting tests are skipped.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "core/preference_keys.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine_components.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace {

/// Counts the allocations of every thread between its construction and Count().
class ArmedAllocationCount {
public:
    ArmedAllocationCount() : m_start(snow::bench::AllocationCount()) {}
    ArmedAllocationCount(const ArmedAllocationCount&) = delete;
    ArmedAllocationCount& operator=(const ArmedAllocationCount&) = delete;

    /// The allocations since construction.
    [[nodiscard]] uint64_t Count() const { return snow::bench::AllocationCount() - m_start; }

private:
    uint64_t m_start;
};

} // namespace

namespace snow {
namespace {

#define SKIP_UNLESS_COUNTING()                                                                                         \
    if (!snow::bench::AllocationsCounted()) {                                                                  \
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";                                          \
    }

constexpr float kStep = 1.0f / 60.0f;

// The counter itself: without this, a replacement that never counted would pass the frame test below.
TEST(AllocationCounter, CountsEveryFormOfNew) {
    SKIP_UNLESS_COUNTING();
    auto before = std::make_unique<std::string>(100, 'x');
    ArmedAllocationCount armed;
    auto seen = std::make_unique<std::string>(100, 'y'); // the string object and its characters
    auto array = std::make_unique<std::string[]>(3);
    auto* nothrow = new (std::nothrow) int(5);
    const uint64_t count = armed.Count();
    delete nothrow;
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(before->size() + seen->size(), 200u);
}

struct SteadyCase {
    const char* name;
    bool traced;  ///< a trace sink attached, as `--trace` does
    bool revisit; ///< the title shown a second time, after a visit to the cinematic
};

void PrintTo(const SteadyCase& c, std::ostream* os) {
    *os << c.name;
}

class SteadyTitleFrame : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyTitleFrame, AllocatesNothing) {
    SKIP_UNLESS_COUNTING();
    const SteadyCase& c = GetParam();
    MemoryTraceSink sink;
    SessionConfig cfg;
    cfg.trace = c.traced ? &sink : nullptr;
    GameSession s(cfg);
    ASSERT_TRUE(s.Load()) << s.LoadError();
    // Past the title decoration's first quarter turn, 12 s after the title shows: each turn logs a line, and the
    // next one comes after the frames measured here.
    constexpr double kPastFirstTurn = 12.5;
    s.RunSeconds(c.revisit ? 3.0 : kPastFirstTurn, kStep);
    if (c.revisit) {
        ASSERT_TRUE(s.Call("MenuManager", "PushMenu", "Cinimatics", true));
        s.RunSeconds(1.0, kStep);
        SceneObject* story = s.GetEngine().GetScene().FindPath("Root/CinematicScreen");
        ASSERT_TRUE(story && story->ActiveInHierarchy()) << "the cinematic is shown";
        ASSERT_TRUE(s.Call("MenuManager", "PopMenu", "", false));
        s.RunSeconds(kPastFirstTurn, kStep);
    }
    SceneObject* title = s.GetEngine().GetScene().FindPath("Root/TitleScreen");
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->ActiveInHierarchy());
    const size_t linesBefore = sink.lines.size();
    const uint64_t framesBefore = s.GetEngine().GetClock().frame;

    ArmedAllocationCount armed;
    s.RunSeconds(10.0, kStep);
    const uint64_t allocations = armed.Count();

    EXPECT_EQ(s.GetEngine().GetClock().frame - framesBefore, 600u) << "the frames ran";
    EXPECT_EQ(allocations, 0u) << "heap allocations in 600 steady frames";
    EXPECT_EQ(sink.lines.size(), linesBefore) << "a steady frame traces nothing";
}

INSTANTIATE_TEST_SUITE_P(, SteadyTitleFrame,
                         ::testing::Values(SteadyCase{"Untraced", false, false}, SteadyCase{"Traced", true, false},
                                           SteadyCase{"Revisited", true, true}),
                         [](const ::testing::TestParamInfo<SteadyCase>& p) { return p.param.name; });

// The store writes its balance from the preference store every frame; an unchanged balance costs nothing.
TEST(SteadyStoreFrame, AllocatesNothing) {
    SKIP_UNLESS_COUNTING();
    GameSession s(SessionConfig{});
    ASSERT_TRUE(s.Load()) << s.LoadError();
    s.RunSeconds(1.0, kStep);
    Engine::Get().GetPrefs().SetInt("Coins", 2147483647);
    ASSERT_TRUE(s.Call("MenuManager", "PushMenu", "StoreScene", true));
    s.RunSeconds(2.0, kStep);
    SceneObject* store = s.GetEngine().GetScene().FindPath("Root/StoreScreen");
    ASSERT_TRUE(store && store->ActiveInHierarchy());

    ArmedAllocationCount armed;
    s.RunSeconds(5.0, kStep);
    EXPECT_EQ(armed.Count(), 0u) << "heap allocations in 300 steady store frames";
}

// A video ad on screen moves its progress bar every frame and its countdown every second.
TEST(SteadyVideoAdFrame, AllocatesNothing) {
    SKIP_UNLESS_COUNTING();
    SessionConfig cfg;
    cfg.online = true;
    GameSession s(cfg);
    ASSERT_TRUE(s.Load()) << s.LoadError();
    s.RunSeconds(1.0, kStep);
    ASSERT_TRUE(s.Call("AdManager", "ShowAd", "", false));
    s.RunSeconds(0.5, kStep);
    SceneObject* video = s.GetEngine().GetScene().FindPath("HouseAds/Video");
    ASSERT_TRUE(video && video->ActiveInHierarchy());

    ArmedAllocationCount armed;
    s.RunSeconds(1.0, kStep);
    EXPECT_EQ(armed.Count(), 0u) << "heap allocations in 60 frames of a video ad";
}

// A minute of a run with the bot steering, saved to a real data folder: the distance tick adds coins and saves
// every 10 s, hurdles come and go, the vehicle changes lanes and takes hits. Only a new run may allocate.
TEST(SteadyRunMinute, AllocatesNothingWithItsSaves) {
    SKIP_UNLESS_COUNTING();
    SessionConfig cfg;
    cfg.dataDir = test::FreshTestDir();
    cfg.autoplay = true;
    cfg.seed = 3;
    GameSession s(cfg);
    ASSERT_TRUE(s.Load()) << s.LoadError();
    s.RunSeconds(0.5, kStep);
    // Lives enough to outlast the minute, whatever the bot meets.
    Prefs::SetInt(pref::kLifeHit, 1000);
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    s.RunSeconds(0.1, kStep);
    SceneObject* screen = s.GetEngine().GetScene().FindPath("Root/RunScreen");
    ASSERT_TRUE(screen && screen->ActiveInHierarchy());
    MainMenuScene* run = screen->GetComponent<MainMenuScene>();
    ASSERT_NE(run, nullptr);
    SceneObject* vehicle = run->player[static_cast<size_t>(run->playerSelected)].Get();
    ShipCollision* ship = vehicle ? vehicle->GetComponent<ShipCollision>() : nullptr;
    ASSERT_NE(ship, nullptr);
    Slider* meter = ship->happinessSlider.Get();
    ASSERT_NE(meter, nullptr);
    // The meter drains in 20 s; a run that must last a minute and a half keeps it topped up.
    meter->maxValue = 1.0e9f;
    meter->SetValue(1.0e9f);
    // Past the first saves, the first waves and the first hits: warm.
    s.RunSeconds(25.0, kStep);
    const int32_t coinsBefore = Prefs::GetInt(pref::kCoins);
    const int32_t hurdlesBefore = run->TotalHurdle();

    ArmedAllocationCount armed;
    s.RunSeconds(60.0, kStep);
    const uint64_t allocations = armed.Count();

    ASSERT_TRUE(screen->ActiveInHierarchy()) << "still the same run";
    EXPECT_GE(Prefs::GetInt(pref::kCoins) - coinsBefore, 50) << "the distance tick paid and saved";
    EXPECT_GT(run->TotalHurdle(), hurdlesBefore) << "hurdles kept coming";
    EXPECT_EQ(allocations, 0u) << "heap allocations in a steady minute of a run";
}

// ---- showing, hiding and destroying inside such passes ----

/// Shows `next` from its enable step and destroys `doomed` from its destroy step, so that activation and destroy
/// passes run nested inside one another.
class ChainLink final : public Behaviour {
    SNOW_COMPONENT(ChainLink)
public:
    void reflect(Reflector& r) override {
        Behaviour::reflect(r);
        r.field("next", next);
        r.field("doomed", doomed);
        r.field("enables", enables);
    }
    void OnEnable() override {
        ++enables;
        if (SceneObject* o = next.Get()) {
            o->SetActive(true);
        }
    }
    void OnDestroyed() override {
        if (SceneObject* o = doomed.Get()) {
            Engine::Get().GetScene().Destroy(o);
        }
    }

    ObjectRef next;
    ObjectRef doomed;
    int32_t enables = 0;
};

// Deep enough for the nesting to pass several sizes at which a list of lists would have to grow.
constexpr int kLinks = 9;
constexpr int kLeaves = 3;

/// Hidden top-level links, each showing and dooming the next. A link's leaves come before its own step in the
/// activation order, so the outer pass still has objects to walk after the nested one returns. Tests destroy the
/// chain themselves: destroy steps that run in the engine's own teardown cannot resolve references yet.
struct Chain {
    std::vector<SceneObject*> links;
    std::vector<ChainLink*> steps;

    explicit Chain(Scene& scene) {
        for (int i = 0; i < kLinks; ++i) {
            SceneObject* link = scene.CreateObject("Link" + std::to_string(i));
            link->SetActive(false);
            for (int k = 0; k < kLeaves; ++k) {
                steps.push_back(scene.CreateObject("Leaf", link)->AddComponent<ChainLink>());
            }
            steps.push_back(link->AddComponent<ChainLink>());
            links.push_back(link);
        }
        for (int i = 0; i + 1 < kLinks; ++i) {
            ChainLink* own = links[i]->GetComponent<ChainLink>();
            own->next = links[i + 1];
            own->doomed = links[i + 1];
        }
    }
    void HideAll() {
        for (SceneObject* link : links) {
            link->SetActive(false);
        }
    }
};

// Showing from enable steps reaches every object.
TEST(NestedScenePasses, ShowInEnableReachesAll) {
    Engine engine;
    Chain chain(engine.GetScene());
    chain.links.front()->SetActive(true);
    for (ChainLink* step : chain.steps) {
        EXPECT_EQ(step->enables, 1) << step->Object().Path();
    }
    for (SceneObject* link : chain.links) {
        EXPECT_TRUE(link->ActiveInHierarchy()) << link->Name();
    }
    engine.GetScene().Destroy(chain.links.front()); // not left to the engine's teardown, see Chain
}

// Destroying from destroy steps removes every object.
TEST(NestedScenePasses, DestroyInDestroyRemovesAll) {
    Engine engine;
    Chain chain(engine.GetScene());
    chain.links.front()->SetActive(true);
    engine.GetScene().Destroy(chain.links.front());
    EXPECT_EQ(engine.GetScene().LiveObjectCount(), 0u);
    engine.Step(kStep);
}

TEST(NestedScenePasses, ReuseTheirWorkingListsOnceWarm) {
    SKIP_UNLESS_COUNTING();
    Engine engine;
    Scene& scene = engine.GetScene();
    {
        Chain warm(scene);
        warm.links.front()->SetActive(true);
        warm.HideAll();
        scene.Destroy(warm.links.front());
        engine.Step(kStep);
    }
    Chain chain(scene);
    chain.links.front()->SetActive(true);
    chain.HideAll();
    engine.Step(kStep);

    ArmedAllocationCount showing;
    chain.links.front()->SetActive(true);
    chain.HideAll();
    EXPECT_EQ(showing.Count(), 0u) << "showing and hiding nested";

    ArmedAllocationCount destroying;
    scene.Destroy(chain.links.front());
    EXPECT_EQ(destroying.Count(), 0u) << "destroying nested";
    EXPECT_EQ(scene.LiveObjectCount(), 0u);
}

// ---- copies ----

TEST(SceneCopyAllocations, AreOnlyWhatTheCopyIsMadeOf) {
    SKIP_UNLESS_COUNTING();
    RegisterEngineComponents();
    Engine engine;
    Scene& scene = engine.GetScene();
    // Short names and plain-data components: nothing in the copy needs memory of its own but the objects, the
    // components and the lists holding them.
    SceneObject* source = scene.CreateObject("Spark");
    source->AddComponent<SpriteRenderer>();
    source->AddComponent<ScaleTween>();
    source->AddComponent<PositionTween>();
    for (const char* name : {"Glow", "Smoke"}) {
        scene.CreateObject(name, source)->AddComponent<SpriteRenderer>();
    }
    source->SetActive(false);
    scene.Destroy(scene.Copy(*source, {}, {}));
    engine.Step(kStep);

    ArmedAllocationCount armed;
    SceneObject* copy = scene.Copy(*source, {10.0f, 20.0f, 0.0f}, {});
    copy->SetActive(true);
    const uint64_t allocations = armed.Count();

    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Children().size(), 2u);
    ASSERT_TRUE(copy->GetComponent<ScaleTween>()->IsCreated());
    constexpr uint64_t kObjects = 3;
    constexpr uint64_t kComponents = 5;
    constexpr uint64_t kComponentLists = 3;
    constexpr uint64_t kChildLists = 1;
    EXPECT_EQ(allocations, kObjects + kComponents + kComponentLists + kChildLists);
}

// ---- requests that nobody traces ----

struct UntracedCase {
    const char* name;
    void (*request)(Engine&);
};

void PrintTo(const UntracedCase& c, std::ostream* os) {
    *os << c.name;
}

// Texts longer than a short string's own buffer, so that building them anywhere would show.
const UntracedCase kUntraced[] = {
    {"AdNetwork", [](Engine& e) { e.GetAds().Initialize("an application identifier longer than a short string"); }},
    {"RewardedVideo", [](Engine& e) { e.GetAds().RewardBasedVideo().Show(); }},
    {"VideoReady", [](Engine& e) { (void)e.GetVideoAds().IsReady("a placement with a long name to look up"); }},
    {"Score", [](Engine& e) { e.GetLeaderboard().SubmitScore("the board of the highest scores", 123456); }},
    {"OpenUrl", [](Engine& e) { e.GetDevice().OpenUrl("https://example.invalid/snowlane/rate-us"); }},
    {"Screenshot", [](Engine& e) { e.GetDevice().CaptureScreen("a screenshot with a long name.png"); }},
    {"EventWithoutActiveCheck",
     [](Engine& e) {
         auto ev = e.GetTrace().Begin("custom");
         ev.W().Field("text", "a value written without asking whether anyone listens");
     }},
};

class UntracedRequest : public ::testing::TestWithParam<UntracedCase> {};

// Allocates nothing once warm.
TEST_P(UntracedRequest, AllocatesNothing) {
    SKIP_UNLESS_COUNTING();
    Engine engine;
    GetParam().request(engine);
    ArmedAllocationCount armed;
    for (int i = 0; i < 1000; ++i) {
        GetParam().request(engine);
    }
    EXPECT_EQ(armed.Count(), 0u) << "1,000 requests without a trace sink";
}

INSTANTIATE_TEST_SUITE_P(, UntracedRequest, ::testing::ValuesIn(kUntraced),
                         [](const ::testing::TestParamInfo<UntracedCase>& p) { return p.param.name; });

} // namespace
} // namespace snow
