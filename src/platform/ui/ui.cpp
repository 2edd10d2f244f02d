/*
 * Implements the UI components, the sprite renderer and the camera: their reflected fields and the
 * behaviour behind them. State set through a method is picked up elsewhere by reading it: a fade
 * through its alpha factor, a text through its version, a slider through the fill amount of
 * another object's image. Clicks go from a button's bindings to named handlers on target objects.
 * Asset sizes and the trace come from the current SceneHost, so one must exist when those methods
 * run.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"
#include "platform/scene/field_util.h"
#include "platform/scene/scene_host.h"
#include "platform/scene/scene_object.h"

namespace snow {

const EnumInfo& EnumTraits<TextAlign>::Info() {
    // Here and below, the names must keep the order of the enumerators.
    static constexpr std::array<std::string_view, 3> names{"Left", "Center", "Right"};
    static const EnumInfo info{"TextAlign", names};
    return info;
}

const EnumInfo& EnumTraits<CanvasRenderMode>::Info() {
    static constexpr std::array<std::string_view, 2> names{"ScreenSpace", "WorldSpace"};
    static const EnumInfo info{"CanvasRenderMode", names};
    return info;
}

void Graphic::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("color", color);
    r.field("raycastTarget", raycastTarget);
    // The current factor is reflected but not the running fade, whose start, target and elapsed
    // time are left out.
    r.field("fadeAlpha", m_fadeAlpha);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Starts from the factor as it stands, so a fade begun in the middle of another does not jump.
    m_fadeFrom = m_fadeAlpha;
    m_fadeTo = alpha;
    m_fadeElapsed = 0.0f;
    m_fadeDuration = duration;
    m_fadeScaled = !ignoreTimeScale;
    m_fading = true;
    // An instant fade ends here, which keeps AdvanceFade from dividing by a zero duration.
    if (duration <= 0.0f) {
        m_fadeAlpha = alpha;
        m_fading = false;
    }
}

// Call while IsFading holds, since only then is the duration known to be above zero. Fading from 1
// to 0 over 0.5 seconds, after 0.1 seconds t is 0.2 and the factor 0.8.
void Graphic::AdvanceFade(float scaledDt, float unscaledDt) {
    m_fadeElapsed += m_fadeScaled ? scaledDt : unscaledDt;
    // The clamp makes a long last frame land on the target instead of passing it.
    float t = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
    m_fadeAlpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * t;
    if (t >= 1.0f) {
        m_fading = false;
    }
}

void Image::reflect(Reflector& r) {
    Graphic::reflect(r);
    r.field("sprite", sprite);
    r.field("alphaHitThreshold", alphaHitThreshold);
    r.field("preserveAspect", preserveAspect);
    r.field("fillAmount", fillAmount);
}

void Image::SetNativeSize() {
    Vec2 size = SceneHost::Current()->GetAssets().NativeSize(sprite);
    // Without a usable size the object keeps the one it has, rather than collapsing to nothing.
    if (size.x > 0.0f && size.y > 0.0f) {
        Object().SetSize(size);
    }
}

void Text::reflect(Reflector& r) {
    Graphic::reflect(r);
    r.field("text", text);
    r.field("fontSize", fontSize);
    r.field("alignment", alignment);
    r.field("bold", bold);
    r.field("outlineColor", outlineColor);
    r.field("shrinkToFit", shrinkToFit);
}

void Text::SetText(std::string_view value) {
    if (text == value) {
        return;
    }
    text.assign(value.data(), value.size());
    ++m_version;
}

void Slider::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("minValue", minValue);
    r.field("maxValue", maxValue);
    r.field("value", value);
    r.field("wholeNumbers", wholeNumbers);
    r.field("fill", fill);
}

void Slider::SetValue(float v) {
    // Rounding comes before the clamp, so the range has the last word: in 0 to 10, 10.6 rounds to
    // 11 and ends at 10.
    if (wholeNumbers) {
        v = std::round(v);
    }
    value = std::clamp(v, minValue, maxValue);
    Refresh();
}

float Slider::Normalized() const {
    // A value of 15 between 10 and 20 gives 0.5. An empty or reversed range gives 0 instead of a
    // division by zero.
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::Refresh() {
    // The fill is optional: a slider without one, or whose fill object has no Image, just keeps
    // its value.
    if (SceneObject* f = fill.Get()) {
        if (auto* image = f->GetComponent<Image>()) {
            image->fillAmount = Normalized();
        }
    }
}

void Button::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("interactable", interactable);
    r.field("normalColor", normalColor);
    r.field("pressedColor", pressedColor);
    r.field("disabledColor", disabledColor);
    r.field("onClick", onClick);
    r.field("keys", keys);
    r.field("clickOnPress", clickOnPress);
}

void Button::Click() { CallClickBindings(*this, onClick); }

void CallClickBindings(const Component& source, const std::vector<ClickBinding>& onClick) {
    SceneHost& host = *SceneHost::Current();
    {
        // The inner scope ends the trace event's life before any handler runs.
        auto ev = host.GetTrace().Begin("click");
        if (ev.Active()) {
            ev.W().Field("button", source.Object().Path());
        }
    }
    // Bindings are copied by index: a handler may destroy this button (and its screen) mid-way.
    const size_t count = onClick.size();
    // The count is fixed up front, so bindings added by a handler wait for the next click; the
    // second test covers a list that a handler shortened.
    for (size_t i = 0; i < count && i < onClick.size(); ++i) {
        ClickBinding binding = onClick[i];
        SceneObject* target = binding.target.Get();
        // A missing target costs only its own binding; the later ones still run.
        if (!target) {
            Log::Error("Button " + source.Object().Name() + ": the target of '" + binding.handler + "' is gone");
            continue;
        }
        bool called = false;
        for (const auto& c : target->Components()) {
            // An empty component name accepts any component of the target. The first one that has
            // the handler gets the call, and the search ends there.
            if (!binding.component.empty() && c->TypeName() != binding.component) {
                continue;
            }
            if (const HandlerInfo* h = FindHandler(*c, binding.handler)) {
                HandlerArg arg{binding.hasArg, binding.arg};
                h->invoke(c.get(), *h, arg);
                called = true;
                break;
            }
        }
        if (!called) {
            Log::Error("Button " + source.Object().Name() + ": no handler '" + binding.handler + "' on " +
                       target->Name());
        }
        // Handlers may destroy the source, after which its remaining bindings must not run.
        if (source.IsDestroyed()) {
            break;
        }
    }
}

void Canvas::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("sortingOrder", sortingOrder);
    r.field("renderMode", renderMode);
}

void SpriteRenderer::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("sprite", sprite);
    r.field("color", color);
    r.field("sortingOrder", sortingOrder);
    r.field("flipX", flipX);
}

Vec2 SpriteRenderer::SpriteSize() const {
    const Vec2 px = SceneHost::Current()->GetAssets().NativeSize(sprite);
    return {px.x / kPixelsPerUnit, px.y / kPixelsPerUnit};
}

Rect SpriteRenderer::Bounds() const {
    // Drawn at native pixels in either space, and canvas units are pixels: in world units it is the same size.
    const Vec2 size = SpriteSize();
    const Vec3 pos = Object().Position();
    const Vec3 scale = Object().WorldScale();
    // The position is converted from the object's own space, because under a canvas it is in
    // canvas units.
    const Vec2 centre = SpaceToWorld(SpaceOf(Object()), {pos.x, pos.y});
    // A mirrored object has a negative scale, but its rectangle keeps a positive size: 2 units
    // wide at scale -0.5 gives 1.
    return {centre.x, centre.y, std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)};
}

void Camera::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("orthographicSize", orthographicSize);
    r.field("viewOffset", viewOffset);
    r.field("background", background);
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    // Goes through the view of this camera, the same one WorldToScreen uses, so the two are
    // inverses in x and y.
    const Vec2 w = FrameViews::Through(this).world.FromScreen(screen);
    return {w.x, w.y, 0.0f};
}

Vec2 Camera::WorldToScreen(Vec3 world) const { return FrameViews::Through(this).world.ToScreen({world.x, world.y}); }

void SetChildText(SceneObject* parent, std::string_view child, std::string_view value) {
    // A null parent, a missing child and a child without a Text all end quietly, so callers need
    // not check first.
    SceneObject* o = parent ? parent->FindChild(child) : nullptr;
    if (auto* text = o ? o->GetComponent<Text>() : nullptr) {
        text->SetText(value);
    }
}

} // namespace snow
