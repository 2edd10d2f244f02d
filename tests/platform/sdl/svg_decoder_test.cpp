#include "platform/sdl/svg_decoder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "decode_fixtures.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace snow::test {
namespace {

// A small picture whose dashed strokes want hundreds of megabytes of outline from the decoder.
std::string Greedy() {
    std::string text = R"(<svg width="64" height="64">)";
    for (int i = 0; i < 40; ++i) {
        text += R"(<path d="M0 0L99999 99999" stroke="red" stroke-dasharray="1"/>)";
    }
    return text + "</svg>";
}

const std::string kSquare = R"(<svg width="8" height="8"><rect width="8" height="8" fill="#ff0000"/></svg>)";

/// Sets the decoder's time budget for a test's lifetime: a test about memory must not hang on how busy the machine
/// is, and the greedy picture with room enough takes a second or more of a core.
class TimeBudget {
public:
    explicit TimeBudget(std::chrono::milliseconds budget) : m_old(SvgDecoder::Budget()) {
        SvgDecoder::SetBudget(budget);
    }
    ~TimeBudget() { SvgDecoder::SetBudget(m_old); }
    TimeBudget(const TimeBudget&) = delete;
    TimeBudget& operator=(const TimeBudget&) = delete;

private:
    std::chrono::milliseconds m_old;
};

TEST(SvgDecoderMemory, ADecodeThatWantsTooMuchStopsAndGivesBackAllItHeld) {
    const TimeBudget unhurried(std::chrono::hours(1));
    std::string error;
    SDL_FreeSurface(SvgDecoder::Decode(kSquare, error)); // what is set up once is not the stopped decode's
    const int before = SDL_GetNumAllocations();
    SvgDecoder::SetMemoryBudget(8u << 20);
    EXPECT_EQ(SvgDecoder::Decode(Greedy(), error), nullptr);
    EXPECT_EQ(error, "the SVG decoder wanted more than 8 MB");
    EXPECT_EQ(SDL_GetNumAllocations(), before);

    // A picture within the budget decodes as before, and so does the greedy one with room enough.
    SDL_Surface* square = SvgDecoder::Decode(kSquare, error);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->w, 8);
    SDL_FreeSurface(square);
    SvgDecoder::SetMemoryBudget(256u << 20);
    SDL_Surface* greedy = SvgDecoder::Decode(Greedy(), error);
    ASSERT_NE(greedy, nullptr) << error;
    SDL_FreeSurface(greedy);
    EXPECT_EQ(SDL_GetNumAllocations(), before);
}

// The check bounds the cost at the picture's own size; asked for at a larger size, the decoder bounds it again
// before any thread starts, for a decode that runs long cannot be stopped while it draws.
TEST(SvgDecoderCost, TooCostlyAtTheAskedSizeIsRefused) {
    const TimeBudget unhurried(std::chrono::hours(1));
    std::string text = R"(<svg width="100" height="100">)";
    for (int i = 0; i < 300; ++i) {
        text += R"(<rect width="100" height="100" fill="#ff0000"/>)";
    }
    text += "</svg>";
    std::string error;
    SDL_Surface* small = SvgDecoder::Decode(text, error, 200, 200);
    ASSERT_NE(small, nullptr) << error;
    SDL_FreeSurface(small);
    const uint64_t decodes = SvgDecoder::DecodesRun();
    EXPECT_EQ(SvgDecoder::Decode(text, error, 2000, 2000), nullptr);
    EXPECT_NE(error.find("would take too long to draw"), std::string::npos) << error;
    EXPECT_EQ(SvgDecoder::DecodesRun(), decodes) << "nothing was started to be given up on";
}

struct BudgetCase {
    const char* name;
    long long budgetMs;
    uint64_t decodes; ///< single decodes started: the bands made, and the one given up in
    bool made;
};

// A decode given up on for time stops between two bands, or in the band under way at its next allocation: what
// it costs past its budget is at most a band, it leaves nothing behind, and it hands back no picture.
TEST(SvgDecoderTime, GivenUpBetweenBandsAndLeavesNothing) {
    std::string error;
    SDL_FreeSurface(SvgDecoder::Decode(kSquare, error)); // what is set up once is not the decodes' below
    const std::string text = FourBands();
    const BudgetCase cases[] = {
        {"enough time: four bands, one picture", 60000, 4, true},
        {"spent in the second band, stopped at its first allocation", 1500, 2, false},
        {"spent by the end of the first band", 1000, 1, false},
    };
    for (const BudgetCase& c : cases) {
        const WorkClock clock(std::chrono::milliseconds(c.budgetMs));
        const int allocations = SDL_GetNumAllocations();
        const uint64_t before = SvgDecoder::DecodesRun();
        error.clear();
        SDL_Surface* picture = SvgDecoder::Decode(text, error);
        EXPECT_EQ(SvgDecoder::DecodesRun() - before, c.decodes) << c.name;
        EXPECT_EQ(picture != nullptr, c.made) << c.name << ": " << error;
        if (picture) {
            EXPECT_EQ(picture->w, 500) << c.name;
            EXPECT_EQ(picture->h, 200) << c.name;
            SDL_FreeSurface(picture);
        } else {
            EXPECT_EQ(error, "the SVG decoder did not finish within " + std::to_string(c.budgetMs) + " ms") << c.name;
        }
        EXPECT_EQ(SDL_GetNumAllocations(), allocations) << c.name << ": everything it made is freed";
    }
}

} // namespace
} // namespace snow::test
