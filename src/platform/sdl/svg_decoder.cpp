#include "platform/sdl/svg_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/sdl/allocation_ledger.h"
#include "platform/assets/svg_check.h"
#include "platform/time/work_queue.h"

namespace snow {

namespace {

// The game's largest sprite decodes in a few milliseconds; this is for pictures that would take minutes.
std::atomic<long long> g_budgetMs{2000};
std::atomic<size_t> g_abandonedRunning{0};
// The largest picture the check lets through is 100 MB of pixels; the game's own need a few MB and their shapes
// less. This is for a few hundred bytes of dashed strokes that would want gigabytes.
std::atomic<size_t> g_memoryBudget{256u << 20};

struct Job {
    std::mutex mutex;
    std::condition_variable finished;
    std::string text;
    int width = 0;
    int height = 0;
    SDL_Surface* surface = nullptr;
    std::string error;
    bool done = false;
    std::atomic<bool> abandoned{false};
};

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

void Run(Job& job) {
    SDL_ClearError(); // sets up this thread's error text outside the ledger
    SDL_RWops* rw = SDL_RWFromConstMem(job.text.data(), static_cast<int>(job.text.size()));
    SDL_Surface* surface = nullptr;
    std::string error;
    if (!rw) {
        error = SDL_GetError();
    } else {
        AllocationLedger ledger(g_memoryBudget.load(), job.abandoned);
        DecodeCall call{rw, job.width, job.height};
        surface = static_cast<SDL_Surface*>(ledger.Run(CallDecoder, &call));
        if (ledger.Stopped() == AllocationLedger::Stop::kOverBudget) {
            error = "the SVG decoder wanted more than " + std::to_string(g_memoryBudget.load() >> 20) + " MB";
        } else if (!surface) {
            error = IMG_GetError();
        }
        SDL_RWclose(rw);
    }
    std::lock_guard<std::mutex> lock(job.mutex);
    if (job.abandoned) {
        if (surface) {
            SDL_FreeSurface(surface);
        }
        --g_abandonedRunning;
        return;
    }
    job.surface = surface;
    job.error = std::move(error);
    job.done = true;
    job.finished.notify_one();
}

} // namespace

SDL_Surface* SvgDecoder::Decode(std::string text, std::string& error, int width, int height) {
    // The check bounds the cost at the picture's own size; drawn larger, it costs more, and is refused here before
    // any thread starts, for a decode that runs long cannot be stopped while it draws.
    if (width > 0 && height > 0) {
        const size_t elements = SvgElementCount(text);
        if (SvgDrawCost(elements, width, height) > SvgLimits::kMaxDrawCost) {
            error = SvgCostError(elements, width, height);
            return nullptr;
        }
    }
    AllocationLedger::Install();
    WarmUp();
    auto job = std::make_shared<Job>();
    job->text = std::move(text);
    job->width = width;
    job->height = height;
    std::thread worker;
    if constexpr (!WorkQueue::kPlatformThreads) {
        // A build without threads (the browser's) decodes here, without a time budget: its pictures are the
        // game's own, made a band at a time, and the memory budget still holds.
        Run(*job);
    } else {
        try {
            worker = std::thread([job] {
                Run(*job);
                // SDL keeps its error text per thread; a thread it did not start must hand that back itself.
                SDL_TLSCleanup();
            });
        } catch (const std::system_error&) {
            Run(*job); // no thread to be had: decode here, without a budget
        }
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    if (!job->finished.wait_for(lock, Budget(), [&] { return job->done; })) {
        job->abandoned = true;
        ++g_abandonedRunning;
        worker.detach();
        error = "the SVG decoder did not finish within " + std::to_string(Budget().count()) + " ms";
        return nullptr;
    }
    lock.unlock();
    if (worker.joinable()) {
        worker.join(); // so that the thread's own clean-up is over too
    }
    if (!job->surface) {
        error = job->error;
    }
    return job->surface;
}

void SvgDecoder::SetBudget(std::chrono::milliseconds budget) {
    g_budgetMs = budget.count();
}

std::chrono::milliseconds SvgDecoder::Budget() {
    return std::chrono::milliseconds(g_budgetMs.load());
}

void SvgDecoder::SetMemoryBudget(size_t bytes) {
    g_memoryBudget = bytes;
}

size_t SvgDecoder::AbandonedRunning() {
    return g_abandonedRunning.load();
}

} // namespace snow
