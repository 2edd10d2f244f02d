#include "desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "game_session.h"
#include "platform/log.h"
#include "platform/sdl/loading_screen.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/texture_cache.h"
#include "run_inputs.h"
#include "trace_sinks.h"

namespace snow {

namespace {

using SteadyClock = std::chrono::steady_clock;

double MillisecondsBetween(SteadyClock::time_point a, SteadyClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// Frame times of the windowed loop, for --fps-report.
struct FrameStats {
    std::vector<double> frameMs;    ///< each frame's own work: input, step, drawing and presenting, not the pacing
    double loopMs = 0.0;            ///< from the second frame's start to the last one's end
    double firstPresentMs = -1.0;   ///< start to the loading screen's first frame on screen
    double firstGameFrameMs = -1.0; ///< start to the game's first frame on screen

    /// How frames were paced: "vsync", "sleep" (to the display's rate) or "none" (--no-vsync).
    std::string pacing = "none";

    void Print(const SdlWindow& window) const {
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        double total = 0.0;
        for (double ms : sorted) {
            total += ms;
        }
        const size_t n = sorted.size();
        const double avg = n ? total / static_cast<double>(n) : 0.0;
        auto pct = [&](double p) {
            return n ? sorted[std::min(n - 1, static_cast<size_t>(p * static_cast<double>(n)))] : 0.0;
        };
        std::printf("fps-report: renderer=%s pacing=%s frames=%zu avg_ms=%.3f p50_ms=%.3f p99_ms=%.3f fps=%.1f "
                    "first_present_ms=%.1f first_game_frame_ms=%.1f\n",
                    window.RendererName().c_str(), pacing.c_str(), n, avg, pct(0.50), pct(0.99),
                    loopMs > 0.0 ? 1000.0 * static_cast<double>(n) / loopMs : 0.0, firstPresentMs, firstGameFrameMs);
        std::fflush(stdout);
    }
};

} // namespace

int RunDesktop(const Options& o) {
    const SteadyClock::time_point start = SteadyClock::now();
    RunInputs inputs;
    if (int code = OpenRunInputs(o, inputs); code != 0) {
        return code;
    }

#ifdef __linux__
    // Asking SDL to find a display where there is none only adds the display systems' complaints to the message.
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "snowlane: no display (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless "
                             "instead\n");
        return 1;
    }
#endif
    SdlLibrary library(SdlLibrary::Video | SdlLibrary::Audio | SdlLibrary::Controllers);
    if (!library.Ok()) {
        std::fprintf(stderr, "snowlane: no window can be opened here (%s); run with --headless instead\n",
                     library.Error().c_str());
        return 1;
    }
    WindowSettings ws;
    ws.vsync = o.vsync;
    ws.renderer = o.renderer == "gpu"        ? RendererChoice::Gpu
                  : o.renderer == "software" ? RendererChoice::Software
                                             : RendererChoice::Automatic;
    SdlWindow window(ws);
    if (!window.Ok()) {
        std::fprintf(stderr, "snowlane: %s; run with --headless instead\n", window.Error().c_str());
        return 1;
    }

    ConsoleLogSink console(o.verbose);
    Log::AddSink(&console);
    Log::Info("renderer: " + window.RendererName() + " (" + window.RendererReason() + ")");
    int code = 0;
    FrameStats stats;
    {
        SessionConfig sc =
            SessionConfigFor(o, inputs.trace.get(), static_cast<uint64_t>(start.time_since_epoch().count()));
        GameSession session(sc);
        Engine& engine = session.GetEngine();

        const std::string spriteDir = engine.Config().assetsDir + "/sprites";
        window.SetIcon(spriteDir + "/snowflake_mark.svg");
        TextureCache textures(window.Renderer(), engine.GetAssets(), spriteDir);
        LoadingScreen loading(window.Renderer(), textures, engine.GetAssets());
        loading.Draw(0.0f);
        stats.firstPresentMs = MillisecondsBetween(start, SteadyClock::now());

        SdlRenderer renderer(window.Renderer(), textures);
        SdlAudio audio(engine.GetAssets(), SoundsDirFor(engine.Config().assetsDir));
        SdlInput input(window.Window());
        SdlDevice device(engine, sc.dataDir, renderer);
        device.networkReachable = sc.online;
        // Backends go in before the scene loads: sources that play as they are enabled reach the mixer.
        const bool sound = library.HasAudio() && audio.Open();
        if (!sound) {
            Log::Warning("no sound: " + (library.HasAudio() ? audio.Error() : std::string("SDL has no audio here")) +
                         "; the game plays silently");
        }
        engine.SetAudio(sound ? &audio : nullptr);
        engine.SetRenderer(&renderer);
        engine.SetSpritePixels(&textures);
        engine.SetDevice(&device);

        bool open = true;
        if (!session.Load()) {
            std::fprintf(stderr, "snowlane: %s\n", session.LoadError().c_str());
            code = 1;
            open = false;
        } else {
            open = loading.Run(sound ? &audio : nullptr, input);
        }
        session.SetScript(std::move(inputs.commands));
        session.SetShotHandler([&device](const std::string& file) {
            device.RequestShot(file);
            return true;
        });

        const double frameBudgetMs = 1000.0 / static_cast<double>(window.RefreshRate());
        const bool pace = o.vsync && !window.VsyncActive();
        stats.pacing = window.VsyncActive() ? "vsync" : pace ? "sleep" : "none";
        SteadyClock::time_point last = SteadyClock::now();
        int64_t frames = 0;
        SteadyClock::time_point loopStart = last;
        while (open) {
            const SteadyClock::time_point frameStart = SteadyClock::now();
            const double elapsed = frames == 0 ? 1000.0 / 60.0 : MillisecondsBetween(last, frameStart);
            last = frameStart;
            if (!input.Poll(engine.GetInput())) {
                break;
            }
            if (engine.GetInput().KeyDown(Key::F11)) {
                window.ToggleFullscreen();
            }
            session.Frame(static_cast<float>(elapsed / 1000.0));
            device.FlushCaptures();
            window.Present();
            ++frames;
            const SteadyClock::time_point frameEnd = SteadyClock::now();
            if (frames == 1) {
                stats.firstGameFrameMs = MillisecondsBetween(start, frameEnd);
                loopStart = frameEnd;
            } else {
                stats.loopMs = MillisecondsBetween(loopStart, frameEnd);
                stats.frameMs.push_back(MillisecondsBetween(frameStart, frameEnd));
            }
            if (session.Finished() || (o.frames && frames >= *o.frames) ||
                (o.seconds && session.Now() >= *o.seconds - 1e-6)) {
                break;
            }
            if (pace) {
                // No vsync to wait on (a software framebuffer): keep to the display's rate instead of spinning.
                const double spent = MillisecondsBetween(frameStart, SteadyClock::now());
                if (spent < frameBudgetMs) {
                    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(frameBudgetMs - spent));
                }
            }
        }
        session.WriteEnd();
        // The scene goes with the session; from here it must reach only the engine's own recording backends.
        engine.SetAudio(nullptr);
        engine.SetRenderer(nullptr);
        engine.SetSpritePixels(nullptr);
        engine.SetDevice(nullptr);
        Log::RemoveSink(&console);
    }
    if (o.fpsReport) {
        stats.Print(window);
    }
    return code;
}

} // namespace snow
