#pragma once

#include "platform/scene/math_types.h"
#include "platform/ui/view.h"

namespace snow {

class Letterbox;

/// A camera zoomed in on part of what it sees at home, as a mapping of output pixels: the world can then be drawn
/// once as the camera at home sees it and that one picture's part `src` stretched over the screen, instead of every
/// picture of the world being stretched on its own (which a software renderer does into a new picture each time).
struct CloseUp {
    bool on = false;
    /// The part of the home picture shown, in whole output pixels.
    int srcX = 0;
    int srcY = 0;
    int srcW = 0;
    int srcH = 0;
    /// Where `src` is stretched to, in output pixels: the screen's area, or the part of it that shows the home view
    /// when the camera shows a little past its edge (then `fillsArea` is false and the rest shows the background).
    int dstX = 0;
    int dstY = 0;
    int dstW = 0;
    int dstH = 0;
    bool fillsArea = true;

    /// The close-up of this frame's views, or one that is off: the camera at home size or farther out, or showing
    /// more than a strip outside what it shows at home (which the home picture does not hold).
    [[nodiscard]] static CloseUp Of(const FrameViews& views, const Letterbox& box, int areaX, int areaY, int areaW,
                                    int areaH);

    /// A point of the home picture, in output pixels, where the close-up shows it.
    [[nodiscard]] Vec2 Map(Vec2 home) const;
    /// Output pixels of the close-up per pixel of the home picture, across and down.
    [[nodiscard]] float ScaleX() const;
    [[nodiscard]] float ScaleY() const;
};

} // namespace snow
