#include "visual/rotator.h"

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
    r.handler("MyRotator", &Rotator::MyRotator);
}

void Rotator::OnFirstFrame() {
    ScheduleCall("MyRotator", kFirstDelay);
    counter = 0;
    randNum = kFirstDelay;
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
        own->from = Object().LocalEuler();
        own->to = {0.0f, 0.0f, 90.0f * static_cast<float>(k + 1)};
        ExtensionMethods::ResetAndPlay(*own);
    } else {
        Log::Error("Rotator: " + Object().Name() + " has no rotation tween of its own");
    }
    PlayStepTween(leftButton, k);
    PlayStepTween(rightButton, k);
    std::array<char, 8> line{'T', 'W', 'E', 'E', 'N', '-', static_cast<char>('0' + k), '\0'};
    Log::Info(std::string_view(line.data(), 7));
    count = (k + 1) % 4;
    ScheduleCall("MyRotator", randNum);
}

} // namespace snow
