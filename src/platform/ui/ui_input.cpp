/*
 * Turns the pointer events and key presses of a frame into button clicks and into held or tapped
 * colliders. Both kinds of input rest on HitIndex, which rebuilds m_drawList and searches it from
 * the top down. The index it returns fits only that build of the list, so ButtonOver and Covers
 * have to use it before the next hit test. What was pressed and held stays in refs from one
 * Process call to the next, while a tap lasts until the next call begins.
 */
#include "platform/ui/ui_input.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box_trigger.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_host.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
// How far (virtual screen units) a held pointer may wander and still count as a tap rather than a drag.
constexpr float kTapSlop = 12.0f;

// An object counts as its own ancestor here, and a null `o` gives false.
bool IsSelfOrAncestor(const SceneObject& maybeAncestor, const SceneObject* o) {
    for (; o; o = o->Parent()) {
        if (o == &maybeAncestor) {
            return true;
        }
    }
    return false;
}
} // namespace

UiInput::UiInput(SceneHost& host) : m_host(host) {
    m_buttons.reserve(64);
    m_colliders.reserve(64);
    m_keyClicks.reserve(8);
    m_drawList.reserve(256);
}

Camera* UiInput::MainCamera() {
    // Checked by type: a removed component's slot may hold another one now.
    if (auto* cached = dynamic_cast<Camera*>(m_mainCamera.GetComponent()); cached && cached->IsActiveAndEnabled()) {
        return cached;
    }
    Camera* found = m_host.GetScene().FindFirst<Camera>();
    // When no camera is found the null is stored as well, so the next call searches the scene
    // again.
    m_mainCamera = found;
    return found;
}

void UiInput::Flush() {
    // Both lists hold raw pointers: a destroyed component has to be dropped here before its memory
    // is freed. Until then the loops below skip it by its destroyed flag.
    std::erase_if(m_buttons, [](Button* b) { return b->IsDestroyed(); });
    std::erase_if(m_colliders, [](BoxTrigger* c) { return c->IsDestroyed(); });
}

Vec2 UiInput::ScreenPointOf(const SceneObject& object) {
    const Vec3 p = object.Position();
    // An object under no enabled canvas is taken as on a screen canvas, so its position passes
    // through unchanged.
    return FrameViews::Through(MainCamera()).Of(SpaceOf(object, DrawSpace::ScreenCanvas)).ToScreen({p.x, p.y});
}

Vec2 UiInput::PointerInSpaceOf(const SceneObject& object) {
    // Under no canvas the space is the world: with the camera at home (100 screen units per world
    // unit) a pointer at x = 250 gives 2.5.
    return FrameViews::Through(MainCamera()).Of(SpaceOf(object)).FromScreen(m_pointerPosition);
}

BoxTrigger* UiInput::HeldCollider() const {
    BoxTrigger* held = m_held.Get();
    return m_pointerHeld && held ? held : nullptr;
}

BoxTrigger* UiInput::TappedCollider() const {
    return m_tapped.Get();
}

bool UiInput::Covers(size_t hit, const SceneObject& object) const {
    // No target at all, or one that belongs to the object itself, covers nothing.
    if (hit >= m_drawList.size() || IsSelfOrAncestor(object, &m_drawList[hit].component->Object())) {
        return false;
    }
    // Covered when the target is drawn over everything the object itself draws (a panel over it), not when it
    // lies behind (the screen's background); an object that draws nothing is covered by any target.
    for (size_t i = m_drawList.size(); i-- > hit + 1;) {
        // The loop visits the items above the target: with 10 items and hit 6 it looks at 9, 8 and
        // 7. If the object or a descendant draws one of them, part of it lies over the target.
        if (IsSelfOrAncestor(object, &m_drawList[i].component->Object())) {
            return false;
        }
    }
    return true;
}

