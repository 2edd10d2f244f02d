/*
 * Flattens the scene into one sorted list of images, texts and sprites. Walk goes depth first,
 * handing the sorting order and space of the nearest enabled canvas down to the children, and
 * numbers the items as it adds them. The sort then goes by layer and, within a layer, by that
 * number.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
// `space` is that of the nearest canvas, or World under none.
void Walk(const SceneObject* o, int32_t canvasOrder, DrawSpace space, std::vector<DrawItem>& out) {
    if (!o->ActiveInHierarchy()) {
        return;
    }
    // A nested canvas replaces the inherited order rather than adding to it; a disabled one leaves
    // its children with what lies above.
    if (auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsEnabled()) {
        canvasOrder = canvas->sortingOrder;
        space = canvas->renderMode == CanvasRenderMode::WorldSpace ? DrawSpace::WorldCanvas : DrawSpace::ScreenCanvas;
    }
    for (const auto& c : o->Components()) {
        if (!c->IsEnabled()) {
            continue;
        }
        Component* comp = c.get();
        // Taken before the push, this is the item's own index, so a parent comes before its
        // children and is drawn beneath them.
        auto order = static_cast<uint32_t>(out.size());
        // An image or text under no canvas is treated as on a screen canvas, while a sprite there
        // stays in the world.
        const DrawSpace uiSpace = space == DrawSpace::World ? DrawSpace::ScreenCanvas : space;
        if (dynamic_cast<Image*>(comp)) {
            out.push_back({DrawItem::Kind::Image, uiSpace, comp, canvasOrder, order});
        } else if (dynamic_cast<Text*>(comp)) {
            out.push_back({DrawItem::Kind::Text, uiSpace, comp, canvasOrder, order});
        } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
            out.push_back({DrawItem::Kind::Sprite, space, comp, sr->sortingOrder, order});
        }
    }
    for (const SceneObject* child : o->Children()) {
        Walk(child, canvasOrder, space, out);
    }
}
} // namespace

void BuildDrawList(const Scene& scene, std::vector<DrawItem>& out) {
    out.clear();
    for (const SceneObject* root : scene.Roots()) {
        Walk(root, 0, DrawSpace::World, out);
    }
    // Orders are unique, so a plain sort is deterministic (and, unlike a stable sort, needs no buffer).
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        // For example, (layer 1, order 0), (0, 2), (0, 1) sorts to (0, 1), (0, 2), (1, 0).
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
}

} // namespace snow
