// Move/forward helpers, comparison functors and enum-flag operators that every
// container and most gameplay code use. Header-only; nothing here allocates.
#pragma once

#include "Core/CoreTypes.h"

#include <functional>
#include <type_traits>
#include <utility>

// Moving from a const object or a temporary silently copies; refuse both so the
// caller learns the move never happened.
template <typename T> [[nodiscard]] constexpr std::remove_reference_t<T>&& MoveTemp(T&& Obj) noexcept
{
    using CastType = std::remove_reference_t<T>;
    // An lvalue argument makes T a reference type and an rvalue does not, so the mistake is caught
    // at compile time.
    static_assert(std::is_lvalue_reference_v<T>, "MoveTemp called on an rvalue");
    // CastType has lost its reference but kept const, which is what lets this test see a const
    // object.
    static_assert(!std::is_const_v<CastType>, "MoveTemp called on a const object");
    return static_cast<CastType&&>(Obj);
}

// For generic code where the argument may be const or already an rvalue.
template <typename T> [[nodiscard]] constexpr std::remove_reference_t<T>&& MoveTempIfPossible(T&& Obj) noexcept
{
    // A const object yields a const rvalue reference. An ordinary move constructor cannot bind to
    // that, so the caller may get a copy without notice.
    return static_cast<std::remove_reference_t<T>&&>(Obj);
}

// Returns a separate value: an lvalue is copied, while an rvalue is moved into the result. Decay
// also strips const and turns an array into a pointer, so the elements of an array are not copied.
template <typename T> [[nodiscard]] constexpr std::decay_t<T> CopyTemp(T&& Val)
{
    return std::decay_t<T>(std::forward<T>(Val));
}

// T cannot be deduced from this parameter, so callers must spell it out. Reference collapsing then
// does the work: T = int& returns int&, and T = int returns int&&.
template <typename T> [[nodiscard]] constexpr T&& Forward(std::remove_reference_t<T>& Obj) noexcept
{
    return static_cast<T&&>(Obj);
}

// Chosen when the argument is itself an rvalue, such as the result of a call. Obj has a name and
// is an lvalue in here, so the cast is needed to make it an rvalue again.
template <typename T> [[nodiscard]] constexpr T&& Forward(std::remove_reference_t<T>&& Obj) noexcept
{
    return static_cast<T&&>(Obj);
}

// Three moves through a temporary, so T must be both move constructible and move assignable. The
// noexcept clause promises no throw only if both of those operations do.
template <typename T>
constexpr void Swap(T& A, T& B) noexcept(std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_assignable_v<T>)
{
    // From here until the next line A is in its moved-from state. If A and B are the same object,
    // the middle step is a self-move, which T has to tolerate.
    T Temp(static_cast<T&&>(A));
    A = static_cast<T&&>(B);
    B = static_cast<T&&>(Temp);
}

// Sets Obj to NewValue and hands back what it held.
template <typename T, typename U = T> constexpr T Exchange(T& Obj, U&& NewValue)
{
    // The old value is moved out before NewValue is read, so NewValue must not refer to Obj or to
    // something inside it.
    T Old(static_cast<T&&>(Obj));
    Obj = std::forward<U>(NewValue);
    return Old;
}

// Going through std::invoke means that pointers to members work as well as functions and lambdas.
// decltype(auto) keeps a returned reference as a reference instead of copying what it refers to.
template <typename FuncType, typename... ArgTypes> constexpr decltype(auto) Invoke(FuncType&& Func, ArgTypes&&... Args)
{
    return std::invoke(std::forward<FuncType>(Func), std::forward<ArgTypes>(Args)...);
}

// With a named T both operands are taken as T, so an argument of another type is converted before
// the comparison.
template <typename T = void> struct TLess
{
    constexpr bool operator()(const T& A, const T& B) const { return A < B; }
};

// Deduces each operand's type on its own, so mixed types are compared directly and no temporary T
// is built.
template <> struct TLess<void>
{
    template <typename T, typename U> constexpr bool operator()(const T& A, const U& B) const { return A < B; }
};

// Swaps the operands of operator<, so T needs no operator>. Equal values give false, as sorting
// algorithms require of a strict order.
template <typename T = void> struct TGreater
{
    constexpr bool operator()(const T& A, const T& B) const { return B < A; }
};

// For mixed types the second operand ends up on the left, so a U < T comparison must exist.
template <> struct TGreater<void>
{
    template <typename T, typename U> constexpr bool operator()(const T& A, const U& B) const { return B < A; }
};

// Sorting a container of raw pointers hands the predicate the pointees. Other
// pointer-like types may specialise this next to their own definition.
template <typename T, typename PredicateType> struct TDereferenceWrapper
{
    // Held by reference to avoid copying the predicate, which therefore has to outlive the
    // wrapper.
    const PredicateType& Predicate;

    constexpr explicit TDereferenceWrapper(const PredicateType& InPredicate) : Predicate(InPredicate) {}
    constexpr bool operator()(const T& A, const T& B) const { return Predicate(A, B); }
};

