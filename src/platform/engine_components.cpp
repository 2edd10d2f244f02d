/*
 * Fills the registry returned by `ComponentRegistry::Get` with the engine's component types in a
 * single call. The list is written out by hand, so a new engine component is registered by this
 * call only once it has its own line here.
 */
#include "platform/engine_components.h"

#include "platform/engine/audio_source.h"
#include "platform/physics/box_trigger.h"
#include "platform/services/desktop/house_ad_layer.h"
#include "platform/services/desktop/share_notice.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"

namespace snow {

void RegisterEngineComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<Image>();
    r.Register<Text>();
    r.Register<Slider>();
    r.Register<Button>();
    r.Register<Canvas>();
    r.Register<SpriteRenderer>();
    r.Register<Camera>();
    r.Register<HouseAdLayer>();
    r.Register<ShareNotice>();
    r.Register<BoxTrigger>();
    r.Register<AudioSource>();
    r.Register<PositionTween>();
    r.Register<RotationTween>();
    r.Register<ScaleTween>();
}

} // namespace snow
