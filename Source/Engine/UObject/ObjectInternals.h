// Shared state of the object system, for its own source files only: the global object array,
// the name hash, the construction stack and the registration tables.
#pragma once

#include "Core/Name.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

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
};

struct FNameKey
{
    const UObject* Outer = nullptr;
    uint32 NameIndex = 0;
    bool operator==(const FNameKey& Other) const { return Outer == Other.Outer && NameIndex == Other.NameIndex; }
};

struct FNameKeyHash
{
    size_t operator()(const FNameKey& Key) const
    {
        return std::hash<const void*>()(Key.Outer) ^ (size_t(Key.NameIndex) * 0x9E3779B97F4A7C15ull);
    }
};

struct FObjectRegistry
{
    std::vector<FObjectItem> Items;
    std::vector<int32> FreeIndices;
    int32 NextSerial = 1;
    std::unordered_map<FNameKey, std::vector<UObject*>, FNameKeyHash> ByName;
    std::unordered_map<const UObject*, std::vector<UObject*>> ChildrenOf;
    std::unordered_set<const UObject*> LiveAddresses;
    std::unordered_map<const UObject*, UClass* (*)()> IntrinsicGetters;

    std::unordered_map<const void*, FFieldGetter> TagGetters;
    std::unordered_map<const void*, UObject*> TagResolved;
    std::vector<const void*> TagOrder;
    std::unordered_map<std::string, UPackage*> ScriptPackages;
    bool bAllTypesBuilt = false;
    // Set by MarkAsGarbage, so a purge with nothing to do costs nothing.
    bool bGarbagePending = false;
};

FObjectRegistry& Registry();
std::vector<FConstructContext*>& ConstructStack();

// Object array bookkeeping, called from UObject's constructor and the purge.
void RegisterObject(UObject* Object, const FConstructContext& Context);
void UnregisterObject(UObject* Object);
void AddToNameHash(UObject* Object);
void RemoveFromNameHash(UObject* Object);
int32 GetObjectIndex(const UObject* Object);
FObjectItem* GetItem(const UObject* Object);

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
