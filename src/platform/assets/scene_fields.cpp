/*
 * Writes the values of a component's JSON entry into the component's own members. Apply matches
 * keys with the fields the component reports, and SetValue converts a value by its field's type,
 * calling itself for list elements. Object paths go through ReadRef to ResolvePath, and click
 * bindings through ReadBinding. References are looked up in the scene as it stands, so the objects
 * and components they name must be built before Apply runs. A bad value throws LoadError with the
 * object's path and the field; fields written before it keep their new values, so the caller has
 * to abandon the load.
 */
#include "platform/assets/scene_fields.h"

#include <variant>

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"

namespace snow::scene_file {

// Fields that the spec does not mention keep the value the component was created with.
void SceneFields::Apply(Component& component, SceneObject& object, const json& spec) {
    std::vector<FieldEntry> fields;
    CollectFields(component, fields);
    std::string path = object.Path();
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        // The loader has already used "type" to choose the component, and "comment" is a note
        // inside the file, so neither is looked up as a field.
        if (it.key() == "type" || it.key() == "comment") {
            continue;
        }
        const FieldEntry* entry = nullptr;
        for (const auto& f : fields) {
            if (f.name == it.key()) {
                entry = &f;
                break;
            }
        }
        if (!entry) {
            throw LoadError(path, it.key(),
                            "unknown field of " + std::string(component.TypeName()));
        }
        // The type name goes in front of the key, so an error reads "Type.key" and tells apart
        // components on the same object.
        SetValue(entry->value, it.value(), &object, path, std::string(component.TypeName()) + "." + it.key());
    }
}

// Only a leading "." or ".." makes a path relative to `from`; anything else, even a bare child
// name, is looked up by the scene. From Root/Button, "../Panel/Title" steps to Root, then Panel,
// then Title. A step that finds nothing ends the walk, and null is returned.
SceneObject* SceneFields::ResolvePath(SceneObject* from, const std::string& ref) {
    if (ref == "." || ref == ".." || ref.rfind("./", 0) == 0 || ref.rfind("../", 0) == 0) {
        SceneObject* cur = from;
        std::string_view rest = ref;
        while (!rest.empty() && cur) {
            size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            // The last part has no slash after it. npos must be handled apart, because npos + 1
            // wraps to 0 and `rest` would never get shorter.
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            if (part == ".") {
                continue;
            }
            if (part == "..") {
                cur = cur->Parent();
            } else {
                cur = cur->FindChild(part);
            }
        }
        return cur;
    }
    return m_scene.FindPath(ref);
}

