/*
 * Collects key events and axis values into one state per key, and once a frame turns them into
 * binding calls. InputKey fills accumulators; the roll at the start of a frame moves them to where
 * ProcessInputStack and the "just" queries read them. An event that arrives after the roll waits
 * for the next one. ProcessInputStack gathers the calls of the whole stack, runs them, then ends
 * the frame by clearing bFrameBegun and advancing the clock.
 */
#include "Input/PlayerInput.h"

#include "Core/Set.h"
#include "GameFramework/PlayerController.h"
#include "Input/InputComponent.h"
#include "UObject/Class.h"
#include "UObject/ObjectHandle.h"
#include "UObject/ReflectionBuilder.h"

ZE_BEGIN_REFLECT(UPlayerInput, nullptr, CLASS_Transient)
ZE_END_REFLECT()

namespace
{
// Handles, not pointers: a destroyed player input resolves to null, and ZE_GetAll drops it on its
// next walk.
TArray<ZE::FObjectHandle>& Registry()
{
    static TArray<ZE::FObjectHandle> Handles;
    return Handles;
}

// Axes that report movement rather than a position: their value is the frame's sum.
bool IsRelativeAxis(const FKey& Key)
{
    return Key == EKeys::MouseX || Key == EKeys::MouseY || Key == EKeys::MouseWheelAxis;
}

// Button axes are not included here; GetKeyValue asks for them separately.
bool IsValueKey(const FKey& Key)
{
    return Key.IsAxis1D() || Key.IsAxis2D() || Key.IsAxis3D();
}

// Only the modifiers the chord asks for are tested, and extra ones do not stop a match. A plain S
// chord also matches Ctrl+S, which is why ProcessInputStack masks the less specific chord.
bool ChordMatches(const FInputChord& Chord, const UPlayerInput::FKeyEventRecord& Record)
{
    return (!Chord.bShift || Record.bShift) && (!Chord.bCtrl || Record.bCtrl) && (!Chord.bAlt || Record.bAlt) &&
           (!Chord.bCmd || Record.bCmd);
}

int32 ModifierCount(const FInputChord& Chord)
{
    return int32(Chord.bShift) + int32(Chord.bCtrl) + int32(Chord.bAlt) + int32(Chord.bCmd);
}
} // namespace

UPlayerInput::UPlayerInput() = default;

void UPlayerInput::PostInitProperties()
{
    Super::PostInitProperties();
    // The class default object is a template that takes no input, so it stays out of the registry.
    if (!HasAnyFlags(RF_ClassDefaultObject))
    {
        Registry().Add(ZE::MakeObjectHandle(this));
    }
}

UPlayerInput::FLiveList UPlayerInput::ZE_GetAll()
{
    FLiveList Live;
    TArray<ZE::FObjectHandle>& Handles = Registry();
    // One pass does both jobs: the predicate collects the live inputs and has the dead handles
    // removed.
    Handles.RemoveAll(
        [&Live](const ZE::FObjectHandle& Handle)
        {
            UPlayerInput* Input = static_cast<UPlayerInput*>(ZE::ResolveObjectHandle(Handle));
            if (Input)
            {
                Live.Add(Input);
            }
            return Input == nullptr;
        });
    return Live;
}

APlayerController* UPlayerInput::GetOuterAPlayerController() const
{
    return Cast<APlayerController>(GetOuter());
}

bool UPlayerInput::InputKey(const FInputKeyParams& Params)
{
    const FKey& Key = Params.Key;
    if (!Key.IsValid())
    {
        return false;
    }
    FKeyEventRecord Record;
    Record.Event = Params.Event;
    if (Params.ZE_bHasModifiers)
    {
        Record.bShift = Params.ZE_bShift;
        Record.bCtrl = Params.ZE_bCtrl;
        Record.bAlt = Params.ZE_bAlt;
        Record.bCmd = Params.ZE_bCmd;
    }
    else
    {
        // Read before this event changes any state, so the press of a shift key itself is recorded
        // with bShift false, and its release with bShift true.
        Record.bShift = IsShiftPressed();
        Record.bCtrl = IsCtrlPressed();
        Record.bAlt = IsAltPressed();
        Record.bCmd = IsCmdPressed();
    }

    FKeyState& State = KeyStateMap.FindOrAdd(Key);
    switch (Params.Event)
    {
    case IE_Pressed:
    case IE_DoubleClick:
        // A second press without a release keeps the first DownTime, so the held time does not
        // restart.
        if (!State.bDown)
        {
            State.DownTime = ClockSeconds;
        }
        State.bDown = true;
        // A button axis keeps how far it is pressed, for example 0.6; a press without a positive
        // amount counts as 1.
        State.RawValue = Key.IsButtonAxis() && Params.Delta.X > 0.0 ? FVector(Params.Delta.X, 0.0, 0.0) : FVector(1.0, 0.0, 0.0);
        State.EventAccumulator.Add(Record);
        break;
    case IE_Released:
        // A key flushed, or whose press a widget took, was never down here.
        if (!State.bDown)
        {
            return true;
        }
        State.bDown = false;
        State.RawValue = FVector::ZeroVector;
        State.EventAccumulator.Add(Record);
        break;
    case IE_Repeat:
        if (!State.bDown)
        {
            return true;
        }
        State.EventAccumulator.Add(Record);
        break;
    case IE_Axis:
        if (IsRelativeAxis(Key))
        {
            // Movement adds up over the frame: deltas of 3 and -1 give 2 at the roll. Other axes
            // are positions, so the last value wins.
            State.RelativeAccumulator += Params.Delta;
        }
        else
        {
            State.RawValue = Params.Delta;
        }
        break;
    case IE_MAX:
        return false;
    }
    return true;
}

