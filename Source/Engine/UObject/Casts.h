// Cast<T>: the object as T when its class is T or a child of it, else null. CastChecked aborts
// instead of returning null; ExactCast wants the class itself.
#pragma once

#include "Core/CoreTypes.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

#include <type_traits>

template <class To, class From> using TCastResult = std::conditional_t<std::is_const_v<From>, const To, To>;

template <class To, class From> TCastResult<To, From>* Cast(From* Src)
{
    static_assert(std::is_base_of_v<UObject, std::remove_cv_t<From>>, "Cast works on objects");
    if (Src && static_cast<const UObject*>(Src)->IsA(To::StaticClass()))
    {
        return static_cast<TCastResult<To, From>*>(Src);
    }
    return nullptr;
}

template <class To, class From> To* Cast(const TObjectPtr<From>& Src)
{
    return Cast<To>(Src.Get());
}

template <class To> To* Cast(std::nullptr_t)
{
    return nullptr;
}

template <class To, class From> TCastResult<To, From>* ExactCast(From* Src)
{
    if (Src && static_cast<const UObject*>(Src)->GetClass() == To::StaticClass())
    {
        return static_cast<TCastResult<To, From>*>(Src);
    }
    return nullptr;
}

template <class To, class From> To* ExactCast(const TObjectPtr<From>& Src)
{
    return ExactCast<To>(Src.Get());
}

// A null source passes unless bAllowNull is false.
template <class To, class From> TCastResult<To, From>* CastChecked(From* Src, bool bAllowNull = false)
{
    if (!Src)
    {
        checkf(bAllowNull, "CastChecked on null");
        return nullptr;
    }
    TCastResult<To, From>* Result = Cast<To>(Src);
    checkf(Result, "CastChecked to a class the object does not have");
    return Result;
}

template <class To, class From> To* CastChecked(const TObjectPtr<From>& Src, bool bAllowNull = false)
{
    return CastChecked<To>(Src.Get(), bAllowNull);
}
