#pragma once

#include <cstdint>

#include "platform/scene/object_id.h"

namespace snow {

class SceneObject;
class Component;

SceneObject* ResolveObject(ObjectId id);
Component* ResolveComponent(ObjectId id, uint16_t slot);

/// A weak reference to a scene object: reads as none once the object is destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const SceneObject* object); // NOLINT(google-explicit-constructor): refs are assigned from objects

    [[nodiscard]] SceneObject* Get() const { return ResolveObject(m_id); }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    SceneObject* operator->() const { return Get(); }
    SceneObject& operator*() const { return *Get(); }
    [[nodiscard]] ObjectId Id() const { return m_id; }
    void SetId(ObjectId id) { m_id = id; }
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;

private:
    ObjectId m_id;
};

/// The untyped part of a component reference: the owning object and the component's slot on it.
class ComponentRefBase {
public:
    [[nodiscard]] Component* GetComponent() const { return m_object.IsNone() ? nullptr : ResolveComponent(m_object, m_slot); }
    [[nodiscard]] ObjectId ObjectIdValue() const { return m_object; }
    [[nodiscard]] uint16_t Slot() const { return m_slot; }
    void Set(ObjectId object, uint16_t slot) {
        m_object = object;
        m_slot = slot;
    }
    void SetFrom(const Component* component);
    void Clear() { m_object = {}; }
    friend bool operator==(const ComponentRefBase&, const ComponentRefBase&) = default;

protected:
    ObjectId m_object;
    uint16_t m_slot = 0;
};

/// A weak reference to a component of type T; reads as none once its object is destroyed.
template <class T>
class Ref : public ComponentRefBase {
public:
    Ref() = default;
    Ref(const T* component) { SetFrom(component); } // NOLINT(google-explicit-constructor)

    [[nodiscard]] T* Get() const { return static_cast<T*>(GetComponent()); }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
};

} // namespace snow