// Picked by partial specialisation when the elements are raw pointers. Both pointers are
// dereferenced without a test, so the container must hold no null elements when it is sorted this
// way.
template <typename T, typename PredicateType> struct TDereferenceWrapper<T*, PredicateType>
{
    const PredicateType& Predicate;

    constexpr explicit TDereferenceWrapper(const PredicateType& InPredicate) : Predicate(InPredicate) {}
    constexpr bool operator()(T* A, T* B) const { return Predicate(*A, *B); }
};

// One shared bit is enough: Flags 0b0110 with Contains 0b0011 leaves 0b0010, so true. An empty
// Contains gives false.
template <typename Enum> [[nodiscard]] constexpr bool EnumHasAnyFlags(Enum Flags, Enum Contains)
{
    using U = std::underlying_type_t<Enum>;
    return (static_cast<U>(Flags) & static_cast<U>(Contains)) != 0;
}

// Each bit of Contains must be set: 0b0110 with 0b0011 leaves 0b0010, which differs from 0b0011,
// so false. An empty Contains gives true, the opposite of EnumHasAnyFlags.
template <typename Enum> [[nodiscard]] constexpr bool EnumHasAllFlags(Enum Flags, Enum Contains)
{
    using U = std::underlying_type_t<Enum>;
    return (static_cast<U>(Flags) & static_cast<U>(Contains)) == static_cast<U>(Contains);
}

// Changes Flags in place and goes through the underlying type, so it also works for enums that
// have no flag operators declared.
template <typename Enum> constexpr void EnumAddFlags(Enum& Flags, Enum FlagsToAdd)
{
    using U = std::underlying_type_t<Enum>;
    Flags = static_cast<Enum>(static_cast<U>(Flags) | static_cast<U>(FlagsToAdd));
}

// Clears by masking with the complement: 0b0111 without 0b0010 becomes 0b0101. Bits that were not
// set stay clear, so removing a flag twice does no harm.
template <typename Enum> constexpr void EnumRemoveFlags(Enum& Flags, Enum FlagsToRemove)
{
    using U = std::underlying_type_t<Enum>;
    Flags = static_cast<Enum>(static_cast<U>(Flags) & ~static_cast<U>(FlagsToRemove));
}

// Prefix is inline at namespace scope and friend inside a class, where a plain operator would
// become a member. The results keep the enum type, so a scoped enum still cannot be used directly
// as a condition; use operator! or EnumHasAnyFlags. operator~ flips every bit of the underlying
// type, including bits with no enumerator, so its result is best used as a mask with &.
#define ZE_ENUM_CLASS_FLAGS_IMPL(Prefix, Enum)                                                                                             \
    Prefix constexpr Enum& operator|=(Enum& L, Enum R)                                                                                     \
    {                                                                                                                                      \
        return L = static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(L) | static_cast<std::underlying_type_t<Enum>>(R));         \
    }                                                                                                                                      \
    Prefix constexpr Enum& operator&=(Enum& L, Enum R)                                                                                     \
    {                                                                                                                                      \
        return L = static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(L) & static_cast<std::underlying_type_t<Enum>>(R));         \
    }                                                                                                                                      \
    Prefix constexpr Enum& operator^=(Enum& L, Enum R)                                                                                     \
    {                                                                                                                                      \
        return L = static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(L) ^ static_cast<std::underlying_type_t<Enum>>(R));         \
    }                                                                                                                                      \
    Prefix constexpr Enum operator|(Enum L, Enum R)                                                                                        \
    {                                                                                                                                      \
        return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(L) | static_cast<std::underlying_type_t<Enum>>(R));             \
    }                                                                                                                                      \
    Prefix constexpr Enum operator&(Enum L, Enum R)                                                                                        \
    {                                                                                                                                      \
        return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(L) & static_cast<std::underlying_type_t<Enum>>(R));             \
    }                                                                                                                                      \
    Prefix constexpr Enum operator^(Enum L, Enum R)                                                                                        \
    {                                                                                                                                      \
        return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(L) ^ static_cast<std::underlying_type_t<Enum>>(R));             \
    }                                                                                                                                      \
    Prefix constexpr bool operator!(Enum E)                                                                                                \
    {                                                                                                                                      \
        return !static_cast<std::underlying_type_t<Enum>>(E);                                                                              \
    }                                                                                                                                      \
    Prefix constexpr Enum operator~(Enum E)                                                                                                \
    {                                                                                                                                      \
        return static_cast<Enum>(~static_cast<std::underlying_type_t<Enum>>(E));                                                           \
    }

// At namespace scope, after the enum.
#define ENUM_CLASS_FLAGS(Enum) ZE_ENUM_CLASS_FLAGS_IMPL(inline, Enum)

// Inside a class, for an enum declared in it.
#define FRIEND_ENUM_CLASS_FLAGS(Enum) ZE_ENUM_CLASS_FLAGS_IMPL(friend, Enum)
