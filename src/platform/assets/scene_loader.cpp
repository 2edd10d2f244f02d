/*
 * Builds a scene from a JSON file or text and reports a bad one as a failed result with a message.
 * LoadScene reads the file and passes its text to LoadSceneFromText, which checks size and
 * nesting, parses, and runs one Loader. The Loader works in passes: settings, assets, templates
 * and includes, then the objects with their components, then the components' fields, then the
 * scene's requirements, and last the OnLoaded calls. Fields wait because a reference may name an
 * object further down the file; until then m_pending lists the components and m_keep holds the
 * specs they point into.
 */
#include "platform/assets/scene_loader.h"

#include <deque>
#include <utility>

#include "platform/assets/scene_fields.h"
#include "platform/assets/scene_file.h"
#include "platform/assets/scene_sources.h"
#include "platform/assets/scene_templates.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/engine/engine.h"
#include "platform/storage/bounded_read.h"

namespace snow {

namespace {

using namespace scene_file;

// The assets folder's sprites, whose files give the sprites' sizes; none when the engine has no assets folder.
std::string SpriteDir(const EngineConfig& config) {
    // Without the test, an empty assets folder would turn into "/sprites/" at the root of the file
    // system.
    return config.assetsDir.empty() ? std::string() : config.assetsDir + "/sprites/";
}

// A component whose fields are still to be set. It owns nothing; `spec` points into the Loader's
// m_keep.
struct PendingComponent {
    Component* component;
    SceneObject* object;
    const json* spec;
};

// Good for a single load: the object count, the pending list and the kept specs are never reset.
class Loader {
public:
    Loader(Engine& engine, std::string file)
        : m_engine(engine), m_scene(engine.GetScene()), m_file(std::move(file)),
          m_sources(m_file, SpriteDir(engine.Config()), engine.GetAssets(), m_templates),
          m_fields(m_scene, engine.GetAssets()) {}

    // Uses up `doc`, since the object entries are moved out of it. `req` must live as long as the
    // call, because m_only points into it.
    void Load(json& doc, const SceneRequirements& req) {
        m_only = &req.onlyComponentTypes;
        if (!doc.is_object()) {
            throw LoadError("", "", "the scene file must hold a JSON object");
        }
        std::string name = "Scene";
        if (doc.contains("scene")) {
            if (!doc.at("scene").is_string()) {
                throw LoadError("", "scene", "expected a string, got " + TypeName(doc.at("scene")));
            }
            name = doc.at("scene").get<std::string>();
        }
        // The checks above come first so that a document of the wrong shape fails before the
        // assets and settings are cleared.
        m_engine.BeginSceneLoad(name);
        m_engine.GetAssets().Clear();
        m_scene.SetSettings({});
        if (doc.contains("settings")) {
            m_sources.MergeSettings(doc.at("settings"), m_file);
        }
        if (doc.contains("assets")) {
            m_sources.LoadAssets(doc.at("assets"));
        }
        if (doc.contains("templates")) {
            m_templates.Merge(doc.at("templates"), m_file);
        }
        if (doc.contains("include")) {
            if (!doc.at("include").is_array()) {
                throw LoadError("", "include", "must be an array of file names");
            }
            if (doc.at("include").size() > kMaxIncludes) {
                throw LoadError("", "include", "more than " + std::to_string(kMaxIncludes) + " included files");
            }
            for (const auto& inc : doc.at("include")) {
                if (!inc.is_string()) {
                    throw LoadError("", "include", "file names must be strings");
                }
                m_sources.LoadInclude(inc.get<std::string>());
            }
        }
        // Unlike the sections above, "objects" is required, though the array may be empty.
        if (!doc.contains("objects") || !doc.at("objects").is_array()) {
            throw LoadError("", "objects", "the scene needs an array \"objects\"");
        }
        // Paired with EndLoad on success or AbortLoad on failure. The catch takes any exception,
        // so errors from the JSON library also abort the scene before they travel on.
        m_scene.BeginLoad();
        try {
            for (auto& o : doc.at("objects")) {
                std::vector<std::string> chain;
                // The name is tested on the expanded entry, not the raw one. If a kept root has
                // that name, the whole entry is skipped, children included.
                json spec = m_templates.Expand(std::move(o), "", chain);
                // An object kept from the scene before stands in for its namesake: the app has one of it.
                if (spec.contains("name") && spec.at("name").is_string() && KeptRoot(spec.at("name").get<std::string>())) {
                    continue;
                }
                BuildObject(std::move(spec), nullptr, "", chain, 1);
            }
            // By now the whole tree exists, so the order of objects in the file does not matter to
            // references.
            for (auto& p : m_pending) {
                m_fields.Apply(*p.component, *p.object, *p.spec);
            }
            CheckRequirements(m_scene, m_sources.Settings(), req);
        } catch (...) {
            m_scene.AbortLoad();
            throw;
        }
        // Set only after the requirements hold, and before OnLoaded, so components find the new
        // settings there. The table is moved out of m_sources, so CheckRequirements has to run
        // first.
        m_scene.SetSettings(std::move(m_sources.Settings()));
        // A loop of its own, so that OnLoaded sees the other components with their fields set too,
        // not just those earlier in the file.
        for (auto& p : m_pending) {
            p.component->OnLoaded();
        }
        m_scene.EndLoad();
    }

private:
    [[nodiscard]] SceneObject* KeptRoot(const std::string& name) const {
        for (SceneObject* r : m_scene.Roots()) {
            if (r->KeptAcrossSceneLoads() && r->Name() == name) {
                return r;
            }
        }
        return nullptr;
    }

