/*
 * Runs the weapon inventory of the hero: adding and levelling weapons, turning their data and the
 * hero's stats into firing numbers, and counting each slot down to its next shot. TickComponent
 * passes the slots to TickSlot, which computes fresh stats with ComputeSlotStats, lets UpdateMode
 * do the mode's continuous work, then calls Fire once the cooldown has run out. Fire's result
 * steers the timer: true starts a new cooldown, false leaves it at zero. BeginPlay must have found
 * the subsystems first, since TickComponent does nothing without them. While the cube rolls, the
 * shared cooldowns and the fire-rate boost stand still.
 */
#include "Player/WeaponComponent.h"

#include "Core/MathUtility.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/ProjectileSubsystem.h"
#include "Player/WeaponData.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"
#include "Shared/CosmeticComponent.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_STRUCT(FWeaponSlot)
ZE_PROPERTY(weapon)
ZE_PROPERTY(level)
ZE_PROPERTY(auraVisual)
ZE_PROPERTY(bladeVisuals)
ZE_PROPERTY(bladeTrails)
ZE_PROPERTY(loadedTrail)
ZE_PROPERTY(loadedImpact)
ZE_PROPERTY(loadedBladeTrail)
ZE_PROPERTY(trailVisual)
ZE_PROPERTY(effectVisuals)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UWeaponComponent, nullptr, CLASS_None)
ZE_PROPERTY(startingWeapons)
ZE_PROPERTY(maxWeapons)
ZE_PROPERTY(weapons)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(projectileSubsystem)
ZE_PROPERTY(playerStats)
ZE_PROPERTY(dashComponent)
ZE_FUNCTION(AddOrLevelUpWeapon)
ZE_FUNCTION(CanUpgrade)
ZE_FUNCTION(GetWeaponLevel)
ZE_FUNCTION(IsInventoryFull)
ZE_END_REFLECT()

namespace
{
// Starting capacity of the scratch arrays, not a limit: a query that finds more enemies makes them
// grow.
constexpr int32 ScratchTargetReserve = 256;
// A new weapon fires this long after it is gained.
constexpr float NewWeaponDelay = 0.3f;
// Divisor floor in ComputeSlotStats: a zero or negative attack speed stat can stretch a cooldown
// tenfold at most, and never divides by zero.
constexpr float MinAttackSpeed = 0.1f;
constexpr float MinCooldown = 0.05f;
// Ricocheting weapons whose chainRange is smaller than this, zero included, still look this far
// for the next target.
constexpr float MinRicochetRange = 300.f;
// The muzzle flash shows this far ahead of the hero.
constexpr double MuzzleReach = 60.0;
// Lobs land inside the face by this much; mines start inside it by MineEdgeMargin.
constexpr float LobEdgeMargin = 50.f;
constexpr float MineEdgeMargin = 40.f;
// Callers add their margin to this before passing it as the fallback and subtract it again
// afterwards, so without a cube the limit is exactly 1000 for lobs and mines alike.
constexpr float MineLimitWithoutCube = 1000.f;
constexpr float MinLobFlightTime = 0.05f;
// FindClusterTarget: a crowd is counted within this distance of a candidate (240²), over at most
// this many sampled candidates.
constexpr double ClusterRadiusSquared = 57600.0;
constexpr int32 ClusterSamples = 16;

// Radians, as UnitAt expects. The angles handed to SpawnShot are degrees instead, so the two must
// not be mixed.
float RandomAngle()
{
    return FMath::FRand() * 2.f * UE_PI;
}

FVector2D UnitAt(float Radians)
{
    return FVector2D(FMath::Cos(Radians), FMath::Sin(Radians));
}

// P to the target, normalised; zero when they coincide.
FVector2D DirectionBetween(const FVector2D& From, const FVector2D& To)
{
    const FVector2D Delta = To - From;
    return Delta.SizeSquared() <= 1e-8 ? FVector2D::ZeroVector : Delta / Delta.Size();
}

// Clamps each axis on its own, so a point beyond a face edge slides to that edge and keeps its
// other coordinate: (1200, 300) with a limit of 1000 becomes (1000, 300).
FVector2D ClampToSquare(const FVector2D& Point, double Limit)
{
    return FVector2D(FMath::Clamp(Point.X, -Limit, Limit), FMath::Clamp(Point.Y, -Limit, Limit));
}
} // namespace

UWeaponComponent::UWeaponComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

