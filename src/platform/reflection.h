// Component reflection: each game component declares its public fields and its button operations in
// one small table beside its class. Scene wiring binds buttons through it, scenario scripts read and
// write fields and call operations through it, and the windowed inspector shows it. No other
// reflection. Tables are built once, on first use, and never change.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace splitrace::platform {

class Component;
class SceneObject;

enum class FieldKind { Int, Float, Bool, String, Object };
// An object field holds a scene-object reference; a field that points at a component reads as that
// component's object and is written by taking the first component of its class on the object.
using FieldValue = std::variant<int, float, bool, std::string, SceneObject*>;

enum class ArgKind { None, String, Int };
using OperationArg = std::variant<std::monostate, std::string, int>;

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::function<FieldValue(const Component&)> get;
    // False when the value does not fit the field (wrong kind, or an object without the component).
    std::function<bool(Component&, const FieldValue&)> set;
};

struct OperationInfo {
    std::string name;
    ArgKind arg;
    std::function<void(Component&, const OperationArg&)> call;
};

class TypeInfo {
public:
    explicit TypeInfo(std::string name = "") : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<OperationInfo>& operations() const { return operations_; }
    const FieldInfo* find_field(std::string_view name) const;
    const OperationInfo* find_operation(std::string_view name) const;
    // An operation may be declared twice under one name, with and without an argument
    // (SelectCar(int) and SelectCar()): this finds the one taking `arg`, else the first of the name.
    const OperationInfo* find_operation(std::string_view name, ArgKind arg) const;

private:
    template <class C>
    friend class TypeBuilder;
    std::string name_;
    std::vector<FieldInfo> fields_;
    std::vector<OperationInfo> operations_;
};

FieldKind kind_of(const FieldValue& value);
std::string_view kind_name(FieldKind kind);
std::string_view kind_name(ArgKind kind);
// The field's value as a script would write it: 3, 0.5, true, "text", an object's name or null.
std::string describe_value(const FieldValue& value);

// Builds the table of component class C:
//   static const TypeInfo info = describe<LapChecker>("LapChecker")
//       .field("laps", &LapChecker::laps).operation("Reset", &LapChecker::Reset);
// A test holds each game table to its class's public fields (ReflectionTables).
template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name) : info_(std::move(name)) {}

    template <class T>
    TypeBuilder&& field(std::string name, T C::*member) && {
        FieldInfo f{std::move(name), FieldKind::Int, {}, {}};
        if constexpr (std::is_same_v<T, int>) {
            f.kind = FieldKind::Int;
        } else if constexpr (std::is_same_v<T, float>) {
            f.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<T, bool>) {
            f.kind = FieldKind::Bool;
        } else if constexpr (std::is_same_v<T, std::string>) {
            f.kind = FieldKind::String;
        } else if constexpr (std::is_pointer_v<T>) {
            f.kind = FieldKind::Object;
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(!std::is_enum_v<T>, "an enum field names its last value: .field(name, member, last)");
        } else {
            static_assert(std::is_pointer_v<T>, "a reflected field is int, float, bool, std::string or a pointer");
        }
        f.get = [member](const Component& c) -> FieldValue { return read(static_cast<const C&>(c).*member); };
        f.set = [member](Component& c, const FieldValue& v) { return write(static_cast<C&>(c).*member, v); };
        info_.fields_.push_back(std::move(f));
        return std::move(*this);
    }

    // A float inside a field, reached through `part` (a function of C& returning float&): one axis
    // of a vector field, named "offset.x" and so on.
    template <class Part>
    TypeBuilder&& float_part(std::string name, Part part) && {
        FieldInfo f{std::move(name), FieldKind::Float, {}, {}};
        f.get = [part](const Component& c) -> FieldValue { return part(const_cast<C&>(static_cast<const C&>(c))); };
        f.set = [part](Component& c, const FieldValue& v) { return assign_number(part(static_cast<C&>(c)), v); };
        info_.fields_.push_back(std::move(f));
        return std::move(*this);
    }

    // An enum reads as its number and takes a whole number from 0 to `last`, its values being
    // 0, 1, ... in order; any other is refused, so a script cannot store a value the code has no case for.
    template <class E>
        requires std::is_enum_v<E>
    TypeBuilder&& field(std::string name, E C::*member, E last) && {
        FieldInfo f{std::move(name), FieldKind::Int, {}, {}};
        f.get = [member](const Component& c) -> FieldValue { return static_cast<int>(static_cast<const C&>(c).*member); };
        f.set = [member, top = static_cast<int>(last)](Component& c, const FieldValue& v) {
            int number = 0;
            if (!assign_number(number, v) || number < 0 || number > top) return false;
            static_cast<C&>(c).*member = static_cast<E>(number);
            return true;
        };
        info_.fields_.push_back(std::move(f));
        return std::move(*this);
    }

    TypeBuilder&& operation(std::string name, void (C::*op)()) && {
        info_.operations_.push_back({std::move(name), ArgKind::None,
                                     [op](Component& c, const OperationArg&) { (static_cast<C&>(c).*op)(); }});
        return std::move(*this);
    }
    TypeBuilder&& operation(std::string name, void (C::*op)(std::string)) && {
        info_.operations_.push_back({std::move(name), ArgKind::String, [op](Component& c, const OperationArg& a) {
                                         const auto* s = std::get_if<std::string>(&a);
                                         (static_cast<C&>(c).*op)(s ? *s : std::string());
                                     }});
        return std::move(*this);
    }
    TypeBuilder&& operation(std::string name, void (C::*op)(int)) && {
        info_.operations_.push_back({std::move(name), ArgKind::Int, [op](Component& c, const OperationArg& a) {
                                         const auto* i = std::get_if<int>(&a);
                                         (static_cast<C&>(c).*op)(i ? *i : 0);
                                     }});
        return std::move(*this);
    }

    operator TypeInfo() && { return std::move(info_); }

