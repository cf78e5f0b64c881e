/*
 * Builds the hero out of components and joins them up: a chosen character supplies mesh, weapon
 * and ability, player statistics flow into movement and health, and input becomes walking, aiming,
 * dashing and abilities. BeginPlay applies the character before the components start, then
 * subscribes to their events, adds the stat bonuses and pushes the totals out. Every tick then
 * rebuilds the camera from the hero's position, the longest weapon reach, feedback effects and the
 * death or victory blend. These camera steps share cameraFocus, currentArmLength and cameraBlend,
 * so their order matters. Death stops movement and the ticking of weapons and special ability,
 * while outside callers drive the blend, the colour grade and the spotlight.
 */
#include "Player/PlayerCharacter.h"

#include "Core/JolletGameMode.h"
#include "Core/JolletUserSettings.h"
#include "Cube/CubeTraversalComponent.h"
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/PlayerFeedbackComponent.h"
#include "GameFramework/CameraComponent.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/SpringArmComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/EnhancedInputSubsystems.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Player/CharacterData.h"
#include "Player/DashComponent.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/ProgressionComponent.h"
#include "Player/SpecialAbility.h"
#include "Player/SpecialAbilityComponent.h"
#include "Player/WalletComponent.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "Progression/PiggyBankSubsystem.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT(APlayerCharacter, nullptr, CLASS_None)
ZE_PROPERTY(cameraBoom)
ZE_PROPERTY(followCamera)
ZE_PROPERTY(heroMesh)
ZE_PROPERTY(cubeTraversal)
ZE_PROPERTY(healthComponent)
ZE_PROPERTY(statsComponent)
ZE_PROPERTY(weaponComponent)
ZE_PROPERTY(progressionComponent)
ZE_PROPERTY(dashComponent)
ZE_PROPERTY(specialAbilityComponent)
ZE_PROPERTY(walletComponent)
ZE_PROPERTY(feedbackComponent)
ZE_PROPERTY(moveAction)
ZE_PROPERTY(aimAction)
ZE_PROPERTY(dashAction)
ZE_PROPERTY(specialAction)
ZE_PROPERTY(ultimateAction)
ZE_PROPERTY(cameraPitch)
ZE_PROPERTY(cameraDistance)
ZE_PROPERTY(cameraReachMargin)
ZE_PROPERTY(cameraReachSlack)
ZE_PROPERTY(cameraMaxDistance)
ZE_PROPERTY(cameraReachSpeed)
ZE_PROPERTY(crossingZoomOut)
ZE_PROPERTY(crossingTilt)
ZE_PROPERTY(cameraLeadTime)
ZE_PROPERTY(cameraMaxLead)
ZE_PROPERTY(cameraSharpnessIdle)
ZE_PROPERTY(cameraSharpnessFast)
ZE_PROPERTY(cameraMaxOffset)
ZE_PROPERTY(characterData)
ZE_PROPERTY(spotlightMaterial)
ZE_PROPERTY(deathArmScale)
ZE_PROPERTY(deathCameraPitch)
ZE_FUNCTION(GetCharacterData)
ZE_FUNCTION(GetCubeTraversal)
ZE_FUNCTION(GetAimDirection)
ZE_FUNCTION(HandleDeath)
ZE_END_REFLECT()

