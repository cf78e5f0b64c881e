// The player input of every controller: on top of key state and key bindings, it evaluates the
// mappings its local player's enhanced-input subsystem applied (modifiers, then triggers, then
// the action's own) and keeps one FInputActionInstance per action for the bound functions.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Input/PlayerInput.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

class UInputMappingContext;

class UEnhancedPlayerInput : public UPlayerInput
{
public:
    GENERATED_BODY(UEnhancedPlayerInput, UPlayerInput)
    UEnhancedPlayerInput() = default;

    // One mapping in effect, after the contexts were merged by priority.
    struct FAppliedMapping
    {
        FEnhancedActionKeyMapping Mapping;
        TWeakObjectPtr<const UInputAction> Action;
        TWeakObjectPtr<const UInputMappingContext> Context;
        // This player's copies of the mapping's triggers (they keep state).
        TArray<UInputTrigger*> Triggers;
        // The key was held when the mapping came in; it reads zero until released.
        bool bIgnoredUntilRelease = false;
    };

    struct FAppliedContext
    {
        TWeakObjectPtr<const UInputMappingContext> Context;
        int32 Priority = 0;
    };

    void ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused) override;

    // The last evaluation of an action; null when it was never evaluated for this player.
    const FInputActionInstance* FindActionInstanceData(const UInputAction* ForAction) const;
    FInputActionValue GetActionValue(const UInputAction* ForAction) const;
    const TArray<FAppliedMapping>& GetEnhancedActionMappings() const { return EnhancedActionMappings; }

    // ---- ZE ----
    // Replaces the applied mappings by those of Contexts (highest priority first). With
    // bIgnorePressedKeys, keys held now stay silent in new mappings until released.
    void ZE_ApplyContexts(const TArray<FAppliedContext>& Contexts, bool bIgnorePressedKeys);
    void ZE_ApplyContexts(const TArray<FAppliedContext>& Contexts, const TArray<FKey>& KeysToIgnore);
    // Asks for the contexts at the next evaluation (the subsystem defers rebuilds to it). Keys
    // held now are the ones bIgnorePressedKeys silences, if still held then.
    void ZE_RequestRebuild(bool bIgnorePressedKeys);
    bool ZE_IsRebuildPending() const { return bRebuildPending; }

protected:
    void GatherActionBindings(UInputComponent* IC, bool bGamePaused, TArray<FDeferredCall>& OutCalls) override;

private:
    struct FActionState
    {
        TWeakObjectPtr<const UInputAction> Action;
        FInputActionInstance Instance;
        TArray<UInputTrigger*> Triggers;
    };

    void RebuildFromSubsystem();
    TArray<FKey> HeldKeys() const;
    void EvaluateActions(float DeltaTime, bool bGamePaused);
    FActionState& FindOrAddState(const UInputAction* Action);

    TArray<FAppliedMapping> EnhancedActionMappings;
    // In the order actions were first evaluated.
    TArray<FActionState> ActionStates;
    bool bRebuildPending = true;
    TArray<FKey> PendingIgnoredKeys;
};
