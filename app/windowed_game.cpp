#include "windowed_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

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
#include "screens/start_screen.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser.h"
#include "platform/web/page_services.h"
#include "platform/web/page_sound_reader.h"
#include "platform/web/web_device.h"
#endif

namespace snow {

namespace {

using SteadyClock = WindowedGame::SteadyClock;

double MillisecondsBetween(SteadyClock::time_point a, SteadyClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Where the loading screen is stepped by frames (the page, which has one thread for everything), it stays on the
// screen over the game's first frames until they lack no picture, so that the title comes up whole; for this long
// at most (as long as the loading screen may ask to stay up), so that a picture that will not come never leaves
// a loading screen that seems stuck. A loaded machine takes well over a second for them.
constexpr double kCoverMostMs = 3000.0;
// Meanwhile nothing the player sees moves and touches go nowhere, so in the first second of it a frame gives the
// pictures this much of its time instead of TextureCache::kOneThreadBudgetMs (what keeps the display's rate); from
// then on frames keep to that, as they must after a screen's first second.
constexpr double kCoveredPictureMs = 20.0;
constexpr double kCoveredPictureForMs = 1000.0;
// Nor does it wait for the sounds: a sound is asked for in a few milliseconds and decoded by the browser off the
// page's thread, the browser plays none before the first touch, and one played before it has been asked for is
// asked for then. So they are asked for behind the frames once the title is up, this long each frame.
constexpr double kSoundAsksPerFrameMs = 3.0;
// How long a frame in the window waits for the pictures it shows and lacks (a new screen's): the game's own decode
// within it on every core, and one that does not (a slow or hostile file, a loaded machine) is drawn when it is
// made instead of holding the screen up. The first frame is the title's, which has no pictures made ahead: it waits
// longer, so that a busy machine still shows it whole rather than without its backdrop for a frame, though never
// for a slow picture's full decode. Headless frames wait for all, so that what they draw is complete.
constexpr double kFramePictureWaitMs = 50.0;
constexpr double kFirstFramePictureWaitMs = 250.0;

struct Summary {
    double avg = 0.0;
    double p50 = 0.0;
    double p99 = 0.0;
};

Summary Summarise(std::vector<double> ms) {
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
#ifdef __EMSCRIPTEN__
    return nullptr;
#else
    return reinterpret_cast<MallocCount>(dlsym(RTLD_DEFAULT, "snowlane_malloc_count"));
#endif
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

void WindowedGame::FrameStats::NoteAfterTitle(double ms, const std::string& where) {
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

void WindowedGame::FrameStats::Print(const std::string& renderer) const {
    const Summary all = Summarise(frameMs);
    const Summary run = Summarise(runFrameMs);
    const size_t n = frameMs.size();
    std::printf("fps-report: renderer=%s pacing=%s frames=%zu avg_ms=%.3f p50_ms=%.3f p99_ms=%.3f fps=%.1f "
                "first_present_ms=%.1f first_game_frame_ms=%.1f title_ms=%.1f run_frames=%zu run_avg_ms=%.3f "
                "run_p99_ms=%.3f\n",
                renderer.c_str(), pacing.c_str(), n, all.avg, all.p50, all.p99,
                loopMs > 0.0 ? 1000.0 * static_cast<double>(n) / loopMs : 0.0, firstPresentMs, firstGameFrameMs,
                titleMs, runFrameMs.size(), run.avg, run.p99);
    if (allocsCounted) {
        std::printf("fps-report-allocs: run_frames=%zu run_allocs=%llu allocs_per_run_frame=%.2f "
                    "run_frames_allocating=%zu\n",
                    runFrameMs.size(), static_cast<unsigned long long>(runAllocs),
                    runFrameMs.empty() ? 0.0 : static_cast<double>(runAllocs) / static_cast<double>(runFrameMs.size()),
                    runFramesAllocating);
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

WindowedGame::WindowedGame(const Options& options, SteadyClock::time_point start)
    : m_options(options), m_start(start), m_console(options.verbose) {
    // Room for a long measured session up front (untouched memory costs nothing resident), so that the frames
    // measured do not pay for the record of their own times growing.
    constexpr size_t kMeasuredFrames = size_t{1} << 16;
    if (options.fpsReport) {
        m_stats.frameMs.reserve(kMeasuredFrames);
    }
    m_stats.runFrameMs.reserve(options.runFrames ? static_cast<size_t>(std::max<int64_t>(*options.runFrames, 0))
                                                 : size_t{0});
}

WindowedGame::~WindowedGame() {
    if (m_session) {
        Finish();
    }
}

std::optional<int> WindowedGame::Open(WindowSettings settings, bool bootNow) {
    const Options& o = m_options;
    if (int code = OpenRunInputs(o, m_inputs); code != 0) {
        return code;
    }
    m_library = std::make_unique<SdlLibrary>(SdlLibrary::Video | SdlLibrary::Audio | SdlLibrary::Controllers);
    if (!m_library->Ok()) {
        std::fprintf(stderr, "snowlane: no window can be opened here (%s); run with --headless instead\n",
                     m_library->Error().c_str());
        return 1;
    }
    settings.vsync = o.vsync;
    settings.width = o.windowWidth;
    settings.height = o.windowHeight;
    m_window = std::make_unique<SdlWindow>(settings);
    if (!m_window->Ok()) {
        std::fprintf(stderr, "snowlane: %s; run with --headless instead\n", m_window->Error().c_str());
        return 1;
    }

    Log::AddSink(&m_console);
    m_consoleAdded = true;
    Log::Info("renderer: " + m_window->RendererName() + " (" + m_window->RendererReason() + ")");
    SessionConfig sc = SessionConfigFor(o, m_inputs, static_cast<uint64_t>(m_start.time_since_epoch().count()));
    m_session = std::make_unique<GameSession>(sc);
    BeginRecording(m_inputs, *m_session, sc.seed);
    Engine& engine = m_session->GetEngine();

    const std::string spriteDir = engine.Config().assetsDir + "/sprites";
    // The picture the desktop's menus show for the game, so the window and its launcher look alike.
    if (const std::string icon = engine.Config().assetsDir + "/icon.svg"; !m_window->SetIcon(icon)) {
        Log::Warning("window icon: cannot draw " + icon);
    }
    m_textures = std::make_unique<TextureCache>(m_window->Renderer(), engine.GetAssets(), spriteDir);
    m_boot = std::make_unique<BootScreen>(*m_window, engine.Config().assetsDir);
    if (const auto shown = m_boot->FirstShown()) {
        m_stats.firstPresentMs = MillisecondsBetween(m_start, *shown);
    }

    m_textures->SetFrameWait(FrameBudget(kFirstFramePictureWaitMs));
    m_renderer = std::make_unique<SdlRenderer>(m_window->Renderer(), *m_textures);
    m_renderer->SetOutputSurface(m_window->OutputSurface());
    m_audio = std::make_unique<SdlAudio>(engine.GetAssets(), SoundsDirFor(engine.Config().assetsDir));
    m_input = std::make_unique<SdlInput>(m_window->Window());
#ifdef __EMSCRIPTEN__
    // In a page the browser stands in for the desktop: its links, clipboard, share sheet, online state, storage
    // and audio decoder.
    Browser& page = *PageBrowser();
    m_device = std::make_unique<WebDevice>(engine, sc.dataDir, *m_renderer, page);
    m_page = std::make_unique<PageServices>(engine, page);
    m_soundReader = MakePageSoundReader(*m_audio);
    m_audio->SetSoundReader(m_soundReader.get());
#else
    m_device = std::make_unique<SdlDevice>(engine, sc.dataDir, *m_renderer);
#endif
    m_device->networkReachable = sc.online;
    // Backends go in before the scene loads: sources that play as they are enabled reach the mixer.
    m_sound = m_library->HasAudio() && m_audio->Open();
    if (!m_sound) {
        Log::Warning("no sound: " + (m_library->HasAudio() ? m_audio->Error() : std::string("SDL has no audio here")) +
                     "; the game plays silently");
    }
    engine.SetAudio(m_sound ? m_audio.get() : nullptr);
    engine.SetRenderer(m_renderer.get());
    engine.SetSpritePixels(m_textures.get());
    engine.SetDevice(m_device.get());

    if (!m_session->Load()) {
        std::fprintf(stderr, "snowlane: %s\n", m_session->LoadError().c_str());
        m_code = 1;
        return Finish();
    }
#ifndef __EMSCRIPTEN__
    // A player's frames never wait on the disk for the saves nothing waits on (the page has no threads, and its
    // saves go to a journal at once).
    m_session->WriteSavesBehind();
#endif
    if (bootNow) {
        // The pictures come with the first frame: what it shows is loaded at once, the rest behind it.
        if (!m_boot->Run(m_sound ? m_audio.get() : nullptr, *m_input, engine.GetAssets())) {
            return Finish();
        }
        Started();
    }
    return std::nullopt;
}

void WindowedGame::AskSounds(double forMs) {
    const size_t clips = m_session->GetEngine().GetAssets().Clips().size();
    const double start = FrameBudget::SteadyMs();
    while (m_nextClip < clips && FrameBudget::SteadyMs() - start < forMs) {
        m_audio->LoadClip(AudioClip{static_cast<int32_t>(m_nextClip++)});
    }
    if (m_nextClip >= clips) {
        m_soundsBehind = false;
        Log::Info("asked for " + std::to_string(clips) + " sounds behind the frames");
    }
}

size_t WindowedGame::PicturesMissed() const {
    return m_textures ? m_textures->MissedLastFrame() : 0;
}

Scene& WindowedGame::SceneOf(GameSession& session) {
    return session.GetEngine().GetScene();
}

void WindowedGame::Started() {
    if (m_soundsBehind) {
        m_cover = std::move(m_boot); // stepped by the page's frames: it covers the first ones
    } else {
        m_console.OnLog(LogLevel::Info, m_boot->Summary()); // how long the sounds held the loading screen
        m_boot.reset();
    }
    m_session->SetScript(std::move(m_inputs.commands));
    m_session->SetShotHandler([device = m_device.get()](const std::string& file) {
        device->RequestShot(file);
        return true;
    });
    m_frameBudgetMs = 1000.0 / static_cast<double>(m_window->RefreshRate());
    m_pace = m_options.vsync && !m_window->VsyncActive();
    m_stats.pacing = m_window->VsyncActive() ? "vsync" : m_pace ? "sleep" : "none";
    m_mallocCount = FindMallocCounter();
    m_stats.allocsCounted = m_mallocCount != nullptr;
    m_last = SteadyClock::now();
    m_loopStart = m_last;
}

bool WindowedGame::Frame() {
    Engine& engine = m_session->GetEngine();
    if (m_boot) {
        switch (m_boot->Advance(nullptr, *m_input, engine.GetAssets(), 0.0)) {
        case BootScreen::Step::Loading:
        case BootScreen::Step::Waiting:
            return true;
        case BootScreen::Step::Closed:
            return false;
        case BootScreen::Step::Done:
            m_soundsBehind = true;
            Started();
            return true;
        }
    }
    const Options& o = m_options;
    const SteadyClock::time_point frameStart = SteadyClock::now();
    const uint64_t allocsBefore = m_mallocCount ? m_mallocCount() : 0;
    const uint64_t decodesBefore = m_textures->DecodesWaitedFor();
    const double elapsed = m_frames == 0 ? 1000.0 / 60.0 : MillisecondsBetween(m_last, frameStart);
    m_last = frameStart;
    // Touches on a title still under the loading screen mean nothing: they go nowhere, as during the loading.
    if (!m_input->Poll(m_cover ? m_coveredInput : engine.GetInput())) {
        return false;
    }
    m_coveredInput.EndFrame();
    if (engine.GetInput().KeyDown(Key::F11)) {
        m_window->ToggleFullscreen();
    }
    const double sinceFirstFrameMs = MillisecondsBetween(m_loopStart, frameStart);
    m_textures->SetFrameBudgetMs(m_cover && sinceFirstFrameMs < kCoveredPictureForMs ? kCoveredPictureMs
                                                                                    : TextureCache::kOneThreadBudgetMs);
    if (m_soundsBehind && m_sound && !m_cover) {
        AskSounds(kSoundAsksPerFrameMs);
    }
    if (m_frames == 0) {
        FirstFrame(*m_session, *m_textures, static_cast<float>(elapsed / 1000.0));
        m_textures->SetFrameWait(FrameBudget(kFramePictureWaitMs));
    } else {
        m_session->Frame(static_cast<float>(elapsed / 1000.0));
    }
    m_device->FlushCaptures();
    if (m_cover && PicturesMissed() > 0 && sinceFirstFrameMs < kCoverMostMs) {
        m_cover->Show(1, 1); // over the title, and on the screen instead of it
    } else {
        m_cover.reset();
        m_window->Present();
    }
    ++m_frames;
    const SteadyClock::time_point frameEnd = SteadyClock::now();
    const double frameMs = MillisecondsBetween(frameStart, frameEnd);
    if (m_frames == 1) {
        m_stats.firstGameFrameMs = MillisecondsBetween(m_start, frameEnd);
        m_loopStart = frameEnd;
    } else {
        m_stats.loopMs = MillisecondsBetween(m_loopStart, frameEnd);
        // Only a measured session keeps every frame's time: a player's would grow for as long as they play.
        if (o.fpsReport) {
            m_stats.frameMs.push_back(frameMs);
        }
    }
    const bool titleBefore = m_stats.titleMs >= 0.0;
    if (m_stats.titleMs < 0.0 && TitleShown(engine)) {
        m_stats.titleMs = MillisecondsBetween(m_start, frameEnd);
    }
    if (titleBefore) {
        const std::string where = FrameWhere(engine, m_textures->DecodesWaitedFor() != decodesBefore);
        m_stats.NoteAfterTitle(frameMs, where);
        if (frameMs > 2000.0 / 60.0) {
            Log::Info("frame " + std::to_string(m_frames) + " took " + std::to_string(frameMs) + " ms (" + where + ")");
        }
    }
    const Autoplayer* bot = m_session->GetAutoplayer();
    if (bot && bot->SteeredRun()) {
        m_stats.runFrameMs.push_back(frameMs);
        if (m_mallocCount) {
            const uint64_t made = m_mallocCount() - allocsBefore;
            m_stats.runAllocs += made;
            m_stats.runFramesAllocating += made > 0 ? 1 : 0;
        }
    }
    return !(m_session->Finished() || (o.frames && m_frames >= *o.frames) ||
             (o.runFrames && static_cast<int64_t>(m_stats.runFrameMs.size()) >= *o.runFrames) ||
             (o.seconds && m_session->Now() >= *o.seconds - 1e-6));
}

int WindowedGame::Finish() {
    if (m_session) {
        if (m_inputs.recorder && !m_inputs.recorder->End(m_session->Now())) {
            m_code = kExitUnwritten;
        }
        m_session->WriteEnd();
        // The scene goes with the session; from here it must reach only the engine's own recording backends.
        Engine& engine = m_session->GetEngine();
        engine.SetAudio(nullptr);
        engine.SetRenderer(nullptr);
        engine.SetSpritePixels(nullptr);
        engine.SetDevice(nullptr);
    }
    if (m_consoleAdded) {
        Log::RemoveSink(&m_console);
        m_consoleAdded = false;
    }
#ifdef __EMSCRIPTEN__
    m_page.reset();
    if (m_audio) {
        m_audio->SetSoundReader(nullptr);
    }
    m_soundReader.reset();
#endif
    m_device.reset();
    m_input.reset();
    m_audio.reset();
    m_renderer.reset();
    m_cover.reset();
    m_boot.reset();
    m_textures.reset();
    m_session.reset();
    // The trace's last lines are out only now; a write of them that fails still reaches the terminal.
    Log::AddSink(&m_console);
    if (CloseRunOutputs(m_inputs) != 0 && m_code == 0) {
        m_code = kExitUnwritten;
    }
    Log::RemoveSink(&m_console);
    if (m_options.fpsReport && m_window) {
        m_stats.Print(m_window->RendererName());
    }
    return m_code;
}

} // namespace snow
