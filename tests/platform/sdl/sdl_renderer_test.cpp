/*
 * Draws small JSON scenes offscreen and reads pixels back to check what the renderer shows. A
 * typical test loads a scene through WithCamera, steps a frame and samples points given in virtual
 * units, with the origin at the centre and y upwards; the screen spans 720 x 1280 of them. Text is
 * checked through its ink and through the texture cache's counters, since exact glyph pixels
 * depend on the font. Pixels show the last step, so a change to an object needs another step
 * before it is sampled. The remaining tests cover the letterbox arithmetic and the saving of a
 * frame.
 */
#include <SDL.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "offscreen_scene.h"
#include "platform/diagnostics/log.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/ui.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

constexpr Rgb kSky{16, 32, 48}; // the test camera's background, "#102030"
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// Builds a whole scene from a list of objects, with a camera placed first. The camera's entry ends
// in a comma, so `objects` must hold at least one object, and several must be separated by commas
// without surrounding brackets. The background written here has to match kSky, against which the
// tests compare empty places.
std::string WithCamera(const std::string& objects, const std::string& sprites = R"(["red", "white", "half", "tall"])") {
    return R"({"assets": {"sprites": )" + sprites + R"(}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
        )" +
           objects + "]}";
}

// Images land where they are and hidden ones do not.
TEST(SdlRendererDrawing, ImagesLandWhereTheyAre) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Shown", "position": [-200, 300], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]},
        {"name": "Hidden", "active": false, "position": [200, 300], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "red"}]},
        {"name": "Parent", "active": false, "children": [
            {"name": "Child", "position": [200, -300], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}]},
        {"name": "Plain", "position": [0, -100], "size": [100, 50], "components": [{"type": "Image", "color": "#00ff00"}]}
    )")));
    s.Step();
    s.Keep("frame");
    EXPECT_EQ(s.At({0, 500}), kSky) << "the camera's background fills the screen";
    EXPECT_EQ(s.At({-200, 300}), kRed);
    // The picture spans -250 to -150 across and 250 to 350 up. This point is 10 units inside its
    // corner, and the next one 10 units past its right edge.
    EXPECT_EQ(s.At({-160, 340}), kRed) << "stretched over the object's whole size";
    EXPECT_EQ(s.At({-140, 300}), kSky) << "and no further";
    EXPECT_EQ(s.At({200, 300}), kSky) << "an inactive object is not drawn";
    EXPECT_EQ(s.At({200, -300}), kSky) << "nor is the child of an inactive one";
    EXPECT_EQ(s.At({0, -100}), kGreen) << "an image without a sprite is a plain rectangle of its colour";
    // Plain is 50 high around -100, so it ends at -125 and this point lies below it.
    EXPECT_EQ(s.At({0, -140}), kSky);
    // Shown and Plain. Neither the background nor the inactive objects are counted.
    EXPECT_EQ(s.Pictures().Renderer().ItemsDrawn(), 2u);

    s.Scene().Find("Hidden")->SetActive(true);
    s.Scene().Find("Shown")->SetActive(false);
    s.Step();
    EXPECT_EQ(s.At({200, 300}), kRed) << "shown again, drawn again";
    EXPECT_EQ(s.At({-200, 300}), kSky) << "hidden since the last frame";
}

// The screen reaches 360 to each side and 640 up and down. Right begins at 420 - 50 = 370 and
// Above at 700 - 50 = 650, so both lie 10 units outside and must not be counted as drawn.
TEST(SdlRendererDrawing, LeavesOutWhatLiesWhollyOffTheScreen) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Right", "position": [420, 0], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]},
        {"name": "Above", "position": [0, 700], "size": [100, 100], "components": [{"type": "Image", "color": "#00ff00"}]},
        {"name": "Turned", "position": [0, 0], "rotation": [0, 0, 45], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "red"}]},
        {"name": "Corner", "position": [-400, -400], "rotation": [0, 0, 45], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "red"}]}
    )")));
    s.Step();
    EXPECT_EQ(s.Pictures().Renderer().ItemsDrawn(), 2u) << "the turned ones: one whole, one reaching over the edge";
    EXPECT_EQ(s.At({-355, -400}), kRed) << "the corner of a turned square whose centre is off the screen";
    // Half the diagonal of a 100-unit square is about 70.7, so 65 is inside the turned square
    // though its straight side would end at 50.
    EXPECT_EQ(s.At({0, 65}), kRed) << "a turned square reaches further than its side";
    // Moved onto the screen, they are drawn again.
    s.Scene().Find("Right")->SetLocalPosition({300, 0, 0});
    // Above now spans 550 to 650 and still sticks out by 10 units. An object that is partly on the
    // screen has to be drawn.
    s.Scene().Find("Above")->SetLocalPosition({0, 600, 0});
    s.Step();
    EXPECT_EQ(s.Pictures().Renderer().ItemsDrawn(), 4u);
    EXPECT_EQ(s.At({300, 0}), kRed);
    EXPECT_EQ(s.At({0, 600}), kGreen);
}