void UPlayerInput::ZE_BeginFrame()
{
    ZE_RollFrame();
}

void UPlayerInput::ZE_EnsureFrameBegun()
{
    // A second roll in the same frame would replace the current events before any binding had seen
    // them.
    if (!bFrameBegun)
    {
        ZE_RollFrame();
    }
}

void UPlayerInput::ZE_RollFrame()
{
    for (auto& Pair : KeyStateMap)
    {
        FKeyState& State = Pair.Value;
        // Runs even when nothing arrived, which empties Events, so an event is visible for one
        // frame only.
        State.Events = MoveTemp(State.EventAccumulator);
        State.EventAccumulator.Reset();
        if (IsRelativeAxis(Pair.Key))
        {
            // With no new movement the sum is zero, so the mouse axes fall back to rest by
            // themselves.
            State.RawValue = State.RelativeAccumulator;
            State.RelativeAccumulator = FVector::ZeroVector;
        }
    }
    bFrameBegun = true;
}

void UPlayerInput::FlushPressedKeys()
{
    for (auto& Pair : KeyStateMap)
    {
        FKeyState& State = Pair.Value;
        State.bDown = false;
        // Axis keys keep their last value through a flush. For the others, a release that arrives
        // later is ignored by InputKey, since the key is no longer down.
        if (!IsValueKey(Pair.Key))
        {
            State.RawValue = FVector::ZeroVector;
        }
        State.Events.Reset();
        State.EventAccumulator.Reset();
    }
}

bool UPlayerInput::IsPressed(const FKey& Key) const
{
    const FKeyState* State = KeyStateMap.Find(Key);
    return State && State->bDown;
}

bool UPlayerInput::ZE_HadEvent(const FKey& Key, EInputEvent Event) const
{
    const FKeyState* State = KeyStateMap.Find(Key);
    return State && State->Events.ContainsByPredicate([Event](const FKeyEventRecord& R) { return R.Event == Event; });
}

bool UPlayerInput::WasJustPressed(const FKey& Key) const
{
    return ZE_HadEvent(Key, IE_Pressed) || ZE_HadEvent(Key, IE_DoubleClick);
}

bool UPlayerInput::WasJustReleased(const FKey& Key) const
{
    return ZE_HadEvent(Key, IE_Released);
}

float UPlayerInput::GetTimeDown(const FKey& Key) const
{
    const FKeyState* State = KeyStateMap.Find(Key);
    // The clock moves only at the end of ProcessInputStack. A key pressed at clock 2.0 reads 0
    // until that pass ends, then 0.02 after a frame of 0.02 seconds.
    return State && State->bDown ? float(ClockSeconds - State->DownTime) : 0.f;
}

float UPlayerInput::GetKeyValue(const FKey& Key) const
{
    const FKeyState* State = KeyStateMap.Find(Key);
    if (!State)
    {
        return 0.f;
    }
    if (IsValueKey(Key) || Key.IsButtonAxis())
    {
        return float(State->RawValue.X);
    }
    return State->bDown ? 1.f : 0.f;
}

FVector UPlayerInput::GetRawVectorKeyValue(const FKey& Key) const
{
    if (Key.IsAxis2D())
    {
        // The state of the 2-D key itself is not consulted; Z stays 0.
        return FVector(GetKeyValue(Key.ZE_GetAxisComponentX()), GetKeyValue(Key.ZE_GetAxisComponentY()), 0.0);
    }
    const FKeyState* State = KeyStateMap.Find(Key);
    return State ? State->RawValue : FVector::ZeroVector;
}

