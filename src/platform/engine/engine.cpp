/*
 * Runs the game frame by frame and keeps the lists of live components that the frame walks. The
 * scene reports each component as it is attached, activated, deactivated and destroyed; these
 * callbacks sort it into raw pointer lists and call its lifecycle steps. Destroying only marks a
 * component: the lists drop it in FlushDestroyed, and after that the scene may free it. That order
 * holds in a frame, in a scene change and at shutdown.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/diagnostics/log.h"
#include "platform/physics/box_trigger.h"
#include "platform/physics/contact_system.h"
#include "platform/scene/behaviour.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"

namespace snow {

namespace {

// A local static, so that a registration made while other files' globals are being initialised
// finds the list built.
std::vector<void (*)()>& StaticResets() {
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

void RegisterStaticReset(void (*reset)()) {
    auto& resets = StaticResets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
}

// A negative scale counts as 0, so scaled time can stand still but not run backwards.
void Time::SetScale(float scale) { Engine::Get().GetClock().timeScale = scale < 0.0f ? 0.0f : scale; }

bool Keys::Down(Key key, const SceneObject& receiver) {
    Engine& engine = Engine::Get();
    InputState& input = engine.GetInput();
    // The hit test walks the draw list: only worth it on the rare frame the key is down.
    if (!input.KeyDown(key) || input.KeyTaken(key) || !engine.GetUi().Reaches(receiver)) {
        return false;
    }
    // Taken, so that a screen under a popup that closed itself earlier in this frame does not act on it as well.
    input.TakeKey(key);
    return true;
}

Engine::Engine(EngineConfig config) : m_config(std::move(config)), m_random(m_config.seed) {
    // Current before the resets run, so that Engine::Get() inside one gives this engine; its
    // devices, UI and scene do not exist yet at that point. The engine that was current is
    // remembered and put back by the destructor.
    m_previous = static_cast<Engine*>(MakeCurrent(this));
    for (auto reset : StaticResets()) {
        reset();
    }
    m_recordingDevice = std::make_unique<RecordingDevice>(m_trace);
    m_device = m_recordingDevice.get();
    m_recordingAds = std::make_unique<RecordingAdNetwork>(m_trace);
    m_recordingVideoAds = std::make_unique<RecordingVideoAdService>(m_trace);
    m_recordingLeaderboard = std::make_unique<RecordingLeaderboard>(m_trace);
    m_ads = m_recordingAds.get();
    m_videoAds = m_recordingVideoAds.get();
    m_leaderboard = m_recordingLeaderboard.get();
    m_recordingShareSheet = std::make_unique<RecordingShareSheet>(m_trace);
    m_shareSheet = m_recordingShareSheet.get();
    m_contacts = std::make_unique<ContactSystem>();
    m_ui = std::make_unique<UiInput>(*this);
    m_behaviours.reserve(1024);
    m_firstFrameQueue.reserve(256);
    m_firstFrameBatch.reserve(256);
    m_tweens.reserve(512);
    m_graphics.reserve(512);
    m_prefs.SetTrace(&m_trace);
    if (!m_config.dataDir.empty()) {
        if (!m_prefs.Open(m_config.dataDir)) {
            Log::Error("PreferenceStore: " + m_prefs.OpenError());
        }
    }
    m_scene = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // The objects go first, while the scene, every system they call into and this engine are still there: destroy
    // steps may resolve references and reach other managers.
    m_scene->DestroyAllButKept();
    // The second pass takes the objects that are kept across scene loads, which the first one
    // spares.
    m_scene->DestroyAll();
    FlushDestroyed();
    m_scene->FreeDestroyed();
    m_scene.reset();
    m_sequences.StopEverything();
    m_mailbox.Clear();
    MakeCurrent(m_previous);
}

// Remembers whichever engine was current, so guards may nest as long as they end in reverse order.
CurrentEngine::CurrentEngine(Engine& engine) : m_previous(Engine::Current()) { Engine::MakeCurrent(&engine); }

CurrentEngine::~CurrentEngine() { Engine::MakeCurrent(m_previous); }

// The engine is the one scene host there is.
Engine& Engine::Get() { return static_cast<Engine&>(*SceneHost::Current()); }
Engine* Engine::Current() { return static_cast<Engine*>(SceneHost::Current()); }

void Engine::SetAudio(AudioBackend* audio) { m_audio = audio ? audio : &m_recordingAudio; }

void Engine::SetDevice(Device* device) { m_device = device ? device : m_recordingDevice.get(); }

Camera* Engine::MainCamera() { return m_ui->MainCamera(); }

void Engine::SetSpritePixels(const SpritePixels* pixels) { m_ui->SetSpritePixels(pixels); }

const SpritePixels* Engine::GetSpritePixels() const { return m_ui->GetSpritePixels(); }

// The recording device is asked even while another device is set.
bool Engine::QuitRequested() const { return m_quit || m_recordingDevice->QuitRequested(); }

void Engine::BeginSceneLoad(std::string name) {
    m_scene->DestroyAllButKept();
    // The lists must let go of the old objects before the scene frees them, or the next frame
    // would walk dangling pointers.
    FlushDestroyed();
    m_scene->FreeDestroyed();
    m_scene->SetName(std::move(name));
}

// One component may land in several lists: a tween gets per-frame steps as a behaviour and is
// advanced as a tween as well.
void Engine::OnAttached(Component& c) {
    if (auto* b = c.AsBehaviour()) {
        m_behaviours.push_back(b);
        if (auto* t = dynamic_cast<TweenBase*>(b)) {
            m_tweens.push_back(t);
        }
    }
    if (auto* g = dynamic_cast<Graphic*>(&c)) {
        m_graphics.push_back(g);
    }
    if (auto* t = dynamic_cast<BoxTrigger*>(&c)) {
        m_contacts->Add(t);
        m_ui->AddCollider(t);
    }
    if (auto* btn = dynamic_cast<Button*>(&c)) {
        m_ui->AddButton(btn);
    }
}

void Engine::OnActivated(Behaviour& b) {
    if (b.IsDestroyed()) {
        return;
    }
    if (!b.m_created) {
        b.m_created = true;
        b.OnCreate();
        // OnCreate may destroy or hide its own object. OnEnable is then held back until a later
        // activation, which skips OnCreate because `m_created` is already set.
        if (b.IsDestroyed() || !b.Object().ActiveInHierarchy()) {
            return;
        }
    }
    if (b.m_enabled && !b.m_enableNotified) {
        b.m_enableNotified = true;
        b.OnEnable();
    }
    // The first-frame step runs once in a behaviour's life, and the queued flag keeps it from
    // standing in the queue twice when it is hidden and shown before that step.
    if (b.m_enableNotified && !b.m_started && !b.m_firstFrameQueued) {
        b.m_firstFrameQueued = true;
        m_firstFrameQueue.push_back(&b);
    }
}

// Calls OnDisable only to match an earlier OnEnable. Timed sequences end here, but scheduled calls
// stay pending; those are cancelled on destruction.
void Engine::OnDeactivated(Behaviour& b) {
    if (!b.m_enableNotified) {
        return;
    }
    b.m_enableNotified = false;
    m_sequences.StopAll(&b);
    b.OnDisable();
}

void Engine::OnDestroying(Component& c) {
    if (auto* b = c.AsBehaviour()) {
        m_scheduler.CancelAll(*b);
        m_sequences.StopAll(b);
    }
    // The lists are left alone because this may run while one of them is being walked.
    m_hasDestroyed = true;
}

void Engine::RunFirstFrameSteps() {
    // Behaviours enabled by a first-frame step start in this same pass; the guard only stops a runaway chain.
    for (int round = 0; round < 16 && !m_firstFrameQueue.empty(); ++round) {
        // The swap lets OnFirstFrame add to the queue while the batch is walked, and both vectors
        // keep their capacity. What is still queued after 16 rounds waits for the next frame.
        std::swap(m_firstFrameBatch, m_firstFrameQueue);
        m_firstFrameQueue.clear();
        for (Behaviour* b : m_firstFrameBatch) {
            // Cleared before the checks, so that a behaviour skipped below can be queued again
            // when it is next enabled.
            b->m_firstFrameQueued = false;
            if (b->IsDestroyed() || b->m_started || !b->IsActiveAndEnabled()) {
                continue; // shown and hidden again before its first frame: it starts when next enabled
            }
            b->m_started = true;
            b->OnFirstFrame();
        }
        m_firstFrameBatch.clear();
    }
}

void Engine::RunFrameSteps() {
    // The count is fixed up front: a behaviour attached during the pass gets its first OnFrame in
    // a later frame. Indexing stays valid when such an addition makes the vector reallocate.
    const size_t count = m_behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = m_behaviours[i];
        if (b->m_started && !b->IsDestroyed() && b->IsActiveAndEnabled()) {
            b->OnFrame();
        }
    }
}

void Engine::AdvanceTweens() {
    const float dt = m_clock.deltaTime;
    const float udt = m_clock.unscaledDeltaTime;
    // The size is read again on each turn, so a tween attached by another's Advance is reached in
    // this same pass.
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        TweenBase* t = m_tweens[i];
        if (t->IsPlaying() && !t->IsDestroyed() && t->IsActiveAndEnabled()) {
            t->Advance(dt, udt);
        }
    }
    for (size_t i = 0; i < m_graphics.size(); ++i) {
        Graphic* g = m_graphics[i];
        // Unlike the tweens above, fades are not held back here for an inactive or disabled
        // graphic.
        if (g->IsFading() && !g->IsDestroyed()) {
            g->AdvanceFade(dt, udt);
        }
    }
}

void Engine::FlushDestroyed() {
    if (!m_hasDestroyed) {
        return;
    }
    m_hasDestroyed = false;
    auto dead = [](const Component* c) { return c->IsDestroyed(); };
    std::erase_if(m_behaviours, dead);
    std::erase_if(m_firstFrameQueue, [](Behaviour* b) {
        if (b->IsDestroyed()) {
            return true;
        }
        return false;
    });
    std::erase_if(m_tweens, dead);
    std::erase_if(m_graphics, dead);
    m_contacts->Flush();
    m_ui->Flush();
}

// With the default limit of 0.1, a stall of 0.25 s counts as 0.1 s; at a time scale of 0.5,
// unscaled time gains 0.1 and scaled time 0.05. The trace clock is set before the steps, so their
// events carry this frame's number and time.
void Engine::Step(float unscaledDt) {
    const float dt = std::clamp(unscaledDt, 0.0f, m_config.maxFrameStep);
    m_clock.frame += 1;
    m_clock.unscaledDeltaTime = dt;
    m_clock.unscaledNow += static_cast<double>(dt);
    m_clock.deltaTime = dt * m_clock.timeScale;
    m_clock.now += static_cast<double>(m_clock.deltaTime);
    m_trace.SetClock(m_clock.unscaledNow, m_clock.frame);

    RunFirstFrameSteps();
    // Read after the first-frame steps, so a pause set by one of them already stops contacts in
    // this frame, while `deltaTime` keeps the old scale.
    if (m_clock.timeScale > 0.0f) {
        m_contacts->Step();
    }
    m_ui->Process(m_input);
    RunFrameSteps();
    m_mailbox.Deliver();
    m_scheduler.RunDue(m_clock.now);
    m_sequences.RunDue(m_clock.now);
    AdvanceTweens();
    if (m_renderer) {
        m_renderer->DrawFrame(*this);
    }
    m_sequences.RunEndOfFrame(m_clock.now);
    m_scene->RunDelayedDestroys(m_clock.now);
    // Delayed destroys come first, so that objects due now leave the lists and are freed in this
    // same frame.
    FlushDestroyed();
    m_scene->FreeDestroyed();
    m_input.EndFrame();
}

} // namespace snow
