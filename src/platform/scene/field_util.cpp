/*
 * Works on component fields through the pointers that `reflect` hands out, so loading, copying and
 * dumping need no code per component. Collectors run a component's `reflect` and gather either its
 * fields or its handlers. Copying and writing then visit the FieldValue variant with one branch
 * per kind of field, and call themselves for list elements. Handler tables are built once per
 * dynamic type and kept for the rest of the program, which is what lets callers hold pointers into
 * them.
 */
#include "platform/scene/field_util.h"

#include <map>
#include <memory>
#include <typeindex>

#include "platform/diagnostics/json_writer.h"
#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace snow {

namespace {

class FieldCollector final : public Reflector {
public:
    explicit FieldCollector(std::vector<FieldEntry>& out) : m_out(out) {}
    // The entry points into the component rather than holding a copy, so it must not outlive the
    // component.
    void Visit(std::string_view name, const FieldValue& value) override { m_out.push_back({name, value}); }

private:
    std::vector<FieldEntry>& m_out;
};

class HandlerCollector final : public Reflector {
public:
    explicit HandlerCollector(HandlerTable& table) : m_table(table) {}
    void Visit(std::string_view, const FieldValue&) override {}
    void VisitHandler(const HandlerInfo& h) override {
        // Bases reflect first, so a derived handler arrives second and takes over the base's place
        // in the table. The linear search is paid once per type.
        for (auto& existing : m_table.handlers) {
            if (existing.name == h.name) {
                existing = h; // a derived class's handler of the same name wins
                return;
            }
        }
        m_table.handlers.push_back(h);
    }
    [[nodiscard]] bool WantsHandlers() const override { return true; }

private:
    HandlerTable& m_table;
};

// An id whose object is gone resolves to null and is written like an empty reference.
void WriteRef(ObjectId id, JsonWriter& w) {
    SceneObject* o = ResolveObject(id);
    if (o) {
        w.String(o->Path());
    } else {
        w.Null();
    }
}

} // namespace

void CollectFields(Component& component, std::vector<FieldEntry>& out) {
    // Emptied first, so one buffer can serve many components in turn.
    out.clear();
    FieldCollector collector(out);
    component.reflect(collector);
}

const HandlerInfo* HandlerTable::Find(std::string_view name) const {
    for (const auto& h : handlers) {
        if (h.name == name) {
            return &h;
        }
    }
    return nullptr;
}

const HandlerTable& HandlersOf(Component& component) {
    // Tables are held by pointer, and map nodes stay put, so a returned reference remains valid as
    // other types are added.
    static std::map<std::type_index, std::unique_ptr<HandlerTable>> tables;
    // Component is polymorphic, so typeid through the reference yields the dynamic type, and each
    // derived class gets its own table.
    std::type_index key(typeid(component));
    auto it = tables.find(key);
    if (it != tables.end()) {
        return *it->second;
    }
    auto table = std::make_unique<HandlerTable>();
    HandlerCollector collector(*table);
    component.reflect(collector);
    // Taken before the move: `table` is null afterwards, while the table itself keeps its address.
    const HandlerTable& ref = *table;
    tables.emplace(key, std::move(table));
    return ref;
}

const HandlerInfo* FindHandler(Component& component, std::string_view name) { return HandlersOf(component).Find(name); }

void CopyFieldValue(const FieldValue& from, const FieldValue& to, const std::function<ObjectId(ObjectId)>& remap) {
    // Fields of different kinds are left untouched; past this test std::get on the destination
    // cannot throw.
    if (from.index() != to.index()) {
        return;
    }
    std::visit(
        [&](auto src) {
            using T = decltype(src);
            auto dst = std::get<T>(to);
            // An EnumField is a small struct held by value, so the number behind its pointer is
            // copied; the general assignment at the end handles plain pointers only.
            if constexpr (std::is_same_v<T, EnumField>) {
                *dst.value = *src.value;
            } else if constexpr (std::is_same_v<T, ObjectRef*>) {
                dst->SetId(remap(src->Id()));
            } else if constexpr (std::is_same_v<T, RefField>) {
                // An empty reference is cleared without asking `remap`. Otherwise only the object
                // changes and the slot is kept, so the remapped object must hold the matching
                // component in the same slot.
                if (src.ref->ObjectIdValue().IsNone()) {
                    dst.ref->Clear();
                } else {
                    dst.ref->Set(remap(src.ref->ObjectIdValue()), src.ref->Slot());
                }
            } else if constexpr (std::is_same_v<T, ListField>) {
                size_t n = src.ops->size(src.list);
                // Resized before any element is taken, because resizing may move the elements and
                // leave earlier pointers dangling. With 3 source elements and 5 in the
                // destination, the last 2 are dropped and the rest overwritten.
                dst.ops->resize(dst.list, n);
                for (size_t i = 0; i < n; ++i) {
                    CopyFieldValue(src.ops->element(src.list, i), dst.ops->element(dst.list, i), remap);
                }
            } else if constexpr (std::is_same_v<T, std::vector<ClickBinding>*>) {
                *dst = *src;
                // The assignment brought over the source's target ids; without this pass a copied
                // button would still call the original objects.
                for (auto& b : *dst) {
                    b.target.SetId(remap(b.target.Id()));
                }
            } else if constexpr (std::is_same_v<T, DumpOnlyField>) {
                // Runtime state: a copy starts from its own defaults.
            } else {
                *dst = *src;
            }
        },
        from);
}