// Two pictures that both cover the centre, where the one drawn last shows. The single sampled
// pixel thus tells the drawing order.
struct OrderCase {
    const char* name;
    const char* objects; ///< two overlapping pictures at the centre
    Rgb top;
};

class SdlRendererOrder : public testing::TestWithParam<OrderCase> {};

// Follows the engine draw list.
TEST_P(SdlRendererOrder, DrawList) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(GetParam().objects)));
    s.Step();
    EXPECT_EQ(s.At({0, 0}), GetParam().top);
}

// The canvas case lists the higher sortingOrder first, so drawing in hierarchy order alone would
// end in blue instead of red. The two sprite cases differ just in the sprite's order, 3 or 1
// against the canvas's 2, which moves it from above the picture to below it.
INSTANTIATE_TEST_SUITE_P(, SdlRendererOrder,
                         testing::Values(OrderCase{"LaterSiblingOnTop", R"(
            {"name": "A", "size": [100, 100], "components": [{"type": "Image", "color": "#ff0000"}]},
            {"name": "B", "size": [100, 100], "components": [{"type": "Image", "color": "#0000ff"}]})",
                                                   kBlue},
                                         OrderCase{"ChildOverParent", R"(
            {"name": "A", "size": [100, 100], "components": [{"type": "Image", "color": "#0000ff"}], "children": [
                {"name": "C", "size": [100, 100], "components": [{"type": "Image", "color": "#ff0000"}]}]})",
                                                   kRed},
                                         OrderCase{"CanvasOrderBeatsHierarchy", R"(
            {"name": "Front", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
                {"name": "A", "size": [100, 100], "components": [{"type": "Image", "color": "#ff0000"}]}]},
            {"name": "Back", "components": [{"type": "Canvas", "sortingOrder": 0}], "children": [
                {"name": "B", "size": [100, 100], "components": [{"type": "Image", "color": "#0000ff"}]}]})",
                                                   kRed},
                                         OrderCase{"SpriteRendererAboveTheCanvas", R"(
            {"name": "S", "components": [{"type": "SpriteRenderer", "sprite": "red", "sortingOrder": 3}]},
            {"name": "Ui", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
                {"name": "B", "size": [100, 100], "components": [{"type": "Image", "color": "#0000ff"}]}]})",
                                                   kRed},
                                         OrderCase{"SpriteRendererBelowTheCanvas", R"(
            {"name": "S", "components": [{"type": "SpriteRenderer", "sprite": "red", "sortingOrder": 1}]},
            {"name": "Ui", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
                {"name": "B", "size": [100, 100], "components": [{"type": "Image", "color": "#0000ff"}]}]})",
                                                   kBlue}),
                         CaseName{});

// A green-tinted white picture, the button state that may tint it further, and the colour expected
// at its centre.
struct TintCase {
    const char* name;
    const char* button; ///< the Button component on the white picture ("" for none)
    bool pressed;
    Rgb expected; ///< over the sky background
};

class SdlRendererTint : public testing::TestWithParam<TintCase> {};

