#pragma once

#include <string>

#include "platform/assets/scene_file.h"
#include "platform/assets/scene_loader.h"
#include "platform/scene/field_util.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace snow {
class AssetTable;
}

namespace snow::scene_file {

/// Sets a component's fields from its entry in the scene file, once every object is built: each value is checked
/// against the field's type, and every reference (an object, a component on it, a sprite, a clip, a click binding's
/// handler) must name something that is there.
class SceneFields {
public:
    SceneFields(Scene& scene, const AssetTable& assets) : m_scene(scene), m_assets(assets) {}

    /// Every key of `spec` but "type" and "comment" must be a field of `component`.
    void Apply(Component& component, SceneObject& object, const json& spec);

private:
    void SetValue(const FieldValue& field, const json& v, SceneObject* owner, const std::string& path,
                  const std::string& fieldName);
    SceneObject* ResolvePath(SceneObject* from, const std::string& ref);
    SceneObject* ReadRef(const json& v, SceneObject* owner, const std::string& path, const std::string& fieldName);
    ClickBinding ReadBinding(const json& v, SceneObject* owner, const std::string& path, const std::string& fieldName);

    Scene& m_scene;
    const AssetTable& m_assets;
};

/// The load fails unless the built scene (with the objects kept from before) holds what `req` asks for.
void CheckRequirements(Scene& scene, const Scene::SettingsTable& settings, const SceneRequirements& req);

} // namespace snow::scene_file
