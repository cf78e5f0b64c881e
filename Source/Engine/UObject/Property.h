// The property table: one FProperty per reflected member of a class or struct (and per
// parameter of a function), built once from the ZE_ registration beside the type. Content
// loading, save games, config, duplication, reference nulling and name-driven code all walk it.
//
// Walking a value generically (what a serializer does). `Container` is the object or struct
// holding the member; `Value = Prop->ContainerPtrToValuePtr<void>(Container)` is the member.
//   - Find:        FProperty* P = Class->FindPropertyByName(TEXT("speed"));
//                  for (TFieldIterator<FProperty> It(Struct); It; ++It) { FProperty* P = *It; ... }
//   - Kind:        if (FNumericProperty* N = CastField<FNumericProperty>(P)) ...   (also FBoolProperty,
//                  FEnumProperty, FNameProperty, FStrProperty, FTextProperty, FObjectPropertyBase (hard,
//                  weak, soft), FClassProperty, FSoftClassProperty, FStructProperty, FArrayProperty,
//                  FSetProperty, FMapProperty)
//   - Scalars:     FBoolProperty::GetPropertyValue(Value) / SetPropertyValue(Value, true);
//                  N->IsInteger() / IsFloatingPoint(); N->GetSignedIntPropertyValue(Value),
//                  N->SetIntPropertyValue(Value, int64(3)), N->SetFloatingPointPropertyValue(Value, 0.5);
//                  FStrProperty::GetPropertyValue(Value) -> FString; FNameProperty / FTextProperty alike.
//   - Enums:       UEnum* E = ZE::GetPropertyEnum(P) (FEnumProperty, or FByteProperty with an Enum);
//                  ZE::SetEnumPropertyByName(P, Value, TEXT("Shard")) / ZE::GetEnumPropertyValue(P, Value).
//   - Structs:     FStructProperty* S; for (TFieldIterator<FProperty> It(S->Struct); It; ++It)
//                  It->ContainerPtrToValuePtr<void>(Value) is a member of the struct value.
//   - Arrays:      FScriptArrayHelper H(ArrayProp, Value); H.Num(); H.GetRawPtr(i); H.Resize(n);
//                  int32 i = H.AddValue(); elements are values of ArrayProp->Inner.
//   - Sets:        FScriptSetHelper H(SetProp, Value); H.Num(); for (void* E : H.GetElementPtrs()) ...;
//                  ZE::FScopedPropertyValue Temp(SetProp->ElementProp); fill Temp.Get(); H.AddElement(Temp.Get()).
//   - Maps:        FScriptMapHelper H(MapProp, Value); for (auto [K, V] : H.GetPairPtrs()) ...;
//                  void* V = H.FindOrAdd(KeyPtr) (value default-constructed when new); H.AddPair(K, V).
//   - References:  FObjectPropertyBase* O; O->GetObjectPropertyValue(Value), O->SetObjectPropertyValue(Value, Obj)
//                  (a class property refuses a class that is not a child of MetaClass and stores null);
//                  soft ones: FSoftObjectProperty::GetSoftObjectPath / SetSoftObjectPath.
//                  O->PropertyClass is the class the reference must have; CPF_InstancedReference marks
//                  edit-inline objects (ZE::IsInstancedProperty also reads the class's DefaultToInstanced).
//   - Text form:   P->ExportTextItem_Direct(Out, Value, nullptr, nullptr, PPF_None) and
//                  P->ImportText_Direct(Buffer, Value, nullptr, PPF_None) (null on a parse error).
//                  Structs read (A=1,B=(X=1,Y=2)); arrays and sets (a,b); maps ((k,v),(k2,v2)); bools
//                  True/False; enums by name; objects by path or None; strings quoted inside ( ).
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Core/Tuple.h"
#include "UObject/ObjectMacros.h"

class UObject;
class UStruct;
class UClass;
class UScriptStruct;
class UEnum;
class FOutputDevice;
class FField;
class FProperty;
struct FWeakObjectPtr;
struct FSoftObjectPath;

enum EPropertyPortFlags : uint32
{
    PPF_None = 0x00000000,
    PPF_Localized = 0x00000001,
    // Inside a struct or container: strings and names are quoted.
    PPF_Delimited = 0x00000002,
    PPF_ExportsNotFullyQualified = 0x00000008,
    PPF_Copy = 0x00000400,
    PPF_Duplicate = 0x00000800,
};
ENUM_CLASS_FLAGS(EPropertyPortFlags)

