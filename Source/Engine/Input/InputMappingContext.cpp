/*
 * Edits and compares the list of key-to-action mappings that a context holds, and registers the
 * mapping and context properties for reflection. The list may hold the same action and key twice,
 * since adding does not look for an existing entry.
 */
#include "Input/InputMappingContext.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_BEGIN_REFLECT_STRUCT(FEnhancedActionKeyMapping)
ZE_PROPERTY(Action)
ZE_PROPERTY(Key)
ZE_PROPERTY(Modifiers)
ZE_PROPERTY(Triggers)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputMappingContext, nullptr, CLASS_None)
ZE_PROPERTY(ContextDescription)
ZE_PROPERTY(Mappings)
ZE_END_REFLECT()

bool FEnhancedActionKeyMapping::operator==(const FEnhancedActionKeyMapping& Other) const
{
    // Modifiers and triggers compare by pointer, so two separate objects with equal settings make
    // the mappings differ.
    return Action == Other.Action && Key == Other.Key && Modifiers == Other.Modifiers && Triggers == Other.Triggers;
}

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const UInputAction* Action, FKey ToKey)
{
    // The reference points into the array. Set modifiers and triggers through it before adding or
    // removing another mapping, which may move the elements.
    return Mappings.Emplace_GetRef(Action, ToKey);
}

void UInputMappingContext::UnmapKey(const UInputAction* Action, FKey Key)
{
    const int32 Index = Mappings.IndexOfByPredicate([&](const FEnhancedActionKeyMapping& M) { return M.Action == Action && M.Key == Key; });
    if (Index != INDEX_NONE)
    {
        Mappings.RemoveAt(Index);
    }
}

void UInputMappingContext::UnmapAllKeysFromAction(const UInputAction* Action)
{
    Mappings.RemoveAll([Action](const FEnhancedActionKeyMapping& M) { return M.Action == Action; });
}

void UInputMappingContext::UnmapAll()
{
    Mappings.Empty();
}
