#include "platform/sdl/svg_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/assets/svg_check.h"
#include "platform/sdl/allocation_ledger.h"
#include "platform/sdl/stepped_svg_decode.h"
#include "platform/time/work_queue.h"

namespace snow {

namespace {

// The game's largest sprite decodes in a few milliseconds; this is for pictures that would take minutes.
std::atomic<long long> g_budgetMs{2000};
std::mutex g_clockMutex;
FrameBudget::Clock g_clock = FrameBudget::SteadyMs;
std::atomic<uint64_t> g_decodesRun{0};
// The largest picture the check lets through is 100 MB of pixels; the game's own need a few MB and their shapes
// less. This is for a few hundred bytes of dashed strokes that would want gigabytes.
std::atomic<size_t> g_memoryBudget{256u << 20};

struct DecodeCall {
    SDL_RWops* rw;
    int width;
    int height;
};

void* CallDecoder(void* arg) {
    const auto& call = *static_cast<const DecodeCall*>(arg);
    return call.width > 0 && call.height > 0 ? IMG_LoadSizedSVG_RW(call.rw, call.width, call.height)
                                             : IMG_LoadSVG_RW(call.rw);
}

// SDL sets up a pixel format for the decoder's pictures once, under a lock, and keeps it while a picture uses it:
// one tiny picture, kept for good, does that outside any ledger.
void WarmUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::string_view kTiny = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)";
        if (SDL_RWops* rw = SDL_RWFromConstMem(kTiny.data(), static_cast<int>(kTiny.size()))) {
            [[maybe_unused]] static SDL_Surface* const kept = IMG_LoadSVG_RW(rw);
            SDL_RWclose(rw);
        }
    });
}

FrameBudget::Clock CurrentClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_clock;
}

} // namespace

SDL_Surface* SvgDecoder::Decode(std::string text, std::string& error, int width, int height) {
    // The check bounds the cost at the picture's own size; drawn larger, it costs more, and is refused here before
    // any decoding.
    if (width > 0 && height > 0) {
        const size_t elements = SvgElementCount(text);
        if (SvgDrawCost(elements, width, height) > SvgLimits::kMaxDrawCost) {
            error = SvgCostError(elements, width, height);
            return nullptr;
        }
    }
    // A build without threads (the browser's) keeps no time budget: its pictures are the game's own, made a band
    // at a time between frames, and the memory budget still holds.
    const double budgetMs = WorkQueue::kPlatformThreads ? static_cast<double>(Budget().count()) : 1e300;
    FrameBudget budget(budgetMs, CurrentClock());
    budget.Start();
    SteppedSvgDecode decode(std::move(text), width, height, SteppedSvgDecode::kByCost, &budget);
    if (!decode.Step(budget)) {
        error = OutOfTimeError();
        return nullptr; // what the bands made so far goes with `decode`
    }
    return decode.Take(error);
}

SDL_Surface* SvgDecoder::DecodeOnce(const std::string& text, std::string& error, int width, int height,
                                    const std::function<bool()>& givenUp) {
    AllocationLedger::Install();
    WarmUp();
    ++g_decodesRun;
    SDL_ClearError(); // sets up this thread's error text outside the ledger
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    AllocationLedger ledger(g_memoryBudget.load(), givenUp);
    DecodeCall call{rw, width, height};
    auto* surface = static_cast<SDL_Surface*>(ledger.Run(CallDecoder, &call));
    switch (ledger.Stopped()) {
    case AllocationLedger::Stop::kOverBudget:
        error = "the SVG decoder wanted more than " + std::to_string(g_memoryBudget.load() >> 20) + " MB";
        break;
    case AllocationLedger::Stop::kAbandoned:
        error = OutOfTimeError();
        break;
    case AllocationLedger::Stop::kNone:
        if (!surface) {
            error = IMG_GetError();
        }
        break;
    }
    SDL_RWclose(rw);
    return surface;
}

void SvgDecoder::SetBudget(std::chrono::milliseconds budget) {
    g_budgetMs = budget.count();
}

std::chrono::milliseconds SvgDecoder::Budget() {
    return std::chrono::milliseconds(g_budgetMs.load());
}

void SvgDecoder::SetClock(std::function<double()> clock) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = clock ? std::move(clock) : FrameBudget::Clock(FrameBudget::SteadyMs);
}

void SvgDecoder::SetMemoryBudget(size_t bytes) {
    g_memoryBudget = bytes;
}

uint64_t SvgDecoder::DecodesRun() {
    return g_decodesRun.load();
}

std::string SvgDecoder::OutOfTimeError() {
    return "the SVG decoder did not finish within " + std::to_string(Budget().count()) + " ms";
}

} // namespace snow
