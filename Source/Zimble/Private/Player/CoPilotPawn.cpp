/*
 * Tick drives everything: it reads the pad once into an FPadState and hands that to the join,
 * steering and movement steps, so they agree on the input. Steering changes only followOffset,
 * movement then eases the actor toward the hero plus that offset, and the attacks start from where
 * the actor has got to, so the order within a frame matters. Both attacks project the star onto
 * the cube's top face and act through the enemy subsystem. Feedback is optional: without its
 * subsystem the attacks still land.
 */
#include "Player/CoPilotPawn.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Input/Keys.h"
#include "Player/HealthComponent.h"
#include "Player/ProgressionComponent.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT(ACoPilotPawn, nullptr, CLASS_None)
ZE_PROPERTY(starMesh)
ZE_END_REFLECT()

namespace
{
constexpr const TCHAR* StarMeshPath = TEXT("/Game/00-Zimble/03-Assets/Characters/CoPilot/SM_CoPilot_Star.SM_CoPilot_Star");
const FLinearColor StarGold(1.f, 0.82f, 0.25f, 1.f);
// Alpha 0: the feedback palette picks a colour per particle.
const FLinearColor RandomColours(0.f, 0.f, 0.f, 0.f);
constexpr float StarScale = 1.7f;
// Drawn into custom depth under its own stencil, so the outline pass can tell it from the hero.
constexpr int32 StarStencil = 4;

// A deflection must pass this before the stick counts, so a resting pad's drift never joins.
constexpr float StickDeadZone = 0.25f;
// Height of the star above the hero's feet.
constexpr float FloatHeight = 230.f;
// Offset change per second at full deflection.
constexpr float SteerSpeed = 950.f;
// Seconds without stick input before the star starts easing toward its resting distance.
constexpr float IdleDriftDelay = 3.f;
constexpr float DriftDistance = 220.f;
constexpr float DriftSpeed = 1.5f;
// Stands in for a home position when the offset is too close to zero to have a direction; same
// value as followOffset starts with.
const FVector2D DefaultOffset(-150.0, 200.0);
constexpr float MaxOffset = 1100.f;
// World +X is up on screen; farther toward -X than this the star would drop out of the view.
constexpr float MinOffsetX = -605.f;
// Radians per second, so one full bob takes 2π / 3, about 2.1 s.
constexpr float BobRate = 3.f;
constexpr float BobHeight = 18.f;
constexpr float FollowSpeed = 12.f;
// Degrees per second.
constexpr float TurnRate = 540.f;
constexpr float RollAmplitude = 12.f;
// Multiplies bobPhase, not time: the roll advances at 3 * 0.7 = 2.1 radians per second and so
// stays out of step with the bob.
constexpr float RollRate = 0.7f;

constexpr float ZapInterval = 0.75f;
constexpr float ZapRange = 850.f;
constexpr float ZapEnemyHeight = 60.f;
constexpr float ZapWidth = 6.f;
constexpr float ZapVolume = 0.35f;
constexpr float PulseInterval = 8.f;
constexpr float PulseRadius = 420.f;
constexpr float PulsePush = 900.f;
constexpr float PulseStun = 0.8f;
constexpr float PulseRingStart = 60.f;
constexpr float PulseRingTime = 0.45f;
constexpr float PulseRingAlpha = 0.8f;
constexpr float PulseSoundHeight = 40.f;
constexpr float PulseVolume = 0.8f;
constexpr float JoinVolume = 0.7f;

// Grid visitor: the live enemy of one face nearest to a point, strictly within the start bound.
// Burrowed and arriving enemies count: the zap's damage guard decides what a hit does to them.
struct FNearestLiveEnemy
{
    const UEnemySubsystem& enemies;
    ECubeSide face;
    FVector2D centre;
    // Starts as the squared search range and shrinks with each closer enemy, so one comparison
    // tests both range and nearness.
    double bestDistanceSquared;
    int32 bestIndex = -1;

