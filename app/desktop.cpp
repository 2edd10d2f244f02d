#include "desktop.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "boot_screen.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/ui.h"
#include "run_inputs.h"
#include "screens/start_screen.h"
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
    std::vector<double> runFrameMs; ///< the same for the frames in which the bot steered a run
    double loopMs = 0.0;            ///< from the second frame's start to the last one's end
    double firstPresentMs = -1.0;   ///< start to the loading screen's first frame on screen
    double firstGameFrameMs = -1.0; ///< start to the game's first frame on screen
    double titleMs = -1.0;          ///< start to the first frame on screen that shows the title screen

    /// How frames were paced: "vsync", "sleep" (to the display's rate) or "none" (--no-vsync).
    std::string pacing = "none";

    /// Heap allocations of the game's thread over the run frames, where the benchmark's counter is preloaded.
    bool allocsCounted = false;
    uint64_t runAllocs = 0;

    /// Frames after the title's first one that took longer than a frame at 60 Hz, and than two, by where they fell:
    /// "closeup" while the camera is zoomed, "decode" when the frame waited on pictures being decoded, otherwise
    /// the screen on top.
    struct Slow {
        std::string where;
        size_t over16 = 0;
        size_t over33 = 0;
    };
    std::vector<Slow> slow;
    size_t framesAfterTitle = 0;
    double worstAfterTitleMs = 0.0;

    void NoteAfterTitle(double ms, const std::string& where) {
        ++framesAfterTitle;
        worstAfterTitleMs = std::max(worstAfterTitleMs, ms);
        if (ms <= 1000.0 / 60.0) {
            return;
        }
        auto it = std::find_if(slow.begin(), slow.end(), [&](const Slow& s) { return s.where == where; });
        if (it == slow.end()) {
            slow.push_back({where, 0, 0});
            it = slow.end() - 1;
        }
        ++it->over16;
        if (ms > 2000.0 / 60.0) {
            ++it->over33;
        }
    }

    struct Summary {
        double avg = 0.0;
        double p50 = 0.0;
        double p99 = 0.0;
    };
    static Summary Summarise(std::vector<double> ms) {
        Summary s;
        if (ms.empty()) {
            return s;
        }
        std::sort(ms.begin(), ms.end());
        double total = 0.0;
        for (double v : ms) {
            total += v;
        }
        const size_t n = ms.size();
        auto pct = [&](double p) { return ms[std::min(n - 1, static_cast<size_t>(p * static_cast<double>(n)))]; };
        s.avg = total / static_cast<double>(n);
        s.p50 = pct(0.50);
        s.p99 = pct(0.99);
        return s;
    }

    void Print(const SdlWindow& window) const {
        const Summary all = Summarise(frameMs);
        const Summary run = Summarise(runFrameMs);
        const size_t n = frameMs.size();
        std::printf("fps-report: renderer=%s pacing=%s frames=%zu avg_ms=%.3f p50_ms=%.3f p99_ms=%.3f fps=%.1f "
                    "first_present_ms=%.1f first_game_frame_ms=%.1f title_ms=%.1f run_frames=%zu run_avg_ms=%.3f "
                    "run_p99_ms=%.3f\n",
                    window.RendererName().c_str(), pacing.c_str(), n, all.avg, all.p50, all.p99,
                    loopMs > 0.0 ? 1000.0 * static_cast<double>(n) / loopMs : 0.0, firstPresentMs, firstGameFrameMs,
                    titleMs, runFrameMs.size(), run.avg, run.p99);
        if (allocsCounted) {
            std::printf("fps-report-allocs: run_frames=%zu run_allocs=%llu allocs_per_run_frame=%.2f\n",
                        runFrameMs.size(), static_cast<unsigned long long>(runAllocs),
                        runFrameMs.empty() ? 0.0
                                           : static_cast<double>(runAllocs) / static_cast<double>(runFrameMs.size()));
        }
        size_t over16 = 0;
        size_t over33 = 0;
        std::string where;
        for (const Slow& s : slow) {
            over16 += s.over16;
            over33 += s.over33;
            where += " " + s.where + "=" + std::to_string(s.over16) + "/" + std::to_string(s.over33);
        }
        std::printf("fps-report-slow: frames_after_title=%zu over_16ms=%zu over_33ms=%zu worst_ms=%.1f where:%s\n",
                    framesAfterTitle, over16, over33, worstAfterTitleMs, where.empty() ? " none" : where.c_str());
        std::fflush(stdout);
    }
};

/// The first frame loads just the pictures it shows (the renderer gathers what a frame lacks and makes it on every
/// core); every other picture loads behind the frames that follow, so that the title is up without waiting for the
/// store's or the run's pictures.
void FirstFrame(GameSession& session, TextureCache& textures, float dt) {
    session.Frame(dt);
    Engine& engine = session.GetEngine();
    std::vector<Sprite> rest;
    rest.reserve(engine.GetAssets().Sprites().size());
    for (size_t i = 0; i < engine.GetAssets().Sprites().size(); ++i) {
        rest.push_back(Sprite{static_cast<int32_t>(i)});
    }
    textures.LoadInBackground(rest);
}

