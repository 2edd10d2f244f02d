/*
 * Clicks buttons from pointer events and from the keys bound to them. Process handles the pointer
 * events first and then the keys, and both go through ButtonAt, which finds the top target with
 * HitTest and climbs from it to a button. Each HitTest rebuilds the shared m_drawList, so a scene
 * change made by one click counts for the next event. Object positions are compared with the
 * pointer directly, without a camera. The pressed button is remembered between calls until its
 * release.
 */
#include "platform/ui_input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/ui.h"

namespace snow {

UiInput::UiInput(Engine& engine) : m_engine(engine) {
    m_buttons.reserve(64);
    m_keyClicks.reserve(8);
    m_drawList.reserve(256);
}

void UiInput::Flush() {
    // The list holds raw pointers, so destroyed buttons have to leave it before their memory is
    // freed.
    std::erase_if(m_buttons, [](Button* b) { return b->IsDestroyed(); });
}

Graphic* UiInput::HitTest(Vec2 point) {
    BuildDrawList(m_engine.GetScene(), m_drawList);
    // Walks backwards because later items are drawn over earlier ones.
    for (auto it = m_drawList.rbegin(); it != m_drawList.rend(); ++it) {
        // This check has to come before the cast, which is valid only for graphics.
        if (it->kind == DrawItem::Kind::Sprite) {
            continue;
        }
        auto* g = static_cast<Graphic*>(it->component);
        if (!g->raycastTarget) {
            continue;
        }
        const SceneObject& o = g->Object();
        Vec3 pos = o.Position();
        Vec3 scale = o.WorldScale();
        Vec2 size = o.Size();
        // The rectangle is given by its centre; the absolute values keep a mirrored object's size
        // positive.
        Rect r{pos.x, pos.y, std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)};
        if (!r.Contains(point.x, point.y)) {
            continue;
        }
        if (auto* image = dynamic_cast<Image*>(g); image && image->alphaHitThreshold > 0.0f) {
            const SpritePixels* pixels = m_engine.GetSpritePixels();
            // If any of these is missing, the image takes hits over its whole rectangle.
            if (pixels && !image->sprite.IsNone() && r.w > 0.0f && r.h > 0.0f) {
                float u = (point.x - (r.cx - r.w * 0.5f)) / r.w;
                // v counts downwards from the top edge: with a centre y of 0 and a height of 100,
                // a point at y = 25 gives 0.25.
                float v = ((r.cy + r.h * 0.5f) - point.y) / r.h;
                if (pixels->AlphaAt(image->sprite, u, v) < image->alphaHitThreshold) {
                    continue; // transparent here: the pointer goes through to what lies below
                }
            }
        }
        return g;
    }
    return nullptr;
}

Button* UiInput::ButtonAt(Vec2 point) {
    Graphic* g = HitTest(point);
    for (SceneObject* o = g ? &g->Object() : nullptr; o; o = o->Parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->IsEnabled()) {
            // An enabled button that is not clickable still ends the climb, so no ancestor's
            // button gets the press in its place.
            return b->IsClickable() ? b : nullptr;
        }
    }
    return nullptr;
}

bool UiInput::Reaches(const SceneObject& object) {
    Vec3 p = object.Position();
    Graphic* top = HitTest({p.x, p.y});
    for (const SceneObject* o = top ? &top->Object() : nullptr; o; o = o->Parent()) {
        if (o == &object) {
            return true;
        }
    }
    // Reached here either with no target, which leaves the object free, or with one outside it,
    // which blocks it.
    return top == nullptr;
}

void UiInput::Process(InputState& input) {
    for (const PointerEvent& e : input.PointerEvents()) {
        switch (e.type) {
        case PointerEvent::Type::Down: {
            if (Button* old = m_pressed.Get()) {
                old->SetPressed(false);
            }
            Button* b = ButtonAt(e.position);
            m_pressed = b;
            if (b) {
                b->SetPressed(true);
            }
            break;
        }
        case PointerEvent::Type::Move:
            if (Button* b = m_pressed.Get()) {
                // Leaving the button only changes how it looks; it stays remembered, so returning
                // before the release still allows a click.
                b->SetPressed(ButtonAt(e.position) == b);
            }
            break;
        case PointerEvent::Type::Up: {
            Button* b = m_pressed.Get();
            // Cleared before Click runs, so a handler finds no press still pending.
            m_pressed = nullptr;
            if (b) {
                b->SetPressed(false);
                if (ButtonAt(e.position) == b && b->IsClickable()) {
                    b->Click();
                }
            }
            break;
        }
        }
    }
    m_keyClicks.clear();
    for (Button* b : m_buttons) {
        if (b->IsDestroyed() || !b->IsClickable()) {
            continue;
        }
        for (Key k : b->keys) {
            if (input.KeyDown(k)) {
                m_keyClicks.push_back({b, k});
                // A button is listed once even if several of its keys went down.
                break;
            }
        }
    }
    // A key is a tap on its button: a button that a panel covers (the pause panel over the lane buttons) does not
    // take it either.
    std::erase_if(m_keyClicks, [&](const KeyClick& c) {
        Vec3 p = c.button->Object().Position();
        // Tests the button's centre as a pointer press would, before any click of this pass can
        // change the scene.
        return ButtonAt({p.x, p.y}) != c.button;
    });
    // A click may disable or destroy another button of the same frame's keys: each is checked again.
    for (const KeyClick& c : m_keyClicks) {
        if (!c.button->IsDestroyed() && c.button->IsClickable()) {
            // Taken before the click, so the handler already sees the key as used.
            input.TakeKey(c.key);
            c.button->Click();
        }
    }
}

} // namespace snow