// The alternatives hold pointers into the component, so assigning through them sets the member
// itself. The chain below has no final else: a new alternative of FieldValue compiles without a
// branch, and its value would be ignored, so add one here along with it.
void SceneFields::SetValue(const FieldValue& field, const json& v, SceneObject* owner, const std::string& path,
              const std::string& fieldName) {
    // Throws, so the code after a call to it runs only for a value of the right kind.
    auto wrong = [&](const char* expected) {
        throw LoadError(path, fieldName, std::string("expected ") + expected + ", got " + TypeName(v));
    };
    std::visit(
        [&](auto f) {
            using T = decltype(f);
            if constexpr (std::is_same_v<T, bool*>) {
                if (!v.is_boolean()) {
                    wrong("a boolean");
                }
                *f = v.get<bool>();
            } else if constexpr (std::is_same_v<T, int32_t*>) {
                if (!v.is_number_integer()) {
                    wrong("an integer");
                }
                // Checked before the read because get<int32_t>() converts without a range check;
                // 3000000000 is an integer but exceeds 2147483647.
                if (!FitsInt32(v)) {
                    throw LoadError(path, fieldName, v.dump() + " does not fit in a 32-bit integer");
                }
                *f = v.get<int32_t>();
            } else if constexpr (std::is_same_v<T, float*>) {
                if (!v.is_number()) {
                    wrong("a number");
                }
                *f = v.get<float>();
            } else if constexpr (std::is_same_v<T, std::string*>) {
                if (!v.is_string()) {
                    wrong("a string");
                }
                *f = v.get<std::string>();
            } else if constexpr (std::is_same_v<T, Vec2*>) {
                // The z of a three-number array is dropped, and a lone number 2 gives {2, 2}. The
                // field name carries the type prefix here, so it never equals the plain "rotation"
                // that ReadVec3 treats specially.
                Vec3 p = ReadVec3(v, path, fieldName.c_str(), {});
                *f = {p.x, p.y};
            } else if constexpr (std::is_same_v<T, Vec3*>) {
                *f = ReadVec3(v, path, fieldName.c_str(), {});
            } else if constexpr (std::is_same_v<T, Color*>) {
                *f = ReadColor(v, path, fieldName);
            } else if constexpr (std::is_same_v<T, EnumField>) {
                // An enum is given by name or by its index in the list of names; with three names,
                // the integers 0, 1 and 2 are accepted.
                if (v.is_string()) {
                    int i = f.info->Find(v.get<std::string>());
                    if (i < 0) {
                        throw LoadError(path, fieldName,
                                        "'" + v.get<std::string>() + "' is not a " + std::string(f.info->typeName));
                    }
                    *f.value = i;
                } else if (v.is_number_integer()) {
                    if (!FitsInt32(v) || v.get<int64_t>() < 0 || v.get<size_t>() >= f.info->names.size()) {
                        throw LoadError(path, fieldName, v.dump() + " is not a " + std::string(f.info->typeName));
                    }
                    *f.value = v.get<int32_t>();
                } else {
                    wrong("a name or an integer");
                }
            } else if constexpr (std::is_same_v<T, ObjectRef*>) {
                // Null is refused here, unlike for a component reference below, because ReadRef
                // takes only strings.
                f->SetId(ReadRef(v, owner, path, fieldName)->Id());
            } else if constexpr (std::is_same_v<T, RefField>) {
                if (v.is_null()) {
                    f.ref->Clear();
                    return;
                }
                SceneObject* target = ReadRef(v, owner, path, fieldName);
                // The path names an object, but the field wants a component on it. The first one
                // the field's type accepts is taken, so their order on the object decides when
                // several would fit.
                for (const auto& c : target->Components()) {
                    if (f.type->accepts(c.get())) {
                        f.ref->SetFrom(c.get());
                        return;
                    }
                }
                throw LoadError(path, fieldName,
                                "'" + v.get<std::string>() + "' has no " + std::string(f.type->typeName));
            } else if constexpr (std::is_same_v<T, Sprite*>) {
                // An explicit null empties the field, while a name that is not found fails the
                // load; a misspelt sprite therefore cannot pass for an intended blank. Clips
                // follow the same rule.
                if (v.is_null()) {
                    *f = {};
                    return;
                }
                if (!v.is_string()) {
                    wrong("a sprite name");
                }
                Sprite s = m_assets.FindSprite(v.get<std::string>());
                if (s.IsNone()) {
                    throw LoadError(path, fieldName, "unknown sprite '" + v.get<std::string>() + "'");
                }
                *f = s;
            } else if constexpr (std::is_same_v<T, AudioClip*>) {
                if (v.is_null()) {
                    *f = {};
                    return;
                }
                if (!v.is_string()) {
                    wrong("a clip name");
                }
                AudioClip c = m_assets.FindClip(v.get<std::string>());
                if (c.IsNone()) {
                    throw LoadError(path, fieldName, "unknown clip '" + v.get<std::string>() + "'");
                }
                *f = c;
            } else if constexpr (std::is_same_v<T, ListField>) {
                if (!v.is_array()) {
                    wrong("an array");
                }
                // The array replaces the list's length as well as its contents. Resizing comes
                // first so that there is an element for each index to write to; an error then
                // names the place, as in "Type.key[2]".
                f.ops->resize(f.list, v.size());
                for (size_t i = 0; i < v.size(); ++i) {
                    SetValue(f.ops->element(f.list, i), v[i], owner, path,
                             fieldName + "[" + std::to_string(i) + "]");
                }
            } else if constexpr (std::is_same_v<T, std::vector<ClickBinding>*>) {
                if (!v.is_array()) {
                    wrong("an array of bindings");
                }
                // Bindings from the file replace those the component already had; they are not
                // added to them.
                f->clear();
                for (size_t i = 0; i < v.size(); ++i) {
                    f->push_back(ReadBinding(v[i], owner, path, fieldName + "[" + std::to_string(i) + "]"));
                }
            } else if constexpr (std::is_same_v<T, DumpOnlyField>) {
                throw LoadError(path, fieldName, "this field is runtime state and cannot be set");
            }
        },
        field);
}

