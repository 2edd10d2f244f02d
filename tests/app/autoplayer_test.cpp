#include <gtest/gtest.h>

#include "autoplayer.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

// The bot starts a run from the title as a player would, with the banner up over every screen: it taps Play, then
// skips the story instead of sitting through it.
TEST(Autoplayer, SkipsTheStoryOnTheWayFromTheTitleToARun) {
    MemoryTraceSink sink;
    SessionConfig cfg;
    cfg.trace = &sink;
    cfg.autoplay = true;
    cfg.online = true;
    GameSession session(cfg);
    ASSERT_TRUE(session.Load()) << session.LoadError();
    Scene& scene = session.GetEngine().GetScene();
    auto top = [] { return MenuManager::Instance()->NavigationStackPeek(); };

    double storyShown = -1.0;
    while (session.Now() < 20.0 && top() != GameState::MainMenuScene) {
        session.Frame();
        if (storyShown < 0.0 && top() == GameState::Cinimatics) {
            storyShown = session.Now();
        }
    }
    const SceneObject* banner = scene.FindPath("HouseAds/Banner");
    ASSERT_TRUE(banner && banner->ActiveInHierarchy()) << "the banner should stand over the screens";
    ASSERT_GE(storyShown, 0.0) << "the bot never left the title for the story";
    ASSERT_TRUE(top() == GameState::MainMenuScene) << "no run after 20 s";
    // The bot looks at a screen for under a second before it taps; the story alone runs about half a minute.
    EXPECT_LT(session.Now() - storyShown, 3.0);
    EXPECT_GE(session.GetAutoplayer()->Taps(), 2);
}

} // namespace
} // namespace snow::test