TEST_P(SdlRendererTint, ColoursTheImage) {
    const TintCase& c = GetParam();
    std::string components = R"({"type": "Image", "sprite": "white", "color": "#00ff00"})";
    // The comma goes in together with the button, so that the case without one is still valid
    // JSON.
    if (*c.button) {
        components += std::string(", ") + c.button;
    }
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"({"name": "W", "size": [100, 100], "components": [)" + components + "]}")));
    if (c.pressed) {
        // The state is set directly, without pointer input, so a case with `pressed` needs a
        // Button among its components.
        s.Scene().Get<Button>("W")->SetPressed(true);
    }
    s.Step();
    // Two steps of room in a channel allow for rounding. For Pressed, #80 is 128 of 255, so green
    // becomes 255 * 128 / 255 = 128.
    EXPECT_PRED3(Near, s.At({0, 0}), c.expected, 2) << s.At({0, 0});
}

// pressedColor and disabledColor multiply the image's own colour (green here); a half-transparent disabled colour
// lets half the sky through: 0.5 * (0, 255 * 0.5, 0) + 0.5 * (16, 32, 48).
INSTANTIATE_TEST_SUITE_P(
    , SdlRendererTint,
    testing::Values(TintCase{"ImageColour", "", false, kGreen},
                    TintCase{"ButtonAtRest", R"({"type": "Button"})", false, kGreen},
                    TintCase{"Pressed", R"({"type": "Button", "pressedColor": "#808080"})", true, {0, 128, 0}},
                    TintCase{"NotInteractable",
                             R"({"type": "Button", "interactable": false, "disabledColor": "#80808080"})",
                             false,
                             {8, 80, 24}},
                    TintCase{"ButtonDisabled",
                             R"({"type": "Button", "enabled": false, "disabledColor": "#808080"})",
                             false,
                             {0, 128, 0}}),
    CaseName{});

// The fill amount crops from the left, and alpha blends.
TEST(SdlRendererDrawing, FillCropsAndAlphaBlends) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Bar", "position": [0, 200], "size": [400, 100],
         "components": [{"type": "Image", "sprite": "half", "fillAmount": 0.25}]},
        {"name": "Glass", "position": [0, -200], "size": [100, 100],
         "components": [{"type": "Image", "sprite": "white", "color": "#ffffff80"}]}
    )")));
    s.Step();
    // The picture keeps its place and scale: a quarter of it shows over the quarter of the rectangle at its left,
    // and that quarter is the blue half's left part.
    EXPECT_EQ(s.At({-190, 200}), kBlue);
    // The bar is 400 wide from -200, so a fill of 0.25 ends at -200 + 100 = -100. This point is 10
    // units before the cut and the next one 10 units after it.
    EXPECT_EQ(s.At({-110, 200}), kBlue);
    EXPECT_EQ(s.At({-90, 200}), kSky) << "a quarter of 400 from the left edge at -200";
    s.Scene().Get<Image>("Bar")->fillAmount = 0.5f;
    s.Step();
    // A fill of 0.5 moves the cut to -200 + 200 = 0, with one sample on either side.
    EXPECT_EQ(s.At({-10, 200}), kBlue) << "half of the picture: all of its blue half";
    EXPECT_EQ(s.At({10, 200}), kSky);
    // 128/255 of white over the sky.
    EXPECT_PRED3(Near, s.At({0, -200}), (Rgb{136, 143, 151}), 2) << s.At({0, -200});

    // A fade over zero time must be complete by the next frame. The picture then leaves the bare
    // sky colour with no trace of white.
    s.Scene().Get<Image>("Glass")->CrossFadeAlpha(0.0f, 0.0f, true);
    s.Step();
    EXPECT_EQ(s.At({0, -200}), kSky) << "a faded-out image draws nothing";
}