namespace
{
const TCHAR* const OutlineMaterialPath = TEXT("/Game/00-Zimble/03-Assets/Materials/M_StencilOutline.M_StencilOutline");
const TCHAR* const SpotlightMaterialPath = TEXT("/Game/00-Zimble/03-Assets/Materials/M_TutorialSpotlight.M_TutorialSpotlight");
const TCHAR* const DefaultMappingContextPath = TEXT("/Game/00-Zimble/01-Core/Inputs/IMC_Default.IMC_Default");

// The hero's walk speed when it has no movement component.
constexpr float DefaultWalkSpeed = 600.f;
// The wide-view setting pulls the arm back this much.
constexpr float WideViewArmScale = 1.22f;
// A field of view of 0 (or a config that sets it) must not divide by zero.
constexpr float MinFieldOfViewTangent = 0.01f;

// How far a weapon reaches round the hero, by its fire mode; 0 for modes that aim at a target.
float WeaponReach(const UWeaponData& Weapon, float Area)
{
    // Area scales the whole sum, not just the hit radius. With an orbit radius of 150, a fly-out
    // multiplier of 2, a blade radius of 40 and an area of 1.5, orbiting blades reach (2 * 150 +
    // 40) * 1.5 = 510. A new fire mode that surrounds the hero needs its own case here, or the
    // camera will not pull back for it.
    switch (Weapon.fireMode)
    {
    case EWeaponFireMode::OrbitBlades:
        return (Weapon.flyOutRadiusMultiplier * Weapon.orbitRadius + Weapon.bladeHitRadius) * Area;
    case EWeaponFireMode::Aura:
    case EWeaponFireMode::Cone:
    case EWeaponFireMode::Sweep:
        return Weapon.auraRadius * Area;
    case EWeaponFireMode::Shield:
        return (Weapon.orbitRadius + Weapon.auraRadius) * Area;
    default:
        return 0.f;
    }
}

// Gives the unit ground direction of a vector, or zero when its ground length is below 1e-4.
// Callers must handle that zero: the aim code moves on to its next source, and a dash falls back
// to the aim.
FVector Flatten(const FVector& Vector)
{
    const FVector Flat(Vector.X, Vector.Y, 0.0);
    return Flat.SizeSquared() < 1e-8 ? FVector::ZeroVector : Flat.GetSafeNormal();
}

// The feedback subsystem's shake and camera moments; all zero without it.
struct FCameraKick
{
    FVector shakeOffset = FVector::ZeroVector;
    float shakeRoll = 0.f;
    float zoom = 0.f;
    float pitch = 0.f;
    float roll = 0.f;
};

FCameraKick ReadCameraKick(const UWorld* World)
{
    FCameraKick Kick;
    // Without the subsystem the struct keeps its zero defaults, so the camera sums can add the
    // kick without checking for it.
    if (const UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(World))
    {
        Feedback->GetCameraShake(Kick.shakeOffset, Kick.shakeRoll);
        Feedback->GetCameraMoments(Kick.zoom, Kick.pitch, Kick.roll);
    }
    return Kick;
}
} // namespace

APlayerCharacter::APlayerCharacter(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
    PrimaryActorTick.bCanEverTick = true;
    // The controller's rotation must not turn the pawn. Its facing comes from
    // bOrientRotationToMovement below, at up to 720 degrees of yaw a second.
    bUseControllerRotationPitch = false;
    bUseControllerRotationYaw = false;
    bUseControllerRotationRoll = false;

    UCapsuleComponent* Capsule = GetCapsuleComponent();

    cameraBoom = CreateDefaultSubobject<USpringArmComponent>(TEXT("CameraBoom"));
    cameraBoom->SetupAttachment(Capsule);
    // The boom hangs on the capsule but keeps world location and rotation, so neither the hero's
    // turns nor its steps move the view by themselves. The camera update therefore has to place it
    // every frame.
    cameraBoom->SetUsingAbsoluteLocation(true);
    cameraBoom->SetUsingAbsoluteRotation(true);
    cameraBoom->SetRelativeRotation(FRotator(cameraPitch, 0.0, 0.0));
    cameraBoom->TargetArmLength = cameraDistance;
    // Geometry between camera and hero does not shorten the arm. The boom's own lag is off as
    // well, because FollowHero already eases the focus and a second lag would add to it.
    cameraBoom->bDoCollisionTest = false;
    cameraBoom->bEnableCameraLag = false;

    followCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("FollowCamera"));
    followCamera->SetupAttachment(cameraBoom, USpringArmComponent::SocketName);
    followCamera->SetUsePawnControlRotation(false);
    followCamera->SetFieldOfView(55.f);

    heroMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("HeroMesh"));
    heroMesh->SetupAttachment(Capsule);
    // Lowers the mesh by half the capsule's height, so a mesh with its origin at the feet stands
    // at the capsule's bottom.
    heroMesh->SetRelativeLocation(FVector(0.0, 0.0, Capsule ? -Capsule->GetUnscaledCapsuleHalfHeight() : 0.0));
    heroMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);

    cubeTraversal = CreateDefaultSubobject<UCubeTraversalComponent>(TEXT("CubeTraversal"));
    healthComponent = CreateDefaultSubobject<UHealthComponent>(TEXT("Health"));
    statsComponent = CreateDefaultSubobject<UPlayerStatsComponent>(TEXT("Stats"));
    weaponComponent = CreateDefaultSubobject<UWeaponComponent>(TEXT("Weapons"));
    progressionComponent = CreateDefaultSubobject<UProgressionComponent>(TEXT("Progression"));
    dashComponent = CreateDefaultSubobject<UDashComponent>(TEXT("Dash"));
    specialAbilityComponent = CreateDefaultSubobject<USpecialAbilityComponent>(TEXT("SpecialAbility"));
    walletComponent = CreateDefaultSubobject<UWalletComponent>(TEXT("Wallet"));
    feedbackComponent = CreateDefaultSubobject<UPlayerFeedbackComponent>(TEXT("Feedback"));

    if (UCharacterMovementComponent* Movement = GetCharacterMovement())
    {
        Movement->bOrientRotationToMovement = true;
        Movement->RotationRate = FRotator(0.0, 720.0, 0.0);
        // A starting value: ApplyStats replaces it with the MoveSpeed stat during BeginPlay when
        // there is a stats component.
        Movement->MaxWalkSpeed = 600.f;
        Movement->BrakingDecelerationWalking = 4000.f;
    }
}