namespace EFieldIteratorFlags
{
enum SuperClassFlags
{
    ExcludeSuper = 0,
    IncludeSuper
};
}

// The kind of a field, for CastField.
class FFieldClass
{
public:
    FFieldClass(const TCHAR* InName, const FFieldClass* InSuper) : Name(InName), Super(InSuper) {}
    const TCHAR* GetName() const { return Name; }
    const FFieldClass* GetSuperClass() const { return Super; }
    bool IsChildOf(const FFieldClass* Other) const
    {
        for (const FFieldClass* C = this; C; C = C->Super)
        {
            if (C == Other)
            {
                return true;
            }
        }
        return false;
    }

private:
    const TCHAR* Name;
    const FFieldClass* Super;
};

#define ZE_DECLARE_FIELD(TClass, TSuperClass)                                                                                              \
public:                                                                                                                                    \
    using Super = TSuperClass;                                                                                                             \
    static FFieldClass* StaticClass()                                                                                                      \
    {                                                                                                                                      \
        static FFieldClass Class(TEXT(#TClass), TSuperClass::StaticClass());                                                               \
        return &Class;                                                                                                                     \
    }                                                                                                                                      \
    FFieldClass* GetClass() const override                                                                                                 \
    {                                                                                                                                      \
        return StaticClass();                                                                                                              \
    }

namespace ZE
{
// How a value of the property's C++ type is made, destroyed, copied and compared.
struct FValueOps
{
    int32 Size = 0;
    int32 Alignment = 1;
    void (*Construct)(void* Dest) = nullptr;
    void (*Destruct)(void* Dest) = nullptr;
    void (*Copy)(void* Dest, const void* Src) = nullptr;
    bool (*Equals)(const void* A, const void* B) = nullptr;
};

// Sees every hard and weak object reference inside a value; may change them (remapping, nulling).
struct FReferenceVisitor
{
    virtual ~FReferenceVisitor() = default;
    virtual void VisitObject(UObject*& Reference, const FProperty* Property) = 0;
    virtual void VisitWeak(FWeakObjectPtr& Reference, const FProperty* Property) {}
};
} // namespace ZE

class FField
{
public:
    virtual ~FField() = default;
    static FFieldClass* StaticClass()
    {
        static FFieldClass Class(TEXT("FField"), nullptr);
        return &Class;
    }
    virtual FFieldClass* GetClass() const { return StaticClass(); }
    bool IsA(const FFieldClass* FieldClass) const { return GetClass()->IsChildOf(FieldClass); }
    template <class T> bool IsA() const { return IsA(T::StaticClass()); }

    FName GetFName() const { return NamePrivate; }
    // The spelling it was registered with; its FName keeps whichever spelling the program made first.
    FString GetName() const { return NameString; }
    // The struct, class or function that lists it; for an inner property, its container's owner.
    UStruct* GetOwnerStruct() const { return OwnerStruct; }
    // The container property an inner property belongs to.
    FField* GetOwnerProperty() const { return OwnerField; }

    const FString* FindMetaData(FName Key) const;
    const FString& GetMetaData(FName Key) const;
    bool HasMetaData(FName Key) const { return FindMetaData(Key) != nullptr; }
    void SetMetaData(FName Key, const FString& Value);
    const TMap<FName, FString>& GetMetaDataMap() const { return MetaDataMap; }

    void ZE_SetName(FName InName, const FString& Spelling = FString())
    {
        NamePrivate = InName;
        NameString = Spelling.IsEmpty() ? InName.ToString() : Spelling;
    }
    void ZE_SetOwner(UStruct* InOwner, FField* InOwnerField)
    {
        OwnerStruct = InOwner;
        OwnerField = InOwnerField;
    }

protected:
    FName NamePrivate;
    FString NameString;
    UStruct* OwnerStruct = nullptr;
    FField* OwnerField = nullptr;
    TMap<FName, FString> MetaDataMap;
};

class FProperty : public FField
{
    ZE_DECLARE_FIELD(FProperty, FField)

    int32 ArrayDim = 1;
    int32 ElementSize = 0;
    EPropertyFlags PropertyFlags = CPF_None;

    // The name as authored (spaces and '?' allowed); the property's name unless registered with another.
    FString GetAuthoredName() const { return GetName(); }
    // The C++ member name ("timeOfDay"); equals the name unless an authored name was given.
    FName ZE_GetCppName() const { return CppName; }
    void ZE_SetCppName(FName InName) { CppName = InName; }
    // The DisplayName metadata, else the name.
    FText GetDisplayNameText() const;

    int32 GetOffset_ForInternal() const { return Offset_Internal; }
    int32 GetOffset_ForUFunction() const { return Offset_Internal; }
    void ZE_SetOffset(int32 Offset) { Offset_Internal = Offset; }
    int32 GetSize() const { return ElementSize * ArrayDim; }
    int32 GetElementSize() const { return ElementSize; }
    int32 GetMinAlignment() const { return Ops ? Ops->Alignment : 1; }

    EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
    bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
    bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }
    void SetPropertyFlags(EPropertyFlags Flags) { PropertyFlags |= Flags; }
    void ClearPropertyFlags(EPropertyFlags Flags) { PropertyFlags &= ~Flags; }

    template <class T = void> T* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
    {
        return reinterpret_cast<T*>(static_cast<uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex);
    }
    template <class T = void> const T* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
    {
        return reinterpret_cast<const T*>(static_cast<const uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex);
    }

    // Value operations (on a pointer to the value itself).
    virtual void InitializeValue(void* Dest) const;
    virtual void DestroyValue(void* Dest) const;
    virtual void CopyCompleteValue(void* Dest, const void* Src) const;
    void CopySingleValue(void* Dest, const void* Src) const { CopyCompleteValue(Dest, Src); }
    virtual bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const;

    void InitializeValue_InContainer(void* Container) const { InitializeValue(ContainerPtrToValuePtr<void>(Container)); }
    void DestroyValue_InContainer(void* Container) const { DestroyValue(ContainerPtrToValuePtr<void>(Container)); }
    void CopyCompleteValue_InContainer(void* Dest, const void* Src) const
    {
        CopyCompleteValue(ContainerPtrToValuePtr<void>(Dest), ContainerPtrToValuePtr<void>(Src));
    }
    bool Identical_InContainer(const void* A, const void* B, int32 ArrayIndex = 0, uint32 PortFlags = 0) const
    {
        return Identical(ContainerPtrToValuePtr<void>(A, ArrayIndex), B ? ContainerPtrToValuePtr<void>(B, ArrayIndex) : nullptr, PortFlags);
    }

    // Text form. Export appends to ValueStr.
    virtual void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                                UObject* ExportRootScope = nullptr) const = 0;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                               UObject* ExportRootScope = nullptr) const
    {
        ExportTextItem(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
    }
    bool ExportText_InContainer(int32 Index, FString& ValueStr, const void* Container, const void* DefaultContainer, UObject* Parent,
                                int32 PortFlags, UObject* ExportRootScope = nullptr) const
    {
        ExportTextItem(ValueStr, ContainerPtrToValuePtr<void>(Container, Index),
                       DefaultContainer ? ContainerPtrToValuePtr<void>(DefaultContainer, Index) : nullptr, Parent, PortFlags,
                       ExportRootScope);
        return true;
    }
    // Returns the text after what was read, or null when the text is not a value of this type.
    const TCHAR* ImportText(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                            FOutputDevice* ErrorText = nullptr) const
    {
        return Buffer ? ImportText_Internal(Buffer, Data, PortFlags, OwnerObject, ErrorText) : nullptr;
    }
    const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyPtr, UObject* OwnerObject, int32 PortFlags,
                                   FOutputDevice* ErrorText = nullptr) const
    {
        return ImportText(Buffer, PropertyPtr, PortFlags, OwnerObject, ErrorText);
    }
    const TCHAR* ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags,
                                        FOutputDevice* ErrorText = nullptr) const
    {
        return ImportText(Buffer, ContainerPtrToValuePtr<void>(Container), PortFlags, OwnerObject, ErrorText);
    }

    // Reference walking (purge, duplication, default-object copies).
    virtual bool ZE_ContainsObjectReference() const { return false; }
    virtual void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const {}

    void ZE_SetValueOps(const ZE::FValueOps* InOps)
    {
        Ops = InOps;
        ElementSize = InOps ? InOps->Size : 0;
    }
    const ZE::FValueOps* ZE_GetValueOps() const { return Ops; }

