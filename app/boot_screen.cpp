#include "boot_screen.h"

#include <chrono>
#include <thread>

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
    Engine* game = Engine::Current();
    EngineConfig config;
    config.assetsDir = assetsDir;
    m_engine = std::make_unique<Engine>(config);
    const std::string path = assetsDir + "/loading.json";
    const SceneLoadResult loaded = LoadScene(*m_engine, path);
    m_ok = loaded.ok;
    if (!m_ok) {
        Log::Warning("no loading screen: " + loaded.error);
    }
    m_textures = std::make_unique<TextureCache>(window.Renderer(), m_engine->GetAssets(), assetsDir + "/sprites");
    m_renderer = std::make_unique<SdlRenderer>(window.Renderer(), *m_textures);
    m_engine->SetRenderer(m_renderer.get());
    if (game) {
        m_gameCurrent = std::make_unique<CurrentEngine>(*game);
    }
    Show(0, 1);
}

BootScreen::~BootScreen() {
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
    const LoadingScreen* screen = m_engine->GetScene().FindFirst<LoadingScreen>();
    return !screen || screen->Done();
}

bool BootScreen::Run(SdlAudio* audio, SdlInput& input, const AssetTable& game) {
    // Loading-time clicks and keys mean nothing to the game; they go nowhere.
    InputState scratch;
    const size_t clips = audio ? game.Clips().size() : 0;
    const double start = NowMs();
    for (size_t i = 0; i < clips; ++i) {
        audio->LoadClip(AudioClip{static_cast<int32_t>(i)});
        if (NowMs() - m_lastShowMs >= kRedrawMs) {
            if (!input.Poll(scratch)) {
                return false;
            }
            scratch.EndFrame();
            Show(i + 1, clips);
        }
    }
    m_summary =
        "loaded " + std::to_string(clips) + " sounds in " + std::to_string(static_cast<long>(NowMs() - start)) + " ms";
    const double loaded = NowMs();
    Show(clips, clips);
    while (!Finished() && NowMs() - loaded < kMostWaitMs) {
        if (!input.Poll(scratch)) {
            return false;
        }
        scratch.EndFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Show(clips, clips);
    }
    return input.Poll(scratch);
}

} // namespace snow