// Returns true only when the inventory changed, and broadcasts OnWeaponsChanged in just those
// cases. Null, a weapon already at its maximum level and a new weapon with no free slot all return
// false and leave everything as it was.
bool UWeaponComponent::AddOrLevelUpWeapon(UWeaponData* weapon)
{
    if (!weapon)
    {
        return false;
    }
    // Looked up before the capacity check, so an owned weapon can still level up when the
    // inventory is full.
    if (FWeaponSlot* Owned = FindSlot(weapon))
    {
        if (Owned->level >= weapon->GetMaxLevel())
        {
            return false;
        }
        ++Owned->level;
        // Reached once per slot, because the check above turns away any call after the maximum
        // level; the dash charges are therefore not granted twice.
        if (Owned->level == weapon->GetMaxLevel())
        {
            GrantMaxLevelDashCharges(*weapon);
        }
        OnWeaponsChanged.Broadcast();
        return true;
    }
    if (weapons.Num() >= maxWeapons)
    {
        return false;
    }
    // The reference points into the weapons array, which may move its elements when it grows, so
    // it must not be used after another slot is added.
    FWeaponSlot& Slot = weapons.AddDefaulted_GetRef();
    Slot.weapon = weapon;
    Slot.level = 1;
    // Blades fly out one full cooldown after they arrive; everything else fires almost at once.
    Slot.cooldownTimer = weapon->fireMode == EWeaponFireMode::OrbitBlades ? weapon->cooldown : NewWeaponDelay;
    ResolveSlotEffects(Slot);
    OnWeaponsChanged.Broadcast();
    return true;
}

bool UWeaponComponent::CanUpgrade(UWeaponData* weapon) const
{
    if (!weapon)
    {
        return false;
    }
    const int32 Level = GetWeaponLevel(weapon);
    // Mirrors the rules of AddOrLevelUpWeapon: level 0 means not owned, which needs a free slot,
    // while an owned weapon only needs a level left to gain. Change both together.
    return Level >= 1 ? Level < weapon->GetMaxLevel() : weapons.Num() < maxWeapons;
}

int32 UWeaponComponent::GetWeaponLevel(UWeaponData* weapon) const
{
    const FWeaponSlot* Slot = FindSlot(weapon);
    return Slot ? Slot->level : 0;
}

void UWeaponComponent::StartFireRateBoost(float duration, float rate)
{
    // A rate of 1 or less would not speed anything up, so it is ignored rather than allowed to
    // replace or lengthen a running boost.
    if (duration <= 0.f || rate <= 1.f)
    {
        return;
    }
    // Overlapping boosts keep the better rate and the longer time separately. With 1.5 running for
    // 2 more seconds, a new boost of 1.2 for 5 seconds gives 1.5 for 5 seconds. Once the time has
    // run out the stored rate is stale, so the new one replaces it outright.
    fireRateBoostRate = fireRateBoostTime > 0.f ? FMath::Max(fireRateBoostRate, rate) : rate;
    fireRateBoostTime = FMath::Max(fireRateBoostTime, duration);
}

