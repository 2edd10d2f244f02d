// The real screens of the default scene, drawn headless with the desktop backend's drawing code. An object counts as
// drawn at its place when hiding it changes the picture inside its rectangle; a hidden object counts as not drawn
// when showing it changes the picture. Every picture is kept under the build's test-output folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_session.h"
#include "platform/scene_object.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/offscreen_target.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

class RenderedGame {
public:
    explicit RenderedGame(bool autoplay = false) {
        SessionConfig config;
        config.trace = &m_trace;
        config.seed = 3;
        config.autoplay = autoplay;
        m_session = std::make_unique<GameSession>(config);
        m_loaded = m_session->Load();
        Engine& e = m_session->GetEngine();
        m_pictures = std::make_unique<OffscreenRenderer>(e, e.Config().assetsDir + "/sprites", kWidth, kHeight);
        m_pictures->Attach();
    }

    [[nodiscard]] bool Ready() const { return m_loaded && m_pictures->Ok(); }
    GameSession& Session() { return *m_session; }
    SceneObject* Find(const std::string& path) { return m_session->GetEngine().GetScene().FindPath(path); }

    /// Draws the frame again without moving time.
    void Redraw() { m_session->Frame(0.0f); }

    /// The pixels inside an object's rectangle (its size times its world scale), row by row; the whole screen for
    /// an object without a size of its own (a group).
    std::vector<uint32_t> Region(const SceneObject& o) {
        const Vec3 p = o.Position();
        const Vec3 s = o.WorldScale();
        const bool group = o.Size().x <= 0.0f || o.Size().y <= 0.0f;
        const int w = group ? kWidth : static_cast<int>(o.Size().x * s.x);
        const int h = group ? kHeight : static_cast<int>(o.Size().y * s.y);
        const int left = group ? 0 : static_cast<int>(p.x) + kWidth / 2 - w / 2;
        const int top = group ? 0 : kHeight / 2 - static_cast<int>(p.y) - h / 2;
        std::vector<uint32_t> out;
        for (int y = std::max(top, 0); y < std::min(top + h, kHeight); ++y) {
            for (int x = std::max(left, 0); x < std::min(left + w, kWidth); ++x) {
                out.push_back(m_pictures->Target().PixelAt(x, y));
            }
        }
        return out;
    }

    /// How many pixels of the object's rectangle change when its active flag is flipped (and flipped back).
    size_t ChangedByToggling(SceneObject& o) {
        Redraw();
        const std::vector<uint32_t> before = Region(o);
        o.SetActive(!o.ActiveSelf());
        Redraw();
        const std::vector<uint32_t> after = Region(o);
        o.SetActive(!o.ActiveSelf());
        Redraw();
        size_t changed = 0;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            changed += before[i] != after[i] ? 1 : 0;
        }
        return changed;
    }

    /// Distinct colours on a coarse grid: a blank or one-colour frame has one or two.
    size_t DistinctColours() {
        std::vector<uint32_t> seen;
        for (int y = 0; y < kHeight; y += 16) {
            for (int x = 0; x < kWidth; x += 16) {
                uint32_t c = m_pictures->Target().PixelAt(x, y);
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                    seen.push_back(c);
                }
            }
        }
        return seen.size();
    }

    void Keep(const std::string& name) {
        const std::string dir = std::string(SNOWLANE_TEST_OUTPUT) + "/screens";
        std::filesystem::create_directories(dir);
        m_pictures->SaveShot(dir + "/" + name + ".png");
    }

private:
    MemoryTraceSink m_trace;
    std::unique_ptr<GameSession> m_session;
    std::unique_ptr<OffscreenRenderer> m_pictures;
    bool m_loaded = false;
};

/// Drawn where it stands: hiding it changes a good share of its rectangle.
void ExpectDrawn(RenderedGame& g, const std::string& path, double share = 0.05) {
    SceneObject* o = g.Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->ActiveInHierarchy()) << path << " should be on show";
    const size_t area = g.Region(*o).size();
    ASSERT_GT(area, 0u) << path << " lies off the screen";
    EXPECT_GT(static_cast<double>(g.ChangedByToggling(*o)), share * static_cast<double>(area))
        << path << " is not drawn at its place";
}