// Never returns null: a value that is not a string or a path that leads nowhere throws, so callers
// use the result without a check.
SceneObject* SceneFields::ReadRef(const json& v, SceneObject* owner, const std::string& path, const std::string& fieldName) {
    if (!v.is_string()) {
        throw LoadError(path, fieldName, "expected an object path, got " + TypeName(v));
    }
    SceneObject* target = ResolvePath(owner, v.get<std::string>());
    if (!target) {
        throw LoadError(path, fieldName, "dangling reference '" + v.get<std::string>() + "'");
    }
    return target;
}

// "target" and "handler" are required, "component" and "arg" are optional. The handler is looked
// up now, so a misspelt name fails the load instead of a later click.
ClickBinding SceneFields::ReadBinding(const json& v, SceneObject* owner, const std::string& path, const std::string& fieldName) {
    if (!v.is_object() || !v.contains("target") || !v.contains("handler") || !v.at("handler").is_string()) {
        throw LoadError(path, fieldName, "a binding needs \"target\" and \"handler\"");
    }
    ClickBinding b;
    SceneObject* target = ReadRef(v.at("target"), owner, path, fieldName + ".target");
    b.target = target;
    b.handler = v.at("handler").get<std::string>();
    if (v.contains("component")) {
        if (!v.at("component").is_string()) {
            throw LoadError(path, fieldName + ".component",
                            "expected a component type name, got " + TypeName(v.at("component")));
        }
        b.component = v.at("component").get<std::string>();
    }
    const HandlerInfo* found = nullptr;
    // With "component" given, only components of exactly that type name are searched; without it,
    // the first component that has the handler wins.
    for (const auto& c : target->Components()) {
        if (!b.component.empty() && c->TypeName() != b.component) {
            continue;
        }
        if ((found = FindHandler(*c, b.handler)) != nullptr) {
            break;
        }
    }
    if (!found) {
        throw LoadError(path, fieldName, "no handler '" + b.handler + "' on '" + target->Path() + "'");
    }
    if (v.contains("arg")) {
        const json& a = v.at("arg");
        b.hasArg = true;
        // The argument is stored as one 32-bit integer: true becomes 1, false 0, and an enum name
        // its index, provided the handler found above takes an enum. Anything else, such as 1.5 or
        // an integer out of range, ends in the error.
        if (a.is_number_integer() && FitsInt32(a)) {
            b.arg = a.get<int32_t>();
        } else if (a.is_boolean()) {
            b.arg = a.get<bool>() ? 1 : 0;
        } else if (a.is_string() && found->enumInfo && found->enumInfo->Find(a.get<std::string>()) >= 0) {
            b.arg = found->enumInfo->Find(a.get<std::string>());
        } else {
            throw LoadError(path, fieldName + ".arg", "unusable argument " + a.dump());
        }
    }
    return b;
}

// Checks settings, then tags, then component types, and throws at the first gap. The object path
// in the error stays empty because no single object is to blame.
void CheckRequirements(Scene& scene, const Scene::SettingsTable& settings, const SceneRequirements& req) {
    for (const auto& key : req.settings) {
        // A setting that is present but empty counts as missing.
        if (settings.find(key) == settings.end() || settings.find(key)->second.empty()) {
            throw LoadError("", "settings." + key, "the scene needs the setting \"" + key + "\"");
        }
    }
    for (const auto& tag : req.tags) {
        bool found = false;
        // The walk does not stop at a match, so `found` is carried along to keep a later object
        // from resetting it.
        scene.ForEach([&](SceneObject* o) { found = found || o->Tag() == tag; });
        if (!found) {
            throw LoadError("", "tag", "the scene needs an object tagged \"" + tag + "\"");
        }
    }
    for (const auto& type : req.componentTypes) {
        // Kept objects count: they stand in for their namesakes of the file.
        bool found = false;
        scene.ForEach([&](SceneObject* o) {
            for (const auto& c : o->Components()) {
                found = found || c->TypeName() == type;
            }
        });
        if (!found) {
            throw LoadError("", type, "the scene needs a " + type);
        }
    }
}

} // namespace snow::scene_file
