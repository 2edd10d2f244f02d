#include "platform/ui/picture_prefetch.h"

#include <algorithm>
#include <variant>

#include "platform/scene/component.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {

/// Every sprite a component names in its fields, lists of them too (an animation's frames, the pictures a
/// behaviour puts on its props), but those loaded only when first drawn (another level's backdrops, the turning
/// pictures of vehicles not chosen), which a graphic must show to be taken.
class SpriteFields final : public Reflector {
public:
    SpriteFields(const AssetTable& assets, std::vector<Sprite>& out) : m_assets(assets), m_out(out) {}

    static void Add(Sprite s, std::vector<Sprite>& out) {
        if (!s.IsNone() && std::find(out.begin(), out.end(), s) == out.end()) {
            out.push_back(s);
        }
    }

    void Visit(std::string_view /*name*/, const FieldValue& value) override { Take(value); }

private:
    void Take(const FieldValue& value) {
        if (const auto* sprite = std::get_if<Sprite*>(&value)) {
            Add(**sprite);
        } else if (const auto* list = std::get_if<ListField>(&value)) {
            const size_t n = list->ops->size(list->list);
            for (size_t i = 0; i < n; ++i) {
                Take(list->ops->element(list->list, i));
            }
        }
    }
    void Add(Sprite s) {
        const auto i = static_cast<size_t>(s.index);
        if (!s.IsNone() && i < m_assets.Sprites().size() && !m_assets.Sprites()[i].loadOnFirstUse) {
            Add(s, m_out);
        }
    }

    const AssetTable& m_assets;
    std::vector<Sprite>& m_out;
};

} // namespace

void SpritesUnder(const SceneObject& root, const AssetTable& assets, std::vector<Sprite>& out) {
    if (const auto* image = root.GetComponent<Image>()) {
        SpriteFields::Add(image->sprite, out);
    }
    if (const auto* sprite = root.GetComponent<SpriteRenderer>()) {
        SpriteFields::Add(sprite->sprite, out);
    }
    SpriteFields fields(assets, out);
    for (const auto& component : root.Components()) {
        if (!component->IsDestroyed()) {
            component->reflect(fields);
        }
    }
    for (const SceneObject* child : root.Children()) {
        SpritesUnder(*child, assets, out);
    }
}

} // namespace snow
