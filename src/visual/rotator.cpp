#include "visual/rotator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "visual/extension_methods.h"

namespace snow {

namespace {
constexpr float kFirstDelay = 12.0f;
constexpr int32_t kSteadySteps = 9;
constexpr float kMinDelay = 6.0f;
constexpr float kMaxDelay = 13.0f;
// Angles closer than this are the same place on the turn.
constexpr float kSameAngle = 0.01f;

void PlayStepTween(const ObjectRef& button, int32_t k) {
    SceneObject* o = button.Get();
    if (!o) {
        return;
    }
    // Component order is the step order.
    int32_t seen = 0;
    for (const auto& c : o->Components()) {
        auto* tween = dynamic_cast<RotationTween*>(c.get());
        if (tween && !tween->IsDestroyed() && seen++ == k) {
            ExtensionMethods::ResetAndPlay(*tween);
            return;
        }
    }
    Log::Error("Rotator: " + o->Name() + " has no rotation tween " + std::to_string(k));
}
} // namespace

void Rotator::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("count", count);
    r.field("leftButton", leftButton);
    r.field("rightButton", rightButton);
    r.field("counter", counter);
    r.field("randNum", randNum);
    r.field("due", m_due);
    r.field("left", m_left);
    r.handler("MyRotator", &Rotator::MyRotator);
}

void Rotator::OnFirstFrame() {
    ScheduleStep(kFirstDelay);
    counter = 0;
    randNum = kFirstDelay;
}

void Rotator::ScheduleStep(float seconds) {
    m_due = static_cast<float>(Time::Now()) + seconds;
    ScheduleCall("MyRotator", seconds);
}

void Rotator::OnDisable() {
    // A hidden decoration does not turn; the buttons it nudges would move for nothing.
    if (IsCallPending("MyRotator")) {
        m_left = std::max(0.0f, m_due - static_cast<float>(Time::Now()));
        CancelCall("MyRotator");
    }
}

void Rotator::OnEnable() {
    if (m_left >= 0.0f) {
        const float left = m_left;
        m_left = -1.0f;
        ScheduleStep(left);
    }
}

void Rotator::MyRotator() {
    counter += 1;
    if (counter >= kSteadySteps) {
        // Both ends possible.
        randNum = Random::Range(kMinDelay, std::nextafter(kMaxDelay, kMaxDelay + 1.0f));
    }
    CancelCall("MyRotator");
    if (count < 0 || count > 3) {
        return;
    }
    const int32_t k = count;
    if (auto* own = Object().GetComponent<RotationTween>()) {
        // The angle is read within one turn, and the step's quarter is taken ahead of it: after 360 the next
        // quarter is 90 again, reached forward, never by turning three quarters back.
        Vec3 from = Object().LocalEuler();
        from.z = std::fmod(from.z, 360.0f);
        if (from.z < 0.0f) {
            from.z += 360.0f;
        }
        float to = 90.0f * static_cast<float>(k + 1);
        if (to <= from.z + kSameAngle) {
            to += 360.0f;
        }
        own->from = from;
        own->to = {0.0f, 0.0f, to};
        ExtensionMethods::ResetAndPlay(*own);
    } else {
        Log::Error("Rotator: " + Object().Name() + " has no rotation tween of its own");
    }
    PlayStepTween(leftButton, k);
    PlayStepTween(rightButton, k);
    std::array<char, 8> line{'T', 'W', 'E', 'E', 'N', '-', static_cast<char>('0' + k), '\0'};
    Log::Info(std::string_view(line.data(), 7));
    count = (k + 1) % 4;
    ScheduleStep(randNum);
}

} // namespace snow
