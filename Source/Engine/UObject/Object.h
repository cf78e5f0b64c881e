// The base of every engine and game object: a name inside an outer, a class, flags and a
// slot in the global object array. Objects are made with NewObject (or CreateDefaultSubobject
// inside a constructor); MarkAsGarbage makes them invalid at once, and ZE::PurgeGarbage frees
// them at the end of the frame (together with every object whose outer they are).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "UObject/ObjectHandle.h"
#include "UObject/ObjectMacros.h"

class UClass;
class UFunction;
class UWorld;
class UPackage;
class FObjectInitializer;

namespace ZE
{
// Filled by the config area; a no-op until then.
struct FConfigHooks
{
    using FObjectHook = void (*)(UObject* Object);
    // Reads the object's config properties from its class section (class defaults call it when built).
    static inline FObjectHook LoadConfigForObject = nullptr;
    // Writes the object's config properties to the user file.
    static inline FObjectHook SaveConfigForObject = nullptr;
};

namespace Private
{
UObject* CreateDefaultSubobjectImpl(UObject* Outer, FName Name, UClass* ReturnClass, UClass* ClassToCreateByDefault, bool bTransient);
}
} // namespace ZE

namespace ZE
{
struct FConstructContext;
}

// The state of one object under construction, handed to constructors that take it.
class FObjectInitializer
{
public:
    FObjectInitializer(const FObjectInitializer&) = delete;
    FObjectInitializer& operator=(const FObjectInitializer&) = delete;

    UObject* GetObj() const;
    UClass* GetClass() const;
    // The object the new one copies from: the class default object (or the template given).
    UObject* GetArchetype() const;

    template <class TReturnType> TReturnType* CreateDefaultSubobject(UObject* Outer, FName SubobjectName, bool bTransient = false) const
    {
        UClass* ReturnClass = TReturnType::StaticClass();
        return static_cast<TReturnType*>(
            ::ZE::Private::CreateDefaultSubobjectImpl(Outer, SubobjectName, ReturnClass, ReturnClass, bTransient));
    }
    template <class TReturnType, class TClassToConstructByDefault>
    TReturnType* CreateDefaultSubobject(UObject* Outer, FName SubobjectName, bool bTransient = false) const
    {
        return static_cast<TReturnType*>(::ZE::Private::CreateDefaultSubobjectImpl(Outer, SubobjectName, TReturnType::StaticClass(),
                                                                                   TClassToConstructByDefault::StaticClass(), bTransient));
    }
    template <class TReturnType>
    TReturnType* CreateOptionalDefaultSubobject(UObject* Outer, FName SubobjectName, bool bTransient = false) const
    {
        return CreateDefaultSubobject<TReturnType>(Outer, SubobjectName, bTransient);
    }
    // For a base constructor: Super(ObjectInitializer.SetDefaultSubobjectClass<UMyMovement>(TEXT("Movement"))).
    template <class T> const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName) const
    {
        return ZE_SetDefaultSubobjectClass(SubobjectName, T::StaticClass());
    }
    const FObjectInitializer& DoNotCreateDefaultSubobject(FName SubobjectName) const;

    // The initializer of the innermost object under construction; fatal outside a constructor.
    static FObjectInitializer& Get();

    // Internals.
    explicit FObjectInitializer(ZE::FConstructContext* InContext) : Context(InContext) {}
    ZE::FConstructContext* ZE_GetContext() const { return Context; }
    const FObjectInitializer& ZE_SetDefaultSubobjectClass(FName SubobjectName, UClass* Class) const;

private:
    ZE::FConstructContext* Context;
};

class UObject
{
public:
    using ThisClass = UObject;
    using ZE_UObjectMarker = void;
    static UClass* StaticClass();
    static UObject* ZE_Construct(const FObjectInitializer& ZE_Initializer);
    static void ZE_DescribeReflection(::ZE::Private::TReflectBuilder<UObject>& ZE_Builder);

    // Only valid inside NewObject: the name, outer and class come from the object being made.
    UObject();
    explicit UObject(const FObjectInitializer& ObjectInitializer);
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;
    virtual ~UObject();

