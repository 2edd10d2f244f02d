// A tint or a stretch that holds is made into a cached picture, so that drawing it is a plain blend; the picture
// must be the one that doing it at every draw gives.
//
// Tolerance: SDL's plain blend (the fast path baking buys) rounds a little differently from its tinted blend (which
// divides by 255 where the fast path shifts by 8), so a partly covered pixel may come out one or two steps off in a
// colour channel; nothing else may differ, and a copy only stretched must be the same to the pixel. The output's
// alpha byte is left out: the screen shows none (a saved frame is made opaque), and the two blends write it
// differently.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/sdl/offscreen_target.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/ui.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

constexpr int kMostChannelStep = 2;

struct Difference {
    size_t pixels = 0; ///< pixels whose colour differs at all
    int largest = 0;   ///< the largest step in any one channel
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Difference d;
    if (a.size() != b.size()) {
        d.pixels = a.size() + b.size();
        d.largest = 255;
        return d;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (((a[i] ^ b[i]) & 0xFFFFFFu) == 0) {
            continue;
        }
        ++d.pixels;
        for (int shift = 0; shift < 24; shift += 8) {
            const int ca = static_cast<int>((a[i] >> shift) & 0xFFu);
            const int cb = static_cast<int>((b[i] >> shift) & 0xFFu);
            d.largest = std::max(d.largest, std::abs(ca - cb));
        }
    }
    return d;
}

/// The frame as `draw` draws it with baked tints, and again with every tint applied when drawing; drawn baked once
/// more, it must be the first picture again.
template <class Draw, class Pixels> Difference BakedAgainstTinted(SdlRenderer& renderer, Draw draw, Pixels pixels) {
    draw();
    const std::vector<uint32_t> baked = pixels();
    renderer.SetBakeCopies(false);
    draw();
    const std::vector<uint32_t> tinted = pixels();
    renderer.SetBakeCopies(true);
    draw();
    EXPECT_EQ(Compare(baked, pixels()).pixels, 0u) << "baked again, the same picture";
    return Compare(baked, tinted);
}

Difference BakedAgainstTinted(RenderedGame& g) {
    return BakedAgainstTinted(
        g.Pictures().Renderer(), [&] { g.Redraw(); }, [&] { return g.Screen(); });
}

/// Within the output pixels from (left, top), `width` x `height`; the whole screen by default.
Difference BakedAgainstTinted(OffscreenScene& s, int left = 0, int top = 0, int width = 720, int height = 1280) {
    const auto pixels = [&] {
        std::vector<uint32_t> out;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                out.push_back(s.Pictures().Target().PixelAt(x, y));
            }
        }
        return out;
    };
    return BakedAgainstTinted(
        s.Pictures().Renderer(), [&] { s.Scene().Step(1, 0.0f); }, pixels);
}

// Texts in a colour, outlined, half faded, and one whose colour is on its way somewhere, over a picture and the sky.
TEST(BakedTints, TextsInEveryStateAreDrawnAsWithTintedDraws) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "half"]}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "Back", "size": [720, 500], "components": [{"type": "Image", "sprite": "half"}]},
        {"name": "Coloured", "position": [0, 200], "size": [600, 80],
         "components": [{"type": "Text", "text": "Coloured 123", "fontSize": 60, "color": "#e8453c"}]},
        {"name": "Outlined", "position": [0, 0], "size": [600, 80],
         "components": [{"type": "Text", "text": "Outlined 456", "fontSize": 60, "bold": true, "color": "#ffd23f",
                         "outlineColor": "#a3261f"}]},
        {"name": "Faded", "position": [0, -200], "size": [600, 80],
         "components": [{"type": "Text", "text": "Faded 789", "fontSize": 60, "color": "#35597acc",
                         "outlineColor": "#ffffff"}]},
        {"name": "Changing", "position": [0, -400], "size": [600, 80],
         "components": [{"type": "Text", "text": "Changing", "fontSize": 60, "color": "#1d3b5a"}]}
    ]})"));
    s.Scene().Get<Text>("Faded")->CrossFadeAlpha(0.5f, 0.0f, true);
    Text* changing = s.Scene().Get<Text>("Changing");
    for (int frame = 0; frame < 40; ++frame) {
        if (frame >= 5 && frame < 15) {
            changing->color = {0.1f * static_cast<float>(frame - 5), 0.5f, 0.2f, 1.0f}; // a colour tween
        }
        s.Step();
        if (frame % 4 != 0) {
            continue;
        }
        const Difference d = BakedAgainstTinted(s);
        EXPECT_GT(d.pixels, 0u) << "frame " << frame << ": the texts were drawn the same way both times";
        EXPECT_LE(d.largest, kMostChannelStep) << "frame " << frame;
    }
}