protected:
    virtual const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                             FOutputDevice* ErrorText) const = 0;

    const ZE::FValueOps* Ops = nullptr;
    int32 Offset_Internal = 0;
    FName CppName;
};

// Typed access for leaf properties whose value is a plain C++ type.
template <class TCppType, class TBase> class TProperty : public TBase
{
public:
    using TCppType_Type = TCppType;
    static const TCppType* GetPropertyValuePtr(const void* A) { return static_cast<const TCppType*>(A); }
    static TCppType* GetPropertyValuePtr(void* A) { return static_cast<TCppType*>(A); }
    static TCppType GetPropertyValue(const void* A) { return *GetPropertyValuePtr(A); }
    static void SetPropertyValue(void* A, const TCppType& Value) { *GetPropertyValuePtr(A) = Value; }
    TCppType GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
    {
        return GetPropertyValue(this->template ContainerPtrToValuePtr<void>(Container, ArrayIndex));
    }
    void SetPropertyValue_InContainer(void* Container, const TCppType& Value, int32 ArrayIndex = 0) const
    {
        SetPropertyValue(this->template ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
    }
    TCppType* GetPropertyValuePtr_InContainer(void* Container, int32 ArrayIndex = 0) const
    {
        return GetPropertyValuePtr(this->template ContainerPtrToValuePtr<void>(Container, ArrayIndex));
    }
};

class FNumericProperty : public FProperty
{
    ZE_DECLARE_FIELD(FNumericProperty, FProperty)

    virtual bool IsFloatingPoint() const = 0;
    virtual bool IsInteger() const = 0;
    virtual bool IsSigned() const = 0;
    // The enum a byte property stands for, or null.
    virtual UEnum* GetIntPropertyEnum() const { return nullptr; }
    bool IsEnum() const { return GetIntPropertyEnum() != nullptr; }

    virtual void SetIntPropertyValue(void* Data, int64 Value) const = 0;
    virtual void SetIntPropertyValue(void* Data, uint64 Value) const = 0;
    virtual void SetFloatingPointPropertyValue(void* Data, double Value) const = 0;
    virtual int64 GetSignedIntPropertyValue(const void* Data) const = 0;
    virtual uint64 GetUnsignedIntPropertyValue(const void* Data) const = 0;
    virtual double GetFloatingPointPropertyValue(const void* Data) const = 0;
    // Parses an integer or a float into the value; false (value untouched) when it is not a number
    // or the number rule refuses it.
    bool SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const;
    // The number rule every reader of files follows (text form and JSON): a whole number within the
    // property's range for an integer (never truncated or wrapped); a float finite and within its
    // type's range (in text, the words inf and nan stand for themselves). Each sets the value and
    // returns empty, or leaves it untouched and says why not.
    FString ZE_SetFromInteger(void* Data, bool bNegative, uint64 Magnitude) const;
    FString ZE_SetFromFloat(void* Data, double Value) const;
    FString ZE_SetFromText(void* Data, const TCHAR* Begin, const TCHAR* End) const;
    // "a 32-bit signed integer", "a 32-bit float".
    FString ZE_DescribeNumberType() const;
    // What a writer puts down for a value: non-finite floats become the nearest finite value (NaN 0),
    // as no reader takes them back from a numeral.
    double ZE_GetFiniteFloatingPointValue(const void* Data) const;
    FString GetNumericPropertyValueToString(const void* Data) const;

    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

template <class T> class TProperty_Numeric : public TProperty<T, FNumericProperty>
{
public:
    bool IsFloatingPoint() const override { return std::is_floating_point_v<T>; }
    bool IsInteger() const override { return std::is_integral_v<T>; }
    bool IsSigned() const override { return std::is_signed_v<T>; }
    void SetIntPropertyValue(void* Data, int64 Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
    void SetIntPropertyValue(void* Data, uint64 Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
    void SetFloatingPointPropertyValue(void* Data, double Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
    int64 GetSignedIntPropertyValue(const void* Data) const override { return static_cast<int64>(*static_cast<const T*>(Data)); }
    uint64 GetUnsignedIntPropertyValue(const void* Data) const override { return static_cast<uint64>(*static_cast<const T*>(Data)); }
    double GetFloatingPointPropertyValue(const void* Data) const override { return static_cast<double>(*static_cast<const T*>(Data)); }
};

#define ZE_DECLARE_NUMERIC_PROPERTY(TName, TCpp)                                                                                           \
    class TName : public TProperty_Numeric<TCpp>                                                                                           \
    {                                                                                                                                      \
        ZE_DECLARE_FIELD(TName, FNumericProperty)                                                                                          \
    };

ZE_DECLARE_NUMERIC_PROPERTY(FInt8Property, int8)
ZE_DECLARE_NUMERIC_PROPERTY(FInt16Property, int16)
ZE_DECLARE_NUMERIC_PROPERTY(FUInt16Property, uint16)
ZE_DECLARE_NUMERIC_PROPERTY(FIntProperty, int32)
ZE_DECLARE_NUMERIC_PROPERTY(FUInt32Property, uint32)
ZE_DECLARE_NUMERIC_PROPERTY(FInt64Property, int64)
ZE_DECLARE_NUMERIC_PROPERTY(FUInt64Property, uint64)
ZE_DECLARE_NUMERIC_PROPERTY(FFloatProperty, float)
ZE_DECLARE_NUMERIC_PROPERTY(FDoubleProperty, double)

// uint8, or an enum whose underlying type is uint8 (then Enum is set and the text form is the entry name).
class FByteProperty : public TProperty_Numeric<uint8>
{
    ZE_DECLARE_FIELD(FByteProperty, FNumericProperty)

    UEnum* Enum = nullptr;
    UEnum* GetIntPropertyEnum() const override { return Enum; }

    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

class FBoolProperty : public TProperty<bool, FProperty>
{
    ZE_DECLARE_FIELD(FBoolProperty, FProperty)

    bool IsNativeBool() const { return true; }
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

// An enum whose underlying type is not uint8; the value is read through the underlying property.
class FEnumProperty : public FProperty
{
    ZE_DECLARE_FIELD(FEnumProperty, FProperty)
    ~FEnumProperty() override;

    UEnum* GetEnum() const { return Enum; }
    FNumericProperty* GetUnderlyingProperty() const { return UnderlyingProp; }
    void ZE_SetEnum(UEnum* InEnum, FNumericProperty* InUnderlying);

    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;

    UEnum* Enum = nullptr;
    FNumericProperty* UnderlyingProp = nullptr;
};

class FNameProperty : public TProperty<FName, FProperty>
{
    ZE_DECLARE_FIELD(FNameProperty, FProperty)
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

class FStrProperty : public TProperty<FString, FProperty>
{
    ZE_DECLARE_FIELD(FStrProperty, FProperty)
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

// Text form: NSLOCTEXT("ns", "key", "source"), INVTEXT("source"), or a plain (quoted) string.
class FTextProperty : public TProperty<FText, FProperty>
{
    ZE_DECLARE_FIELD(FTextProperty, FProperty)
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

// Any reference to an object: hard (FObjectProperty), weak, or soft.
class FObjectPropertyBase : public FProperty
{
    ZE_DECLARE_FIELD(FObjectPropertyBase, FProperty)

    // The class a referenced object must have.
    UClass* PropertyClass = nullptr;
    void SetPropertyClass(UClass* NewClass) { PropertyClass = NewClass; }

    // Soft references give the object only when it is loaded.
    virtual UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const = 0;
    virtual void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const = 0;
    UObject* GetObjectPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
    {
        return GetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
    }
    void SetObjectPropertyValue_InContainer(void* Container, UObject* Value, int32 ArrayIndex = 0) const
    {
        SetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
    }
    // Hard and weak references also accept a class that is a child of this (class properties override).
    virtual bool ZE_AcceptsObject(const UObject* Value) const;

    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

// UFoo* or TObjectPtr<UFoo> (the same layout).
class FObjectProperty : public FObjectPropertyBase
{
    ZE_DECLARE_FIELD(FObjectProperty, FObjectPropertyBase)
    UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const override
    {
        return *static_cast<UObject* const*>(PropertyValueAddress);
    }
    void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const override;
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    bool ZE_ContainsObjectReference() const override { return true; }
    void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const override;
};
using FObjectPtrProperty = FObjectProperty;

// UClass*, TObjectPtr<UClass> or TSubclassOf<UFoo>: a class that must be MetaClass or a child of it.
class FClassProperty : public FObjectProperty
{
    ZE_DECLARE_FIELD(FClassProperty, FObjectProperty)
    UClass* MetaClass = nullptr;
    void SetMetaClass(UClass* NewMetaClass) { MetaClass = NewMetaClass; }
    bool ZE_AcceptsObject(const UObject* Value) const override;
};

class FWeakObjectProperty : public FObjectPropertyBase
{
    ZE_DECLARE_FIELD(FWeakObjectProperty, FObjectPropertyBase)
    UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const override;
    void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const override;
    bool ZE_ContainsObjectReference() const override { return true; }
    void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const override;
};

// TSoftObjectPtr<UFoo> (or FSoftObjectPtr): a path, resolved when loaded.
class FSoftObjectProperty : public FObjectPropertyBase
{
    ZE_DECLARE_FIELD(FSoftObjectProperty, FObjectPropertyBase)
    UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const override;
    void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const override;
    FSoftObjectPath GetSoftObjectPath(const void* PropertyValueAddress) const;
    void SetSoftObjectPath(void* PropertyValueAddress, const FSoftObjectPath& Path) const;
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

// TSoftClassPtr<UFoo>.
class FSoftClassProperty : public FSoftObjectProperty
{
    ZE_DECLARE_FIELD(FSoftClassProperty, FSoftObjectProperty)
    UClass* MetaClass = nullptr;
    void SetMetaClass(UClass* NewMetaClass) { MetaClass = NewMetaClass; }
    bool ZE_AcceptsObject(const UObject* Value) const override;
};

class FStructProperty : public FProperty
{
    ZE_DECLARE_FIELD(FStructProperty, FProperty)

    UScriptStruct* Struct = nullptr;

    void InitializeValue(void* Dest) const override;
    void DestroyValue(void* Dest) const override;
    void CopyCompleteValue(void* Dest, const void* Src) const override;
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;
    bool ZE_ContainsObjectReference() const override;
    void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

namespace ZE
{
// Type-erased operations on one TArray/TSet/TMap instantiation.
struct FArrayOps
{
    int32 (*Num)(const void* Array) = nullptr;
    void* (*GetData)(void* Array) = nullptr;
    void (*Resize)(void* Array, int32 NewNum) = nullptr; // new elements default-constructed
    void (*InsertDefaulted)(void* Array, int32 Index, int32 Count) = nullptr;
    void (*RemoveAt)(void* Array, int32 Index, int32 Count) = nullptr;
    void (*Empty)(void* Array, int32 Slack) = nullptr;
};
struct FSetOps
{
    int32 (*Num)(const void* Set) = nullptr;
    void (*GetElements)(const void* Set, TArray<void*>& Out) = nullptr;
    bool (*Add)(void* Set, const void* Element) = nullptr; // false when already present
    int32 (*Remove)(void* Set, const void* Element) = nullptr;
    bool (*Contains)(const void* Set, const void* Element) = nullptr;
    void (*Empty)(void* Set) = nullptr;
};
struct FMapOps
{
    int32 (*Num)(const void* Map) = nullptr;
    void (*GetPairs)(const void* Map, TArray<TPair<void*, void*>>& Out) = nullptr;
    // Each pair in order, without gathering them into a list first.
    void (*ForEachPair)(void* Map, void (*Visit)(void* Key, void* Value, void* Context), void* Context) = nullptr;
    void* (*FindOrAdd)(void* Map, const void* Key) = nullptr;
    void* (*Find)(const void* Map, const void* Key) = nullptr;
    void (*Add)(void* Map, const void* Key, const void* Value) = nullptr;
    int32 (*Remove)(void* Map, const void* Key) = nullptr;
    void (*Empty)(void* Map) = nullptr;
};
} // namespace ZE

class FArrayProperty : public FProperty
{
    ZE_DECLARE_FIELD(FArrayProperty, FProperty)
    ~FArrayProperty() override;

    FProperty* Inner = nullptr;
    const ZE::FArrayOps* ArrayOps = nullptr;

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;
    bool ZE_ContainsObjectReference() const override { return Inner && Inner->ZE_ContainsObjectReference(); }
    void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

class FSetProperty : public FProperty
{
    ZE_DECLARE_FIELD(FSetProperty, FProperty)
    ~FSetProperty() override;

    FProperty* ElementProp = nullptr;
    const ZE::FSetOps* SetOps = nullptr;

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;
    bool ZE_ContainsObjectReference() const override { return ElementProp && ElementProp->ZE_ContainsObjectReference(); }
    void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

class FMapProperty : public FProperty
{
    ZE_DECLARE_FIELD(FMapProperty, FProperty)
    ~FMapProperty() override;

    FProperty* KeyProp = nullptr;
    FProperty* ValueProp = nullptr;
    const ZE::FMapOps* MapOps = nullptr;

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override;
    bool ZE_ContainsObjectReference() const override
    {
        return (KeyProp && KeyProp->ZE_ContainsObjectReference()) || (ValueProp && ValueProp->ZE_ContainsObjectReference());
    }
    void ZE_VisitReferences(void* Value, ZE::FReferenceVisitor& Visitor) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override;
};

// A function parameter of a type with no property kind (an unreflected struct, a raw pointer):
// it can be made, copied and passed through ProcessEvent, but has no text form.
class FZEOpaqueProperty : public FProperty
{
    ZE_DECLARE_FIELD(FZEOpaqueProperty, FProperty)
    void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope = nullptr) const override
    {
    }

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                     FOutputDevice* ErrorText) const override
    {
        return nullptr;
    }
};

template <class T> T* CastField(FField* Field)
{
    return Field && Field->IsA(T::StaticClass()) ? static_cast<T*>(Field) : nullptr;
}
template <class T> const T* CastField(const FField* Field)
{
    return Field && Field->IsA(T::StaticClass()) ? static_cast<const T*>(Field) : nullptr;
}
template <class T> T* CastFieldChecked(FField* Field)
{
    T* Result = CastField<T>(Field);
    check(Result);
    return Result;
}
template <class T> const T* CastFieldChecked(const FField* Field)
{
    const T* Result = CastField<T>(Field);
    check(Result);
    return Result;
}
template <class T> T* ExactCastField(FField* Field)
{
    return Field && Field->GetClass() == T::StaticClass() ? static_cast<T*>(Field) : nullptr;
}

// Helpers over container values.
class FScriptArrayHelper
{
public:
    FScriptArrayHelper(const FArrayProperty* InProperty, const void* InArray)
        : Property(InProperty), Array(const_cast<void*>(InArray)), ElementSize(InProperty->Inner->ElementSize)
    {
    }
    int32 Num() const { return Property->ArrayOps->Num(Array); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    uint8* GetRawPtr(int32 Index = 0)
    {
        check(Index == 0 || IsValidIndex(Index));
        return static_cast<uint8*>(Property->ArrayOps->GetData(Array)) + int64(Index) * ElementSize;
    }
    void Resize(int32 NewNum) { Property->ArrayOps->Resize(Array, NewNum); }
    int32 AddValue() { return AddValues(1); }
    int32 AddValues(int32 Count)
    {
        const int32 Old = Num();
        Resize(Old + Count);
        return Old;
    }
    void InsertValues(int32 Index, int32 Count = 1) { Property->ArrayOps->InsertDefaulted(Array, Index, Count); }
    void RemoveValues(int32 Index, int32 Count = 1) { Property->ArrayOps->RemoveAt(Array, Index, Count); }
    void EmptyValues(int32 Slack = 0) { Property->ArrayOps->Empty(Array, Slack); }
    void EmptyAndAddValues(int32 Count)
    {
        EmptyValues(Count);
        AddValues(Count);
    }
    bool ExpandForIndex(int32 Index)
    {
        if (Index < Num())
        {
            return false;
        }
        Resize(Index + 1);
        return true;
    }

private:
    const FArrayProperty* Property;
    void* Array;
    int32 ElementSize;
};

class FScriptArrayHelper_InContainer : public FScriptArrayHelper
{
public:
    FScriptArrayHelper_InContainer(const FArrayProperty* InProperty, const void* Container, int32 ArrayIndex = 0)
        : FScriptArrayHelper(InProperty, InProperty->ContainerPtrToValuePtr<void>(Container, ArrayIndex))
    {
    }
};

class FScriptSetHelper
{
public:
    FScriptSetHelper(const FSetProperty* InProperty, const void* InSet) : Property(InProperty), Set(const_cast<void*>(InSet)) {}
    int32 Num() const { return Property->SetOps->Num(Set); }
    // In insertion order; valid until the set changes.
    TArray<void*> GetElementPtrs() const
    {
        TArray<void*> Out;
        Property->SetOps->GetElements(Set, Out);
        return Out;
    }
    bool AddElement(const void* Element) { return Property->SetOps->Add(Set, Element); }
    bool RemoveElement(const void* Element) { return Property->SetOps->Remove(Set, Element) > 0; }
    bool Contains(const void* Element) const { return Property->SetOps->Contains(Set, Element); }
    void EmptyElements() { Property->SetOps->Empty(Set); }

private:
    const FSetProperty* Property;
    void* Set;
};

class FScriptMapHelper
{
public:
    FScriptMapHelper(const FMapProperty* InProperty, const void* InMap) : Property(InProperty), Map(const_cast<void*>(InMap)) {}
    int32 Num() const { return Property->MapOps->Num(Map); }
    // (key, value) pointers in insertion order; valid until the map changes.
    TArray<TPair<void*, void*>> GetPairPtrs() const
    {
        TArray<TPair<void*, void*>> Out;
        Property->MapOps->GetPairs(Map, Out);
        return Out;
    }
    void* FindOrAdd(const void* Key) { return Property->MapOps->FindOrAdd(Map, Key); }
    void* FindValueFromKey(const void* Key) const { return Property->MapOps->Find(Map, Key); }
    void AddPair(const void* Key, const void* Value) { Property->MapOps->Add(Map, Key, Value); }
    bool RemovePair(const void* Key) { return Property->MapOps->Remove(Map, Key) > 0; }
    void EmptyValues() { Property->MapOps->Empty(Map); }

private:
    const FMapProperty* Property;
    void* Map;
};

namespace ZE
{
// A value of a property's type in its own storage (made on construction, destroyed with the scope).
class FScopedPropertyValue
{
public:
    explicit FScopedPropertyValue(const FProperty* InProperty);
    ~FScopedPropertyValue();
    FScopedPropertyValue(const FScopedPropertyValue&) = delete;
    FScopedPropertyValue& operator=(const FScopedPropertyValue&) = delete;
    void* Get() const { return Storage; }
    const FProperty* GetProperty() const { return Property; }

private:
    const FProperty* Property;
    void* Storage;
};

// The enum of an FEnumProperty or of an FByteProperty that stands for one; else null.
UEnum* GetPropertyEnum(const FProperty* Property);
int64 GetEnumPropertyValue(const FProperty* Property, const void* Value);
void SetEnumPropertyValue(const FProperty* Property, void* Value, int64 EnumValue);
// Short or qualified entry name; false (value untouched) when the name is not an entry.
bool SetEnumPropertyByName(const FProperty* Property, void* Value, const FString& EntryName);
// Edit-inline: CPF_InstancedReference here or on the owning container, or a DefaultToInstanced class.
bool IsInstancedProperty(const FProperty* Property);

// Quoting helpers shared with the config writer.
FString QuoteString(const FString& Value);
// Reads a quoted string at Buffer (after optional spaces); null when there is none.
const TCHAR* ReadQuotedString(const TCHAR* Buffer, FString& Out);
} // namespace ZE

// Iterates a struct's properties: inherited first, then own (IncludeSuper), or own only.
template <class T> class TFieldIterator
{
public:
    explicit TFieldIterator(const UStruct* InStruct, EFieldIteratorFlags::SuperClassFlags SuperFlags = EFieldIteratorFlags::IncludeSuper);
    explicit operator bool() const { return Properties && Index < Properties->Num(); }
    bool operator!() const { return !static_cast<bool>(*this); }
    TFieldIterator& operator++()
    {
        ++Index;
        SkipToMatch();
        return *this;
    }
    T* operator*() const { return static_cast<T*>((*Properties)[Index]); }
    T* operator->() const { return static_cast<T*>((*Properties)[Index]); }

    // Range-for support.
    TFieldIterator begin() const { return *this; }
    TFieldIterator end() const
    {
        TFieldIterator End = *this;
        End.Index = Properties ? Properties->Num() : 0;
        return End;
    }
    bool operator!=(const TFieldIterator& Other) const { return Index != Other.Index; }

private:
    void SkipToMatch()
    {
        while (Properties && Index < Properties->Num() && !(*Properties)[Index]->IsA(T::StaticClass()))
        {
            ++Index;
        }
    }
    const TArray<FProperty*>* Properties = nullptr;
    int32 Index = 0;
};

template <class T = FProperty> T* FindFProperty(const UStruct* Owner, FName FieldName);

#include "UObject/Class.h"
