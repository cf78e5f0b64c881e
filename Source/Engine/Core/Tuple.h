// TTuple and its two-element form TPair (members Key and Value), the element type
// of TMap and the usual way to return two things. Structured bindings work on
// TPair through its two public members.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "Core/TypeHash.h"

#include <tuple>
#include <type_traits>
#include <utility>

// Groups values of different types so they can be stored, compared, hashed and passed on as call
// arguments. The general form wraps a std::tuple, while the two-element specialisation stores Key
// and Value directly; both offer Get, Num, ApplyAfter, ApplyBefore and the comparisons, so generic
// code can take either. The free functions at the end build on those members. This declaration
// comes first because TIsTuple names the template, and the general form's constructor in turn uses
// TIsTuple.
template <typename... Types> struct TTuple;

namespace ZE::TuplePrivate
{
template <typename T> inline constexpr bool TIsTuple = false;
template <typename... Types> inline constexpr bool TIsTuple<TTuple<Types...>> = true;
} // namespace ZE::TuplePrivate

template <typename... Types> struct TTuple
{
    std::tuple<Types...> Elements;

    // Value-initialised, so a default tuple of numbers holds zeros.
    constexpr TTuple() : Elements() {}

    // The count test leaves the empty tuple to the default constructor. The single-argument test
    // matters when copying a non-const TTuple<int32>: this forwarding constructor would match
    // better than the copy constructor and try to build an int32 from a tuple. Only the
    // one-element form is explicit.
    template <typename... ArgTypes>
    requires(sizeof...(ArgTypes) == sizeof...(Types) && sizeof...(Types) > 0 &&
             !(sizeof...(ArgTypes) == 1 && (ZE::TuplePrivate::TIsTuple<std::decay_t<ArgTypes>> &&
                                            ...))) constexpr explicit(sizeof...(Types) == 1) TTuple(ArgTypes&&... Args)
        : Elements(std::forward<ArgTypes>(Args)...)
    {
    }

    template <uint32 Index> constexpr auto& Get() & { return std::get<Index>(Elements); }
    template <uint32 Index> constexpr const auto& Get() const& { return std::get<Index>(Elements); }
    // On an expiring tuple this yields an rvalue, so a move-only element can be moved out.
    template <uint32 Index> constexpr auto&& Get() && { return std::get<Index>(std::move(Elements)); }

    static constexpr int32 Num() { return static_cast<int32>(sizeof...(Types)); }

    // Calls Func(Args..., elements...): how bound payloads are passed after call arguments.
    template <typename FuncType, typename... ArgTypes> decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) const
    {
        // Elements are passed as const references, so the tuple keeps them and can be applied
        // again. With elements (3, 4), ApplyAfter(F, 1) calls F(1, 3, 4), while ApplyBefore(F, 1)
        // calls F(3, 4, 1).
        return std::apply([&](const Types&... Elems) -> decltype(auto)
                          { return std::invoke(std::forward<FuncType>(Func), std::forward<ArgTypes>(Args)..., Elems...); },
                          Elements);
    }

    // Calls Func(elements..., Args...).
    template <typename FuncType, typename... ArgTypes> decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) const
    {
        return std::apply([&](const Types&... Elems) -> decltype(auto)
                          { return std::invoke(std::forward<FuncType>(Func), Elems..., std::forward<ArgTypes>(Args)...); },
                          Elements);
    }

    friend constexpr bool operator==(const TTuple& A, const TTuple& B) { return A.Elements == B.Elements; }
    friend constexpr bool operator<(const TTuple& A, const TTuple& B) { return A.Elements < B.Elements; }
};

