/*
 * Gathers a scene's settings, assets and templates, from the scene file and its includes alike,
 * into one settings map, one asset table and one template store. LoadInclude resolves, reads,
 * depth-checks and parses an included file, then passes its parts to MergeSettings, LoadAssets and
 * the template store. The table and the store are held by reference, so both must outlive this
 * object. The checks here report a problem by throwing LoadError, and entries added before the
 * throw are not taken back. Order counts in LoadAssets: a sprite must be in the table before it
 * can be marked for loading on first use.
 */
#include "platform/assets/scene_sources.h"

#include "platform/assets/confined_path.h"
#include "platform/assets/svg_check.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/scene/asset_table.h"
#include "platform/storage/bounded_read.h"

namespace snow::scene_file {

void SceneSources::MergeSettings(const json& settings, const std::string& from) {
    const std::string in = " (in " + from + ")";
    if (!settings.is_object()) {
        throw LoadError("", "settings", "must be an object of strings" + in);
    }
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const std::string& key = it.key();
        if (key.empty() || key.size() > kMaxSettingKeyBytes) {
            throw LoadError("", "settings",
                            "a setting name must have 1 to " + std::to_string(kMaxSettingKeyBytes) + " bytes" + in);
        }
        const std::string field = "settings." + key;
        if (!it.value().is_string()) {
            throw LoadError("", field, "expected a string, got " + TypeName(it.value()) + in);
        }
        if (it.value().get_ref<const std::string&>().size() > kMaxSettingValueBytes) {
            throw LoadError("", field, "longer than " + std::to_string(kMaxSettingValueBytes) + " bytes" + in);
        }
        // The map grows across calls, so a name set by one source clashes with the same name from
        // another; no source overrides an earlier one.
        if (m_settings.contains(key)) {
            throw LoadError("", field, "is set twice (again in " + from + ")");
        }
        // Tested before the insert, so the map may hold exactly kMaxSettings entries and the next
        // new name fails.
        if (m_settings.size() == kMaxSettings) {
            throw LoadError("", "settings", "more than " + std::to_string(kMaxSettings) + " settings" + in);
        }
        m_settings.emplace(key, it.value().get<std::string>());
    }
}

// An included file adds assets and templates; its name is relative to the scene file's folder, and it must lie
// inside that folder.
void SceneSources::LoadInclude(const std::string& name) {
    const size_t slash = m_file.find_last_of('/');
    // The slash is kept: "scenes/a.json" gives "scenes/" and "/a.json" gives "/", while a bare
    // "a.json" gives ".".
    const std::string dir = slash == std::string::npos ? "." : m_file.substr(0, slash + 1);
    std::string path;
    if (ResolveInside(dir, name, path) != PathPlace::Inside) {
        throw LoadError("", "include", "'" + ShownText(name) + "' is not a file in the scene's folder");
    }
    std::string text;
    if (ReadStatus status = ReadRegularFile(path, kMaxFileBytes, text); status != ReadStatus::Ok) {
        throw LoadError("", "include", "'" + ShownText(name) + "' " + ReadStatusText(status, kMaxFileBytes));
    }
    // Depth is measured on the raw text, so a file nested too deeply is refused before a tree is
    // built from it.
    if (JsonDepth(text) > kMaxJsonDepth) {
        throw LoadError("", "include",
                        "'" + ShownText(name) + "' nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test turns into a LoadError.
    json inc = json::parse(text, nullptr, false);
    if (inc.is_discarded() || !inc.is_object()) {
        throw LoadError("", "include", "'" + ShownText(name) + "' is not a JSON object");
    }
    // From here on the variable is just the source name in messages, so it takes the name as the
    // scene wrote it.
    path = name;
    if (inc.contains("settings")) {
        MergeSettings(inc.at("settings"), path);
    }
    if (inc.contains("assets")) {
        LoadAssets(inc.at("assets"));
    }
    if (inc.contains("templates")) {
        m_templates.Merge(inc.at("templates"), path);
    }
}

void SceneSources::LoadAssets(const json& assets) {
    const std::string& spriteDir = m_spriteDir;
    if (!assets.is_object()) {
        throw LoadError("", "assets", "expected an object, got " + TypeName(assets));
    }
    if (assets.contains("sprites")) {
        for (const auto& s : assets.at("sprites")) {
            if (!s.is_string()) {
                throw LoadError("", "assets.sprites", "sprite names must be strings, got " + TypeName(s));
            }
            // The whole table is counted, not this list, so the scene file and its includes share
            // one limit.
            if (m_assets.Sprites().size() >= kMaxAssets) {
                throw LoadError("", "assets.sprites", "more than " + std::to_string(kMaxAssets) + " sprites");
            }
            const std::string& name = s.get_ref<const std::string&>();
            m_assets.AddSprite(name, spriteDir.empty() ? Vec2{} : SpriteSize(spriteDir, name));
        }
    }
    if (assets.contains("spritesOnFirstUse")) {
        for (const auto& s : assets.at("spritesOnFirstUse")) {
            // A non-string becomes the empty Sprite, so it and an undeclared name fail in the same
            // branch. The lookup sees sprites of this call and of earlier ones, not those of an
            // include loaded later.
            const Sprite sprite = s.is_string() ? m_assets.FindSprite(s.get<std::string>()) : Sprite{};
            if (sprite.IsNone()) {
                throw LoadError("", "assets.spritesOnFirstUse",
                                "names a sprite that is not declared: " + (s.is_string() ? s.get<std::string>()
                                                                                         : TypeName(s)));
            }
            m_assets.SetLoadOnFirstUse(sprite);
        }
    }
    if (assets.contains("clips")) {
        for (const auto& c : assets.at("clips")) {
            if (!c.is_string()) {
                throw LoadError("", "assets.clips", "clip names must be strings, got " + TypeName(c));
            }
            if (m_assets.Clips().size() >= kMaxAssets) {
                throw LoadError("", "assets.clips", "more than " + std::to_string(kMaxAssets) + " clips");
            }
            m_assets.AddClip(c.get<std::string>());
        }
    }
}

// The native size of a sprite from its file, which must lie in the sprite folder and pass the SVG check. A
// sprite without a file is drawn as nothing, as before.
Vec2 SceneSources::SpriteSize(const std::string& spriteDir, const std::string& name) {
    std::string path;
    const PathPlace place = ResolveInside(spriteDir, name + ".svg", path);
    if (place == PathPlace::Outside) {
        throw LoadError("", "assets.sprites",
                        "sprite '" + ShownText(name) + "' is not a file in the sprite folder");
    }
    // Not an error, unlike a missing include: the caller still adds the sprite, with a default
    // size.
    if (place == PathPlace::Missing) {
        return {};
    }
    std::string text;
    const std::string shown = "sprites/" + ShownText(name) + ".svg";
    if (ReadStatus status = ReadRegularFile(path, SvgLimits::kMaxBytes, text); status != ReadStatus::Ok) {
        throw LoadError("", "assets.sprites", shown + " " + ReadStatusText(status, SvgLimits::kMaxBytes));
    }
    // The size may be filled in even when the check fails, as when the draw cost is too high, so
    // Ok() must be tested before it is used.
    SvgFacts facts = CheckSvg(text);
    if (!facts.Ok()) {
        throw LoadError("", "assets.sprites", shown + ": " + facts.error);
    }
    return facts.size;
}

} // namespace snow::scene_file
