// Typed texts as pictures: the first frame in which a typed text is drawn shows its first character, never the
// whole text that is about to be typed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/case_name.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

struct TypedCase {
    std::string name;
    std::string text;                           ///< the typed text's path
    double typedAfter;                          ///< seconds until the whole text is typed
    std::function<void(GameSession&)> reach;    ///< brings the game to where the text is about to show
};

class TypedTextPictures : public testing::TestWithParam<TypedCase> {};

/// Pixels of the text's rectangle that its letters change: the frame as drawn against the frame redrawn with the
/// letters made clear (a redraw runs the steps of a frame, so the text itself stays as it is).
size_t Ink(RenderedGame& g, Text& text) {
    const std::vector<uint32_t> drawn = g.Region(text.Object());
    const Color colour = text.color;
    const Color outline = text.outlineColor;
    text.color.a = 0.0f;
    text.outlineColor.a = 0.0f;
    g.Redraw();
    const std::vector<uint32_t> bare = g.Region(text.Object());
    text.color = colour;
    text.outlineColor = outline;
    g.Redraw();
    size_t ink = 0;
    for (size_t i = 0; i < drawn.size() && i < bare.size(); ++i) {
        ink += drawn[i] != bare[i] ? 1 : 0;
    }
    return ink;
}

// The first drawn frame shows the first character.
TEST_P(TypedTextPictures, FirstFrameIsTyped) {
    const TypedCase& c = GetParam();
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    c.reach(g.Session());
    SceneObject* o = nullptr;
    // Checked after each frame, so that the frame in which it first shows has been drawn.
    for (int frame = 0; frame < 2400; ++frame) {
        g.Session().RunFrames(1);
        o = g.Find(c.text);
        if (o && o->ActiveInHierarchy()) {
            break;
        }
    }
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << c.text << " never shows";
    Text* text = o->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    g.Keep("typed-" + c.name + "-first-frame");
    const std::string first = text->Value();
    const size_t firstInk = Ink(g, *text);
    g.Session().RunSeconds(c.typedAfter);
    g.Redraw();
    g.Keep("typed-" + c.name + "-typed");
    const size_t typedInk = Ink(g, *text);
    EXPECT_EQ(first.size(), 1u) << "\"" << first << "\" of \"" << text->Value() << "\"";
    ASSERT_GT(typedInk, 500u) << "the typed text is drawn";
    EXPECT_LT(firstInk * 6, typedInk) << "the first frame drew " << firstInk << " pixels of letters, the typed text "
                                      << typedInk;
}

INSTANTIATE_TEST_SUITE_P(
    , TypedTextPictures,
    testing::Values(TypedCase{"GameOverQuote", "Root/RunScreen/GameOverPopUp/Quote", 6.0,
                              [](GameSession& s) {
                                  ASSERT_TRUE(s.Call("MenuManager", "PushMenu", "MainMenuScene", true));
                                  s.RunSeconds(3.0);
                                  ASSERT_TRUE(s.Call("ShipCollision", "Dead", "", false));
                              }},
                    TypedCase{"CinematicOpeningLine", "Root/CinematicScreen/text/Line1", 3.5,
                              [](GameSession& s) {
                                  // A tap pushes the screen in the buttons' phase, after the first-frame steps.
                                  ASSERT_TRUE(s.Click("Root/TitleScreen/PlayButton"));
                              }},
                    TypedCase{"CinematicSecondPageLine", "Root/CinematicScreen/textTwo/Line1", 3.5,
                              [](GameSession& s) {
                                  ASSERT_TRUE(s.Call("MenuManager", "PushMenu", "Cinimatics", true));
                              }}),
    [](const auto& p) { return p.param.name; });

} // namespace
} // namespace snow::test
