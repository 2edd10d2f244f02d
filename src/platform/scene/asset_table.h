#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math_types.h"

namespace snow {

/// A handle to a named picture of the scene's asset table. Index -1 is none.
struct Sprite {
    int32_t index = -1;
    [[nodiscard]] bool IsNone() const { return index < 0; }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

/// A handle to a named sound of the scene's asset table. Index -1 is none.
struct AudioClip {
    int32_t index = -1;
    [[nodiscard]] bool IsNone() const { return index < 0; }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// The names the scene declares for its pictures and sounds, and what is known of them without loading them.
/// Backends load the files; the game only ever sees handles.
class AssetTable {
public:
    struct SpriteInfo {
        std::string name;
        Vec2 nativeSize;
        /// Not loaded ahead: a picture the game may never show (another level's backdrop, say).
        bool loadOnFirstUse = false;
    };
    struct ClipInfo {
        std::string name;
    };

    void Clear();
    Sprite AddSprite(std::string_view name, Vec2 nativeSize);
    AudioClip AddClip(std::string_view name);
    void SetLoadOnFirstUse(Sprite s);

    [[nodiscard]] Sprite FindSprite(std::string_view name) const;
    [[nodiscard]] AudioClip FindClip(std::string_view name) const;
    [[nodiscard]] std::string_view SpriteName(Sprite s) const;
    [[nodiscard]] std::string_view ClipName(AudioClip c) const;
    [[nodiscard]] Vec2 NativeSize(Sprite s) const;
    [[nodiscard]] const std::vector<SpriteInfo>& Sprites() const { return m_sprites; }
    [[nodiscard]] const std::vector<ClipInfo>& Clips() const { return m_clips; }

private:
    std::vector<SpriteInfo> m_sprites;
    std::vector<ClipInfo> m_clips;
};

} // namespace snow
