#include "platform/assets/scene_loader.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/assets/confined_path.h"
#include "platform/assets/svg_check.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/engine/engine.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/field_util.h"
#include "platform/storage/bounded_read.h"

namespace snow {

using nlohmann::json;

namespace {

struct LoadError : std::runtime_error {
    LoadError(const std::string& object, const std::string& field, const std::string& message)
        : std::runtime_error(message), objectPath(object), fieldName(field) {}
    std::string objectPath;
    std::string fieldName;
};

struct PendingComponent {
    Component* component;
    SceneObject* object;
    const json* spec;
};

bool FitsInt32(const json& v) {
    if (v.is_number_unsigned()) {
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    }
    const auto n = v.get<int64_t>();
    return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

// Settings are a handful of account identifiers and links; these bounds only stop a broken or hostile file from
// making the table a memory sink.
constexpr size_t kMaxSettings = 256;
constexpr size_t kMaxSettingKeyBytes = 128;
// Longer links are not reliably opened by browsers and store apps.
constexpr size_t kMaxSettingValueBytes = 2048;

// Bounds of a scene. The game's own stays far below each; past them a file is broken or hostile, and building it
// would exhaust the stack, the memory or the player's patience.
constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr size_t kMaxIncludes = 64;
constexpr int kMaxJsonDepth = 64;
constexpr int kMaxObjectDepth = 32;
constexpr size_t kMaxObjects = 20000;
constexpr size_t kMaxAssets = 4096;
constexpr size_t kMaxNameBytes = 256;
constexpr int kMaxTemplateChain = 8;
/// What templates may add to a scene, in JSON values plus string bytes: a template copied at every use or a
/// parameter passed down and doubled at every level grows a small file exponentially.
constexpr size_t kMaxExpandedWeight = 8 * 1024 * 1024;
constexpr size_t kMaxStringBytes = 64 * 1024;
constexpr size_t kShownMessageBytes = 400;

// The deepest nesting of arrays and objects in a JSON text, found before parsing so that the parse and every
// walk over the result stay shallow.
int JsonDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The size of a JSON value in values plus string bytes, and its depth below it, without recursion.
size_t Weight(const json& root, int& depth) {
    size_t weight = 0;
    depth = 0;
    std::vector<std::pair<const json*, int>> todo{{&root, 1}};
    while (!todo.empty()) {
        auto [v, level] = todo.back();
        todo.pop_back();
        depth = std::max(depth, level);
        ++weight;
        if (v->is_string()) {
            weight += v->get_ref<const std::string&>().size();
        } else if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) {
                weight += it.key().size();
                todo.push_back({&it.value(), level + 1});
            }
        } else if (v->is_array()) {
            for (const auto& e : *v) {
                todo.push_back({&e, level + 1});
            }
        }
    }
    return weight;
}

std::string TypeName(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

class Loader {
public:
    Loader(Engine& engine, std::string file) : m_engine(engine), m_scene(engine.GetScene()), m_file(std::move(file)) {}

    void Load(json& doc, const SceneRequirements& req) {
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
        m_engine.BeginSceneLoad(name);
        m_engine.GetAssets().Clear();
        m_scene.SetSettings({});
        if (doc.contains("settings")) {
            MergeSettings(doc.at("settings"), m_file);
        }
        if (doc.contains("assets")) {
            LoadAssets(doc.at("assets"));
        }
        if (doc.contains("templates")) {
            MergeTemplates(doc.at("templates"), m_file);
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
                LoadInclude(inc.get<std::string>());
            }
        }
        if (!doc.contains("objects") || !doc.at("objects").is_array()) {
            throw LoadError("", "objects", "the scene needs an array \"objects\"");
        }
        m_scene.BeginLoad();
        try {
            for (auto& o : doc.at("objects")) {
                std::vector<std::string> chain;
                json spec = Expand(std::move(o), "", chain);
                // An object kept from the scene before stands in for its namesake: the app has one of it.
                if (spec.contains("name") && spec.at("name").is_string() && KeptRoot(spec.at("name").get<std::string>())) {
                    continue;
                }
                BuildObject(std::move(spec), nullptr, "", chain, 1);
            }
            for (auto& p : m_pending) {
                ApplyFields(p);
            }
            CheckRequirements(req);
        } catch (...) {
            m_scene.AbortLoad();
            throw;
        }
        m_scene.SetSettings(std::move(m_settings));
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

    void MergeTemplates(const json& templates, const std::string& from) {
        if (!templates.is_object()) {
            throw LoadError("", "templates", "must be an object of named objects (in " + from + ")");
        }
        for (auto it = templates.begin(); it != templates.end(); ++it) {
            if (m_templates.contains(it.key())) {
                throw LoadError("", "templates", "template '" + it.key() + "' is defined twice (again in " + from + ")");
            }
            int depth = 0;
            m_templateWeights[it.key()] = Weight(it.value(), depth);
            m_templates[it.key()] = it.value();
        }
    }

    void MergeSettings(const json& settings, const std::string& from) {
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
            if (m_settings.contains(key)) {
                throw LoadError("", field, "is set twice (again in " + from + ")");
            }
            if (m_settings.size() == kMaxSettings) {
                throw LoadError("", "settings", "more than " + std::to_string(kMaxSettings) + " settings" + in);
            }
            m_settings.emplace(key, it.value().get<std::string>());
        }
    }

    // An included file adds assets and templates; its name is relative to the scene file's folder, and it must lie
    // inside that folder.
    void LoadInclude(const std::string& name) {
        const size_t slash = m_file.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : m_file.substr(0, slash + 1);
        std::string path;
        if (ResolveInside(dir, name, path) != PathPlace::Inside) {
            throw LoadError("", "include", "'" + ShownText(name) + "' is not a file in the scene's folder");
        }
        std::string text;
        if (ReadStatus status = ReadRegularFile(path, kMaxFileBytes, text); status != ReadStatus::Ok) {
            throw LoadError("", "include", "'" + ShownText(name) + "' " + ReadStatusText(status, kMaxFileBytes));
        }
        if (JsonDepth(text) > kMaxJsonDepth) {
            throw LoadError("", "include",
                            "'" + ShownText(name) + "' nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        json inc = json::parse(text, nullptr, false);
        if (inc.is_discarded() || !inc.is_object()) {
            throw LoadError("", "include", "'" + ShownText(name) + "' is not a JSON object");
        }
        path = name;
        if (inc.contains("settings")) {
            MergeSettings(inc.at("settings"), path);
        }
        if (inc.contains("assets")) {
            LoadAssets(inc.at("assets"));
        }
        if (inc.contains("templates")) {
            MergeTemplates(inc.at("templates"), path);
        }
    }

    void LoadAssets(const json& assets) {
        const std::string spriteDir = m_engine.Config().assetsDir.empty()
                                          ? std::string()
                                          : m_engine.Config().assetsDir + "/sprites/";
        if (!assets.is_object()) {
            throw LoadError("", "assets", "expected an object, got " + TypeName(assets));
        }
        if (assets.contains("sprites")) {
            for (const auto& s : assets.at("sprites")) {
                if (!s.is_string()) {
                    throw LoadError("", "assets.sprites", "sprite names must be strings, got " + TypeName(s));
                }
                if (m_engine.GetAssets().Sprites().size() >= kMaxAssets) {
                    throw LoadError("", "assets.sprites", "more than " + std::to_string(kMaxAssets) + " sprites");
                }
                const std::string& name = s.get_ref<const std::string&>();
                m_engine.GetAssets().AddSprite(name, spriteDir.empty() ? Vec2{} : SpriteSize(spriteDir, name));
            }
        }
        if (assets.contains("spritesOnFirstUse")) {
            for (const auto& s : assets.at("spritesOnFirstUse")) {
                const Sprite sprite = s.is_string() ? m_engine.GetAssets().FindSprite(s.get<std::string>()) : Sprite{};
                if (sprite.IsNone()) {
                    throw LoadError("", "assets.spritesOnFirstUse",
                                    "names a sprite that is not declared: " + (s.is_string() ? s.get<std::string>()
                                                                                             : TypeName(s)));
                }
                m_engine.GetAssets().SetLoadOnFirstUse(sprite);
            }
        }
        if (assets.contains("clips")) {
            for (const auto& c : assets.at("clips")) {
                if (!c.is_string()) {
                    throw LoadError("", "assets.clips", "clip names must be strings, got " + TypeName(c));
                }
                if (m_engine.GetAssets().Clips().size() >= kMaxAssets) {
                    throw LoadError("", "assets.clips", "more than " + std::to_string(kMaxAssets) + " clips");
                }
                m_engine.GetAssets().AddClip(c.get<std::string>());
            }
        }
    }

    // The native size of a sprite from its file, which must lie in the sprite folder and pass the SVG check. A
    // sprite without a file is drawn as nothing, as before.
    static Vec2 SpriteSize(const std::string& spriteDir, const std::string& name) {
        std::string path;
        const PathPlace place = ResolveInside(spriteDir, name + ".svg", path);
        if (place == PathPlace::Outside) {
            throw LoadError("", "assets.sprites",
                            "sprite '" + ShownText(name) + "' is not a file in the sprite folder");
        }
        if (place == PathPlace::Missing) {
            return {};
        }
        std::string text;
        const std::string shown = "sprites/" + ShownText(name) + ".svg";
        if (ReadStatus status = ReadRegularFile(path, SvgLimits::kMaxBytes, text); status != ReadStatus::Ok) {
            throw LoadError("", "assets.sprites", shown + " " + ReadStatusText(status, SvgLimits::kMaxBytes));
        }
        SvgFacts facts = CheckSvg(text);
        if (!facts.Ok()) {
            throw LoadError("", "assets.sprites", shown + ": " + facts.error);
        }
        return facts.size;
    }

    void Charge(size_t weight, const std::string& path) {
        m_weight += weight;
        if (m_weight > kMaxExpandedWeight) {
            throw LoadError(path, "template",
                            "templates expand the scene beyond " + std::to_string(kMaxExpandedWeight / (1024 * 1024)) +
                                " M values and bytes");
        }
    }

    using TextParams = std::vector<std::pair<std::string, std::string>>;

    void Substitute(json& v, const json& params, const TextParams& texts, const std::string& path) {
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if (s.size() > 1 && s[0] == '$' && s[1] != '{' && params.contains(s.substr(1))) {
                const json& value = params.at(s.substr(1));
                int depth = 0;
                Charge(Weight(value, depth), path);
                if (depth > kMaxJsonDepth) {
                    throw LoadError(path, "params", "parameters nest deeper than " + std::to_string(kMaxJsonDepth));
                }
                v = value;
                return;
            }
            if (s.find("${") == std::string::npos) {
                return;
            }
            std::string out = s;
            for (const auto& [key, text] : texts) {
                for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + text.size())) {
                    out.replace(at, key.size(), text);
                    if (out.size() > kMaxStringBytes) {
                        throw LoadError(path, "params",
                                        "a substituted text grows beyond " + std::to_string(kMaxStringBytes / 1024) +
                                            " KiB");
                    }
                }
            }
            if (out != s) {
                Charge(out.size(), path);
                v = std::move(out);
            }
        } else if (v.is_array() || v.is_object()) {
            for (auto& e : v) {
                Substitute(e, params, texts, path);
            }
        }
    }

