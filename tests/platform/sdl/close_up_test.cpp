// A camera close-up on the software renderer draws the world once as the camera at home sees it and stretches that
// one picture. It must show what stretching every picture on its own shows, keep what is drawn as the screen out
// of the stretch, and make no new picture while it draws.
//
// Tolerance against every picture stretched on its own: the composed frame is blended first and stretched after,
// the plain one stretches each picture and then blends it, and the stretched whole starts at a whole pixel of the
// home picture where a picture on its own lands on its own rounding. So the edges of pictures and glyphs differ by
// a soft pixel or two: a few pixels of the screen may differ much, and on average a pixel differs little. A picture
// shifted by a few pixels or zoomed by another factor differs far more (a shift of 6 pixels: 7 % of the pixels far
// off, 13 steps on average).

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/scene/scene_object.h"
#include "platform/sdl/allocation_ledger.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui.h"
#include "support/rendered_game.h"
#include "visual/extension_methods.h"

namespace snow::test {
namespace {

struct Likeness {
    double farShare = 0.0; ///< of the pixels, those off by more than a quarter of a channel's range
    double meanStep = 0.0; ///< the largest channel step of a pixel, on average
};

Likeness Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Likeness l;
    if (a.size() != b.size() || a.empty()) {
        l.farShare = 1.0;
        l.meanStep = 255.0;
        return l;
    }
    size_t far = 0;
    double steps = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        int largest = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 0xFFu) -
                                                 static_cast<int>((b[i] >> shift) & 0xFFu)));
        }
        far += largest > 64 ? 1 : 0;
        steps += largest;
    }
    l.farShare = static_cast<double>(far) / static_cast<double>(a.size());
    l.meanStep = steps / static_cast<double>(a.size());
    return l;
}

/// Counts the allocations SDL and its libraries make on this thread while it lives.
class SdlAllocations {
public:
    SdlAllocations() {
        AllocationLedger::Install(); // once for good, so that it stays beneath this counter
        SDL_GetMemoryFunctions(&s_malloc, &s_calloc, &s_realloc, &s_free);
        s_thread = std::this_thread::get_id();
        s_count = 0;
        SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, s_free);
    }
    ~SdlAllocations() { SDL_SetMemoryFunctions(s_malloc, s_calloc, s_realloc, s_free); }
    SdlAllocations(const SdlAllocations&) = delete;
    SdlAllocations& operator=(const SdlAllocations&) = delete;

    [[nodiscard]] uint64_t Count() const { return s_count; }

private:
    static void Note() {
        if (std::this_thread::get_id() == s_thread) {
            ++s_count;
        }
    }
    static void* SDLCALL Malloc(size_t size) {
        Note();
        return s_malloc(size);
    }
    static void* SDLCALL Calloc(size_t n, size_t size) {
        Note();
        return s_calloc(n, size);
    }
    static void* SDLCALL Realloc(void* p, size_t size) {
        Note();
        return s_realloc(p, size);
    }

    static inline SDL_malloc_func s_malloc = nullptr;
    static inline SDL_calloc_func s_calloc = nullptr;
    static inline SDL_realloc_func s_realloc = nullptr;
    static inline SDL_free_func s_free = nullptr;
    static inline std::thread::id s_thread;
    static inline uint64_t s_count = 0;
};

/// Starts a run and crashes it five seconds in: the camera goes to the wreck.
void Crash(RenderedGame& g) {
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(5.0);
    ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false));
}

TEST(CloseUps, TheCrashCloseUpComposedLooksLikeEveryPictureStretched) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    SdlRenderer& renderer = g.Pictures().Renderer();
    Crash(g);
    // On its way in, and at rest on the wreck. A frame of no time moves the camera by the step the last one took,
    // and then no further: both pictures are drawn after one. On the way, the stretched whole shows the part of
    // the home picture nearest whole pixels, up to half a pixel off the camera's own: it may look that much
    // shifted, which the detailed edges of the scene show as a larger difference than at rest.
    struct Moment {
        double after; ///< seconds since the last moment
        double farShare;
        double meanStep;
    };
    for (const Moment m : {Moment{0.3, 0.02, 5.0}, Moment{0.5, 0.01, 2.0}, Moment{0.5, 0.005, 1.0}}) {
        const double after = m.after;
        g.Session().RunSeconds(after);
        g.Redraw();
        ASSERT_TRUE(renderer.ComposedCloseUp()) << after;
        const std::vector<uint32_t> composed = g.Screen();
        renderer.SetComposeCloseUps(false);
        g.Redraw();
        EXPECT_FALSE(renderer.ComposedCloseUp());
        const std::vector<uint32_t> plain = g.Screen();
        renderer.SetComposeCloseUps(true);
        const Likeness l = Compare(composed, plain);
        EXPECT_LT(l.farShare, m.farShare) << after;
        EXPECT_LT(l.meanStep, m.meanStep) << after;
    }
    g.Keep("close-up-composed");
}