void APlayerCharacter::BeginPlay()
{
    // Before the components begin play, so they start with the hero's settings.
    ApplyCharacterData();
    Super::BeginPlay();

    if (cubeTraversal)
    {
        // The hero ticks after cube traversal and, below, after movement, so the camera reads this
        // frame's position and pending shift. Without these prerequisites the view could trail the
        // hero by a frame.
        AddTickPrerequisiteComponent(cubeTraversal);
        if (dashComponent)
        {
            cubeTraversal->IsOwnerDashing.BindUObject(dashComponent.Get(), &UDashComponent::IsDashing);
        }
    }
    if (UCharacterMovementComponent* Movement = GetCharacterMovement())
    {
        AddTickPrerequisiteComponent(Movement);
    }
    if (statsComponent)
    {
        // Subscribed before the bonuses and upgrades below are added, so stat changes they
        // announce already reach movement and health.
        statsComponent->OnStatsChanged.AddUObject(this, &APlayerCharacter::ApplyStats);
    }
    if (healthComponent)
    {
        // The unique form keeps one binding even if this object and method are added again, so a
        // death runs HandleDeath once.
        healthComponent->onDeath.AddUniqueDynamic(this, &APlayerCharacter::HandleDeath);
    }

    if (characterData && statsComponent)
    {
        for (const FCharacterStatBonus& Bonus : characterData->statBonuses)
        {
            statsComponent->AddModifier(Bonus.stat, Bonus.mode, Bonus.value);
        }
    }

    if (UPiggyBankSubsystem* PiggyBank = UPiggyBankSubsystem::Get(this))
    {
        PiggyBank->ApplyUpgrades(this);
    }

    // Pushes the totals out once directly, so movement and health get their values even when there
    // were no bonuses or upgrades to trigger a change. Repeating it is harmless to the speed,
    // armour and regeneration, which are assigned and not added up.
    ApplyStats();

    if (heroMesh)
    {
        // Writes the hero into the custom depth buffer with stencil value 1, which lets a
        // post-process material such as the outline below tell its pixels from the rest of the
        // scene.
        heroMesh->SetRenderCustomDepth(true);
        heroMesh->SetCustomDepthStencilValue(1);
    }
    if (UMaterialInterface* Outline = LoadObject<UMaterialInterface>(nullptr, OutlineMaterialPath, nullptr, LOAD_NoWarn))
    {
        if (followCamera)
        {
            followCamera->PostProcessSettings.AddBlendable(Outline, 1.f);
        }
    }
}

