// Mapping contexts: content assets binding keys to input actions, each mapping with its own
// modifiers and triggers. A local player's enhanced-input subsystem applies them by priority;
// game code may duplicate one and edit the copy (remapping), then add the copy.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Text.h"
#include "Input/InputAction.h"
#include "Input/InputModifiers.h"
#include "Input/InputTriggers.h"
#include "Input/Keys.h"
#include "UObject/DataAsset.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

struct FEnhancedActionKeyMapping
{
    GENERATED_BODY(FEnhancedActionKeyMapping)

    FEnhancedActionKeyMapping() = default;
    FEnhancedActionKeyMapping(const UInputAction* InAction, const FKey& InKey) : Action(InAction), Key(InKey) {}

    // Same action, key, modifiers and triggers (the very objects).
    bool operator==(const FEnhancedActionKeyMapping& Other) const;

    TObjectPtr<const UInputAction> Action;
    FKey Key;
    TArray<TObjectPtr<UInputModifier>> Modifiers;
    TArray<TObjectPtr<UInputTrigger>> Triggers;
};

class UInputMappingContext : public UDataAsset
{
public:
    GENERATED_BODY(UInputMappingContext, UDataAsset)
    UInputMappingContext() = default;

    const TArray<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }
    FEnhancedActionKeyMapping& GetMapping(int32 Index) { return Mappings[Index]; }
    // Adds a mapping at the end, with no modifiers or triggers.
    FEnhancedActionKeyMapping& MapKey(const UInputAction* Action, FKey ToKey);
    // Removes the first mapping with that action and key; the rest keep their order.
    void UnmapKey(const UInputAction* Action, FKey Key);
    void UnmapAllKeysFromAction(const UInputAction* Action);
    void UnmapAll();

    FText ContextDescription;
    TArray<FEnhancedActionKeyMapping> Mappings;
};
