// Text pictures: glyphs made by the font library at the size they are drawn, in the text's colours once they
// hold, and made again only when the text, its font or its layout changes.
#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/diagnostics/log.h"
#include "platform/sdl/baked_copies.h"
#include "platform/sdl/texture_upload.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {

// Where fonts-dejavu-core puts its files; SNOWLANE_FONT_DIR overrides it for other layouts.
constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

std::string FontPath(bool bold) {
    const char* dir = std::getenv("SNOWLANE_FONT_DIR");
    std::string base = dir && *dir ? dir : kDefaultFontDir;
    return base + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

Uint8 Channel8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A text's colour that has held this long is made into its picture, as a sprite's tint is.
constexpr uint64_t kTintSettleFrames = BakedCopies::kSettleFrames;

int OutlineWidth(int32_t fontSize) {
    return std::max(1, fontSize / 16);
}

} // namespace

void TextureCache::FreeText(TextEntry& e) {
    if (e.picture.fill) {
        SDL_DestroyTexture(e.picture.fill);
    }
    if (e.picture.outline) {
        SDL_DestroyTexture(e.picture.outline);
    }
    e.picture = {};
}

_TTF_Font* TextureCache::Font(int32_t size, bool bold, int outline) {
    const auto key = std::make_pair(bold, outline > 0);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) {
        FontSlot& slot = it->second;
        // Each change empties the font's glyph cache: the text pictures it makes are kept, so few are made.
        if (slot.font && slot.size != size && TTF_SetFontSize(slot.font, size) == 0) {
            slot.size = size;
        }
        if (slot.font && slot.outline != outline) {
            TTF_SetFontOutline(slot.font, outline);
            slot.outline = outline;
        }
        return slot.font && slot.size == size ? slot.font : nullptr;
    }
    const std::string path = FontPath(bold);
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        if (!m_fontWarned) {
            m_fontWarned = true;
            Log::Warning("cannot open the font " + path + " (" + TTF_GetError() + "): texts are not drawn");
        }
    } else if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    m_fonts.emplace(key, FontSlot{font, size, outline});
    return font;
}

bool TextureCache::HasFonts() {
    return Font(36, false, 0) != nullptr;
}

bool TextureCache::MakeText(TextEntry& e, bool bake) {
    FreeText(e);
    ++m_textsMade;
    const auto toPixels = [&](int virtualUnits) {
        return static_cast<int>(std::lround(static_cast<float>(virtualUnits) * e.pixelScale));
    };
    const int fontPx = std::max(1, toPixels(e.fontSize));
    const int wrapPx = e.wrapWidth > 0 ? std::max(1, toPixels(e.wrapWidth)) : 0;
    const int outline = e.outlined ? std::max(1, toPixels(OutlineWidth(e.fontSize))) : 0;
    int wrapAlign = TTF_WRAPPED_ALIGN_CENTER;
    if (e.align == static_cast<int32_t>(TextAlign::Left)) {
        wrapAlign = TTF_WRAPPED_ALIGN_LEFT;
    } else if (e.align == static_cast<int32_t>(TextAlign::Right)) {
        wrapAlign = TTF_WRAPPED_ALIGN_RIGHT;
    }
    const Rgb8 fillRgb = bake ? e.colours.fill : Rgb8{};
    const Rgb8 outlineRgb = bake ? e.colours.outline : Rgb8{};
    auto render = [&](int outlinePx, int wrap, Rgb8 rgb) -> SDL_Surface* {
        TTF_Font* font = Font(fontPx, e.bold, outlinePx);
        if (!font) {
            return nullptr;
        }
        TTF_SetFontWrappedAlign(font, wrapAlign);
        const bool multiLine = wrap > 0 || e.text.find('\n') != std::string::npos;
        const SDL_Color colour{rgb.r, rgb.g, rgb.b, 255};
        return multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), colour, static_cast<Uint32>(wrap))
                         : TTF_RenderUTF8_Blended(font, e.text.c_str(), colour);
    };
    SDL_Surface* fill = render(0, wrapPx, fillRgb);
    if (!fill) {
        return false;
    }
    e.picture.fill = MakeTexture(m_renderer, fill);
    e.picture.width = static_cast<float>(fill->w) / e.pixelScale;
    e.picture.height = static_cast<float>(fill->h) / e.pixelScale;
    SDL_FreeSurface(fill);
    if (outline > 0) {
        // The outline glyphs are wider by the outline on each side; wrapping them that much wider keeps the same
        // line breaks as the fill.
        SDL_Surface* ring = render(outline, wrapPx > 0 ? wrapPx + 2 * outline : 0, outlineRgb);
        if (ring) {
            e.picture.outline = MakeTexture(m_renderer, ring);
            e.picture.outlineWidth = static_cast<float>(outline) / e.pixelScale;
            SDL_FreeSurface(ring);
        }
    }
    e.picture.baked = bake;
    e.bakedColours = e.colours;
    return e.picture.fill != nullptr;
}

const TextureCache::TextPicture* TextureCache::TextFor(const Text& text, int wrapWidth, float pixelScale) {
    if (!(pixelScale > 0.0f)) {
        pixelScale = 1.0f;
    }
    if (text.Value().empty() || text.fontSize <= 0) {
        return nullptr;
    }
    TextEntry& e = m_texts[&text];
    e.lastUsed = m_frame;
    const bool outlined = text.outlineColor.a > 0.0f;
    const auto align = static_cast<int32_t>(text.alignment);
    const TextColours colours{{Channel8(text.color.r), Channel8(text.color.g), Channel8(text.color.b)},
                              {Channel8(text.outlineColor.r), Channel8(text.outlineColor.g),
                               Channel8(text.outlineColor.b)}};
    if (!e.picture.fill || colours != e.colours) {
        // A colour that held a while and changes once (a button's state) is baked again at once; one that changed
        // lately may be on its way somewhere (a tween): white glyphs are tinted when drawn until it holds again,
        // rather than a picture made every frame.
        e.bakeAtOnce = !e.picture.fill || m_frame - e.coloursSince >= kTintSettleFrames;
        e.colours = colours;
        e.coloursSince = m_frame;
    }
    const bool bake = m_bakeTints && (e.bakeAtOnce || m_frame - e.coloursSince >= kTintSettleFrames);
    const bool same = e.picture.fill && e.version == text.Version() && e.fontSize == text.fontSize &&
                      e.bold == text.bold && e.align == align && e.wrapWidth == wrapWidth && e.outlined == outlined &&
                      e.pixelScale == pixelScale && e.text == text.Value() && e.picture.baked == bake &&
                      (!bake || e.bakedColours == colours);
    if (same) {
        return &e.picture;
    }
    if (!m_work.Threaded()) {
        // On one thread a frame makes texts (one at least) only while its time for pictures lasts; the others keep
        // the picture they have, or none, for a frame or two.
        StartFrameBudget();
        if (m_textFrame == m_frame && !m_budget.Left()) {
            return e.picture.fill ? &e.picture : nullptr;
        }
        m_textFrame = m_frame;
    }
    e.version = text.Version();
    e.text = text.Value();
    e.fontSize = text.fontSize;
    e.bold = text.bold;
    e.align = align;
    e.wrapWidth = wrapWidth;
    e.pixelScale = pixelScale;
    e.outlined = outlined;
    return MakeText(e, bake) ? &e.picture : nullptr;
}

} // namespace snow
