#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/scene/object_id.h"
#include "platform/scene/ref.h"

namespace snow {

class Scene;

/// An object of the scene graph: name, tag, active flag, parent and children, transform and components.
/// To show an object is to set its active flag, to hide it to clear the flag.
class SceneObject {
public:
    SceneObject(Scene& scene, ObjectId id, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    [[nodiscard]] ObjectId Id() const { return m_id; }
    [[nodiscard]] Scene& GetScene() const { return m_scene; }
    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    [[nodiscard]] bool ActiveSelf() const { return m_activeSelf; }
    /// Active itself and every ancestor active.
    [[nodiscard]] bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Activation runs the creation and enable steps below it; deactivation the disable steps and stops sequences.
    void SetActive(bool active);
    [[nodiscard]] bool IsDestroyed() const { return m_destroyed; }
    /// Kept when the scene is replaced by another.
    void KeepAcrossSceneLoads() { m_keepAcrossLoads = true; }
    [[nodiscard]] bool KeptAcrossSceneLoads() const { return m_keepAcrossLoads; }

    // Transform: local values are stored, world values derived through the parent chain (2D: only the z rotation
    // turns positions).
    [[nodiscard]] Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p) { m_localPosition = p; }
    [[nodiscard]] Vec3 LocalEuler() const { return m_localEuler; }
    void SetLocalEuler(Vec3 e) { m_localEuler = e; }
    [[nodiscard]] Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) { m_localScale = s; }
    /// The rectangle size of UI elements and the base size of triggers, in local units.
    [[nodiscard]] Vec2 Size() const { return m_size; }
    void SetSize(Vec2 s) { m_size = s; }

    [[nodiscard]] Vec3 Position() const;
    void SetPosition(Vec3 world);
    [[nodiscard]] Vec3 WorldScale() const;
    [[nodiscard]] float WorldRotationZ() const;
    /// Maps a local point of this object to world space.
    [[nodiscard]] Vec3 LocalToWorld(Vec3 local) const;
    [[nodiscard]] Vec3 WorldToLocal(Vec3 world) const;

    [[nodiscard]] SceneObject* Parent() const { return m_parent; }
    /// Re-parents; with keepWorld the world position, rotation and scale stay as they were.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    [[nodiscard]] const std::vector<SceneObject*>& Children() const { return m_children; }
    [[nodiscard]] SceneObject* Child(size_t index) const {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    /// The first direct child of that name, active or not.
    [[nodiscard]] SceneObject* FindChild(std::string_view name) const;
    /// Names joined by '/', from the scene root.
    [[nodiscard]] std::string Path() const;

    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        out.clear();
        for (const auto& c : m_components) {
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) {
                out.push_back(t);
            }
        }
    }
    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    /// Attaches a component; on an object active in the hierarchy a behaviour's creation and enable steps run now.
    Component* Attach(std::unique_ptr<Component> component);
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    [[nodiscard]] Component* ComponentAt(uint16_t slot) const {
        return slot < m_components.size() && !m_components[slot]->IsDestroyed() ? m_components[slot].get() : nullptr;
    }

private:
    friend class Scene;
    Scene& m_scene;
    ObjectId m_id;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyed = false;
    bool m_keepAcrossLoads = false;
    Vec3 m_localPosition;
    Vec3 m_localEuler;
    Vec3 m_localScale{1.0f, 1.0f, 1.0f};
    Vec2 m_size;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

/// Shows or hides the object a reference points at; nothing happens when it points at none.
void SetActive(const ObjectRef& object, bool active);

} // namespace snow
