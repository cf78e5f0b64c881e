// The weak identity of an object: a slot in the global object array plus the serial number
// the slot had when the object was made. Delegates and weak pointers hold this instead of a
// pointer, so a destroyed object resolves to null at once and a reused slot never revives it.
#pragma once

#include "Core/CoreTypes.h"

class UObject;

namespace ZE
{
struct FObjectHandle
{
    int32 Index = -1;
    int32 Serial = 0;

    bool operator==(const FObjectHandle& Other) const { return Index == Other.Index && Serial == Other.Serial; }
    bool operator!=(const FObjectHandle& Other) const { return !(*this == Other); }
    bool IsNull() const { return Index < 0; }
};

// {-1, 0} for null.
FObjectHandle MakeObjectHandle(const UObject* Obj);

// Null once the object is garbage or freed.
UObject* ResolveObjectHandle(FObjectHandle Handle);

// Like ResolveObjectHandle but also returns objects marked as garbage whose memory is still alive.
UObject* ResolveObjectHandleEvenIfGarbage(FObjectHandle Handle);
} // namespace ZE