    FName GetFName() const { return NamePrivate; }
    FString GetName() const;
    // Outer names joined by '.', with ':' after a top-level asset: "/Game/A/DA_X.DA_X:Sub".
    FString GetPathName(const UObject* StopOuter = nullptr) const;
    // "ClassName PathName".
    FString GetFullName() const;
    UObject* GetOuter() const { return OuterPrivate; }
    UPackage* GetOutermost() const;
    UPackage* GetPackage() const { return GetOutermost(); }
    UObject* GetTypedOuter(const UClass* Target) const;
    template <class T> T* GetTypedOuter() const { return static_cast<T*>(GetTypedOuter(T::StaticClass())); }
    // True when Outer appears in this object's outer chain.
    bool IsIn(const UObject* SomeOuter) const;
    bool IsInOuter(const UObject* SomeOuter) const { return IsIn(SomeOuter); }
    // Follows the outer chain; null for class defaults and everything inside them.
    virtual UWorld* GetWorld() const;

    UClass* GetClass() const { return ClassPrivate ? ClassPrivate : ZE_ResolveIntrinsicClass(); }
    bool IsA(const UClass* SomeBase) const;
    template <class T> bool IsA() const { return IsA(T::StaticClass()); }

    EObjectFlags GetFlags() const { return ObjectFlags; }
    bool HasAnyFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) != 0; }
    bool HasAllFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) == Flags; }
    void SetFlags(EObjectFlags Flags) { ObjectFlags |= Flags; }
    void ClearFlags(EObjectFlags Flags) { ObjectFlags &= ~Flags; }
    // Class default objects and their subobjects.
    bool IsTemplate(EObjectFlags TemplateTypes = RF_ClassDefaultObject | RF_ArchetypeObject) const;

    void AddToRoot();
    void RemoveFromRoot();
    bool IsRooted() const;

    // Invalid at once (IsValid false, weak pointers null), freed by ZE::PurgeGarbage. Its
    // subobjects are marked with it.
    void MarkAsGarbage();
    void ClearGarbage();
    bool IsGarbage() const { return HasAnyFlags(RF_MirroredGarbage); }
    // The memory is still a registered object (not freed by a purge); garbage or not.
    bool IsValidLowLevel() const;
    bool IsValidLowLevelFast(bool bRecursive = true) const { return IsValidLowLevel(); }
    int32 GetUniqueID() const { return InternalIndex; }

    // Renames and/or moves to another outer; the name must be free there.
    bool Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr, uint32 Flags = 0);

    virtual void PostInitProperties() {}
    virtual void PostLoad() {}
    virtual void PostDuplicate(bool bDuplicateForPIE) {}
    // Called by ZE::PurgeGarbage before the memory goes.
    virtual void BeginDestroy() {}

    UFunction* FindFunction(FName InName) const;
    UFunction* FindFunctionChecked(FName InName) const;
    // Parms is a block of Function->ParmsSize bytes laid out by the function's parameters.
    virtual void ProcessEvent(UFunction* Function, void* Parms);

    // Routed to ZE::FConfigHooks.
    virtual void SaveConfig();
    virtual void LoadConfig();

    // Only inside this object's constructor.
    template <class TReturnType> TReturnType* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false)
    {
        UClass* ReturnClass = TReturnType::StaticClass();
        return static_cast<TReturnType*>(
            ::ZE::Private::CreateDefaultSubobjectImpl(this, SubobjectName, ReturnClass, ReturnClass, bTransient));
    }
    template <class TReturnType, class TClassToConstructByDefault>
    TReturnType* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false)
    {
        return static_cast<TReturnType*>(::ZE::Private::CreateDefaultSubobjectImpl(this, SubobjectName, TReturnType::StaticClass(),
                                                                                   TClassToConstructByDefault::StaticClass(), bTransient));
    }
    UObject* GetDefaultSubobjectByName(FName ToFind) const;

private:
    friend struct ZE_FObjectInternals;
    void ZE_InitFromInitializer(const FObjectInitializer* Initializer);
    UClass* ZE_ResolveIntrinsicClass() const;

    FName NamePrivate;
    UObject* OuterPrivate = nullptr;
    mutable UClass* ClassPrivate = nullptr;
    EObjectFlags ObjectFlags = RF_NoFlags;
    int32 InternalIndex = -1;
};

// Not null and not garbage.
inline bool IsValid(const UObject* Test)
{
    return Test && !Test->IsGarbage();
}