    // `templates` are the ones this object was made from: its children may not use them again. Children move down
    // out of their parent's spec, so a deep file is never copied once per level.
    void BuildObject(json specIn, SceneObject* parent, const std::string& parentPath,
                     const std::vector<std::string>& templates, int depth) {
        // Counts children as well as roots. The 20000th object still passes and the next one
        // throws; likewise level 32 is allowed and level 33 is not.
        if (++m_objects > kMaxObjects) {
            throw LoadError(parentPath, "children",
                            "the scene has more than " + std::to_string(kMaxObjects) + " objects");
        }
        if (depth > kMaxObjectDepth) {
            throw LoadError(parentPath, "children",
                            "objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
        }
        json children;
        const bool hasChildren = specIn.contains("children");
        if (hasChildren) {
            children = std::move(specIn.at("children"));
            specIn.erase("children");
        }
        // Components keep pointers into their spec until the field pass: specs live in a deque that never moves.
        m_keep.push_back(std::move(specIn));
        const json& spec = m_keep.back();
        static const char* kKeys[] = {"name",  "tag",  "active",     "keep",     "position", "rotation",
                                      "scale", "size", "components", "children", "comment"};
        if (!spec.contains("name") || !spec.at("name").is_string()) {
            throw LoadError(parentPath, "name", "every object needs a string \"name\"");
        }
        std::string name = spec.at("name").get<std::string>();
        // Tested before the name goes into the path, which is copied into the paths of all
        // descendants.
        if (name.size() > kMaxNameBytes) {
            throw LoadError(parentPath + "/" + ShownText(name), "name",
                            "longer than " + std::to_string(kMaxNameBytes) + " bytes");
        }
        // A root's path is its bare name; a child Title of Root becomes "Root/Title".
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // A misspelt key fails the load here instead of being ignored, and does so before the
        // object is created.
        for (auto it = spec.begin(); it != spec.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys) {
                known = known || it.key() == k;
            }
            if (!known) {
                throw LoadError(path, it.key(), "unknown object key");
            }
        }
        // From here on a throw leaves a half-built object in the scene; the catch in Load answers
        // that with AbortLoad.
        SceneObject* o = m_scene.CreateObject(name, parent);
        if (spec.contains("tag")) {
            if (!spec.at("tag").is_string()) {
                throw LoadError(path, "tag", "expected a string, got " + TypeName(spec.at("tag")));
            }
            o->SetTag(spec.at("tag").get<std::string>());
        }
        if (spec.contains("active")) {
            if (!spec.at("active").is_boolean()) {
                throw LoadError(path, "active", "expected a boolean, got " + TypeName(spec.at("active")));
            }
            o->SetActive(spec.at("active").get<bool>());
        }
        if (spec.contains("keep")) {
            if (!spec.at("keep").is_boolean()) {
                throw LoadError(path, "keep", "expected a boolean, got " + TypeName(spec.at("keep")));
            }
            if (spec.at("keep").get<bool>()) {
                o->KeepAcrossSceneLoads();
            }
        }
        if (spec.contains("position")) {
            o->SetLocalPosition(ReadVec3(spec.at("position"), path, "position", {}));
        }
        if (spec.contains("rotation")) {
            o->SetLocalEuler(ReadVec3(spec.at("rotation"), path, "rotation", {}));
        }
        if (spec.contains("scale")) {
            // The fallback keeps z at 1 for a flat scale: [2, 3] gives 2, 3, 1, while a lone 2
            // scales all three axes.
            o->SetLocalScale(ReadVec3(spec.at("scale"), path, "scale", {1, 1, 1}));
        }
        if (spec.contains("size")) {
            // Read as a vector whose z is dropped, so a lone number gives a square.
            Vec3 s = ReadVec3(spec.at("size"), path, "size", {});
            o->SetSize({s.x, s.y});
        }
        if (spec.contains("components")) {
            if (!spec.at("components").is_array()) {
                throw LoadError(path, "components", "expected an array");
            }
            for (const auto& c : spec.at("components")) {
                if (!c.is_object() || !c.contains("type") || !c.at("type").is_string()) {
                    throw LoadError(path, "components", "every component needs a string \"type\"");
                }
                std::string type = c.at("type").get<std::string>();
                const ComponentType* t = ComponentRegistry::Get().Find(type);
                if (!t) {
                    throw LoadError(path, "type", "unknown component type '" + type + "'");
                }
                // An empty list allows any registered type.
                if (m_only && !m_only->empty() && std::find(m_only->begin(), m_only->end(), type) == m_only->end()) {
                    throw LoadError(path, "type", "a component of type '" + type + "' has no place in this scene");
                }
                Component* comp = o->Attach(t->create());
                // `c` lies inside the spec stored in m_keep, not in the local `specIn`, so its
                // address still holds in the field pass.
                m_pending.push_back({comp, o, &c});
            }
        }
        if (hasChildren) {
            if (!children.is_array()) {
                throw LoadError(path, "children", "expected an array");
            }
            // Bars this object's templates while its children are expanded, and LeaveChildrenOf
            // lifts that for its siblings. A throw in between skips the second call, which does
            // not matter because the Loader is then discarded.
            m_templates.EnterChildrenOf(templates);
            for (auto& child : children) {
                // Expand gets a fresh chain for each child, and the child passes it on as the bar
                // for its own children.
                std::vector<std::string> chain;
                json childSpec = m_templates.Expand(std::move(child), path, chain);
                BuildObject(std::move(childSpec), o, path, chain, depth + 1);
            }
            m_templates.LeaveChildrenOf(templates);
        }
    }

