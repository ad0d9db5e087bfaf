#pragma once
#include <bit>
#include <type_traits>

namespace test {

// std::bit_cast where the library has it; the browser build's libc++ (13) has only the builtin.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace test
