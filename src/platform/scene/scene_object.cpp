/*
 * Stores each object's local transform and derives world values by recursing through its parents.
 * Changes to activity, parent or components are recorded on the object first and then reported to
 * the scene, which updates the child lists and runs the resulting steps.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene.h"

namespace snow {

SceneObject::SceneObject(Scene& scene, ObjectId id, std::string name)
    : m_scene(scene), m_id(id), m_name(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active || m_destroyed) {
        return;
    }
    m_activeSelf = active;
    m_scene.OnActiveChanged(this);
}

namespace {
// Turns x and y only: (1, 0) by 90 degrees gives (0, 1).
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0.0f) {
        return v;
    }
    float r = Radians(degrees);
    float c = std::cos(r);
    float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
} // namespace

// Scales, rotates, then translates, level by level: (1, 0) with scale 2, rotation 90 and position
// (5, 0) becomes (2, 0), (0, 2), (5, 2).
Vec3 SceneObject::LocalToWorld(Vec3 local) const {
    Vec3 p{local.x * m_localScale.x, local.y * m_localScale.y, local.z * m_localScale.z};
    p = Rotate(p, m_localEuler.z);
    p = p + m_localPosition;
    return m_parent ? m_parent->LocalToWorld(p) : p;
}

// Undoes LocalToWorld in reverse, outermost parent first. An axis with zero scale cannot be
// inverted and gives 0.
Vec3 SceneObject::WorldToLocal(Vec3 world) const {
    Vec3 p = m_parent ? m_parent->WorldToLocal(world) : world;
    p = p - m_localPosition;
    p = Rotate(p, -m_localEuler.z);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(p.x, m_localScale.x), safeDiv(p.y, m_localScale.y), safeDiv(p.z, m_localScale.z)};
}

Vec3 SceneObject::Position() const { return m_parent ? m_parent->LocalToWorld(m_localPosition) : m_localPosition; }

void SceneObject::SetPosition(Vec3 world) {
    m_localPosition = m_parent ? m_parent->WorldToLocal(world) : world;
}

Vec3 SceneObject::WorldScale() const {
    Vec3 s = m_localScale;
    if (m_parent) {
        Vec3 p = m_parent->WorldScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

float SceneObject::WorldRotationZ() const {
    return m_localEuler.z + (m_parent ? m_parent->WorldRotationZ() : 0.0f);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == m_parent || parent == this) {
        return;
    }
    // Read before m_parent changes, because all three are computed through the old parent.
    Vec3 worldPos = Position();
    Vec3 worldScale = WorldScale();
    float worldRot = WorldRotationZ();
    SceneObject* old = m_parent;
    m_parent = parent;
    if (keepWorld) {
        SetPosition(worldPos);
        Vec3 ps = parent ? parent->WorldScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent of scale 2 is stored as 3; under a zero scale the world
        // value itself is stored.
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        m_localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        m_localEuler.z = worldRot - (parent ? parent->WorldRotationZ() : 0.0f);
    }
    m_scene.OnParentChanged(this, old);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* c : m_children) {
        if (c->m_name == name) {
            return c;
        }
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    if (!m_parent) {
        return m_name;
    }
    return m_parent->Path() + "/" + m_name;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Owner and slot are set before the scene is told, since activation steps may run inside that
    // call and use them.
    raw->m_object = this;
    raw->m_slot = static_cast<uint16_t>(m_components.size());
    m_components.push_back(std::move(component));
    m_scene.OnComponentAttached(this, raw);
    return raw;
}

void SetActive(const ObjectRef& object, bool active) {
    if (SceneObject* o = object.Get()) {
        o->SetActive(active);
    }
}

} // namespace snow