// Has no Elements member, so code that reads Elements works only with the general form.
template <typename KeyType, typename ValueType> struct TTuple<KeyType, ValueType>
{
    KeyType Key;
    ValueType Value;

    constexpr TTuple() : Key(), Value() {}

    template <typename KeyArg, typename ValueArg>
    requires std::is_constructible_v<KeyType, KeyArg&&> && std::is_constructible_v<ValueType, ValueArg&&>
    constexpr TTuple(KeyArg&& InKey, ValueArg&& InValue) : Key(std::forward<KeyArg>(InKey)), Value(std::forward<ValueArg>(InValue)) {}

    // Converts between pair types, such as int32 members to int64. The same type is excluded and
    // left to the implicit copy and move constructors. Members are copied even when the source is
    // a temporary.
    template <typename OtherKey, typename OtherValue>
    requires(!std::is_same_v<TTuple<OtherKey, OtherValue>, TTuple>) &&
        std::is_constructible_v<KeyType, const OtherKey&>&& std::is_constructible_v<ValueType, const OtherValue&> constexpr TTuple(
            const TTuple<OtherKey, OtherValue>& Other)
        : Key(Other.Key),
    Value(Other.Value)
    {
    }

    template <uint32 Index> constexpr auto& Get() &
    {
        // Needed because the else branch below would otherwise return Value for any index above 0.
        static_assert(Index < 2, "TPair has two elements");
        if constexpr (Index == 0)
            return Key;
        else
            return Value;
    }
    // Also serves temporaries, since the pair has no rvalue overload: the result is then a const
    // reference that must not outlive the pair.
    template <uint32 Index> constexpr const auto& Get() const&
    {
        static_assert(Index < 2, "TPair has two elements");
        if constexpr (Index == 0)
            return Key;
        else
            return Value;
    }

    static constexpr int32 Num() { return 2; }

    template <typename FuncType, typename... ArgTypes> decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) const
    {
        return std::invoke(std::forward<FuncType>(Func), std::forward<ArgTypes>(Args)..., Key, Value);
    }

    template <typename FuncType, typename... ArgTypes> decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) const
    {
        return std::invoke(std::forward<FuncType>(Func), Key, Value, std::forward<ArgTypes>(Args)...);
    }

    friend constexpr bool operator==(const TTuple& A, const TTuple& B) { return A.Key == B.Key && A.Value == B.Value; }
    // Orders by Key and looks at Value only when neither key is less, using nothing but operator<.
    // So (1, 9) < (2, 0) and (1, 2) < (1, 3) hold, but (2, 0) < (1, 9) does not.
    friend constexpr bool operator<(const TTuple& A, const TTuple& B) { return A.Key < B.Key || (!(B.Key < A.Key) && A.Value < B.Value); }
};

template <typename KeyType, typename ValueType> using TPair = TTuple<KeyType, ValueType>;

// Decaying drops references and const, so the tuple holds its own copies; a string literal,
// however, becomes a pointer to its characters. Two arguments give the Key and Value form.
template <typename... ArgTypes> [[nodiscard]] constexpr TTuple<std::decay_t<ArgTypes>...> MakeTuple(ArgTypes&&... Args)
{
    return TTuple<std::decay_t<ArgTypes>...>(std::forward<ArgTypes>(Args)...);
}

template <uint32 Index, typename... Types> constexpr auto& Get(TTuple<Types...>& Tuple)
{
    // The template keyword is required because the type of Tuple depends on a parameter; without
    // it the < would be read as less-than.
    return Tuple.template Get<Index>();
}

template <uint32 Index, typename... Types> constexpr const auto& Get(const TTuple<Types...>& Tuple)
{
    return Tuple.template Get<Index>();
}

template <typename KeyType, typename ValueType> [[nodiscard]] uint32 GetTypeHash(const TTuple<KeyType, ValueType>& Pair)
{
    // HashCombine depends on order, so swapping Key and Value generally changes the hash. Both
    // types need a GetTypeHash of their own.
    return HashCombine(GetTypeHash(Pair.Key), GetTypeHash(Pair.Value));
}

template <typename... Types>
requires(sizeof...(Types) != 2) [[nodiscard]] uint32 GetTypeHash(const TTuple<Types...>& Tuple)
{
    // Folds from left to right starting at 0, so an empty tuple hashes to 0 and (a, b) order
    // matters. Two-element tuples are kept out by the constraint because they have no Elements to
    // apply over.
    uint32 Hash = 0;
    std::apply([&Hash](const Types&... Elems) { ((Hash = HashCombine(Hash, GetTypeHash(Elems))), ...); }, Tuple.Elements);
    return Hash;
}
