/*
 * Keeps a list of mapping contexts with priorities and passes changes on to the player input of
 * this player's controller. Adding, removing and clearing edit the list first and then ask for a
 * rebuild, which either hands over a sorted copy at once or is left for the player input to do
 * later. Changes made while there is no controller still stay in the list. Key queries read the
 * mappings held by the player input, not this list.
 */
#include "Input/EnhancedInputSubsystems.h"

#include "Core/Algo.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Input/InputInjection.h"
#include "Input/InputMappingContext.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_BEGIN_REFLECT(UEnhancedInputLocalPlayerSubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority,
                                                           const FModifyContextOptions& Options)
{
    // A null context would otherwise match an entry whose context is gone, since Get returns null
    // for it.
    if (!MappingContext)
    {
        return;
    }
    UEnhancedPlayerInput::FAppliedContext* Existing = AppliedContexts.FindByPredicate(
        [MappingContext](const UEnhancedPlayerInput::FAppliedContext& C) { return C.Context.Get() == MappingContext; });
    if (Existing)
    {
        // The entry keeps its place in the list, so among equal priorities it still ranks by when
        // it was first added.
        Existing->Priority = Priority;
    }
    else
    {
        UEnhancedPlayerInput::FAppliedContext& Added = AppliedContexts.Emplace_GetRef();
        Added.Context = MappingContext;
        Added.Priority = Priority;
    }
    RequestRebuildControlMappings(Options);
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext,
                                                              const FModifyContextOptions& Options)
{
    // Entries whose context no longer exists are swept out too, so the count can be above zero,
    // and a rebuild requested, even if the given context was never applied.
    const int32 Removed = AppliedContexts.RemoveAll([MappingContext](const UEnhancedPlayerInput::FAppliedContext& C)
                                                    { return C.Context.Get() == MappingContext || !C.Context.IsValid(); });
    if (Removed > 0)
    {
        RequestRebuildControlMappings(Options);
    }
}

void UEnhancedInputLocalPlayerSubsystem::ClearAllMappings()
{
    AppliedContexts.Reset();
    RequestRebuildControlMappings();
}

void UEnhancedInputLocalPlayerSubsystem::RequestRebuildControlMappings(const FModifyContextOptions& Options)
{
    // Counted before the player input is looked up, so requests made without a controller count as
    // well.
    ++RebuildRequestCount;
    UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
    if (!PlayerInput)
    {
        return;
    }
    if (Options.bForceImmediately)
    {
        PlayerInput->ZE_ApplyContexts(ZE_GetAppliedContexts(), Options.bIgnoreAllPressedKeysUntilRelease);
    }
    else
    {
        // The contexts are not passed here, so further changes before the rebuild need no extra
        // work.
        PlayerInput->ZE_RequestRebuild(Options.bIgnoreAllPressedKeysUntilRelease);
    }
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext) const
{
    int32 Priority = 0;
    return HasMappingContext(MappingContext, Priority);
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const
{
    // Testing MappingContext for null keeps a null query from matching a dead entry.
    // OutFoundPriority is left untouched when nothing is found.
    const UEnhancedPlayerInput::FAppliedContext* Found = AppliedContexts.FindByPredicate(
        [MappingContext](const UEnhancedPlayerInput::FAppliedContext& C) { return MappingContext && C.Context.Get() == MappingContext; });
    if (Found)
    {
        OutFoundPriority = Found->Priority;
    }
    return Found != nullptr;
}

TArray<UEnhancedPlayerInput::FAppliedContext> UEnhancedInputLocalPlayerSubsystem::ZE_GetAppliedContexts() const
{
    TArray<UEnhancedPlayerInput::FAppliedContext> Live;
    for (const UEnhancedPlayerInput::FAppliedContext& Applied : AppliedContexts)
    {
        if (Applied.Context.IsValid())
        {
            Live.Add(Applied);
        }
    }
    // The sort must be stable to keep insertion order among equals: A(0), B(5), C(0) becomes B, A,
    // C.
    Algo::StableSort(Live, [](const UEnhancedPlayerInput::FAppliedContext& A, const UEnhancedPlayerInput::FAppliedContext& B)
                     { return A.Priority > B.Priority; });
    return Live;
}

TArray<FKey> UEnhancedInputLocalPlayerSubsystem::QueryKeysMappedToAction(const UInputAction* Action) const
{
    TArray<FKey> Keys;
    const UEnhancedPlayerInput* PlayerInput = GetPlayerInput();
    if (!PlayerInput || !Action)
    {
        return Keys;
    }
    for (const UEnhancedPlayerInput::FAppliedMapping& Mapping : PlayerInput->GetEnhancedActionMappings())
    {
        if (Mapping.Action.Get() == Action)
        {
            // An action can be mapped to the same key more than once, for instance by two
            // contexts; the key is listed once, at its first position. After a deferred change the
            // result shows the old mappings until the rebuild happens.
            Keys.AddUnique(Mapping.Mapping.Key);
        }
    }
    return Keys;
}

UEnhancedPlayerInput* UEnhancedInputLocalPlayerSubsystem::GetPlayerInput() const
{
    const ULocalPlayer* Player = GetLocalPlayer();
    const APlayerController* Controller = Player ? Player->PlayerController.Get() : nullptr;
    // The cast gives null for a player input of another class, which callers treat the same as
    // having no controller.
    return Controller ? Cast<UEnhancedPlayerInput>(ZE::GetPlayerInput(Controller)) : nullptr;
}

void UEnhancedInputLocalPlayerSubsystem::Deinitialize()
{
    // Unlike ClearAllMappings, this asks for no rebuild, so the player input is not told.
    AppliedContexts.Reset();
    Super::Deinitialize();
}
