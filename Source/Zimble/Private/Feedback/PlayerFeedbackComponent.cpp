/*
 * Turns what happens to the player into visual effects, sounds, camera moments and run statistics,
 * and animates the hero mesh. BeginPlay caches the services, binds to the owner's components and
 * builds a pool of hidden ghost meshes; EndPlay unbinds. Each tick reads the dash state, moves the
 * ghosts and the skid, and then composes the mesh pose from them and the velocity. A dash leaves
 * ghosts behind that wait until it ends and then fly back to the player's feet. Handlers that do
 * both record statistics before they check for the feedback service, so the numbers do not depend
 * on it.
 */
#include "Feedback/PlayerFeedbackComponent.h"

#include "Enemies/ItemComponent.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"
#include "Player/HealthComponent.h"
#include "Player/ProgressionComponent.h"
#include "Player/SpecialAbilityComponent.h"
#include "Player/WalletComponent.h"
#include "Progression/RunStatsSubsystem.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Shared/CosmeticComponent.h"
#include "Shared/Easing.h"

#include <cfloat>

ZE_BEGIN_REFLECT(UPlayerFeedbackComponent, nullptr, CLASS_None)
ZE_PROPERTY(accentColor)
ZE_PROPERTY(afterimageCount)
ZE_PROPERTY(afterimageInterval)
ZE_PROPERTY(afterimageMaterial)
ZE_PROPERTY(ghostHoldTime)
ZE_PROPERTY(ghostStagger)
ZE_PROPERTY(ghostCatchUpDuration)
ZE_PROPERTY(ghostHueStep)
ZE_PROPERTY(skidLeanAngle)
ZE_PROPERTY(skidDuration)
ZE_PROPERTY(dustInterval)
ZE_PROPERTY(afterimageMeshes)
ZE_PROPERTY(afterimageMaterials)
ZE_PROPERTY(heroMeshComponent)
ZE_PROPERTY(activeDashTrail)
ZE_PROPERTY(feedback)
ZE_PROPERTY(runStats)
ZE_PROPERTY(health)
ZE_PROPERTY(dash)
ZE_FUNCTION(SetAccentColor)
ZE_FUNCTION(GetAccentColor)
ZE_END_REFLECT()

#define LOCTEXT_NAMESPACE "ZimblePlayerFeedback"

namespace
{
const FLinearColor GoldenColour(1.f, 0.82f, 0.25f, 1.f);
const FLinearColor DustColour(0.92f, 0.9f, 0.86f, 1.f);
const FLinearColor ShieldColour(0.35f, 0.75f, 1.f, 1.f);
const FLinearColor HurtColour(1.f, 0.25f, 0.25f, 1.f);
const FLinearColor HealColour(0.35f, 1.f, 0.5f, 1.f);
const FLinearColor SkidShardColour(0.55f, 0.45f, 0.3f, 1.f);
const FLinearColor GiftColour(1.f, 0.37f, 0.64f, 1.f);
const FLinearColor LevelRingColour(1.f, 0.85f, 0.3f, 1.f);
const FLinearColor LevelSparkleColour(1.f, 0.9f, 0.4f, 1.f);
// Alpha 0 asks the burst for palette colours.
const FLinearColor PaletteColours(1.f, 1.f, 1.f, 0.f);

const FName TintParameter(TEXT("Tint"));
const FName OpacityParameter(TEXT("Opacity"));

// Used for an owner that has no character capsule to measure.
constexpr float DefaultFeetOffset = 90.f;
// Longer steps are teleports, not walking.
constexpr double MaxCountedStep = 2000.0;
// Past this a ghost that never flew back is dropped without the arrival ring.
constexpr float GhostLifetime = 1.5f;
constexpr float RunDustSpeed = 250.f;
constexpr float DefaultMaxSpeed = 600.f;
constexpr float TwoPi = 2.f * UE_PI;

// Progress through a span; a span of 0 or less is over at once.
float SpanProgress(float Elapsed, float Span)
{
    // The test also keeps a zero span from being divided by.
    return Span > 0.f ? FMath::Clamp(Elapsed / Span, 0.f, 1.f) : 1.f;
}

FVector Above(const FVector& Location, double Height)
{
    return Location + FVector(0.0, 0.0, Height);
}
} // namespace

UPlayerFeedbackComponent::UPlayerFeedbackComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

