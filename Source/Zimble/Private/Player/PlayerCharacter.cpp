#include "Player/PlayerCharacter.h"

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
#include "Player/SpecialAbility.h"
#include "Player/SpecialAbilityComponent.h"
#include "Player/WalletComponent.h"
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

FVector Flatten(const FVector& v)
{
    const FVector flat(v.X, v.Y, 0.0);
    return flat.SizeSquared() < 1e-8 ? FVector::ZeroVector : flat.GetSafeNormal();
}
} // namespace

APlayerCharacter::APlayerCharacter(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
    PrimaryActorTick.bCanEverTick = true;
    bUseControllerRotationPitch = false;
    bUseControllerRotationYaw = false;
    bUseControllerRotationRoll = false;

    UCapsuleComponent* capsule = GetCapsuleComponent();

    cameraBoom = CreateDefaultSubobject<USpringArmComponent>(TEXT("CameraBoom"));
    cameraBoom->SetupAttachment(capsule);
    cameraBoom->SetUsingAbsoluteLocation(true);
    cameraBoom->SetUsingAbsoluteRotation(true);
    cameraBoom->SetRelativeRotation(FRotator(cameraPitch, 0.0, 0.0));
    cameraBoom->TargetArmLength = cameraDistance;
    cameraBoom->bDoCollisionTest = false;
    cameraBoom->bEnableCameraLag = false;

    followCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("FollowCamera"));
    followCamera->SetupAttachment(cameraBoom, USpringArmComponent::SocketName);
    followCamera->SetUsePawnControlRotation(false);
    followCamera->SetFieldOfView(55.f);

    heroMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("HeroMesh"));
    heroMesh->SetupAttachment(capsule);
    heroMesh->SetRelativeLocation(FVector(0.0, 0.0, capsule ? -capsule->GetUnscaledCapsuleHalfHeight() : 0.0));
    heroMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);

    cubeTraversal = CreateDefaultSubobject<UCubeTraversalComponent>(TEXT("CubeTraversal"));
    healthComponent = CreateDefaultSubobject<UHealthComponent>(TEXT("Health"));
    statsComponent = CreateDefaultSubobject<UPlayerStatsComponent>(TEXT("Stats"));
    dashComponent = CreateDefaultSubobject<UDashComponent>(TEXT("Dash"));
    specialAbilityComponent = CreateDefaultSubobject<USpecialAbilityComponent>(TEXT("SpecialAbility"));
    walletComponent = CreateDefaultSubobject<UWalletComponent>(TEXT("Wallet"));
    feedbackComponent = CreateDefaultSubobject<UPlayerFeedbackComponent>(TEXT("Feedback"));

    if (UCharacterMovementComponent* movement = GetCharacterMovement())
    {
        movement->bOrientRotationToMovement = true;
        movement->RotationRate = FRotator(0.0, 720.0, 0.0);
        movement->MaxWalkSpeed = 600.f;
        movement->BrakingDecelerationWalking = 4000.f;
    }
}

void APlayerCharacter::BeginPlay()
{
    // Before the components begin play, so they start with the hero's settings.
    ApplyCharacterData();
    Super::BeginPlay();

    if (cubeTraversal)
    {
        AddTickPrerequisiteComponent(cubeTraversal);
    }
    if (UCharacterMovementComponent* movement = GetCharacterMovement())
    {
        AddTickPrerequisiteComponent(movement);
    }
    if (statsComponent)
    {
        statsComponent->OnStatsChanged.AddUObject(this, &APlayerCharacter::ApplyStats);
    }
    if (healthComponent)
    {
        healthComponent->onDeath.AddUniqueDynamic(this, &APlayerCharacter::HandleDeath);
    }

    if (characterData && statsComponent)
    {
        for (const FCharacterStatBonus& bonus : characterData->statBonuses)
        {
            const int32 index = int32(bonus.stat);
            if (index < 0 || index >= NumPlayerStats)
            {
                continue;
            }
            if (IsMultiplicative(bonus.mode))
            {
                statsComponent->multiplicativeModifiers[index] += bonus.value;
            }
            else
            {
                statsComponent->additiveModifiers[index] += bonus.value;
            }
            statsComponent->RecalculateStats();
        }
    }

    if (UPiggyBankSubsystem* PiggyBank = UPiggyBankSubsystem::Get(this))
    {
        PiggyBank->ApplyUpgrades(this);
    }

    ApplyStats();

    if (heroMesh)
    {
        heroMesh->SetRenderCustomDepth(true);
        heroMesh->SetCustomDepthStencilValue(1);
    }
    if (UMaterialInterface* outline = LoadObject<UMaterialInterface>(nullptr, OutlineMaterialPath, nullptr, LOAD_NoWarn))
    {
        if (followCamera)
        {
            followCamera->PostProcessSettings.AddBlendable(outline, 1.f);
        }
    }
}