// Worked out anew from the weapon data, the slot level and the current player stats, with nothing
// cached, so a changed stat counts from the slot's next tick. Without a stats component the
// multipliers are 1 and no projectiles are added.
FWeaponSlotStats UWeaponComponent::ComputeSlotStats(const FWeaponSlot& slot) const
{
    FWeaponSlotStats Stats;
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon)
    {
        return Stats;
    }
    float DamageBonus = 0.f;
    float CooldownFactor = 1.f;
    int32 ExtraProjectiles = 0;
    int32 ExtraPierce = 0;
    float AreaFactor = 1.f;
    // Level 1 is the plain weapon and each further level adds one row, so level 3 applies rows 0
    // and 1. Levels beyond the end of the table add nothing more.
    const int32 Rows = FMath::Min(slot.level - 1, Weapon->levelBonuses.Num());
    for (int32 Row = 0; Row < Rows; ++Row)
    {
        const FWeaponLevelBonus& Bonus = Weapon->levelBonuses[Row];
        // Damage, projectile and pierce bonuses add up, while cooldown and area multiply: two rows
        // of 0.9 give a cooldown factor of 0.81, not 0.8.
        DamageBonus += Bonus.damageBonus;
        CooldownFactor *= Bonus.cooldownMultiplier;
        ExtraProjectiles += Bonus.extraProjectiles;
        ExtraPierce += Bonus.extraPierce;
        AreaFactor *= Bonus.areaMultiplier;
    }

    const UPlayerStatsComponent* Player = playerStats;
    const float DamageStat = Player ? Player->GetStat(EPlayerStat::Damage) : 1.f;
    const float AttackSpeed = Player ? Player->GetStat(EPlayerStat::AttackSpeed) : 1.f;
    const float AreaStat = Player ? Player->GetStat(EPlayerStat::Area) : 1.f;
    const float SpeedStat = Player ? Player->GetStat(EPlayerStat::ProjectileSpeed) : 1.f;
    // The aura is one pulse however many projectiles the hero has.
    const int32 CountStat =
        Player && Weapon->fireMode != EWeaponFireMode::Aura ? FMath::FloorToInt(Player->GetStat(EPlayerStat::ProjectileCount)) : 0;

    // The level bonuses join the base before the stat multiplies them: base 10 with bonuses of 2
    // and 3 and a stat of 1.5 gives 22.5.
    Stats.damage = DamageStat * (Weapon->baseDamage + DamageBonus);
    // The final floor holds after all multipliers. For example, 2 seconds with a factor of 0.81
    // and attack speed 1.5 gives 1.08 seconds.
    Stats.cooldown = FMath::Max(Weapon->cooldown * CooldownFactor / FMath::Max(AttackSpeed, MinAttackSpeed), MinCooldown);
    // At least one projectile, which FireRadialBurst relies on when it divides 360 by this count.
    Stats.projectiles = FMath::Max(1, Weapon->projectileCount + ExtraProjectiles + CountStat);
    Stats.pierce = FMath::Max(0, Weapon->pierce + ExtraPierce);
    Stats.area = AreaStat * AreaFactor;
    Stats.speed = SpeedStat * Weapon->projectileSpeed;
    return Stats;
}

// Modes that need no target return true unconditionally, so their cooldown is spent even with no
// enemy near. The others pass on whether they found something to do.
bool UWeaponComponent::Fire(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    if (!slot.weapon)
    {
        return false;
    }
    switch (slot.weapon->fireMode)
    {
    case EWeaponFireMode::NearestTarget:
        return FireNearestTarget(slot, stats);
    case EWeaponFireMode::AimDirection:
        FireAimDirection(slot, stats);
        return true;
    case EWeaponFireMode::RadialBurst:
        FireRadialBurst(slot, stats);
        return true;
    case EWeaponFireMode::Lob:
        // Null because this path has no use for the landing points; a caller that needs them
        // passes a list.
        return FireLob(slot, stats, nullptr);
    case EWeaponFireMode::Mines:
        FireMines(slot, stats);
        return true;
    case EWeaponFireMode::Tornado:
        FireTornado(slot, stats);
        return true;
    case EWeaponFireMode::Puddle:
        return FirePuddle(slot, stats);
    case EWeaponFireMode::DashSlash:
        // Works in its update, at the end of each dash.
        return true;
    case EWeaponFireMode::Aura:
        PulseAura(slot, stats);
        return true;
    case EWeaponFireMode::IceTrail:
        PulseIceTrail(slot, stats);
        return true;
    case EWeaponFireMode::ChainLightning:
        return FireChainLightning(slot, stats);
    case EWeaponFireMode::ThunderStrike:
        return FireThunderStrike(slot, stats);
    case EWeaponFireMode::EyeLaser:
        return FireEyeLaser(slot, stats);
    case EWeaponFireMode::Slap:
        return FireSlap(slot, stats);
    case EWeaponFireMode::Cone:
        return FireCone(slot, stats);
    case EWeaponFireMode::Sweep:
        return FireSweep(slot, stats);
    case EWeaponFireMode::Pet:
        return FirePet(slot, stats);
    case EWeaponFireMode::Shield:
        return FireShield(slot, stats);
    case EWeaponFireMode::HammerDrop:
        return FireHammerDrop(slot, stats);
    case EWeaponFireMode::Spotlight:
        return FireSpotlight(slot, stats);
    case EWeaponFireMode::OrbitBlades:
        // Never fired: its update runs the fly-outs.
        return false;
    }
    return false;
}

