#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/diagnostics/trace.h"
#include "platform/engine/audio_source.h"
#include "platform/scene/asset_table.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_host.h"
#include "platform/services/device.h"
#include "platform/services/mailbox.h"
#include "platform/services/recording_ads.h"
#include "platform/services/services.h"
#include "platform/services/share_sheet.h"
#include "platform/storage/preference_store.h"
#include "platform/time/random.h"
#include "platform/time/scheduler.h"
#include "platform/time/sequence_runner.h"
#include "platform/ui/input.h"
#include "platform/ui/sprite_pixels.h"

namespace snow {

class Behaviour;
class Engine;
class BoxTrigger;
class Button;
class Camera;
class Graphic;
class TweenBase;
class ContactSystem;
class UiInput;

struct EngineConfig {
    std::string dataDir;   ///< where prefs.json and screenshots go; empty keeps preferences in memory
    std::string assetsDir; ///< folder with sprites/ (SVG); sizes are read from there when present
    std::string cacheDir;  ///< where files that may be thrown away go (shared screenshots); empty: none
    uint64_t seed = 1;
    float maxFrameStep = 0.1f; ///< longer frames (a stall, a debugger) count as this much time
};

/// How far the backend has got with loading what the game will show (pictures, sounds): the loading screen's bar
/// follows it. Nothing to load counts as finished.
struct LoadProgress {
    size_t done = 0;
    size_t total = 0;
    [[nodiscard]] bool Finished() const { return done >= total; }
    [[nodiscard]] float Fraction() const {
        return Finished() ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
    }
};

/// Draws a finished frame (the SDL window, the offscreen renderer); the headless engine may have none.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void DrawFrame(Engine& engine) = 0;
    /// The size in pixels of what it draws to; false when it cannot tell.
    [[nodiscard]] virtual bool OutputSize(int& /*width*/, int& /*height*/) const { return false; }
    /// Copies a rectangle of the frame just drawn as 8-bit RGB rows, top first, `pitch` bytes apart; false when it
    /// cannot.
    [[nodiscard]] virtual bool ReadRgb(int /*x*/, int /*y*/, int /*width*/, int /*height*/, uint8_t* /*out*/,
                                       int /*pitch*/) const {
        return false;
    }
    /// The pictures of the screens that may come next: made ready behind the frames that follow, and kept while
    /// this is the latest such call and a minute after, so that a change of screen never waits on its pictures.
    /// Each call replaces the last one's list.
    virtual void PrefetchPictures(const std::vector<Sprite>& /*sprites*/) {}
};

/// The engine: owns the scene and every system, and runs one frame at a time. Exactly one engine is current;
/// game code reaches it through the static facades below, the scene and its behaviours through SceneHost.
class Engine final : public SceneHost {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* Current();

    /// One frame. Its order, which the game depends on:
    ///  1. input of this frame (already fed by the backend or script)
    ///  2. first-frame steps of behaviours enabled since the last frame
    ///  3. trigger contacts (only while the time scale is above 0)
    ///  4. button clicks (pointer presses and releases, button keys)
    ///  5. per-frame steps
    ///     then what the platform providers posted that is due (ad loads, ad events, video results)
    ///  6. due scheduled calls, then due timed sequences
    ///  7. tweens and cross-fades
    ///  8. drawing
    ///  9. end-of-frame waits
    /// 10. deferred destroys, and the per-frame input flags cleared
    void Step(float unscaledDt);

    [[nodiscard]] InputState& GetInput() { return m_input; }
    [[nodiscard]] RandomGenerator& GetRandom() { return m_random; }
    [[nodiscard]] PreferenceStore& GetPrefs() { return m_prefs; }
    [[nodiscard]] Trace& GetTrace() override { return m_trace; }
    [[nodiscard]] AssetTable& GetAssets() override { return m_assets; }
    [[nodiscard]] Scheduler& GetScheduler() { return m_scheduler; }
    [[nodiscard]] SequenceRunner& GetSequences() { return m_sequences; }
    [[nodiscard]] AudioBackend& GetAudio() { return *m_audio; }
    [[nodiscard]] Device& GetDevice() { return *m_device; }
    [[nodiscard]] RecordingDevice* GetRecordingDevice() { return m_recordingDevice.get(); }
    [[nodiscard]] const EngineConfig& Config() const { return m_config; }
    [[nodiscard]] UiInput& GetUi() { return *m_ui; }
    [[nodiscard]] AdNetwork& GetAds() { return *m_ads; }
    [[nodiscard]] VideoAdService& GetVideoAds() { return *m_videoAds; }
    [[nodiscard]] Leaderboard& GetLeaderboard() { return *m_leaderboard; }
    void SetAds(AdNetwork* ads) { m_ads = ads ? ads : m_recordingAds.get(); }
    void SetVideoAds(VideoAdService* ads) { m_videoAds = ads ? ads : m_recordingVideoAds.get(); }
    void SetLeaderboard(Leaderboard* board) { m_leaderboard = board ? board : m_recordingLeaderboard.get(); }
    [[nodiscard]] ShareSheet& GetShareSheet() { return *m_shareSheet; }
    void SetShareSheet(ShareSheet* sheet) { m_shareSheet = sheet ? sheet : m_recordingShareSheet.get(); }
    [[nodiscard]] RecordingShareSheet& GetRecordingShareSheet() { return *m_recordingShareSheet; }
    [[nodiscard]] RecordingAdNetwork& GetRecordingAds() { return *m_recordingAds; }
    [[nodiscard]] RecordingVideoAdService& GetRecordingVideoAds() { return *m_recordingVideoAds; }
    /// Where providers post their events for the frame's delivery point.
    [[nodiscard]] Mailbox& GetMailbox() { return m_mailbox; }
    [[nodiscard]] RecordingLeaderboard& GetRecordingLeaderboard() { return *m_recordingLeaderboard; }

