#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/scene/asset_table.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace snow {

class Component;
class JsonWriter;

/// Names of an enumeration whose values run 0..n-1, for the scene file, the script and `dump`.
struct EnumInfo {
    std::string_view typeName;
    std::span<const std::string_view> names;
    [[nodiscard]] int Find(std::string_view name) const;
    [[nodiscard]] std::string_view Name(int value) const;
};

/// Specialise with `static const EnumInfo& Info()` for every enumeration a component reflects.
template <class E>
struct EnumTraits;

struct EnumField {
    int32_t* value;
    const EnumInfo* info;
};

/// What a component reference field accepts.
struct RefTypeInfo {
    std::string_view typeName;
    bool (*accepts)(const Component*);
};

struct RefField {
    ComponentRefBase* ref;
    const RefTypeInfo* type;
};

struct ListOps;
struct ListField {
    void* list;
    const ListOps* ops;
};

/// A value that only `dump` shows (maps, stacks and other runtime state the scene never sets).
struct DumpOnlyField {
    const void* value;
    void (*write)(const void*, JsonWriter&);
};

/// One button binding: which handler of which object a click calls.
struct ClickBinding {
    ObjectRef target;
    std::string component; ///< type name; empty means the first component that has the handler
    std::string handler;
    bool hasArg = false;
    int32_t arg = 0;
};

using FieldValue = std::variant<bool*, int32_t*, float*, std::string*, Vec2*, Vec3*, Color*, EnumField, ObjectRef*,
                                RefField, Sprite*, AudioClip*, ListField, std::vector<ClickBinding>*, DumpOnlyField>;

struct ListOps {
    size_t (*size)(const void*);
    void (*resize)(void*, size_t);
    FieldValue (*element)(void*, size_t);
};

/// The argument a handler receives from a button binding, a script or a scheduled call.
struct HandlerArg {
    bool present = false;
    int32_t value = 0;
};

enum class HandlerParam { None, Int, Float, Bool, Enum };

/// A public handler of a component, callable by name. Stored member pointers are type-erased into a
/// fixed buffer so that calls by name allocate nothing.
struct HandlerInfo {
    std::string_view name;
    HandlerParam param = HandlerParam::None;
    const EnumInfo* enumInfo = nullptr;
    void (*invoke)(Component*, const HandlerInfo&, const HandlerArg&) = nullptr;
    alignas(void*) unsigned char member[2 * sizeof(void*)] = {};
};

template <class T>
FieldValue MakeField(T& value);

/// The one list of a component's fields and handlers. Each component's `reflect` feeds it; visitors load the scene,
/// copy object trees, dump fields and collect handlers from the same list.
class Reflector {
public:
    virtual ~Reflector() = default;
    virtual void Visit(std::string_view name, const FieldValue& value) = 0;
    virtual void VisitHandler(const HandlerInfo& /*handler*/) {}
    [[nodiscard]] virtual bool WantsHandlers() const { return false; }

    template <class T>
    void field(std::string_view name, T& value) {
        Visit(name, MakeField(value));
    }