// Plays one sound and one muzzle burst for the whole volley, however many projectiles it holds.
// The angle step is in degrees.
void UWeaponComponent::SpawnShot(FWeaponSlot& slot, const FWeaponSlotStats& stats, FVector2D direction, float angleStep)
{
    if (!slot.weapon || !projectileSubsystem || !enemySubsystem)
    {
        return;
    }
    PlayFireSound(*slot.weapon);
    FProjectileParams Params = MakeProjectileParams(slot, stats);
    const bool bRadial = slot.weapon->fireMode == EWeaponFireMode::RadialBurst;
    for (int32 Index = 0; Index < stats.projectiles; ++Index)
    {
        // A radial burst counts up from the given direction, while other modes centre the fan on
        // it. Three shots with a step of 10 go to -10, 0 and 10 degrees; two go to -5 and 5,
        // leaving the middle open.
        const float Angle = bRadial ? Index * angleStep : (Index - (stats.projectiles - 1) * 0.5f) * angleStep;
        Params.direction = direction.GetRotated(Angle);
        projectileSubsystem->SpawnProjectile(Params);
    }
    if (UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld()))
    {
        const FFacePoint Muzzle(Params.origin.face, Params.origin.position + direction.GetSafeNormal() * MuzzleReach);
        Feedback->BurstAt(Muzzle, slot.weapon->projectileHeight, EBurstStyle::Spark, FLinearColor(1.f, 0.9f, 0.5f, 1.f), 2, 0.6f);
    }
}

// Fills in everything the projectile modes share. Direction is left to the caller, and FireLob and
// FireMines overwrite further fields afterwards, so a field added here reaches them too unless
// they reset it.
FProjectileParams UWeaponComponent::MakeProjectileParams(const FWeaponSlot& slot, const FWeaponSlotStats& stats) const
{
    FProjectileParams Params;
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon)
    {
        return Params;
    }
    const bool bRicochets = Weapon->ricochets > 0;
    Params.mesh = Weapon->projectileMesh;
    Params.material = Weapon->projectileMaterial;
    Params.origin = enemySubsystem ? enemySubsystem->GetPlayerFacePoint() : FFacePoint();
    Params.speed = stats.speed;
    Params.damage = stats.damage;
    Params.radius = Weapon->projectileRadius * stats.area;
    Params.lifetime = Weapon->projectileLifetime;
    // A ricocheting projectile does not pierce. Its pierce is turned into extra ricochets below,
    // so pierce bonuses still count: 2 ricochets with pierce 1 become 3 ricochets and pierce 0.
    Params.pierce = bRicochets ? 0 : stats.pierce;
    Params.meshScale = Weapon->projectileScale * stats.area;
    Params.height = Weapon->projectileHeight;
    Params.team = EProjectileTeam::Player;
    Params.trailSystem = slot.loadedTrail;
    Params.trailScale = slot.trailFxScale * stats.area;
    Params.impactSystem = slot.loadedImpact;
    Params.impactScale = slot.impactFxScale * stats.area;
    Params.impactSound = Weapon->hitSound;
    Params.explosionRadius = Weapon->explosionRadius * stats.area;
    Params.explosionDamageRatio = Weapon->explosionDamageRatio;
    Params.impactColor = Weapon->impactColor;
    Params.knockback = Weapon->projectileKnockback;
    Params.bReturns = Weapon->bProjectileReturns;
    Params.spinSpeed = Weapon->projectileSpin;
    Params.stunTime = Weapon->stunDuration;
    if (bRicochets)
    {
        Params.ricochets = Weapon->ricochets + stats.pierce;
        Params.ricochetRange = FMath::Max(Weapon->chainRange, MinRicochetRange);
    }
    return Params;
}

