/*
 * Converts enumerations to and from JSON through a table of names indexed by value. RR_ENUM_NAMES
 * specialises FieldCodec for one type and passes its table to the two shared functions, which see
 * only plain ints.
 */
#pragma once

#include <cstddef>
#include <string>

#include "engine/Archive.hpp"

namespace engine::detail {

// Enumerations in data are written by name ("Radial360"); an index is accepted too.
inline int LoadEnumName(const Json& j, const char* const* names, size_t count, const Archive& a,
                        const std::string& f) {
    if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        // Checked in 64 bits, before narrowing to int could wrap a huge index into range. With
        // five names, 0 to 4 pass; -1 and 5 fail.
        if (i < 0 || size_t(i) >= count) a.Fail(f, "enumeration index out of range");
        return int(i);
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The match is exact, case included; an unknown name falls through to the error below.
        for (size_t i = 0; i < count; ++i)
            if (s == names[i]) return int(i);
    }
    std::string expected;
    for (size_t i = 0; i < count; ++i) expected += (i ? ", " : "") + std::string(names[i]);
    // Also reached by other JSON types, such as 1.0 or null. Fail must not return, as no value
    // follows.
    a.Fail(f, "expected one of " + expected);
}

inline Json SaveEnumName(int v, const char* const* names, size_t count) {
    if (v >= 0 && size_t(v) < count) return names[v];
    // A value outside the table is kept as its number, which LoadEnumName refuses.
    return v;
}

}  // namespace engine::detail

// Declares the field codec of an enumeration whose values are 0..n-1, named in order.
#define RR_ENUM_NAMES(Type, ...)                                                           \
    template <>                                                                            \
    struct FieldCodec<Type> {                                                              \
        static constexpr const char* kNames[] = {__VA_ARGS__};                             \
        static void Load(const Json& j, Type& v, const Archive& a, const std::string& f) { \
            v = Type(detail::LoadEnumName(j, kNames, std::size(kNames), a, f));            \
        }                                                                                  \
        static Json Save(const Type& v, const Archive&) {                                  \
            return detail::SaveEnumName(int(v), kNames, std::size(kNames));                \
        }                                                                                  \
    }