    void SetAudio(AudioBackend* audio);
    void SetDevice(Device* device);
    /// A renderer set after the scene asked for pictures ahead (see `PrefetchPictures`) is handed that request.
    void SetRenderer(FrameRenderer* renderer) {
        m_renderer = renderer;
        if (m_renderer && !m_prefetch.empty()) {
            m_renderer->PrefetchPictures(m_prefetch);
        }
    }
    /// Asks the renderer to make these pictures ready ahead (see `FrameRenderer::PrefetchPictures`); kept for a
    /// renderer set later.
    void PrefetchPictures(const std::vector<Sprite>& sprites) {
        m_prefetch = sprites;
        if (m_renderer) {
            m_renderer->PrefetchPictures(m_prefetch);
        }
    }
    [[nodiscard]] const FrameRenderer* GetRenderer() const { return m_renderer; }
    void SetSpritePixels(const SpritePixels* pixels);
    [[nodiscard]] const SpritePixels* GetSpritePixels() const;
    [[nodiscard]] FrameRenderer* GetRenderer() { return m_renderer; }
    /// The first active, enabled camera of the scene, or none; remembered until it stops being one.
    [[nodiscard]] Camera* MainCamera();

    [[nodiscard]] LoadProgress& GetLoadProgress() { return m_loadProgress; }

    /// Asks for the scene of that name to replace the loaded one after the current frame; the app's loop loads it.
    void RequestSceneLoad(std::string name) { m_sceneRequest = std::move(name); }
    [[nodiscard]] std::string TakeSceneLoadRequest() { return std::exchange(m_sceneRequest, {}); }

    void RequestQuit() { m_quit = true; }
    [[nodiscard]] bool QuitRequested() const;

    /// Replaces the loaded scene's objects (all but those kept across loads) with nothing and renames it; the
    /// loader fills it afterwards.
    void BeginSceneLoad(std::string name);

    // Lifecycle, driven by the scene.
    void OnActivated(Behaviour& b) override;
    void OnDeactivated(Behaviour& b) override;
    void OnAttached(Component& c) override;
    void OnDestroying(Component& c) override;

    void ScheduleCall(Behaviour& target, const HandlerInfo& handler, double due) override {
        m_scheduler.Schedule(target, handler, due);
    }
    void CancelCall(const Behaviour& target, std::string_view handler) override { m_scheduler.Cancel(target, handler); }
    void CancelAllCalls(const Behaviour& target) override { m_scheduler.CancelAll(target); }
    [[nodiscard]] bool IsCallPending(const Behaviour& target, std::string_view handler) const override {
        return m_scheduler.IsPending(target, handler);
    }
    void StartSequence(Behaviour& owner, TimedSequence sequence, double now) override {
        m_sequences.Start(&owner, std::move(sequence), now);
    }
    void StopAllSequences(const Behaviour& owner) override { m_sequences.StopAll(&owner); }
    [[nodiscard]] size_t RunningSequences(const Behaviour& owner) const override {
        return m_sequences.RunningCount(&owner);
    }

    [[nodiscard]] size_t BehaviourCount() const { return m_behaviours.size(); }

private:
    friend class CurrentEngine;
    void RunFirstFrameSteps();
    void RunFrameSteps();
    void AdvanceTweens();
    void FlushDestroyed();