// Returns false before any sound or projectile when there is no target in range, so a failed try
// leaves no trace and can be repeated each tick.
bool UWeaponComponent::FireLob(FWeaponSlot& slot, const FWeaponSlotStats& stats, FWeaponLandingList* outLandings)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem || !projectileSubsystem)
    {
        return false;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    if (uint8(P.face) >= NumCubeSides || !Weapon->projectileMesh)
    {
        return false;
    }
    const int32 Target = enemySubsystem->FindNearestEnemy(uint8(P.face), P.position, Weapon->range);
    if (Target == INDEX_NONE)
    {
        return false;
    }
    PlayFireSound(*Weapon);

    FProjectileParams Params = MakeProjectileParams(slot, stats);
    // The lob keeps damage, size, effects and explosion from the shared parameters but drops what
    // belongs to flat shots. Ricochets must be cleared as well as pierce, because
    // MakeProjectileParams moves pierce into them.
    Params.pierce = 0;
    Params.knockback = 0.f;
    Params.bReturns = false;
    Params.ricochets = 0;
    Params.spinSpeed = 0.f;
    Params.stunTime = 0.f;
    Params.lobPeak = Weapon->lobPeak;

    const FVector2D Centre = enemySubsystem->GetEnemyFacePoint(Target).position;
    const double Limit = GetCubeHalfSize(MineLimitWithoutCube + LobEdgeMargin) - LobEdgeMargin;
    const float FlightTime = FMath::Max(Weapon->projectileLifetime, MinLobFlightTime);
    // The first lob lands on the target itself, and each further one in a ring around it, between
    // 0.4 and 1 times the spread. With lobSpread 100 and area 1.5 that is 60 to 150 units away.
    for (int32 Index = 0; Index < stats.projectiles; ++Index)
    {
        FVector2D Landing = Centre;
        if (Index > 0)
        {
            const float Theta = RandomAngle();
            const float Reach = FMath::FRandRange(0.4f, 1.f) * stats.area * Weapon->lobSpread;
            Landing += UnitAt(Theta) * Reach;
        }
        // Clamped before direction and speed are derived, so the throw is aimed at the corrected
        // point.
        Landing = ClampToSquare(Landing, Limit);
        const FVector2D Delta = Landing - P.position;
        // A landing point right under the hero has no direction, so a fixed one stands in; the
        // speed is then close to zero.
        Params.direction = Delta.IsNearlyZero(1e-4) ? FVector2D(1.0, 0.0) : Delta.GetSafeNormal();
        // Speed follows from distance, so all lobs of a volley share one flight time: 600 units in
        // 1.5 seconds gives 400. This replaces the weapon's own projectile speed.
        Params.speed = float(Delta.Size()) / FlightTime;
        projectileSubsystem->SpawnProjectile(Params);
        if (outLandings)
        {
            // Appends the clamped points in spawn order and does not empty the list first.
            outLandings->Add(Landing);
        }
    }
    return true;
}

void UWeaponComponent::FireMines(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem || !projectileSubsystem)
    {
        return;
    }
    const double Limit = GetCubeHalfSize(MineLimitWithoutCube + MineEdgeMargin) - MineEdgeMargin;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    FProjectileParams Params = MakeProjectileParams(slot, stats);
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    for (int32 Index = 0; Index < stats.projectiles; ++Index)
    {
        const FVector2D Direction = UnitAt(RandomAngle());
        // Not scaled by area: the spread is where mines are laid, not how big they are.
        const float Distance = Weapon->lobSpread * FMath::FRandRange(0.35f, 1.f);
        // Each mine starts at its own point instead of at the hero. The clamp keeps mines on the
        // face when the hero stands near an edge.
        Params.origin = FFacePoint(P.face, ClampToSquare(P.position + Direction * Distance, Limit));
        Params.direction = Direction;
        projectileSubsystem->SpawnProjectile(Params);
        if (Feedback)
        {
            Feedback->BurstAt(Params.origin, 20.f, EBurstStyle::Confetti, Weapon->impactColor, 4, 0.6f);
        }
    }
    PlayFireSound(*Weapon);
}

// Finds the enemy with the most others close by and returns its position. outPoint is written only
// when the result is true. It overwrites scratchTargets, clusterX and clusterY, so it must not be
// called while walking any of them.
bool UWeaponComponent::FindClusterTarget(ECubeSide face, FVector2D centre, float radius, FVector2D& outPoint)
{
    if (!enemySubsystem)
    {
        return false;
    }
    scratchTargets.Reset();
    enemySubsystem->QueryEnemiesInRadius(uint8(face), centre, radius, scratchTargets);
    const int32 Count = scratchTargets.Num();
    if (Count == 0)
    {
        return false;
    }
    // The candidates' coordinates in two plain rows: each sample walks them all.
    clusterX.Reset();
    clusterY.Reset();
    for (const int32 Candidate : scratchTargets)
    {
        clusterX.Add(float(enemySubsystem->positions[Candidate].X));
        clusterY.Add(float(enemySubsystem->positions[Candidate].Y));
    }
    const float* Xs = clusterX.GetData();
    const float* Ys = clusterY.GetData();
    // Bounds the pair comparisons in a large crowd. With 160 candidates the stride is 10 and
    // indices 0, 10, up to 150 are tried; below 32 the stride is 1 and every candidate is. Skipped
    // enemies still count towards the crowds of the sampled ones.
    const int32 Stride = FMath::Max(1, Count / ClusterSamples);
    int32 BestCount = -1;
    for (int32 Sample = 0; Sample < Count; Sample += Stride)
    {
        const float CandidateX = Xs[Sample];
        const float CandidateY = Ys[Sample];
        int32 Crowd = 0;
        // The candidate counts itself too, so a lone enemy scores 1 and is still chosen.
        for (int32 Other = 0; Other < Count; ++Other)
        {
            const float DeltaX = Xs[Other] - CandidateX;
            const float DeltaY = Ys[Other] - CandidateY;
            Crowd += DeltaX * DeltaX + DeltaY * DeltaY <= float(ClusterRadiusSquared) ? 1 : 0;
        }
        // Strictly greater, so on a tie the earlier candidate in query order stays.
        if (Crowd > BestCount)
        {
            BestCount = Crowd;
            outPoint = enemySubsystem->positions[scratchTargets[Sample]];
        }
    }
    return true;
}