// Turned is 20 wide and 200 high, so after a quarter turn it spans -100 to 100 across and 290 to
// 310 up. Unturned, it would miss (80, 300) and cover (0, 380), which is why these two points are
// sampled.
TEST(SdlRendererDrawing, TurnsScalesAndFlipsWithTheObject) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Turned", "position": [0, 300], "rotation": [0, 0, 90], "size": [20, 200],
         "components": [{"type": "Image", "sprite": "tall"}]},
        {"name": "Big", "position": [0, -100], "scale": [2, 2, 1], "size": [50, 50],
         "components": [{"type": "Image", "color": "#00ff00"}]},
        {"name": "Flipped", "position": [0, -4], "components": [{"type": "SpriteRenderer", "sprite": "half", "flipX": true}]}
    )")));
    s.Step();
    s.Keep("frame");
    EXPECT_EQ(s.At({80, 300}), kRed) << "a tall bar turned a quarter lies across";
    EXPECT_EQ(s.At({0, 380}), kSky);
    // Without the scale the square would end at 25, so 45 is green just when the scale is applied.
    EXPECT_EQ(s.At({45, -100}), kGreen) << "50 units scaled twice reach 50 from the centre";
    // The sprite stands at y = -4 and is sampled at -400: one unit of a SpriteRenderer's position
    // is 100 virtual units here, unlike the positions of the images.
    EXPECT_EQ(s.At({-25, -400}), kSky) << "the picture's opaque left half is on the right when flipped";
    EXPECT_EQ(s.At({25, -400}), kBlue);
}

/// The share of the rectangle's columns, left and right of its centre, that hold text ink.
struct Ink {
    // Inked pixels with x below the centre; those exactly at the centre count as right.
    int left = 0;
    int right = 0;
    int rows = 0; ///< rows with any ink
};

// Samples one point per virtual unit, taking in the left and lower edges and leaving out the right
// and upper ones. Anything unlike the sky counts, whatever drew it, so the rectangle must hold
// nothing but the text being measured.
Ink InkIn(OffscreenScene& s, float cx, float cy, float w, float h) {
    Ink ink;
    for (int y = static_cast<int>(cy - h / 2); y < static_cast<int>(cy + h / 2); ++y) {
        bool any = false;
        for (int x = static_cast<int>(cx - w / 2); x < static_cast<int>(cx + w / 2); ++x) {
            // The tolerance of 30 keeps the faintest blended edges of glyphs from counting as ink.
            if (!Near(s.At({static_cast<float>(x), static_cast<float>(y)}), kSky, 30)) {
                (static_cast<float>(x) < cx ? ink.left : ink.right) += 1;
                any = true;
            }
        }
        // A row counts once however many inked pixels it has, so `rows` measures the height of the
        // text and not its density.
        ink.rows += any ? 1 : 0;
    }
    return ink;
}

// An alignment and the halves of the rectangle in which ink must appear. A false demands that the
// half is empty.
struct AlignCase {
    const char* name;
    const char* alignment;
    bool inkLeft;
    bool inkRight;
};

class SdlRendererText : public testing::TestWithParam<AlignCase> {};

// The word is much narrower than half of the 600-unit rectangle, so text aligned to one side never
// reaches the centre and the other half stays bare.
TEST_P(SdlRendererText, SitsWhereItIsAligned) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(std::string(R"({"name": "T", "size": [600, 80], "components": [
        {"type": "Text", "text": "Snow", "fontSize": 40, "color": "#ffffff", "alignment": ")") +
                                      GetParam().alignment + R"("}]})")));
    // Without fonts there would be no glyphs to measure; stopping here gives the cause instead of
    // a puzzling ink count.
    ASSERT_TRUE(s.Pictures().Textures().HasFonts()) << "the DejaVu fonts (fonts-dejavu-core) are needed";
    s.Step();
    const Ink ink = InkIn(s, 0, 0, 600, 80);
    EXPECT_EQ(ink.left > 0, GetParam().inkLeft) << ink.left;
    EXPECT_EQ(ink.right > 0, GetParam().inkRight) << ink.right;
}

INSTANTIATE_TEST_SUITE_P(, SdlRendererText,
                         testing::Values(AlignCase{"Left", "Left", true, false},
                                         AlignCase{"Center", "Center", true, true},
                                         AlignCase{"Right", "Right", false, true}),
                         CaseName{});