void WriteFieldValue(const FieldValue& value, JsonWriter& w, const AssetTable& assets) {
    std::visit(
        [&](auto v) {
            using T = decltype(v);
            if constexpr (std::is_same_v<T, bool*>) {
                w.Bool(*v);
            } else if constexpr (std::is_same_v<T, int32_t*>) {
                w.Int(*v);
            } else if constexpr (std::is_same_v<T, float*>) {
                w.Float(*v);
            } else if constexpr (std::is_same_v<T, std::string*>) {
                w.String(*v);
            } else if constexpr (std::is_same_v<T, Vec2*>) {
                w.BeginArray().Float(v->x).Float(v->y).EndArray();
            } else if constexpr (std::is_same_v<T, Vec3*>) {
                w.BeginArray().Float(v->x).Float(v->y).Float(v->z).EndArray();
            } else if constexpr (std::is_same_v<T, Color*>) {
                w.BeginArray().Float(v->r).Float(v->g).Float(v->b).Float(v->a).EndArray();
            } else if constexpr (std::is_same_v<T, EnumField>) {
                std::string_view name = v.info->Name(*v.value);
                // A value outside the enumeration has no name and is written as its number, so the
                // dump still shows it.
                if (name.empty()) {
                    w.Int(*v.value);
                } else {
                    w.String(name);
                }
            } else if constexpr (std::is_same_v<T, ObjectRef*>) {
                WriteRef(v->Id(), w);
            } else if constexpr (std::is_same_v<T, RefField>) {
                // The component must resolve, not just the object id, for a path to be written.
                // The path names the object alone, not which of its components is meant.
                WriteRef(v.ref->GetComponent() ? v.ref->ObjectIdValue() : ObjectId{}, w);
            } else if constexpr (std::is_same_v<T, Sprite*>) {
                if (v->IsNone()) {
                    w.Null();
                } else {
                    w.String(assets.SpriteName(*v));
                }
            } else if constexpr (std::is_same_v<T, AudioClip*>) {
                if (v->IsNone()) {
                    w.Null();
                } else {
                    w.String(assets.ClipName(*v));
                }
            } else if constexpr (std::is_same_v<T, ListField>) {
                w.BeginArray();
                size_t n = v.ops->size(v.list);
                for (size_t i = 0; i < n; ++i) {
                    WriteFieldValue(v.ops->element(v.list, i), w, assets);
                }
                w.EndArray();
            } else if constexpr (std::is_same_v<T, std::vector<ClickBinding>*>) {
                w.BeginArray();
                for (const auto& b : *v) {
                    w.BeginObject();
                    w.Key("target");
                    WriteRef(b.target.Id(), w);
                    w.Field("handler", b.handler);
                    // Left out when the binding has none, which keeps a real argument of 0
                    // distinct from no argument.
                    if (b.hasArg) {
                        w.Field("arg", b.arg);
                    }
                    w.EndObject();
                }
                w.EndArray();
            } else if constexpr (std::is_same_v<T, DumpOnlyField>) {
                v.write(v.value, w);
            }
        },
        value);
}

// The position in `names` is the enumeration's value, so their order must match; an unknown name
// gives -1.
int EnumInfo::Find(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view EnumInfo::Name(int value) const {
    // Negative values are refused before the cast to an unsigned index. With 3 names, 0 to 2 are
    // valid and 3 gives an empty name.
    if (value < 0 || static_cast<size_t>(value) >= names.size()) {
        return {};
    }
    return names[static_cast<size_t>(value)];
}

} // namespace snow