// Pools visuals per slot: missing entries up to index are created, and a hidden one is shown
// again. The mesh and shadow flag matter only at creation; an existing entry keeps what it was
// made with. May return null, which callers must check.
UStaticMeshComponent* UWeaponComponent::GetEffectVisual(FWeaponSlot& slot, int32 index, UStaticMesh* mesh, bool bCastShadow)
{
    AActor* Owner = GetOwner();
    if (!mesh || !Owner || index < 0)
    {
        return nullptr;
    }
    // Fills all gaps below index as well, because entries are addressed by position.
    while (slot.effectVisuals.Num() <= index)
    {
        slot.effectVisuals.Add(CreateCosmeticMesh(mesh, bCastShadow));
    }
    UStaticMeshComponent* Visual = slot.effectVisuals[index];
    if (Visual && !Visual->IsVisible())
    {
        Visual->SetVisibility(true);
    }
    return Visual;
}

UStaticMeshComponent* UWeaponComponent::CreateCosmeticMesh(UStaticMesh* mesh, bool bCastShadow)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::CreateCosmeticMesh(GetOwner(), mesh, bCastShadow);
}

// Hides entries from firstIndex on and keeps them for reuse by GetEffectVisual. Passing 2 leaves
// entries 0 and 1 alone; a negative index counts as 0 and hides them all.
void UWeaponComponent::HideSlotVisuals(FWeaponSlot& slot, int32 firstIndex)
{
    for (int32 Index = FMath::Max(firstIndex, 0); Index < slot.effectVisuals.Num(); ++Index)
    {
        UStaticMeshComponent* Visual = slot.effectVisuals[Index];
        if (Visual && Visual->IsVisible())
        {
            Visual->SetVisibility(false);
        }
    }
}

void UWeaponComponent::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    enemySubsystem = UWorld::GetSubsystem<UEnemySubsystem>(World);
    projectileSubsystem = UWorld::GetSubsystem<UProjectileSubsystem>(World);
    if (AActor* Owner = GetOwner())
    {
        // Both components are looked up before the starting weapons are added, because reaching a
        // maximum level grants charges through dashComponent.
        playerStats = Owner->FindComponentByClass<UPlayerStatsComponent>();
        dashComponent = Owner->FindComponentByClass<UDashComponent>();
    }
    scratchTargets.Reserve(ScratchTargetReserve);
    clusterX.Reserve(ScratchTargetReserve);
    clusterY.Reserve(ScratchTargetReserve);
    for (UWeaponData* Weapon : startingWeapons)
    {
        // Goes through the normal path, so a weapon listed twice starts at level 2 if its maximum
        // allows, and entries beyond maxWeapons are dropped.
        AddOrLevelUpWeapon(Weapon);
    }
}

void UWeaponComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!enemySubsystem || !projectileSubsystem || !enemySubsystem->HasPlayer())
    {
        return;
    }
    const ACubeWorld* Cube = enemySubsystem->GetCubeWorld();
    if (!Cube)
    {
        SetBladesVisible(false);
        return;
    }
    // Returning here skips the boost and the slots, so a roll costs the player neither boost time
    // nor cooldown progress.
    if (Cube->IsRotating())
    {
        SuspendDuringRoll(DeltaTime);
        return;
    }
    // Runs on the first tick after a roll, before any slot updates.
    if (bWasRotating)
    {
        bWasRotating = false;
        RestartBladeTrails();
    }
    const float Rate = ConsumeBoostRate(DeltaTime);
    boostRateThisTick = Rate;
    // No enemy moves while the slots take their turn, so the faces are measured once a tick.
    for (FFaceMeasure& Measure : faceMeasures)
    {
        Measure = FFaceMeasure();
    }
    // Marks the measures as reusable for the length of the slot loop. It must be cleared
    // afterwards, or later use outside the loop could work with old enemy positions.
    bHoldFaceMeasures = true;
    for (FWeaponSlot& Slot : weapons)
    {
        TickSlot(Slot, DeltaTime, Rate);
    }
    bHoldFaceMeasures = false;
}

