#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/field_util.h"
#include "platform/scene/scene_object.h"

namespace snow {

class Behaviour;
class SceneHost;

/// Owns every scene object. Ids carry a generation so that a destroyed object reads as none at once; its memory is
/// kept until the end of the frame, so code that still holds a raw pointer in the current call stays safe.
class Scene {
public:
    explicit Scene(SceneHost& host);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] SceneHost& Host() const { return m_host; }
    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    using SettingsTable = std::map<std::string, std::string, std::less<>>;
    /// The scene file's text settings (account identifiers, links), so that no code holds their values. A missing
    /// key reads as empty; the loader checks the keys the game needs before any step runs.
    [[nodiscard]] std::string_view Setting(std::string_view key) const;
    [[nodiscard]] const SettingsTable& Settings() const { return m_settings; }
    void SetSettings(SettingsTable settings) { m_settings = std::move(settings); }

    /// While loading, new objects and components stay dormant: no step runs until EndLoad activates the tree.
    void BeginLoad() { m_loading = true; }
    void EndLoad();
    /// Ends a failed load: what was built is removed without running any step.
    void AbortLoad();

    /// A new, active, empty object; under `parent` or at the top level.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Copies `source` and everything under it to a world position and rotation. Every component field is copied;
    /// references into the copied tree point at the copies, references outside stay. The copy keeps the source's
    /// active flag; when it ends up active, its creation and enable steps run before this returns.
    SceneObject* Copy(const SceneObject& source, Vec3 worldPosition, Vec3 worldEuler, SceneObject* parent = nullptr);
    /// Destroys the object and its subtree now: it reads as none everywhere from here on.
    void Destroy(SceneObject* object);
    /// Destroys the object after that many seconds of scaled time.
    void DestroyAfter(SceneObject* object, float seconds);
    /// Destroys every object that is not kept across scene loads.
    void DestroyAllButKept();
    /// Destroys every object, kept ones too (the app is closing).
    void DestroyAll();

    [[nodiscard]] SceneObject* Resolve(ObjectId id) const;
    [[nodiscard]] const std::vector<SceneObject*>& Roots() const { return m_roots; }
    /// The first active object with that tag, in hierarchy order.
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    /// Names joined by '/' from the top level; at each step an active child is preferred over an inactive one.
    [[nodiscard]] SceneObject* FindPath(std::string_view path) const;

    /// Calls fn(object) for every live object in hierarchy order (parents before children).
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (SceneObject* root : m_roots) {
            Walk(root, fn);
        }
    }
    /// Active components of type T in hierarchy order.
    template <class T>
    void FindAll(std::vector<T*>& out) const {
        out.clear();
        ForEach([&](SceneObject* o) {
            if (!o->ActiveInHierarchy()) {
                return;
            }
            for (const auto& c : o->Components()) {
                if (auto* t = ComponentCast<T>(c.get())) {
                    out.push_back(t);
                }
            }
        });
    }
    template <class T>
    [[nodiscard]] T* FindFirst() const {
        T* found = nullptr;
        ForEach([&](SceneObject* o) {
            if (found || !o->ActiveInHierarchy()) {
                return;
            }
            found = o->GetComponent<T>();
        });
        return found;
    }
    [[nodiscard]] size_t LiveObjectCount() const { return m_liveCount; }

    /// Destroys the objects whose delayed destroy is due.
    void RunDelayedDestroys(double scaledNow);
    /// Destroys one component and leaves its object: a behaviour gets its disable and destroy steps, and the
    /// component reads as none from here on. Its slot is given back at the end of the frame if no later component
    /// holds one (slots are never renumbered, so references to the others stay right).
    void DestroyComponent(Component* component);
    /// Frees the memory of objects destroyed during this frame; every system has dropped them by now.
    void FreeDestroyed();

    // Used by SceneObject.
    void OnActiveChanged(SceneObject* object);
    void OnParentChanged(SceneObject* object, SceneObject* oldParent);
    void OnComponentAttached(SceneObject* object, Component* component);

private:
    template <class Fn>
    static void Walk(SceneObject* o, Fn& fn) {
        fn(o);
        for (size_t i = 0; i < o->Children().size(); ++i) {
            Walk(o->Children()[i], fn);
        }
    }
    struct Slot {
        std::unique_ptr<SceneObject> object;
        uint32_t generation = 1;
    };
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };
    /// What one copy works with: the id of each source object and its copy, and the fields of a pair of components.
    struct CopyScratch {
        std::vector<std::pair<ObjectId, ObjectId>> map;
        std::vector<FieldEntry> from;
        std::vector<FieldEntry> to;
    };
    SceneObject* NewObject(std::string name);
    void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out);
    void Propagate(SceneObject* object, bool active);
    SceneObject* CopyTree(const SceneObject& src, SceneObject* parent, std::vector<std::pair<ObjectId, ObjectId>>& map);
    void DestroyRecursive(SceneObject* object);
    /// The list of the next nesting level of activation and destroy passes, empty; ReleaseScratch gives it back.
    std::vector<SceneObject*>& AcquireScratch();
    void ReleaseScratch() { --m_scratchDepth; }

    SceneHost& m_host;
    std::string m_name;
    SettingsTable m_settings;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
    std::vector<SceneObject*> m_roots;
    std::vector<std::unique_ptr<SceneObject>> m_graveyard;
    std::vector<ObjectId> m_componentsDestroyed;
    std::vector<DelayedDestroy> m_delayed;
    // Working lists kept from frame to frame, so that showing, hiding, destroying and copying objects reuse their
    // capacity. One per nesting level, as a step run by one pass may start another; deques, because growing one by
    // a level must not move the levels that callers further up are still walking.
    std::deque<std::vector<SceneObject*>> m_scratch;
    size_t m_scratchDepth = 0;
    std::deque<CopyScratch> m_copyScratch;
    size_t m_copyDepth = 0;
    size_t m_liveCount = 0;
    bool m_loading = false;
};

} // namespace snow