void APlayerCharacter::ApplyCharacterData()
{
    // A world whose game mode is another class, or a run with no character selected, leaves
    // characterData null. The hero then keeps the mesh, weapons and ability it was set up with,
    // and BeginPlay skips the character's bonuses.
    AJolletGameMode* RunMode = GetWorld()->GetAuthGameMode<AJolletGameMode>();
    characterData = RunMode ? RunMode->GetSelectedCharacter() : nullptr;
    if (!characterData)
    {
        return;
    }
    if (characterData->heroMesh && heroMesh)
    {
        heroMesh->SetStaticMesh(characterData->heroMesh);
    }
    if (characterData->startingWeapon && weaponComponent)
    {
        // Replaces the whole list, so weapons set up on the component beforehand are dropped. This
        // has to happen before the weapon component begins play.
        weaponComponent->startingWeapons = {characterData->startingWeapon};
    }
    if (characterData->specialAbility && specialAbilityComponent)
    {
        // The pawn's own copy: the asset's ability is shared by every run.
        specialAbilityComponent->ability = DuplicateObject<USpecialAbility>(characterData->specialAbility, this);
        specialAbilityComponent->cooldownRemaining = 0.f;
    }
    if (feedbackComponent)
    {
        feedbackComponent->SetAccentColor(characterData->accentColor);
    }
    // The passive component's hero is set here once that component exists.
}

void APlayerCharacter::ApplyStats()
{
    if (!statsComponent)
    {
        return;
    }
    // Movement is handled before the health check, so a hero without a health component still gets
    // its speed.
    if (UCharacterMovementComponent* Movement = GetCharacterMovement())
    {
        Movement->MaxWalkSpeed = statsComponent->GetStat(EPlayerStat::MoveSpeed);
    }
    if (!healthComponent)
    {
        return;
    }
    healthComponent->SetMaxHealth(statsComponent->GetStat(EPlayerStat::MaxHealth));
    healthComponent->armor = statsComponent->GetStat(EPlayerStat::Armor);
    healthComponent->regenerationPerSecond = statsComponent->GetStat(EPlayerStat::HealthRegen);
}

void APlayerCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    Super::SetupPlayerInputComponent(PlayerInputComponent);
    UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
    if (!Input)
    {
        return;
    }
    if (moveAction)
    {
        Input->BindAction(moveAction, ETriggerEvent::Triggered, this, &APlayerCharacter::Move);
    }
    if (aimAction)
    {
        // Triggered stores the latest stick value, and Completed clears it. Without the clearing,
        // the last direction would go on overriding the mouse after the stick is released.
        Input->BindAction(aimAction, ETriggerEvent::Triggered, this, &APlayerCharacter::Aim);
        Input->BindAction(aimAction, ETriggerEvent::Completed, this, &APlayerCharacter::StopAim);
    }
    if (dashAction)
    {
        Input->BindAction(dashAction, ETriggerEvent::Started, this, &APlayerCharacter::Dash);
    }
    if (specialAction)
    {
        Input->BindAction(specialAction, ETriggerEvent::Started, this, &APlayerCharacter::HandleSpecialInput);
    }
    if (ultimateAction)
    {
        Input->BindAction(ultimateAction, ETriggerEvent::Started, this, &APlayerCharacter::HandleUltimateInput);
    }

    // Stand-in until the in-run controller installs the player's mapping contexts: a player with
    // none gets the default one, so the hero can be played (and driven headless) on its own.
    APlayerController* Controller = GetController<APlayerController>();
    // Each link of this chain may be null, for instance when the controller has no local player.
    // The context is then not added, though the bindings above still stand.
    ULocalPlayer* Player = Controller ? Controller->GetLocalPlayer() : nullptr;
    UEnhancedInputLocalPlayerSubsystem* Subsystem = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    UInputMappingContext* Context = LoadObject<UInputMappingContext>(nullptr, DefaultMappingContextPath, nullptr, LOAD_NoWarn);
    if (Subsystem && Context && !Subsystem->HasMappingContext(Context))
    {
        Subsystem->AddMappingContext(Context, 0);
    }
}

void APlayerCharacter::Move(const FInputActionValue& Value)
{
    const FVector2D Axis = Value.Get<FVector2D>();
    // Takes just the boom's yaw, so the camera's downward pitch neither slows the forward input
    // nor points it into the ground. The input's Y drives forward and its X drives right.
    const double Yaw = cameraBoom ? cameraBoom->GetComponentRotation().Yaw : 0.0;
    const FRotator YawRotation(0.0, Yaw, 0.0);
    const FQuat Facing = YawRotation.Quaternion();
    AddMovementInput(Facing.GetAxisX(), float(Axis.Y));
    AddMovementInput(Facing.GetAxisY(), float(Axis.X));
}

