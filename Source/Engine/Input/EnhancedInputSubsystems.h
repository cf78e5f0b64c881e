// A local player's set of applied mapping contexts with their priorities. Game code adds and
// removes contexts; the player's controller's enhanced player input picks the change up at its
// next evaluation (or at once with bForceImmediately). The contexts outlive level changes with
// the local player; a new controller starts from them.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "GameFramework/LocalPlayerSubsystem.h"
#include "Input/EnhancedPlayerInput.h"
#include "Input/Keys.h"
#include "UObject/ObjectMacros.h"

class UInputAction;
class UInputMappingContext;

struct FModifyContextOptions
{
    // Keys held while the change happens act in new mappings only after they are released.
    bool bIgnoreAllPressedKeysUntilRelease = true;
    // Rebuild now rather than at the next evaluation.
    bool bForceImmediately = false;
    bool bNotifyUserSettings = false;
};

class UEnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
public:
    GENERATED_BODY(UEnhancedInputLocalPlayerSubsystem, ULocalPlayerSubsystem)
    UEnhancedInputLocalPlayerSubsystem() = default;

    // Adding a context already applied changes its priority and applies edits made to it.
    virtual void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
                                   const FModifyContextOptions& Options = FModifyContextOptions());
    virtual void RemoveMappingContext(const UInputMappingContext* MappingContext,
                                      const FModifyContextOptions& Options = FModifyContextOptions());
    virtual void ClearAllMappings();
    virtual void RequestRebuildControlMappings(const FModifyContextOptions& Options = FModifyContextOptions());
    bool HasMappingContext(const UInputMappingContext* MappingContext) const;
    bool HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const;
    // The keys the applied mappings give an action, in evaluation order.
    TArray<FKey> QueryKeysMappedToAction(const UInputAction* Action) const;
    // The player input of this player's controller, or null between worlds.
    UEnhancedPlayerInput* GetPlayerInput() const;

    // ---- ZE ----
    // Live contexts, highest priority first (ties: the earlier added first).
    TArray<UEnhancedPlayerInput::FAppliedContext> ZE_GetAppliedContexts() const;
    // How many rebuilds were asked for, for tests.
    int32 ZE_GetRebuildRequestCount() const { return RebuildRequestCount; }

    // USubsystem
    void Deinitialize() override;

private:
    TArray<UEnhancedPlayerInput::FAppliedContext> AppliedContexts;
    int32 RebuildRequestCount = 0;
};