/// Where the window benchmark's preloaded counter is, the heap allocations of this thread so far.
using MallocCount = uint64_t (*)();
MallocCount FindMallocCounter() {
    return reinterpret_cast<MallocCount>(dlsym(RTLD_DEFAULT, "snowlane_malloc_count"));
}

/// Where a frame fell, for the report of slow frames.
std::string FrameWhere(Engine& engine, bool decoded) {
    if (const Camera* camera = engine.MainCamera();
        camera && std::fabs(camera->orthographicSize - kHomeOrthographicSize) > 1e-4f) {
        return "closeup";
    }
    if (decoded) {
        return "decode";
    }
    const MenuManager* menus = MenuManager::Instance();
    return menus ? std::string(EnumTraits<GameState>::Info().Name(static_cast<int>(menus->NavigationStackPeek())))
                 : std::string("none");
}

/// Whether the frame just drawn shows the title screen.
bool TitleShown(Engine& engine) {
    const StartScreen* title = engine.GetScene().FindFirst<StartScreen>();
    return title && title->Object().ActiveInHierarchy();
}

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
    ws.width = o.windowWidth;
    ws.height = o.windowHeight;
    ws.glProbe.cacheDir = DefaultCacheDir();
    ws.glProbe.probeExe = "/proc/self/exe";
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
            SessionConfigFor(o, inputs, static_cast<uint64_t>(start.time_since_epoch().count()));
        GameSession session(sc);
        BeginRecording(inputs, session, sc.seed);
        Engine& engine = session.GetEngine();

        const std::string spriteDir = engine.Config().assetsDir + "/sprites";
        // The picture the desktop's menus show for the game, so the window and its launcher look alike.
        if (const std::string icon = engine.Config().assetsDir + "/icon.svg"; !window.SetIcon(icon)) {
            Log::Warning("window icon: cannot draw " + icon);
        }
        TextureCache textures(window.Renderer(), engine.GetAssets(), spriteDir);
        std::optional<BootScreen> boot(std::in_place, window, engine.Config().assetsDir);
        if (const auto shown = boot->FirstShown()) {
            stats.firstPresentMs = MillisecondsBetween(start, *shown);
        }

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
            // The pictures come with the first frame: what it shows is loaded at once, the rest behind it.
            open = boot->Run(sound ? &audio : nullptr, input, engine.GetAssets());
            console.OnLog(LogLevel::Info, boot->Summary());
        }
        boot.reset();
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
        const MallocCount mallocCount = FindMallocCounter();
        stats.allocsCounted = mallocCount != nullptr;
        while (open) {
            const SteadyClock::time_point frameStart = SteadyClock::now();
            const uint64_t allocsBefore = mallocCount ? mallocCount() : 0;
            const uint64_t decodesBefore = textures.DecodesWaitedFor();
            const double elapsed = frames == 0 ? 1000.0 / 60.0 : MillisecondsBetween(last, frameStart);
            last = frameStart;
            if (!input.Poll(engine.GetInput())) {
                break;
            }
            if (engine.GetInput().KeyDown(Key::F11)) {
                window.ToggleFullscreen();
            }
            if (frames == 0) {
                FirstFrame(session, textures, static_cast<float>(elapsed / 1000.0));
            } else {
                session.Frame(static_cast<float>(elapsed / 1000.0));
            }
            device.FlushCaptures();
            window.Present();
            ++frames;
            const SteadyClock::time_point frameEnd = SteadyClock::now();
            const double frameMs = MillisecondsBetween(frameStart, frameEnd);
            if (frames == 1) {
                stats.firstGameFrameMs = MillisecondsBetween(start, frameEnd);
                loopStart = frameEnd;
            } else {
                stats.loopMs = MillisecondsBetween(loopStart, frameEnd);
                stats.frameMs.push_back(frameMs);
            }
            const bool titleBefore = stats.titleMs >= 0.0;
            if (stats.titleMs < 0.0 && TitleShown(engine)) {
                stats.titleMs = MillisecondsBetween(start, frameEnd);
            }
            if (titleBefore) {
                const std::string where = FrameWhere(engine, textures.DecodesWaitedFor() != decodesBefore);
                stats.NoteAfterTitle(frameMs, where);
                if (frameMs > 2000.0 / 60.0) {
                    Log::Info("frame " + std::to_string(frames) + " took " + std::to_string(frameMs) + " ms (" + where +
                              ")");
                }
            }
            const Autoplayer* bot = session.GetAutoplayer();
            if (bot && bot->SteeredRun()) {
                stats.runFrameMs.push_back(frameMs);
                if (mallocCount) {
                    stats.runAllocs += mallocCount() - allocsBefore;
                }
            }
            if (session.Finished() || (o.frames && frames >= *o.frames) ||
                (o.runFrames && static_cast<int64_t>(stats.runFrameMs.size()) >= *o.runFrames) ||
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
        if (inputs.recorder && !inputs.recorder->End(session.Now())) {
            code = kExitUnwritten;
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
