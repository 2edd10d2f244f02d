#include "visual/extension_methods.h"

#include "platform/tween.h"

namespace snow {

void ExtensionMethods::ResetAndPlay(TweenBase& tween) {
    tween.ResetToBeginning();
    tween.PlayForward();
}

} // namespace snow