void APlayerCharacter::ApplyCharacterData()
{
    // The run game mode's selected hero replaces characterData here once that game mode exists.
    if (!characterData)
    {
        return;
    }
    if (characterData->heroMesh && heroMesh)
    {
        heroMesh->SetStaticMesh(characterData->heroMesh);
    }
    // The starting weapon is handed over here once the weapon component exists.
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
    if (UCharacterMovementComponent* movement = GetCharacterMovement())
    {
        movement->MaxWalkSpeed = statsComponent->GetStat(EPlayerStat::MoveSpeed);
    }
    if (!healthComponent)
    {
        return;
    }
    const float newMax = FMath::Max(statsComponent->GetStat(EPlayerStat::MaxHealth), 1.f);
    const float oldMax = healthComponent->maxHealth;
    if (FMath::Abs(newMax - oldMax) > 1e-8f)
    {
        if (!healthComponent->IsDead())
        {
            healthComponent->health = newMax * (oldMax > 0.f ? healthComponent->health / oldMax : 0.f);
        }
        healthComponent->maxHealth = newMax;
        healthComponent->onHealthChanged.Broadcast(healthComponent->health, healthComponent->maxHealth);
    }
    healthComponent->armor = statsComponent->GetStat(EPlayerStat::Armor);
    healthComponent->regenerationPerSecond = statsComponent->GetStat(EPlayerStat::HealthRegen);
}

void APlayerCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    Super::SetupPlayerInputComponent(PlayerInputComponent);
    UEnhancedInputComponent* input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
    if (!input)
    {
        return;
    }
    if (moveAction)
    {
        input->BindAction(moveAction, ETriggerEvent::Triggered, this, &APlayerCharacter::Move);
    }
    if (aimAction)
    {
        input->BindAction(aimAction, ETriggerEvent::Triggered, this, &APlayerCharacter::Aim);
        input->BindAction(aimAction, ETriggerEvent::Completed, this, &APlayerCharacter::StopAim);
    }
    if (dashAction)
    {
        input->BindAction(dashAction, ETriggerEvent::Started, this, &APlayerCharacter::Dash);
    }
    if (specialAction)
    {
        input->BindAction(specialAction, ETriggerEvent::Started, this, &APlayerCharacter::HandleSpecialInput);
    }
    if (ultimateAction)
    {
        input->BindAction(ultimateAction, ETriggerEvent::Started, this, &APlayerCharacter::HandleUltimateInput);
    }

    // Stand-in until the in-run controller installs the player's mapping contexts: a player with
    // none gets the default one, so the hero can be played (and driven headless) on its own.
    APlayerController* controller = GetController<APlayerController>();
    ULocalPlayer* player = controller ? controller->GetLocalPlayer() : nullptr;
    UEnhancedInputLocalPlayerSubsystem* subsystem = player ? player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    UInputMappingContext* context = LoadObject<UInputMappingContext>(nullptr, DefaultMappingContextPath, nullptr, LOAD_NoWarn);
    if (subsystem && context && !subsystem->HasMappingContext(context))
    {
        subsystem->AddMappingContext(context, 0);
    }
}