    Engine& m_engine;
    Scene& m_scene;
    std::string m_file;
    const std::vector<std::string>* m_only = nullptr; ///< the only component types allowed; empty: any
    // Members are initialised in the order declared here, and m_sources is given m_file and
    // m_templates, so both must stay above it.
    SceneTemplates m_templates;
    SceneSources m_sources;
    SceneFields m_fields;
    size_t m_objects = 0;
    std::vector<PendingComponent> m_pending;
    std::deque<json> m_keep;
};

} // namespace

// The size and depth tests run on the raw text, so an oversized or deeply nested file is turned
// away before the parser spends memory or stack on it.
SceneLoadResult LoadSceneFromText(Engine& engine, std::string_view text, const std::string& fileName,
                                  const SceneRequirements& requirements) {
    if (text.size() > kMaxFileBytes) {
        return {false, fileName + ": larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB"};
    }
    if (JsonDepth(text) > kMaxJsonDepth) {
        return {false,
                fileName + ": nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    // The `false` turns the parser's exceptions off; bad input comes back as a discarded value.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        return {false, fileName + ": not valid JSON"};
    }
    try {
        Loader loader(engine, fileName);
        loader.Load(doc, requirements);
    } catch (const LoadError& e) {
        // Builds messages such as "file: object 'Root/Title', field 'name': reason", leaving out
        // the object or field when the error has none.
        std::string where = fileName;
        if (!e.objectPath.empty()) {
            where += ": object '" + ShownText(e.objectPath) + "'";
        }
        if (!e.fieldName.empty()) {
            where += ", field '" + ShownText(e.fieldName) + "'";
        }
        return {false, where + ": " + ShownText(e.what(), kShownMessageBytes)};
    } catch (const json::exception& e) {
        return {false, fileName + ": " + ShownText(e.what(), kShownMessageBytes)};
    }
    return {};
}

// The path doubles as the file name in error messages. A missing file and an unreadable one give
// the same text.
SceneLoadResult LoadScene(Engine& engine, const std::string& path, const SceneRequirements& requirements) {
    std::string text;
    if (ReadStatus status = ReadRegularFile(path, kMaxFileBytes, text); status != ReadStatus::Ok) {
        return {false, path + ": " +
                           (status == ReadStatus::Missing || status == ReadStatus::Unreadable
                                ? std::string("cannot be read")
                                : ReadStatusText(status, kMaxFileBytes))};
    }
    return LoadSceneFromText(engine, text, path, requirements);
}

} // namespace snow
