#include "platform/engine_components.h"

#include "platform/audio_source.h"
#include "platform/box_trigger.h"
#include "platform/house_ad_layer.h"
#include "platform/share_notice.h"
#include "platform/tween.h"
#include "platform/ui.h"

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
