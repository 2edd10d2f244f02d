/*
 * Gives sprites and audio clips small handles that are indexes into two lists. Adding a name twice
 * returns the first handle, and since entries are only appended, a handle keeps its meaning until
 * `Clear`. Lookups that find nothing return a default handle, which the add methods test with
 * `IsNone`.
 */
#include "platform/scene/asset_table.h"

namespace snow {

// Handles given out earlier must be dropped too: after a refill, an old index may refer to a
// different asset.
void AssetTable::Clear() {
    m_sprites.clear();
    m_clips.clear();
}

Sprite AssetTable::AddSprite(std::string_view name, Vec2 nativeSize) {
    Sprite existing = FindSprite(name);
    if (!existing.IsNone()) {
        // The first registration wins: a different `nativeSize` passed with a known name is
        // ignored.
        return existing;
    }
    m_sprites.push_back({std::string(name), nativeSize, false});
    return Sprite{static_cast<int32_t>(m_sprites.size() - 1)};
}

void AssetTable::SetLoadOnFirstUse(Sprite s) {
    // A none or out-of-range handle is ignored.
    if (s.index >= 0 && static_cast<size_t>(s.index) < m_sprites.size()) {
        m_sprites[static_cast<size_t>(s.index)].loadOnFirstUse = true;
    }
}

AudioClip AssetTable::AddClip(std::string_view name) {
    AudioClip existing = FindClip(name);
    if (!existing.IsNone()) {
        return existing;
    }
    m_clips.push_back({std::string(name)});
    return AudioClip{static_cast<int32_t>(m_clips.size() - 1)};
}

// A linear search by exact, case-sensitive name; its cost grows with the table, so keep the handle
// rather than searching repeatedly.
Sprite AssetTable::FindSprite(std::string_view name) const {
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        if (m_sprites[i].name == name) {
            return Sprite{static_cast<int32_t>(i)};
        }
    }
    return {};
}

AudioClip AssetTable::FindClip(std::string_view name) const {
    for (size_t i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].name == name) {
            return AudioClip{static_cast<int32_t>(i)};
        }
    }
    return {};
}

std::string_view AssetTable::SpriteName(Sprite s) const {
    if (s.IsNone() || static_cast<size_t>(s.index) >= m_sprites.size()) {
        return {};
    }
    // The view refers to the table's own string, so copy it if it must outlast a change to the
    // table.
    return m_sprites[static_cast<size_t>(s.index)].name;
}

std::string_view AssetTable::ClipName(AudioClip c) const {
    if (c.IsNone() || static_cast<size_t>(c.index) >= m_clips.size()) {
        return {};
    }
    return m_clips[static_cast<size_t>(c.index)].name;
}

Vec2 AssetTable::NativeSize(Sprite s) const {
    if (s.IsNone() || static_cast<size_t>(s.index) >= m_sprites.size()) {
        // An invalid handle gives a default `Vec2`, not an error.
        return {};
    }
    return m_sprites[static_cast<size_t>(s.index)].nativeSize;
}

} // namespace snow
