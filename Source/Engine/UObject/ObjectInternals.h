// Shared state of the object system, for its own source files only: the global object array,
// the name hash, the construction stack and the registration tables.
#pragma once

#include "Core/Name.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZE
{
struct FConstructContext
{
    UObject* Obj = nullptr;
    UClass* Class = nullptr;
    UObject* Outer = nullptr;
    FName Name;
    EObjectFlags Flags = RF_NoFlags;
    UClass* (*IntrinsicClassGetter)() = nullptr;
    // What the new object copies from after its constructor (class default or template).
    UObject* Archetype = nullptr;
    bool bFromTemplate = false;
    // A default subobject hands its PostInitProperties to the outer's construction.
    FConstructContext* DeferTo = nullptr;
    std::vector<UObject*> PendingPostInit;
    std::vector<std::pair<FName, UClass*>> ClassOverrides;
    std::vector<FName> Suppressed;
    FObjectInitializer Initializer{this};
};
} // namespace ZE

namespace ZE::Private
{
struct FObjectItem
{
    UObject* Object = nullptr;
    int32 Serial = 0;
    int32 StrongRefs = 0;
    bool bRooted = false;
    // The object's children and its place among its outer's, in the order they were added, as
    // slots: linking and unlinking allocate nothing.
    bool bInOuterList = false;
    int32 FirstChild = INDEX_NONE;
    int32 LastChild = INDEX_NONE;
    int32 PrevSibling = INDEX_NONE;
    int32 NextSibling = INDEX_NONE;
};

struct FNameKey
{
    const UObject* Outer = nullptr;
    FName Name;
    bool operator==(const FNameKey& Other) const { return Outer == Other.Outer && Name == Other.Name; }
};

struct FNameKeyHash
{
    size_t operator()(const FNameKey& Key) const
    {
        return std::hash<const void*>()(Key.Outer) ^ (size_t(GetTypeHash(Key.Name)) * 0x9E3779B97F4A7C15ull);
    }
};

// Single allocations (hash nodes, one-object lists) come from slabs and go back on a free list
// when released, so making and freeing objects at a steady count allocates nothing, and a new
// peak rarely does. Game thread only, as the registry itself.
template <class T> struct TRecyclingAllocator
{
    using value_type = T;
    TRecyclingAllocator() = default;
    template <class U> TRecyclingAllocator(const TRecyclingAllocator<U>&) {}

    T* allocate(size_t Count)
    {
        if constexpr (sizeof(T) >= sizeof(void*))
        {
            if (Count == 1)
            {
                void*& Head = FreeList();
                if (!Head)
                {
                    AddSlab();
                }
                void* Node = Head;
                Head = *static_cast<void**>(Node);
                return static_cast<T*>(Node);
            }
        }
        return static_cast<T*>(::operator new(Count * sizeof(T), std::align_val_t(alignof(T))));
    }

    void deallocate(T* Memory, size_t Count)
    {
        if constexpr (sizeof(T) >= sizeof(void*))
        {
            // Slab nodes never go back to the heap one by one.
            if (Count == 1)
            {
                void*& Head = FreeList();
                *reinterpret_cast<void**>(Memory) = Head;
                Head = Memory;
                return;
            }
        }
        ::operator delete(Memory, std::align_val_t(alignof(T)));
    }

    static void*& FreeList()
    {
        static void* Head = nullptr;
        return Head;
    }

    static void AddSlab()
    {
        constexpr size_t NodesPerSlab = 64;
        T* Slab = static_cast<T*>(::operator new(NodesPerSlab * sizeof(T), std::align_val_t(alignof(T))));
        void*& Head = FreeList();
        for (size_t Node = NodesPerSlab; Node-- > 0;)
        {
            *reinterpret_cast<void**>(Slab + Node) = Head;
            Head = Slab + Node;
        }
    }

    template <class U> bool operator==(const TRecyclingAllocator<U>&) const { return true; }
};

using FObjectList = std::vector<UObject*, TRecyclingAllocator<UObject*>>;
template <class K, class V, class H = std::hash<K>>
using TRecyclingMap = std::unordered_map<K, V, H, std::equal_to<K>, TRecyclingAllocator<std::pair<const K, V>>>;

struct FObjectRegistry
{
    std::vector<FObjectItem> Items;
    std::vector<int32> FreeIndices;
    int32 NextSerial = 1;
    TRecyclingMap<FNameKey, FObjectList, FNameKeyHash> ByName;
    // The children of no outer (packages).
    int32 FirstRoot = INDEX_NONE;
    int32 LastRoot = INDEX_NONE;
    std::unordered_set<const UObject*, std::hash<const UObject*>, std::equal_to<const UObject*>, TRecyclingAllocator<const UObject*>>
        LiveAddresses;
    std::unordered_map<const UObject*, UClass* (*)()> IntrinsicGetters;