private:
    static FieldValue read(int v) { return v; }
    static FieldValue read(float v) { return v; }
    static FieldValue read(bool v) { return v; }
    static FieldValue read(const std::string& v) { return v; }
    static FieldValue read(SceneObject* v) { return v; }
    template <class T>
    static FieldValue read(T* component) {
        return component ? &component_object(*component) : static_cast<SceneObject*>(nullptr);
    }

    static bool write(int& f, const FieldValue& v) { return assign_number(f, v); }
    static bool write(float& f, const FieldValue& v) { return assign_number(f, v); }
    static bool write(bool& f, const FieldValue& v) {
        if (const auto* b = std::get_if<bool>(&v)) return f = *b, true;
        return false;
    }
    static bool write(std::string& f, const FieldValue& v) {
        if (const auto* s = std::get_if<std::string>(&v)) return f = *s, true;
        return false;
    }
    static bool write(SceneObject*& f, const FieldValue& v) {
        if (const auto* o = std::get_if<SceneObject*>(&v)) return f = *o, true;
        return false;
    }
    template <class T>
    static bool write(T*& f, const FieldValue& v) {
        const auto* o = std::get_if<SceneObject*>(&v);
        if (!o) return false;
        if (!*o) return f = nullptr, true;
        T* found = find_component<T>(**o);
        if (!found) return false;
        f = found;
        return true;
    }
    template <class N>
    static bool assign_number(N& f, const FieldValue& v) {
        if (const auto* i = std::get_if<int>(&v)) return f = static_cast<N>(*i), true;
        if (const auto* x = std::get_if<float>(&v)) {
            if constexpr (std::is_same_v<N, int>) {
                // Whole numbers within range only: no silent truncation, and no out-of-range cast.
                if (!(*x >= -2147483648.0f && *x < 2147483648.0f) || *x != std::trunc(*x)) return false;
            }
            return f = static_cast<N>(*x), true;
        }
        return false;
    }
    // Defined in scene_object.h, which includes this header.
    template <class T>
    static SceneObject& component_object(T& component);
    template <class T>
    static T* find_component(SceneObject& object);

    TypeInfo info_;
};

template <class C>
TypeBuilder<C> describe(std::string name) {
    return TypeBuilder<C>(std::move(name));
}

}  // namespace splitrace::platform
