// A player controller's input state: which keys are down, the analog values, the key events of
// the current frame, and the pass that fires the bindings of the controller's input stack.
// Key events arrive from the input routing at frame step 2 (or straight from tests through
// InputKey); the controller's tick then runs ProcessInputStack, also while paused.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "Input/Keys.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

class APlayerController;
class UInputComponent;

struct FInputKeyParams
{
    FInputKeyParams() = default;
    FInputKeyParams(const FKey& InKey, EInputEvent InEvent, double InDelta, bool bInIsGamepad = false)
        : Key(InKey), Event(InEvent), Delta(InDelta, 0.0, 0.0), bIsGamepadOverride(bInIsGamepad)
    {
    }
    FInputKeyParams(const FKey& InKey, FVector InDelta, float InDeltaTime, int32 InNumSamples, bool bInIsGamepad = false)
        : Key(InKey), Event(IE_Axis), Delta(InDelta), DeltaTime(InDeltaTime), NumSamples(InNumSamples), bIsGamepadOverride(bInIsGamepad)
    {
    }

    FKey Key;
    EInputEvent Event = IE_Pressed;
    // Axes: the value (absolute for sticks and triggers, a delta for the mouse).
    FVector Delta = FVector::ZeroVector;
    float DeltaTime = 1.f / 60.f;
    int32 NumSamples = 1;
    bool bIsGamepadOverride = false;
    // The modifier keys held when the event happened; chords match against these. Unset: the
    // modifier keys down in this player input at the time.
    bool ZE_bHasModifiers = false;
    bool ZE_bShift = false;
    bool ZE_bCtrl = false;
    bool ZE_bAlt = false;
    bool ZE_bCmd = false;
};

class UPlayerInput : public UObject
{
public:
    GENERATED_BODY(UPlayerInput, UObject)
    UPlayerInput();

    struct FKeyEventRecord
    {
        EInputEvent Event = IE_Pressed;
        bool bShift = false;
        bool bCtrl = false;
        bool bAlt = false;
        bool bCmd = false;
    };

    struct FKeyState
    {
        // Digital keys: X is 1 while down. Sticks and triggers: the last value. Mouse axes: this
        // frame's movement.
        FVector RawValue = FVector::ZeroVector;
        bool bDown = false;
        // Events since the last frame began, then the current frame's.
        TArray<FKeyEventRecord> EventAccumulator;
        TArray<FKeyEventRecord> Events;
        FVector RelativeAccumulator = FVector::ZeroVector;
        // When it went down, on the controller's clock.
        double DownTime = 0.0;
    };

    // One key event or axis value; false when the key is not a valid key.
    virtual bool InputKey(const FInputKeyParams& Params);
    // Fires the bindings of the stack (first element first) for this frame's events.
    virtual void ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused);
    // Every key counts as up, and this frame's events are forgotten.
    virtual void FlushPressedKeys();

    bool IsPressed(const FKey& Key) const;
    bool WasJustPressed(const FKey& Key) const;
    bool WasJustReleased(const FKey& Key) const;
    float GetTimeDown(const FKey& Key) const;
    // Digital keys 1 or 0; axes their value.
    float GetKeyValue(const FKey& Key) const;
    // 2-D keys are read from their two axes.
    FVector GetRawVectorKeyValue(const FKey& Key) const;
    const FKeyState* GetKeyState(const FKey& Key) const { return KeyStateMap.Find(Key); }

    bool IsShiftPressed() const { return IsPressed(EKeys::LeftShift) || IsPressed(EKeys::RightShift); }
    bool IsCtrlPressed() const { return IsPressed(EKeys::LeftControl) || IsPressed(EKeys::RightControl); }
    bool IsAltPressed() const { return IsPressed(EKeys::LeftAlt) || IsPressed(EKeys::RightAlt); }
    bool IsCmdPressed() const { return IsPressed(EKeys::LeftCommand) || IsPressed(EKeys::RightCommand); }

    // The controller-side names, for callers that hold the player input.
    bool IsInputKeyDown(const FKey& Key) const { return IsPressed(Key); }
    bool WasInputKeyJustPressed(const FKey& Key) const { return WasJustPressed(Key); }
    bool WasInputKeyJustReleased(const FKey& Key) const { return WasJustReleased(Key); }
    float GetInputAnalogKeyState(const FKey& Key) const { return GetKeyValue(Key); }
    FVector GetInputVectorKeyState(const FKey& Key) const { return GetRawVectorKeyValue(Key); }
    // This frame's mouse movement.
    void GetInputMouseDelta(float& DeltaX, float& DeltaY) const;

    APlayerController* GetOuterAPlayerController() const;

    // UObject
    void PostInitProperties() override;

    // ---- ZE ----
    // Frame step 2, before this frame's events are routed: last frame's events and mouse
    // movement are dropped, the events that arrived since become the current frame's.
    void ZE_BeginFrame();
    // Actors that called EnableInput for this controller, the latest last.
    TArray<TWeakObjectPtr<UInputComponent>> ZE_PushedInputComponents;
    // Every player input alive, in creation order. Walked every frame, so held inline.
    using FLiveList = TArray<UPlayerInput*, TInlineAllocator<8>>;
    static FLiveList ZE_GetAll();

    TMap<FKey, FKeyState> KeyStateMap;

protected:
    using FDeferredCall = TFunction<void()>;
    // Called between the key bindings of a component and the next component: the enhanced
    // input adds the action bindings of IC here.
    virtual void GatherActionBindings(UInputComponent* IC, bool bGamePaused, TArray<FDeferredCall>& OutCalls) {}
    // Last frame's events make way for the ones that arrived since, unless step 2 did it.
    void ZE_EnsureFrameBegun();

    // The value a mapping or binding reads: a digital key pressed and released within the frame
    // still counts once.
    FVector ZE_GetEvaluationValue(const FKey& Key) const;
    bool ZE_HadEvent(const FKey& Key, EInputEvent Event) const;
    // Per-frame rollover happened since the last ProcessInputStack.
    bool bFrameBegun = false;
    double ClockSeconds = 0.0;

private:
    void ZE_RollFrame();
};