void APlayerCharacter::Aim(const FInputActionValue& Value)
{
    aimInput = Value.Get<FVector2D>();
}

void APlayerCharacter::StopAim()
{
    aimInput = FVector2D::ZeroVector;
}

FVector APlayerCharacter::GetAimDirection() const
{
    // The test is on the squared length, so 0.0625 is a dead zone of 0.25: a stick at 0.2 gives
    // 0.04 and is ignored, one at 0.3 gives 0.09 and aims. Below it the mouse is tried, and then
    // the hero's own facing.
    if (aimInput.SizeSquared() > 0.0625)
    {
        const FQuat View = cameraBoom ? cameraBoom->GetComponentQuat() : FQuat::Identity;
        return Flatten(View.GetAxisY() * aimInput.X + View.GetAxisX() * aimInput.Y);
    }
    if (APlayerController* Controller = GetController<APlayerController>())
    {
        FVector Origin, Direction;
        // A ray almost parallel to the ground has no usable crossing with the hero's plane and
        // would make the division below blow up.
        if (Controller->DeprojectMousePositionToWorld(Origin, Direction) && FMath::Abs(Direction.Z) > 1e-8)
        {
            const FVector Pawn = GetActorLocation();
            // Distance along the mouse ray to the horizontal plane at the hero's height. With the
            // camera 1000 above the hero and a direction Z of -0.8, it is -1000 / -0.8 = 1250.
            // Zero or a negative value means the plane is not in front of the ray's origin, so the
            // mouse is passed over.
            const double Along = (Pawn.Z - Origin.Z) / Direction.Z;
            if (Along > 0.0)
            {
                const FVector Hit = Origin + Direction * Along;
                const FVector ToHit = Flatten(Hit - Pawn);
                // A cursor right on the hero gives no direction, so the facing below is used
                // instead.
                if (!ToHit.IsNearlyZero(1e-4))
                {
                    return ToHit;
                }
            }
        }
    }
    USceneComponent* Root = GetRootComponent();
    return Flatten(Root ? Root->GetForwardVector() : FVector(1.0, 0.0, 0.0));
}

void APlayerCharacter::Dash()
{
    if (!dashComponent)
    {
        return;
    }
    UCharacterMovementComponent* Movement = GetCharacterMovement();
    // The acceleration reflects the movement being asked for, not the current velocity, so a dash
    // follows a fresh change of input even while the hero still slides the other way. With no
    // movement asked for, it goes where the hero aims.
    FVector Direction = Movement ? Flatten(Movement->GetCurrentAcceleration()) : FVector::ZeroVector;
    if (Direction.IsNearlyZero(1e-4))
    {
        Direction = GetAimDirection();
    }
    dashComponent->TryDash(Direction);
}

void APlayerCharacter::HandleSpecialInput()
{
    if (specialAbilityComponent)
    {
        specialAbilityComponent->TryActivate();
    }
}

void APlayerCharacter::HandleUltimateInput()
{
    // Asks the mastery component for its ultimate once it exists.
}

void APlayerCharacter::HandleDeath()
{
    if (UCharacterMovementComponent* Movement = GetCharacterMovement())
    {
        // Clears the velocity before movement is disabled, so no leftover speed survives in
        // GetVelocity, which the camera uses for its lead.
        Movement->StopMovementImmediately();
        Movement->DisableMovement();
    }
    if (weaponComponent)
    {
        weaponComponent->SetComponentTickEnabled(false);
    }
    if (specialAbilityComponent)
    {
        specialAbilityComponent->SetComponentTickEnabled(false);
    }
}

void APlayerCharacter::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UpdateCamera(DeltaSeconds);
}