    // Replaces a template reference by the template's copy, its parameters substituted and the reference's own
    // keys on top; `chain` collects the templates used, so that one that contains itself is caught.
    json Expand(json o, const std::string& parentPath, std::vector<std::string>& chain) {
        if (!o.is_object()) {
            throw LoadError(parentPath, "", "an object entry must be a JSON object, got " + TypeName(o));
        }
        while (o.contains("template")) {
            const bool named = o.contains("name") && o.at("name").is_string();
            const std::string shown = named ? ShownText(o.at("name").get_ref<const std::string&>()) : "?";
            const std::string here = parentPath.empty() ? shown : parentPath + "/" + shown;
            if (static_cast<int>(chain.size()) >= kMaxTemplateChain) {
                throw LoadError(parentPath, "template", "templates nest too deeply");
            }
            std::string name = o.at("template").is_string() ? o.at("template").get<std::string>() : "";
            if (!m_templates.contains(name)) {
                throw LoadError(here, "template", "unknown template '" + ShownText(name) + "'");
            }
            const bool cycle = std::find(chain.begin(), chain.end(), name) != chain.end() ||
                               std::find(m_active.begin(), m_active.end(), name) != m_active.end();
            if (cycle) {
                throw LoadError(here, "template", "template '" + ShownText(name) + "' contains itself");
            }
            chain.push_back(name);
            Charge(m_templateWeights.at(name), here);
            json expanded = m_templates.at(name);
            if (o.contains("params")) {
                const json& params = o.at("params");
                if (!params.is_object()) {
                    throw LoadError(here, "params", "expected an object, got " + TypeName(params));
                }
                TextParams texts;
                for (auto it = params.begin(); it != params.end(); ++it) {
                    texts.emplace_back("${" + it.key() + "}",
                                       it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
                }
                Substitute(expanded, params, texts, here);
            }
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.key() == "template" || it.key() == "params") {
                    continue;
                }
                if (it.key() == "components" || it.key() == "children") {
                    for (auto& extra : it.value()) {
                        expanded[it.key()].push_back(std::move(extra));
                    }
                } else {
                    expanded[it.key()] = std::move(it.value());
                }
            }
            if (!expanded.is_object()) {
                throw LoadError(here, "template", "template '" + ShownText(name) + "' is not an object");
            }
            o = std::move(expanded);
        }
        return o;
    }

    static Vec3 ReadVec3(const json& v, const std::string& path, const char* field, Vec3 fallback) {
        if (v.is_number()) {
            float f = v.get<float>();
            return std::string_view(field) == "rotation" ? Vec3{0, 0, f} : Vec3{f, f, f};
        }
        if (!v.is_array() || v.size() < 2 || v.size() > 3) {
            throw LoadError(path, field, std::string("expected [x, y] or [x, y, z], got ") + TypeName(v));
        }
        for (const auto& e : v) {
            if (!e.is_number()) {
                throw LoadError(path, field, "expected numbers");
            }
        }
        return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : fallback.z};
    }

    // `templates` are the ones this object was made from: its children may not use them again. Children move down
    // out of their parent's spec, so a deep file is never copied once per level.
    void BuildObject(json specIn, SceneObject* parent, const std::string& parentPath,
                     const std::vector<std::string>& templates, int depth) {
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
        if (name.size() > kMaxNameBytes) {
            throw LoadError(parentPath + "/" + ShownText(name), "name",
                            "longer than " + std::to_string(kMaxNameBytes) + " bytes");
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        for (auto it = spec.begin(); it != spec.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys) {
                known = known || it.key() == k;
            }
            if (!known) {
                throw LoadError(path, it.key(), "unknown object key");
            }
        }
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
            o->SetLocalScale(ReadVec3(spec.at("scale"), path, "scale", {1, 1, 1}));
        }
        if (spec.contains("size")) {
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
                Component* comp = o->Attach(t->create());
                m_pending.push_back({comp, o, &c});
            }
        }
        if (hasChildren) {
            if (!children.is_array()) {
                throw LoadError(path, "children", "expected an array");
            }
            m_active.insert(m_active.end(), templates.begin(), templates.end());
            for (auto& child : children) {
                std::vector<std::string> chain;
                json childSpec = Expand(std::move(child), path, chain);
                BuildObject(std::move(childSpec), o, path, chain, depth + 1);
            }
            m_active.resize(m_active.size() - templates.size());
        }
    }

    SceneObject* ResolvePath(SceneObject* from, const std::string& ref) {
        if (ref == "." || ref == ".." || ref.rfind("./", 0) == 0 || ref.rfind("../", 0) == 0) {
            SceneObject* cur = from;
            std::string_view rest = ref;
            while (!rest.empty() && cur) {
                size_t slash = rest.find('/');
                std::string_view part = rest.substr(0, slash);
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

    void SetValue(const FieldValue& field, const json& v, SceneObject* owner, const std::string& path,
                  const std::string& fieldName) {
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
                    Vec3 p = ReadVec3(v, path, fieldName.c_str(), {});
                    *f = {p.x, p.y};
                } else if constexpr (std::is_same_v<T, Vec3*>) {
                    *f = ReadVec3(v, path, fieldName.c_str(), {});
                } else if constexpr (std::is_same_v<T, Color*>) {
                    *f = ReadColor(v, path, fieldName);
                } else if constexpr (std::is_same_v<T, EnumField>) {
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
                    f->SetId(ReadRef(v, owner, path, fieldName)->Id());
                } else if constexpr (std::is_same_v<T, RefField>) {
                    if (v.is_null()) {
                        f.ref->Clear();
                        return;
                    }
                    SceneObject* target = ReadRef(v, owner, path, fieldName);
                    for (const auto& c : target->Components()) {
                        if (f.type->accepts(c.get())) {
                            f.ref->SetFrom(c.get());
                            return;
                        }
                    }
                    throw LoadError(path, fieldName,
                                    "'" + v.get<std::string>() + "' has no " + std::string(f.type->typeName));
                } else if constexpr (std::is_same_v<T, Sprite*>) {
                    if (v.is_null()) {
                        *f = {};
                        return;
                    }
                    if (!v.is_string()) {
                        wrong("a sprite name");
                    }
                    Sprite s = m_engine.GetAssets().FindSprite(v.get<std::string>());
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
                    AudioClip c = m_engine.GetAssets().FindClip(v.get<std::string>());
                    if (c.IsNone()) {
                        throw LoadError(path, fieldName, "unknown clip '" + v.get<std::string>() + "'");
                    }
                    *f = c;
                } else if constexpr (std::is_same_v<T, ListField>) {
                    if (!v.is_array()) {
                        wrong("an array");
                    }
                    f.ops->resize(f.list, v.size());
                    for (size_t i = 0; i < v.size(); ++i) {
                        SetValue(f.ops->element(f.list, i), v[i], owner, path,
                                 fieldName + "[" + std::to_string(i) + "]");
                    }
                } else if constexpr (std::is_same_v<T, std::vector<ClickBinding>*>) {
                    if (!v.is_array()) {
                        wrong("an array of bindings");
                    }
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

    static Color ReadColor(const json& v, const std::string& path, const std::string& fieldName) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            bool allHex = s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && allHex) {
                auto hex = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
                try {
                    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                } catch (const std::exception&) {
                }
            }
            throw LoadError(path, fieldName, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got '" + s + "'");
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            for (const auto& e : v) {
                if (!e.is_number()) {
                    throw LoadError(path, fieldName, "colour channels must be numbers");
                }
            }
            return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
        }
        throw LoadError(path, fieldName, "expected a colour, got " + TypeName(v));
    }

    SceneObject* ReadRef(const json& v, SceneObject* owner, const std::string& path, const std::string& fieldName) {
        if (!v.is_string()) {
            throw LoadError(path, fieldName, "expected an object path, got " + TypeName(v));
        }
        SceneObject* target = ResolvePath(owner, v.get<std::string>());
        if (!target) {
            throw LoadError(path, fieldName, "dangling reference '" + v.get<std::string>() + "'");
        }
        return target;
    }

    ClickBinding ReadBinding(const json& v, SceneObject* owner, const std::string& path, const std::string& fieldName) {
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

    void ApplyFields(const PendingComponent& p) {
        std::vector<FieldEntry> fields;
        CollectFields(*p.component, fields);
        std::string path = p.object->Path();
        for (auto it = p.spec->begin(); it != p.spec->end(); ++it) {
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
                                "unknown field of " + std::string(p.component->TypeName()));
            }
            SetValue(entry->value, it.value(), p.object, path, std::string(p.component->TypeName()) + "." + it.key());
        }
    }

    void CheckRequirements(const SceneRequirements& req) {
        for (const auto& key : req.settings) {
            if (m_settings.find(key) == m_settings.end() || m_settings.find(key)->second.empty()) {
                throw LoadError("", "settings." + key, "the scene needs the setting \"" + key + "\"");
            }
        }
        for (const auto& tag : req.tags) {
            bool found = false;
            m_scene.ForEach([&](SceneObject* o) { found = found || o->Tag() == tag; });
            if (!found) {
                throw LoadError("", "tag", "the scene needs an object tagged \"" + tag + "\"");
            }
        }
        for (const auto& type : req.componentTypes) {
            // Kept objects count: they stand in for their namesakes of the file.
            bool found = false;
            m_scene.ForEach([&](SceneObject* o) {
                for (const auto& c : o->Components()) {
                    found = found || c->TypeName() == type;
                }
            });
            if (!found) {
                throw LoadError("", type, "the scene needs a " + type);
            }
        }
    }

    Engine& m_engine;
    Scene& m_scene;
    std::string m_file;
    json m_templates = json::object();
    std::map<std::string, size_t, std::less<>> m_templateWeights;
    std::vector<std::string> m_active; ///< templates of the objects above the one being built
    size_t m_objects = 0;
    size_t m_weight = 0;
    Scene::SettingsTable m_settings;
    std::vector<PendingComponent> m_pending;
    std::deque<json> m_keep;
};

} // namespace

SceneLoadResult LoadSceneFromText(Engine& engine, std::string_view text, const std::string& fileName,
                                  const SceneRequirements& requirements) {
    if (text.size() > kMaxFileBytes) {
        return {false, fileName + ": larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB"};
    }
    if (JsonDepth(text) > kMaxJsonDepth) {
        return {false,
                fileName + ": nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        return {false, fileName + ": not valid JSON"};
    }
    try {
        Loader loader(engine, fileName);
        loader.Load(doc, requirements);
    } catch (const LoadError& e) {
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