// A character's location is the centre of its capsule, so the feet lie one half-height below it.
// Without an owner the result is the world origin.
FVector UPlayerFeedbackComponent::GetFeetLocation() const
{
    const AActor* Owner = GetOwner();
    if (!Owner)
    {
        return FVector::ZeroVector;
    }
    const ACharacter* Character = Cast<ACharacter>(Owner);
    const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
    const double Offset = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : DefaultFeetOffset;
    return Owner->GetActorLocation() - FVector(0.0, 0.0, Offset);
}

// ---------------------------------------------------------------------------------------------
// Begin and end of play

void UPlayerFeedbackComponent::BeginPlay()
{
    Super::BeginPlay();
    // The order matters: the level read and BindSources use the cached pointers, and CreateGhosts
    // copies the mesh that FindHeroMesh finds.
    CacheServices();
    if (const AActor* Owner = GetOwner())
    {
        // Without this the first tick would measure a step from the stored default instead of from
        // where the player starts.
        lastOwnerLocation = Owner->GetActorLocation();
    }
    // Taking the current level here keeps the first tick from celebrating a level the player
    // already had.
    lastLevel = progression ? progression->GetLevel() : 1;
    BindSources();
    FindHeroMesh();
    CreateGhosts();
}

// Any of these may stay null, for example when the owner lacks a component; the code that uses
// them checks first.
void UPlayerFeedbackComponent::CacheServices()
{
    UWorld* World = GetWorld();
    feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(World);
    runStats = UWorld::GetSubsystem<URunStatsSubsystem>(World);
    const AActor* Owner = GetOwner();
    health = Owner ? Owner->FindComponentByClass<UHealthComponent>() : nullptr;
    dash = Owner ? Owner->FindComponentByClass<UDashComponent>() : nullptr;
    progression = Owner ? Owner->FindComponentByClass<UProgressionComponent>() : nullptr;
}

// Every source is optional. A binding added here needs its counterpart in UnbindSources.
void UPlayerFeedbackComponent::BindSources()
{
    if (health)
    {
        health->OnDamageTaken.AddUObject(this, &UPlayerFeedbackComponent::HandlePlayerDamaged);
        health->OnHealed.AddUObject(this, &UPlayerFeedbackComponent::HandleHealed);
        health->OnShieldChanged.AddUObject(this, &UPlayerFeedbackComponent::HandleSegmentsChanged);
    }
    if (dash)
    {
        dash->OnDashed.AddUObject(this, &UPlayerFeedbackComponent::HandleDashed);
    }
    const AActor* Owner = GetOwner();
    if (USpecialAbilityComponent* Special = Owner ? Owner->FindComponentByClass<USpecialAbilityComponent>() : nullptr)
    {
        Special->OnAbilityActivated.AddUObject(this, &UPlayerFeedbackComponent::HandleSpecialActivated);
    }
    if (UWalletComponent* Wallet = Owner ? Owner->FindComponentByClass<UWalletComponent>() : nullptr)
    {
        Wallet->OnCoinsChanged.AddUObject(this, &UPlayerFeedbackComponent::HandleCoinsAdded);
    }
    if (UItemComponent* Items = Owner ? Owner->FindComponentByClass<UItemComponent>() : nullptr)
    {
        Items->OnItemAdded.AddUObject(this, &UPlayerFeedbackComponent::HandleItemAdded);
    }
    if (UPickupSubsystem* Pickups = UWorld::GetSubsystem<UPickupSubsystem>(GetWorld()))
    {
        Pickups->OnExperienceCollected.AddUObject(this, &UPlayerFeedbackComponent::HandleExperienceCollected);
    }
}

// Takes the owner's first static mesh component that has a mesh assigned, and remembers its pose
// as the base for the animation.
void UPlayerFeedbackComponent::FindHeroMesh()
{
    heroMeshComponent = nullptr;
    const AActor* Owner = GetOwner();
    if (!Owner)
    {
        return;
    }
    TArray<UStaticMeshComponent*> Meshes;
    Owner->GetComponents(Meshes);
    for (UStaticMeshComponent* Mesh : Meshes)
    {
        // Ghosts are static meshes on the same owner, so they must not be taken for the hero.
        if (Mesh && Mesh->GetStaticMesh() && !afterimageMeshes.Contains(Mesh))
        {
            heroMeshComponent = Mesh;
            break;
        }
    }
    if (heroMeshComponent)
    {
        // UpdateEffects builds each pose from these values instead of from the last pose, so
        // offsets do not pile up over time.
        baseLocation = heroMeshComponent->GetRelativeLocation();
        baseRotation = heroMeshComponent->GetRelativeRotation().Quaternion();
        baseScale = heroMeshComponent->GetRelativeScale3D();
    }
}

