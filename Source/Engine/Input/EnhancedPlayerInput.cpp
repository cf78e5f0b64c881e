/*
 * Turns key state into trigger events for each action and queues the callbacks bound to them. An
 * input pass first rebuilds the applied mappings if asked to, then runs each mapping's key value
 * through modifiers and triggers, merges the mappings of one action, and compares the new trigger
 * state with the stored one to get the events. ActionStates carries that result from pass to pass,
 * and both the binding lookup and the value getters read it. Triggers keep state, so each player
 * works on duplicates, and a rebuild hands the duplicates of unchanged mappings over instead of
 * restarting them.
 */
#include "Input/EnhancedPlayerInput.h"

#include "Core/Set.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/EnhancedInputSubsystems.h"
#include "Input/InputModifiers.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT(UEnhancedPlayerInput, nullptr, CLASS_Transient)
ZE_END_REFLECT()

namespace
{
// Merges the trigger states of one action's mappings and of the action itself.
struct FTriggerTracker
{
    int32 NumTriggers = 0;
    bool bAnyExplicit = false;
    bool bExplicitTriggered = false;
    bool bAnyImplicit = false;
    // Starts true because each implicit trigger is and-ed into it; Result consults it only when
    // bAnyImplicit is set.
    bool bImplicitAllTriggered = true;
    bool bBlocked = false;
    bool bAnyActive = false;

    void Add(ETriggerType Type, ETriggerState State)
    {
        ++NumTriggers;
        switch (Type)
        {
        case ETriggerType::Explicit:
            bAnyExplicit = true;
            bExplicitTriggered |= State == ETriggerState::Triggered;
            break;
        case ETriggerType::Implicit:
            bAnyImplicit = true;
            bImplicitAllTriggered &= State == ETriggerState::Triggered;
            break;
        case ETriggerType::Blocker:
            bBlocked |= State == ETriggerState::Triggered;
            // Returns before bAnyActive is updated, so a blocker cannot by itself make the action
            // Ongoing.
            return;
        }
        bAnyActive |= State != ETriggerState::None;
    }

    ETriggerState Result(const FInputActionValue& Value) const
    {
        if (NumTriggers == 0)
        {
            // With no triggers at all, the action is active exactly while its value is non-zero.
            return Value.IsNonZero() ? ETriggerState::Triggered : ETriggerState::None;
        }
        if (bBlocked)
        {
            return ETriggerState::None;
        }
        // One triggered explicit trigger is enough, but every implicit one must be triggered. For
        // example, an explicit trigger at Triggered with an implicit one at None fails here, yet
        // the explicit one set bAnyActive, so the result is Ongoing.
        const bool bTriggered =
            (bAnyExplicit || bAnyImplicit) && (!bAnyExplicit || bExplicitTriggered) && (!bAnyImplicit || bImplicitAllTriggered);
        if (bTriggered)
        {
            return ETriggerState::Triggered;
        }
        return bAnyActive ? ETriggerState::Ongoing : ETriggerState::None;
    }
};

// Derives the events from two successive states. A hold that goes None, Ongoing, Ongoing,
// Triggered, None yields Started, Ongoing, Triggered, Completed. Falling to None from Ongoing
// gives Canceled instead, even if the action had been Triggered earlier in the same actuation.
ETriggerEvent Transition(ETriggerState From, ETriggerState To)
{
    switch (From)
    {
    case ETriggerState::None:
        if (To == ETriggerState::Ongoing)
            return ETriggerEvent::Started;
        // Both bits are set because the action skipped Ongoing; handlers bound to Started would
        // otherwise miss an instant press.
        if (To == ETriggerState::Triggered)
            return ETriggerEvent::Started | ETriggerEvent::Triggered;
        return ETriggerEvent::None;
    case ETriggerState::Ongoing:
        if (To == ETriggerState::None)
            return ETriggerEvent::Canceled;
        return To == ETriggerState::Ongoing ? ETriggerEvent::Ongoing : ETriggerEvent::Triggered;
    case ETriggerState::Triggered:
        if (To == ETriggerState::None)
            return ETriggerEvent::Completed;
        return To == ETriggerState::Ongoing ? ETriggerEvent::Ongoing : ETriggerEvent::Triggered;
    }
    return ETriggerEvent::None;
}

// Handlers of one action see Started before Triggered within a frame.
constexpr ETriggerEvent EventOrder[] = {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Triggered, ETriggerEvent::Completed,
                                        ETriggerEvent::Canceled};

// Merges a further mapping's value into the action's. With values 1 and -1 on X, Cumulative gives
// 0, while the other behavior keeps whichever came first.
void Combine(FInputActionValue& Into, const FInputActionValue& Value, EInputActionAccumulationBehavior Behavior)
{
    if (Behavior == EInputActionAccumulationBehavior::Cumulative)
    {
        Into.Value += Value.Value;
        return;
    }
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        // Compares each axis separately, so the result can mix mappings: (0.5, 0, 0) and (-0.8,
        // 0.2, 0) give (-0.8, 0.2, 0). The strict comparison leaves ties with the earlier mapping.
        if (FMath::Abs(Value.Value[Axis]) > FMath::Abs(Into.Value[Axis]))
        {
            Into.Value[Axis] = Value.Value[Axis];
        }
    }
}

