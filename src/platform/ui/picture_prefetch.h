#pragma once

#include <vector>

#include "platform/scene/asset_table.h"

namespace snow {

class SceneObject;

/// The pictures a screen shows or may show: every sprite that a component under `root` (itself included) names in
/// its fields, lists included (an animation's frames, the pictures a behaviour swaps in), active or not, since a
/// panel that comes up later stands hidden under its screen. A picture loaded only when first drawn is taken only
/// where an image or sprite renderer shows it (a screen's own backdrop), not where a field merely names it
/// (another level's backdrop). Each is appended to `out` once.
void SpritesUnder(const SceneObject& root, const AssetTable& assets, std::vector<Sprite>& out);

} // namespace snow
