/*
 * Creates material instances at run time and edits their override arrays, which the inherited
 * getters then read. The setters share one helper that updates an entry in place or appends it,
 * and the K2 getters turn a failed lookup into a zero or null result. Clearing and copying touch
 * only the overrides, so the parent given at creation stays in force.
 */
#include "Render/MaterialInstanceDynamic.h"

#include "Render/Texture.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UMaterialInstanceDynamic, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
// Keeps one entry per name when the arrays are filled through here: setting the same parameter on
// a thousand frames rewrites one entry and the array does not grow.
template <class TEntry, class TValue> void SetOverride(TArray<TEntry>& Entries, FName Name, const TValue& Value)
{
    if (TEntry* Found = Entries.FindByPredicate([Name](const TEntry& Entry) { return Entry.ParameterInfo.Name == Name; }))
    {
        Found->ParameterValue = Value;
        return;
    }
    // The new entry is filled through a reference into the array, so nothing may be added to
    // Entries before both fields are set.
    TEntry& Added = Entries.AddDefaulted_GetRef();
    Added.ParameterInfo.Name = Name;
    Added.ParameterValue = Value;
}
} // namespace

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter)
{
    return Create(ParentMaterial, InOuter, NAME_None);
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name)
{
    if (!ParentMaterial)
    {
        return nullptr;
    }
    UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(InOuter ? InOuter : GetTransientPackage(), Name);
    // The parent is referenced, not flattened into the instance: names without an override here
    // keep following the parent's current values.
    Instance->Parent = ParentMaterial;
    return Instance;
}

void UMaterialInstanceDynamic::SetScalarParameterValue(FName ParameterName, float Value)
{
    SetOverride(ScalarParameterValues, ParameterName, Value);
}

void UMaterialInstanceDynamic::SetVectorParameterValue(FName ParameterName, const FLinearColor& Value)
{
    SetOverride(VectorParameterValues, ParameterName, Value);
}

void UMaterialInstanceDynamic::SetTextureParameterValue(FName ParameterName, UTexture* Value)
{
    // Wrapped so that the value has the type the entry stores. A null texture is stored as an
    // override too, and hides the parent's texture instead of falling back to it.
    SetOverride(TextureParameterValues, ParameterName, TObjectPtr<UTexture>(Value));
}

float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName) const
{
    // The lookup's result is ignored because a miss leaves this 0 in place. Callers therefore
    // cannot tell an unknown name from a parameter whose value is 0.
    float Value = 0.f;
    GetScalarParameterValue(ParameterName, Value);
    return Value;
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName) const
{
    // A miss returns zero in all four channels, alpha included, and not opaque black.
    FLinearColor Value(0.f, 0.f, 0.f, 0.f);
    GetVectorParameterValue(ParameterName, Value);
    return Value;
}

UTexture* UMaterialInstanceDynamic::K2_GetTextureParameterValue(FName ParameterName) const
{
    UTexture* Value = nullptr;
    GetTextureParameterValue(ParameterName, Value);
    return Value;
}

void UMaterialInstanceDynamic::ClearParameterValues()
{
    // From here on each read falls through to the parent until a setter adds an override again.
    ScalarParameterValues.Reset();
    VectorParameterValues.Reset();
    TextureParameterValues.Reset();
}

void UMaterialInstanceDynamic::CopyParameterOverrides(UMaterialInstance* Source)
{
    // A null source leaves the current overrides as they are; it does not clear them.
    if (!Source || Source == this)
    {
        return;
    }
    // Only entries held by Source itself are taken. If Source overrides A and inherits B from its
    // parent, this instance gets A but still reads B through its own parent, which may answer
    // differently.
    ScalarParameterValues = Source->ScalarParameterValues;
    VectorParameterValues = Source->VectorParameterValues;
    TextureParameterValues = Source->TextureParameterValues;
}
