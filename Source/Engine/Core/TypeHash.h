// GetTypeHash for built-in types and the combiners keyed containers use. Class
// types define their own GetTypeHash beside their declaration; TSet and TMap call
// it unqualified so it is found by argument-dependent lookup.
#pragma once

#include "Core/CoreTypes.h"

#include <bit>
#include <type_traits>

[[nodiscard]] constexpr uint32 HashCombine(uint32 A, uint32 C)
{
    // Bob Jenkins' 96-bit mix: order-sensitive and spreads every input bit.
    uint32 B = 0x9e3779b9u;
    A += B;
    A -= B;
    A -= C;
    A ^= (C >> 13);
    B -= C;
    B -= A;
    B ^= (A << 8);
    C -= A;
    C -= B;
    C ^= (B >> 13);
    A -= B;
    A -= C;
    A ^= (C >> 12);
    B -= C;
    B -= A;
    B ^= (A << 16);
    C -= A;
    C -= B;
    C ^= (B >> 5);
    A -= B;
    A -= C;
    A ^= (C >> 3);
    B -= C;
    B -= A;
    B ^= (A << 10);
    C -= A;
    C -= B;
    C ^= (B >> 15);
    return C;
}

// Cheaper and weaker; fine when the result only feeds a bucket index.
[[nodiscard]] constexpr uint32 HashCombineFast(uint32 A, uint32 B)
{
    return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2));
}

template <typename T>
requires std::is_integral_v<T>
[[nodiscard]] constexpr uint32 GetTypeHash(T Value)
{
    if constexpr (sizeof(T) <= 4)
    {
        return static_cast<uint32>(Value);
    }
    else
    {
        const uint64 Bits = static_cast<uint64>(Value);
        return static_cast<uint32>(Bits) + static_cast<uint32>(Bits >> 32) * 23u;
    }
}

template <typename T>
requires std::is_enum_v<T>
[[nodiscard]] constexpr uint32 GetTypeHash(T Value)
{
    return GetTypeHash(static_cast<std::underlying_type_t<T>>(Value));
}

// +0 and -0 compare equal, so they must hash equal.
[[nodiscard]] inline uint32 GetTypeHash(float Value)
{
    return Value == 0.0f ? 0u : std::bit_cast<uint32>(Value);
}

[[nodiscard]] inline uint32 GetTypeHash(double Value)
{
    return Value == 0.0 ? 0u : GetTypeHash(std::bit_cast<uint64>(Value));
}

[[nodiscard]] inline uint32 PointerHash(const void* Key)
{
    // Allocations are 16-byte aligned, so the low bits carry nothing.
    const uint64 Bits = static_cast<uint64>(reinterpret_cast<UPTRINT>(Key)) >> 4;
    return static_cast<uint32>(Bits) ^ static_cast<uint32>(Bits >> 32);
}

[[nodiscard]] inline uint32 PointerHash(const void* Key, uint32 C)
{
    return HashCombine(PointerHash(Key), C);
}

template <typename T> [[nodiscard]] inline uint32 GetTypeHash(T* Value)
{
    return PointerHash(reinterpret_cast<const void*>(Value));
}

[[nodiscard]] inline uint32 GetTypeHash(std::nullptr_t)
{
    return 0;
}