// Runs on every tick of a roll. It hides the trail and effect visuals but keeps the blades
// spinning, and leaves bWasRotating set so that TickComponent restarts the blade trails once the
// roll ends.
void UWeaponComponent::SuspendDuringRoll(float deltaTime)
{
    for (FWeaponSlot& Slot : weapons)
    {
        if (Slot.trailVisual && Slot.trailVisual->IsVisible())
        {
            Slot.trailVisual->SetVisibility(false, true);
        }
        HideSlotVisuals(Slot, 0);
    }
    SpinBlades(deltaTime);
    bWasRotating = true;
}

void UWeaponComponent::RestartBladeTrails()
{
    for (FWeaponSlot& Slot : weapons)
    {
        for (UNiagaraComponent* Trail : Slot.bladeTrails)
        {
            if (Trail)
            {
                // True asks for a reset, so a trail that is still active begins afresh as well.
                Trail->Activate(true);
            }
        }
    }
}

// Must be called once per tick, since it also uses up the time. The rate is read before the
// subtraction, so the tick in which a boost ends is still boosted in full.
float UWeaponComponent::ConsumeBoostRate(float deltaTime)
{
    const float Rate = fireRateBoostTime > 0.f ? fireRateBoostRate : 1.f;
    fireRateBoostTime = FMath::Max(fireRateBoostTime - deltaTime, 0.f);
    return Rate;
}

void UWeaponComponent::TickSlot(FWeaponSlot& slot, float deltaTime, float rate)
{
    if (!slot.weapon)
    {
        return;
    }
    const FWeaponSlotStats Stats = ComputeSlotStats(slot);
    // The ring follows the current stats on every tick, not just when the aura pulses.
    if (slot.weapon->fireMode == EWeaponFireMode::Aura)
    {
        UpdateAuraRing(slot, Stats);
    }
    if (UpdateMode(slot, Stats, deltaTime))
    {
        return;
    }
    // The boost makes the timer run faster and leaves the cooldown itself alone: a rate of 1.5
    // over a 0.02 second tick takes off 0.03.
    slot.cooldownTimer -= rate * deltaTime;
    if (slot.cooldownTimer > 0.f)
    {
        return;
    }
    // A slot that found no target tries again next tick.
    const bool bFired = Fire(slot, Stats);
    // The timer is set, not added to, so time past zero is dropped and a slot fires at most once
    // per tick, even after a long frame.
    slot.cooldownTimer = bFired ? Stats.cooldown : 0.f;
    // Counts successful Fire calls, not projectiles: a volley of five adds one.
    shotsFired += bFired ? 1 : 0;
}

