/*
 * Scales an object so that its sprite covers a wanted size in pixels. Refresh measures the sprite
 * as its size times pixel_per_unit, each frame and again before either scaling method, which then
 * divides the wanted size by that measure.
 */
#include "visual/custom_sprite.h"

#include "platform/diagnostics/log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

void CustomSprite::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("width", width);
    r.field("height", height);
    r.field("customPixelVector", customPixelVector);
    r.field("pixel_per_unit", pixel_per_unit);
    r.field("_sp", _sp);
    r.field("s_width", s_width);
    r.field("s_height", s_height);
    r.handler("PixelPerfect", &CustomSprite::PixelPerfect);
    r.handler("CustomPixel", &CustomSprite::CustomPixel);
}

void CustomSprite::OnFirstFrame() {
    _sp = Object().GetComponent<SpriteRenderer>();
}

void CustomSprite::OnFrame() {
    Refresh();
}

bool CustomSprite::Refresh() {
    if (!_sp) {
        _sp = Object().GetComponent<SpriteRenderer>();
    }
    if (const SpriteRenderer* sp = _sp.Get()) {
        const Vec2 size = sp->SpriteSize();
        s_width = size.x * pixel_per_unit;
        s_height = size.y * pixel_per_unit;
    }
    // A zero size reports false, which keeps both callers from dividing by zero.
    return s_width > 0.0f && s_height > 0.0f;
}

void CustomSprite::PixelPerfect() {
    if (!Refresh()) {
        Log::Error("CustomSprite on " + Object().Name() + ": its sprite has no size");
        return;
    }
    const Vec2 size = _sp->SpriteSize();
    height = size.y * pixel_per_unit;
    width = size.x * pixel_per_unit;
    customPixelVector = {width, height};
    // Both sizes come from the same sprite and factor, so the scale comes out as 1.
    // customPixelVector now holds the natural size, replacing any custom one.
    Object().SetLocalScale({width / s_width, height / s_height, 1.0f});
}

void CustomSprite::CustomPixel() {
    if (!Refresh()) {
        Log::Error("CustomSprite on " + Object().Name() + ": its sprite has no size");
        return;
    }
    // A sprite measuring 64 by 64 with a customPixelVector of {128, 32} gets the scale {2, 0.5}.
    Object().SetLocalScale({customPixelVector.x / s_width, customPixelVector.y / s_height, 1.0f});
}

} // namespace snow
