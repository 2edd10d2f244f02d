// The pictures of the screen that comes next are made behind the frames before it, so that a change of screen
// never waits on its pictures: the story and the run after the title, the title and the run's own panels (game
// over) during a run, the store from the title, and the way back within a minute.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/texture_cache.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

/// Frames of `seconds` after which whatever was asked for ahead is in: the workers are waited for, as frames would
/// wait for them in the time a player spends on a screen.
void Settle(RenderedGame& g, double seconds) {
    g.Session().RunSeconds(seconds);
    g.Pictures().Textures().FinishBackgroundLoads();
}

TEST(PicturePrefetch, NoChangeOfScreenWaitsOnItsPictures) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    TextureCache& textures = g.Pictures().Textures();
    Settle(g, 0.5);
    struct Step {
        const char* what;
        const char* handler;
        const char* target;
        const char* state;
    };
    // What a player does, one screen after another; each is settled for a moment before the next.
    for (const Step step : {Step{"the story", "PushMenu", "MenuManager", "Cinimatics"},
                            Step{"the run", "PushMenu", "MenuManager", "MainMenuScene"},
                            Step{"game over", "Dead", "ShipCollision", ""},
                            Step{"back to the title", "PopMenuToState", "MenuManager", "StartScene"},
                            Step{"the store", "PushMenu", "MenuManager", "StoreScene"},
                            Step{"the title again", "PopMenuToState", "MenuManager", "StartScene"},
                            Step{"another run", "PushMenu", "MenuManager", "MainMenuScene"}}) {
        const uint64_t before = textures.DecodesWaitedFor();
        const std::string state = step.state;
        ASSERT_TRUE(g.Session().Call(step.target, step.handler, state, !state.empty())) << step.what;
        // The game-over panel comes up a second and a half after the crash.
        g.Session().RunSeconds(state.empty() ? 3.5 : 0.3);
        EXPECT_EQ(textures.DecodesWaitedFor(), before) << step.what << ": a frame waited on its pictures";
        Settle(g, 1.0);
    }
}

} // namespace
} // namespace snow::test
