/*
 * Creates, orders and tears down the subsystems belonging to one outer object. Initialize walks
 * the concrete classes in path order, while a subsystem's own Initialize may call
 * InitializeDependency to pull another forward. The Subsystems array therefore records the order
 * in which initialization finished, and Deinitialize runs it backwards.
 */
#include "GameFramework/Subsystem.h"

#include "Core/Logging.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogSubsystemCollection, Log, All);

ZE_BEGIN_REFLECT_IN_PACKAGE(USubsystem, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

namespace ZE
{
// Previous is set before the body runs, so it captures the filter being replaced. The new filter
// supersedes that one; the two aren't combined.
FScopedSubsystemFilter::FScopedSubsystemFilter(TArray<UClass*> Allowed) : Previous(FSubsystemHooks::ClassFilter)
{
    FSubsystemHooks::ClassFilter = [Allowed = MoveTemp(Allowed)](const UClass* Class)
    { return Allowed.Contains(const_cast<UClass*>(Class)); };
}
} // namespace ZE

namespace
{
// Concrete classes below Base, in alphabetical order of class path.
TArray<UClass*> SortedConcreteClasses(UClass* Base)
{
    TArray<UClass*> Classes;
    GetDerivedClasses(Base, Classes, true);
    Classes.RemoveAll([](const UClass* Class) { return Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated) || Class->IsGarbage(); });
    TArray<TPair<FString, UClass*>> Keyed;
    for (UClass* Class : Classes)
    {
        Keyed.Add(TPair<FString, UClass*>(Class->GetPathName(), Class));
    }
    // Sorting by path makes creation order independent of class registration order. Case only
    // breaks ties, so "apple" precedes "Banana".
    Keyed.StableSort(
        [](const TPair<FString, UClass*>& A, const TPair<FString, UClass*>& B)
        {
            const int32 Folded = A.Key.Compare(B.Key, ESearchCase::IgnoreCase);
            return Folded != 0 ? Folded < 0 : A.Key.Compare(B.Key, ESearchCase::CaseSensitive) < 0;
        });
    Classes.Reset();
    for (const TPair<FString, UClass*>& Entry : Keyed)
    {
        Classes.Add(Entry.Value);
    }
    return Classes;
}
} // namespace

FSubsystemCollectionBase::FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType) {}

FSubsystemCollectionBase::~FSubsystemCollectionBase() = default;

bool FSubsystemCollectionBase::ShouldCreate(UClass* SubsystemClass) const
{
    if (!SubsystemClass || SubsystemClass->HasAnyClassFlags(CLASS_Abstract) || !SubsystemClass->IsChildOf(BaseType))
    {
        return false;
    }
    if (ZE::FSubsystemHooks::ClassFilter && !ZE::FSubsystemHooks::ClassFilter(SubsystemClass))
    {
        return false;
    }
    // The class default object answers, so a class can decline before any instance exists.
    const USubsystem* Defaults = static_cast<const USubsystem*>(SubsystemClass->GetDefaultObject());
    return Defaults && Defaults->ShouldCreateSubsystem(Outer) && ZE_AcceptsClass(SubsystemClass, Defaults);
}

USubsystem* FSubsystemCollectionBase::AddAndInitializeSubsystem(UClass* SubsystemClass)
{
    // Matches the exact class, unlike GetSubsystemInternal, so an existing subclass doesn't block
    // creation of its base.
    for (USubsystem* Existing : Subsystems)
    {
        if (Existing->GetClass() == SubsystemClass)
        {
            return Existing;
        }
    }
    // If A's Initialize asks for B and B's asks for A, A is here but not yet in Subsystems; the
    // inner request gets null instead of recursing forever.
    if (Initializing.Contains(SubsystemClass))
    {
        UE_LOG(LogSubsystemCollection, Warning, TEXT("Subsystem dependency cycle through %s"), *SubsystemClass->GetName());
        return nullptr;
    }
    // A refusal is remembered, so a class requested by several dependents is judged once during
    // Initialize.
    if (Refused.Contains(SubsystemClass) || !ShouldCreate(SubsystemClass))
    {
        Refused.AddUnique(SubsystemClass);
        return nullptr;
    }
    USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
    Initializing.Add(SubsystemClass);
    Subsystem->Initialize(*this);
    Initializing.Pop();
    // Added only after its Initialize returns: if A pulls in B, the array reads B, A.
    Subsystems.Add(Subsystem);
    return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* SubsystemClass)
{
    if (!ensureMsgf(SubsystemClass && SubsystemClass->IsChildOf(BaseType), "InitializeDependency: not a subsystem of this owner") || !Outer)
    {
        return nullptr;
    }
    if (USubsystem* Existing = GetSubsystemInternal(SubsystemClass))
    {
        return Existing;
    }
    if (USubsystem* Created = AddAndInitializeSubsystem(SubsystemClass))
    {
        return Created;
    }
    // A subclass that will exist (a fake standing in) satisfies the dependency.
    for (UClass* Derived : SortedConcreteClasses(SubsystemClass))
    {
        // Skips classes still on the initialization stack, which would only report a cycle.
        if (!Initializing.Contains(Derived))
        {
            if (USubsystem* Created = AddAndInitializeSubsystem(Derived))
            {
                return Created;
            }
        }
    }
    return nullptr;
}

void FSubsystemCollectionBase::Initialize(UObject* NewOuter)
{
    if (Outer || !NewOuter)
    {
        return;
    }
    // Must be set before the loop, since creation checks and new objects use it.
    Outer = NewOuter;
    for (UClass* SubsystemClass : SortedConcreteClasses(BaseType))
    {
        AddAndInitializeSubsystem(SubsystemClass);
    }
    Refused.Empty();
}

void FSubsystemCollectionBase::Deinitialize()
{
    if (!Outer)
    {
        return;
    }
    // Dependents shut down before what they depend on: B, A is torn down as A, then B.
    for (int32 Index = Subsystems.Num() - 1; Index >= 0; --Index)
    {
        if (USubsystem* Subsystem = Subsystems[Index])
        {
            Subsystem->Deinitialize();
        }
    }
    // A separate pass, so no subsystem is marked as garbage while another is still shutting down.
    for (USubsystem* Subsystem : Subsystems)
    {
        if (Subsystem)
        {
            Subsystem->MarkAsGarbage();
        }
    }
    Subsystems.Empty();
    Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(const UClass* SubsystemClass) const
{
    if (!SubsystemClass)
    {
        return nullptr;
    }
    for (USubsystem* Subsystem : Subsystems)
    {
        // A base class request returns the first match in array order; a subsystem still inside
        // its own Initialize isn't found.
        if (Subsystem && Subsystem->IsA(SubsystemClass))
        {
            return Subsystem;
        }
    }
    return nullptr;
}
