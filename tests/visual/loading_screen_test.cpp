#include <string>

#include <gtest/gtest.h>

#include "game_components.h"
#include "game_session.h"
#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"
#include "visual/loading_screen.h"

namespace snow::test {
namespace {

// A button under a loading panel that covers the screen.
constexpr const char* kCovered = R"({"objects": [
    {"name": "R", "components": [{"type": "StepRecorder"}]},
    {"name": "Under", "size": [720, 1280], "components": [{"type": "Canvas"}], "children": [
      {"name": "Button", "size": [200, 100], "components": [{"type": "Image"},
        {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]}]},
    {"name": "Loading", "size": [720, 1280], "components": [{"type": "Canvas", "sortingOrder": 10},
      {"type": "Image", "color": "#d9edff"},
      {"type": "LoadingScreen", "bar": "./Fill", "label": "./Label", "minimumSeconds": 0.5)";

class Loading : public testing::Test {
protected:
    void Load(const std::string& fields) {
        ASSERT_TRUE(s.MustLoad(kCovered + fields + R"(}], "children": [
          {"name": "Fill", "size": [480, 28], "components": [{"type": "Image", "raycastTarget": false}]},
          {"name": "Label", "size": [400, 40], "components": [{"type": "Text"}]}]}]})"));
    }
    LoadProgress& Progress() { return s.GetEngine().GetLoadProgress(); }
    float Fill() { return s.Get<Image>("Loading/Fill")->fillAmount; }
    std::string Label() { return s.Get<Text>("Loading/Label")->Value(); }
    HeadlessScene s;
};

// The bar and the label follow the progress and the label changes only with its number.
TEST_F(Loading, BarAndLabelFollowTheProgress) {
    Progress() = {0, 8};
    Load("");
    s.Step();
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_EQ(Label(), "Loading 0%");
    Progress().done = 3;
    s.Step();
    EXPECT_FLOAT_EQ(Fill(), 0.375f);
    EXPECT_EQ(Label(), "Loading 37%");
    const uint32_t version = s.Get<Text>("Loading/Label")->Version();
    s.Step(5);
    EXPECT_EQ(s.Get<Text>("Loading/Label")->Version(), version) << "the same number makes no new text";
    Progress().done = 8;
    s.Step();
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_EQ(Label(), "Loading 100%");
}

// Covers what is below until it is done and has been up its least time even with time held.
TEST_F(Loading, CoversUntilDoneAndUpItsLeastTime) {
    Progress() = {0, 2};
    Load("");
    Time::SetScale(0.0f); // its least time is real time: a held game does not keep it up
    s.RunSeconds(0.2);
    s.TapObject("Under/Button");
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0) << "nothing below takes a tap while it is up";
    Progress().done = 2;
    s.RunSeconds(0.2);
    EXPECT_TRUE(s.Get<LoadingScreen>("Loading")->Object().ActiveSelf()) << "loaded, but up for 0.4 s of 0.5 s";
    s.RunSeconds(0.15);
    EXPECT_FALSE(s.Get<LoadingScreen>("Loading")->Object().ActiveSelf());
    Time::SetScale(1.0f);
    s.TapObject("Under/Button");
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
}

// Nothing to load is done at once and a next scene is asked for once.
TEST_F(Loading, NothingToLoadIsDoneAtOnce) {
    Load(R"(, "minimumSeconds": 0, "nextScene": "scene")");
    s.Step();
    EXPECT_TRUE(s.Get<LoadingScreen>("Loading")->Done());
    EXPECT_EQ(s.GetEngine().TakeSceneLoadRequest(), "scene");
    EXPECT_TRUE(s.Get<LoadingScreen>("Loading")->Object().ActiveSelf()) << "the next scene replaces it";
    s.Step(3);
    EXPECT_EQ(s.GetEngine().TakeSceneLoadRequest(), "");
}

// The game's own loading scene, drawn with the desktop backend's code: the bar fills from the left.
TEST(LoadingScene, TheGamesLoadingScreenFillsItsBarFromTheLeft) {
    RegisterGameComponents();
    const std::string assets = DefaultAssetsDir();
    EngineConfig config;
    config.assetsDir = assets;
    Engine engine(config);
    const SceneLoadResult loaded = LoadScene(engine, assets + "/loading.json");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    OffscreenRenderer pictures(engine, assets + "/sprites");
    ASSERT_TRUE(pictures.Ok());
    pictures.Attach();
    // The fill spans x from -240 to 240 at y = -200 in virtual units, which are pixels here.
    auto at = [&](float x) {
        uint8_t rgb[3] = {};
        EXPECT_TRUE(pictures.Renderer().ReadRgb(static_cast<int>(360 + x), 640 + 200, 1, 1, rgb, 3));
        return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    };
    engine.GetLoadProgress() = {0, 4};
    engine.Step(1.0f / 60.0f);
    const int empty = at(-200);
    EXPECT_EQ(at(200), empty);
    engine.GetLoadProgress().done = 2;
    engine.Step(1.0f / 60.0f);
    EXPECT_NE(at(-200), empty);
    EXPECT_NE(at(-20), empty);
    EXPECT_EQ(at(20), empty);
    EXPECT_EQ(at(200), empty);
    engine.GetLoadProgress().done = 4;
    engine.Step(1.0f / 60.0f);
    EXPECT_NE(at(200), empty);
    EXPECT_TRUE(engine.GetScene().FindFirst<LoadingScreen>()->Done());
}

} // namespace
} // namespace snow::test
