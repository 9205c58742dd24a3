#pragma once

#include <cstddef>
#include <string_view>

namespace morvask {

// One value of an enumeration and the name logs and data use for it.
template <class Enum>
struct EnumName {
    Enum value;
    std::string_view name;
};

// The name of `value` in `names`, or `otherwise` for a value the table does not hold.
template <class Enum, std::size_t N>
constexpr std::string_view NameOf(const EnumName<Enum> (&names)[N], Enum value,
                                  std::string_view otherwise) {
    for (const EnumName<Enum>& entry : names)
        if (entry.value == value) return entry.name;
    return otherwise;
}

}  // namespace morvask
