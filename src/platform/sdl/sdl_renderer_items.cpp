#include "platform/sdl/sdl_renderer.h"

// The scene's items (images, texts, sprites) turned into the frame's draw operations.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/sdl/colour_bytes.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Glyphs made in their colour are left only their alpha to apply; white ones take the colour too.
Color GlyphTint(Color colour, bool baked, float alpha) {
    return baked ? Color{1.0f, 1.0f, 1.0f, alpha} : Color{colour.r, colour.g, colour.b, alpha};
}

} // namespace

void SdlRenderer::DrawQuad(SDL_Texture* texture, const Quad& quad, float fill, Color tint, bool opaque, Sprite sprite) {
    fill = std::min(fill, 1.0f);
    if (fill <= 0.0f || tint.a <= 0.0f || quad.size.x == 0.0f || quad.size.y == 0.0f) {
        return;
    }
    const float s = m_letterbox.Scale();
    const Vec2 c = m_letterbox.ToOutput(quad.centre);
    const float w = std::fabs(quad.size.x) * s;
    const float h = std::fabs(quad.size.y) * s;
    DrawOp op;
    op.camera = m_drawingCamera;
    op.x = c.x - w * 0.5f;
    op.y = c.y - h * 0.5f;
    op.w = w * fill;
    op.h = h;
    op.pivotX = w * 0.5f;
    // Virtual angles turn counter-clockwise with y up; SDL's turn clockwise with y down.
    op.angle = -static_cast<double>(quad.rotation);
    op.r = ColourByte(tint.r);
    op.g = ColourByte(tint.g);
    op.b = ColourByte(tint.b);
    op.a = ColourByte(tint.a);
    if (texture) {
        op.kind = DrawOp::Kind::Copy;
        op.texture = texture;
        op.picture = sprite.IsNone() ? 0 : m_textures.PictureSerial(sprite);
        // Blending a full-screen picture costs a software renderer several times a plain copy.
        op.blend = !(opaque && op.angle == 0.0 && op.a == 255);
        int tw = 0;
        int th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        op.partial = fill < 1.0f;
        op.srcW = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
        op.srcH = th;
        const int pixelW = static_cast<int>(std::lround(w));
        const int pixelH = static_cast<int>(std::lround(h));
        if (!sprite.IsNone()) {
            m_textures.NoteDrawnSize(sprite, pixelW, pixelH);
        }
        if (op.angle == 0.0 && tw == pixelW && th == pixelH) {
            // A picture made at its drawn size lands on whole pixels, so that it is copied, not resampled.
            op.x = std::round(op.x);
            op.y = std::round(op.y);
            op.w = static_cast<float>(op.srcW);
            op.h = static_cast<float>(op.srcH);
        }
        if (quad.size.x < 0.0f) {
            op.flip |= SDL_FLIP_HORIZONTAL;
        }
        if (quad.size.y < 0.0f) {
            op.flip |= SDL_FLIP_VERTICAL;
        }
    } else {
        op.kind = op.angle == 0.0 ? DrawOp::Kind::Fill : DrawOp::Kind::TurnedFill;
    }
    // Off the screen (a hurdle waiting above it) it draws nothing, and left out it cannot break the still run of
    // operations at the bottom of the frame when its picture changes.
    if (OffTheArea(op)) {
        return;
    }
    ++m_itemsDrawn;
    // Text pictures bake their own colour.
    if (!sprite.IsNone()) {
        BakeCopy(op);
    }
    m_ops.push_back(op);
}

bool SdlRenderer::OffTheArea(const DrawOp& op) const {
    float left = op.x;
    float top = op.y;
    float right = op.x + op.w;
    float bottom = op.y + op.h;
    if (op.angle != 0.0) {
        // Turned about its pivot: a circle through the rectangle's farthest corner holds it.
        const float cx = op.x + op.pivotX;
        const float cy = op.y + op.h * 0.5f;
        const float rx = std::max(op.pivotX, op.w - op.pivotX);
        const float r = std::sqrt(rx * rx + op.h * op.h * 0.25f);
        left = cx - r;
        right = cx + r;
        top = cy - r;
        bottom = cy + r;
    }
    return right <= static_cast<float>(m_area.x) || bottom <= static_cast<float>(m_area.y) ||
           left >= static_cast<float>(m_area.x + m_area.w) || top >= static_cast<float>(m_area.y + m_area.h);
}