BoxTrigger* UiInput::ColliderAt(Vec2 point) {
    // One hit test serves all colliders, since Covers reads the list that this call built.
    const size_t hit = HitIndex(point);
    const FrameViews views = FrameViews::Through(MainCamera());
    BoxTrigger* found = nullptr;
    for (BoxTrigger* c : m_colliders) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) {
            continue;
        }
        const ViewTransform& view = views.Of(SpaceOf(c->Object()));
        const Rect box = c->WorldRect();
        const Vec2 centre = view.ToScreen({box.cx, box.cy});
        // Centre and size both go through the collider's own view, because the pointer is in
        // screen units and colliders may be in different spaces.
        if (Rect{centre.x, centre.y, box.w * view.scale, box.h * view.scale}.Contains(point.x, point.y) &&
            !Covers(hit, c->Object())) {
            found = c; // later ones lie over earlier ones
        }
    }
    return found;
}

Graphic* UiInput::HitTest(Vec2 point) {
    const size_t at = HitIndex(point);
    return at < m_drawList.size() ? static_cast<Graphic*>(m_drawList[at].component) : nullptr;
}

size_t UiInput::HitIndex(Vec2 point) {
    BuildDrawList(m_host.GetScene(), m_drawList);
    const FrameViews views = FrameViews::Through(MainCamera());
    for (auto it = m_drawList.rbegin(); it != m_drawList.rend(); ++it) {
        // Sprites have to be skipped before the cast below, which holds only for graphics. HitTest
        // and ButtonOver rely on this when they cast the item at the returned index.
        if (it->kind == DrawItem::Kind::Sprite) {
            continue;
        }
        auto* g = static_cast<Graphic*>(it->component);
        if (!g->raycastTarget) {
            continue;
        }
        const SceneObject& o = g->Object();
        const ViewTransform& view = views.Of(it->space);
        const Vec3 pos = o.Position();
        const Vec2 centre = view.ToScreen({pos.x, pos.y});
        const Vec3 scale = o.WorldScale();
        const Vec2 size = o.Size();
        // A mirrored object has a negative scale; the absolute value keeps its rectangle's size
        // positive.
        const Rect r{centre.x, centre.y, std::fabs(size.x * scale.x * view.scale),
                     std::fabs(size.y * scale.y * view.scale)};
        if (!r.Contains(point.x, point.y)) {
            continue;
        }
        if (auto* image = dynamic_cast<Image*>(g); image && image->alphaHitThreshold > 0.0f) {
            const SpritePixels* pixels = m_pixels;
            // Without pixel data, a sprite or a real size, the whole rectangle takes the hit.
            if (pixels && !image->sprite.IsNone() && r.w > 0.0f && r.h > 0.0f) {
                // u runs from 0 at the left edge to 1 at the right, v from 0 at the top to 1 at
                // the bottom. With a centre x of 100 and a width of 200, a point at x = 50 gives u
                // = 0.25.
                float u = (point.x - (r.cx - r.w * 0.5f)) / r.w;
                float v = ((r.cy + r.h * 0.5f) - point.y) / r.h;
                if (pixels->AlphaAt(image->sprite, u, v) < image->alphaHitThreshold) {
                    continue; // transparent here: the pointer goes through to what lies below
                }
            }
        }
        // Converts the reverse iterator to a forward index: in a list of 5 the topmost item is 5
        // steps from rend(), hence index 4.
        return static_cast<size_t>(m_drawList.rend() - it) - 1;
    }
    return m_drawList.size();
}

Button* UiInput::ButtonAt(Vec2 point) { return ButtonOver(HitIndex(point)); }

Button* UiInput::ButtonOver(size_t hit) {
    Graphic* g = hit < m_drawList.size() ? static_cast<Graphic*>(m_drawList[hit].component) : nullptr;
    for (SceneObject* o = g ? &g->Object() : nullptr; o; o = o->Parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->IsEnabled()) {
            // The nearest enabled button ends the search even if it is not clickable, so the press
            // never falls through to a button further up.
            return b->IsClickable() ? b : nullptr;
        }
    }
    return nullptr;
}

bool UiInput::Reaches(const SceneObject& object) {
    Graphic* top = HitTest(ScreenPointOf(object));
    // With no target at the object's centre nothing can block it, so that counts as reached.
    return top == nullptr || IsSelfOrAncestor(object, &top->Object());
}