    EngineConfig m_config;
    InputState m_input;
    RandomGenerator m_random;
    PreferenceStore m_prefs;
    Trace m_trace;
    AssetTable m_assets;
    Scheduler m_scheduler;
    SequenceRunner m_sequences;
    RecordingAudio m_recordingAudio;
    AudioBackend* m_audio = &m_recordingAudio;
    std::unique_ptr<RecordingDevice> m_recordingDevice;
    Device* m_device = nullptr;
    std::unique_ptr<RecordingAdNetwork> m_recordingAds;
    std::unique_ptr<RecordingVideoAdService> m_recordingVideoAds;
    std::unique_ptr<RecordingLeaderboard> m_recordingLeaderboard;
    std::unique_ptr<RecordingShareSheet> m_recordingShareSheet;
    ShareSheet* m_shareSheet = nullptr;
    AdNetwork* m_ads = nullptr;
    VideoAdService* m_videoAds = nullptr;
    Mailbox m_mailbox{m_clock.unscaledNow};
    Leaderboard* m_leaderboard = nullptr;
    FrameRenderer* m_renderer = nullptr;
    std::vector<Sprite> m_prefetch;
    std::unique_ptr<ContactSystem> m_contacts;
    std::unique_ptr<UiInput> m_ui;

    std::vector<Behaviour*> m_behaviours;
    std::vector<Behaviour*> m_firstFrameQueue;
    std::vector<Behaviour*> m_firstFrameBatch;
    std::vector<TweenBase*> m_tweens;
    std::vector<Graphic*> m_graphics;
    bool m_hasDestroyed = false;
    bool m_quit = false;
    std::string m_sceneRequest;
    LoadProgress m_loadProgress;
    Engine* m_previous = nullptr;
};

/// Makes `engine` the current engine until it ends: for a second engine that draws beside the game's (the loading
/// screen before the game is up), whose steps must reach their own scene through the facades.
class CurrentEngine {
public:
    explicit CurrentEngine(Engine& engine);
    ~CurrentEngine();
    CurrentEngine(const CurrentEngine&) = delete;
    CurrentEngine& operator=(const CurrentEngine&) = delete;

private:
    Engine* m_previous;
};

/// Scaled and unscaled time.
class Time {
public:
    [[nodiscard]] static double Now() { return Engine::Get().GetClock().now; }
    [[nodiscard]] static double UnscaledNow() { return Engine::Get().GetClock().unscaledNow; }
    [[nodiscard]] static float DeltaTime() { return Engine::Get().GetClock().deltaTime; }
    [[nodiscard]] static float UnscaledDeltaTime() { return Engine::Get().GetClock().unscaledDeltaTime; }
    [[nodiscard]] static float Scale() { return Engine::Get().GetClock().timeScale; }
    /// Takes effect from the next frame's step; 0 holds scaled calls, sequences and scaled tweens.
    static void SetScale(float scale);
    [[nodiscard]] static uint64_t Frame() { return Engine::Get().GetClock().frame; }
};

/// Key tests of the current frame.
class Keys {
public:
    [[nodiscard]] static bool Down(Key key) { return Engine::Get().GetInput().KeyDown(key); }
    [[nodiscard]] static bool Up(Key key) { return Engine::Get().GetInput().KeyUp(key); }
    /// The key went down this frame, no other receiver took it yet, and it reaches `receiver`: a popup or panel
    /// that covers the receiver keeps the key from it, as it keeps taps from the buttons below it
    /// (UiInput::Reaches). A true answer takes the key, so one press acts once.
    [[nodiscard]] static bool Down(Key key, const SceneObject& receiver);
};

/// The one random generator.
class Random {
public:
    [[nodiscard]] static int32_t Range(int32_t min, int32_t maxExclusive) {
        return Engine::Get().GetRandom().Range(min, maxExclusive);
    }
    [[nodiscard]] static float Range(float min, float maxExclusive) {
        return Engine::Get().GetRandom().Range(min, maxExclusive);
    }
};

/// The preference store.
class Prefs {
public:
    [[nodiscard]] static int32_t GetInt(std::string_view key) { return Engine::Get().GetPrefs().GetInt(key); }
    static void SetInt(std::string_view key, int32_t value) { Engine::Get().GetPrefs().SetInt(key, value); }
    static void AddInt(std::string_view key, int32_t amount) { Engine::Get().GetPrefs().AddInt(key, amount); }
    [[nodiscard]] static bool HasKey(std::string_view key) { return Engine::Get().GetPrefs().HasKey(key); }
    static void Save() { Engine::Get().GetPrefs().Save(); }
    /// A save nothing waits on (the run's coins, a best distance): on disk soon, off the frame where it can be.
    static void SaveSoon() { Engine::Get().GetPrefs().SaveSoon(); }
};

/// The loaded scene file's text settings.
class Settings {
public:
    /// Empty when the scene file does not set it.
    [[nodiscard]] static std::string_view Get(std::string_view key) { return Engine::Get().GetScene().Setting(key); }
};

/// Registers a function that puts process-wide state back to its start; every new engine runs them all, so that
/// each engine (each test) starts as a fresh process would.
void RegisterStaticReset(void (*reset)());

} // namespace snow
