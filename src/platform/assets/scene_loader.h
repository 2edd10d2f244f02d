#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snow {

class Engine;

/// What a scene must hold besides being well-formed: objects with these tags, components of these types and
/// non-empty settings of these names.
struct SceneRequirements {
    std::vector<std::string> tags;
    std::vector<std::string> componentTypes;
    std::vector<std::string> settings;
};

struct SceneLoadResult {
    bool ok = true;
    std::string error; ///< one line naming the file, the object path and the field
};

/// Loads a scene file into the engine's scene, replacing what it held. Objects kept across loads stay, and a
/// top-level object of the file that has the name of a kept one is not built again.
/// The file is checked in full before any step runs: an unknown component type or field, a value of the wrong
/// type, a dangling reference, an unknown asset or a missing required object fails the load with one message.
///
/// Format (JSON): {"scene": name, "settings": {name: text}, "assets": {"sprites": [...], "clips": [...]},
/// "templates": {name: object}, "include": [file...], "objects": [object...]}. An included file (relative to the
/// scene file) adds "settings", "assets" and "templates"; a setting or template named twice fails the load. An
/// object: {"name", "tag", "active", "keep", "position", "rotation", "scale", "size",
/// "components": [{"type": T, field: value...}], "children": [object...]}, or {"template": name, "params": {...}}
/// plus any of the object keys, which override the template's. In a template, a string "$p" is replaced by the
/// value of param p and "${p}" inside a string by its text. References are object paths: absolute from the top
/// level ("Root/Run/Boat"), or relative to the object holding the field ("./Child", "../Sibling").
SceneLoadResult LoadScene(Engine& engine, const std::string& path, const SceneRequirements& requirements = {});
/// The same, from text; `fileName` names the source in messages.
SceneLoadResult LoadSceneFromText(Engine& engine, std::string_view text, const std::string& fileName,
                                  const SceneRequirements& requirements = {});

} // namespace snow