void UiInput::Process(InputState& input) {
    m_tapped = nullptr;
    for (const PointerEvent& e : input.PointerEvents()) {
        switch (e.type) {
        case PointerEvent::Type::Down: {
            if (Button* old = m_pressed.Get()) {
                // A second press without a release in between lets the old button go without a
                // click.
                old->SetPressed(false);
            }
            Button* b = ButtonAt(e.position);
            m_pressed = b;
            // Button and collider are both looked up before Click runs, as its handler may change
            // the scene.
            m_held = ColliderAt(e.position);
            m_pointerHeld = true;
            m_dragging = false;
            m_pressPosition = e.position;
            m_pointerPosition = e.position;
            if (b) {
                b->SetPressed(true);
                if (b->clickOnPress) {
                    b->Click();
                }
            }
            break;
        }
        case PointerEvent::Type::Move:
            m_pointerPosition = e.position;
            if (BoxTrigger* held = HeldCollider(); held && !m_dragging) {
                const float dx = e.position.x - m_pressPosition.x;
                const float dy = e.position.y - m_pressPosition.y;
                // Squared lengths are compared: a move of (9, 8) gives 145 > 144 and is a drag,
                // while (0, 12) gives exactly 144 and is not. Once set, the flag stays until the
                // next press, even if the pointer comes back.
                m_dragging = dx * dx + dy * dy > kTapSlop * kTapSlop;
                Button* b = m_pressed.Get();
                if (m_dragging && b && IsSelfOrAncestor(held->Object(), &b->Object())) {
                    b->SetPressed(false);
                    // Forgetting the button keeps later moves from showing it pressed again and
                    // the release from clicking it.
                    m_pressed = nullptr;
                }
            }
            if (Button* b = m_pressed.Get()) {
                // Off the button it only looks released; m_pressed is kept, so coming back presses
                // it again.
                b->SetPressed(ButtonAt(e.position) == b);
            }
            break;
        case PointerEvent::Type::Up: {
            m_pointerPosition = e.position;
            // Has to run before m_pointerHeld and m_held are cleared, since HeldCollider needs
            // both.
            if (BoxTrigger* held = HeldCollider(); held && ColliderAt(e.position) == held) {
                m_tapped = held;
            }
            m_pointerHeld = false;
            m_held = nullptr;
            Button* b = m_pressed.Get();
            m_pressed = nullptr;
            if (b) {
                b->SetPressed(false);
                // A button that clicks on press has already had its click.
                if (!b->clickOnPress && ButtonAt(e.position) == b && b->IsClickable()) {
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
            if (input.KeyDown(k) && !input.KeyTaken(k)) {
                m_keyClicks.push_back({b, k, 0, false});
                // One entry per button, so two of its keys going down together click it once.
                break;
            }
        }
    }
    if (m_keyClicks.empty()) {
        return;
    }
    // A key is a tap on its button: a button that a panel covers (the pause panel over the lane buttons) does not
    // take it either. Of the buttons that share a key only the topmost takes it, so that Escape closes the panel
    // on top (the quit question over the title) and nothing under it as well.
    for (KeyClick& c : m_keyClicks) {
        const size_t hit = HitIndex(ScreenPointOf(c.button->Object()));
        // The shift by one keeps 0 free for "covered", as index 0 is a valid hit. Nothing is
        // clicked in this loop, so the depths of all entries can be compared.
        c.depth = ButtonOver(hit) == c.button ? hit + 1 : 0;
    }
    for (KeyClick& c : m_keyClicks) {
        c.wins = c.depth > 0;
        for (const KeyClick& other : m_keyClicks) {
            // For one key with depths 41 and 12 the entry with 41 wins. Equal depths above 0 mean
            // the same target and so the same button added twice; the earlier entry wins and it
            // clicks once.
            if (&other != &c && other.key == c.key &&
                (other.depth > c.depth || (other.depth == c.depth && &other < &c))) {
                c.wins = false;
            }
        }
    }
    // Losers are removed only after every comparison, because erasing moves entries and the tie
    // rule goes by their order.
    std::erase_if(m_keyClicks, [](const KeyClick& c) { return !c.wins; });
    // A click may disable or destroy another button of the same frame's keys: each is checked again.
    for (const KeyClick& c : m_keyClicks) {
        if (!c.button->IsDestroyed() && c.button->IsClickable()) {
            // The key is taken before the click, so that code run by the click already finds it
            // taken.
            input.TakeKey(c.key);
            c.button->Click();
        }
    }
}

} // namespace snow