void APlayerCharacter::UpdateCamera(float DeltaSeconds)
{
    if (!cameraBoom || !followCamera)
    {
        return;
    }
    // The order matters. The landing shift must reach the focus before FollowHero eases and limits
    // it, the config must be read before the reach and pitch are worked out, and the death and
    // victory blend comes last because it moves the boom FollowHero has just placed.
    const bool bCrossing = TakeCrossingShift();
    FollowHero(DeltaSeconds);
    ReadCameraConfig();
    const FCameraKick Kick = ReadCameraKick(GetWorld());
    const float Breath = bCrossing ? GetCrossingBreath() : 0.f;
    UpdateReach(DeltaSeconds);

    const UJolletUserSettings* Settings = UJolletUserSettings::Get();
    const float Zoom = Kick.zoom + Breath * crossingZoomOut;
    // The zooms add up first and then scale the arm. With a kick of 0.05, a crossing share of
    // 0.05, an arm of 1000 and the wide view on, the result is 1.1 * 1000 * 1.22 = 1342.
    // currentArmLength itself stays unscaled, so these effects do not build up from frame to
    // frame.
    float ArmLength = (1.f + Zoom) * currentArmLength * (Settings && Settings->bWideView ? WideViewArmScale : 1.f);
    float Pitch = cameraPitch + Kick.pitch + Breath * crossingTilt;
    BlendDeathAndVictory(ArmLength, Pitch);
    cameraBoom->TargetArmLength = ArmLength;
    cameraBoom->SetWorldRotation(FRotator(Pitch, 0.0, 0.0));
    // Shake and roll go on the camera and not on the boom, which keeps them out of the boom yaw
    // and axes that Move and GetAimDirection read.
    followCamera->SetRelativeLocationAndRotation(Kick.shakeOffset, FRotator(0.f, 0.f, Kick.roll + Kick.shakeRoll));
}

bool APlayerCharacter::TakeCrossingShift()
{
    if (!cubeTraversal)
    {
        return false;
    }
    // A landing moves the hero by the roll's offset; the focus moves with it so the view does not jump.
    cameraFocus += cubeTraversal->pendingCameraShift;
    // The shift is consumed here. Left in place, it would be added again on the next frame and the
    // view would run away from the hero.
    cubeTraversal->pendingCameraShift = FVector::ZeroVector;
    return cubeTraversal->IsTraversing();
}

void APlayerCharacter::FollowHero(float DeltaSeconds)
{
    const FVector Hero = GetActorLocation();
    // The first update snaps to the hero, so the view does not glide in from wherever the focus
    // started.
    if (!bCameraFocusReady)
    {
        cameraFocus = Hero;
        bCameraFocusReady = true;
    }
    else
    {
        const FVector Velocity = GetVelocity();
        const FVector Ground(Velocity.X, Velocity.Y, 0.0);
        const UCharacterMovementComponent* Movement = GetCharacterMovement();
        // The floor of 1 keeps a walk speed of 0 from dividing by zero in the ratio below.
        const float MaxWalk = FMath::Max(Movement ? Movement->MaxWalkSpeed : DefaultWalkSpeed, 1.f);
        const float SpeedRatio = FMath::Clamp(float(Ground.Size()) / MaxWalk, 0.f, 1.5f);
        FVector Lead = FVector::ZeroVector;
        if (cameraMaxLead >= 1e-4f)
        {
            // Looks ahead to where the hero will be after cameraLeadTime seconds, capped at
            // cameraMaxLead. A cap of almost 0 turns the lead off.
            Lead = Ground * cameraLeadTime;
            if (Lead.Size() > cameraMaxLead)
            {
                Lead = Lead.GetSafeNormal() * cameraMaxLead;
            }
        }
        const float Sharpness = cameraSharpnessIdle + (cameraSharpnessFast - cameraSharpnessIdle) * FMath::Min(SpeedRatio, 1.f);
        // Exponential easing, which for a still target does not depend on the frame rate: two
        // frames of half the length cover the same share as one whole frame. A sharpness of 8 over
        // 1/60 of a second closes about 12 percent of the gap.
        const float Catch = 1.f - FMath::Exp(-Sharpness * DeltaSeconds);
        cameraFocus += (Hero + Lead - cameraFocus) * Catch;
        const FVector Offset = cameraFocus - Hero;
        // A leash: however fast the hero moves, the focus stays within cameraMaxOffset of it. The
        // height is then pinned to the hero's, so there is no vertical lag.
        if (Offset.Size() > cameraMaxOffset)
        {
            cameraFocus = Hero + Offset.GetSafeNormal() * cameraMaxOffset;
        }
        cameraFocus.Z = Hero.Z;
    }
    cameraBoom->SetWorldLocation(cameraFocus);
}

