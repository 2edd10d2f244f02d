#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"
#include "platform/ui.h"

namespace snow {

namespace {

// Text pictures not drawn for this many frames belong to texts that are gone or hidden.
constexpr uint64_t kTextKeepFrames = 180;

// Where fonts-dejavu-core puts its files; SNOWLANE_FONT_DIR overrides it for other layouts.
constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

std::string FontPath(bool bold) {
    const char* dir = std::getenv("SNOWLANE_FONT_DIR");
    std::string base = dir && *dir ? dir : kDefaultFontDir;
    return base + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

int OutlineWidth(int32_t fontSize) { return std::max(1, fontSize / 16); }

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const AssetTable& assets, std::string spriteDir)
    : m_renderer(renderer), m_assets(assets), m_spriteDir(std::move(spriteDir)) {
    if (!m_spriteDir.empty() && m_spriteDir.back() != '/') {
        m_spriteDir += '/';
    }
}

TextureCache::~TextureCache() {
    for (SpriteEntry& e : m_sprites) {
        FreeSprite(e);
    }
    for (auto& [text, e] : m_texts) {
        FreeText(e);
    }
    for (auto& [key, font] : m_fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

void TextureCache::FreeSprite(SpriteEntry& e) const {
    if (e.texture) {
        SDL_DestroyTexture(e.texture);
    }
    e.texture = nullptr;
    e.alpha = {};
    e.width = 0;
    e.height = 0;
    e.tried = false;
}

void TextureCache::FreeText(TextEntry& e) {
    if (e.picture.fill) {
        SDL_DestroyTexture(e.picture.fill);
    }
    if (e.picture.outline) {
        SDL_DestroyTexture(e.picture.outline);
    }
    e.picture = {};
}

TextureCache::SpriteEntry* TextureCache::Entry(Sprite sprite) const {
    std::string_view name = m_assets.SpriteName(sprite);
    if (name.empty()) {
        return nullptr;
    }
    const auto index = static_cast<size_t>(sprite.index);
    if (index >= m_sprites.size()) {
        m_sprites.resize(m_assets.Sprites().size());
    }
    SpriteEntry& e = m_sprites[index];
    if (e.name != name) {
        // Another scene reuses this handle for another picture.
        FreeSprite(e);
        e.name = std::string(name);
    }
    if (!e.tried) {
        e.tried = true;
        const std::string path = m_spriteDir + e.name + ".svg";
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            Log::Warning("sprite " + e.name + ": cannot load " + path + ": " + IMG_GetError());
            return &e;
        }
        // One layout for every picture: the one SDL blends fastest onto the usual window surface, and a known one
        // for reading the alpha out.
        if (loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
            loaded = converted;
            if (!loaded) {
                Log::Warning("sprite " + e.name + ": " + SDL_GetError());
                return &e;
            }
        }
        e.texture = MakeTexture(m_renderer, loaded);
        e.width = loaded->w;
        e.height = loaded->h;
        e.alpha.resize(static_cast<size_t>(loaded->w) * static_cast<size_t>(loaded->h));
        for (int y = 0; y < loaded->h; ++y) {
            const auto* row = static_cast<const Uint8*>(loaded->pixels) + static_cast<ptrdiff_t>(y) * loaded->pitch;
            for (int x = 0; x < loaded->w; ++x) {
                Uint32 pixel = 0;
                SDL_memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
                Uint8 r = 0;
                Uint8 g = 0;
                Uint8 b = 0;
                Uint8 a = 0;
                SDL_GetRGBA(pixel, loaded->format, &r, &g, &b, &a);
                e.alpha[static_cast<size_t>(y) * static_cast<size_t>(loaded->w) + static_cast<size_t>(x)] = a;
            }
        }
        SDL_FreeSurface(loaded);
    }
    return &e;
}

bool TextureCache::LoadSprite(Sprite sprite) {
    SpriteEntry* e = Entry(sprite);
    return e && e->texture;
}

SDL_Texture* TextureCache::SpriteTexture(Sprite sprite) {
    SpriteEntry* e = Entry(sprite);
    return e ? e->texture : nullptr;
}

float TextureCache::AlphaAt(Sprite sprite, float u, float v) const {
    SpriteEntry* e = Entry(sprite);
    if (!e || e->alpha.empty()) {
        return 1.0f;
    }
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) {
        return 0.0f;
    }
    const int x = std::clamp(static_cast<int>(u * static_cast<float>(e->width)), 0, e->width - 1);
    const int y = std::clamp(static_cast<int>(v * static_cast<float>(e->height)), 0, e->height - 1);
    return static_cast<float>(e->alpha[static_cast<size_t>(y) * static_cast<size_t>(e->width) + static_cast<size_t>(x)]) /
           255.0f;
}

_TTF_Font* TextureCache::Font(int32_t size, bool bold, int outline) {
    auto key = std::make_tuple(size, bold, outline);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) {
        return it->second;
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
    m_fonts.emplace(key, font);
    return font;
}

bool TextureCache::HasFonts() { return Font(36, false, 0) != nullptr; }

bool TextureCache::MakeText(TextEntry& e) {
    FreeText(e);
    ++m_textsMade;
    const int outline = e.outlined ? OutlineWidth(e.fontSize) : 0;
    int wrapAlign = TTF_WRAPPED_ALIGN_CENTER;
    if (e.align == static_cast<int32_t>(TextAlign::Left)) {
        wrapAlign = TTF_WRAPPED_ALIGN_LEFT;
    } else if (e.align == static_cast<int32_t>(TextAlign::Right)) {
        wrapAlign = TTF_WRAPPED_ALIGN_RIGHT;
    }
    const SDL_Color white{255, 255, 255, 255};
    auto render = [&](int outlinePx, int wrap) -> SDL_Surface* {
        TTF_Font* font = Font(e.fontSize, e.bold, outlinePx);
        if (!font) {
            return nullptr;
        }
        TTF_SetFontWrappedAlign(font, wrapAlign);
        const bool multiLine = wrap > 0 || e.text.find('\n') != std::string::npos;
        return multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), white, static_cast<Uint32>(wrap))
                         : TTF_RenderUTF8_Blended(font, e.text.c_str(), white);
    };
    SDL_Surface* fill = render(0, e.wrapWidth);
    if (!fill) {
        return false;
    }
    e.picture.fill = MakeTexture(m_renderer, fill);
    e.picture.width = fill->w;
    e.picture.height = fill->h;
    SDL_FreeSurface(fill);
    if (outline > 0) {
        // The outline glyphs are wider by the outline on each side; wrapping them that much wider keeps the same
        // line breaks as the fill.
        SDL_Surface* ring = render(outline, e.wrapWidth > 0 ? e.wrapWidth + 2 * outline : 0);
        if (ring) {
            e.picture.outline = MakeTexture(m_renderer, ring);
            e.picture.outlineWidth = outline;
            SDL_FreeSurface(ring);
        }
    }
    return e.picture.fill != nullptr;
}

const TextureCache::TextPicture* TextureCache::TextFor(const Text& text, int wrapWidth) {
    if (text.Value().empty() || text.fontSize <= 0) {
        return nullptr;
    }
    TextEntry& e = m_texts[&text];
    e.lastUsed = m_frame;
    const bool outlined = text.outlineColor.a > 0.0f;
    const auto align = static_cast<int32_t>(text.alignment);
    const bool same = e.picture.fill && e.version == text.Version() && e.fontSize == text.fontSize &&
                      e.bold == text.bold && e.align == align && e.wrapWidth == wrapWidth && e.outlined == outlined &&
                      e.text == text.Value();
    if (same) {
        return &e.picture;
    }
    e.version = text.Version();
    e.text = text.Value();
    e.fontSize = text.fontSize;
    e.bold = text.bold;
    e.align = align;
    e.wrapWidth = wrapWidth;
    e.outlined = outlined;
    return MakeText(e) ? &e.picture : nullptr;
}

void TextureCache::EndFrame() {
    ++m_frame;
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (m_frame - it->second.lastUsed > kTextKeepFrames) {
            FreeText(it->second);
            it = m_texts.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace snow
