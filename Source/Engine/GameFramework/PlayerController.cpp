/*
 * Turns a local player's input into control rotation, takes over and releases pawns, and maps
 * points between the world and the viewport. Rotation input gathers in RotationInput until
 * PlayerTick, which runs the input hook first and then lets UpdateRotation spend the sum. View and
 * projection calls go through PlayerCameraManager, spawned in PostInitializeComponents and
 * destroyed in Destroyed, so they handle a null manager. Input modes are small objects that write
 * themselves into the controller's one FInputModeState. Other areas are reached through static
 * hooks, tested for null before use.
 */
#include "GameFramework/PlayerController.h"

#include "Core/MathUtility.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/ViewportHooks.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

ZE_ENUM(EMouseLockMode, DoNotLock, LockOnCapture, LockAlways, LockInFullscreen)

ZE_BEGIN_REFLECT_IN_PACKAGE(APlayerController, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(PlayerCameraManagerClass)
ZE_PROPERTY(PlayerCameraManager)
ZE_PROPERTY(Player)
ZE_PROPERTY(bShowMouseCursor)
ZE_PROPERTY(bEnableClickEvents)
ZE_PROPERTY(bEnableMouseOverEvents)
ZE_PROPERTY(bShouldFlushInputWhenViewportFocusChanges)
ZE_PROPERTY(bAutoManageActiveCameraTarget)
ZE_END_REFLECT()

namespace
{
// Nothing nearer the eye than this is drawn; deprojected points sit on this plane.
constexpr double NearClipPlane = 10.0;

// The view projection uses: the camera manager's current view with its effective FOV.
bool GetProjectionView(const APlayerController& PC, FMinimalViewInfo& OutView, FIntPoint& OutSize)
{
    const APlayerCameraManager* CameraManager = PC.PlayerCameraManager;
    if (!IsValid(CameraManager))
    {
        return false;
    }
    OutView = CameraManager->GetCameraCacheView();
    // The cached view's own FOV is replaced, so projection follows GetFOVAngle even where the two
    // differ.
    OutView.FOV = CameraManager->GetFOVAngle();
    OutSize = ZE::GetViewportSize();
    // Callers divide by half the width and by the half-FOV tangent, so an empty viewport or a FOV
    // of 0 must fail here; at 180 degrees the tangent has no finite value.
    return OutSize.X > 0 && OutSize.Y > 0 && OutView.FOV > 0.f && OutView.FOV < 180.f;
}

// Half the view's width at depth 1. A FOV of 90 gives 1, so a point 45 degrees to the right lands
// on the right edge.
double HalfFOVTangent(const FMinimalViewInfo& View)
{
    return FMath::Tan(FMath::DegreesToRadians(double(View.FOV)) * 0.5);
}
} // namespace

// ---- Input modes ----

void FInputModeGameOnly::ZE_Apply(ZE::FInputModeState& State) const
{
    State.Kind = ZE::EInputModeKind::GameOnly;
    // The state outlives each mode, so focus left by an earlier UI mode has to be cleared.
    State.SlateWidgetToFocus.Reset();
    State.WidgetToFocus.Reset();
    State.MouseLockMode = EMouseLockMode::LockAlways;
    State.bHideCursorDuringCapture = true;
    State.bConsumeCaptureMouseDown = bConsumeCaptureMouseDown;
}

FInputModeUIOnly& FInputModeUIOnly::SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus)
{
    // Held weakly: the mode does not keep the widget alive. The UWidget overload fills a separate
    // field, and ZE_Apply copies both.
    SlateWidgetToFocus = InWidgetToFocus;
    return *this;
}

FInputModeUIOnly& FInputModeUIOnly::SetWidgetToFocus(UWidget* InWidgetToFocus)
{
    WidgetToFocus = InWidgetToFocus;
    return *this;
}

void FInputModeUIOnly::ZE_Apply(ZE::FInputModeState& State) const
{
    State.Kind = ZE::EInputModeKind::UIOnly;
    State.SlateWidgetToFocus = SlateWidgetToFocus;
    State.WidgetToFocus = WidgetToFocus;
    State.MouseLockMode = MouseLockMode;
    State.bHideCursorDuringCapture = false;
    State.bConsumeCaptureMouseDown = false;
}

FInputModeGameAndUI& FInputModeGameAndUI::SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus)
{
    SlateWidgetToFocus = InWidgetToFocus;
    return *this;
}

