/*
 * Forwards both calls to the engine's unscaled clock, keeping no state.
 */
#include "visual/real_time.h"

#include "platform/engine/engine.h"

namespace snow {

double RealTime::time() {
    return Time::UnscaledNow();
}

float RealTime::deltaTime() {
    return Time::UnscaledDeltaTime();
}

} // namespace snow