// For duplicates owned by this player input only; the triggers in the assets must not be passed
// here, since they are marked as garbage.
void DiscardTriggers(TArray<UInputTrigger*>& Triggers)
{
    for (UInputTrigger* Trigger : Triggers)
    {
        if (IsValid(Trigger))
        {
            Trigger->MarkAsGarbage();
        }
    }
    Triggers.Reset();
}
} // namespace

// An entry in KeyStateMap is not enough to count as held: the key must have a non-zero evaluation
// value, the same reading EvaluateActions uses.
TArray<FKey> UEnhancedPlayerInput::HeldKeys() const
{
    TArray<FKey> Held;
    for (const auto& Pair : KeyStateMap)
    {
        if (!ZE_GetEvaluationValue(Pair.Key).IsNearlyZero())
        {
            Held.Add(Pair.Key);
        }
    }
    return Held;
}

void UEnhancedPlayerInput::ZE_RequestRebuild(bool bIgnorePressedKeys)
{
    bRebuildPending = true;
    if (bIgnorePressedKeys)
    {
        // Captures the keys at request time, as the rebuild itself comes later. Several requests
        // before one rebuild add up, and a request without the flag does not remove keys gathered
        // earlier.
        for (const FKey& Key : HeldKeys())
        {
            PendingIgnoredKeys.AddUnique(Key);
        }
    }
}

void UEnhancedPlayerInput::RebuildFromSubsystem()
{
    const APlayerController* Controller = GetOuterAPlayerController();
    const ULocalPlayer* Player = Controller ? Controller->GetLocalPlayer() : nullptr;
    const UEnhancedInputLocalPlayerSubsystem* Subsystem = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    if (Subsystem)
    {
        ZE_ApplyContexts(Subsystem->ZE_GetAppliedContexts(), PendingIgnoredKeys);
    }
    // Cleared together with the key list, so keys gathered for this rebuild cannot silence
    // mappings in a later one.
    bRebuildPending = false;
    PendingIgnoredKeys.Reset();
}

void UEnhancedPlayerInput::ZE_ApplyContexts(const TArray<FAppliedContext>& Contexts, bool bIgnorePressedKeys)
{
    ZE_ApplyContexts(Contexts, bIgnorePressedKeys ? HeldKeys() : TArray<FKey>());
}

