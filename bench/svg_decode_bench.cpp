// Cost of decoding the game's largest sprite (the title's backdrop, 110 elements) at its own size and at a phone's,
// as one decode of the whole picture and as the desktop now makes it: in bands of bounded cost, each one a decode
// of its own that can be given up between. The difference is what the bands cost the loading screen and the frames.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>

#include "platform/assets/svg_check.h"
#include "platform/sdl/stepped_svg_decode.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/storage/bounded_read.h"

namespace snow {
namespace {

std::string Backdrop() {
    std::string text;
    if (ReadRegularFile(std::string(SNOWLANE_SOURCE_ASSETS) + "/sprites/bg_back_1.svg", SvgLimits::kMaxBytes,
                        text) != ReadStatus::Ok) {
        return {};
    }
    return text;
}

// range(0): 0 one decode of the whole, 1 in bands; range(1): 0 at its own size, 1 at 1080 x 1920.
void BM_DecodeBackdrop(benchmark::State& state) {
    const std::string text = Backdrop();
    if (text.empty() || !CheckSvg(text).Ok()) {
        state.SkipWithError("cannot read the backdrop");
        return;
    }
    const bool banded = state.range(0) != 0;
    const int w = state.range(1) != 0 ? 1080 : 0;
    const int h = state.range(1) != 0 ? 1920 : 0;
    std::string error;
    for ([[maybe_unused]] auto _ : state) {
        SDL_Surface* picture = banded ? SvgDecoder::Decode(text, error, w, h) : SvgDecoder::DecodeOnce(text, error, w, h);
        if (!picture) {
            state.SkipWithError(error.c_str());
            return;
        }
        SDL_FreeSurface(picture);
    }
    const int width = w > 0 ? w : 720;
    state.counters["bands"] =
        banded ? (((w > 0 ? h : 1280) + SteppedSvgDecode::BandRows(SteppedSvgDecode::kByCost, SvgElementCount(text),
                                                                    width) - 1) /
                  SteppedSvgDecode::BandRows(SteppedSvgDecode::kByCost, SvgElementCount(text), width))
               : 1;
}
BENCHMARK(BM_DecodeBackdrop)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace snow
