/*
 * Runs an engine for tests that load scenes from text, advance frames by hand and send input.
 * Nothing moves on by itself: apart from TapKey, the input helpers run no frame, so callers step
 * afterwards.
 */
#include "support/headless_scene.h"

#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/ui/ui_input.h"
#include "support/step_recorder.h"

namespace snow::test {

HeadlessScene::HeadlessScene(EngineConfig config) {
    RegisterGameComponents();
    StepRecorder::Register();
    m_engine = std::make_unique<Engine>(std::move(config));
}

HeadlessScene::~HeadlessScene() = default;

SceneLoadResult HeadlessScene::Load(std::string_view text, const std::string& fileName,
                                    const SceneRequirements& requirements) {
    return LoadSceneFromText(*m_engine, text, fileName, requirements);
}

bool HeadlessScene::MustLoad(std::string_view text) {
    SceneLoadResult r = Load(text);
    // Records the failure without ending the test, so callers should check the result before
    // touching the scene.
    if (!r.ok) {
        ADD_FAILURE() << r.error;
    }
    return r.ok;
}

void HeadlessScene::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        m_engine->Step(dt);
    }
}

void HeadlessScene::RunSeconds(double seconds, float dt) {
    // The small allowance absorbs rounding in the summed frame times. For one second at 0.25 per
    // frame, a clock at 0.9999995 after four frames stops there instead of running a fifth.
    const double end = m_engine->GetClock().unscaledNow + seconds - 1e-6;
    while (m_engine->GetClock().unscaledNow < end) {
        m_engine->Step(dt);
    }
}

void HeadlessScene::TapKey(Key key) {
    PressKey(key);
    // The frame runs while the key is down; the release is left for a later frame.
    Step();
    ReleaseKey(key);
}

void HeadlessScene::Tap(Vec2 at) {
    PointerDown(at);
    PointerUp(at);
}

void HeadlessScene::TapObject(std::string_view path) {
    SceneObject* o = Find(path);
    if (!o) {
        ADD_FAILURE() << "no object at " << path;
        return;
    }
    Tap(m_engine->GetUi().ScreenPointOf(*o));
}

} // namespace snow::test