void APlayerCharacter::ReadCameraConfig()
{
    const UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    const UFeedbackConfig* Config = Feedback ? Feedback->GetConfig() : nullptr;
    if (!Config)
    {
        return;
    }
    // The config overwrites the camera properties every frame, so edits to it show at once and
    // values set on the pawn count only when there is no config.
    cameraPitch = Config->gameplayCameraPitch;
    cameraDistance = Config->gameplayCameraDistance;
    cameraMaxDistance = Config->gameplayCameraMaxDistance;
    if (FMath::Abs(followCamera->GetFieldOfView() - Config->gameplayCameraFieldOfView) > 1e-8f)
    {
        followCamera->SetFieldOfView(Config->gameplayCameraFieldOfView);
    }
}

float APlayerCharacter::GetCrossingBreath() const
{
    const ACubeWorld* Cube = cubeTraversal ? cubeTraversal->GetCubeWorld() : nullptr;
    // Half a sine wave: as the rotation's progress goes from 0 to 0.5 to 1, this goes from 0 to 1
    // and back to 0. The crossing's zoom and tilt thus start and end without a jump.
    return Cube ? FMath::Sin(Cube->GetRotationProgress() * UE_PI) : 0.f;
}

void APlayerCharacter::UpdateReach(float DeltaSeconds)
{
    const float Target = ComputeReachArmLength();
    // Eases towards the target only from a positive length. Otherwise it takes the target at once,
    // as it also does with a speed of 0 or a gap under 1e-4. The clamp keeps a long frame from
    // overshooting: a speed of 3 over 0.5 seconds gives 1.5, cut to 1.
    if (currentArmLength > 0.f && cameraReachSpeed > 0.f && FMath::Square(Target - currentArmLength) >= 1e-8f)
    {
        currentArmLength += (Target - currentArmLength) * FMath::Clamp(cameraReachSpeed * DeltaSeconds, 0.f, 1.f);
    }
    else
    {
        currentArmLength = Target;
    }
}

float APlayerCharacter::ComputeReachArmLength() const
{
    if (!weaponComponent || !followCamera)
    {
        return cameraDistance;
    }
    float Reach = 0.f;
    for (const FWeaponSlot& Slot : weaponComponent->GetWeapons())
    {
        if (Slot.weapon)
        {
            // The widest weapon decides. The area comes from the slot's computed stats, so gains
            // in area during the run pull the camera back too.
            Reach = FMath::Max(Reach, WeaponReach(*Slot.weapon, weaponComponent->ComputeSlotStats(Slot).area));
        }
    }
    if (Reach <= 0.f)
    {
        return cameraDistance;
    }
    // Dividing by 360 instead of 180 gives half the field of view in radians. For 55 degrees the
    // tangent is about 0.52.
    const float Tangent = FMath::Max(FMath::Tan(followCamera->GetFieldOfView() * UE_PI / 360.f), MinFieldOfViewTangent);
    const float Spread = FMath::Max(FMath::Sin(FMath::DegreesToRadians(-cameraPitch)), 0.2f) * FMath::Max(followCamera->AspectRatio, 1.f);
    // Arm length at which the padded reach fits the view. A reach of 300 with margin 1.2 and slack
    // 50 gives 410. At a pitch of -60 and an aspect of 16:9 the spread is about 1.54, so the arm
    // needs about 410 * 1.54 / 0.52, or some 1213 units.
    const float Needed = (Reach * cameraReachMargin + cameraReachSlack) * Spread / Tangent;
    // The inner maximum keeps the upper bound from falling below the lower one when
    // cameraMaxDistance is set smaller than cameraDistance.
    return FMath::Clamp(Needed, cameraDistance, FMath::Max(cameraMaxDistance, cameraDistance));
}