// Builds the new list from the contexts while the old one sits in Previous, so each new entry can
// look for its predecessor and take over its state. Contexts must come highest priority first,
// because earlier ones claim keys from later ones.
void UEnhancedPlayerInput::ZE_ApplyContexts(const TArray<FAppliedContext>& Contexts, const TArray<FKey>& KeysToIgnore)
{
    TArray<FAppliedMapping> Previous = MoveTemp(EnhancedActionMappings);
    EnhancedActionMappings.Reset();
    TArray<bool> Reused;
    Reused.SetNumZeroed(Previous.Num());

    // Keys consumed by the contexts handled so far; mappings of these keys in later contexts are
    // skipped.
    TSet<FKey> KeysTaken;
    for (const FAppliedContext& Applied : Contexts)
    {
        const UInputMappingContext* Context = Applied.Context.Get();
        if (!Context)
        {
            continue;
        }
        TArray<FKey> ContextKeys;
        for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
        {
            const UInputAction* Action = Mapping.Action.Get();
            if (!IsValid(Action) || !Mapping.Key.IsValid() || KeysTaken.Contains(Mapping.Key))
            {
                continue;
            }
            FAppliedMapping& Entry = EnhancedActionMappings.Emplace_GetRef();
            Entry.Mapping = Mapping;
            Entry.Action = Action;
            Entry.Context = Context;

            // A mapping that stays keeps its trigger state and its wait for a release.
            int32 PreviousIndex = INDEX_NONE;
            for (int32 I = 0; I < Previous.Num(); ++I)
            {
                // Each old entry is matched at most once, so two identical mappings in a context
                // pair up with two old entries rather than sharing one set of triggers.
                if (!Reused[I] && Previous[I].Context.Get() == Context && Previous[I].Mapping == Mapping)
                {
                    PreviousIndex = I;
                    break;
                }
            }
            if (PreviousIndex != INDEX_NONE)
            {
                Reused[PreviousIndex] = true;
                // Moving empties the old array, which leaves a single owner for the duplicates.
                Entry.Triggers = MoveTemp(Previous[PreviousIndex].Triggers);
                Entry.bIgnoredUntilRelease = Previous[PreviousIndex].bIgnoredUntilRelease;
            }
            else
            {
                for (UInputTrigger* Trigger : Mapping.Triggers)
                {
                    if (Trigger)
                    {
                        Entry.Triggers.Add(DuplicateObject<UInputTrigger>(Trigger, this));
                    }
                }
                // The key must still be down as well as listed, because it may have been released
                // between the request and this rebuild.
                Entry.bIgnoredUntilRelease = KeysToIgnore.Contains(Mapping.Key) && !ZE_GetEvaluationValue(Mapping.Key).IsNearlyZero();
            }
            if (Action->bConsumeInput)
            {
                ContextKeys.AddUnique(Mapping.Key);
            }
        }
        // Added only after the whole context was read, so two mappings of one key in the same
        // context both apply, even if the first one's action consumes input.
        for (const FKey& Key : ContextKeys)
        {
            KeysTaken.Add(Key);
        }
    }

    // Old entries without a successor still own their trigger duplicates, which are discarded
    // here.
    for (int32 I = 0; I < Previous.Num(); ++I)
    {
        if (!Reused[I])
        {
            DiscardTriggers(Previous[I].Triggers);
        }
    }
}

// The returned reference points into ActionStates and is good only until that array grows or
// shrinks.
UEnhancedPlayerInput::FActionState& UEnhancedPlayerInput::FindOrAddState(const UInputAction* Action)
{
    for (FActionState& State : ActionStates)
    {
        if (State.Action.Get() == Action)
        {
            return State;
        }
    }
    FActionState& State = ActionStates.Emplace_GetRef();
    State.Action = Action;
    State.Instance = FInputActionInstance(Action);
    for (UInputTrigger* Trigger : Action->Triggers)
    {
        if (Trigger)
        {
            State.Triggers.Add(DuplicateObject<UInputTrigger>(Trigger, this));
        }
    }
    return State;
}