FInputModeGameAndUI& FInputModeGameAndUI::SetWidgetToFocus(UWidget* InWidgetToFocus)
{
    WidgetToFocus = InWidgetToFocus;
    return *this;
}

void FInputModeGameAndUI::ZE_Apply(ZE::FInputModeState& State) const
{
    State.Kind = ZE::EInputModeKind::GameAndUI;
    State.SlateWidgetToFocus = SlateWidgetToFocus;
    State.WidgetToFocus = WidgetToFocus;
    State.MouseLockMode = MouseLockMode;
    State.bHideCursorDuringCapture = bHideCursorDuringCapture;
    State.bConsumeCaptureMouseDown = false;
}

// ---- Controller ----

APlayerController::APlayerController()
{
    bIsPlayerController = true;
    // PlayerTick is called from TickActor, so the actor tick itself must keep running during
    // pause.
    PrimaryActorTick.bTickEvenWhenPaused = true;
    PlayerCameraManagerClass = APlayerCameraManager::StaticClass();
}

void APlayerController::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    if (UWorld* World = GetWorld())
    {
        // Paired with ZE_RemovePlayerController in EndPlay.
        World->ZE_AddPlayerController(this);
    }
    SpawnPlayerCameraManager();
}

void APlayerController::SpawnPlayerCameraManager()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    FActorSpawnParameters SpawnInfo;
    SpawnInfo.Owner = this;
    SpawnInfo.Instigator = GetInstigator();
    SpawnInfo.ObjectFlags = EObjectFlags(SpawnInfo.ObjectFlags | RF_Transient);
    // A cleared class property falls back to the base camera manager.
    UClass* ManagerClass = PlayerCameraManagerClass ? PlayerCameraManagerClass.Get() : APlayerCameraManager::StaticClass();
    PlayerCameraManager = World->SpawnActor<APlayerCameraManager>(ManagerClass, SpawnInfo);
    if (PlayerCameraManager)
    {
        PlayerCameraManager->InitializeFor(this);
    }
}

void APlayerController::SetPlayer(ULocalPlayer* InPlayer)
{
    check(InPlayer);
    // Both links are made before input setup, so SetupInputComponent overrides can already use the
    // local player.
    Player = InPlayer;
    InPlayer->PlayerController = this;
    InitInputSystem();
}

void APlayerController::InitInputSystem()
{
    SetupInputComponent();
}

void APlayerController::SetupInputComponent()
{
    // An existing component is kept, so a second SetPlayer does not drop its bindings.
    if (!InputComponent && ZE_CreateInputComponentHook)
    {
        InputComponent = ZE_CreateInputComponentHook(*this);
    }
}

void APlayerController::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
    if (IsActorBeingDestroyed())
    {
        return;
    }
    // Pause is the world's state at the start of its tick, which the tick type carries.
    const bool bPaused = TickType == LEVELTICK_PauseTick;
    if (Player)
    {
        PlayerTick(DeltaTime);
    }
    // Input handled in PlayerTick may have destroyed this controller, so that is tested again
    // before the ordinary tick.
    if (!bPaused && !IsActorBeingDestroyed())
    {
        Super::TickActor(DeltaTime, TickType, ThisTickFunction);
    }
}

void APlayerController::PlayerTick(float DeltaTime)
{
    if (ZE_ProcessPlayerInputHook)
    {
        const UWorld* World = GetWorld();
        // Runs before UpdateRotation so that rotation added by a binding turns the view in this
        // same frame. The pause flag is read from the world now, not from the tick type.
        ZE_ProcessPlayerInputHook(*this, DeltaTime, World && World->IsPaused());
    }
    UpdateRotation(DeltaTime);
}

void APlayerController::AddPitchInput(float Val)
{
    // Calls add up until the next UpdateRotation: 2 and then 3 give 5 degrees, with no scaling by
    // frame time.
    RotationInput.Pitch += Val;
}

void APlayerController::AddYawInput(float Val)
{
    RotationInput.Yaw += Val;
}

void APlayerController::AddRollInput(float Val)
{
    RotationInput.Roll += Val;
}

void APlayerController::UpdateRotation(float DeltaTime)
{
    FRotator DeltaRot = RotationInput;
    // Cleared before processing, so this input is applied once and anything added from here on
    // waits for the next update.
    RotationInput = FRotator::ZeroRotator;
    FRotator ViewRotation = GetControlRotation();
    if (PlayerCameraManager)
    {
        PlayerCameraManager->ProcessViewRotation(DeltaTime, ViewRotation, DeltaRot);
    }
    else
    {
        // With no manager the delta is added as it is, without view limits.
        ViewRotation += DeltaRot;
    }
    SetControlRotation(ViewRotation);
    if (APawn* P = GetPawn())
    {
        P->FaceRotation(ViewRotation, DeltaTime);
    }
}

