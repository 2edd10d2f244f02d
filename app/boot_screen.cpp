/*
 * Runs a small second engine through the loading scene while the game's sounds load, one slice per
 * call. Construction already puts a frame on screen; after that Run, or an outside loop, calls
 * Advance until it returns Done or Closed. Advance loads clips, then waits for the loading scene
 * to finish, and keeps its place between calls in the clip index and two start times. Show makes
 * this screen's engine current only while it draws, so the game's engine is the current one in
 * between.
 */
#include "boot_screen.h"

#include <chrono>
#include <thread>

#include "loading_scene.h"
#include "platform/assets/scene_loader.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/input.h"
#include "visual/loading_screen.h"

namespace snow {

namespace {

// Redraws are spaced so that a fast load spends its time loading, not drawing bars.
constexpr double kRedrawMs = 30.0;
// However long the scene file asks the screen to stay up, the game comes after this much waiting.
constexpr double kMostWaitMs = 3000.0;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

BootScreen::BootScreen(SdlWindow& window, const std::string& assetsDir) : m_window(window) {
    // Read before the second engine is made, because making one changes which engine is current.
    Engine* game = Engine::Current();
    EngineConfig config;
    config.assetsDir = assetsDir;
    m_engine = std::make_unique<Engine>(config);
    const std::string path = assetsDir + "/loading.json";
    const SceneLoadResult loaded = LoadScene(*m_engine, path, LoadingSceneRequirements());
    m_ok = loaded.ok;
    if (!m_ok) {
        Log::Warning("no loading screen: " + loaded.error);
    }
    m_textures = std::make_unique<TextureCache>(window.Renderer(), m_engine->GetAssets(), assetsDir + "/sprites");
    m_renderer = std::make_unique<SdlRenderer>(window.Renderer(), *m_textures);
    m_renderer->SetOutputSurface(window.OutputSurface());
    m_engine->SetRenderer(m_renderer.get());
    if (game) {
        m_gameCurrent = std::make_unique<CurrentEngine>(*game);
    }
    Show(0, 1);
}

BootScreen::~BootScreen() {
    // The order matters: the hold on the game's engine goes first, and the renderer is detached
    // before the engine that points to it is destroyed.
    m_gameCurrent.reset();
    m_engine->SetRenderer(nullptr);
    m_engine.reset(); // makes the game's engine current again
}

void BootScreen::Show(size_t done, size_t total) {
    if (!m_ok) {
        return;
    }
    CurrentEngine current(*m_engine);
    m_engine->GetLoadProgress() = {done, total};
    const double now = NowMs();
    // Seconds since the previous Show began, so the second frame's step also covers the picture
    // loading done after the first.
    const float dt = !m_firstShown ? 0.0f : static_cast<float>((now - m_lastShowMs) / 1000.0);
    m_lastShowMs = now;
    // The first frame goes up at once with plain shapes; its pictures are made right after, for the next one.
    m_textures->SetDeferMissing(!m_picturesLoaded);
    m_engine->Step(dt);
    m_window.Present();
    if (!m_firstShown) {
        m_firstShown = std::chrono::steady_clock::now();
    }
    if (!m_picturesLoaded) {
        m_picturesLoaded = true;
        m_textures->SetDeferMissing(false);
        m_textures->LoadSprites(m_textures->TakeMissing(), nullptr);
    }
}

bool BootScreen::Finished() const {
    if (!m_ok) {
        return true;
    }
    // A scene without a LoadingScreen counts as finished, so it can't hold the game back.
    const LoadingScreen* screen = m_engine->GetScene().FindFirst<LoadingScreen>();
    return !screen || screen->Done();
}

BootScreen::Step BootScreen::Advance(SdlAudio* audio, SdlInput& input, const AssetTable& game, double budgetMs) {
    const size_t clips = audio ? game.Clips().size() : 0;
    if (m_loadStartMs < 0.0) {
        m_loadStartMs = NowMs();
    }
    // Loading-time clicks and keys mean nothing to the game; they go nowhere.
    InputState scratch;
    if (m_nextClip < clips) {
        const double start = NowMs();
        // The budget is checked after each clip, so one long clip can overrun it. With a 30 ms
        // budget and clips of 12 ms, three load, ending at 36 ms.
        do {
            audio->LoadClip(AudioClip{static_cast<int32_t>(m_nextClip++)});
        } while (m_nextClip < clips && NowMs() - start < budgetMs);
        if (!input.Poll(scratch)) {
            return Step::Closed;
        }
        Show(m_nextClip, clips);
        return Step::Loading;
    }
    // Reached on the first call with no clip left, at once when there is no audio. The longest
    // wait counts from here, not from the start of loading.
    if (m_loadedMs < 0.0) {
        m_loadedMs = NowMs();
        m_summary = "loaded " + std::to_string(clips) + " sounds in " +
                    std::to_string(static_cast<long>(m_loadedMs - m_loadStartMs)) + " ms";
    }
    if (!input.Poll(scratch)) {
        return Step::Closed;
    }
    if (Finished() || NowMs() - m_loadedMs >= kMostWaitMs) {
        return Step::Done;
    }
    Show(clips, clips);
    return Step::Waiting;
}

bool BootScreen::Run(SdlAudio* audio, SdlInput& input, const AssetTable& game) {
    while (true) {
        switch (Advance(audio, input, game, kRedrawMs)) {
        case Step::Loading:
            break;
        case Step::Waiting:
            // Only waiting sleeps; while clips load, the loop goes straight on to the next slice.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            break;
        case Step::Done:
            return true;
        case Step::Closed:
            return false;
        }
    }
}

} // namespace snow