    void operator()(int32 slot)
    {
        // The grid can be older than the arrays, so a slot may have died or changed face since.
        // The bounds test must come first, and it covers healths only: faces and positions are
        // read with the same slot and must be as long.
        if (slot < 0 || slot >= enemies.healths.Num() || enemies.faces[slot] != face || !(enemies.healths[slot] > 0.f))
        {
            return;
        }
        const double DistanceSquared = FVector2D::DistSquared(enemies.positions[slot], centre);
        // Strictly less, so of two enemies at the same distance the first one visited wins.
        if (DistanceSquared < bestDistanceSquared)
        {
            bestDistanceSquared = DistanceSquared;
            bestIndex = slot;
        }
    }
};
} // namespace

ACoPilotPawn::ACoPilotPawn()
{
    PrimaryActorTick.bCanEverTick = true;
    SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    starMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("StarMesh"));
    SetRootComponent(starMesh);
    starMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    starMesh->SetMobility(EComponentMobility::Movable);
    starMesh->SetRelativeScale3D(FVector(StarScale));
    starMesh->SetRenderCustomDepth(true);
    starMesh->SetCustomDepthStencilValue(StarStencil);
}

// Linear in the level: 10.5 at level 1, 20.5 at level 5.
float ACoPilotPawn::ZapDamageAtLevel(int32 level)
{
    return float(level) * 2.5f + 8.f;
}

void ACoPilotPawn::BeginPlay()
{
    Super::BeginPlay();
    // A missing mesh is tolerated: the component stays empty and joining, moving and attacking
    // work the same.
    if (UStaticMesh* Star = LoadObject<UStaticMesh>(nullptr, StarMeshPath, nullptr, LOAD_NoWarn))
    {
        starMesh->SetStaticMesh(Star);
    }
    SetActorHiddenInGame(true);
}

void ACoPilotPawn::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const APlayerController* Own = Cast<APlayerController>(GetController());
    const APawn* Hero = UGameplayStatics::GetPlayerPawn(this, 0);
    // The last test covers this pawn being player 0's own, where it would otherwise chase itself.
    if (!Own || !Hero || Hero == this)
    {
        return;
    }
    const UHealthComponent* HeroHealth = Hero->FindComponentByClass<UHealthComponent>();
    // A hero without a health component counts as alive.
    const bool bHeroDead = HeroHealth && HeroHealth->IsDead();
    const FPadState Pad = ReadPad(*Own);
    if (!bJoined)
    {
        TryJoin(*Hero, bHeroDead, Pad);
        // The joining frame ends here, so input first acts on the next tick. Until the join
        // neither attack timer runs; both start at zero, so the first zap comes on that next tick.
        return;
    }
    // Compared first so that visibility is set only when it changes. The star vanishes with a dead
    // hero and returns if the hero is alive again.
    if (IsHidden() != bHeroDead)
    {
        SetActorHiddenInGame(bHeroDead);
    }
    if (bHeroDead)
    {
        // Leaves the offset, the idle time and both attack timers frozen while the hero is dead.
        return;
    }
    Steer(DeltaSeconds, Pad);
    FollowHero(*Hero, DeltaSeconds, Pad);

    const UProgressionComponent* Progression = Hero->FindComponentByClass<UProgressionComponent>();
    const int32 HeroLevel = Progression ? Progression->GetLevel() : 1;
    const float ZapDamage = ZapDamageAtLevel(HeroLevel);
    zapTimer -= DeltaSeconds;
    pulseTimer -= DeltaSeconds;
    if (zapTimer <= 0.f)
    {
        Zap(ZapDamage);
    }
    // Tests whether the button is held, not the moment of the press, so holding it releases a
    // pulse each time the timer runs out.
    if (Pad.bButton && pulseTimer <= 0.f)
    {
        Pulse(2.f * ZapDamage);
    }
}