void APlayerController::SetInputMode(const FInputModeDataBase& InData)
{
    InData.ZE_Apply(InputMode);
    // Counted before the hook runs, so the listener sees the finished state. Setting the same mode
    // again still counts and still notifies.
    ++InputMode.SetCount;
    if (ZE_InputModeChangedHook)
    {
        ZE_InputModeChangedHook(*this);
    }
}

void APlayerController::EnableInput(APlayerController* PlayerController)
{
    // Null means this controller. Another controller leaves the flag alone but is still passed to
    // Super.
    if (PlayerController == this || PlayerController == nullptr)
    {
        bInputEnabled = true;
    }
    Super::EnableInput(PlayerController);
}

void APlayerController::DisableInput(APlayerController* PlayerController)
{
    if (PlayerController == this || PlayerController == nullptr)
    {
        bInputEnabled = false;
    }
    Super::DisableInput(PlayerController);
}

// ---- Possession ----

void APlayerController::OnPossess(APawn* InPawn)
{
    if (!InPawn)
    {
        return;
    }
    // A null pawn has already returned, so the current pawn is kept in that case. Possessing the
    // same pawn again skips the release.
    if (GetPawn() && GetPawn() != InPawn)
    {
        UnPossess();
    }
    if (InPawn->Controller && InPawn->Controller != this)
    {
        // The other controller must let go before PossessedBy; done later, its release would undo
        // the new link.
        InPawn->Controller->UnPossess();
    }
    InPawn->PossessedBy(this);
    SetControlRotation(InPawn->GetActorRotation());
    SetPawn(InPawn);
    // A pawn set up to start without ticking stays that way.
    if (InPawn->PrimaryActorTick.bStartWithTickEnabled)
    {
        InPawn->SetActorTickEnabled(true);
    }
    if (bAutoManageActiveCameraTarget)
    {
        SetViewTarget(InPawn);
    }
    // Comes last, when control rotation, pawn and view target are already in place.
    InPawn->PawnClientRestart();
}

void APlayerController::OnUnPossess()
{
    if (APawn* OldPawn = GetPawn())
    {
        OldPawn->UnPossessed();
        // The view returns to the controller only if it was still on the old pawn; a target chosen
        // elsewhere stays.
        if (GetViewTarget() == OldPawn)
        {
            SetViewTarget(this);
        }
    }
    SetPawn(nullptr);
}

// ---- Camera ----

void APlayerController::SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams)
{
    // Without a manager the request is dropped, not kept for later.
    if (PlayerCameraManager)
    {
        PlayerCameraManager->SetViewTarget(NewViewTarget, TransitionParams);
    }
}

void APlayerController::SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime, EViewTargetBlendFunction BlendFunc, float BlendExp,
                                               bool bLockOutgoing)
{
    FViewTargetTransitionParams TransitionParams;
    TransitionParams.BlendTime = BlendTime;
    TransitionParams.BlendFunction = BlendFunc;
    TransitionParams.BlendExp = BlendExp;
    TransitionParams.bLockOutgoing = bLockOutgoing;
    // Goes through the virtual SetViewTarget, so an override there also sees blended changes.
    SetViewTarget(NewViewTarget, TransitionParams);
}

AActor* APlayerController::GetViewTarget() const
{
    AActor* CameraManagerViewTarget = PlayerCameraManager ? PlayerCameraManager->GetViewTarget() : nullptr;
    // The controller stands in as its own view target, so callers do not get null; the cast is
    // needed because this method is const.
    return CameraManagerViewTarget ? CameraManagerViewTarget : const_cast<APlayerController*>(this);
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (PlayerCameraManager)
    {
        PlayerCameraManager->GetCameraViewPoint(OutLocation, OutRotation);
        return;
    }
    Super::GetPlayerViewPoint(OutLocation, OutRotation);
}

// ---- Audio ----

void APlayerController::SetAudioListenerOverride(USceneComponent* AttachToComponent, FVector Location, FRotator Rotation)
{
    AudioListenerOverride.bOverride = true;
    AudioListenerOverride.AttachedTo = AttachToComponent;
    AudioListenerOverride.Location = Location;
    AudioListenerOverride.Rotation = Rotation;
}