// Works in two stages: mappings are evaluated and merged per action, then each action's own
// modifiers and triggers run on the merged value. Actions skipped because of a pause keep their
// LastTriggerState and value, so they continue from there when the game resumes.
void UEnhancedPlayerInput::EvaluateActions(float DeltaTime, bool bGamePaused)
{
    struct FEvaluation
    {
        const UInputAction* Action = nullptr;
        FInputActionValue Value;
        FTriggerTracker Tracker;
    };
    // Every frame: kept on the stack for the usual handful of actions.
    TArray<FEvaluation, TInlineAllocator<32>> Evaluations;
    auto FindEvaluation = [&Evaluations](const UInputAction* Action) -> FEvaluation*
    { return Evaluations.FindByPredicate([Action](const FEvaluation& E) { return E.Action == Action; }); };

    // Must come first: the loops below dereference the action of a stored state without checking
    // it.
    ActionStates.RemoveAll([](const FActionState& State) { return !State.Action.IsValid(); });

    for (FAppliedMapping& Entry : EnhancedActionMappings)
    {
        const UInputAction* Action = Entry.Action.Get();
        if (!Action || (bGamePaused && !Action->bTriggerWhenPaused))
        {
            continue;
        }
        FVector Raw = ZE_GetEvaluationValue(Entry.Mapping.Key);
        if (Entry.bIgnoredUntilRelease)
        {
            if (Raw.IsNearlyZero())
            {
                Entry.bIgnoredUntilRelease = false;
            }
            // The mapping is still evaluated, with zero, so its triggers see an idle key. Once the
            // key reads zero the flag drops, and the next press counts.
            Raw = FVector::ZeroVector;
        }
        FInputActionValue Value(Action->ValueType, Raw);
        for (UInputModifier* Modifier : Entry.Mapping.Modifiers)
        {
            if (Modifier)
            {
                Value = Modifier->ModifyRaw(this, Value, DeltaTime);
            }
        }
        // Looked up again for each mapping, since adding an evaluation can move the array's
        // elements.
        FEvaluation* Evaluation = FindEvaluation(Action);
        if (!Evaluation)
        {
            Evaluation = &Evaluations.Emplace_GetRef();
            Evaluation->Action = Action;
            Evaluation->Value = FInputActionValue(Action->ValueType, FVector::ZeroVector);
            Evaluation->Value = Value;
        }
        else
        {
            Combine(Evaluation->Value, Value, Action->AccumulationBehavior);
        }
        for (UInputTrigger* Trigger : Entry.Triggers)
        {
            if (IsValid(Trigger))
            {
                // Mapping triggers see their own mapping's value, not the merged one, but all
                // report to the action's single tracker.
                Evaluation->Tracker.Add(Trigger->GetTriggerType(), Trigger->ZE_Evaluate(this, Value, DeltaTime));
            }
        }
    }

    // An action that lost its mappings while active still completes.
    for (const FActionState& State : ActionStates)
    {
        const UInputAction* Action = State.Action.Get();
        if (State.Instance.LastTriggerState != ETriggerState::None && !FindEvaluation(Action) &&
            (!bGamePaused || Action->bTriggerWhenPaused))
        {
            FEvaluation& Evaluation = Evaluations.Emplace_GetRef();
            Evaluation.Action = Action;
            Evaluation.Value = FInputActionValue(Action->ValueType, FVector::ZeroVector);
        }
    }

    // Clears every state, including those not evaluated in this pass, so that an event of the
    // previous pass is not delivered twice.
    for (FActionState& State : ActionStates)
    {
        State.Instance.TriggerEvent = ETriggerEvent::None;
    }
    for (FEvaluation& Evaluation : Evaluations)
    {
        const UInputAction* Action = Evaluation.Action;
        FActionState& State = FindOrAddState(Action);
        FInputActionValue Value = Evaluation.Value;
        for (UInputModifier* Modifier : Action->Modifiers)
        {
            if (Modifier)
            {
                Value = Modifier->ModifyRaw(this, Value, DeltaTime);
            }
        }
        for (UInputTrigger* Trigger : State.Triggers)
        {
            if (IsValid(Trigger))
            {
                Evaluation.Tracker.Add(Trigger->GetTriggerType(), Trigger->ZE_Evaluate(this, Value, DeltaTime));
            }
        }
        FInputActionInstance& Instance = State.Instance;
        const ETriggerState NewState = Evaluation.Tracker.Result(Value);
        // Restarts both clocks when an actuation begins. DeltaTime is added afterwards, so the
        // first active pass already counts: at 0.02 seconds per pass, the third active pass shows
        // 0.06.
        if (Instance.LastTriggerState == ETriggerState::None && NewState != ETriggerState::None)
        {
            Instance.ElapsedProcessedTime = 0.f;
            Instance.ElapsedTriggeredTime = 0.f;
        }
        if (NewState != ETriggerState::None)
        {
            Instance.ElapsedProcessedTime += DeltaTime;
        }
        if (NewState == ETriggerState::Triggered)
        {
            Instance.ElapsedTriggeredTime += DeltaTime;
        }
        // Needs the old LastTriggerState, so it has to run before the next line overwrites it.
        Instance.TriggerEvent = Transition(Instance.LastTriggerState, NewState);
        Instance.LastTriggerState = NewState;
        Instance.Value = Value;
    }
}