TEST(SdlRendererTextLayout, WrapsToTheRectangleWidth) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Wide", "position": [0, 300], "size": [700, 200],
         "components": [{"type": "Text", "text": "one two three four", "fontSize": 30}]},
        {"name": "Narrow", "position": [0, -200], "size": [120, 400],
         "components": [{"type": "Text", "text": "one two three four", "fontSize": 30}]}
    )")));
    s.Step();
    s.Keep("frame");
    const Ink wide = InkIn(s, 0, 300, 700, 200);
    // Looked at 10 units beyond the 120-unit box on either side, so that ink slightly over its
    // edge is counted too.
    const Ink narrow = InkIn(s, 0, -200, 140, 400);
    EXPECT_GT(wide.rows, 0);
    // The factor is 3 for four lines because the rows are inked ones: "one" has no tall letters
    // and fills fewer rows than the full line, whose height comes from the tallest letters of the
    // four words.
    EXPECT_GE(narrow.rows, 3 * wide.rows) << "four words, at most one a line, where one line held them all";
}

TEST(SdlRendererTextLayout, ShrinksACounterToItsBoxOnOneLine) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Short", "position": [0, 300], "size": [120, 56],
         "components": [{"type": "Text", "text": "120", "fontSize": 34, "shrinkToFit": true, "alignment": "Left"}]},
        {"name": "Long", "position": [0, 0], "size": [120, 56],
         "components": [{"type": "Text", "text": "9999999", "fontSize": 34, "shrinkToFit": true,
                         "alignment": "Left", "outlineColor": "#000000"}]}
    )")));
    s.Step();
    s.Keep("frame");
    // Ink is looked for well beyond the box: none may fall outside it, above, below or to the right.
    const Ink shortInBox = InkIn(s, 0, 300, 120, 56);
    // The black outline counts as ink as well, since it differs from the sky by 48 in blue against
    // a tolerance of 30. The outline therefore has to fit into the box along with the digits.
    const Ink longInBox = InkIn(s, 0, 0, 120, 56);
    // Covers 150 units up and down from the centre, which stops short of the other text, whose box
    // begins at 300 - 28 = 272.
    const Ink longAround = InkIn(s, 0, 0, 400, 300);
    EXPECT_GT(shortInBox.rows, 20) << "a short value keeps its size";
    EXPECT_GT(shortInBox.left, 0);
    EXPECT_GT(longInBox.left + longInBox.right, 0);
    // The box lies wholly within the larger area, so equal counts mean that the area around it
    // holds no ink.
    EXPECT_EQ(longAround.left + longAround.right, longInBox.left + longInBox.right) << "nothing outside the box";
    EXPECT_LE(longAround.rows, 56) << "one line";
    // The text starts at the left edge, -60, so ink right of 0 shows that it was not shrunk to
    // less than half of the box.
    EXPECT_GT(longInBox.right, 0) << "the digits reach across the box";
}

// Makes a text picture only when the text changes.
TEST(SdlRendererTextLayout, RedrawsOnlyChangedText) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"({"name": "Score", "size": [300, 60],
        "components": [{"type": "Text", "text": "0", "fontSize": 30}]})")));
    TextureCache& cache = s.Pictures().Textures();
    s.Step();
    // This counter only grows, and the checks below compare with its value after the first frame.
    // TextPicturesCached, read at the end, gives the pictures still held.
    const uint64_t first = cache.TextPicturesMade();
    EXPECT_EQ(first, 1u);
    s.Step(10);
    EXPECT_EQ(cache.TextPicturesMade(), first) << "unchanged text, unchanged picture";
    Text* text = s.Scene().Get<Text>("Score");
    text->SetText("0");
    s.Step();
    EXPECT_EQ(cache.TextPicturesMade(), first) << "setting the same text changes nothing";
    text->SetText("120");
    s.Step();
    EXPECT_EQ(cache.TextPicturesMade(), first + 1);
    // The colour is made into the picture once it holds; one that keeps changing is a tint when drawn instead of
    // a picture made every frame.
    text->color = {1.0f, 0.0f, 0.0f, 1.0f};
    s.Step();
    EXPECT_EQ(cache.TextPicturesMade(), first + 2) << "a colour that changed soon after the first: white glyphs";
    // The first pass sets the colour it already has and the other nine change the green. Two
    // frames in the same colour are thus not yet enough to make a picture in it.
    for (int i = 0; i < 10; ++i) {
        text->color = {1.0f, 0.1f * static_cast<float>(i), 0.0f, 1.0f};
        s.Step();
    }
    EXPECT_EQ(cache.TextPicturesMade(), first + 2) << "a changing colour is tinted when drawn";
    // Thirty unchanged frames are enough for the colour to count as held, which costs exactly one
    // new picture; the ten frames after that must cost none.
    s.Step(30);
    EXPECT_EQ(cache.TextPicturesMade(), first + 3) << "made in its colour once that holds";
    s.Step(10);
    EXPECT_EQ(cache.TextPicturesMade(), first + 3);
    text->color = {0.0f, 0.0f, 1.0f, 1.0f};
    s.Step(10);
    EXPECT_EQ(cache.TextPicturesMade(), first + 4) << "a colour that held changes once: made in the new one at once";
    // Alpha is changed in both ways, in the text's colour and by a fade, and neither may cost a
    // picture.
    text->color.a = 0.5f;
    text->CrossFadeAlpha(0.5f, 0.0f, true);
    s.Step(10);
    EXPECT_EQ(cache.TextPicturesMade(), first + 4) << "alpha is applied when drawing";
    s.Scene().Find("Score")->SetActive(false);
    // A picture is not dropped in the frame its text disappears, or need not be; 200 frames
    // without use must be enough to empty the cache.
    s.Step(200);
    EXPECT_EQ(cache.TextPicturesCached(), 0u) << "pictures of texts no longer drawn are let go";
}