FVector UPlayerInput::ZE_GetEvaluationValue(const FKey& Key) const
{
    if (Key.IsAxis2D())
    {
        return GetRawVectorKeyValue(Key);
    }
    const FKeyState* State = KeyStateMap.Find(Key);
    if (!State)
    {
        return FVector::ZeroVector;
    }
    if (IsValueKey(Key))
    {
        return State->RawValue;
    }
    if (State->bDown)
    {
        // A key that is down counts as fully pressed even if its stored value is near zero.
        return State->RawValue.IsNearlyZero() ? FVector(1.0, 0.0, 0.0) : State->RawValue;
    }
    // The release has already cleared bDown and RawValue, so only the recorded press shows that
    // the key was used this frame.
    return WasJustPressed(Key) ? FVector(1.0, 0.0, 0.0) : FVector::ZeroVector;
}

void UPlayerInput::GetInputMouseDelta(float& DeltaX, float& DeltaY) const
{
    DeltaX = GetKeyValue(EKeys::MouseX);
    DeltaY = GetKeyValue(EKeys::MouseY);
}

void UPlayerInput::ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused)
{
    ZE_EnsureFrameBegun();

    TArray<FDeferredCall> Calls;
    TSet<FKey> Consumed;
    for (UInputComponent* IC : InputComponentStack)
    {
        if (!IsValid(IC))
        {
            continue;
        }
        // Keys this component handles: consumed for the components below, not for its own bindings.
        TArray<FKey> ConsumedHere;
        const TArray<FInputKeyBinding>& Bindings = IC->KeyBindings;
        for (int32 BindingIndex = 0; BindingIndex < Bindings.Num(); ++BindingIndex)
        {
            const FInputKeyBinding& Binding = Bindings[BindingIndex];
            const FKey& Key = Binding.Chord.Key;
            const FKeyState* State = KeyStateMap.Find(Key);
            if (!State || Consumed.Contains(Key))
            {
                continue;
            }
            int32 Matches = 0;
            for (const FKeyEventRecord& Record : State->Events)
            {
                if (Record.Event != Binding.KeyEvent || !ChordMatches(Binding.Chord, Record))
                {
                    continue;
                }
                // A more specific chord of the same key in this component takes the event.
                const bool bMasked = Bindings.ContainsByPredicate(
                    [&](const FInputKeyBinding& Other)
                    {
                        // With S and Ctrl+S both bound, pressing S while Ctrl is held matches
                        // both, but 1 modifier beats 0 and only Ctrl+S fires. Chords with equal
                        // counts do not mask each other, so both fire.
                        return &Other != &Binding && Other.Chord.Key == Key && Other.KeyEvent == Binding.KeyEvent &&
                               ModifierCount(Other.Chord) > ModifierCount(Binding.Chord) && ChordMatches(Other.Chord, Record);
                    });
                if (!bMasked)
                {
                    ++Matches;
                }
            }
            if (Matches == 0)
            {
                continue;
            }
            // Decided before the pause test: a matching binding that may not run while paused
            // still takes the key from the components below.
            if (Binding.bConsumeInput)
            {
                ConsumedHere.AddUnique(Key);
            }
            if (!bGamePaused || Binding.bExecuteWhenPaused)
            {
                // One call for each matching event, so two presses within a frame fire the
                // delegate twice.
                for (int32 I = 0; I < Matches; ++I)
                {
                    // The delegate and key are copied into the call, which therefore stays usable
                    // after a handler changes or destroys the binding.
                    Calls.Add([Delegate = Binding.KeyDelegate, Key]() { Delegate.ExecuteIfBound(Key); });
                }
            }
        }

        for (FInputAxisKeyBinding& Binding : IC->AxisKeyBindings)
        {
            if (Consumed.Contains(Binding.AxisKey))
            {
                // A key taken higher in the stack reads as zero here, and the delegate is not
                // called.
                Binding.AxisValue = 0.f;
                continue;
            }
            if (Binding.bConsumeInput)
            {
                ConsumedHere.AddUnique(Binding.AxisKey);
            }
            // The skipped binding keeps the AxisValue it had, and has already consumed its key.
            if (bGamePaused && !Binding.bExecuteWhenPaused)
            {
                continue;
            }
            const float Value = GetKeyValue(Binding.AxisKey);
            Binding.AxisValue = Value;
            Calls.Add([Delegate = Binding.AxisDelegate, Value]() { Delegate.ExecuteIfBound(Value); });
        }

        // Runs before ConsumedHere is published, and its calls join the same list, so they keep
        // their place in stack order.
        GatherActionBindings(IC, bGamePaused, Calls);

        for (const FKey& Key : ConsumedHere)
        {
            Consumed.Add(Key);
        }
        // Tested after this component's own bindings are gathered: it still gets its input, and
        // those below it get none.
        if (IC->bBlockInput)
        {
            break;
        }
    }

    // Handlers may rebind, destroy components or flush keys: they run once the pass is done.
    for (const FDeferredCall& Call : Calls)
    {
        Call();
    }
    // Cleared after the handlers have run, so the next pass rolls again. The clock advances while
    // paused too.
    bFrameBegun = false;
    ClockSeconds += DeltaTime;
}