ACoPilotPawn::FPadState ACoPilotPawn::ReadPad(const APlayerController& controller) const
{
    FPadState Pad;
    Pad.stick = FVector2D(controller.GetInputAnalogKeyState(EKeys::Gamepad_LeftX), controller.GetInputAnalogKeyState(EKeys::Gamepad_LeftY));
    // Measures the length of the deflection, not each axis: (0.2, 0.2) is about 0.28 long and
    // counts.
    Pad.bStickActive = Pad.stick.Size() > StickDeadZone;
    Pad.bButton = controller.IsInputKeyDown(EKeys::Gamepad_FaceButton_Bottom) || controller.IsInputKeyDown(EKeys::Gamepad_RightTrigger);
    return Pad;
}

void ACoPilotPawn::TryJoin(const APawn& hero, bool bHeroDead, const FPadState& pad)
{
    if (bHeroDead || !(pad.bStickActive || pad.bButton))
    {
        return;
    }
    bJoined = true;
    SetActorHiddenInGame(false);
    // Jumps straight to the hero; FollowHero alone would make the star glide in from wherever the
    // pawn was spawned.
    SetActorLocation(hero.GetActorLocation() + FVector(followOffset, FloatHeight));
    if (UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>())
    {
        Feedback->Burst(GetActorLocation(), EBurstStyle::Confetti, RandomColours, 40, 1.f);
        Feedback->PlaySound(ZimbleCues::UIAchievement, JoinVolume, true);
        Feedback->PostFeed(NSLOCTEXT("ZimbleCoPilot", "Joined", "Un copilote rejoint la fête ! (2e manette)"), StarGold);
    }
}

void ACoPilotPawn::Steer(float deltaSeconds, const FPadState& pad)
{
    if (pad.bStickActive)
    {
        idleTime = 0.f;
        // Caps the push at length 1 so diagonals are no faster: (1, 1) becomes about (0.71, 0.71).
        // Shorter deflections keep their length and steer proportionally slower.
        const FVector2D Push = pad.stick.Size() > 1.0 ? pad.stick.GetSafeNormal() : pad.stick;
        // Stick up moves the star toward world +X, which is up on screen.
        followOffset.X += Push.Y * SteerSpeed * deltaSeconds;
        followOffset.Y += Push.X * SteerSpeed * deltaSeconds;
    }
    else
    {
        idleTime += deltaSeconds;
        if (idleTime > IdleDriftDelay)
        {
            // Drifting keeps the side the player chose and changes only the distance: an offset of
            // (300, 400) has direction (0.6, 0.8) and eases toward (132, 176).
            const FVector2D Direction = followOffset.GetSafeNormal();
            const FVector2D Home = Direction.IsZero() ? DefaultOffset : Direction * DriftDistance;
            followOffset = FMath::Vector2DInterpTo(followOffset, Home, deltaSeconds, DriftSpeed);
        }
    }
    // The circle is applied before the X limit. Raising X to -605 only shortens the vector, so the
    // result still respects MaxOffset.
    followOffset = followOffset.GetClampedToMaxSize(MaxOffset);
    followOffset.X = FMath::Max(followOffset.X, double(MinOffsetX));
}