// As the camera closes in on the wreck at the bottom, its shake shows a few units past the home view's edge for
// a dozen frames of every crash. Those frames are composed too (the strip past the edge shows the background, as
// the world's pictures stop at the screen's edge), and look like every picture stretched on its own.
TEST(CloseUps, AShakePastTheHomeViewsEdgeIsComposedToo) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    SdlRenderer& renderer = g.Pictures().Renderer();
    Engine& engine = g.Session().GetEngine();
    Crash(g);
    // The shake moves the camera at every step, one of no time too: both pictures are drawn from the same step.
    const auto draw = [&](bool compose) {
        renderer.SetComposeCloseUps(compose);
        renderer.DrawFrame(engine);
        SDL_RenderFlush(g.Pictures().Target().Renderer());
        return g.Screen();
    };
    // The crash's own step leaves the camera at home; it closes in from the next one on.
    g.Session().Frame();
    for (int frame = 1; frame <= 60; ++frame) {
        g.Session().Frame();
        g.Pictures().Textures().FinishResizes();
        const std::vector<uint32_t> composed = draw(true);
        EXPECT_TRUE(renderer.ComposedCloseUp()) << "frame " << frame;
        const std::vector<uint32_t> plain = draw(false);
        renderer.SetComposeCloseUps(true);
        const Likeness l = Compare(composed, plain);
        // As on the way in, with the edge of the stretched part rounded to a whole pixel too (a shift of a few pixels
        // gives far more: see the top of the file).
        EXPECT_LT(l.farShare, 0.02) << "frame " << frame;
        EXPECT_LT(l.meanStep, 6.0) << "frame " << frame;
    }
}

// The home picture composed on the output by our rows and copied out is the one SDL composes in a render target.
TEST(CloseUps, TheComposedCloseUpIsSdlsWithOurRows) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    SdlRenderer& renderer = g.Pictures().Renderer();
    Crash(g);
    for (const double after : {0.3, 0.5, 0.5}) {
        g.Session().RunSeconds(after);
        g.Redraw();
        ASSERT_TRUE(renderer.ComposedCloseUp()) << after;
        EXPECT_GT(renderer.DirectOps(), 0u) << after;
        const std::vector<uint32_t> ours = g.Screen();
        renderer.SetDrawDirectly(false);
        g.Redraw();
        ASSERT_TRUE(renderer.ComposedCloseUp()) << after;
        const std::vector<uint32_t> bySdl = g.Screen();
        renderer.SetDrawDirectly(true);
        size_t differing = 0;
        for (size_t i = 0; i < ours.size() && i < bySdl.size(); ++i) {
            differing += ours[i] != bySdl[i] ? 1 : 0;
        }
        EXPECT_EQ(ours.size(), bySdl.size());
        EXPECT_EQ(differing, 0u) << after;
    }
}

TEST(CloseUps, AComposedCloseUpMakesNoPictureOfItsOwn) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "white", "half"]}, "objects": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "World", "components": [{"type": "Canvas"}], "children": [
            {"name": "Square", "position": [100, 0], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]},
            {"name": "Wide", "position": [0, 150], "size": [160, 60], "components": [{"type": "Image", "sprite": "white"}]},
            {"name": "Turned", "position": [150, -100], "rotation": [0, 0, 30], "size": [80, 80],
             "components": [{"type": "Image", "sprite": "half"}]}]}]})"));
    s.Step();
    SdlRenderer& renderer = s.Pictures().Renderer();
    ExtensionMethods::ZoomIn(*s.Scene().Get<Camera>("Cam"), {1, 0, 0}, 3.2f);
    s.Scene().RunSeconds(2.5); // there, and every draw held long enough to be copied where it is worth it
    ASSERT_TRUE(renderer.ComposedCloseUp());
    {
        const SdlAllocations count;
        s.Step(5);
        EXPECT_EQ(count.Count(), 0u) << "the composed close-up";
    }
    // Without the copies, the turned picture is turned into a new one at every draw: the count sees SDL's own.
    renderer.SetBakeCopies(false);
    s.Step();
    const SdlAllocations count;
    s.Step();
    EXPECT_GT(count.Count(), 0u) << "a turned draw";
    renderer.SetBakeCopies(true);
}

const Rgb kRed{255, 0, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kSky{16, 32, 48};

TEST(CloseUps, WhatIsDrawnAsTheScreenIsNotZoomedAboveTheWorldOrBelowIt) {
    for (int backOrder : {-1, 10}) {
        OffscreenScene s;
        ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "white"]}, "objects": [
            {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "background": "#102030"}]},
            {"name": "World", "components": [{"type": "Canvas"}], "children": [
                {"name": "Square", "position": [100, 0], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}]},
            {"name": "Badge", "components": [{"type": "Canvas", "sortingOrder": )" + std::to_string(backOrder) + R"(}],
             "children": [{"name": "B", "position": [0, -300], "size": [100, 100], "components": [{"type": "Image", "sprite": "white"}]}]}]})"));
        s.Step();
        ExtensionMethods::ZoomIn(*s.Scene().Get<Camera>("Cam"), {1, 0, 0}, 3.2f);
        s.Scene().Find("Badge")->GetComponent<Canvas>()->renderMode = CanvasRenderMode::ScreenSpace;
        s.Scene().RunSeconds(1.4);
        s.Keep(backOrder < 0 ? "badge-below" : "badge-above");
        // Composed only where the world lies at the bottom; the picture is the same either way.
        EXPECT_EQ(s.Pictures().Renderer().ComposedCloseUp(), backOrder > 0);
        for (Vec2 inside : {Vec2{0, 0}, Vec2{-90, 90}, Vec2{90, -90}}) {
            EXPECT_EQ(s.At(inside), kRed) << backOrder << ": " << inside.x << ", " << inside.y;
        }
        for (Vec2 outside : {Vec2{-110, 0}, Vec2{110, 0}, Vec2{0, 110}}) {
            EXPECT_EQ(s.At(outside), kSky) << backOrder << ": " << outside.x << ", " << outside.y;
        }
        for (Vec2 badge : {Vec2{-40, -260}, Vec2{40, -340}}) {
            EXPECT_EQ(s.At(badge), kWhite) << backOrder << ": " << badge.x << ", " << badge.y;
        }
        EXPECT_EQ(s.At({0, -360}), kSky) << backOrder << ": the badge at its own size";
    }
}

} // namespace
} // namespace snow::test