void APlayerCharacter::Move(const FInputActionValue& Value)
{
    const FVector2D axis = Value.Get<FVector2D>();
    const double yaw = cameraBoom ? cameraBoom->GetComponentRotation().Yaw : 0.0;
    const FRotator yawRotation(0.0, yaw, 0.0);
    const FQuat q = yawRotation.Quaternion();
    AddMovementInput(q.GetAxisX(), float(axis.Y));
    AddMovementInput(q.GetAxisY(), float(axis.X));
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
    if (aimInput.SizeSquared() > 0.0625)
    {
        const FQuat q = cameraBoom ? cameraBoom->GetComponentQuat() : FQuat::Identity;
        return Flatten(q.GetAxisY() * aimInput.X + q.GetAxisX() * aimInput.Y);
    }
    if (APlayerController* controller = GetController<APlayerController>())
    {
        FVector origin, direction;
        if (controller->DeprojectMousePositionToWorld(origin, direction) && FMath::Abs(direction.Z) > 1e-8)
        {
            const FVector pawn = GetActorLocation();
            const double t = (pawn.Z - origin.Z) / direction.Z;
            if (t > 0.0)
            {
                const FVector hit = origin + direction * t;
                const FVector toHit = Flatten(hit - pawn);
                if (!toHit.IsNearlyZero(1e-4))
                {
                    return toHit;
                }
            }
        }
    }
    USceneComponent* root = GetRootComponent();
    return Flatten(root ? root->GetForwardVector() : FVector(1.0, 0.0, 0.0));
}

void APlayerCharacter::Dash()
{
    if (!dashComponent)
    {
        return;
    }
    UCharacterMovementComponent* movement = GetCharacterMovement();
    FVector direction = movement ? Flatten(movement->GetCurrentAcceleration()) : FVector::ZeroVector;
    if (direction.IsNearlyZero(1e-4))
    {
        direction = GetAimDirection();
    }
    dashComponent->TryDash(direction);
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
    if (UCharacterMovementComponent* movement = GetCharacterMovement())
    {
        movement->StopMovementImmediately();
        movement->DisableMovement();
    }
    // The weapon component stops ticking here once it exists.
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
    const FVector L = GetActorLocation();
    bool bCrossing = false;
    if (cubeTraversal)
    {
        cameraFocus += cubeTraversal->pendingCameraShift;
        cubeTraversal->pendingCameraShift = FVector::ZeroVector;
        bCrossing = cubeTraversal->IsTraversing();
    }

    if (!bCameraFocusReady)
    {
        cameraFocus = L;
        bCameraFocusReady = true;
    }
    else
    {
        const FVector v = GetVelocity();
        const UCharacterMovementComponent* movement = GetCharacterMovement();
        const float maxWalk = FMath::Max(movement ? movement->MaxWalkSpeed : 600.f, 1.f);
        const float s = FMath::Clamp(float(FVector(v.X, v.Y, 0.0).Size()) / maxWalk, 0.f, 1.5f);
        FVector lead = FVector::ZeroVector;
        if (cameraMaxLead >= 1e-4f)
        {
            lead = FVector(v.X, v.Y, 0.0) * cameraLeadTime;
            if (lead.Size() > cameraMaxLead)
            {
                lead = lead.GetSafeNormal() * cameraMaxLead;
            }
        }
        const float sharpness = cameraSharpnessIdle + (cameraSharpnessFast - cameraSharpnessIdle) * FMath::Min(s, 1.f);
        const float a = 1.f - FMath::Exp(-sharpness * DeltaSeconds);
        cameraFocus += (L + lead - cameraFocus) * a;
        const FVector offset = cameraFocus - L;
        if (offset.Size() > cameraMaxOffset)
        {
            cameraFocus = L + offset.GetSafeNormal() * cameraMaxOffset;
        }
        cameraFocus.Z = L.Z;
    }
    cameraBoom->SetWorldLocation(cameraFocus);

    if (UFeedbackSubsystem* feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld()))
    {
        if (const UFeedbackConfig* config = feedback->GetConfig())
        {
            cameraPitch = config->gameplayCameraPitch;
            cameraDistance = config->gameplayCameraDistance;
            cameraMaxDistance = config->gameplayCameraMaxDistance;
            if (FMath::Abs(followCamera->GetFieldOfView() - config->gameplayCameraFieldOfView) > 1e-8f)
            {
                followCamera->SetFieldOfView(config->gameplayCameraFieldOfView);
            }
        }
    }

    // The feedback subsystem's shake and camera moments join here once it offers them.
    FVector shakeOffset = FVector::ZeroVector;
    float shakeRoll = 0.f;
    float zoom = 0.f;
    float pitchOffset = 0.f;
    float momentRoll = 0.f;

    if (bCrossing)
    {
        const ACubeWorld* cube = cubeTraversal->GetCubeWorld();
        const float c = cube ? FMath::Sin(cube->GetRotationProgress() * UE_PI) : 0.f;
        zoom += c * crossingZoomOut;
        pitchOffset += c * crossingTilt;
    }

    // The widest weapon reach pulls the arm back here once the weapon component exists; a zero
    // field of view must not divide by zero there.
    float target = cameraDistance;
    if (currentArmLength > 0.f && cameraReachSpeed > 0.f && FMath::Square(target - currentArmLength) >= 1e-8f)
    {
        target = currentArmLength + (target - currentArmLength) * FMath::Clamp(cameraReachSpeed * DeltaSeconds, 0.f, 1.f);
    }
    currentArmLength = target;

    const UJolletUserSettings* settings = UJolletUserSettings::Get();
    float armLength = (1.f + zoom) * currentArmLength * (settings && settings->bWideView ? 1.22f : 1.f);
    float pitch = cameraPitch + pitchOffset;

    if (cameraBlend > 0.f)
    {
        armLength *= 1.f + (deathArmScale - 1.f) * cameraBlend;
        pitch += (deathCameraPitch - pitch) * cameraBlend;
        const FVector P = bHasVictoryFocus ? FVector(victoryFocus.X, victoryFocus.Y, L.Z) : L;
        cameraBoom->SetWorldLocation(cameraFocus + (P - cameraFocus) * cameraBlend);
    }

    cameraBoom->TargetArmLength = armLength;
    cameraBoom->SetWorldRotation(FRotator(pitch, 0.0, 0.0));
    followCamera->SetRelativeLocation(shakeOffset);
    followCamera->SetRelativeRotation(FRotator(0.0, 0.0, momentRoll + shakeRoll));
}

