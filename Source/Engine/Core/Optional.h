// TOptional: a value that may be unset, for lookups and settings that can be
// absent. Reading an unset value is a fatal check.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "Core/TypeHash.h"

#include <optional>
#include <type_traits>
#include <utility>

struct FNullOpt
{
    // With no default constructor, an empty {} cannot become an FNullOpt.
    explicit constexpr FNullOpt(int) {}
};
inline constexpr FNullOpt NullOpt{0};

enum EInPlace
{
    InPlace
};

// Wraps std::optional and adds the checked access. Conversion from a value or NullOpt is implicit,
// so a function returning TOptional can return either directly.
template <typename OptionalType> class TOptional
{
public:
    using ElementType = OptionalType;

    constexpr TOptional() = default;
    constexpr TOptional(FNullOpt) {}
    constexpr TOptional(const OptionalType& InValue) : Storage(InValue) {}
    constexpr TOptional(OptionalType&& InValue) : Storage(std::move(InValue)) {}

    // The InPlace tag builds the value inside Storage from Args, with no temporary to copy or
    // move.
    template <typename... ArgTypes>
    constexpr explicit TOptional(EInPlace, ArgTypes&&... Args) : Storage(std::in_place, std::forward<ArgTypes>(Args)...)
    {
    }

    TOptional& operator=(FNullOpt)
    {
        Reset();
        return *this;
    }
    TOptional& operator=(const OptionalType& InValue)
    {
        // Assigns to the held value if there is one, otherwise constructs a new one.
        Storage = InValue;
        return *this;
    }
    TOptional& operator=(OptionalType&& InValue)
    {
        Storage = std::move(InValue);
        return *this;
    }

    // Destroys any held value before building the new one, so Args must not refer to the old
    // value.
    template <typename... ArgTypes> OptionalType& Emplace(ArgTypes&&... Args) { return Storage.emplace(std::forward<ArgTypes>(Args)...); }

    void Reset() { Storage.reset(); }

    [[nodiscard]] constexpr bool IsSet() const { return Storage.has_value(); }
    // Tells whether a value is set, not what it is: a TOptional<bool> holding false converts to
    // true.
    constexpr explicit operator bool() const { return Storage.has_value(); }

    [[nodiscard]] OptionalType& GetValue()
    {
        checkf(IsSet(), "It is an error to call GetValue() on an unset TOptional");
        return *Storage;
    }
    [[nodiscard]] const OptionalType& GetValue() const
    {
        checkf(IsSet(), "It is an error to call GetValue() on an unset TOptional");
        return *Storage;
    }

    OptionalType& operator*() { return GetValue(); }
    const OptionalType& operator*() const { return GetValue(); }
    OptionalType* operator->() { return &GetValue(); }
    const OptionalType* operator->() const { return &GetValue(); }

    // The reference may point at DefaultValue: do not keep it past the call's full expression.
    [[nodiscard]] const OptionalType& Get(const OptionalType& DefaultValue) const { return IsSet() ? *Storage : DefaultValue; }

    // The pointer leads into this object and is good only while the value stays set and the
    // TOptional stays in place.
    [[nodiscard]] OptionalType* GetPtrOrNull() { return IsSet() ? &*Storage : nullptr; }
    [[nodiscard]] const OptionalType* GetPtrOrNull() const { return IsSet() ? &*Storage : nullptr; }

    friend bool operator==(const TOptional& A, const TOptional& B)
    {
        if (A.IsSet() != B.IsSet())
        {
            return false;
        }
        // Both sides agree on being set by now: two unset ones are equal, and the values are
        // compared only when both exist.
        return !A.IsSet() || *A.Storage == *B.Storage;
    }

private:
    // Copy and move follow std::optional, so a moved-from TOptional still counts as set.
    std::optional<OptionalType> Storage;
};

template <typename T> [[nodiscard]] uint32 GetTypeHash(const TOptional<T>& Optional)
{
    // A value that hashes to 0 shares its hash with unset; equality tells them apart.
    return Optional.IsSet() ? GetTypeHash(*Optional) : 0u;
}

// The decay drops references and const, so the result owns its own value, but a string literal is
// held as a pointer.
template <typename T> [[nodiscard]] TOptional<std::decay_t<T>> MakeOptional(T&& Value)
{
    return TOptional<std::decay_t<T>>(std::forward<T>(Value));
}
