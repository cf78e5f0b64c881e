/*
 * Frees objects marked as garbage, together with those whose outer, class or superclass goes. A
 * pass marks what strong references keep, collects the dying objects, runs BeginDestroy on them,
 * clears the survivors' reflected references to them, then unregisters and deletes them. Passes
 * repeat, because destroying can make more garbage. The registry's pending flag decides whether a
 * purge runs at all. There is no search for unreachable objects: one that nobody refers to stays
 * until it is marked or goes with another.
 */
#include "UObject/GarbageCollection.h"

#include "UObject/Class.h"
#include "UObject/ObjectInternals.h"
#include "UObject/Property.h"

#include <algorithm>
#include <vector>

using namespace ZE::Private;

namespace
{
struct FNullDyingReferences : ZE::FReferenceVisitor
{
    // Sorted by address: a reference is looked up without being read.
    const std::vector<const UObject*>* Dying = nullptr;
    void VisitObject(UObject*& Reference, const FProperty* Property) override
    {
        if (Reference && std::binary_search(Dying->begin(), Dying->end(), static_cast<const UObject*>(Reference)))
        {
            Reference = nullptr;
        }
    }
};

// Kept from purge to purge, so a purge in a steady frame allocates nothing.
struct FPurgeScratch
{
    // Kept, DyingMarks and State are indexed by object index and reset at the start of each pass
    // that reaches them.
    std::vector<uint8> Kept;
    std::vector<uint8> DyingMarks;
    std::vector<const UObject*> DyingByAddress;
    // -1 is undecided, 0 stays, 1 goes.
    std::vector<int8> State;
    std::vector<const UObject*> ToKeep;
    std::vector<UObject*> Dying;
};

int32 PurgeOnce()
{
    FObjectRegistry& R = Registry();
    // Shared by all calls, so PurgeOnce must not be entered again while it runs; bPurging in
    // PurgeGarbage sees to that.
    static FPurgeScratch Scratch;
    const size_t Num = R.Items.size();
    std::vector<uint8>& Kept = Scratch.Kept;
    Kept.assign(Num, 0);

    // Strongly held objects stay in memory with what they need: their outers and their class chain.
    std::vector<const UObject*>& ToKeep = Scratch.ToKeep;
    ToKeep.clear();
    for (const FObjectItem& Item : R.Items)
    {
        if (Item.Object && Item.StrongRefs > 0)
        {
            ToKeep.push_back(Item.Object);
        }
    }
    while (!ToKeep.empty())
    {
        const UObject* Object = ToKeep.back();
        ToKeep.pop_back();
        const int32 KeptIndex = Object ? GetObjectIndex(Object) : INDEX_NONE;
        // Null outers and superclasses are pushed untested and dropped here. Objects already kept
        // are dropped too, which ends the loop at a class that is its own class.
        if (KeptIndex < 0 || size_t(KeptIndex) >= Num || Kept[size_t(KeptIndex)])
        {
            continue;
        }
        Kept[size_t(KeptIndex)] = 1;
        ToKeep.push_back(Object->GetOuter());
        ToKeep.push_back(ZE_FObjectInternals::GetRawClass(Object));
        if (Object->IsA(UClass::StaticClass()))
        {
            ToKeep.push_back(static_cast<const UClass*>(Object)->GetSuperClass());
        }
    }

    std::vector<int8>& State = Scratch.State;
    State.assign(Num, -1);
    // An object goes with its outer, and with its class: once a class is freed, its objects
    // (its default object and its subclasses too) would point at freed memory.
    auto IsDying = [&](auto& Self, UObject* Object) -> bool
    {
        const int32 Index = GetObjectIndex(Object);
        if (Index < 0 || size_t(Index) >= Num)
        {
            return false;
        }
        if (State[size_t(Index)] >= 0)
        {
            return State[size_t(Index)] == 1;
        }
        // UClass is its own class: a loop back here is no reason to go.
        State[size_t(Index)] = 0;
        bool bDying = false;
        // A strong reference wins over the garbage mark: a kept object stays, and its outers and
        // classes were kept with it.
        if (!Kept[size_t(Index)])
        {
            UClass* Class = ZE_FObjectInternals::GetRawClass(Object);
            bDying = Object->IsGarbage() || (Object->GetOuter() && Self(Self, Object->GetOuter())) || (Class && Self(Self, Class));
            if (!bDying && Object->IsA(UClass::StaticClass()))
            {
                UClass* Super = static_cast<UClass*>(Object)->GetSuperClass();
                bDying = Super && Self(Self, Super);
            }
        }
        State[size_t(Index)] = bDying ? 1 : 0;
        return bDying;
    };

    std::vector<UObject*>& Dying = Scratch.Dying;
    Dying.clear();
    std::vector<uint8>& DyingSet = Scratch.DyingMarks;
    DyingSet.assign(Num, 0);
    for (size_t I = 0; I < Num; ++I)
    {
        UObject* Object = R.Items[I].Object;
        if (Object && IsDying(IsDying, Object))
        {
            // Every freed object passes here, its class still allocated.
            if (!Object->IsGarbage())
            {
                // An object that goes only because of its outer or class was not marked before, so
                // its change is noted here.
                NoteLivenessChange(Object);
            }
            Object->SetFlags(RF_MirroredGarbage);
            Dying.push_back(Object);
            DyingSet[I] = 1;
        }
    }
    if (Dying.empty())
    {
        return 0;
    }

    // Nothing has been freed yet, so a BeginDestroy can still reach other objects of this batch.
    for (UObject* Object : Dying)
    {
        if (!Object->HasAnyFlags(RF_BeginDestroyed))
        {
            // Set before the call, so a later pass or a nested request does not run BeginDestroy
            // on it twice.
            Object->SetFlags(RF_BeginDestroyed);
            Object->BeginDestroy();
        }
    }

    FNullDyingReferences Nuller;
    std::vector<const UObject*>& DyingByAddress = Scratch.DyingByAddress;
    DyingByAddress.assign(Dying.begin(), Dying.end());
    std::sort(DyingByAddress.begin(), DyingByAddress.end());
    Nuller.Dying = &DyingByAddress;
    // Uses the current size, not Num: objects registered during BeginDestroy lie past the marks
    // and count as survivors, whose references need clearing too.
    for (size_t I = 0; I < R.Items.size(); ++I)
    {
        UObject* Object = R.Items[I].Object;
        if (!Object || (I < Num && DyingSet[I]))
        {
            continue;
        }
        UClass* Class = Object->GetClass();
        if (!Class || !Class->ZE_HasObjectReferences())
        {
            continue;
        }
        for (FProperty* Property : Class->ZE_GetProperties())
        {
            if (Property->ZE_ContainsObjectReference())
            {
                Property->ZE_VisitReferences(Property->ContainerPtrToValuePtr<void>(Object), Nuller);
            }
        }
    }

    // The comparison reads each object's index, so the sort comes before unregistering. Indexes 3,
    // 9 and 5 are handled as 9, 5, 3.
    std::sort(Dying.begin(), Dying.end(), [](UObject* A, UObject* B) { return GetObjectIndex(A) > GetObjectIndex(B); });
    for (UObject* Object : Dying)
    {
        if (Object->HasAnyFlags(RF_ClassDefaultObject))
        {
            UClass* Class = ZE_FObjectInternals::GetRawClass(Object);
            // The class may survive its default object, so its pointer is cleared, but only if it
            // still names this object.
            if (Class && Class->ClassDefaultObject == Object)
            {
                Class->ClassDefaultObject = nullptr;
            }
        }
        Object->SetFlags(RF_FinishDestroyed);
        UnregisterObject(Object);
    }
    // Deleting has its own loop because the one above reads classes that may belong to the same
    // batch.
    for (UObject* Object : Dying)
    {
        delete Object;
    }
    return int32(Dying.size());
}
} // namespace

