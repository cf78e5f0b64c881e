/*
 * Keeps objects in one shared registry: an array of slots, a hash from outer and name to objects,
 * and child lists threaded through the slots. The base constructor takes name, outer, class and
 * flags from the context on top of the construction stack, then registers the object. Handles pair
 * a slot with its serial, so they can be tested after the object is gone. The hash and child lists
 * depend on the current name and outer, so an object leaves them before either changes and
 * re-enters afterwards. Marking as garbage leaves an object registered; unregistering empties its
 * slot for reuse.
 */
#include "UObject/Object.h"

#include "UObject/Class.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ObjectInternals.h"
#include "UObject/Package.h"
#include "UObject/StrongObjectPtr.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <algorithm>

namespace ZE::Private
{
FObjectRegistry& Registry()
{
    // Never destroyed: objects live until the process ends, and leak checkers see them reachable.
    static FObjectRegistry* Instance = new FObjectRegistry();
    return *Instance;
}

// One stack per thread, innermost construction last. While A's constructor makes B through a
// context of its own, the stack holds A then B, and B reads the back entry; popping it makes A
// current again.
std::vector<FConstructContext*>& ConstructStack()
{
    thread_local std::vector<FConstructContext*> Stack;
    return Stack;
}

static FNameKey KeyOf(const UObject* Outer, FName Name)
{
    return FNameKey{Outer, Name};
}

// The first and last child slots of Outer's list; false when Outer is not in the object array.
static bool ChildListOf(const UObject* Outer, int32*& OutFirst, int32*& OutLast)
{
    FObjectRegistry& R = Registry();
    if (!Outer)
    {
        OutFirst = &R.FirstRoot;
        OutLast = &R.LastRoot;
        return true;
    }
    FObjectItem* Item = GetItem(Outer);
    if (!Item)
    {
        return false;
    }
    // These point into Items, so they hold only until a registration grows the array.
    OutFirst = &Item->FirstChild;
    OutLast = &Item->LastChild;
    return true;
}

// Appends the object at the tail, which keeps siblings in the order they were added. If the outer
// has no slot, the object stays out of any list and bInOuterList stays false.
static void LinkToOuter(UObject* Object)
{
    FObjectRegistry& R = Registry();
    const int32 Index = ZE_FObjectInternals::GetIndex(Object);
    int32* First = nullptr;
    int32* Last = nullptr;
    if (!ChildListOf(Object->GetOuter(), First, Last))
    {
        return;
    }
    FObjectItem& Item = R.Items[size_t(Index)];
    Item.PrevSibling = *Last;
    Item.NextSibling = INDEX_NONE;
    if (*Last != INDEX_NONE)
    {
        R.Items[size_t(*Last)].NextSibling = Index;
    }
    else
    {
        *First = Index;
    }
    *Last = Index;
    Item.bInOuterList = true;
}

// Closes the gap in the sibling chain. With slots 4, 7, 9, removing 7 makes 4 and 9 neighbours;
// removing 4 instead makes 7 the first child with no previous sibling.
static void UnlinkFromOuter(UObject* Object)
{
    FObjectRegistry& R = Registry();
    FObjectItem& Item = R.Items[size_t(ZE_FObjectInternals::GetIndex(Object))];
    int32* First = nullptr;
    int32* Last = nullptr;
    // The flag is tested first because ChildListOf reads the outer's memory. An outer freed
    // earlier has cleared the flag through DetachChildren, so its dangling pointer is not followed
    // here.
    if (!Item.bInOuterList || !ChildListOf(Object->GetOuter(), First, Last))
    {
        return;
    }
    if (Item.PrevSibling != INDEX_NONE)
    {
        R.Items[size_t(Item.PrevSibling)].NextSibling = Item.NextSibling;
    }
    else
    {
        *First = Item.NextSibling;
    }
    if (Item.NextSibling != INDEX_NONE)
    {
        R.Items[size_t(Item.NextSibling)].PrevSibling = Item.PrevSibling;
    }
    else
    {
        *Last = Item.PrevSibling;
    }
    Item.PrevSibling = INDEX_NONE;
    Item.NextSibling = INDEX_NONE;
    Item.bInOuterList = false;
}

// An outer leaving the array first (a purge frees in slot order) leaves its children unlinked.
static void DetachChildren(FObjectItem& Item)
{
    FObjectRegistry& R = Registry();
    for (int32 Child = Item.FirstChild; Child != INDEX_NONE;)
    {
        // The next slot is read before the links are cleared, or the walk would end after one
        // child.
        FObjectItem& ChildItem = R.Items[size_t(Child)];
        Child = ChildItem.NextSibling;
        ChildItem.PrevSibling = INDEX_NONE;
        ChildItem.NextSibling = INDEX_NONE;
        ChildItem.bInOuterList = false;
    }
    Item.FirstChild = INDEX_NONE;
    Item.LastChild = INDEX_NONE;
}

// The object must already have its name, outer and slot index: the first two form the key, and
// LinkToOuter uses the index to find the item. Objects sharing an outer and name share one list.
void AddToNameHash(UObject* Object)
{
    Registry().ByName[KeyOf(Object->GetOuter(), Object->GetFName())].push_back(Object);
    LinkToOuter(Object);
}

// Looks the object up by its current outer and name, so it must run before either is changed;
// otherwise the old entry would stay behind under a key nobody searches for it.
void RemoveFromNameHash(UObject* Object)
{
    FObjectRegistry& R = Registry();
    const auto It = R.ByName.find(KeyOf(Object->GetOuter(), Object->GetFName()));
    if (It != R.ByName.end())
    {
        auto& List = It->second;
        List.erase(std::remove(List.begin(), List.end(), Object), List.end());
        if (List.empty())
        {
            R.ByName.erase(It);
        }
    }
    UnlinkFromOuter(Object);
}

// Reuses the most recently freed slot before growing the array, so slot order is not creation
// order. Child and sibling links are not reset here: a reused slot relies on UnregisterObject
// having left them at INDEX_NONE.
void RegisterObject(UObject* Object, const FConstructContext& Context)
{
    FObjectRegistry& R = Registry();
    int32 Index;
    if (!R.FreeIndices.empty())
    {
        Index = R.FreeIndices.back();
        R.FreeIndices.pop_back();
    }
    else
    {
        Index = int32(R.Items.size());
        R.Items.emplace_back();
    }
    FObjectItem& Item = R.Items[Index];
    Item.Object = Object;
    // Each registration takes a new serial, even in a reused slot. A handle {5, 12} to a freed
    // object fails once slot 5 is taken again with, say, serial 30.
    Item.Serial = R.NextSerial++;
    Item.StrongRefs = 0;
    Item.bRooted = false;
    // Must come before AddToNameHash, which reads this index to link the object to its outer.
    ZE_FObjectInternals::SetIndex(Object, Index);
    R.LiveAddresses.insert(Object);
    if (Context.IntrinsicClassGetter)
    {
        R.IntrinsicGetters[Object] = Context.IntrinsicClassGetter;
    }
    AddToNameHash(Object);
}

// One call raises the epoch by at most one, even if the object matches several watched classes.
void NoteLivenessChange(const UObject* Object)
{
    FObjectRegistry& R = Registry();
    for (const UClass* Watched : R.WatchedClasses)
    {
        if (Object->IsA(Watched))
        {
            ++R.LivenessEpoch;
            return;
        }
    }
}

void UnregisterObject(UObject* Object)
{
    FObjectRegistry& R = Registry();
    // Runs while the slot still describes the object, since unlinking needs its index and sibling
    // links.
    RemoveFromNameHash(Object);
    R.IntrinsicGetters.erase(Object);
    R.LiveAddresses.erase(Object);
    const int32 Index = ZE_FObjectInternals::GetIndex(Object);
    FObjectItem& Item = R.Items[Index];
    // Without this the next object to take the slot would inherit these children, and they would
    // later unlink through a freed outer.
    DetachChildren(Item);
    // The serial stays as it was. Old handles still match it but get this null, and after reuse
    // the serial no longer matches.
    Item.Object = nullptr;
    Item.StrongRefs = 0;
    Item.bRooted = false;
    R.FreeIndices.push_back(Index);
}

int32 GetObjectIndex(const UObject* Object)
{
    return ZE_FObjectInternals::GetIndex(Object);
}

// Reads the index from the object itself, so the pointer must be non-null and its memory still
// readable. Comparing the stored pointer rejects an index whose slot now belongs to another
// object.
FObjectItem* GetItem(const UObject* Object)
{
    const int32 Index = ZE_FObjectInternals::GetIndex(Object);
    FObjectRegistry& R = Registry();
    return Index >= 0 && Index < int32(R.Items.size()) && R.Items[Index].Object == Object ? &R.Items[Index] : nullptr;
}

int32 GetObjectArrayNum()
{
    return int32(Registry().Items.size());
}

UObject* GetLiveObjectAt(int32 Index)
{
    FObjectRegistry& R = Registry();
    if (Index < 0 || Index >= int32(R.Items.size()))
    {
        return nullptr;
    }
    UObject* Object = R.Items[Index].Object;
    return Object && !Object->IsGarbage() ? Object : nullptr;
}

void AddStrongReference(const UObject* Object)
{
    if (FObjectItem* Item = GetItem(Object))
    {
        ++Item->StrongRefs;
    }
}

void ReleaseStrongReference(const UObject* Object)
{
    FObjectRegistry& R = Registry();
    // The address is looked up before anything is read through it, because a reference may be
    // released after a purge has freed the object.
    if (!R.LiveAddresses.count(Object))
    {
        return;
    }
    if (FObjectItem* Item = GetItem(Object))
    {
        --Item->StrongRefs;
    }
}
} // namespace ZE::Private

