/*
 * Runs CheckSvg on picture texts, which must be judged before a decoder gets to see them, and
 * looks at the verdict and message in the SvgFacts it returns. A table pairs pictures that must be
 * refused with close neighbours that must pass, so a check can be made neither weaker nor broader
 * unnoticed. Separate tests build texts that are too big for a table: too many elements, too many
 * bytes and too much area to draw. The last test runs the game's own sprites through the same
 * check, which keeps the limits loose enough for them.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game_session.h"
#include "platform/assets/svg_check.h"
#include "platform/storage/bounded_read.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

struct SvgCase : NamedCase {
    // Passed on as a C string, so CheckSvg sees the text up to its first zero byte.
    const char* svg;
    const char* mustName; ///< empty: the picture passes
};

class SvgCheckCases : public testing::TestWithParam<SvgCase> {};

// Refuse what the decoder cannot survive.
TEST_P(SvgCheckCases, Refuse) {
    const SvgFacts facts = CheckSvg(GetParam().svg);
    // For a picture that passes there is no message to compare, so the test ends here and skips
    // the checks for refused ones.
    if (*GetParam().mustName == '\0') {
        EXPECT_TRUE(facts.Ok()) << facts.error;
        return;
    }
    ASSERT_FALSE(facts.Ok());
    // Many pictures break something, but the piece must belong to the rule the row is about.
    // Otherwise a row could keep passing because another check refused it first.
    EXPECT_NE(facts.error.find(GetParam().mustName), std::string::npos) << facts.error;
    EXPECT_LT(facts.error.size(), 200u);
}

// Literals that contain )" in their text, as in url(#g)", need the delimiter svg, because a plain
// R"( literal would end there. Several rows work as pairs: #1e9999 passes as a colour and is
// refused inside a transform, and gradients with no stop or two stops pass while one with a single
// stop does not. Seven steps of scale(100000) would multiply to 10^35, yet no product is needed to
// refuse them, since the first 100000 is already beyond the 10000 allowed for one value.
INSTANTIATE_TEST_SUITE_P(
    , SvgCheckCases,
    testing::Values(
        SvgCase{"Plain", R"(<svg width="10px" height="20" viewBox="0 0 10 20"><rect fill="#9e9999"/></svg>)", ""},
        SvgCase{"HexColoursAndReferencesAreNoNumbers",
                R"svg(<svg width="9" height="9"><rect fill="url(#g1e999)" stroke="#1e9999"/></svg>)svg", ""},
        SvgCase{"NotSvg", "BM\x36\x00\x00\x00 a bitmap", "does not start"},
        SvgCase{"HugeScaleBehindAHash",
                R"svg(<svg width="9" height="9"><g transform="scale( #1e9999)"><rect width="9"/></g></svg>)svg",
                "beyond"},
        SvgCase{
            "InfiniteGradientShiftBehindAHash",
            R"svg(<svg width="10" height="10"><defs><radialGradient id="g" gradientTransform="translate(#1e9999)")svg"
            R"svg( r="5"><stop offset="0"/></radialGradient></defs><rect width="9" fill="url(#g)"/></svg>)svg",
            "beyond"},
        SvgCase{
            "ZeroWithAHugeExponentBehindAHash",
            R"svg(<svg width="10" height="10"><defs><radialGradient id="g" gradientTransform="translate(#0e9999)")svg"
            R"svg( r="5"><stop offset="0"/></radialGradient></defs><rect width="9" fill="url(#g)"/></svg>)svg",
            "beyond"},
        SvgCase{"ZeroWithAHugeExponent", R"(<svg width="9" height="9"><path d="M0 0h0e999v9"/></svg>)", "beyond"},
        SvgCase{"SmallExponentsAreFine", R"(<svg width="9" height="9"><path d="M0 0h1e-30v2.5e1"/></svg>)", ""},
        SvgCase{
            "GradientScaledToInfinityInSteps",
            R"svg(<svg width="10" height="10"><defs><radialGradient id="g" r="5" gradientTransform="scale(100000))svg"
            R"svg( scale(100000) scale(100000) scale(100000) scale(100000) scale(100000) scale(100000)"/></defs>)svg"
            R"svg(<rect width="10" height="10" fill="url(#g)"/></svg>)svg",
            "beyond 10000"},
        SvgCase{
            "TooManyTransformStepsInAStyle",
            R"svg(<svg width="9" height="9"><g style="transform: scale(9) scale(9) scale(9) scale(9) scale(9)"/></svg>)svg",
            "more than 4 steps"},
        SvgCase{
            "GameLikeTransforms",
            R"svg(<svg width="9" height="9"><g transform="translate(160 0) scale(-1 1)"/><g transform="rotate(8 80 128)"/></svg>)svg",
            ""},
        SvgCase{"WithADeclaration", "<?xml version=\"1.0\"?>\n<svg width=\"9\" height=\"9\"/>", ""},
        SvgCase{"RootInAComment", "<!-- <svg width=\"9\" height=\"9\"> --><rect width=\"99999\"/>", "does not start"},
        SvgCase{"RootThatIsNoSvgTag", "<svg% width=\"9\" height=\"9\"><rect width=\"99999\"/></svg>", "does not start"},
        SvgCase{"NulByte", "<svg width=\"9\" height=\"9\" xmlns=\"a\x01b\"/>", "control byte"},
        SvgCase{"HugeSizeOnASecondSvg",
                R"svg(<svg width="9" height="9"><svg width="100000" height="100000"/></svg>)svg", "more than one"},
        // The decoder keeps the last of repeated attributes, and takes a name straight after a closing quote.
        SvgCase{"HugeSizeOnARepeatedWidth",
                R"(<svg width="10" height="10" width="99997" height="99999"><rect width="5"/></svg>)",
                "more than once"},
        SvgCase{"HugeSizeRightAfterAQuote", R"(<svg width="10" height="10" a="1"height="99999"/>)", "more than once"},
        SvgCase{"RepeatedViewBox", R"(<svg width="9" height="9" viewBox="0 0 9 9" viewBox="0 0 0 0"/>)",
                "more than once"},
        SvgCase{"OtherNamesEndingInWidthAreNoWidth", R"(<svg stroke-width="2" width="9" data-height="4" height="9"/>)",
                ""},
        // To the decoder "<stop/>" is an element named "stop/", not a stop.
        SvgCase{"GradientOfOneStop",
                R"(<svg width="9" height="9"><linearGradient id="g"><stop offset="1"/><stop/></linearGradient></svg>)",
                "single stop"},
        SvgCase{"LastOneStopGradientThenItsStop",
                R"(<svg width="9" height="9"><radialGradient id="a"><stop /><stop /></radialGradient>)"
                R"(<radialGradient id="b"/>< stop offset="1"/></svg>)",
                "single stop"},
        // A shape gets the stops its gradient has so far: a second stop after it comes too late.
        SvgCase{"ShapeWhileItsGradientHasOneStop",
                R"svg(<svg width="9" height="9"><linearGradient id="g"><stop offset="0"/></linearGradient>)svg"
                R"svg(<rect width="9" height="9" fill="url(#g)"/><stop offset="1"/></svg>)svg",
                "single stop"},
        SvgCase{"GradientsOfNoneAndTwoStops",
                R"(<svg width="9" height="9"><linearGradient id="a"/><linearGradient id="b" href="#a"><stop />)"
                R"(<stop>x</stop></linearGradient></svg>)",
                ""},
        SvgCase{"NoSize", R"(<svg viewBox="0 0 10 10"/>)", "width and a height"},
        SvgCase{"PercentSize", R"(<svg width="100%" height="10"/>)", "numbers of pixels"},
        SvgCase{"HugeSize", R"(<svg width="100000" height="100000"><rect width="10" height="10"/></svg>)",
                "larger than 5120"},
        SvgCase{"EmptyViewBox", R"(<svg width="9" height="9" viewBox="0 0 0 9"/>)", "viewBox"},
        SvgCase{"HugeCoordinate", R"(<svg width="9" height="9"><path d="M0 0h3e38v9"/></svg>)", "beyond"},
        SvgCase{"InfiniteGradientCentre",
                R"(<svg width="10" height="10"><defs><radialGradient id="g" cx="1e999" r="5"><stop offset="0"/>)"
                R"svg(</radialGradient></defs><rect width="10" height="10" fill="url(#g)"/></svg>)svg",
                "not finite"},
        SvgCase{"InfiniteStop", R"(<svg width="9" height="9"><stop offset="-1e400"/></svg>)", "not finite"},
        SvgCase{"InfSpelledInAnAttribute", R"(<svg width="9" height="9"><rect width="inf" height="9"/></svg>)",
                "not finite"},
        SvgCase{"InfinityInCapitalsWithASign",
                R"(<svg width="9" height="9"><circle cx="-INFINITY" r="2"/></svg>)", "not finite"},
        SvgCase{"NanInAPath", R"(<svg width="9" height="9"><path d="M0 0L NaN 9"/></svg>)", "not finite"},
        SvgCase{"NanWithCharsInAStyle", R"svg(<svg width="9" height="9"><g style="opacity:nan(1)"/></svg>)svg",
                "not finite"},
        SvgCase{"InfInATransform",
                R"svg(<svg width="9" height="9"><g transform="translate(Inf 0)"><rect width="9"/></g></svg>)svg",
                "not finite"},
        SvgCase{"InfOnTheRoot", R"(<svg width="9" height="9" viewBox="0 0 inf 9"/>)", "viewBox"},
        SvgCase{"WordsThatOnlyStartWithTheLetters",
                R"(<svg width="9" height="9"><g id="info" class="nano inference"><rect width="9"/></g></svg>)", ""},
        SvgCase{"TinyDashesAsAnAttribute",
                R"(<svg width="9" height="9"><path d="M0 0L99999 99999" stroke="red" stroke-dasharray="0.001"/></svg>)",
                "stroke-dasharray"},
        SvgCase{
            "TinyDashesInAStyle",
            R"(<svg width="9" height="9"><path d="M0 0L9 9" style="stroke:red;stroke-dasharray: 0.01 0.01"/></svg>)",
            "stroke-dasharray"},
        SvgCase{"DashesOfSaneLength", R"(<svg width="9" height="9"><path stroke-dasharray="4 2"/></svg>)", ""},
        SvgCase{"ElementInACommentChecked",
                R"svg(<svg width="9" height="9"><!-- > <rect transform="scale(1e999)"/> --></svg>)svg", "beyond"}),
    CaseName{});

TEST(SvgCheck, RefusesTooManyElementsAndTooManyBytes) {
    std::string many = R"(<svg width="9" height="9">)";
    // The <= adds one element more than the limit, so the picture is over it whether or not the
    // root is counted.
    for (size_t i = 0; i <= SvgLimits::kMaxElements; ++i) {
        many += "<g/>";
    }
    EXPECT_NE(CheckSvg(many + "</svg>").error.find("elements"), std::string::npos);
    // Spaces are no picture at all, yet the message must be about size. The length is thus checked
    // before the content is looked at.
    EXPECT_NE(CheckSvg(std::string(SvgLimits::kMaxBytes + 1, ' ')).error.find("larger than"), std::string::npos);
}

/// `rects` rectangles covering a picture of `side` x `side` pixels: each is rasterised over all of it.
std::string Covering(int rects, int side) {
    // One number serves as the side of the picture and of each rectangle, so the area to fill is
    // rects * side * side pixels.
    const std::string n = std::to_string(side);
    std::string text = "<svg width=\"" + n + "\" height=\"" + n + "\">";
    for (int i = 0; i < rects; ++i) {
        text += "<rect width=\"" + n + "\" height=\"" + n + "\" fill=\"#ff0000\"/>";
    }
    return text + "</svg>";
}

// 20,000 full-size rectangles passed every check and took the better part of an hour to draw.
TEST(SvgCheck, RefusesAPictureThatWouldTakeTooLongToDraw) {
    struct Case {
        int rects;
        int side;
        bool passes;
    };
    // Counted as rects * side * side, the refused pictures start at 400 million pixels (400 of
    // side 1000, or 100 of side 2000), and those that pass go up to 320 million (8000 of side
    // 200). The limit has to lie between the two. 19990 rectangles pass at side 100, which shows
    // that it is the area and not the number of elements that refuses them at side 1000.
    for (const Case c : {Case{19990, 1000, false}, Case{400, 1000, false}, Case{100, 2000, false},
                         Case{300, 1000, true}, Case{8000, 200, true}, Case{19990, 100, true}}) {
        const SvgFacts facts = CheckSvg(Covering(c.rects, c.side));
        EXPECT_EQ(facts.Ok(), c.passes) << c.rects << " x " << c.side << ": " << facts.error;
        if (!c.passes) {
            // Makes sure that the drawing time was the reason, and not the limits on size or
            // elements.
            EXPECT_NE(facts.error.find("would take too long to draw"), std::string::npos) << facts.error;
        }
    }
}

TEST(SvgCheck, EveryGameSpritePassesWithTheSizeItDeclares) {
    int checked = 0;
    // Looks at this one folder without its subfolders, in no fixed order, so each failure message
    // has to name its file.
    for (const auto& entry : std::filesystem::directory_iterator(DefaultAssetsDir() + "/sprites")) {
        if (entry.path().extension() != ".svg") {
            continue;
        }
        std::string text;
        // Reads with the same byte limit that CheckSvg applies, so a sprite that grew too large
        // already fails here. The ASSERT ends the test at the first file that cannot be read.
        ASSERT_EQ(ReadRegularFile(entry.path().string(), SvgLimits::kMaxBytes, text), ReadStatus::Ok) << entry.path();
        const SvgFacts facts = CheckSvg(text);
        EXPECT_TRUE(facts.Ok()) << entry.path().filename() << ": " << facts.error;
        EXPECT_GT(facts.size.x, 0.0f) << entry.path().filename();
        ++checked;
    }
    // An empty or wrong folder would run the loop without a single check and pass. The count turns
    // that into a failure.
    EXPECT_GT(checked, 50);
}

} // namespace
} // namespace snow::test
