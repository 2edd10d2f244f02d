#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/scene/timed_sequence.h"

namespace snow {

class AssetTable;
class Behaviour;
class Component;
class Scene;
class Trace;
struct HandlerInfo;

/// Scaled and unscaled time of the current frame.
struct Clock {
    double now = 0.0;         ///< scaled seconds since start
    double unscaledNow = 0.0; ///< real seconds since start
    float deltaTime = 0.0f;   ///< scaled step of this frame
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    uint64_t frame = 0;
};

/// What the scene, its objects and their behaviours ask of whatever runs them: the steps of a behaviour's life, its
/// scheduled calls and timed sequences, the frame's time, the trace and the asset table. The engine is the one host;
/// the scheduler, the sequence runner and the other systems stand above the scene, so the scene reaches them only
/// through here.
class SceneHost {
public:
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;

    /// The current host, or null while none runs.
    [[nodiscard]] static SceneHost* Current() { return s_current; }

    [[nodiscard]] Scene& GetScene() { return *m_scene; }
    [[nodiscard]] Clock& GetClock() { return m_clock; }
    [[nodiscard]] virtual Trace& GetTrace() = 0;
    [[nodiscard]] virtual AssetTable& GetAssets() = 0;

    // Lifecycle, driven by the scene.
    virtual void OnActivated(Behaviour& b) = 0;
    virtual void OnDeactivated(Behaviour& b) = 0;
    virtual void OnAttached(Component& c) = 0;
    virtual void OnDestroying(Component& c) = 0;

    // A behaviour's calls by name and its timed sequences; `due` and `now` are scaled time.
    virtual void ScheduleCall(Behaviour& target, const HandlerInfo& handler, double due) = 0;
    virtual void CancelCall(const Behaviour& target, std::string_view handler) = 0;
    virtual void CancelAllCalls(const Behaviour& target) = 0;
    [[nodiscard]] virtual bool IsCallPending(const Behaviour& target, std::string_view handler) const = 0;
    virtual void StartSequence(Behaviour& owner, TimedSequence sequence, double now) = 0;
    virtual void StopAllSequences(const Behaviour& owner) = 0;
    [[nodiscard]] virtual size_t RunningSequences(const Behaviour& owner) const = 0;

protected:
    SceneHost();
    ~SceneHost();
    /// Makes `host` the current one and answers the one it replaces.
    static SceneHost* MakeCurrent(SceneHost* host);

    Clock m_clock;
    std::unique_ptr<Scene> m_scene;

private:
    static SceneHost* s_current;
};

} // namespace snow
