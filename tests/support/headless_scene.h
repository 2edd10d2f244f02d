#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"

namespace snow::test {

/// One frame of the headless backend.
inline constexpr float kFrame = 1.0f / 60.0f;

/// A bare engine with every game component (and the StepRecorder) registered, for scenes written inline in a test.
/// Steps frames, feeds keys and pointer taps, and finds objects and components by path.
class HeadlessScene {
public:
    explicit HeadlessScene(EngineConfig config = {});
    ~HeadlessScene();
    HeadlessScene(const HeadlessScene&) = delete;
    HeadlessScene& operator=(const HeadlessScene&) = delete;

    /// Loads a scene from text; `fileName` is what error messages name.
    SceneLoadResult Load(std::string_view text, const std::string& fileName = "test.json",
                         const SceneRequirements& requirements = {});
    /// Loads and fails the current test with the loader's message when that does not work.
    bool MustLoad(std::string_view text);

    [[nodiscard]] Engine& GetEngine() { return *m_engine; }
    [[nodiscard]] Scene& GetScene() { return m_engine->GetScene(); }
    [[nodiscard]] SceneObject* Find(std::string_view path) { return GetScene().FindPath(path); }
    /// The first component of type T on the object at `path`, or none.
    template <class T> [[nodiscard]] T* Get(std::string_view path) {
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    void Step(int frames = 1, float dt = kFrame);
    /// Frames of `dt` until `seconds` more of real time have passed.
    void RunSeconds(double seconds, float dt = kFrame);
    [[nodiscard]] double ScaledNow() { return m_engine->GetClock().now; }

    /// Key presses and releases land in the next frame, as a backend's events would.
    void PressKey(Key key) { m_engine->GetInput().PressKey(key); }
    void ReleaseKey(Key key) { m_engine->GetInput().ReleaseKey(key); }
    /// Press this frame, release before the next one.
    void TapKey(Key key);
    void PointerDown(Vec2 at) { m_engine->GetInput().PushPointer({PointerEvent::Type::Down, at}); }
    void PointerUp(Vec2 at) { m_engine->GetInput().PushPointer({PointerEvent::Type::Up, at}); }
    /// A press and release at the same point, handled in the next frame.
    void Tap(Vec2 at);
    /// A tap on the centre of the object at `path`.
    void TapObject(std::string_view path);

private:
    std::unique_ptr<Engine> m_engine;
};

} // namespace snow::test
