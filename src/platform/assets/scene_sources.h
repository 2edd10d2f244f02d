#pragma once

#include <string>
#include <utility>

#include "platform/assets/scene_file.h"
#include "platform/assets/scene_templates.h"
#include "platform/scene/scene.h"

namespace snow {
class AssetTable;
}

namespace snow::scene_file {

/// What a scene file holds besides its objects: settings, assets and templates, from the file itself and from the
/// files it includes. An included file and a sprite's file are read only from inside their folder (the scene's, the
/// sprite folder), whatever links or ".." their names hold.
class SceneSources {
public:
    /// `file` names the scene file (its folder holds the includes); `spriteDir` is empty when sizes are not read.
    SceneSources(std::string file, std::string spriteDir, AssetTable& assets, SceneTemplates& templates)
        : m_file(std::move(file)), m_spriteDir(std::move(spriteDir)), m_assets(assets), m_templates(templates) {}

    void MergeSettings(const json& settings, const std::string& from);
    void LoadAssets(const json& assets);
    void LoadInclude(const std::string& name);
    [[nodiscard]] Scene::SettingsTable& Settings() { return m_settings; }

private:
    static Vec2 SpriteSize(const std::string& spriteDir, const std::string& name);

    std::string m_file;
    std::string m_spriteDir;
    AssetTable& m_assets;
    SceneTemplates& m_templates;
    Scene::SettingsTable m_settings;
};

} // namespace snow::scene_file
