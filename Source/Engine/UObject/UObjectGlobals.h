// Making, finding, duplicating and loading objects. NewObject runs, in order: the native
// constructor (with the object's name, outer and class already set, so CreateDefaultSubobject
// works inside it); a copy of what the class default object holds beyond native construction
// (all reflected values for blueprint classes, config values for config classes, nothing for
// other native classes; references to the default object's subobjects are remapped to the new
// object's subobjects of the same name, default subobjects take their archetype's values);
// then PostInitProperties, subobjects first.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/Package.h"

struct FStaticConstructObjectParameters
{
    const UClass* Class = nullptr;
    UObject* Outer = nullptr;
    FName Name;
    EObjectFlags SetFlags = RF_NoFlags;
    // Copy every reflected value from this object (instancing its subobjects) instead of the class default rule.
    UObject* Template = nullptr;
    bool bCopyTransientsFromClassDefaults = false;
};

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

template <class T> T* NewObject(UObject* Outer = nullptr)
{
    FStaticConstructObjectParameters Params;
    Params.Class = T::StaticClass();
    Params.Outer = Outer;
    return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <class T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr,
             bool bCopyTransientsFromClassDefaults = false)
{
    FStaticConstructObjectParameters Params;
    Params.Class = T::StaticClass();
    Params.Outer = Outer;
    Params.Name = Name;
    Params.SetFlags = Flags;
    Params.Template = Template;
    Params.bCopyTransientsFromClassDefaults = bCopyTransientsFromClassDefaults;
    return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <class T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr,
             bool bCopyTransientsFromClassDefaults = false)
{
    FStaticConstructObjectParameters Params;
    Params.Class = Class ? Class : T::StaticClass();
    checkf(Params.Class->IsChildOf(T::StaticClass()), "NewObject: the class is not a child of the requested type");
    Params.Outer = Outer;
    Params.Name = Name;
    Params.SetFlags = Flags;
    Params.Template = Template;
    Params.bCopyTransientsFromClassDefaults = bCopyTransientsFromClassDefaults;
    return static_cast<T*>(StaticConstructObject_Internal(Params));
}

// Deep copy of the reflected values: instanced (edit-inline) subobjects and objects inside the
// source are duplicated, other references shared. Transient values come from construction.
UObject* StaticDuplicateObject(const UObject* SourceObject, UObject* DestOuter, FName DestName = NAME_None,
                               EObjectFlags FlagMask = RF_AllFlags, UClass* DestClass = nullptr);

template <class T> T* DuplicateObject(const T* SourceObject, UObject* Outer, FName Name = NAME_None)
{
    return SourceObject ? static_cast<T*>(StaticDuplicateObject(SourceObject, Outer, Name)) : nullptr;
}
template <class T> T* DuplicateObject(const TObjectPtr<T>& SourceObject, UObject* Outer, FName Name = NAME_None)
{
    return DuplicateObject<T>(SourceObject.Get(), Outer, Name);
}

// Outer null: Name is a full path ("/Game/A/DA_X.DA_X", "/Script/Zimble.MyActor", "Pkg.Obj:Sub").
// Otherwise Name is a name or a dotted path below Outer. Garbage objects are never found.
UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool ExactClass = false);
UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool ExactClass = false);
// The first live object of that class with that short name, anywhere.
UObject* StaticFindFirstObject(UClass* Class, const TCHAR* Name);

template <class T> T* FindObject(UObject* Outer, const TCHAR* Name, bool ExactClass = false)
{
    return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, ExactClass));
}
template <class T> T* FindObjectFast(UObject* Outer, FName Name, bool ExactClass = false)
{
    return static_cast<T*>(StaticFindObjectFast(T::StaticClass(), Outer, Name, ExactClass));
}
template <class T> T* FindObjectChecked(UObject* Outer, const TCHAR* Name, bool ExactClass = false)
{
    T* Found = FindObject<T>(Outer, Name, ExactClass);
    checkf(Found, "FindObjectChecked: object not found");
    return Found;
}
template <class T> T* FindFirstObject(const TCHAR* Name)
{
    return static_cast<T*>(StaticFindFirstObject(T::StaticClass(), Name));
}

// "<ClassNameWithoutPrefix>_<n>" (or "<BaseName>_<n>"), counted per class, skipping names taken in Outer.
FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName = NAME_None);

template <class T> const T* GetDefault()
{
    return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}
template <class T> const T* GetDefault(UClass* Class)
{
    check(Class && Class->IsChildOf(T::StaticClass()));
    return static_cast<const T*>(Class->GetDefaultObject());
}
template <class T> T* GetMutableDefault()
{
    return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}
template <class T> T* GetMutableDefault(UClass* Class)
{
    check(Class && Class->IsChildOf(T::StaticClass()));
    return static_cast<T*>(Class->GetDefaultObject());
}

// ---- Loading content by path: implemented by the content loader ----
enum ELoadFlags : uint32
{
    LOAD_None = 0x00000000,
    LOAD_Async = 0x00000001,
    LOAD_NoWarn = 0x00000002,
    LOAD_Quiet = 0x00002000,
    LOAD_NoVerify = 0x00000008,
};

UObject* StaticLoadObject(UClass* Class, UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None,
                          void* Sandbox = nullptr);
UClass* StaticLoadClass(UClass* BaseClass, UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None,
                        void* Sandbox = nullptr);

template <class T>
T* LoadObject(UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None, void* Sandbox = nullptr)
{
    return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Path, Filename, LoadFlags, Sandbox));
}
template <class T>
UClass* LoadClass(UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None, void* Sandbox = nullptr)
{
    return StaticLoadClass(T::StaticClass(), Outer, Path, Filename, LoadFlags, Sandbox);
}