// A translucent picture and one stretched to another shape than its own are drawn from copies once that holds; a
// fading picture is tinted as it is drawn; copies of what is no longer drawn are let go.
TEST(BakedTints, PicturesThatHoldAreDrawnFromCopies) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "half"]}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "Back", "size": [720, 500], "components": [{"type": "Image", "sprite": "red"}]},
        {"name": "Glass", "position": [0, 100], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "half", "color": "#80ff40b0"}]},
        {"name": "Plate", "position": [0, 0], "size": [301, 43],
         "components": [{"type": "Image", "sprite": "half"}]},
        {"name": "Fading", "position": [0, -100], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "half", "color": "#ffffffcc"}]}
    ]})"));
    s.Scene().Get<Image>("Fading")->CrossFadeAlpha(0.0f, 5.0f, true);
    const SdlRenderer& renderer = s.Pictures().Renderer();
    s.Step(40);
    EXPECT_EQ(renderer.Copies().PicturesKept(), 1u) << "the glass; the plate may yet be made at its drawn size";
    s.Step(30);
    EXPECT_EQ(renderer.Copies().PicturesKept(), 2u) << "the glass and the plate, not the fading picture";
    const Difference d = BakedAgainstTinted(s);
    EXPECT_GT(d.pixels, 0u);
    EXPECT_LE(d.largest, kMostChannelStep);
    // SDL's own stretch made once, then its plain blend, is what it does at every scaled draw: the same pixels.
    EXPECT_EQ(BakedAgainstTinted(s, 360 - 151, 640 - 22, 302, 44).pixels, 0u) << "the plate";
    s.Scene().Find("Glass")->SetActive(false);
    s.Step(200);
    EXPECT_EQ(renderer.Copies().PicturesKept(), 1u) << "the hidden glass's copy is let go";
}

// A turned picture that holds its turn, size and tint is drawn from a copy that holds it turned, also while it moves
// (the software renderer turns at whole pixels, so one copy serves it wherever it stands), and looks as the turn
// done at every draw: to the step of the blend's rounding at its soft edges.
TEST(BakedTints, HeldTurnsAreCopiesWhereverTheyMove) {
    struct Case {
        const char* name;
        const char* color;
        float angle;
        float step; ///< pixels moved across each frame
    };
    for (const Case c : {Case{"still", "#ffffffff", 30.0f, 0.0f}, Case{"tinted", "#80ff40b0", -10.0f, 0.0f},
                         Case{"moving", "#ffffffff", 10.0f, 0.75f}}) {
        OffscreenScene s;
        ASSERT_TRUE(s.MustLoad(std::string(R"({"assets": {"sprites": ["red", "half"]}, "objects": [
            {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
            {"name": "Back", "size": [720, 500], "components": [{"type": "Image", "sprite": "red"}]},
            {"name": "Wreck", "position": [0.3, 100.6], "size": [160, 240], "rotation": [0, 0, )") +
                               std::to_string(c.angle) + R"(],
             "components": [{"type": "Image", "sprite": "half", "color": ")" + c.color + R"("}]}]})"));
        SceneObject* wreck = s.Scene().Find("Wreck");
        const SdlRenderer& renderer = s.Pictures().Renderer();
        for (int frame = 0; frame < 40; ++frame) {
            const Vec3 p = wreck->LocalPosition();
            wreck->SetLocalPosition({p.x + c.step, p.y, p.z});
            s.Step();
        }
        EXPECT_EQ(renderer.Copies().PicturesKept(), 1u) << c.name;
        const uint64_t made = renderer.Copies().CopiesMade();
        for (int frame = 0; frame < 3; ++frame) {
            const Vec3 p = wreck->LocalPosition();
            wreck->SetLocalPosition({p.x + c.step, p.y, p.z});
            s.Step();
            const Difference d = BakedAgainstTinted(s);
            EXPECT_LE(d.largest, kMostChannelStep) << c.name << ", frame " << frame;
        }
        EXPECT_EQ(renderer.Copies().CopiesMade(), made) << c.name << ": the one copy served every frame";
    }
}

// A copy names the picture it was made from by a number that is never used again, not by its address: another
// picture let go (and one made later, perhaps at its address) leaves the copy alone.
TEST(BakedTints, ACopyOutlivesOtherPicturesBeingLetGo) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "half", "white"]}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "Glass", "position": [0, 100], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "half", "color": "#80ff40b0"}]},
        {"name": "Other", "position": [0, -300], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}
    ]})"));
    const SdlRenderer& renderer = s.Pictures().Renderer();
    TextureCache& textures = s.Pictures().Textures();
    s.Step(40);
    ASSERT_EQ(renderer.Copies().PicturesKept(), 1u);
    const uint64_t made = renderer.Copies().CopiesMade();
    const Sprite other = s.Scene().Get<Image>("Other")->sprite;
    s.Scene().Find("Other")->SetActive(false);
    s.Step(3700); // a small picture stays a minute's worth of frames after it was last drawn
    EXPECT_FALSE(textures.IsLoaded(other)) << "a picture not drawn for a while is let go";
    EXPECT_EQ(renderer.Copies().PicturesKept(), 1u);
    EXPECT_EQ(renderer.Copies().CopiesMade(), made) << "the glass's copy was kept all along";
    s.Scene().Find("Other")->SetActive(true);
    s.Step();
    EXPECT_LE(BakedAgainstTinted(s).largest, kMostChannelStep) << "the glass's copy still looks as it did";
}

TEST(BakedTints, TheTitleIsDrawnAsWithTintedDraws) {
    RenderedGame g(/*autoplay=*/false, /*online=*/true);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(1.5);
    const Difference d = BakedAgainstTinted(g);
    EXPECT_LE(d.largest, kMostChannelStep);
}

TEST(BakedTints, ARunFrameIsDrawnAsWithTintedDraws) {
    RenderedGame g(/*autoplay=*/true, /*online=*/true);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(8.0);
    for (int frame = 0; frame < 3; ++frame) {
        g.Session().Frame();
        EXPECT_GE(g.Pictures().Renderer().Copies().PicturesKept(), 3u)
            << "the translucent ghost and the HUD's plates, stretched";
        const Difference d = BakedAgainstTinted(g);
        EXPECT_LE(d.largest, kMostChannelStep) << "frame " << frame;
    }
}

} // namespace
} // namespace snow::test