namespace ZE
{
// An object without a registered slot gives the same null handle as a null pointer.
FObjectHandle MakeObjectHandle(const UObject* Obj)
{
    if (!Obj)
    {
        return FObjectHandle();
    }
    const Private::FObjectItem* Item = Private::GetItem(Obj);
    return Item ? FObjectHandle{ZE_FObjectInternals::GetIndex(Obj), Item->Serial} : FObjectHandle();
}

UObject* ResolveObjectHandleEvenIfGarbage(FObjectHandle Handle)
{
    Private::FObjectRegistry& R = Private::Registry();
    if (Handle.Index < 0 || Handle.Index >= int32(R.Items.size()))
    {
        return nullptr;
    }
    const Private::FObjectItem& Item = R.Items[Handle.Index];
    return Item.Serial == Handle.Serial ? Item.Object : nullptr;
}

UObject* ResolveObjectHandle(FObjectHandle Handle)
{
    UObject* Object = ResolveObjectHandleEvenIfGarbage(Handle);
    return Object && !Object->IsGarbage() ? Object : nullptr;
}
} // namespace ZE

// ---- UObject ----

ZE_BEGIN_REFLECT_IN_PACKAGE(UObject, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()

UObject::UObject()
{
    ZE_InitFromInitializer(nullptr);
}

UObject::UObject(const FObjectInitializer& ObjectInitializer)
{
    ZE_InitFromInitializer(&ObjectInitializer);
}

UObject::~UObject() = default;

// Runs in the base constructor, so derived constructor bodies already see the name, outer, class
// and slot. The default constructor passes null and skips the initializer match, but still needs a
// context on the stack.
void UObject::ZE_InitFromInitializer(const FObjectInitializer* Initializer)
{
    auto& Stack = ZE::Private::ConstructStack();
    checkf(!Stack.empty(), "objects are made with NewObject, never directly");
    ZE::FConstructContext* Context = Stack.back();
    checkf(!Initializer || Initializer->ZE_GetContext() == Context, "constructor handed another object's initializer");
    checkf(!Context->Obj, "one initializer can make one object");
    Context->Obj = this;
    NamePrivate = Context->Name;
    OuterPrivate = Context->Outer;
    ClassPrivate = Context->Class;
    ObjectFlags = Context->Flags;
    // Registration hashes by name and outer, so both must be set by now.
    ZE::Private::RegisterObject(this, *Context);
    // An intrinsic object made by CreateIntrinsic has no class yet and skips this. For others the
    // class can find its default object before derived constructor bodies run.
    if (ClassPrivate && HasAnyFlags(RF_ClassDefaultObject))
    {
        ClassPrivate->ClassDefaultObject = this;
    }
}

// Reached from GetClass while ClassPrivate is null. The result is cached there and the getter
// dropped, so later calls normally skip this lookup. Null means no getter was registered for the
// object.
UClass* UObject::ZE_ResolveIntrinsicClass() const
{
    auto& Getters = ZE::Private::Registry().IntrinsicGetters;
    auto It = Getters.find(this);
    if (It == Getters.end())
    {
        return nullptr;
    }
    UClass* (*Getter)() = It->second;
    ClassPrivate = Getter();
    // Erased by key because the getter may itself register intrinsic objects, and a rehash would
    // invalidate the iterator.
    Getters.erase(this);
    return ClassPrivate;
}

FString UObject::GetName() const
{
    return NamePrivate.ToString();
}

// StopOuter and everything above it are left out: with the package as StopOuter, the asset's Sub
// is "DA_X:Sub". If it is not in the outer chain the full path results.
FString UObject::GetPathName(const UObject* StopOuter) const
{
    if (this == StopOuter)
    {
        return FString(TEXT("None"));
    }
    FString Result;
    const UObject* Outer = GetOuter();
    if (Outer && Outer != StopOuter)
    {
        Result = Outer->GetPathName(StopOuter);
        // A subobject of a top-level asset (whose outer is its package) takes ':'.
        const bool bSubobjectOfAsset = Outer->GetOuter() && !Outer->GetOuter()->GetOuter();
        // Only the first step below the asset takes ':'. For Inner inside Sub, the outer's outer
        // is DA_X, which itself has an outer, so '.' is used: "/Game/A/DA_X.DA_X:Sub.Inner".
        Result += bSubobjectOfAsset ? TEXT(":") : TEXT(".");
    }
    Result += GetName();
    return Result;
}

FString UObject::GetFullName() const
{
    UClass* Class = GetClass();
    return (Class ? Class->GetName() : FString(TEXT("None"))) + TEXT(" ") + GetPathName();
}

// An object without an outer returns itself. The cast is not checked and relies on the top of the
// chain being a package.
UPackage* UObject::GetOutermost() const
{
    const UObject* Top = this;
    while (Top->GetOuter())
    {
        Top = Top->GetOuter();
    }
    return static_cast<UPackage*>(const_cast<UObject*>(Top));
}

UObject* UObject::GetTypedOuter(const UClass* Target) const
{
    for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
    {
        if (Outer->IsA(Target))
        {
            return Outer;
        }
    }
    return nullptr;
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
    for (const UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
    {
        if (Outer == SomeOuter)
        {
            return true;
        }
    }
    return false;
}

// Each step is a virtual call, so an outer that overrides this ends the walk with its own answer.
UWorld* UObject::GetWorld() const
{
    if (HasAnyFlags(RF_ClassDefaultObject))
    {
        return nullptr;
    }
    return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

bool UObject::IsA(const UClass* SomeBase) const
{
    const UClass* Class = GetClass();
    return SomeBase && Class && Class->IsChildOf(SomeBase);
}

bool UObject::IsTemplate(EObjectFlags TemplateTypes) const
{
    for (const UObject* Object = this; Object; Object = Object->GetOuter())
    {
        if (Object->HasAnyFlags(TemplateTypes))
        {
            return true;
        }
    }
    return false;
}

// Rooting is a flag, not a count: one RemoveFromRoot undoes any number of calls. Strong references
// are counted separately.
void UObject::AddToRoot()
{
    if (ZE::Private::FObjectItem* Item = ZE::Private::GetItem(this))
    {
        Item->bRooted = true;
    }
}

void UObject::RemoveFromRoot()
{
    if (ZE::Private::FObjectItem* Item = ZE::Private::GetItem(this))
    {
        Item->bRooted = false;
    }
}

bool UObject::IsRooted() const
{
    const ZE::Private::FObjectItem* Item = ZE::Private::GetItem(this);
    return Item && Item->bRooted;
}

void UObject::MarkAsGarbage()
{
    // An object already marked stops here, so its children are not visited again.
    if (IsGarbage())
    {
        return;
    }
    ZE::Private::NoteLivenessChange(this);
    SetFlags(RF_MirroredGarbage);
    ZE::Private::Registry().bGarbagePending = true;
    ZE::Private::ForEachChild(this, [](UObject* Child) { Child->MarkAsGarbage(); });
}

// Clears this object alone; children marked along with it stay marked until each is cleared.
void UObject::ClearGarbage()
{
    if (IsGarbage())
    {
        ZE::Private::NoteLivenessChange(this);
    }
    ClearFlags(RF_MirroredGarbage);
}

// Looks up only the address and reads no field. A new object registered at the same address also
// gives true.
bool UObject::IsValidLowLevel() const
{
    return ZE::Private::Registry().LiveAddresses.count(this) != 0;
}

// A null name or outer means keep the current one, so this cannot move an object out to have no
// outer. Returns false, changing nothing, when another object is found under the target name. Slot
// and serial are kept, so handles still resolve.
bool UObject::Rename(const TCHAR* NewName, UObject* NewOuter, uint32 Flags)
{
    const FName TargetName = NewName ? FName(NewName) : NamePrivate;
    UObject* TargetOuter = NewOuter ? NewOuter : OuterPrivate;
    if (UObject* Existing = StaticFindObjectFast(nullptr, TargetOuter, TargetName))
    {
        if (Existing != this)
        {
            return false;
        }
    }
    // Starts at the new outer itself, so both a direct self-outer and a longer loop are caught;
    // either would make the outer-chain walks endless.
    for (const UObject* Outer = TargetOuter; Outer; Outer = Outer->GetOuter())
    {
        checkf(Outer != this, "an object cannot be inside itself");
    }
    // Removal needs the old name and outer, and adding needs the new ones. Children need no
    // rehash, as their keys hold this object's address. The object becomes the last child even if
    // its outer is unchanged.
    ZE::Private::RemoveFromNameHash(this);
    NamePrivate = TargetName;
    OuterPrivate = TargetOuter;
    ZE::Private::AddToNameHash(this);
    return true;
}

UFunction* UObject::FindFunction(FName InName) const
{
    UClass* Class = GetClass();
    return Class ? Class->FindFunctionByName(InName) : nullptr;
}

UFunction* UObject::FindFunctionChecked(FName InName) const
{
    UFunction* Function = FindFunction(InName);
    checkf(Function, "no reflected function of that name");
    return Function;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
    check(Function);
    Function->Invoke(this, Parms);
}

void UObject::SaveConfig()
{
    if (ZE::FConfigHooks::SaveConfigForObject)
    {
        ZE::FConfigHooks::SaveConfigForObject(this);
    }
}

void UObject::LoadConfig()
{
    if (ZE::FConfigHooks::LoadConfigForObject)
    {
        ZE::FConfigHooks::LoadConfigForObject(this);
    }
}

// Looks directly inside this object, not deeper; an object of that name without
// RF_DefaultSubObject gives null.
UObject* UObject::GetDefaultSubobjectByName(FName ToFind) const
{
    UObject* Found = StaticFindObjectFast(nullptr, const_cast<UObject*>(this), ToFind);
    return Found && Found->HasAnyFlags(RF_DefaultSubObject) ? Found : nullptr;
}

// ---- Iteration helpers ----

void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses, EObjectFlags ExclusionFlags)
{
    // Results are appended in slot order and the array is not emptied first.
    const int32 Num = ZE::Private::GetObjectArrayNum();
    for (int32 Index = 0; Index < Num; ++Index)
    {
        UObject* Object = ZE::Private::GetLiveObjectAt(Index);
        if (!Object || Object->HasAnyFlags(ExclusionFlags))
        {
            continue;
        }
        if (bIncludeDerivedClasses ? Object->IsA(ClassToLookFor) : Object->GetClass() == ClassToLookFor)
        {
            Results.Add(Object);
        }
    }
}

void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects, EObjectFlags ExclusionFlags)
{
    ZE::Private::ForEachChild(Outer,
                              [&](UObject* Child)
                              {
                                  // Returning here drops the child's whole subtree, whereas a
                                  // child rejected by ExclusionFlags is only left out itself and
                                  // its own children are still searched.
                                  if (Child->IsGarbage())
                                  {
                                      return;
                                  }
                                  if (!Child->HasAnyFlags(ExclusionFlags))
                                  {
                                      Results.Add(Child);
                                  }
                                  if (bIncludeNestedObjects)
                                  {
                                      GetObjectsWithOuter(Child, Results, true, ExclusionFlags);
                                  }
                              });
}