namespace ZE
{
int32 PurgeGarbage()
{
    Private::FObjectRegistry& R = Private::Registry();
    static bool bPurging = false;
    // A call made from within a purge returns 0.
    if (!R.bGarbagePending || bPurging)
    {
        return 0;
    }
    bPurging = true;
    // Cleared before the work, so a request raised during it is not wiped out.
    R.bGarbagePending = false;
    int32 Total = 0;
    // BeginDestroy may destroy more objects; they go in the same purge.
    for (int32 Pass = 0; Pass < 16; ++Pass)
    {
        // A pass that frees nothing ends the loop: passes of 5, 2 and 0 give 7. The limit of 16
        // stops a chain in which each destruction makes more garbage.
        const int32 Freed = PurgeOnce();
        Total += Freed;
        if (Freed == 0)
        {
            break;
        }
    }
    bPurging = false;
    // Garbage kept alive by strong pointers is looked at again next time.
    for (const Private::FObjectItem& Item : R.Items)
    {
        if (Item.Object && Item.Object->IsGarbage())
        {
            // Without the flag, the next call would return at once and not look at these objects.
            R.bGarbagePending = true;
            break;
        }
    }
    return Total;
}

uint64 GetObjectLivenessEpoch()
{
    return Private::Registry().LivenessEpoch;
}

// Null and classes already watched are ignored, so repeated calls do not lengthen the list.
void WatchObjectLiveness(const UClass* Class)
{
    std::vector<const UClass*>& Watched = Private::Registry().WatchedClasses;
    if (Class && std::find(Watched.begin(), Watched.end(), Class) == Watched.end())
    {
        Watched.push_back(Class);
    }
}

// Scans the whole table on each call; empty slots count neither here nor in GetNumLiveObjects.
int32 GetNumGarbageObjects()
{
    int32 Count = 0;
    for (const Private::FObjectItem& Item : Private::Registry().Items)
    {
        Count += Item.Object && Item.Object->IsGarbage() ? 1 : 0;
    }
    return Count;
}

int32 GetNumLiveObjects()
{
    int32 Count = 0;
    for (const Private::FObjectItem& Item : Private::Registry().Items)
    {
        Count += Item.Object && !Item.Object->IsGarbage() ? 1 : 0;
    }
    return Count;
}
} // namespace ZE

// Does nothing when no garbage is pending or a purge is already running.
void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
    ZE::PurgeGarbage();
}