// Builds the pool once, hidden, so that a dash reuses meshes instead of creating them.
void UPlayerFeedbackComponent::CreateGhosts()
{
    if (!heroMeshComponent)
    {
        return;
    }
    for (int32 Slot = 0; Slot < afterimageCount; ++Slot)
    {
        UStaticMeshComponent* Ghost = CreateCosmeticMesh(GetOwner(), heroMeshComponent->GetStaticMesh(), false);
        if (!Ghost)
        {
            // Stopping at the first failure keeps the arrays dense, so one slot number fits
            // meshes, materials and ghosts.
            break;
        }
        if (afterimageMaterial)
        {
            // One instance per ghost, shared by all its material elements, lets ghosts differ in
            // tint and opacity.
            UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(afterimageMaterial, this);
            for (int32 Element = 0; Element < FMath::Max(Ghost->GetNumMaterials(), 1); ++Element)
            {
                Ghost->SetMaterial(Element, Material);
            }
            afterimageMaterials.Add(Material);
        }
        Ghost->SetVisibility(false);
        afterimageMeshes.Add(Ghost);
    }
    // The ghost states match the meshes that were really created, which may be fewer than
    // afterimageCount.
    ghosts.SetNum(afterimageMeshes.Num());
}

void UPlayerFeedbackComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    UnbindSources();
    Super::EndPlay(EndPlayReason);
}

