/*
 * Keeps scene objects in a slot table addressed by index and generation, and runs activation,
 * copying and destruction over their tree. Destroying an object raises its slot's generation and
 * moves it to a graveyard, so its id stops resolving while its memory lasts until FreeDestroyed.
 * Activation changes set the flags of a whole subtree before the host is called for its
 * behaviours. Those calls may re-enter the scene, so passes check the flags again after each call
 * and take their working lists by nesting depth.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/diagnostics/log.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/field_util.h"
#include "platform/scene/scene_host.h"

namespace snow {

Scene::Scene(SceneHost& host) : m_host(host) {
    m_slots.reserve(1024);
    m_roots.reserve(64);
    m_graveyard.reserve(64);
}

Scene::~Scene() {
    // Destroy steps of whatever is left run as the app shuts down.
    std::vector<SceneObject*> roots = m_roots;
    // Walks a snapshot because Destroy erases from m_roots. A root already destroyed by another
    // root's steps is still held in the graveyard, so Destroy can read its flag and return.
    for (SceneObject* r : roots) {
        Destroy(r);
    }
    m_graveyard.clear();
}

// Reuses the index freed last, with the generation that Destroy raised: slot 5 freed at generation
// 1 comes back as {5, 2}, and an old {5, 1} no longer resolves. The object is not linked into the
// tree yet; the caller does that.
SceneObject* Scene::NewObject(std::string name) {
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    Slot& slot = m_slots[index];
    slot.object = std::make_unique<SceneObject>(*this, ObjectId{index, slot.generation}, std::move(name));
    ++m_liveCount;
    return slot.object.get();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* o = NewObject(std::move(name));
    o->m_parent = parent;
    if (parent) {
        parent->m_children.push_back(o);
    } else {
        m_roots.push_back(o);
    }
    // Set directly, without host calls, as there are no components yet. During a load the flag
    // stays clear so that EndLoad picks the object up.
    o->m_activeInHierarchy = !m_loading && (!parent || parent->m_activeInHierarchy);
    return o;
}

// The view points into m_settings, so it must not be held across SetSettings.
std::string_view Scene::Setting(std::string_view key) const {
    auto it = m_settings.find(key);
    return it == m_settings.end() ? std::string_view{} : std::string_view(it->second);
}

// Roots flagged as kept survive. An object whose hierarchy flag is still clear passes through
// Destroy without a deactivation pass.
void Scene::AbortLoad() {
    m_loading = false;
    DestroyAllButKept();
}

void Scene::EndLoad() {
    m_loading = false;
    // As one activation over every top-level object: all flags first, so a creation step anywhere sees the whole
    // loaded scene as active, then the steps in hierarchy order.
    std::vector<SceneObject*> changed;
    // Stops at an object that is switched off itself, which leaves everything below it dormant,
    // and at one already active, such as a kept root from before the load.
    auto collect = [&](auto& self, SceneObject* o) -> void {
        if (!o->m_activeSelf || o->m_activeInHierarchy) {
            return;
        }
        o->m_activeInHierarchy = true;
        changed.push_back(o);
        for (SceneObject* c : o->m_children) {
            self(self, c);
        }
    };
    for (SceneObject* r : m_roots) {
        collect(collect, r);
    }
    for (SceneObject* o : changed) {
        if (o->m_destroyed || !o->m_activeInHierarchy) {
            continue;
        }
        // Goes by index and reads the size anew because a step may attach components and so
        // reallocate this vector.
        for (size_t k = 0; k < o->m_components.size(); ++k) {
            if (auto* b = o->m_components[k]->AsBehaviour()) {
                m_host.OnActivated(*b);
            }
            if (o->m_destroyed || !o->m_activeInHierarchy) {
                break;
            }
        }
    }
}

// Testing the object as well covers a freed slot whose raised generation has not been handed out
// again.
SceneObject* Scene::Resolve(ObjectId id) const {
    if (id.IsNone() || id.index >= m_slots.size()) {
        return nullptr;
    }
    const Slot& slot = m_slots[id.index];
    if (slot.generation != id.generation || !slot.object) {
        return nullptr;
    }
    return slot.object.get();
}

void Scene::CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (SceneObject* c : o->m_children) {
        CollectSubtree(c, out);
    }
}

// Works as a stack: each call must be matched by one ReleaseScratch, in reverse order. A Destroy
// started from a step of an outermost Propagate gets m_scratch[1], while m_scratch[0] keeps the
// list still being walked.
std::vector<SceneObject*>& Scene::AcquireScratch() {
    if (m_scratchDepth == m_scratch.size()) {
        m_scratch.emplace_back().reserve(64);
    }
    std::vector<SceneObject*>& list = m_scratch[m_scratchDepth++];
    list.clear();
    return list;
}

void Scene::Propagate(SceneObject* object, bool active) {
    std::vector<SceneObject*>& changed = AcquireScratch();
    // Flags first, for the whole subtree, so that steps see a consistent hierarchy; then the steps in hierarchy
    // order. A child that is inactive itself keeps its state either way.
    auto collect = [&](auto& self, SceneObject* o) -> void {
        if (o->m_activeInHierarchy == active) {
            return;
        }
        if (active && !o->m_activeSelf) {
            return;
        }
        o->m_activeInHierarchy = active;
        changed.push_back(o);
        for (SceneObject* c : o->m_children) {
            self(self, c);
        }
    };
    // With P hidden, its child A switched on and its child B switched off, activating P collects P
    // and A; B and all below it stay out.
    collect(collect, object);
    for (size_t i = 0; i < changed.size(); ++i) {
        SceneObject* o = changed[i];
        // An earlier step may have destroyed this object or switched it back. In the second case a
        // nested pass has already run the steps for the newer state, so this pass must not add its
        // own.
        if (o->m_destroyed || o->m_activeInHierarchy != active) {
            continue;
        }
        for (size_t k = 0; k < o->m_components.size(); ++k) {
            auto* b = o->m_components[k]->AsBehaviour();
            if (!b) {
                continue;
            }
            if (active) {
                m_host.OnActivated(*b);
            } else {
                m_host.OnDeactivated(*b);
            }
            if (o->m_destroyed || o->m_activeInHierarchy != active) {
                break;
            }
        }
    }
    ReleaseScratch();
}

// Switching on a child of a hidden parent gives a desired state of false, equal to the current
// one, so no step runs until the parent is shown.
void Scene::OnActiveChanged(SceneObject* object) {
    bool desired = object->m_activeSelf && (!object->m_parent || object->m_parent->m_activeInHierarchy);
    if (desired != object->m_activeInHierarchy) {
        Propagate(object, desired);
    }
}

// Expects m_parent to hold the new parent already. Both child lists are updated before activity is
// worked out, since steps may walk the tree. The object goes to the end of its new list, which
// also sets its place in hierarchy order.
void Scene::OnParentChanged(SceneObject* object, SceneObject* oldParent) {
    if (oldParent) {
        std::erase(oldParent->m_children, object);
    } else {
        std::erase(m_roots, object);
    }
    if (object->m_parent) {
        object->m_parent->m_children.push_back(object);
    } else {
        m_roots.push_back(object);
    }
    OnActiveChanged(object);
}

// The host learns of the component before any activation. On a dormant object, activation is left
// to a later Propagate or to EndLoad.
void Scene::OnComponentAttached(SceneObject* object, Component* component) {
    m_host.OnAttached(*component);
    if (object->m_activeInHierarchy && !m_loading) {
        if (auto* b = component->AsBehaviour()) {
            m_host.OnActivated(*b);
        }
    }
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->m_destroyed) {
        return;
    }
    // Disable steps must come before the destroyed flags are set, because Propagate skips flagged
    // objects.
    if (object->m_activeInHierarchy) {
        Propagate(object, false);
        if (object->m_destroyed) {
            return; // a disable step destroyed it already
        }
    }
    std::vector<SceneObject*>& subtree = AcquireScratch();
    CollectSubtree(object, subtree);
    // The whole subtree is flagged before any destroy step runs, so a step that calls Destroy or
    // SetActive on one of these objects has no effect. Their ids still resolve until the slots are
    // retired below.
    for (SceneObject* o : subtree) {
        o->m_destroyed = true;
    }
    for (SceneObject* o : subtree) {
        // Two passes, so that the destroy steps of one object run before its components are
        // detached and can still reach their siblings. A behaviour that was never created gets no
        // destroy step.
        for (auto& c : o->m_components) {
            if (auto* b = c->AsBehaviour(); b && b->IsCreated() && !b->m_destroyed) {
                b->OnDestroyed();
            }
        }
        for (auto& c : o->m_components) {
            if (c->m_destroyed) {
                continue; // destroyed on its own earlier this frame
            }
            c->m_destroyed = true;
            c->OnDetached();
            m_host.OnDestroying(*c);
        }
    }
    // Only the top object is unlinked; the links inside the subtree go with it to the graveyard.
    if (object->m_parent) {
        std::erase(object->m_parent->m_children, object);
    } else {
        std::erase(m_roots, object);
    }
    for (SceneObject* o : subtree) {
        Slot& slot = m_slots[o->m_id.index];
        m_graveyard.push_back(std::move(slot.object));
        ++slot.generation;
        // After 4294967295 the counter wraps to 0 and restarts at 1, the value a fresh slot begins
        // with.
        if (slot.generation == 0) {
            slot.generation = 1;
        }
        m_free.push_back(o->m_id.index);
        --m_liveCount;
    }
    ReleaseScratch();
}

void Scene::DestroyComponent(Component* component) {
    if (!component || component->m_destroyed || component->m_object->m_destroyed) {
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        m_host.OnDeactivated(*b);
        if (b->IsCreated()) {
            b->OnDestroyed();
        }
    }
    // From here GetComponent and ComponentAt pass it over, but it still occupies its slot.
    component->m_destroyed = true;
    component->m_enabled = false;
    component->OnDetached();
    m_host.OnDestroying(*component);
    // Queued by id, since the object itself may be destroyed before FreeDestroyed runs; the id
    // then resolves to null and the entry is skipped.
    m_componentsDestroyed.push_back(component->m_object->m_id);
}

// Only destroyed components at the end of the list are removed. With slots 0, 1 and 2, destroying
// 1 frees nothing yet; once 2 is destroyed too, both go.
void Scene::FreeDestroyed() {
    for (ObjectId id : m_componentsDestroyed) {
        if (SceneObject* o = Resolve(id)) {
            while (!o->m_components.empty() && o->m_components.back()->m_destroyed) {
                o->m_components.pop_back();
            }
        }
    }
    m_componentsDestroyed.clear();
    m_graveyard.clear();
}

// The due time is fixed now: at 10.0 scaled seconds, a delay of 2.5 gives 12.5. The id is kept
// instead of the pointer, so an object destroyed earlier is simply ignored when its time comes.
void Scene::DestroyAfter(SceneObject* object, float seconds) {
    if (!object) {
        return;
    }
    m_delayed.push_back({object->Id(), m_host.GetClock().now + static_cast<double>(seconds)});
}

// Reads the front anew each round, so roots created by destroy steps are removed as well.
void Scene::DestroyAll() {
    while (!m_roots.empty()) {
        Destroy(m_roots.front());
    }
}

// Works on a snapshot, so roots created by the steps stay. Only a root's own flag counts: a
// flagged child goes with its unflagged root.
void Scene::DestroyAllButKept() {
    std::vector<SceneObject*> roots = m_roots;
    for (SceneObject* r : roots) {
        if (!r->m_keepAcrossLoads) {
            Destroy(r);
        }
    }
}

void Scene::RunDelayedDestroys(double scaledNow) {
    {
        for (size_t i = 0; i < m_delayed.size();) {
            if (m_delayed[i].due <= scaledNow + 1e-9) {
                ObjectId id = m_delayed[i].id;
                // Erased before Destroy, whose steps may append to m_delayed. The index stays put
                // because the next entry has moved into this place; entries added along the way
                // are reached in the same pass.
                m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(i));
                Destroy(Resolve(id));
            } else {
                ++i;
            }
        }
    }
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEach([&](SceneObject* o) {
        if (!found && o->m_activeInHierarchy && o->m_tag == tag) {
            found = o;
        }
    });
    return found;
}

namespace {
SceneObject* PickByName(const std::vector<SceneObject*>& list, std::string_view name) {
    SceneObject* inactive = nullptr;
    for (SceneObject* o : list) {
        if (o->Name() == name) {
            if (o->ActiveInHierarchy()) {
                return o;
            }
            if (!inactive) {
                inactive = o;
            }
        }
    }
    return inactive;
}
} // namespace

// The choice at each level is final: if the picked "Menu" has no "Title", "Menu/Title" gives null
// even when another "Menu" has one. An empty path gives null, and a trailing slash is ignored.
SceneObject* Scene::FindPath(std::string_view path) const {
    const std::vector<SceneObject*>* level = &m_roots;
    SceneObject* current = nullptr;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        current = PickByName(*level, name);
        if (!current) {
            return nullptr;
        }
        level = &current->Children();
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current;
}

// Builds the copy with its hierarchy flag clear, so attaching components activates nothing. The
// map lists parents before children. The keep-across-loads flag is not copied.
SceneObject* Scene::CopyTree(const SceneObject& src, SceneObject* parent,
                             std::vector<std::pair<ObjectId, ObjectId>>& map) {
    SceneObject* o = NewObject(src.m_name);
    o->m_tag = src.m_tag;
    o->m_activeSelf = src.m_activeSelf;
    o->m_activeInHierarchy = false;
    o->m_localPosition = src.m_localPosition;
    o->m_localEuler = src.m_localEuler;
    o->m_localScale = src.m_localScale;
    o->m_size = src.m_size;
    o->m_parent = parent;
    if (parent) {
        parent->m_children.push_back(o);
    }
    map.emplace_back(src.m_id, o->m_id);
    // Sized once: particles and screens are copied while the game runs, and growing these lists one element at a
    // time would cost an allocation per step.
    o->m_components.reserve(src.m_components.size());
    o->m_children.reserve(src.m_children.size());
    for (const auto& c : src.m_components) {
        if (c->IsDestroyed()) {
            continue;
        }
        const ComponentType* type = ComponentRegistry::Get().Find(c->TypeName());
        if (type) {
            o->Attach(type->create());
        } else {
            Log::Error("Scene.Copy(" + src.m_name + "): component type " + std::string(c->TypeName()) +
                       " is not registered, so the copy goes without it");
        }
    }
    for (SceneObject* child : src.m_children) {
        CopyTree(*child, o, map);
    }
    return o;
}

SceneObject* Scene::Copy(const SceneObject& source, Vec3 worldPosition, Vec3 worldEuler, SceneObject* parent) {
    // Load steps of the copies and its activation run game code, which may copy again: each copy in progress keeps
    // its own working lists.
    if (m_copyDepth == m_copyScratch.size()) {
        m_copyScratch.emplace_back();
    }
    CopyScratch& scratch = m_copyScratch[m_copyDepth++];
    std::vector<std::pair<ObjectId, ObjectId>>& map = scratch.map;
    map.clear();
    // The copy's root stays unlinked until the tree is complete, so copying an object under itself
    // does not walk into the copy.
    SceneObject* root = CopyTree(source, nullptr, map);
    // If source 3 was copied as 9, a reference to 3 becomes 9, while one to an object outside the
    // tree comes back unchanged.
    auto remap = [&](ObjectId id) {
        for (const auto& [from, to] : map) {
            if (from == id) {
                return to;
            }
        }
        return id;
    };
    std::vector<FieldEntry>& srcFields = scratch.from;
    std::vector<FieldEntry>& dstFields = scratch.to;
    // Fields are copied only once every object exists, since a reference may point to one later in
    // the tree.
    for (const auto& [fromId, toId] : map) {
        SceneObject* from = Resolve(fromId);
        SceneObject* to = Resolve(toId);
        // Components pair up in order by type; one that could not be copied is skipped on the source side.
        size_t j = 0;
        // With source types A, X, B and no copy of X, A pairs with A, X is passed over, and B
        // pairs with the copy's second component.
        for (size_t i = 0; i < from->m_components.size() && j < to->m_components.size(); ++i) {
            if (from->m_components[i]->IsDestroyed() ||
                from->m_components[i]->TypeName() != to->m_components[j]->TypeName()) {
                continue;
            }
            CollectFields(*from->m_components[i], srcFields);
            CollectFields(*to->m_components[j++], dstFields);
            for (size_t f = 0; f < srcFields.size() && f < dstFields.size(); ++f) {
                CopyFieldValue(srcFields[f].value, dstFields[f].value, remap);
            }
        }
    }
    // Runs after all fields are set, so a load step can follow references to other copies. The
    // root is not yet linked or placed.
    for (const auto& [fromId, toId] : map) {
        for (auto& c : Resolve(toId)->m_components) {
            c->OnLoaded();
        }
    }
    root->m_parent = parent;
    if (parent) {
        parent->m_children.push_back(root);
    } else {
        m_roots.push_back(root);
    }
    // Needs m_parent set, as the conversion to local space goes through it. For rotation, a world
    // z of 90 under a parent at 30 is stored as 60.
    root->SetPosition(worldPosition);
    root->m_localEuler = {worldEuler.x, worldEuler.y, worldEuler.z - (parent ? parent->WorldRotationZ() : 0.0f)};
    // The lists are finished with, so copies made by the activation steps can reuse this level.
    --m_copyDepth;
    OnActiveChanged(root);
    return root;
}

// Without a current host every id reads as none.
SceneObject* ResolveObject(ObjectId id) {
    SceneHost* host = SceneHost::Current();
    return host ? host->GetScene().Resolve(id) : nullptr;
}

Component* ResolveComponent(ObjectId id, uint16_t slot) {
    SceneObject* o = ResolveObject(id);
    return o ? o->ComponentAt(slot) : nullptr;
}

ObjectRef::ObjectRef(const SceneObject* object) : m_id(object ? object->Id() : ObjectId{}) {}

// Stores id and slot, not a pointer, so the reference can be checked each time it is resolved.
void ComponentRefBase::SetFrom(const Component* component) {
    if (component) {
        m_object = component->Object().Id();
        m_slot = component->Slot();
    } else {
        m_object = {};
        m_slot = 0;
    }
}

} // namespace snow
