#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/ui/input.h"
#include "platform/ui/view.h"

namespace snow {

enum class TextAlign : int32_t { Left, Center, Right };
/// A screen-space canvas is drawn as the camera at home sees it; a world-space one as the camera sees it now.
enum class CanvasRenderMode : int32_t { ScreenSpace, WorldSpace };

template <>
struct EnumTraits<TextAlign> {
    static const EnumInfo& Info();
};
template <>
struct EnumTraits<CanvasRenderMode> {
    static const EnumInfo& Info();
};

/// Something drawn with a colour; its alpha can be cross-faded over time apart from the colour's own alpha.
class Graphic : public Component {
public:
    void reflect(Reflector& r) override;

    /// Fades the extra alpha factor to `alpha` over `duration` seconds (scaled time unless ignoreTimeScale).
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    [[nodiscard]] float FadeAlpha() const { return m_fadeAlpha; }
    /// The alpha drawn: the colour's alpha times the cross-fade factor.
    [[nodiscard]] float DrawnAlpha() const { return color.a * m_fadeAlpha; }
    [[nodiscard]] bool IsFading() const { return m_fading; }
    void AdvanceFade(float scaledDt, float unscaledDt);

    Color color;
    bool raycastTarget = true;

private:
    float m_fadeAlpha = 1.0f;
    float m_fadeFrom = 1.0f;
    float m_fadeTo = 1.0f;
    float m_fadeElapsed = 0.0f;
    float m_fadeDuration = 0.0f;
    bool m_fadeScaled = true;
    bool m_fading = false;
};

/// A UI picture stretched over the object's size.
class Image final : public Graphic {
    SNOW_COMPONENT(Image)
public:
    void reflect(Reflector& r) override;
    /// Sizes the object to the sprite's own pixel size.
    void SetNativeSize();

    Sprite sprite;
    /// A pointer hits the image only where the picture's alpha is at least this (0 hits the whole rectangle).
    float alphaHitThreshold = 0.0f;
    bool preserveAspect = false;
    /// Share of the picture drawn, filled from the left (sliders use it).
    float fillAmount = 1.0f;
};

/// A UI text drawn in the object's rectangle.
class Text final : public Graphic {
    SNOW_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    void reflect(Reflector& r) override;
    /// Changes the text; an equal text changes nothing (and allocates nothing), so backends re-make cached textures
    /// only when `Version` moves.
    void SetText(std::string_view value);
    [[nodiscard]] const std::string& Value() const { return text; }
    [[nodiscard]] uint32_t Version() const { return m_version; }

    std::string text;
    int32_t fontSize = 36;
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    /// One line, never wrapped, drawn smaller when it is wider or taller than the object: for counters whose
    /// values grow without bound.
    bool shrinkToFit = false;

private:
    uint32_t m_version = 0;
};

/// A value between a minimum and a maximum; drawn through its fill image's fill amount.
class Slider final : public Component {
    SNOW_COMPONENT(Slider)
public:
    void reflect(Reflector& r) override;
    void OnLoaded() override { Refresh(); }
    /// Keeps the value within the range and updates the fill image.
    void SetValue(float v);
    [[nodiscard]] float Value() const { return value; }
    [[nodiscard]] float Normalized() const;
    void Refresh();

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    ObjectRef fill;
};

/// Calls click bindings in order, as a button does, tracing one "click" of `source` first. Stops early when
/// `source` is destroyed by one of them.
void CallClickBindings(const Component& source, const std::vector<ClickBinding>& bindings);

/// A clickable control: a press and release over it (or one of its keys, which counts as a tap on its centre)
/// calls its bindings. A disabled or non-interactable button ignores both. With `clickOnPress` the press itself
/// clicks, for controls a player holds a finger over and expects to act at once (the lane arrows); the release
/// then clicks nothing.
class Button final : public Component {
    SNOW_COMPONENT(Button)
public:
    void reflect(Reflector& r) override;
    /// Calls every binding in order.
    void Click();
    [[nodiscard]] bool IsClickable() const { return interactable && IsActiveAndEnabled(); }
    [[nodiscard]] bool IsPressed() const { return m_pressed; }
    void SetPressed(bool pressed) { m_pressed = pressed; }

    bool interactable = true;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    std::vector<ClickBinding> onClick;
    std::vector<Key> keys;
    bool clickOnPress = false;

private:
    bool m_pressed = false;
};

/// The root of a group of UI elements, laid out in virtual screen units; groups are drawn in sorting order.
class Canvas final : public Component {
    SNOW_COMPONENT(Canvas)
public:
    void reflect(Reflector& r) override;
    int32_t sortingOrder = 0;
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
};

/// A picture at its native size times the object's scale: in screen units under a canvas, at a hundred pixels per
/// world unit under none.
class SpriteRenderer final : public Component {
    SNOW_COMPONENT(SpriteRenderer)
public:
    void reflect(Reflector& r) override;
    /// The drawn rectangle in world units (turns left out).
    [[nodiscard]] Rect Bounds() const;
    /// The picture's own size in world units, before any scale; zero without a picture.
    [[nodiscard]] Vec2 SpriteSize() const;

    Sprite sprite;
    Color color;
    int32_t sortingOrder = 0;
    bool flipX = false;
};

/// An orthographic view whose half-height is `orthographicSize` world units, centred on its object's position. The
/// main camera is the first active one of the scene.
class Camera final : public Component {
    SNOW_COMPONENT(Camera)
public:
    void reflect(Reflector& r) override;
    /// Virtual screen units (centre origin, y up) to world units; z is 0.
    [[nodiscard]] Vec3 ScreenToWorld(Vec2 screen) const;
    /// World units to virtual screen units.
    [[nodiscard]] Vec2 WorldToScreen(Vec3 world) const;
    float orthographicSize = kHomeOrthographicSize;
    /// World units added to where the camera looks without moving its object, so that a shake and a move of the
    /// object (a zoom) never fight over its position.
    Vec2 viewOffset;
    Color background{0.85f, 0.93f, 1.0f, 1.0f};
};

/// Sets the text of the Text on the direct child of that name; nothing happens without one.
void SetChildText(SceneObject* parent, std::string_view child, std::string_view value);

} // namespace snow
