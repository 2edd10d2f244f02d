#include "platform/sdl/svg_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace snow {

namespace {

// The game's largest sprite decodes in a few milliseconds; this is for pictures that would take minutes.
std::atomic<long long> g_budgetMs{2000};
std::atomic<size_t> g_abandonedRunning{0};

struct Job {
    std::mutex mutex;
    std::condition_variable finished;
    std::string text;
    int width = 0;
    int height = 0;
    SDL_Surface* surface = nullptr;
    std::string error;
    bool done = false;
    bool abandoned = false;
};

void Run(Job& job) {
    SDL_RWops* rw = SDL_RWFromConstMem(job.text.data(), static_cast<int>(job.text.size()));
    SDL_Surface* surface = !rw                                  ? nullptr
                           : job.width > 0 && job.height > 0 ? IMG_LoadSizedSVG_RW(rw, job.width, job.height)
                                                             : IMG_LoadSVG_RW(rw);
    std::string error = surface ? std::string() : std::string(IMG_GetError());
    if (rw) {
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
    auto job = std::make_shared<Job>();
    job->text = std::move(text);
    job->width = width;
    job->height = height;
    std::thread worker;
    try {
        worker = std::thread([job] {
            Run(*job);
            // SDL keeps its error text per thread; a thread it did not start must hand that back itself.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        Run(*job); // no thread to be had: decode here, without a budget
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

size_t SvgDecoder::AbandonedRunning() {
    return g_abandonedRunning.load();
}

} // namespace snow
