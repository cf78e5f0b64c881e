// Subsystems: objects that live as long as their owner (a world, the game instance or a local
// player) and are created for it automatically. Each owner holds a collection that, when the
// owner starts, creates every concrete registered subclass of its base type in alphabetical
// order of class path (InitializeDependency pulls a dependency forward), and deinitialises
// them in reverse when the owner ends.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class FSubsystemCollectionBase;

class USubsystem : public UObject
{
public:
    GENERATED_BODY(USubsystem, UObject)
    USubsystem() = default;

    // Asked of the class default object before an instance is made for Outer.
    virtual bool ShouldCreateSubsystem(UObject* /*Outer*/) const { return true; }
    virtual void Initialize(FSubsystemCollectionBase& /*Collection*/) {}
    virtual void Deinitialize() {}
};

namespace ZE
{
struct FSubsystemHooks
{
    // When set, only the classes it accepts are created (tests pick fakes with it).
    static inline TFunction<bool(const UClass* SubsystemClass)> ClassFilter;
};

// Sets the filter for a scope and restores the previous one.
class FScopedSubsystemFilter
{
public:
    explicit FScopedSubsystemFilter(TFunction<bool(const UClass*)> Filter) : Previous(FSubsystemHooks::ClassFilter)
    {
        FSubsystemHooks::ClassFilter = MoveTemp(Filter);
    }
    // Only these classes (and nothing else) are created.
    explicit FScopedSubsystemFilter(TArray<UClass*> Allowed);
    ~FScopedSubsystemFilter() { FSubsystemHooks::ClassFilter = MoveTemp(Previous); }
    FScopedSubsystemFilter(const FScopedSubsystemFilter&) = delete;
    FScopedSubsystemFilter& operator=(const FScopedSubsystemFilter&) = delete;

private:
    TFunction<bool(const UClass*)> Previous;
};
} // namespace ZE

class FSubsystemCollectionBase
{
public:
    FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
    FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;
    virtual ~FSubsystemCollectionBase();

    // Called from a subsystem's Initialize: initialises that class first (if it is to exist
    // for this owner) and returns it; null when it will not exist.
    USubsystem* InitializeDependency(UClass* SubsystemClass);
    template <class T> T* InitializeDependency() { return static_cast<T*>(InitializeDependency(T::StaticClass())); }

    // The owner starts: creates its subsystems.
    void Initialize(UObject* NewOuter);
    // The owner ends: Deinitialize in reverse order of initialisation, then they are garbage.
    void Deinitialize();
    bool IsInitialized() const { return Outer != nullptr; }
    UObject* GetOuter() const { return Outer; }

    // The first subsystem (in initialisation order) whose class is SubsystemClass or a child of it.
    USubsystem* GetSubsystemInternal(const UClass* SubsystemClass) const;
    // In the order their Initialize finished.
    const TArray<TObjectPtr<USubsystem>>& ZE_GetSubsystems() const { return Subsystems; }

protected:
    explicit FSubsystemCollectionBase(UClass* InBaseType);
    // Extra test a collection applies beyond ShouldCreateSubsystem (world types).
    virtual bool ZE_AcceptsClass(const UClass* /*SubsystemClass*/, const USubsystem* /*DefaultObject*/) const { return true; }

private:
    USubsystem* AddAndInitializeSubsystem(UClass* SubsystemClass);
    bool ShouldCreate(UClass* SubsystemClass) const;

    UClass* BaseType;
    UObject* Outer = nullptr;
    TArray<TObjectPtr<USubsystem>> Subsystems;
    TArray<UClass*> Initializing;
    TArray<UClass*> Refused;
};

template <class TBaseType> class FSubsystemCollection : public FSubsystemCollectionBase
{
public:
    FSubsystemCollection() : FSubsystemCollectionBase(TBaseType::StaticClass()) {}

    // Also returns a subclass of T: that is how fakes stand in.
    template <class T> T* GetSubsystem() const { return static_cast<T*>(GetSubsystemInternal(T::StaticClass())); }
    template <class T> TArray<T*> GetSubsystemArrayCopy() const
    {
        TArray<T*> Result;
        for (USubsystem* Subsystem : ZE_GetSubsystems())
        {
            if (Subsystem && Subsystem->IsA(T::StaticClass()))
            {
                Result.Add(static_cast<T*>(Subsystem));
            }
        }
        return Result;
    }
};
