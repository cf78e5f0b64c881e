// The controller of a local player. Spawned by the game mode when the player logs in, it owns
// the player's camera manager and input component, keeps the input mode and cursor settings
// the UI reads, and projects between the world and the viewport through the camera manager's
// current view. PlayerTick runs every frame in TG_PrePhysics, also while paused; Tick only
// when not paused.
#pragma once

#include "Audio/ForceFeedback.h"
#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/SharedPointer.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "GameFramework/Controller.h"
#include "GameFramework/PlayerCameraManager.h"
#include "Input/Keys.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class ULocalPlayer;
class UInputComponent;
class UPlayerInput;
class USceneComponent;
class UWidget;
class SWidget;

enum class EMouseLockMode : uint8
{
    DoNotLock,
    LockOnCapture,
    LockAlways,
    LockInFullscreen,
};

namespace ZE
{
enum class EInputModeKind : uint8
{
    GameOnly,
    UIOnly,
    GameAndUI,
};

// What SetInputMode last applied, for the UI and input areas and for tests.
struct FInputModeState
{
    EInputModeKind Kind = EInputModeKind::GameOnly;
    TWeakPtr<SWidget> SlateWidgetToFocus;
    TWeakObjectPtr<UWidget> WidgetToFocus;
    EMouseLockMode MouseLockMode = EMouseLockMode::LockInFullscreen;
    bool bHideCursorDuringCapture = true;
    bool bConsumeCaptureMouseDown = true;
    // How many times SetInputMode ran.
    int32 SetCount = 0;
};

// SetAudioListenerOverride's record; the audio area reads it.
struct FAudioListenerOverride
{
    bool bOverride = false;
    TWeakObjectPtr<USceneComponent> AttachedTo;
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
};
} // namespace ZE

struct FInputModeDataBase
{
    virtual ~FInputModeDataBase() = default;
    virtual void ZE_Apply(ZE::FInputModeState& State) const = 0;
};

struct FInputModeGameOnly : public FInputModeDataBase
{
    FInputModeGameOnly& SetConsumeCaptureMouseDown(bool InConsumeCaptureMouseDown)
    {
        bConsumeCaptureMouseDown = InConsumeCaptureMouseDown;
        return *this;
    }
    void ZE_Apply(ZE::FInputModeState& State) const override;

    bool bConsumeCaptureMouseDown = true;
};

struct FInputModeUIOnly : public FInputModeDataBase
{
    FInputModeUIOnly& SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus);
    FInputModeUIOnly& SetWidgetToFocus(UWidget* InWidgetToFocus);
    FInputModeUIOnly& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
    {
        MouseLockMode = InMouseLockMode;
        return *this;
    }
    void ZE_Apply(ZE::FInputModeState& State) const override;

    TWeakPtr<SWidget> SlateWidgetToFocus;
    TWeakObjectPtr<UWidget> WidgetToFocus;
    EMouseLockMode MouseLockMode = EMouseLockMode::LockInFullscreen;
};

struct FInputModeGameAndUI : public FInputModeDataBase
{
    FInputModeGameAndUI& SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus);
    FInputModeGameAndUI& SetWidgetToFocus(UWidget* InWidgetToFocus);
    FInputModeGameAndUI& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
    {
        MouseLockMode = InMouseLockMode;
        return *this;
    }
    FInputModeGameAndUI& SetHideCursorDuringCapture(bool InHideCursorDuringCapture)
    {
        bHideCursorDuringCapture = InHideCursorDuringCapture;
        return *this;
    }
    void ZE_Apply(ZE::FInputModeState& State) const override;

    TWeakPtr<SWidget> SlateWidgetToFocus;
    TWeakObjectPtr<UWidget> WidgetToFocus;
    EMouseLockMode MouseLockMode = EMouseLockMode::LockInFullscreen;
    bool bHideCursorDuringCapture = true;
};

class APlayerController : public AController
{
public:
    GENERATED_BODY(APlayerController, AController)
    APlayerController();

    // ---- Player ----
    ULocalPlayer* GetLocalPlayer() const { return Player; }
    // Links the local player both ways, then sets up input (SetupInputComponent).
    virtual void SetPlayer(ULocalPlayer* InPlayer);
    bool IsLocalController() const override { return Player != nullptr; }
    virtual void PlayerTick(float DeltaTime);