// Does the work a mode needs on every tick between shots. True means the mode handles its own
// timing and TickSlot must skip the shared cooldown; only OrbitBlades does this. The caller must
// have checked that the slot has a weapon.
bool UWeaponComponent::UpdateMode(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    switch (slot.weapon->fireMode)
    {
    case EWeaponFireMode::OrbitBlades:
        UpdateOrbitBlades(slot, stats, deltaTime);
        return true;
    case EWeaponFireMode::Puddle:
        UpdatePuddle(slot, stats, deltaTime);
        // Puddle weapons share the ice trail update, so a change there affects both modes.
        UpdateIceTrail(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::IceTrail:
        UpdateIceTrail(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::Sweep:
        UpdateSweep(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::DashSlash:
        UpdateDashSlash(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::Tornado:
        UpdateTornado(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::HammerDrop:
        UpdateHammerDrop(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::Spotlight:
        UpdateSpotlight(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::Pet:
        UpdatePet(slot, stats, deltaTime);
        return false;
    case EWeaponFireMode::Shield:
        UpdateShield(slot, stats, deltaTime);
        return false;
    default:
        return false;
    }
}

bool UWeaponComponent::FireNearestTarget(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const FFacePoint P = enemySubsystem ? enemySubsystem->GetPlayerFacePoint() : FFacePoint();
    const int32 Target = enemySubsystem ? enemySubsystem->FindNearestEnemy(uint8(P.face), P.position, slot.weapon->range) : INDEX_NONE;
    // A missing subsystem also ends up here as INDEX_NONE, so the pointer can be used below
    // without another check.
    if (Target == INDEX_NONE)
    {
        return false;
    }
    const FVector2D Direction = DirectionBetween(P.position, enemySubsystem->GetEnemyFacePoint(Target).position);
    SpawnShot(slot, stats, Direction, slot.weapon->spreadAngle);
    return true;
}

// Fires along the aim whether or not an enemy is there, so it has no result to report.
void UWeaponComponent::FireAimDirection(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const ECubeSide Face = enemySubsystem ? enemySubsystem->GetPlayerFacePoint().face : ECubeSide::Top;
    SpawnShot(slot, stats, GetFaceAimDirection(Face), slot.weapon->spreadAngle);
}

void UWeaponComponent::FireRadialBurst(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    // The random start keeps bursts from repeating the same lanes, and the step closes the circle
    // evenly: 8 projectiles are 45 degrees apart.
    SpawnShot(slot, stats, UnitAt(RandomAngle()), 360.f / stats.projectiles);
}

// Done once, when the weapon is gained, so shots read ready systems and scales from the slot.
// Without a feedback subsystem the slot keeps its default values.
void UWeaponComponent::ResolveSlotEffects(FWeaponSlot& slot)
{
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    if (!Feedback || !slot.weapon)
    {
        return;
    }
    auto Resolve = [Feedback](FName Cue, TObjectPtr<UNiagaraSystem>& OutSystem, float& OutScale)
    {
        // An unset cue leaves both the system and its scale untouched.
        if (!Cue.IsNone())
        {
            OutSystem = Feedback->GetVfx(Cue, OutScale);
        }
    };
    Resolve(slot.weapon->projectileTrailFx, slot.loadedTrail, slot.trailFxScale);
    Resolve(slot.weapon->impactFx, slot.loadedImpact, slot.impactFxScale);
    Resolve(slot.weapon->bladeTrailFx, slot.loadedBladeTrail, slot.bladeTrailFxScale);
}

void UWeaponComponent::GrantMaxLevelDashCharges(const UWeaponData& weapon)
{
    if (weapon.maxLevelDashCharges >= 1 && dashComponent)
    {
        dashComponent->AddMaxCharges(weapon.maxLevelDashCharges);
    }
}

// Gives a unit vector in face coordinates. The aim comes from the hero if the owner is one,
// otherwise from the root's forward vector, otherwise from the X axis.
FVector2D UWeaponComponent::GetFaceAimDirection(ECubeSide face) const
{
    FVector World(1.0, 0.0, 0.0);
    const AActor* Owner = GetOwner();
    if (const APlayerCharacter* Hero = Cast<APlayerCharacter>(Owner))
    {
        World = Hero->GetAimDirection();
    }
    else if (const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr)
    {
        World = Root->GetForwardVector();
    }
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    const FVector2D OnFace = Cube ? Cube->WorldDirectionToFace(face, World) : FVector2D(World.X, World.Y);
    // An aim pointing straight into or out of the face projects to almost nothing and cannot be
    // normalised, so a fixed direction replaces it.
    return OnFace.IsNearlyZero(1e-4) ? FVector2D(1.0, 0.0) : OnFace.GetSafeNormal();
}

void UWeaponComponent::PlayFireSound(const UWeaponData& weapon) const
{
    if (UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld()))
    {
        Feedback->PlaySound(weapon.fireSound, 1.f, false);
    }
}

float UWeaponComponent::GetCubeHalfSize(float fallback) const
{
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    return Cube ? Cube->GetHalfSize() : fallback;
}

FWeaponSlot* UWeaponComponent::FindSlot(const UWeaponData* weapon)
{
    // Reuses the const search so the lookup exists once. Casting const away is valid because this
    // overload is only called on a non-const component.
    return const_cast<FWeaponSlot*>(static_cast<const UWeaponComponent*>(this)->FindSlot(weapon));
}

// Slots are matched by pointer, so the same data asset means the same weapon. The result points
// into the weapons array and must not be kept once a slot is added.
const FWeaponSlot* UWeaponComponent::FindSlot(const UWeaponData* weapon) const
{
    if (!weapon)
    {
        return nullptr;
    }
    for (const FWeaponSlot& Slot : weapons)
    {
        if (Slot.weapon == weapon)
        {
            return &Slot;
        }
    }
    return nullptr;
}
