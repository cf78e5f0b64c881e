// Walks the live objects of a class (and its children), in object-array order. Class default
// objects are included, as loaded content is; callers skip RF_ClassDefaultObject when they
// want instances only. Garbage is never visited. Objects made during the walk may be seen.
#pragma once

#include "Core/CoreTypes.h"
#include "UObject/Class.h"
#include "UObject/Object.h"

namespace ZE::Private
{
// Builds every registered native type, so walks over classes see them all.
void EnsureAllTypesBuilt();
int32 GetObjectArrayNum();
// The object in that slot when it is live (not garbage), else null.
UObject* GetLiveObjectAt(int32 Index);
} // namespace ZE::Private

class FObjectIterator
{
public:
    explicit FObjectIterator(UClass* InClass = UObject::StaticClass(), bool bOnlyGCedObjects = false,
                             EObjectFlags InExclusionFlags = RF_NoFlags)
        : Class(InClass), ExclusionFlags(InExclusionFlags)
    {
        ZE::Private::EnsureAllTypesBuilt();
        Advance();
    }
    explicit operator bool() const { return Current != nullptr; }
    bool operator!() const { return Current == nullptr; }
    FObjectIterator& operator++()
    {
        Advance();
        return *this;
    }
    UObject* operator*() const { return Current; }
    UObject* operator->() const { return Current; }

private:
    void Advance()
    {
        Current = nullptr;
        while (++Index < ZE::Private::GetObjectArrayNum())
        {
            UObject* Candidate = ZE::Private::GetLiveObjectAt(Index);
            if (Candidate && !Candidate->HasAnyFlags(ExclusionFlags) && Candidate->IsA(Class))
            {
                Current = Candidate;
                return;
            }
        }
    }

    UClass* Class;
    EObjectFlags ExclusionFlags;
    int32 Index = -1;
    UObject* Current = nullptr;
};

template <class T> class TObjectIterator
{
public:
    explicit TObjectIterator(EObjectFlags AdditionalExclusionFlags = RF_NoFlags, bool bIncludeDerivedClasses = true)
        : It(T::StaticClass(), false, AdditionalExclusionFlags), bExact(!bIncludeDerivedClasses)
    {
        SkipInexact();
    }
    explicit operator bool() const { return static_cast<bool>(It); }
    bool operator!() const { return !It; }
    TObjectIterator& operator++()
    {
        ++It;
        SkipInexact();
        return *this;
    }
    T* operator*() const { return static_cast<T*>(*It); }
    T* operator->() const { return static_cast<T*>(*It); }

private:
    void SkipInexact()
    {
        while (bExact && It && (*It)->GetClass() != T::StaticClass())
        {
            ++It;
        }
    }
    FObjectIterator It;
    bool bExact;
};

// Live objects of a class; CDOs excluded by default as the engine does here.
void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses = true,
                       EObjectFlags ExclusionFlags = RF_ClassDefaultObject);
// Live objects whose outer is Outer (all levels below it when bIncludeNestedObjects).
void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects = true,
                         EObjectFlags ExclusionFlags = RF_NoFlags);
