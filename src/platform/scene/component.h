#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/scene/reflect.h"

/// Declares a component's type name, used by the scene file, `dump`, references and scheduled calls.
#define SNOW_COMPONENT(Type)                                                                                           \
public:                                                                                                                \
    static constexpr std::string_view kTypeName = #Type;                                                               \
    [[nodiscard]] std::string_view TypeName() const override { return kTypeName; }                                    \
                                                                                                                       \
private:

namespace snow {

class SceneObject;
class Behaviour;

/// Data attached to a scene object. Behaviours add steps; the engine's built-in components are plain data that the
/// engine's systems read (tweens, triggers, UI, audio).
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] virtual std::string_view TypeName() const = 0;
    /// This component as a behaviour, or null: the engine asks every frame, and a virtual call is far cheaper than
    /// a dynamic_cast that fails.
    [[nodiscard]] virtual Behaviour* AsBehaviour() { return nullptr; }
    [[nodiscard]] const Behaviour* AsBehaviour() const { return const_cast<Component*>(this)->AsBehaviour(); }

    /// Lists every field and public handler. Derived classes call their base's `reflect` first.
    virtual void reflect(Reflector& r);

    [[nodiscard]] SceneObject& Object() const { return *m_object; }
    [[nodiscard]] uint16_t Slot() const { return m_slot; }
    [[nodiscard]] bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    /// Active in the hierarchy and enabled.
    [[nodiscard]] bool IsActiveAndEnabled() const;
    [[nodiscard]] bool IsDestroyed() const { return m_destroyed; }

    /// Called once, when the component is attached to its object, before any field is loaded.
    virtual void OnAttached() {}
    /// Called after the scene loader or a copy has set every field.
    virtual void OnLoaded() {}
    /// Called once, when the component's object is destroyed (after the behaviours' destroy steps).
    virtual void OnDetached() {}

protected:
    bool m_enabled = true;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* m_object = nullptr;
    uint16_t m_slot = 0;
    bool m_destroyed = false;
};

/// `c` as a T, or null. A final component type is recognised by its type name, a behaviour through AsBehaviour;
/// only other bases need a dynamic_cast. Lookups by type run many times a frame, and most of them miss.
template <class T>
[[nodiscard]] T* ComponentCast(Component* c) {
    if constexpr (std::is_final_v<T> && requires { T::kTypeName; }) {
        return c->TypeName() == T::kTypeName ? static_cast<T*>(c) : nullptr;
    } else if constexpr (std::is_same_v<std::remove_const_t<T>, Behaviour>) {
        return c->AsBehaviour();
    } else {
        return dynamic_cast<T*>(c);
    }
}

/// Creates components by type name for the scene loader and for copies.
struct ComponentType {
    std::string_view name;
    std::unique_ptr<Component> (*create)();
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <class T>
    void Register() {
        Add({T::kTypeName, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }});
    }
    void Add(const ComponentType& type);
    [[nodiscard]] const ComponentType* Find(std::string_view name) const;

private:
    std::vector<ComponentType> m_types;
};

} // namespace snow
