// An object's path name kept once per path for the process: a record of a play or a spawn copies
// a pointer, not the text, and still reads it after the object is gone.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <utility>

class UObject;

namespace ZE
{
class FKeptPathName
{
public:
    FKeptPathName() = default;
    // The path as it was when first asked for this object; later asks copy nothing.
    static FKeptPathName Of(const UObject& Object);

    const FString& ToString() const;
    operator const FString&() const { return ToString(); }
    template <class... TArgs> bool Equals(TArgs&&... Args) const { return ToString().Equals(std::forward<TArgs>(Args)...); }
    template <class... TArgs> bool Contains(TArgs&&... Args) const { return ToString().Contains(std::forward<TArgs>(Args)...); }
    bool IsEmpty() const { return ToString().IsEmpty(); }

private:
    explicit FKeptPathName(const FString* InPath) : Path(InPath) {}
    // The one kept copy of Path, remembered for the object under ObjectKey when there is one.
    static FKeptPathName Keep(FString&& Path, const uint64* ObjectKey);

    const FString* Path = nullptr;
};
} // namespace ZE