    template <class C>
    void handler(std::string_view name, void (C::*fn)()) {
        if (WantsHandlers()) {
            VisitHandler(Make<C>(name, fn, HandlerParam::None, nullptr, &Invoke0<C>));
        }
    }
    template <class C>
    void handler(std::string_view name, void (C::*fn)(int32_t)) {
        if (WantsHandlers()) {
            VisitHandler(Make<C>(name, fn, HandlerParam::Int, nullptr, &InvokeInt<C>));
        }
    }
    template <class C>
    void handler(std::string_view name, void (C::*fn)(float)) {
        if (WantsHandlers()) {
            VisitHandler(Make<C>(name, fn, HandlerParam::Float, nullptr, &InvokeFloat<C>));
        }
    }
    template <class C>
    void handler(std::string_view name, void (C::*fn)(bool)) {
        if (WantsHandlers()) {
            VisitHandler(Make<C>(name, fn, HandlerParam::Bool, nullptr, &InvokeBool<C>));
        }
    }
    template <class C, class E>
        requires std::is_enum_v<E>
    void handler(std::string_view name, void (C::*fn)(E)) {
        if (WantsHandlers()) {
            VisitHandler(Make<C>(name, fn, HandlerParam::Enum, &EnumTraits<E>::Info(), &InvokeEnum<C, E>));
        }
    }

private:
    template <class C, class Fn>
    static HandlerInfo Make(std::string_view name, Fn fn, HandlerParam param, const EnumInfo* info,
                            void (*invoke)(Component*, const HandlerInfo&, const HandlerArg&)) {
        static_assert(sizeof(Fn) <= sizeof(HandlerInfo::member), "member pointer too large");
        HandlerInfo h;
        h.name = name;
        h.param = param;
        h.enumInfo = info;
        h.invoke = invoke;
        std::memcpy(h.member, &fn, sizeof(Fn));
        return h;
    }
    template <class Fn>
    static Fn Member(const HandlerInfo& h) {
        Fn fn;
        std::memcpy(&fn, h.member, sizeof(Fn));
        return fn;
    }
    template <class C>
    static void Invoke0(Component* c, const HandlerInfo& h, const HandlerArg&) {
        (static_cast<C*>(c)->*Member<void (C::*)()>(h))();
    }
    template <class C>
    static void InvokeInt(Component* c, const HandlerInfo& h, const HandlerArg& a) {
        (static_cast<C*>(c)->*Member<void (C::*)(int32_t)>(h))(a.value);
    }
    template <class C>
    static void InvokeFloat(Component* c, const HandlerInfo& h, const HandlerArg& a) {
        (static_cast<C*>(c)->*Member<void (C::*)(float)>(h))(static_cast<float>(a.value));
    }
    template <class C>
    static void InvokeBool(Component* c, const HandlerInfo& h, const HandlerArg& a) {
        (static_cast<C*>(c)->*Member<void (C::*)(bool)>(h))(a.value != 0);
    }
    template <class C, class E>
    static void InvokeEnum(Component* c, const HandlerInfo& h, const HandlerArg& a) {
        (static_cast<C*>(c)->*Member<void (C::*)(E)>(h))(static_cast<E>(a.value));
    }
};

// ---- how each field type becomes a FieldValue ----

template <class T>
struct DumpTraits; // specialise with `static void Write(const T&, JsonWriter&)` for dump-only types

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
const RefTypeInfo& RefTypeOf() {
    static const RefTypeInfo info{T::kTypeName,
                                  [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};
    return info;
}

template <class Elem>
const ListOps& ListOpsOf() {
    static const ListOps ops{
        [](const void* l) { return static_cast<const std::vector<Elem>*>(l)->size(); },
        [](void* l, size_t n) { static_cast<std::vector<Elem>*>(l)->resize(n); },
        [](void* l, size_t i) { return MakeField((*static_cast<std::vector<Elem>*>(l))[i]); },
    };
    return ops;
}

template <class T>
concept HasDumpTraits = requires(const T& v, JsonWriter& w) { DumpTraits<T>::Write(v, w); };

template <class T>
FieldValue MakeField(T& value) {
    if constexpr (HasDumpTraits<T>) {
        return FieldValue{DumpOnlyField{&value, [](const void* v, JsonWriter& w) {
                                            DumpTraits<T>::Write(*static_cast<const T*>(v), w);
                                        }}};
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                  std::is_same_v<T, Color> || std::is_same_v<T, ObjectRef> || std::is_same_v<T, Sprite> ||
                  std::is_same_v<T, AudioClip> || std::is_same_v<T, std::vector<ClickBinding>>) {
        return FieldValue{&value};
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == sizeof(int32_t), "reflected enumerations are 32-bit");
        return FieldValue{EnumField{reinterpret_cast<int32_t*>(&value), &EnumTraits<T>::Info()}};
    } else if constexpr (IsRef<T>::value) {
        return FieldValue{RefField{&value, &RefTypeOf<typename IsRef<T>::Target>()}};
    } else if constexpr (IsVector<T>::value) {
        return FieldValue{ListField{&value, &ListOpsOf<typename IsVector<T>::Element>()}};
    } else {
        static_assert(HasDumpTraits<T>, "reflected field of a type without DumpTraits");
        return {};
    }
}

} // namespace snow
