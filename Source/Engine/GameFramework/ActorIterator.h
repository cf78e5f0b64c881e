// Walks a world's actors of one class in the world's list order (placed actors in file order,
// then spawn order), skipping actors that are being destroyed. Actors spawned during the walk
// are visited too.
#pragma once

#include "GameFramework/Actor.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

template <class T> class TActorIterator
{
public:
    explicit TActorIterator(const UWorld* InWorld, UClass* InClass = T::StaticClass()) : World(InWorld), Class(InClass) { Advance(); }

    explicit operator bool() const { return Current != nullptr; }
    T* operator*() const { return Current; }
    T* operator->() const { return Current; }
    TActorIterator& operator++()
    {
        Advance();
        return *this;
    }

    // Range-for support.
    bool operator!=(std::nullptr_t) const { return Current != nullptr; }

private:
    void Advance()
    {
        Current = nullptr;
        if (!World || !Class)
        {
            return;
        }
        const TArray<TWeakObjectPtr<AActor>>& List = World->ZE_GetActorList();
        while (++Index < List.Num())
        {
            AActor* Actor = List[Index].Get();
            if (Actor && !Actor->IsActorBeingDestroyed() && Actor->IsA(Class))
            {
                Current = static_cast<T*>(Actor);
                return;
            }
        }
    }

    const UWorld* World;
    UClass* Class;
    T* Current = nullptr;
    int32 Index = -1;
};

using FActorIterator = TActorIterator<AActor>;

// for (AMyActor* Actor : TActorRange<AMyActor>(World))
template <class T> class TActorRange
{
public:
    explicit TActorRange(const UWorld* InWorld, UClass* InClass = T::StaticClass()) : World(InWorld), Class(InClass) {}

    struct FIterator
    {
        TActorIterator<T> It;
        T* operator*() const { return *It; }
        FIterator& operator++()
        {
            ++It;
            return *this;
        }
        bool operator!=(std::nullptr_t) const { return static_cast<bool>(It); }
    };

    FIterator begin() const { return FIterator{TActorIterator<T>(World, Class)}; }
    std::nullptr_t end() const { return nullptr; }

private:
    const UWorld* World;
    UClass* Class;
};
