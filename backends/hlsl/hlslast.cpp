/*
 * Translates between type keywords and types in both directions by scanning one table from the
 * top, so the order of its rows decides which name a type is shown under.
 */
#include "backends/hlsl/hlslast.h"

namespace bw
{
namespace platform
{
namespace hlsl
{
namespace
{
struct NamedType
{
    const char* name;
    Type type;
};

// The type keywords; the first of a type's names is the one messages show.
const NamedType kTypeNames[] = {
    {"void", {BaseType::Void, 1}},       {"bool", {BaseType::Bool, 1}},
    {"bool2", {BaseType::Bool, 2}},      {"bool3", {BaseType::Bool, 3}},
    {"bool4", {BaseType::Bool, 4}},      {"int", {BaseType::Int, 1}},
    {"int2", {BaseType::Int, 2}},        {"int3", {BaseType::Int, 3}},
    {"int4", {BaseType::Int, 4}},        {"float", {BaseType::Float, 1}},
    {"float2", {BaseType::Float, 2}},    {"float3", {BaseType::Float, 3}},
    {"float4", {BaseType::Float, 4}},    {"sampler2D", {BaseType::Sampler, 1}},
    {"half", {BaseType::Float, 1}},      {"half2", {BaseType::Float, 2}},
    {"half3", {BaseType::Float, 3}},     {"half4", {BaseType::Float, 4}},
    {"sampler", {BaseType::Sampler, 1}},
};
} // namespace

std::string TypeName(const Type& type)
{
    // Structures have no row in the table, so they answer with their own name.
    if (type.structure)
        return type.structure->name;
    // half3 and float3 are the same Type; float3 stands earlier in the table, so the scan returns
    // it for both.
    for (const NamedType& named : kTypeNames)
        if (named.type == type)
            return named.name;
    return "?";
}

bool FindTypeName(const std::string& name, Type* type)
{
    for (const NamedType& named : kTypeNames)
        if (name == named.name)
        {
            *type = named.type;
            return true;
        }
    // For an unknown word *type is left untouched.
    return false;
}
} // namespace hlsl
} // namespace platform
} // namespace bw
