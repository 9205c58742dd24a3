#pragma once

#include <type_traits>

namespace port {

// std::bit_cast, which some libraries lack; both compilers have the builtin behind it.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

}  // namespace port
