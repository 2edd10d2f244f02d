/*
 * Gives components their shared enabled field and activity test, and keeps the process-wide list
 * of factories by type name.
 */
#include "platform/scene/component.h"

#include "platform/scene/scene_object.h"

namespace snow {

void Component::reflect(Reflector& r) { r.field("enabled", m_enabled); }

bool Component::IsActiveAndEnabled() const { return m_enabled && !m_destroyed && m_object->ActiveInHierarchy(); }

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(const ComponentType& type) {
    for (auto& t : m_types) {
        if (t.name == type.name) {
            // Replaced in place, so a name has one entry and the last registration wins.
            t = type;
            return;
        }
    }
    // Growing the list may move its entries: don't keep a pointer from Find across an Add.
    m_types.push_back(type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : m_types) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace snow