    // ---- Input ----
    // Makes the controller's input component through ZE_CreateInputComponentHook when there is
    // none yet; subclasses bind their input after the Super call.
    virtual void SetupInputComponent();
    virtual void InitInputSystem();
    void SetInputMode(const FInputModeDataBase& InData);
    const ZE::FInputModeState& ZE_GetInputMode() const { return InputMode; }
    virtual bool ShouldFlushKeysWhenViewportFocusChanges() const { return bShouldFlushInputWhenViewportFocusChanges; }
    // Recorded; the input area routes actors' input through AActor's hooks.
    void EnableInput(APlayerController* PlayerController) override;
    void DisableInput(APlayerController* PlayerController) override;
    bool ZE_IsInputEnabled() const { return bInputEnabled; }
    // The player's key state, from the input area's UPlayerInput (made on first use; defined in
    // Input/PlayerControllerInput.cpp).
    bool IsInputKeyDown(FKey Key) const;
    bool WasInputKeyJustPressed(FKey Key) const;
    bool WasInputKeyJustReleased(FKey Key) const;
    float GetInputAnalogKeyState(FKey Key) const;
    FVector GetInputVectorKeyState(FKey Key) const;
    float GetInputKeyTimeDown(FKey Key) const;
    // This frame's mouse movement.
    void GetInputMouseDelta(float& DeltaX, float& DeltaY) const;
    virtual void FlushPressedKeys();
    TObjectPtr<UPlayerInput> PlayerInput;
    // Rotation input, applied to the control rotation at the next PlayerTick.
    virtual void AddPitchInput(float Val);
    virtual void AddYawInput(float Val);
    virtual void AddRollInput(float Val);
    // Applies the rotation input through the camera manager's limits and turns the pawn.
    virtual void UpdateRotation(float DeltaTime);
    FRotator RotationInput = FRotator::ZeroRotator;

    // ---- Camera ----
    virtual void SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams = FViewTargetTransitionParams());
    virtual void SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime = 0.f, EViewTargetBlendFunction BlendFunc = VTBlend_Linear,
                                        float BlendExp = 0.f, bool bLockOutgoing = false);
    AActor* GetViewTarget() const override;
    virtual void SpawnPlayerCameraManager();
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

    // ---- Audio ----
    void SetAudioListenerOverride(USceneComponent* AttachToComponent, FVector Location, FRotator Rotation);
    void ClearAudioListenerOverride();
    const ZE::FAudioListenerOverride& ZE_GetAudioListenerOverride() const { return AudioListenerOverride; }

    // ---- Force feedback (the audio area defines these; ZE::FForceFeedback keeps the record) ----
    // Start makes a rumble (or changes the one ActionHandle names) and returns its handle; Update
    // changes a running one; Stop ends it. A negative duration plays until stopped.
    FDynamicForceFeedbackHandle PlayDynamicForceFeedback(float Intensity, float Duration, bool bAffectsLeftLarge, bool bAffectsLeftSmall,
                                                         bool bAffectsRightLarge, bool bAffectsRightSmall,
                                                         EDynamicForceFeedbackAction::Type Action = EDynamicForceFeedbackAction::Start,
                                                         FDynamicForceFeedbackHandle ActionHandle = 0);
    void ClientPlayForceFeedback(UForceFeedbackEffect* ForceFeedbackEffect, FForceFeedbackParameters Params = FForceFeedbackParameters());
    void ClientStopForceFeedback(UForceFeedbackEffect* ForceFeedbackEffect, FName Tag);

    // ---- Projection (pinhole, horizontal FOV, from the camera manager's current view) ----
    // False for a point behind or on the camera plane.
    bool ProjectWorldLocationToScreen(FVector WorldLocation, FVector2D& ScreenLocation, bool bPlayerViewportRelative = false) const;
    // WorldLocation is on the near plane; WorldDirection is unit length.
    bool DeprojectScreenPositionToWorld(float ScreenX, float ScreenY, FVector& WorldLocation, FVector& WorldDirection) const;
    // False when no cursor position is known.
    bool DeprojectMousePositionToWorld(FVector& WorldLocation, FVector& WorldDirection) const;
    bool GetMousePosition(float& LocationX, float& LocationY) const;
    void GetViewportSize(int32& SizeX, int32& SizeY) const;

    // ---- Reflected state ----
    TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;
    TObjectPtr<APlayerCameraManager> PlayerCameraManager;
    TObjectPtr<ULocalPlayer> Player;
    bool bShowMouseCursor = false;
    bool bEnableClickEvents = false;
    bool bEnableMouseOverEvents = false;
    bool bShouldFlushInputWhenViewportFocusChanges = true;
    // Possessing a pawn makes it the view target.
    bool bAutoManageActiveCameraTarget = true;

    // Filled by the input area: makes an input component for a controller or a pawn.
    static inline UInputComponent* (*ZE_CreateInputComponentHook)(AActor& Owner) = nullptr;
    // Filled by the input area: fires this player's input bindings, first thing in PlayerTick.
    static inline void (*ZE_ProcessPlayerInputHook)(APlayerController& Controller, float DeltaTime, bool bGamePaused) = nullptr;
    // Filled by the UI area: called after each SetInputMode.
    static inline void (*ZE_InputModeChangedHook)(APlayerController& Controller) = nullptr;

    // AActor
    void PostInitializeComponents() override;
    void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
    void Destroyed() override;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    ZE::FInputModeState InputMode;
    ZE::FAudioListenerOverride AudioListenerOverride;
    bool bInputEnabled = true;
};