void APlayerCharacter::SetVictoryCamera(float blend, FVector point)
{
    cameraBlend = FMath::Clamp(blend, 0.f, 1.f);
    victoryFocus = point;
    bHasVictoryFocus = FMath::Abs(point.X) > 1e-4 || FMath::Abs(point.Y) > 1e-4 || FMath::Abs(point.Z) > 1e-4;
}

void APlayerCharacter::SetDeathProgress(float blend, float grade)
{
    cameraBlend = FMath::Clamp(blend, 0.f, 1.f);
    deathGrade = FMath::Clamp(grade, 0.f, 1.f);
    if (!followCamera)
    {
        return;
    }
    FPostProcessSettings& pp = followCamera->PostProcessSettings;
    const bool bGraded = deathGrade > 0.f;
    const double g = deathGrade;
    pp.bOverride_ColorSaturation = bGraded;
    pp.ColorSaturation = FVector4(1.0 - g, 1.0 - g, 1.0 - g, 1.0);
    pp.bOverride_ColorContrast = bGraded;
    pp.ColorContrast = FVector4(1.0 + 0.15 * g, 1.0 + 0.15 * g, 1.0 + 0.15 * g, 1.0);
    pp.bOverride_VignetteIntensity = bGraded;
    pp.VignetteIntensity = float(0.4 + 0.6 * g);
    followCamera->SetPostProcessBlendWeight(1.f);
}

void APlayerCharacter::SetTutorialSpotlight(float amount, float minX, float minY, float maxX, float maxY)
{
    if (amount <= 0.f && spotlightAmount <= 0.f)
    {
        return;
    }
    if (!spotlightMaterial)
    {
        UMaterialInterface* material = LoadObject<UMaterialInterface>(nullptr, SpotlightMaterialPath, nullptr, LOAD_NoWarn);
        if (!material)
        {
            spotlightAmount = 0.f;
            return;
        }
        spotlightMaterial = UMaterialInstanceDynamic::Create(material, this);
        if (followCamera)
        {
            followCamera->PostProcessSettings.AddBlendable(spotlightMaterial, 0.f);
        }
    }
    spotlightAmount = FMath::Clamp(amount, 0.f, 1.f);
    spotlightMaterial->SetScalarParameterValue(FName(TEXT("Amount")), spotlightAmount);
    spotlightMaterial->SetVectorParameterValue(FName(TEXT("RectMin")), FLinearColor(minX, minY, 0.f, 0.f));
    spotlightMaterial->SetVectorParameterValue(FName(TEXT("RectMax")), FLinearColor(maxX, maxY, 0.f, 0.f));
    if (followCamera)
    {
        for (FWeightedBlendable& entry : followCamera->PostProcessSettings.WeightedBlendables.Array)
        {
            if (entry.Object == spotlightMaterial)
            {
                entry.Weight = spotlightAmount > 0.f ? 1.f : 0.f;
            }
        }
    }
}
