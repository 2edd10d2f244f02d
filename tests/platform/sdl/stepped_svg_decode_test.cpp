#include "platform/sdl/stepped_svg_decode.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/bounded_read.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/assets/svg_check.h"
#include "platform/time/work_queue.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

struct PictureCase : NamedCase {
    const char* sprite; ///< of the game's own
    int width;          ///< 0: at its own size
    int height;
};

class SteppedSvgDecodePictures : public testing::TestWithParam<PictureCase> {};

void ExpectSamePicture(SDL_Surface* whole, SDL_Surface* banded);

// Made a band at a time, a picture comes out as one decode of the whole makes it: the same size and layout, and
// the same pixels but for the rounding of an edge's coverage here and there.
TEST_P(SteppedSvgDecodePictures, MatchesOneDecode) {
    const PictureCase& c = GetParam();
    std::string text;
    ASSERT_EQ(ReadRegularFile(std::string(SNOWLANE_SOURCE_ASSETS) + "/sprites/" + c.sprite + ".svg",
                              SvgLimits::kMaxBytes, text),
              ReadStatus::Ok);
    ASSERT_TRUE(CheckSvg(text).Ok());
    std::string error;
    SDL_Surface* whole = SvgDecoder::Decode(text, error, c.width, c.height);
    ASSERT_NE(whole, nullptr) << error;

    // A budget that is spent by the time the first band is made: one band a step.
    double now = 0.0;
    FrameBudget budget(1.0, [&now] { return now += 1.0; });
    SteppedSvgDecode stepped(text, c.width, c.height);
    int steps = 0;
    while (!stepped.Step(budget)) {
        budget.Start();
        ASSERT_LT(++steps, 10000);
    }
    SDL_Surface* banded = stepped.Take(error);
    ASSERT_NE(banded, nullptr) << error;
    const int bandRows = std::max(8, SteppedSvgDecode::kBandPixels / whole->w);
    EXPECT_EQ(steps + 1, (whole->h + bandRows - 1) / bandRows) << "one band a step";

    ExpectSamePicture(whole, banded);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(banded);
}

// Gradients come out a step or two apart here and there, and an edge that lies exactly on a row's border may fall
// in the row next to it: the same picture to the eye, not byte for byte.
void ExpectSamePicture(SDL_Surface* whole, SDL_Surface* banded) {
    ASSERT_EQ(banded->w, whole->w);
    ASSERT_EQ(banded->h, whole->h);
    ASSERT_EQ(banded->format->format, whole->format->format);
    long far = 0;
    double sum = 0.0;
    for (int y = 0; y < whole->h; ++y) {
        const auto* a = static_cast<const Uint8*>(whole->pixels) + static_cast<ptrdiff_t>(y) * whole->pitch;
        const auto* b = static_cast<const Uint8*>(banded->pixels) + static_cast<ptrdiff_t>(y) * banded->pitch;
        for (int i = 0; i < whole->w * 4; ++i) {
            const int d = std::abs(int{a[i]} - int{b[i]});
            far += d > 16;
            sum += d;
        }
    }
    const double total = 4.0 * whole->w * whole->h;
    EXPECT_LE(sum / total, 0.05) << "on average a twentieth of a step of 255 apart";
    EXPECT_LE(static_cast<double>(far) / total, 0.0002) << "far apart in at most two bytes in ten thousand";
}

// A picture without a view box is cut in bands as one whose view box is its own size, which is how the decoder
// maps it; before, it was made whole, and a costly one could not be given up on until it was done.
TEST(SteppedSvgDecodeNoViewBox, IsCutInBandsAndLooksTheSame) {
    const std::string text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="900"><rect width="300" height="900" )"
        R"(fill="#204080"/><circle cx="150" cy="450" r="140" fill="#f0c020"/><rect x="20" y="700" width="260" )"
        R"(height="150" fill="#ffffff" fill-opacity="0.5"/></svg>)";
    ASSERT_TRUE(CheckSvg(text).Ok());
    std::string error;
    SDL_Surface* whole = SvgDecoder::DecodeOnce(text, error, 0, 0);
    ASSERT_NE(whole, nullptr) << error;
    const uint64_t before = SvgDecoder::DecodesRun();
    SteppedSvgDecode stepped(text, 0, 0);
    FrameBudget unhurried(1e9);
    unhurried.Start();
    ASSERT_TRUE(stepped.Step(unhurried));
    EXPECT_EQ(SvgDecoder::DecodesRun() - before, 5u) << "900 rows of 300 pixels, 218 rows a band";
    SDL_Surface* banded = stepped.Take(error);
    ASSERT_NE(banded, nullptr) << error;
    ExpectSamePicture(whole, banded);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(banded);
}

INSTANTIATE_TEST_SUITE_P(
    , SteppedSvgDecodePictures,
                         testing::Values(PictureCase{"Backdrop", "bg_back_1", 0, 0},
                                         PictureCase{"BackdropAtPhoneSize", "bg_back_1", 1170, 2080},
                                         PictureCase{"BackdropSmaller", "bg2_0", 370, 658},
                                         PictureCase{"Panel", "panel", 0, 0},
                                         PictureCase{"WideTile", "cloud_tile", 0, 0},
                                         PictureCase{"Logo", "title_logo", 0, 0},
                                         PictureCase{"SmallIcon", "snowflake_mark", 0, 0}),
                         CaseName{});

} // namespace
} // namespace snow::test