void SdlRenderer::DrawImage(const Image& image, const ViewTransform& view) {
    const SceneObject& o = image.Object();
    Color tint = image.color;
    tint.a = image.DrawnAlpha();
    if (const auto* button = o.GetComponent<Button>()) {
        if (!button->IsEnabled() || !button->interactable) {
            tint = Multiply(tint, button->disabledColor);
        } else if (button->IsPressed()) {
            tint = Multiply(tint, button->pressedColor);
        } else {
            tint = Multiply(tint, button->normalColor);
        }
    }
    if (tint.a <= 0.0f) {
        return;
    }
    SDL_Texture* texture = nullptr;
    if (!image.sprite.IsNone()) {
        texture = m_textures.SpriteTexture(image.sprite);
        if (!texture) {
            return; // its picture failed to load; that was logged once
        }
    }
    const Vec3 p = o.Position();
    const Vec3 scale = o.WorldScale();
    const Vec2 size = o.Size();
    Quad q{
        view.ToScreen({p.x, p.y}), {size.x * scale.x * view.scale, size.y * scale.y * view.scale}, o.WorldRotationZ()};
    if (texture && image.preserveAspect) {
        // The picture's own shape, whatever size its texture was made at.
        const Vec2 own = m_textures.PictureSize(image.sprite);
        if (own.x > 0.0f && own.y > 0.0f) {
            const float fit = std::min(std::fabs(q.size.x) / own.x, std::fabs(q.size.y) / own.y);
            q.size = {std::copysign(own.x * fit, q.size.x), std::copysign(own.y * fit, q.size.y)};
        }
    }
    DrawQuad(texture, q, image.fillAmount, tint, texture && m_textures.IsOpaque(image.sprite), image.sprite);
}

void SdlRenderer::DrawText(const Text& text, const ViewTransform& view) {
    const float alpha = text.DrawnAlpha();
    if (alpha <= 0.0f) {
        return;
    }
    const SceneObject& o = text.Object();
    const Vec2 size = o.Size();
    const int wrap = text.shrinkToFit ? 0 : std::max(0, static_cast<int>(size.x));
    const TextureCache::TextPicture* pic = m_textures.TextFor(text, wrap, m_letterbox.Scale());
    if (!pic) {
        return;
    }
    const Vec3 p = o.Position();
    const Vec3 worldScale = o.WorldScale();
    const Vec3 scale{worldScale.x * view.scale, worldScale.y * view.scale, worldScale.z};
    // The picture's size in the object's own units: a text that shrinks to fit is drawn smaller, never wrapped.
    float fit = 1.0f;
    if (text.shrinkToFit && pic->width > 0 && pic->height > 0) {
        fit = std::min({1.0f, size.x / static_cast<float>(pic->width), size.y / static_cast<float>(pic->height)});
    }
    const float w = static_cast<float>(pic->width) * fit;
    const float h = static_cast<float>(pic->height) * fit;
    const float rotation = o.WorldRotationZ();
    // Placed within the object's rectangle in its own frame, then turned with it.
    float localX = 0.0f;
    if (text.alignment == TextAlign::Left) {
        localX = (w - size.x) * 0.5f;
    } else if (text.alignment == TextAlign::Right) {
        localX = (size.x - w) * 0.5f;
    }
    const float rad = Radians(rotation);
    const Vec2 offset{localX * scale.x * std::cos(rad), localX * scale.x * std::sin(rad)};
    const Vec2 centre = view.ToScreen({p.x, p.y});
    const Vec2 placed{centre.x + offset.x, centre.y + offset.y};
    // Text pictures are made again when their text changes, perhaps at a freed one's address: never kept.
    const size_t firstOp = m_ops.size();
    if (pic->outline) {
        const float grow = static_cast<float>(2 * pic->outlineWidth) * fit;
        const Quad ring{placed, {(w + grow) * scale.x, (h + grow) * scale.y}, rotation};
        DrawQuad(pic->outline, ring, 1.0f, GlyphTint(text.outlineColor, pic->baked, text.outlineColor.a * alpha));
    }
    const Quad q{placed, {w * scale.x, h * scale.y}, rotation};
    DrawQuad(pic->fill, q, 1.0f, GlyphTint(text.color, pic->baked, alpha));
    for (size_t i = firstOp; i < m_ops.size(); ++i) {
        m_ops[i].still = false;
    }
}

void SdlRenderer::DrawSprite(const SpriteRenderer& sprite, DrawSpace space, const ViewTransform& view) {
    if (sprite.sprite.IsNone() || sprite.color.a <= 0.0f) {
        return;
    }
    SDL_Texture* texture = m_textures.SpriteTexture(sprite.sprite);
    if (!texture) {
        return;
    }
    // The picture's native size, whatever size its texture was made at.
    Vec2 px = m_textures.Assets().NativeSize(sprite.sprite);
    if (px.x <= 0.0f || px.y <= 0.0f) {
        px = m_textures.PictureSize(sprite.sprite);
    }
    const SceneObject& o = sprite.Object();
    const Vec3 scale = o.WorldScale();
    const Vec3 p = o.Position();
    // Canvas units are pixels; a world unit is a hundred of them.
    const float k = view.scale / (space == DrawSpace::World ? kPixelsPerUnit : 1.0f);
    Quad q{view.ToScreen({p.x, p.y}), {px.x * scale.x * k, px.y * scale.y * k}, o.WorldRotationZ()};
    if (sprite.flipX) {
        q.size.x = -q.size.x;
    }
    DrawQuad(texture, q, 1.0f, sprite.color, m_textures.IsOpaque(sprite.sprite), sprite.sprite);
}

} // namespace snow
