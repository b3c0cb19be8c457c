/*
 * Looks up fields and operations by name in a component's table and turns kinds and values into
 * text. Lookups scan in declaration order, so the first match wins, and a name not found gives a
 * null pointer that the caller must check.
 */
#include "platform/reflection.h"

#include <cstdio>

#include "platform/scene_object.h"

namespace splitrace::platform {

const FieldInfo* TypeInfo::find_field(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::find_operation(std::string_view name) const {
    for (const OperationInfo& o : operations_)
        if (o.name == name) return &o;
    return nullptr;
}

const OperationInfo* TypeInfo::find_operation(std::string_view name, ArgKind arg) const {
    for (const OperationInfo& o : operations_)
        if (o.name == name && o.arg == arg) return &o;
    // No overload takes this kind of argument, so the result's arg may differ from the one asked
    // for.
    return find_operation(name);
}

FieldKind kind_of(const FieldValue& value) {
    // The cases follow the order of FieldValue's alternatives; reordering the variant means
    // changing them too.
    switch (value.index()) {
        case 0: return FieldKind::Int;
        case 1: return FieldKind::Float;
        case 2: return FieldKind::Bool;
        case 3: return FieldKind::String;
        default: return FieldKind::Object;
    }
}

std::string_view kind_name(FieldKind kind) {
    switch (kind) {
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Bool: return "bool";
        case FieldKind::String: return "string";
        case FieldKind::Object: return "object";
    }
    return "?";
}

std::string_view kind_name(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::String: return "string";
        case ArgKind::Int: return "int";
    }
    return "?";
}

std::string describe_value(const FieldValue& value) {
    if (const auto* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value)) {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros: 0.5 gives 0.5, 3.0 gives 3.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(*f));
        return text;
    }
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* s = std::get_if<std::string>(&value)) return "\"" + *s + "\"";
    // Only the object alternative is left here; the object pointer it holds may still be null.
    const auto* o = std::get_if<SceneObject*>(&value);
    return *o ? "\"" + (*o)->name() + "\"" : "null";
}

}  // namespace splitrace::platform