// Mirrors BindSources. The special, wallet and item components and the pickup subsystem are not
// cached, so they are looked up again.
void UPlayerFeedbackComponent::UnbindSources()
{
    if (health)
    {
        health->OnDamageTaken.RemoveAll(this);
        health->OnHealed.RemoveAll(this);
        health->OnShieldChanged.RemoveAll(this);
    }
    if (dash)
    {
        dash->OnDashed.RemoveAll(this);
    }
    const AActor* Owner = GetOwner();
    if (USpecialAbilityComponent* Special = Owner ? Owner->FindComponentByClass<USpecialAbilityComponent>() : nullptr)
    {
        Special->OnAbilityActivated.RemoveAll(this);
    }
    if (UWalletComponent* Wallet = Owner ? Owner->FindComponentByClass<UWalletComponent>() : nullptr)
    {
        Wallet->OnCoinsChanged.RemoveAll(this);
    }
    if (UItemComponent* Items = Owner ? Owner->FindComponentByClass<UItemComponent>() : nullptr)
    {
        Items->OnItemAdded.RemoveAll(this);
    }
    if (UPickupSubsystem* Pickups = UWorld::GetSubsystem<UPickupSubsystem>(GetWorld()))
    {
        Pickups->OnExperienceCollected.RemoveAll(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Tick

void UPlayerFeedbackComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    RecordDistanceMoved();
    // Before UpdateFade, so that ghosts released by a dash that has just ended start counting
    // their hold in this same tick.
    const bool bDashing = UpdateDashState(DeltaTime);
    UpdateFade(DeltaTime);
    // Before UpdateEffects, which adds the fresh skid lean to the pose.
    UpdateSkid(DeltaTime);
    // These stay at 0 and false for an owner that is not a character, which then gets no pose and
    // no dust.
    float Speed = 0.f;
    bool bGrounded = false;
    if (const ACharacter* Character = Cast<ACharacter>(GetOwner()))
    {
        const FVector Velocity = Character->GetVelocity();
        Speed = float(FVector(Velocity.X, Velocity.Y, 0.0).Size());
        const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        bGrounded = Movement && Movement->IsMovingOnGround();
        UpdateEffects(DeltaTime, Velocity, bGrounded, bDashing);
    }
    UpdateRunDust(DeltaTime, Speed, bGrounded);
    if (progression)
    {
        // The level is polled, so a change shows up on the next tick of this component.
        UpdateLevel(progression->GetLevel());
    }
}

void UPlayerFeedbackComponent::RecordDistanceMoved()
{
    const AActor* Owner = GetOwner();
    if (!Owner)
    {
        return;
    }
    const FVector Location = Owner->GetActorLocation();
    // Height is left out, so jumps and falls add nothing to the distance.
    const double Step = FVector(Location.X - lastOwnerLocation.X, Location.Y - lastOwnerLocation.Y, 0.0).Size();
    if (runStats && Step < MaxCountedStep)
    {
        runStats->RecordDistance(float(Step));
    }
    // Updated even when the step was not counted: after a jump of 5000 units the next tick
    // measures from the new place.
    lastOwnerLocation = Location;
}

// Drops ghosts at intervals while the dash runs, and turns its end into a single HandleDashEnded
// call by comparing with the previous tick.
bool UPlayerFeedbackComponent::UpdateDashState(float DeltaTime)
{
    if (!dash || !dash->IsDashing())
    {
        if (bWasDashing)
        {
            HandleDashEnded();
        }
        bWasDashing = false;
        return false;
    }
    ghostSpawnTimer -= DeltaTime;
    if (ghostSpawnTimer <= 0.f)
    {
        // Restarted, not carried over: at 60 frames a second a ghost comes every third frame.
        ghostSpawnTimer = afterimageInterval;
        SpawnAfterimage();
    }
    bWasDashing = true;
    return true;
}

// Takes each active ghost through its stages: it holds its place while fading, flies to the feet,
// and is hidden on arrival or when it grows too old.
void UPlayerFeedbackComponent::UpdateFade(float DeltaTime)
{
    const FVector Feet = GetFeetLocation();
    bool bArrived = false;
    bool bPending = false;
    for (int32 Slot = 0; Slot < ghosts.Num(); ++Slot)
    {
        FAfterimageGhost& Ghost = ghosts[Slot];
        if (!Ghost.bActive)
        {
            continue;
        }
        Ghost.age += DeltaTime;
        if (!Ghost.bCatchingUp)
        {
            // During the dash the hold is FLT_MAX, so this cannot run out; HandleDashEnded puts in
            // the real time.
            Ghost.holdRemaining -= DeltaTime;
            if (Ghost.holdRemaining <= 0.f)
            {
                Ghost.bCatchingUp = true;
                Ghost.catchUpElapsed = 0.f;
            }
            else
            {
                // Fades by 0.6 a second from 0.55 and stays at 0.25 from an age of 0.5 s.
                SetGhostOpacity(Slot, FMath::Max(0.55f - 0.6f * Ghost.age, 0.25f));
            }
        }
        // A separate test, not an else, so a ghost whose hold has just run out starts flying in
        // the same tick.
        if (Ghost.bCatchingUp)
        {
            Ghost.catchUpElapsed += DeltaTime;
            const float C = SpanProgress(Ghost.catchUpElapsed, ghostCatchUpDuration);
            // The square gives a slow start: halfway through the time the ghost has covered a
            // quarter of the way.
            const float C2 = C * C;
            UStaticMeshComponent* Mesh = afterimageMeshes[Slot];
            if (Mesh)
            {
                // The target is where the feet are now, so the ghost still meets a player who
                // keeps moving.
                Mesh->SetWorldLocation(Ghost.location + (Feet - Ghost.location) * C2);
                Mesh->SetWorldScale3D(FVector(1.f - 0.25f * C2));
            }
            // Runs from 0.6 down to 0.24 on arrival; halfway through the time it is 0.51.
            SetGhostOpacity(Slot, 0.6f - 0.36f * C2);
            if (C >= 1.f)
            {
                HideGhost(Slot);
                bArrived = true;
                // Skips the check below, so an arrived ghost does not count as pending.
                continue;
            }
        }
        if (Ghost.age > GhostLifetime)
        {
            HideGhost(Slot);
        }
        else
        {
            bPending = true;
        }
    }
    // The ring marks the last arrival: it plays in a tick where a ghost arrived and no other is
    // still under way.
    if (bArrived && !bPending && feedback)
    {
        feedback->Ring(Feet, GoldenColour, 30.f, 160.f, 0.25f, 0.8f);
        feedback->Burst(Above(Feet, 90.0), EBurstStyle::Sparkle, GoldenColour, 10, 1.2f);
    }
}

void UPlayerFeedbackComponent::UpdateSkid(float DeltaTime)
{
    // A negative timer means no skid is running; HandleDashEnded starts one by setting it to 0.
    if (skidTimer < 0.f || !heroMeshComponent)
    {
        return;
    }
    skidTimer += DeltaTime;
    const float K = SpanProgress(skidTimer, skidDuration);
    // Half a sine wave, so the lean starts and ends at 0. Halfway through it is 0.85 of
    // skidLeanAngle.
    skidLean = FMath::Sin(UE_PI * K) * (1.f - 0.3f * K) * skidLeanAngle;
    if (K >= 1.f)
    {
        skidLean = 0.f;
        skidTimer = -1.f;
    }
}

// Poses the hero mesh by layering run bob, lean into the movement, skid lean, squash and stretch,
// and idle breathing over the base pose. runAmount blends between breathing at 0 and running at 1.
void UPlayerFeedbackComponent::UpdateEffects(float DeltaTime, const FVector& velocity, bool bGrounded, bool bDashing)
{
    if (!heroMeshComponent || DeltaTime <= 0.f)
    {
        return;
    }
    const ACharacter* Character = Cast<ACharacter>(GetOwner());
    const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
    // At least 1, because the speed is divided by it here and in the lean targets below.
    const float MaxSpeed = Movement ? FMath::Max(Movement->MaxWalkSpeed, 1.f) : DefaultMaxSpeed;
    const float Fraction = FMath::Clamp(float(FVector(velocity.X, velocity.Y, 0.0).Size()) / MaxSpeed, 0.f, 1.f);

    // Dashing, being in the air or moving at 5 percent of full speed or less eases the run motion
    // out instead of cutting it.
    const float RunTarget = bGrounded && !bDashing && Fraction > 0.05f ? Fraction : 0.f;
    EaseTowardSnapping(runAmount, RunTarget, 10.f * DeltaTime);

    // 2.3 strides a second at full speed.
    stridePhase = runAmount > 0.01f ? FMath::Fmod(stridePhase + (0.45f * Fraction + 0.55f) * TwoPi * 2.3f * DeltaTime, TwoPi) : 0.f;
    // Advances while running too; the breathing is hidden then by its weight of 1 - runAmount, so
    // it comes back without a jump.
    idlePhase = FMath::Fmod(idlePhase + TwoPi * 0.45f * DeltaTime, TwoPi);

    // In the owner's own frame X is forward and Y sideways, so the lean follows the movement
    // relative to where the player faces.
    const FVector Local = GetOwner()->GetActorQuat().UnrotateVector(velocity);
    // Negative pitch tips the mesh forward: 9 degrees at full speed, 12.6 in a dash. Moving
    // backwards tips it the other way.
    const float PitchTarget = FMath::Clamp(float(Local.X) / MaxSpeed, -1.f, 1.f) * (bDashing ? -12.6f : -9.f);
    const float RollTarget = FMath::Clamp(float(Local.Y) / MaxSpeed, -1.f, 1.f) * (bDashing ? 8.4f : 6.f);
    EaseTowardSnapping(pitchLean, PitchTarget, 8.f * DeltaTime);
    EaseTowardSnapping(rollLean, RollTarget, 8.f * DeltaTime);

    const float Stride = FMath::Sin(stridePhase);
    // The absolute value gives two bobs per stride, while the signed Stride sways the roll once
    // from side to side.
    const float Bob = FMath::Abs(Stride);
    const FRotator Offset(pitchLean + skidLean, 0.f, Stride * 5.f * runAmount + rollLean);
    // The offset turns the mesh in the owner's frame, over whatever base rotation it was given.
    heroMeshComponent->SetRelativeLocationAndRotation(baseLocation + FVector(0.0, 0.0, Bob * runAmount * 9.f),
                                                      Offset.Quaternion() * baseRotation);

    // The fourth power keeps the squash close to the low point of the bob: in a full run it is
    // 0.09 at Bob 0 but under 0.006 at Bob 0.5.
    const float Squash = FMath::Pow(1.f - Bob, 4.f) * 0.09f * runAmount;
    const float Stretch = Bob * 0.035f * runAmount;
    const float Breath = FMath::Sin(idlePhase) * 0.022f * (1.f - runAmount);
    // Width moves against height, which roughly keeps the volume: in a full run at Bob 0 the mesh
    // is 1.045 wide and 0.91 tall.
    const float Wide = 1.f + 0.5f * Squash - 0.5f * Stretch - 0.4f * Breath;
    const float Tall = 1.f - Squash + Stretch + Breath;
    heroMeshComponent->SetRelativeScale3D(baseScale * FVector(Wide, Wide, Tall));
}

void UPlayerFeedbackComponent::UpdateRunDust(float DeltaTime, float speed, bool bGrounded)
{
    // The timer pauses while the player is slow or in the air, and goes on from where it stood.
    if (!feedback || speed <= RunDustSpeed || !bGrounded)
    {
        return;
    }
    dustTimer -= DeltaTime;
    if (dustTimer <= 0.f)
    {
        dustTimer = dustInterval;
        feedback->Burst(Above(GetFeetLocation(), 8.0), EBurstStyle::Puff, DustColour, 1, 0.6f);
    }
}

void UPlayerFeedbackComponent::UpdateLevel(int32 level)
{
    // Any change counts, and a gain of several levels at once is shown as one, with the final
    // number.
    if (level == lastLevel)
    {
        return;
    }
    lastLevel = level;
    if (runStats)
    {
        runStats->RecordLevel(level);
    }
    if (!feedback)
    {
        return;
    }
    const FVector Feet = GetFeetLocation();
    feedback->Ring(Feet, LevelRingColour, 40.f, 600.f, 0.6f, 0.9f);
    feedback->Burst(Above(Feet, 120.0), EBurstStyle::Confetti, PaletteColours, 50, 1.2f);
    feedback->Burst(Above(Feet, 100.0), EBurstStyle::Sparkle, LevelSparkleColour, 20, 2.f);
    feedback->ShowText(Above(Feet, 260.0), FText::Format(LOCTEXT("LevelUp", "NIVEAU {0} !"), FText::AsNumber(level)),
                       EFeedbackTextStyle::Shout);
    feedback->CameraMoment(-0.12f, -3.f, 0.f, 0.6f);
}

// ---------------------------------------------------------------------------------------------
// Dash and afterimages

void UPlayerFeedbackComponent::HandleDashed(const FVector& direction)
{
    if (runStats)
    {
        runStats->RecordDash();
    }
    // The counter drives the hue shift, so each dash begins again with the golden ghost.
    ghostCounter = 0;
    // The first ghost comes on the next tick.
    ghostSpawnTimer = 0.f;
    const FVector Flat(direction.X, direction.Y, 0.0);
    // A direction with almost no horizontal part becomes zero. The camera roll is then 0, and the
    // skid effects of HandleDashEnded sit at the feet instead of ahead of them.
    dashDirection = Flat.Size() < 1e-4 ? FVector::ZeroVector : Flat.GetSafeNormal();
    if (!feedback)
    {
        return;
    }
    const FVector Feet = GetFeetLocation();
    feedback->Burst(Above(Feet, 10.0), EBurstStyle::Puff, DustColour, 5, 1.1f);
    feedback->Burst(Above(Feet, 80.0), EBurstStyle::Sparkle, GoldenColour, 6, 1.f);
    feedback->CameraMoment(-0.07f, -1.5f, -2.5f * float(dashDirection.Y), 0.35f);
    if (heroMeshComponent)
    {
        // A trail from an earlier dash may still be running, and the assignment below would lose
        // the only pointer kept here to stop it.
        StopDashTrail();
        activeDashTrail = feedback->SpawnVfxAttached(ZimbleCues::PlayerDashTrailFx, heroMeshComponent, FVector(0.0, 0.0, 70.0),
                                                     FRotator::ZeroRotator, 1.f, true);
    }
    feedback->PlaySound(ZimbleCues::PlayerDash, 1.f, false);
}

// Releases the waiting ghosts one after another, ends the trail and starts the skid.
void UPlayerFeedbackComponent::HandleDashEnded()
{
    int32 Released = 0;
    for (int32 Visit = 0; Visit < ghosts.Num(); ++Visit)
    {
        // The cursor is the next slot to be reused, so starting there visits the ghosts oldest
        // first. With 5 slots and the cursor at 2 the order is 2, 3, 4, 0, 1.
        FAfterimageGhost& Ghost = ghosts[(ghostCursor + Visit) % ghosts.Num()];
        if (Ghost.bActive && !Ghost.bCatchingUp)
        {
            // With a hold of 0.2 s and a stagger of 0.05 s, the ghosts leave after 0.2, 0.25 and
            // 0.3 s. Ghosts already flying back are not delayed again.
            Ghost.holdRemaining = ghostHoldTime + float(Released) * ghostStagger;
            ++Released;
        }
    }
    StopDashTrail();
    skidTimer = 0.f;
    if (!feedback)
    {
        return;
    }
    const FVector Feet = GetFeetLocation();
    const FVector Along = dashDirection;
    // Placed ahead of the feet and turned to face back against the dash.
    feedback->SpawnVfx(ZimbleCues::PlayerSkidDustFx, Feet + Along * 40.0 + FVector(0.0, 0.0, 5.0), (-Along).Rotation(), 1.f);
    feedback->Burst(Feet + Along * 50.0 + FVector(0.0, 0.0, 8.0), EBurstStyle::Puff, DustColour, 6, 1.3f);
    feedback->Burst(Feet + Along * 30.0 + FVector(0.0, 0.0, 6.0), EBurstStyle::Shard, SkidShardColour, 5, 0.7f);
    feedback->CameraMoment(0.03f, 1.f, 0.f, 0.3f);
}

void UPlayerFeedbackComponent::StopDashTrail()
{
    // The trail destroys itself when its system ends, so it may be gone by now.
    if (IsValid(activeDashTrail) && activeDashTrail->IsActive())
    {
        // Deactivating stops new particles while those already out can finish.
        activeDashTrail->Deactivate();
    }
    activeDashTrail = nullptr;
}

// Sets up the next slot of the ring as a ghost at the player's feet. When the dash outlasts the
// pool, the oldest ghost is taken over even if it is still showing.
void UPlayerFeedbackComponent::SpawnAfterimage()
{
    if (afterimageMeshes.IsEmpty())
    {
        return;
    }
    const int32 Slot = ghostCursor;
    ghostCursor = (ghostCursor + 1) % afterimageMeshes.Num();

    FAfterimageGhost& Ghost = ghosts[Slot];
    Ghost.bActive = true;
    Ghost.location = GetFeetLocation();
    Ghost.rotation = GetOwner()->GetActorRotation();
    Ghost.bCatchingUp = false;
    Ghost.catchUpElapsed = 0.f;
    Ghost.age = 0.f;
    // Holds for as long as the dash lasts, until HandleDashEnded gives a real time.
    Ghost.holdRemaining = FLT_MAX;
    FLinearColor Hsv = GoldenColour.LinearRGBToHSV();
    // In this HSV form R is the hue in degrees, G the saturation and B the value. The gold has a
    // hue of about 45.6, so with a step of 30 the third ghost is at 105.6.
    Hsv.R = FMath::Fmod(Hsv.R + float(ghostCounter) * ghostHueStep, 360.f);
    // Fmod keeps the sign, so a negative step can leave a negative hue: -14.4 becomes 345.6.
    Hsv.R += Hsv.R < 0.f ? 360.f : 0.f;
    Hsv.G = FMath::Max(Hsv.G, 0.7f);
    Hsv.B = FMath::Max(Hsv.B, 0.9f);
    Ghost.colour = Hsv.HSVToLinearRGB();
    ++ghostCounter;
    ++ghostsSpawned;

    if (UStaticMeshComponent* Mesh = afterimageMeshes[Slot])
    {
        // Moved before it is made visible, so a reused mesh does not appear at its old place.
        Mesh->SetWorldLocationAndRotation(Ghost.location, Ghost.rotation);
        // The flight back shrinks the mesh to 0.75, so a reused one must be set to full size
        // again.
        Mesh->SetWorldScale3D(FVector::OneVector);
        Mesh->SetVisibility(true);
    }
    if (afterimageMaterials.IsValidIndex(Slot) && afterimageMaterials[Slot])
    {
        afterimageMaterials[Slot]->SetVectorParameterValue(TintParameter, Ghost.colour);
    }
    // The same value at which the fade in UpdateFade starts for age 0.
    SetGhostOpacity(Slot, 0.55f);
    if (feedback)
    {
        feedback->Burst(Above(Ghost.location, 60.0), EBurstStyle::Spark, Ghost.colour, 2, 0.6f);
    }
}

// Does nothing for ghosts that have no afterimage material; they keep the look of their mesh.
void UPlayerFeedbackComponent::SetGhostOpacity(int32 slot, float opacity)
{
    if (afterimageMaterials.IsValidIndex(slot) && afterimageMaterials[slot])
    {
        afterimageMaterials[slot]->SetScalarParameterValue(OpacityParameter, opacity);
    }
}

void UPlayerFeedbackComponent::HideGhost(int32 slot)
{
    // The slot stays in the pool, and SpawnAfterimage fills it again when the cursor comes round.
    ghosts[slot].bActive = false;
    if (UStaticMeshComponent* Mesh = afterimageMeshes[slot])
    {
        Mesh->SetVisibility(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Health, special, wallet, items and pickups

void UPlayerFeedbackComponent::HandlePlayerDamaged(float amount, bool blocked)
{
    if (runStats)
    {
        // Blocked hits are reported too, with the flag, before the two kinds part ways below.
        runStats->RecordDamageTaken(amount, blocked);
    }
    if (!feedback)
    {
        return;
    }
    const FVector Feet = GetFeetLocation();
    if (blocked)
    {
        feedback->Burst(Above(Feet, 100.0), EBurstStyle::Shard, ShieldColour, 14, 1.2f);
        feedback->Ring(Feet, ShieldColour, 60.f, 260.f, 0.3f, 0.9f);
        feedback->ShowText(Above(Feet, 220.0), LOCTEXT("Blocked", "BLOQUÉ !"), EFeedbackTextStyle::Word);
        // From rest at full settings and a multiplier of 1, this gives a shake strength of 0.09,
        // against 0.25 for the 0.5 of a hit that lands.
        feedback->AddTrauma(0.3f);
        return;
    }
    feedback->Burst(Above(Feet, 100.0), EBurstStyle::Spark, HurtColour, 10, 1.3f);
    // A hit of 0.3 rounds to 0 but is shown as 1.
    feedback->ShowText(Above(Feet, 220.0), FText::AsNumber(FMath::Max(FMath::RoundToInt(amount), 1)), EFeedbackTextStyle::PlayerDamage);
    feedback->AddTrauma(0.5f);
}

void UPlayerFeedbackComponent::HandleHealed(float amount)
{
    if (runStats)
    {
        runStats->RecordHealing(amount);
    }
    // Heals below 1 count in the statistics but show nothing, so a slow trickle does not fill the
    // screen with "+0".
    if (!feedback || amount < 1.f)
    {
        return;
    }
    const FVector Feet = GetFeetLocation();
    feedback->Ring(Feet, HealColour, 30.f, 220.f, 0.45f, 0.8f);
    feedback->Burst(Above(Feet, 60.0), EBurstStyle::Sparkle, HealColour, 10, 1.5f);
    feedback->ShowText(Above(Feet, 230.0), FText::Format(LOCTEXT("Heal", "+{0}"), FText::AsNumber(FMath::RoundToInt(amount))),
                       EFeedbackTextStyle::Heal);
}

void UPlayerFeedbackComponent::HandleSegmentsChanged(int32 segments, int32 maxSegments)
{
    // A negative lastShieldSegments means no count has been reported yet, so the first report is
    // only stored. After that a gain shows the ring and a loss does not.
    if (feedback && lastShieldSegments >= 0 && lastShieldSegments < segments)
    {
        feedback->Ring(GetFeetLocation(), ShieldColour, 120.f, 60.f, 0.3f, 0.6f);
    }
    lastShieldSegments = segments;
}

void UPlayerFeedbackComponent::HandleSpecialActivated()
{
    if (runStats)
    {
        runStats->RecordSpecialUsed();
    }
    if (feedback)
    {
        feedback->CameraMoment(0.1f, 3.f, 0.f, 0.55f);
    }
}

void UPlayerFeedbackComponent::HandleCoinsAdded(int32 newTotal, int32 added)
{
    // Only gains are summed, so a change that lowers the total does not reduce the coins
    // collected.
    if (runStats && added > 0)
    {
        runStats->coinsCollected += added;
    }
}

void UPlayerFeedbackComponent::HandleExperienceCollected(int32 amount)
{
    if (runStats)
    {
        // A negative amount counts as 0, so the total cannot go down.
        runStats->experienceCollected += FMath::Max(amount, 0);
    }
}

void UPlayerFeedbackComponent::HandleItemAdded(UItemData* item, int32 newCount)
{
    if (runStats)
    {
        // One call counts as one gift, whatever newCount says.
        runStats->RecordGiftOpened();
    }
    if (!feedback)
    {
        return;
    }
    const FVector Feet = GetFeetLocation();
    feedback->Burst(Above(Feet, 120.0), EBurstStyle::Confetti, PaletteColours, 40, 1.f);
    feedback->Ring(Feet, GiftColour, 40.f, 400.f, 0.5f, 0.85f);
}

#undef LOCTEXT_NAMESPACE