void APlayerCharacter::BlendDeathAndVictory(float& armLength, float& pitch) const
{
    if (cameraBlend <= 0.f)
    {
        return;
    }
    // Plain blends from the normal view at 0 to the death view at 1. With a deathArmScale of 0.6
    // and a blend of 0.5, the arm shrinks to 0.8 of its length.
    armLength *= 1.f + (deathArmScale - 1.f) * cameraBlend;
    pitch += (deathCameraPitch - pitch) * cameraBlend;
    const FVector Hero = GetActorLocation();
    const FVector Shot = bHasVictoryFocus ? FVector(victoryFocus.X, victoryFocus.Y, Hero.Z) : Hero;
    // Moves the boom but leaves cameraFocus alone, so the normal follow goes on underneath and the
    // view returns to it smoothly as the blend falls. The victory point is taken at the hero's
    // height; without one the shot centres on the hero.
    cameraBoom->SetWorldLocation(cameraFocus + (Shot - cameraFocus) * cameraBlend);
}

void APlayerCharacter::SetVictoryCamera(float blend, FVector point)
{
    cameraBlend = FMath::Clamp(blend, 0.f, 1.f);
    victoryFocus = point;
    // A point within 1e-4 of zero on all three axes means there is no focus point, and the blend
    // then closes in on the hero.
    bHasVictoryFocus = FMath::Abs(point.X) > 1e-4 || FMath::Abs(point.Y) > 1e-4 || FMath::Abs(point.Z) > 1e-4;
}

void APlayerCharacter::SetDeathProgress(float blend, float grade)
{
    // The same blend field that SetVictoryCamera writes, so whichever of the two was called last
    // decides the camera.
    cameraBlend = FMath::Clamp(blend, 0.f, 1.f);
    deathGrade = FMath::Clamp(grade, 0.f, 1.f);
    if (!followCamera)
    {
        return;
    }
    FPostProcessSettings& Settings = followCamera->PostProcessSettings;
    const bool bGraded = deathGrade > 0.f;
    const double Grade = deathGrade;
    const double Saturation = 1.0 - Grade;
    const double Contrast = 1.0 + 0.15 * Grade;
    // At a grade of 0 the overrides are switched off, which hands colour and vignette back to the
    // scene's own settings. At 0.5 the saturation is 0.5, the contrast 1.075 and the vignette 0.7.
    Settings.bOverride_ColorSaturation = bGraded;
    Settings.ColorSaturation = FVector4(Saturation, Saturation, Saturation, 1.0);
    Settings.bOverride_ColorContrast = bGraded;
    Settings.ColorContrast = FVector4(Contrast, Contrast, Contrast, 1.0);
    Settings.bOverride_VignetteIntensity = bGraded;
    Settings.VignetteIntensity = float(0.4 + 0.6 * Grade);
    followCamera->SetPostProcessBlendWeight(1.f);
}

void APlayerCharacter::SetTutorialSpotlight(float amount, float minX, float minY, float maxX, float maxY)
{
    // Nothing is loaded until the spotlight is first wanted. A call with 0 after a positive amount
    // still gets through, because it has to clear the effect.
    if (amount <= 0.f && spotlightAmount <= 0.f)
    {
        return;
    }
    if (!spotlightMaterial)
    {
        UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, SpotlightMaterialPath, nullptr, LOAD_NoWarn);
        if (!Material)
        {
            spotlightAmount = 0.f;
            return;
        }
        spotlightMaterial = UMaterialInstanceDynamic::Create(Material, this);
        if (followCamera)
        {
            // Added once, when the material is created, with a weight of 0. The loop at the end
            // finds this entry again by its object and turns it on.
            followCamera->PostProcessSettings.AddBlendable(spotlightMaterial, 0.f);
        }
    }
    spotlightAmount = FMath::Clamp(amount, 0.f, 1.f);
    spotlightMaterial->SetScalarParameterValue(FName(TEXT("Amount")), spotlightAmount);
    spotlightMaterial->SetVectorParameterValue(FName(TEXT("RectMin")), FLinearColor(minX, minY, 0.f, 0.f));
    spotlightMaterial->SetVectorParameterValue(FName(TEXT("RectMax")), FLinearColor(maxX, maxY, 0.f, 0.f));
    if (followCamera)
    {
        for (FWeightedBlendable& Entry : followCamera->PostProcessSettings.WeightedBlendables.Array)
        {
            if (Entry.Object == spotlightMaterial)
            {
                // The weight is just a switch. The strength of the fade goes in through the Amount
                // parameter, and a weight of 0 takes the material out of the blend once the
                // spotlight is gone.
                Entry.Weight = spotlightAmount > 0.f ? 1.f : 0.f;
            }
        }
    }
}