/// Hidden and not drawn: it is inactive, and showing it would change the picture.
void ExpectHiddenAndNotDrawn(RenderedGame& g, const std::string& path) {
    SceneObject* o = g.Find(path);
    ASSERT_NE(o, nullptr) << path;
    EXPECT_FALSE(o->ActiveInHierarchy()) << path << " should be hidden";
    EXPECT_GT(g.ChangedByToggling(*o), 100u) << path << " would show if it were not hidden";
}

TEST(RenderedScreens, TheTitleScreen) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(1.0);
    g.Keep("title");
    EXPECT_GT(g.DistinctColours(), 50u) << "not blank";
    for (const char* path : {"Root/TitleScreen/Logo", "Root/TitleScreen/Logo/Name", "Root/TitleScreen/PlayButton",
                             "Root/TitleScreen/StoreButton", "Root/TitleScreen/SettingsButton"}) {
        ExpectDrawn(g, path);
    }
    ExpectHiddenAndNotDrawn(g, "Root/TitleScreen/quitPopUp");
}

TEST(RenderedScreens, TheCinematicAtFifteenSeconds) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Click("Root/TitleScreen/PlayButton"));
    g.Session().RunSeconds(15.0);
    g.Keep("cinematic-15s");
    EXPECT_GT(g.DistinctColours(), 50u);
    ExpectDrawn(g, "Root/CinematicScreen/then");
    ExpectDrawn(g, "Root/CinematicScreen/pannelOne");
    ExpectHiddenAndNotDrawn(g, "Root/CinematicScreen/skipButton");
    ExpectHiddenAndNotDrawn(g, "Root/CinematicScreen/textTwo");
}

TEST(RenderedScreens, ARunAtTwentySeconds) {
    RenderedGame g(/*autoplay=*/true); // the bot keeps the vehicle alive, as a player would
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(20.0);
    g.Keep("run-20s");
    EXPECT_GT(g.DistinctColours(), 50u);
    ExpectDrawn(g, "Root/RunScreen/Lanes/Vehicles/Boat1");
    ExpectDrawn(g, "Root/RunScreen/HUD/Coins/Count", 0.02);
    ExpectDrawn(g, "Root/RunScreen/HUD/Distance", 0.02);
    ExpectDrawn(g, "Root/RunScreen/HUD/LaneLeft");
    ExpectHiddenAndNotDrawn(g, "Root/RunScreen/PauseMenu");
    ExpectHiddenAndNotDrawn(g, "Root/RunScreen/GameOverPopUp");
    // What is on its way down the lanes is drawn where it is.
    std::vector<SceneObject*> lane = g.Find("Root/RunScreen/Lanes/Hurdles")->Children();
    lane.push_back(g.Find("Root/RunScreen/Lanes/Fuel"));
    int onScreen = 0;
    for (SceneObject* o : lane) {
        const Vec3 p = o->Position();
        if (o->ActiveInHierarchy() && p.y < 560.0f && p.y > -560.0f) {
            ++onScreen;
            ExpectDrawn(g, o->Path());
        }
    }
    EXPECT_GT(onScreen, 0) << "something comes down the lanes at 20 s";
}

TEST(RenderedScreens, TheGameOverPanel) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(12.0);
    ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false));
    g.Session().RunSeconds(2.0);
    g.Keep("game-over");
    ASSERT_NE(g.Find("Root/RunScreen/GameOverPopUp"), nullptr);
    EXPECT_TRUE(g.Find("Root/RunScreen/GameOverPopUp")->ActiveInHierarchy());
    for (const char* path : {"Root/RunScreen/GameOverPopUp/Panel", "Root/RunScreen/GameOverPopUp/Score",
                             "Root/RunScreen/GameOverPopUp/Quote", "Root/RunScreen/GameOverPopUp/PlayButton",
                             "Root/RunScreen/GameOverPopUp/BackButton"}) {
        ExpectDrawn(g, path, 0.02);
    }
}

} // namespace
} // namespace snow::test