void ACoPilotPawn::FollowHero(const APawn& hero, float deltaSeconds, const FPadState& pad)
{
    bobPhase += BobRate * deltaSeconds;
    const FVector HeroLocation = hero.GetActorLocation();
    // Starts from the feet, the actor's centre less its half height, so the star hovers 212 to 248
    // units above them whatever the capsule's size.
    const double Height = HeroLocation.Z - hero.GetSimpleCollisionHalfHeight() + FloatHeight + BobHeight * FMath::Sin(bobPhase);
    const FVector Target(HeroLocation.X + followOffset.X, HeroLocation.Y + followOffset.Y, Height);
    // Covers a share of the remaining distance each tick, about 12 / 60 = 0.2 at 60 frames per
    // second, so the star trails a moving hero softly.
    const FVector Location = FMath::VInterpTo(GetActorLocation(), Target, deltaSeconds, FollowSpeed);
    if (pad.bStickActive)
    {
        // X comes first to match Steer's axes: stick up (0, 1) gives yaw 0, facing world +X, and
        // stick right (1, 0) gives 90, facing +Y. With the stick at rest the last heading stays.
        const float Wanted = float(FMath::RadiansToDegrees(FMath::Atan2(pad.stick.X, pad.stick.Y)));
        facingYaw = FMath::FixedTurn(facingYaw, Wanted, TurnRate * deltaSeconds);
    }
    SetActorLocationAndRotation(Location, FRotator(0.0, facingYaw, RollAmplitude * FMath::Sin(RollRate * bobPhase)));
}

// On failure outEnemies may still be set, when the subsystem exists but has no cube, so callers
// must test the result and not the pointer.
bool ACoPilotPawn::FindStarFacePoint(UEnemySubsystem*& outEnemies, FFacePoint& outPoint) const
{
    outEnemies = GetWorld()->GetSubsystem<UEnemySubsystem>();
    const ACubeWorld* Cube = outEnemies ? outEnemies->GetCubeWorld() : nullptr;
    if (!Cube)
    {
        return false;
    }
    outPoint = Cube->WorldToFacePoint(Cube->GetTopFace(), GetActorLocation());
    return true;
}

void ACoPilotPawn::Zap(float damage)
{
    // Restarted before the search, so a zap that finds nobody also waits the full interval and the
    // grid is searched once per interval, not every frame.
    zapTimer = ZapInterval;
    UEnemySubsystem* Enemies = nullptr;
    FFacePoint Star;
    if (!FindStarFacePoint(Enemies, Star))
    {
        return;
    }
    FNearestLiveEnemy Nearest{*Enemies, Star.face, Star.position, double(ZapRange) * ZapRange};
    // The visitor stores its result in itself, so the grid has to call this very object; a copy
    // would leave bestIndex at -1.
    Enemies->grids[uint8(Star.face)].ForEachInRadius(Star.position, ZapRange, Nearest);
    if (Nearest.bestIndex < 0)
    {
        return;
    }
    // Read before the damage, so the bolt and the sound use the place of the hit whatever the
    // damage does to the slot.
    const FFacePoint Target = Enemies->GetEnemyFacePoint(Nearest.bestIndex);
    Enemies->DamageEnemy(Nearest.bestIndex, damage, EDamageSource::Weapon);
    if (UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>())
    {
        Feedback->BoltAt(Star, FloatHeight, Target, ZapEnemyHeight, StarGold, ZapWidth);
        Feedback->PlaySoundAtFacePoint(ZimbleCues::PlayerZap, Target, ZapEnemyHeight, ZapVolume);
    }
}

void ACoPilotPawn::Pulse(float damage)
{
    // The cooldown is spent even when no cube is found or no enemy is in reach.
    pulseTimer = PulseInterval;
    UEnemySubsystem* Enemies = nullptr;
    FFacePoint Star;
    if (!FindStarFacePoint(Enemies, Star))
    {
        return;
    }
    Enemies->ShockwaveInRadius(Star, PulseRadius, damage, PulsePush, PulseStun, EDamageSource::Item);
    if (UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>())
    {
        // The ring is given PulseRadius as well, so what the player sees matches the shockwave's
        // reach.
        Feedback->RingAt(Star, StarGold, PulseRingStart, PulseRadius, PulseRingTime, PulseRingAlpha);
        Feedback->BurstAt(Star, FloatHeight, EBurstStyle::Sparkle, StarGold, 24, 1.2f);
        Feedback->PlaySoundAtFacePoint(ZimbleCues::WeaponPartyAuraPulse, Star, PulseSoundHeight, PulseVolume);
    }
}