    std::unordered_map<const void*, FFieldGetter> TagGetters;
    std::unordered_map<const void*, UObject*> TagResolved;
    std::vector<const void*> TagOrder;
    std::unordered_map<std::string, UPackage*> ScriptPackages;
    bool bAllTypesBuilt = false;
    // Set by MarkAsGarbage, so a purge with nothing to do costs nothing.
    bool bGarbagePending = false;
    // Bumped by NoteLivenessChange for objects of the watched classes.
    std::vector<const UClass*> WatchedClasses;
    uint64 LivenessEpoch = 0;
};

FObjectRegistry& Registry();

// Calls Visit for each registered child of Outer (null: the objects without one), oldest first.
// Visit may add objects; it must not free any.
template <class F> void ForEachChild(const UObject* Outer, F&& Visit);
std::vector<FConstructContext*>& ConstructStack();

// Object array bookkeeping, called from UObject's constructor and the purge.
void RegisterObject(UObject* Object, const FConstructContext& Context);
void UnregisterObject(UObject* Object);
void AddToNameHash(UObject* Object);
// Object is about to be marked as garbage, unmarked or freed.
void NoteLivenessChange(const UObject* Object);
void RemoveFromNameHash(UObject* Object);
int32 GetObjectIndex(const UObject* Object);
FObjectItem* GetItem(const UObject* Object);

template <class F> void ForEachChild(const UObject* Outer, F&& Visit)
{
    FObjectRegistry& R = Registry();
    int32 Child = R.FirstRoot;
    if (Outer)
    {
        const FObjectItem* Item = GetItem(Outer);
        if (!Item)
        {
            return;
        }
        Child = Item->FirstChild;
    }
    while (Child != INDEX_NONE)
    {
        UObject* Object = R.Items[size_t(Child)].Object;
        Child = R.Items[size_t(Child)].NextSibling;
        Visit(Object);
    }
}

// Runs the constructor for Context and the post-construction steps.
UObject* ConstructWithContext(FConstructContext& Context);

// An intrinsic object (a type or a script package) whose class is filled in lazily.
template <class T> T* CreateIntrinsic(FName Name, UObject* Outer, UClass* (*ClassGetter)())
{
    FConstructContext Context;
    Context.Name = Name;
    Context.Outer = Outer;
    Context.IntrinsicClassGetter = ClassGetter;
    Context.Flags = RF_Public | RF_MarkAsNative;
    ConstructStack().push_back(&Context);
    T* Object = new T();
    ConstructStack().pop_back();
    GetItem(Object)->bRooted = true;
    return Object;
}

UPackage* GetScriptPackage(const char* Path);

enum class ECopyMode
{
    ConfigOnly, // config properties only, no instancing
    All,        // every reflected value; subobjects matched by name, inner objects instanced
    Duplicate,  // as All, skipping transient values
};

// Copies Src's reflected values into Dst (same class or a child), remapping references to Src's
// default subobjects onto Dst's of the same name and instancing inner / edit-inline objects.
void CopyObjectForInstancing(UObject* Src, UObject* Dst, ECopyMode Mode);

// Strips the C++ prefix letter (A/U for classes, F for structs) and any namespace qualifier.
FString StripCppName(const char* CppName, bool bStruct);
} // namespace ZE::Private

struct ZE_FObjectInternals
{
    static void SetName(UObject* Object, FName Name) { Object->NamePrivate = Name; }
    static void SetOuter(UObject* Object, UObject* Outer) { Object->OuterPrivate = Outer; }
    static void SetClass(UObject* Object, UClass* Class) { Object->ClassPrivate = Class; }
    static int32 GetIndex(const UObject* Object) { return Object->InternalIndex; }
    static void SetIndex(UObject* Object, int32 Index) { Object->InternalIndex = Index; }
    static UClass* GetRawClass(const UObject* Object) { return Object->ClassPrivate; }
};