// The order matters: a pending rebuild comes first so new mappings count in this pass, and
// evaluation precedes the base class so that whatever it runs reads fresh instances.
void UEnhancedPlayerInput::ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused)
{
    if (bRebuildPending)
    {
        RebuildFromSubsystem();
    }
    ZE_EnsureFrameBegun();
    EvaluateActions(DeltaTime, bGamePaused);
    Super::ProcessInputStack(InputComponentStack, DeltaTime, bGamePaused);
}

// Needs no pause check of its own, because EvaluateActions leaves skipped actions with no event.
// Looping over events outside and bindings inside queues all Started calls of this component
// before its Triggered ones.
void UEnhancedPlayerInput::GatherActionBindings(UInputComponent* IC, bool bGamePaused, TArray<FDeferredCall>& OutCalls)
{
    const UEnhancedInputComponent* EIC = Cast<UEnhancedInputComponent>(IC);
    if (!EIC)
    {
        return;
    }
    for (ETriggerEvent Event : EventOrder)
    {
        for (const TUniquePtr<FEnhancedInputActionEventBinding>& Binding : EIC->GetActionEventBindings())
        {
            if (!Binding || Binding->GetTriggerEvent() != Event)
            {
                continue;
            }
            const FInputActionInstance* Instance = FindActionInstanceData(Binding->GetAction());
            if (!Instance || !EnumHasAnyFlags(Instance->TriggerEvent, Event))
            {
                continue;
            }
            // Captures copies of the callback and the instance, so the deferred call depends
            // neither on the binding nor on ActionStates staying as they are.
            OutCalls.Add([Callback = Binding->Callback, Data = *Instance]() { Callback.ExecuteIfBound(Data); });
        }
    }
}

// The pointer leads into ActionStates, so callers should read it at once and not keep it across
// evaluations.
const FInputActionInstance* UEnhancedPlayerInput::FindActionInstanceData(const UInputAction* ForAction) const
{
    if (!ForAction)
    {
        return nullptr;
    }
    const FActionState* State = ActionStates.FindByPredicate([ForAction](const FActionState& S) { return S.Action.Get() == ForAction; });
    return State ? &State->Instance : nullptr;
}

// An action without a stored state reads as zero of its own value type; a null action reads as a
// false Boolean.
FInputActionValue UEnhancedPlayerInput::GetActionValue(const UInputAction* ForAction) const
{
    const FInputActionInstance* Instance = FindActionInstanceData(ForAction);
    return Instance ? Instance->GetValue()
                    : FInputActionValue(ForAction ? ForAction->ValueType : EInputActionValueType::Boolean, FVector::ZeroVector);
}