void APlayerController::ClearAudioListenerOverride()
{
    // A fresh record also drops the attached component and the offsets, not just the flag.
    AudioListenerOverride = ZE::FAudioListenerOverride();
}

// ---- Projection ----

bool APlayerController::ProjectWorldLocationToScreen(FVector WorldLocation, FVector2D& ScreenLocation, bool bPlayerViewportRelative) const
{
    FMinimalViewInfo View;
    FIntPoint Size;
    if (!GetProjectionView(*this, View, Size))
    {
        return false;
    }
    // Camera space: X forward, Y right, Z up.
    const FVector Local = View.Rotation.UnrotateVector(WorldLocation - View.Location);
    // Dividing by a negative depth would mirror points behind the camera onto the screen.
    // ScreenLocation is left untouched on failure.
    if (Local.X <= UE_SMALL_NUMBER)
    {
        return false;
    }
    const double HalfWidth = Size.X * 0.5;
    // One scale serves both axes, so the vertical FOV follows from the aspect ratio. At 1920x1080
    // and FOV 90, Local (100, 50, 25) gives scale 9.6 and screen (1440, 300). Points outside the
    // viewport still succeed.
    const double Scale = HalfWidth / (Local.X * HalfFOVTangent(View));
    ScreenLocation = FVector2D(HalfWidth + Local.Y * Scale, Size.Y * 0.5 - Local.Z * Scale);
    return true;
}

bool APlayerController::DeprojectScreenPositionToWorld(float ScreenX, float ScreenY, FVector& WorldLocation, FVector& WorldDirection) const
{
    FMinimalViewInfo View;
    FIntPoint Size;
    if (!GetProjectionView(*this, View, Size))
    {
        WorldLocation = FVector::ZeroVector;
        WorldDirection = FVector::ZeroVector;
        return false;
    }
    const double HalfWidth = Size.X * 0.5;
    const double Tangent = HalfFOVTangent(View);
    // The inverse of the projection, at depth 1: at 1920x1080 and FOV 90, screen (1440, 300) gives
    // (1, 0.5, 0.25). Screen Y grows downwards, hence the minus sign.
    const FVector LocalRay(1.0, (ScreenX - HalfWidth) / HalfWidth * Tangent, -(ScreenY - Size.Y * 0.5) / HalfWidth * Tangent);
    // The ray is scaled before it is normalized: its X is 1, so the point lies at depth 10 even
    // away from the centre.
    WorldLocation = View.Location + View.Rotation.RotateVector(LocalRay * NearClipPlane);
    WorldDirection = View.Rotation.RotateVector(LocalRay).GetSafeNormal();
    return true;
}

bool APlayerController::GetMousePosition(float& LocationX, float& LocationY) const
{
    FVector2D Position;
    // The outputs keep their old values when the hook is unset or reports no position.
    if (!ZE::FViewportHooks::GetMousePosition || !ZE::FViewportHooks::GetMousePosition(*this, Position))
    {
        return false;
    }
    LocationX = float(Position.X);
    LocationY = float(Position.Y);
    return true;
}

bool APlayerController::DeprojectMousePositionToWorld(FVector& WorldLocation, FVector& WorldDirection) const
{
    float MouseX = 0.f;
    float MouseY = 0.f;
    if (!GetMousePosition(MouseX, MouseY))
    {
        // Returns before the deprojection, so here the outputs are not zeroed as they are when the
        // view is unusable.
        return false;
    }
    return DeprojectScreenPositionToWorld(MouseX, MouseY, WorldLocation, WorldDirection);
}

void APlayerController::GetViewportSize(int32& SizeX, int32& SizeY) const
{
    const FIntPoint Size = ZE::GetViewportSize();
    SizeX = Size.X;
    SizeY = Size.Y;
}

// ---- Life ----

void APlayerController::Destroyed()
{
    if (PlayerCameraManager)
    {
        PlayerCameraManager->Destroy();
        // Later view queries then take their fallbacks instead of reaching a destroyed manager.
        PlayerCameraManager = nullptr;
    }
    Super::Destroyed();
}

void APlayerController::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (UWorld* World = GetWorld())
    {
        World->ZE_RemovePlayerController(this);
    }
    // The local player may already have been given another controller, whose link must survive.
    if (Player && Player->PlayerController == this)
    {
        Player->PlayerController = nullptr;
    }
    Super::EndPlay(EndPlayReason);
}