// An output size and the scale and bar widths expected for it.
struct LetterboxCase {
    const char* name;
    float outW;
    float outH;
    float scale;
    float left;
    float top;
};

class LetterboxMapping : public testing::TestWithParam<LetterboxCase> {};

// Fits and centres the virtual screen.
TEST_P(LetterboxMapping, FitsAndCentres) {
    const LetterboxCase& c = GetParam();
    const Letterbox box(c.outW, c.outH);
    EXPECT_FLOAT_EQ(box.Scale(), c.scale);
    EXPECT_FLOAT_EQ(box.Left(), c.left);
    EXPECT_FLOAT_EQ(box.Top(), c.top);
    // The top left corner of the virtual screen has the largest y but lands at the smallest output
    // y, so this also checks that the vertical axis is turned over.
    const Vec2 topLeft = box.ToOutput({-360, 640});
    EXPECT_FLOAT_EQ(topLeft.x, c.left);
    EXPECT_FLOAT_EQ(topLeft.y, c.top);
    // The bars on opposite sides are equally wide, so the far corner lies as far from the output's
    // end as the near one from its start.
    const Vec2 bottomRight = box.ToOutput({360, -640});
    EXPECT_FLOAT_EQ(bottomRight.x, c.outW - c.left);
    EXPECT_FLOAT_EQ(bottomRight.y, c.outH - c.top);
    // Mapping there and back must return the same point. Pointer input relies on the inverse and
    // drawing on the forward direction.
    for (Vec2 p : {Vec2{0, 0}, Vec2{-100, 250}, Vec2{360, -640}}) {
        const Vec2 back = box.ToVirtual(box.ToOutput(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

// The scale is the smaller of width / 720 and height / 1280, and half of what is left over becomes
// each bar. For 1280 x 720 that is 720 / 1280 = 0.5625, a picture 720 * 0.5625 = 405 wide, and
// bars of (1280 - 405) / 2 = 437.5. For 720 x 1600 the width decides: scale 1 and bars of (1600 -
// 1280) / 2 = 160.
INSTANTIATE_TEST_SUITE_P(, LetterboxMapping,
                         testing::Values(LetterboxCase{"SameSize", 720, 1280, 1.0f, 0, 0},
                                         LetterboxCase{"HalfSize", 360, 640, 0.5f, 0, 0},
                                         LetterboxCase{"WideBarsLeftAndRight", 1280, 720, 0.5625f, 437.5f, 0},
                                         LetterboxCase{"TallBarsAboveAndBelow", 720, 1600, 1.0f, 0, 160},
                                         LetterboxCase{"Square", 400, 400, 0.3125f, 87.5f, 0}),
                         CaseName{});

TEST(SdlRendererDrawing, LetterboxesIntoAnOutputOfAnotherShape) {
    OffscreenScene s(400, 400);
    ASSERT_TRUE(s.MustLoad(WithCamera(R"(
        {"name": "Wide", "size": [2000, 100], "components": [{"type": "Image", "color": "#00ff00"}]},
        {"name": "Corner", "position": [-310, 590], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}
    )")));
    s.Step();
    s.Keep("frame");
    // The bar's own colour is not prescribed. It must differ from the sky and from the green
    // picture, which is 2000 units wide and would cross the bars if it were not clipped.
    const Rgb bar = s.AtPixel(10, 200);
    EXPECT_NE(bar, kSky);
    EXPECT_NE(bar, kGreen) << "what lies beyond the virtual screen is not drawn into the bars";
    EXPECT_EQ(s.AtPixel(389, 200), bar);
    EXPECT_EQ(s.AtPixel(200, 200), kGreen);
    EXPECT_EQ(s.AtPixel(200, 10), kSky);
    // The virtual screen is 225 x 400 from x = 87.5; the corner picture's centre (50, 50 units in) lands here.
    EXPECT_EQ(s.AtPixel(87 + 16, 16), kRed);
    // Just left of 87.5, where the corner picture begins, so neither it nor the sky may spill into
    // the bar.
    EXPECT_EQ(s.AtPixel(85, 16), bar);
}

// Saves the frame as a PNG only over a regular file or as a new one, never through a link or onto a device.
TEST(SdlRendererDrawing, SavesAPngOnlyOverARegularFile) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(
        WithCamera(R"({"name": "A", "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]})")));
    const std::string path = s.Dir() + "/shot.png";
    // No file is made by this call, so the picture read further down comes from the save after the
    // step.
    EXPECT_FALSE(s.Pictures().SaveShot(path)) << "nothing is drawn before the first frame";
    s.Step();
    ASSERT_TRUE(s.Pictures().SaveShot(path));
    const std::string png = ReadFile(path);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    ASSERT_TRUE(s.Pictures().SaveShot(path)) << "an earlier picture is replaced";

    // Anything else at the name is an error naming it, and is left as it was: a symlink is neither followed nor
    // replaced, and a device node (a shot of /dev/full once replaced it when run as root) or a FIFO is no picture.
    const std::string outside = s.Dir() + "/outside.txt";
    // The content is a marker: had a save followed the link, this text would be overwritten.
    WriteFile(outside, "keep me");
    const std::string link = s.Dir() + "/planted.png";
    std::filesystem::create_symlink(outside, link);
    const std::string fifo = s.Dir() + "/fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = s.Dir() + "/folder.png";
    std::filesystem::create_directory(folder);
    // Besides the three planted entries, the list has a path in a folder that does not exist and
    // one that ends in a slash and so names no file.
    for (const std::string& bad : {link, fifo, folder, s.Dir() + "/no such folder/shot.png", s.Dir() + "/"}) {
        // A new capture in each pass, so that a message about an earlier path cannot satisfy the
        // check for this one.
        LogCapture log;
        EXPECT_FALSE(s.Pictures().SaveShot(bad)) << bad;
        EXPECT_TRUE(log.Contains("cannot write the picture " + bad)) << bad;
    }
    // Checked after all the attempts: the link is still a link, its target unchanged, the FIFO
    // still a FIFO and the folder empty.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(outside), "keep me");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // Looks through the folder that took both the successful saves and several refused ones, so
    // leftovers of either kind would be found.
    for (const auto& entry : std::filesystem::directory_iterator(s.Dir())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << "no temporary file is left";
    }
}

} // namespace
} // namespace snow::test

namespace snow::test {
namespace {

// Glyphs are made at the output scale with the same layout.
TEST(SdlRendererTextLayout, GlyphsAtTheOutputScale) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(WithCamera(R"({"name": "Score", "size": [300, 60],
        "components": [{"type": "Text", "text": "Score 120", "fontSize": 30, "outlineColor": "#1e3a56"}]})")));
    TextureCache& cache = s.Pictures().Textures();
    const Text& text = *s.Scene().Get<Text>("Score");
    // Copied by value, so the numbers stay as they were whatever the second request does to the
    // cache's entry. The text must yield a picture here, as the result is dereferenced at once.
    const TextureCache::TextPicture one = *cache.TextFor(text, 300, 1.0f);
    const TextureCache::TextPicture* two = cache.TextFor(text, 300, 2.0f);
    ASSERT_NE(two, nullptr);
    // Sizes are given in virtual units at either scale. Glyphs are rounded to whole pixels, so the
    // two layouts may differ slightly.
    EXPECT_NEAR(two->width, one.width, 2.0f) << "the same size in virtual units";
    EXPECT_NEAR(two->height, one.height, 2.0f);
    EXPECT_NEAR(two->outlineWidth, one.outlineWidth, 0.5f);
    int pixels = 0;
    // The texture itself is measured in pixels: a text 100 units wide needs about 200 of them at
    // scale 2.
    SDL_QueryTexture(two->fill, nullptr, nullptr, &pixels, nullptr);
    EXPECT_NEAR(static_cast<float>(pixels), 2.0f * one.width, 4.0f) << "twice the pixels";
}

// Texts of several sizes and outline widths, bold or not, share their font objects: each is made as if its font were opened for it,
// whatever was made before it.
TEST(SdlRendererTextLayout, TextsMadeInAnyOrderAreAlike) {
    constexpr const char* kTexts = R"([
        {"name": "Big", "size": [300, 60], "components": [{"type": "Text", "text": "Score 120", "fontSize": 48,
         "outlineColor": "#1e3a56"}]},
        {"name": "Thin", "size": [300, 60], "components": [{"type": "Text", "text": "Score 120", "fontSize": 18,
         "outlineColor": "#1e3a56"}]},
        {"name": "Plain", "size": [300, 60], "components": [{"type": "Text", "text": "Score 120", "fontSize": 12}]},
        {"name": "Heavy", "size": [300, 60], "components": [{"type": "Text", "text": "Score 120", "fontSize": 24,
         "bold": true, "outlineColor": "#1e3a56"}]}])";
    using Sizes = std::array<int, 4>; // fill width and height, outline width and height
    // Makes the named texts in the given order and returns their texture sizes. The scene is
    // created anew in each call, so nothing made in one order can influence the next.
    const auto made = [&](const std::vector<std::string>& order) {
        OffscreenScene s;
        // Cuts the outer brackets off the list, because WithCamera puts the objects into an array
        // of its own.
        EXPECT_TRUE(s.MustLoad(WithCamera(std::string(kTexts).substr(1, std::string(kTexts).size() - 2))));
        std::map<std::string, Sizes> out;
        for (const std::string& name : order) {
            const TextureCache::TextPicture* p = s.Pictures().Textures().TextFor(*s.Scene().Get<Text>(name), 300);
            // Stays zero where there is no picture or no outline, so Plain is expected to keep
            // zeros in the last two places.
            Sizes sizes{};
            if (p) {
                SDL_QueryTexture(p->fill, nullptr, nullptr, &sizes[0], &sizes[1]);
                if (p->outline) {
                    SDL_QueryTexture(p->outline, nullptr, nullptr, &sizes[2], &sizes[3]);
                }
            }
            out[name] = sizes;
        }
        return out;
    };
    std::map<std::string, Sizes> alone;
    for (const char* name : {"Big", "Thin", "Plain", "Heavy"}) {
        // The reference sizes: each text is the first and only one made in its scene, so no other
        // text can have touched the font.
        alone[name] = made({name})[name];
        EXPECT_GT(alone[name][0], 0) << name;
    }
    // Guards the test itself: if different font sizes gave equal textures, the comparisons below
    // would prove nothing.
    EXPECT_NE(alone["Big"], alone["Thin"]);
    // The orders put large before small, small before large, and bold or outlined before plain. A
    // size, style or outline left over on a shared font would change the texture of a text made
    // later.
    for (const std::vector<std::string>& order : std::vector<std::vector<std::string>>{
             {"Big", "Thin", "Plain", "Heavy"},
             {"Heavy", "Plain", "Thin", "Big"},
             {"Thin", "Heavy", "Big", "Plain"}}) {
        const std::map<std::string, Sizes> together = made(order);
        for (const auto& [name, sizes] : alone) {
            EXPECT_EQ(together.at(name), sizes) << name << " made after " << order[0];
        }
    }
}

} // namespace
} // namespace snow::test
