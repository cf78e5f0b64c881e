/*
 * Holds the level's enemies as parallel arrays indexed by slot and spawns, damages, kills, queries
 * and ticks them on the faces of a cube. A spawn resolves its kind to a compact record, appends
 * one slot and rolls elite affixes or a tier before health and size are worked out. Damage passes
 * through filters and shields to the kill, which runs death spawns, blasts and rewards but leaves
 * the slot in place. Slots are removed only by the next tick's compaction or by a full clear, so
 * an index must not be kept across ticks; the id is the lasting handle. Each tick refreshes the
 * player, compacts, rebuilds the per-face grids that the radius queries read, then simulates,
 * applies contact damage and draws.
 */
#include "Enemies/EnemySubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Core/JolletUserSettings.h"
#include "Cube/CubeWorld.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/EnemyRules.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/GameEventSubsystem.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/ProjectileSubsystem.h"
#include "Progression/RunStatsSubsystem.h"
#include "Render/StaticMesh.h"

ZE_BEGIN_REFLECT(UEnemySubsystem, nullptr, CLASS_None)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(projectileSubsystem)
ZE_PROPERTY(feedbackSubsystem)
ZE_PROPERTY(propSubsystem)
ZE_PROPERTY(runStats)
ZE_PROPERTY(registeredTypes)
ZE_PROPERTY(renderer)
ZE_FUNCTION(SpawnEnemy)
ZE_FUNCTION(GetEnemyCount)
ZE_FUNCTION(GetEnemyCountOnFace)
ZE_FUNCTION(GetPlayerFacePoint)
ZE_FUNCTION(HasPlayer)
ZE_FUNCTION(ClearAllEnemies)
ZE_END_REFLECT()

using namespace EnemyRules;

namespace
{
constexpr float GridCellSize = 200.f;
// A starting reservation, not a limit: the scratch list can grow past it when more enemies crowd
// the player.
constexpr int32 ContactScratchCapacity = 256;
constexpr int32 InstanceCustomFloats = 4;
// Stencils: the danger outline, and the readable outline of the profile's high-readability mode.
constexpr uint8 DangerStencil = 3;
constexpr uint8 ReadableStencil = 4;
constexpr int32 MaxRolledAffixes = 6;
constexpr int32 AffixRollTries = 16;

// Bosses take 8 percent of a push, whether it comes from a weapon hit, ApplyKnockback or a
// shockwave.
constexpr float BossKnockbackFactor = 0.08f;
constexpr float BossStunFactor = 0.3f;
constexpr int32 ShockwaveTextLimit = 5;
constexpr float ContactReach = 10.f;
// Turns a kind's damage per second into the size of one contact hit: 20 per second lands as 12.
constexpr float ContactDamageScale = 0.6f;
// A hit of at least this much, or of this share of the kind's health, shows big.
constexpr float BigHitAmount = 50.f;
constexpr float BigHitHealthShare = 0.34f;
// Cosine of the half angle the shield covers, about 70 degrees to either side of the facing.
constexpr float FrontShieldDot = 0.34f;
constexpr float SpinExposedFactor = 1.5f;
constexpr float ArmouredFactor = 0.5f;
constexpr float HitPush = 420.f;
// Kinds with at least this much base health get the big pop.
constexpr float BigPopHealth = 60.f;

constexpr float SplitHealthScale = 0.3f;
constexpr float SplitScale = 0.65f;
constexpr int32 SplitCopies = 3;
constexpr float BlastDelay = 0.9f;
constexpr float BlastRadius = 260.f;
constexpr float BlastDamage = 18.f;

// Copies the tuning of a kind into the flat record that the per-slot code reads, so that code does
// not go back to the asset. The summon and death-spawn indices and the summon count are not set
// here, because those kinds may not be registered yet; RegisterEnemyType fills them in afterwards.
FEnemyTypeRecord MakeRecord(const UEnemyTypeData& Type, int32 VisualIndex)
{
    FEnemyTypeRecord Record;
    Record.moveSpeed = Type.moveSpeed;
    Record.acceleration = Type.acceleration;
    Record.radius = Type.radius;
    Record.separationStrength = Type.separationStrength;
    Record.heightOffset = Type.heightOffset;
    Record.meshScale = Type.meshScale;
    Record.maxHealth = Type.maxHealth;
    Record.contactDamagePerSecond = Type.contactDamagePerSecond;
    Record.bIsRanged = Type.behavior == EEnemyBehavior::Ranged;
    Record.preferredDistance = Type.preferredDistance;
    Record.attackRange = Type.attackRange;
    Record.attackInterval = Type.attackInterval;
    Record.summonInterval = Type.summonInterval;
    Record.feedbackColor = Type.feedbackColor;
    Record.bIsBoss = Type.bIsBoss;
    Record.visualIndex = VisualIndex;
    Record.enrageTime = Type.enrageTime;
    Record.ability = Type.ability;
    Record.abilityRange = Type.abilityRange;
    Record.abilityWindup = Type.abilityWindup;
    Record.abilityDuration = Type.abilityDuration;
    Record.abilityRecovery = Type.abilityRecovery;
    // A kind with a zero or negative cooldown still waits a tenth of a second, so the timers
    // derived from it stay positive.
    Record.abilityCooldown = FMath::Max(Type.abilityCooldown, 0.1f);
    Record.abilityRadius = Type.abilityRadius;
    Record.abilityPower = Type.abilityPower;
    Record.abilitySpeed = Type.abilitySpeed;
    Record.bAbilityHurtsEnemies = Type.bAbilityHurtsEnemies;
    Record.bDiesAfterAbility = Type.bDiesAfterAbility;
    Record.bChargeOnSpawn = Type.bChargeOnSpawn;
    Record.bFrontShield = Type.bFrontShield;
    Record.shieldDamageScale = Type.shieldDamageScale;
    Record.turnRate = Type.turnRate;
    Record.bFlanker = Type.bFlanker;
    Record.lifetime = Type.lifetime;
    Record.deathSpawnCount = Type.deathSpawnCount;
    // 255 marks split copies, so a real generation count stays below it.
    Record.deathSpawnGenerations = FMath::Clamp(Type.deathSpawnGenerations, 1, int32(UEnemySubsystem::SplitCopyGeneration) - 1);
    Record.deathSpawnHealthScale = Type.deathSpawnHealthScale;
    Record.bCanBeElite = Type.bCanBeElite;
    return Record;
}

// Picks the outline with danger first: a kind that asks for it, or one that cannot be elite, keeps
// the danger outline even in high-readability mode. RegisterEnemyType calls this when it registers
// the kind, so the user setting is read at that moment.
uint8 StencilOf(const UEnemyTypeData& Type)
{
    if (Type.bDangerOutline || !Type.bCanBeElite)
    {
        return DangerStencil;
    }
    return UJolletUserSettings::Get()->bHighReadability ? ReadableStencil : 0;
}
} // namespace

UEnemySubsystem::UEnemySubsystem() = default;

bool UEnemySubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

// The one list of per-slot arrays, used to reserve, clear and compact them together. An array
// added to the class must appear both here and in AppendSlot. If it is missing here, a removal
// leaves it one entry longer than the others, and the slots that move afterwards read another
// enemy's value.
template <class FVisit> void UEnemySubsystem::ForEachEnemyArray(FVisit&& Visit)
{
    Visit(positions);
    Visit(velocities);
    Visit(facings);
    Visit(healths);
    Visit(maxHealths);
    Visit(attackTimers);
    Visit(summonTimers);
    Visit(ids);
    Visit(faces);
    Visit(typeIndices);
    Visit(hitFlashes);
    Visit(pulses);
    Visit(knockbacks);
    Visit(appearTimers);
    Visit(appearDurations);
    Visit(abilityStates);
    Visit(abilityTimers);
    Visit(abilityDirections);
    Visit(hasteTimers);
    Visit(stunTimers);
    Visit(slowTimers);
    Visit(slowFactors);
    Visit(burnTimers);
    Visit(burnDamages);
    Visit(affixes);
    Visit(tiers);
    Visit(generations);
    Visit(chainLeaderIds);
    Visit(ages);
    Visit(scales);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void UEnemySubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Asking for these as dependencies makes the collection initialize them before this subsystem
    // goes on, so the pointers can be used from here on.
    projectileSubsystem = Collection.InitializeDependency<UProjectileSubsystem>();
    feedbackSubsystem = Collection.InitializeDependency<UFeedbackSubsystem>();
    ForEachEnemyArray([](auto& Array) { Array.Reserve(MaxEnemies); });
    for (TArray<int32>& List : faceEnemyLists)
    {
        List.Reserve(MaxEnemies);
    }
    // Kinds are refused beyond MaxEnemyTypes, so this reservation means typeRecords does not
    // reallocate. SpawnEnemy relies on that: it holds a record reference while spawn events run,
    // and a listener may register another kind.
    registeredTypes.Reserve(MaxEnemyTypes);
    typeRecords.Reserve(MaxEnemyTypes);
    contactScratch.Reserve(ContactScratchCapacity);
    shockwaveScratch.Reserve(MaxEnemies);
    faceDirty.Init(true, NumCubeSides);
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        faceTimeAccum[Face] = 0.f;
        faceTimeStep[Face] = 0.f;
    }
}

// The cube is looked up here and not in Initialize, since it is an actor of the level. Until it
// has been found SpawnEnemy refuses every request and Tick returns at once. The grids need the
// cube's half size, so they are set up here too.
void UEnemySubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    cubeWorld = ACubeWorld::Find(&InWorld);
    runStats = InWorld.GetSubsystem<URunStatsSubsystem>();
    if (cubeWorld)
    {
        for (FFaceSpatialGrid& Grid : grids)
        {
            Grid.Init(cubeWorld->GetHalfSize(), GridCellSize);
        }
    }
}

void UEnemySubsystem::Deinitialize()
{
    // Empties the slots before the records go, because slots refer to their kind by index into
    // those records.
    ClearAllEnemies();
    renderer.Reset();
    registeredTypes.Empty();
    typeRecords.Empty();
    cubeWorld = nullptr;
    propSubsystem = nullptr;
    runStats = nullptr;
    Super::Deinitialize();
}

// ---------------------------------------------------------------------------------------------
// Kinds and spawning
// ---------------------------------------------------------------------------------------------

int32 UEnemySubsystem::RegisterEnemyType(UEnemyTypeData* type)
{
    if (!type || !type->mesh)
    {
        return -1;
    }
    // Registering is idempotent: a known kind returns its existing index without a second visual.
    // SpawnEnemy depends on this, as it calls here for every spawn.
    const int32 Known = registeredTypes.IndexOfByKey(type);
    if (Known != INDEX_NONE)
    {
        return Known;
    }
    if (registeredTypes.Num() >= MaxEnemyTypes)
    {
        return -1;
    }
    const int32 Visual =
        renderer.RegisterVisual(type->mesh, type->materialOverride, type->bCastShadow, InstanceCustomFloats, StencilOf(*type));
    // Counts the kind at scale 1; SpawnEnemy raises the margin again for individuals that come out
    // larger.
    maxEnemyRadius = FMath::Max(maxEnemyRadius, type->radius);

    // Appended before its summon and death-spawn kinds, so a cycle between kinds finds this one
    // registered instead of recursing without end.
    const int32 Index = registeredTypes.Add(type);
    typeRecords.Add(MakeRecord(*type, Visual));

    // A kind that names itself uses its own index. A missing kind, one without a mesh, or one that
    // finds the table full gives -1, which simply leaves this kind without summons or death
    // spawns. For example, A at index 0 death-spawns B, which takes index 1; if B summons A, the
    // lookup finds A and stores 0.
    const int32 SummonIndex = type->summonType == type ? Index : RegisterEnemyType(type->summonType);
    const int32 DeathSpawnIndex = type->deathSpawnType == type ? Index : RegisterEnemyType(type->deathSpawnType);
    // Taken only after the nested registrations, which append to the same array.
    FEnemyTypeRecord& Record = typeRecords[Index];
    Record.summonTypeIndex = SummonIndex;
    Record.summonCount = SummonIndex >= 0 ? type->summonCount : 0;
    Record.deathSpawnTypeIndex = DeathSpawnIndex;
    return Index;
}

// Adds one enemy at the end of the arrays, or returns false if the cube, a slot or a usable kind
// is lacking. On success the new enemy is the last slot, which SpawnEnemyGroup relies on. Health
// scale, size and generation come from the spawn members that RunDeathFollowUp sets around its
// calls, not from parameters.
bool UEnemySubsystem::SpawnEnemy(UEnemyTypeData* enemyType, FFacePoint location)
{
    // Includes the dead that wait for compaction, so a burst of kills frees no room until the next
    // tick.
    const int32 Count = healths.Num();
    if (Count >= capacity || !cubeWorld)
    {
        return false;
    }
    const int32 TypeIndex = RegisterEnemyType(enemyType);
    if (TypeIndex < 0)
    {
        return false;
    }
    const FEnemyTypeRecord& Record = typeRecords[TypeIndex];
    // Keeps the last slots for bosses, so a crowd cannot block one. With a capacity of 500 and a
    // reserve of 10, ordinary kinds are refused from 490 enemies on, while a boss still fits up to
    // 500.
    if (!Record.bIsBoss && Count >= capacity - BossReserve)
    {
        return false;
    }

    // Group members and death spawns are placed by plain offsets that may reach past the face
    // edge. The wrapped point may lie on another face, so the code below reads the face back from
    // the slot and not from the request.
    AppendSlot(ACubeWorld::WrapFacePoint(location, cubeWorld->GetHalfSize()));
    const int32 Slot = Count;
    // Kind indices are stored in one byte, so MaxEnemyTypes must not exceed 256.
    typeIndices[Slot] = uint8(TypeIndex);
    // Must come before the health and size below, which read the affixes and tier it sets.
    RollEliteAndTier(Slot, Record);

    const uint8 Affixes = affixes[Slot];
    const bool bElite = Affixes != 0;
    // The factors multiply. With a run multiplier of 1.5, a plain elite of 20 base health gets 20
    // x 1.5 x 3 = 90 before the spawn scale and tier factor, and a tough one 180. A boss at a run
    // multiplier of 2 uses only 1.5.
    float Health = healthMultiplier;
    if (Record.bIsBoss)
    {
        // Bosses follow half the run's health growth.
        Health = (Health - 1.f) * 0.5f + 1.f;
    }
    Health *= spawnHealthScale;
    if (bElite)
    {
        Health *= (Affixes & AffixTough) ? 6.f : 3.f;
    }
    Health *= TierHealthFactor[tiers[Slot]];
    healths[Slot] = maxHealths[Slot] = Health * Record.maxHealth;

    // The random first wait keeps enemies spawned together from attacking in step: an interval of
    // 2 seconds starts between 1 and 2.
    attackTimers[Slot] = Record.attackInterval * FMath::FRandRange(0.5f, 1.f);
    summonTimers[Slot] = Record.summonInterval * FMath::FRandRange(0.5f, 1.f);
    ids[Slot] = nextEnemyId;
    lastSpawnedId = nextEnemyId;
    ++nextEnemyId;

    const ECubeSide Face = faces[Slot];
    // Only enemies on the top face get an intro; elsewhere, or without a feedback config, the time
    // stays 0 and the enemy is active at once. While the timer runs, FindNearest and the contact
    // damage pass the enemy over.
    float AppearTime = 0.f;
    if (feedbackSubsystem && IsOnTopFace(Face))
    {
        if (const UFeedbackConfig* Config = feedbackSubsystem->GetConfig())
        {
            AppearTime = Record.bIsBoss ? Config->bossSpawnIntro : Config->enemySpawnIntro;
        }
    }
    appearTimers[Slot] = AppearTime;
    appearDurations[Slot] = AppearTime;

    const float EliteScale = bElite ? ((Affixes & AffixTough) ? 1.68f : 1.2f) : 1.f;
    scales[Slot] = spawnScale * EliteScale * TierScaleFactor[tiers[Slot]];
    // Queries walk this margin and test radius x scale: a grown enemy must widen it or its edge is missed.
    maxEnemyRadius = FMath::Max(maxEnemyRadius, Record.radius * scales[Slot]);
    generations[Slot] = uint8(spawnGeneration);

    // Spinners start already spinning and so shielded, for one full cooldown. Burrowers and kinds
    // that charge on spawn start with an expired timer. The rest wait 30 to 100 percent of their
    // cooldown, so 5 seconds becomes 1.5 to 5 and a wave does not act as one.
    if (Record.ability == EEnemyAbility::Spin)
    {
        abilityStates[Slot] = AbilityActive;
        abilityTimers[Slot] = Record.abilityCooldown;
    }
    else if (Record.ability == EEnemyAbility::Burrow || Record.bChargeOnSpawn)
    {
        abilityTimers[Slot] = 0.f;
    }
    else
    {
        abilityTimers[Slot] = Record.abilityCooldown * FMath::FRandRange(0.3f, 1.f);
    }

    AnnounceSpawn(Slot, Record, *enemyType);
    MarkFaceDirty(Face);
    return true;
}

// Gives every array one neutral entry and leaves the real values to SpawnEnemy. Speed and size
// factors start at 1, since 0 would freeze or shrink the enemy. The arrays must match those of
// ForEachEnemyArray.
void UEnemySubsystem::AppendSlot(const FFacePoint& point)
{
    positions.Add(point.position);
    velocities.Add(FVector2D::ZeroVector);
    facings.Add(FMath::FRandRange(-180.f, 180.f));
    healths.Add(0.f);
    maxHealths.Add(0.f);
    attackTimers.Add(0.f);
    summonTimers.Add(0.f);
    ids.Add(0);
    faces.Add(point.face);
    typeIndices.Add(0);
    hitFlashes.Add(0.f);
    pulses.Add(0.f);
    knockbacks.Add(FVector2D::ZeroVector);
    appearTimers.Add(0.f);
    appearDurations.Add(0.f);
    abilityStates.Add(0);
    abilityTimers.Add(0.f);
    abilityDirections.Add(FVector2D::ZeroVector);
    hasteTimers.Add(0.f);
    stunTimers.Add(0.f);
    slowTimers.Add(0.f);
    slowFactors.Add(1.f);
    burnTimers.Add(0.f);
    burnDamages.Add(0.f);
    affixes.Add(0);
    tiers.Add(0);
    generations.Add(0);
    chainLeaderIds.Add(0);
    ages.Add(0.f);
    scales.Add(1.f);
}

// Makes a slot elite, tinted or plain. An elite returns before the tier rolls, so the two do not
// combine, and the health and reward factors for them do not stack.
void UEnemySubsystem::RollEliteAndTier(int32 slot, const FEnemyTypeRecord& record)
{
    // Children (death spawns, splits, summons, group members) and bosses are never elite or tinted.
    if (bSuppressRolls || record.bIsBoss || !record.bCanBeElite || spawnGeneration != 0)
    {
        return;
    }
    if (eliteChance > 0.f && Roll() < eliteChance)
    {
        const int32 Wanted = FMath::RandRange(1, FMath::Max(1, FMath::Min(maxAffixes, MaxRolledAffixes)));
        uint8 Bits = 0;
        int32 Rolled = 0;
        // A bit that is already set costs a try but adds nothing, so an elite can end with fewer
        // affixes than wanted. The first try sets a bit whatever it rolls, so an elite has at
        // least one.
        for (int32 Try = 0; Try < AffixRollTries && Rolled < Wanted; ++Try)
        {
            // The upper bound keeps a roll of exactly 1 in range: 6 would become bit 5.
            const int32 Bit = FMath::Min(int32(Roll() * MaxRolledAffixes), MaxRolledAffixes - 1);
            if (!(Bits & (1 << Bit)))
            {
                Bits |= uint8(1 << Bit);
                ++Rolled;
            }
        }
        if (Bits != 0)
        {
            affixes[slot] = Bits;
            return;
        }
    }
    // Purple is rolled only when red misses, which lowers its real share. With red at 0.3 and
    // purple at 0.35, purple comes out at 0.7 x 0.35, about 0.25.
    if (redChance > 0.f && Roll() < redChance)
    {
        tiers[slot] = 2;
    }
    else if (purpleChance > 0.f && Roll() < purpleChance)
    {
        tiers[slot] = 1;
    }
}

// Runs once the slot is complete, because event listeners may read the new enemy. It also counts
// bosses up; Kill and DespawnEnemy count them down through CountBossGone, and the two sides must
// stay paired or the boss music ends at the wrong time.
void UEnemySubsystem::AnnounceSpawn(int32 slot, const FEnemyTypeRecord& record, const UEnemyTypeData& type)
{
    const FFacePoint Point = GetEnemyFacePoint(slot);
    const bool bOnTop = IsOnTopFace(Point.face);
    if (record.bIsBoss)
    {
        ++bossesAlive;
        if (feedbackSubsystem)
        {
            feedbackSubsystem->StartBossMusic();
        }
        UGameEventSubsystem::Fire(this, EJolletEvent::BossSpawned, cubeWorld->FacePointToWorld(Point));
        // Sky: USkySubsystem::SetBossActive(true) once the sky is in.
    }
    if (affixes[slot] != 0)
    {
        UGameEventSubsystem::Fire(this, EJolletEvent::EliteSpawned, cubeWorld->FacePointToWorld(Point));
        if (bOnTop && feedbackSubsystem)
        {
            static const FText EliteWord = NSLOCTEXT("ZimbleEnemies", "Elite", "ÉLITE");
            feedbackSubsystem->ShowTextAtFacePoint(Point, type.meshScale * 140.f + type.heightOffset, EliteWord, EFeedbackTextStyle::Word);
            static const FName EliteCue(TEXT("Enemy.Elite"));
            feedbackSubsystem->PlaySoundAtFacePoint(EliteCue, Point, 60.f, 0.6f);
        }
    }
    // A running appear timer already implies the top face and a config, so there is no second face
    // test.
    if (appearTimers[slot] > 0.f && feedbackSubsystem)
    {
        feedbackSubsystem->SummonCircle(Point, record.radius * (record.bIsBoss ? 2.2f : 1.5f), appearTimers[slot],
                                        record.bIsBoss ? FLinearColor(1.f, 0.2f, 0.25f, 1.f) : FLinearColor(0.75f, 0.35f, 1.f, 1.f));
        if (record.bIsBoss)
        {
            feedbackSubsystem->WarningSign(Point, record.meshScale * 130.f + 200.f, appearTimers[slot]);
            static const FText BossWord = NSLOCTEXT("ZimbleEnemies", "BossIncoming", "BOSS !");
            feedbackSubsystem->ShowTextAtFacePoint(Point, 300.f, BossWord, EFeedbackTextStyle::Shout);
            static const FName BossSpawnCue(TEXT("Enemy.BossSpawn"));
            feedbackSubsystem->PlaySoundAtFacePoint(BossSpawnCue, Point, 100.f, 1.f);
        }
    }
}

// Spawns the members of a group around a point and returns how many were placed, which can be
// fewer than the group size when slots run out. Kinds with a group size below 2 go straight to
// SpawnEnemy and keep their chance to be elite.
int32 UEnemySubsystem::SpawnEnemyGroup(UEnemyTypeData* type, FFacePoint point)
{
    if (!type)
    {
        return 0;
    }
    if (type->groupSize < 2)
    {
        return SpawnEnemy(type, point) ? 1 : 0;
    }

    FVector2D Direction = FVector2D::ZeroVector;
    // Formations face the first target that BuildFaceTargets listed for this face. With no target
    // the direction is random, and a target exactly on the point falls back to the X axis, since a
    // zero direction would collapse the line or chain onto one spot.
    const FFaceTargets& Targets = faceTargets[FMath::Min(int32(point.face), NumCubeSides - 1)];
    if (Targets.count > 0)
    {
        Direction = (Targets.points[0] - point.position).GetSafeNormal();
    }
    else
    {
        Direction = RandomDirection();
    }
    if (Direction.IsNearlyZero())
    {
        Direction = FVector2D(1.0, 0.0);
    }
    const float Heading = HeadingOf(Direction);

    const int32 Members = type->groupSize;
    const double Spacing = type->groupSpacing;
    // Saved and not just cleared afterwards, so that a group spawned while rolls are already
    // suppressed does not switch them back on for its caller.
    const bool bWasSuppressed = bSuppressRolls;
    bSuppressRolls = true;
    int32 Spawned = 0;
    for (int32 Member = 0; Member < Members; ++Member)
    {
        FFacePoint MemberPoint = point;
        switch (type->groupShape)
        {
        case EEnemyGroupShape::Cluster:
            // The reach grows with the square root of the size, so larger clusters spread out
            // without thinning: 9 members at a spacing of 50 lie within 150 of the point.
            MemberPoint.position += RandomDirection() * (Roll() * FMath::Sqrt(double(Members)) * Spacing);
            break;
        case EEnemyGroupShape::Line:
        {
            // Centres the line on the point, at right angles to the heading: 5 members 100 apart
            // sit at -200, -100, 0, 100 and 200.
            const double Offset = (Member - (Members - 1) * 0.5) * Spacing;
            MemberPoint.position += FVector2D(-Direction.Y * Offset, Direction.X * Offset);
            break;
        }
        case EEnemyGroupShape::Chain:
            MemberPoint.position -= Direction * (Member * Spacing);
            break;
        }
        // Read before the spawn overwrites it, so it holds the id of the member just ahead.
        const int32 PreviousId = lastSpawnedId;
        if (!SpawnEnemy(type, MemberPoint))
        {
            break;
        }
        const int32 Slot = healths.Num() - 1;
        facings[Slot] = Heading;
        if (type->groupShape == EEnemyGroupShape::Line && type->bChargeOnSpawn)
        {
            // A staggered charge down the line.
            abilityDirections[Slot] = Direction;
            // Each member starts 0.06 seconds after its neighbour, so the third begins at 0.12.
            // This replaces the zero timer that SpawnEnemy gave a kind charging on spawn.
            abilityTimers[Slot] = Member * 0.06f;
        }
        else if (type->groupShape == EEnemyGroupShape::Chain && Spawned > 0)
        {
            // The link is an id and not a slot, because compaction moves enemies between slots.
            // Each member follows the one before it, and the first has no leader.
            chainLeaderIds[Slot] = PreviousId;
            ++followerCount;
        }
        ++Spawned;
    }
    bSuppressRolls = bWasSuppressed;
    return Spawned;
}

// ---------------------------------------------------------------------------------------------
// Damage, death and kills
// ---------------------------------------------------------------------------------------------

bool UEnemySubsystem::DamageEnemy(int32 slot, float amount, EDamageSource source)
{
    // Returns true only when this hit kills. The factors apply in a fixed order: outgoing filter,
    // armour, front shield, spin. A hit of 20 on an armoured spinner that has stopped spinning
    // does 20 x 0.5 x 1.5 = 15.
    if (!IsValidSlot(slot) || healths[slot] <= 0.f)
    {
        return false;
    }
    // Every weapon hit comes here: the slot is checked once, and its rows are then read raw.
    const FEnemyTypeRecord& Record = typeRecords[typeIndices.GetData()[slot]];
    // A burrower outside its active state is underground: the hit does nothing and is neither
    // recorded nor shown.
    if (Record.ability == EEnemyAbility::Burrow && abilityStates.GetData()[slot] != AbilityActive)
    {
        return false;
    }
    if (source == EDamageSource::Weapon && OutgoingDamageFilter.IsBound())
    {
        amount = OutgoingDamageFilter.Execute(slot, amount);
        // The filter may have reached this enemy itself.
        if (!IsValidSlot(slot) || healths[slot] <= 0.f)
        {
            return false;
        }
    }
    if (affixes.GetData()[slot] & AffixArmoured)
    {
        amount *= ArmouredFactor;
    }

    const ECubeSide Face = faces.GetData()[slot];
    const FVector2D Position = positions.GetData()[slot];
    bool bShielded = false;
    const bool bPlayerHere = bHasPlayer && playerFacePoint.face == Face;
    // The shield looks at where the player stands, not where the hit came from, so a blast from
    // behind is still reduced while the enemy faces the player. With the player on another face
    // there is no shared direction and the shield does not count.
    if (Record.bFrontShield && bPlayerHere)
    {
        const double FacingRadians = FMath::DegreesToRadians(double(facings[slot]));
        const FVector2D Facing(FMath::Cos(FacingRadians), FMath::Sin(FacingRadians));
        const FVector2D ToPlayer = (playerFacePoint.position - Position).GetSafeNormal();
        if (FVector2D::DotProduct(Facing, ToPlayer) >= FrontShieldDot)
        {
            bShielded = true;
            amount *= Record.shieldDamageScale;
        }
    }
    if (Record.ability == EEnemyAbility::Spin)
    {
        if (abilityStates[slot] == AbilityActive)
        {
            bShielded = true;
            amount *= Record.shieldDamageScale;
        }
        else
        {
            amount *= SpinExposedFactor;
        }
    }

    float& Health = healths.GetData()[slot];
    Health -= amount;
    if (runStats)
    {
        // Records the amount after all factors and without capping it at the health left, so
        // overkill is included.
        runStats->RecordDamageDealt(amount, source);
    }
    hitFlashes.GetData()[slot] = 1.f;
    pulses.GetData()[slot] = 1.f;
    MarkFaceDirty(Face);

    // ApplyKnockback's push, which a killing hit no longer gives.
    if (source == EDamageSource::Weapon && bPlayerHere && Health > 0.f)
    {
        const FVector2D Away = Position - playerFacePoint.position;
        const FVector2D Direction = Away.SizeSquared() < 1e-8 ? FVector2D::ZeroVector : Away.GetSafeNormal();
        // Small enemies fly further: a radius of 40 gives weight 1, a radius of 20 would give 2
        // and is held at 1.5, and a radius of 200 would give 0.2 and is raised to 0.35.
        const float Weight = FMath::Clamp(40.f / FMath::Max(Record.radius, 1.f), 0.35f, 1.5f);
        knockbacks.GetData()[slot] += Direction * (HitPush * Weight) * (Record.bIsBoss ? BossKnockbackFactor : 1.f);
    }
    PresentHit(slot, Record, amount, bShielded);

    bool bKilled = false;
    if (Health <= 0.f)
    {
        Kill(slot);
        bKilled = true;
    }
    if (source == EDamageSource::Weapon)
    {
        // Sent after the kill, so kill listeners run before hit listeners. A killed enemy's slot
        // still holds its data here, as removal waits for the next tick, unless a listener cleared
        // everything.
        OnEnemyHit.Broadcast(slot, amount, bKilled);
    }
    return bKilled;
}

void UEnemySubsystem::PresentHit(int32 slot, const FEnemyTypeRecord& record, float amount, bool bShielded)
{
    if (!feedbackSubsystem)
    {
        return;
    }
    const FFacePoint Point = GetEnemyFacePoint(slot);
    const float BurstHeight = record.meshScale * 60.f + record.heightOffset;
    // The share is of the kind's base health, not the run-scaled maximum: a kind with 60 shows big
    // from 20.4. A shielded hit stays small whatever its amount.
    const bool bBig = !bShielded && (amount >= BigHitAmount || amount >= BigHitHealthShare * record.maxHealth);
    if (bBig)
    {
        feedbackSubsystem->BurstAt(Point, BurstHeight, EBurstStyle::Spark, FLinearColor(1.f, 0.95f, 0.75f, 1.f), 7, 1.4f);
    }
    else if (bShielded)
    {
        feedbackSubsystem->BurstAt(Point, BurstHeight, EBurstStyle::Spark, FLinearColor(0.6f, 0.85f, 1.f, 1.f), 3, 1.f);
        if (IsOnTopFace(Point.face))
        {
            static const FName ShieldedCue(TEXT("Enemy.Shielded"));
            feedbackSubsystem->PlaySoundAtFacePoint(ShieldedCue, Point, BurstHeight, 0.5f);
        }
    }
    else
    {
        feedbackSubsystem->BurstAt(Point, BurstHeight, EBurstStyle::Spark, FLinearColor(1.f, 0.95f, 0.75f, 1.f), 3, 1.f);
    }
    feedbackSubsystem->ShowDamageNumber(Point, record.meshScale * 70.f + BurstHeight, amount, bBig, ids[slot]);
}

// Expects a living enemy, which DamageEnemy has checked. Setting health to 0 first makes any
// damage that a listener sends back to this slot return early, so one enemy does not die twice.
void UEnemySubsystem::Kill(int32 slot)
{
    healths[slot] = 0.f;
    MarkFaceDirty(faces[slot]);
    const int32 TypeIndex = typeIndices[slot];
    const FEnemyTypeRecord& Record = typeRecords[TypeIndex];
    const bool bBoss = Record.bIsBoss;
    const FFacePoint Point = GetEnemyFacePoint(slot);
    PresentKill(slot, Record);

    // Copied before the death spawns and listeners run, since those can add enemies or clear the
    // arrays.
    const uint8 EliteBits = affixes[slot] & EliteAffixMask;
    const uint8 Tier = tiers[slot];
    if (bBoss)
    {
        UGameEventSubsystem::Fire(this, EJolletEvent::BossDefeated, cubeWorld->FacePointToWorld(Point));
        CountBossGone();
    }
    RunDeathFollowUp(slot, Point);

    // Listeners may spawn or register kinds; the arrays keep their capacity, so only indices are held.
    UEnemyTypeData* Type = registeredTypes.IsValidIndex(TypeIndex) ? registeredTypes[TypeIndex].Get() : nullptr;
    OnEnemyKilled.Broadcast(Type, Point);
    const int32 Reward = Type ? Type->experienceReward : 0;
    // The bonus depends on rank: for a reward of 5, an elite adds 20, tier 2 adds 10 and tier 1
    // adds 5. A kind without a reward gives 0 in every case.
    if (EliteBits != 0)
    {
        DropBonusExperience(Point, 4 * Reward, true);
        if (feedbackSubsystem)
        {
            const FLinearColor EliteGold(1.f, 0.7f, 0.12f, 1.f);
            feedbackSubsystem->RingAt(Point, EliteGold, 30.f, 500.f, 0.45f, 0.9f);
            feedbackSubsystem->BurstAt(Point, 60.f, EBurstStyle::Sparkle, EliteGold, 14, 1.4f);
        }
        OnEliteKilled.Broadcast(Point);
    }
    else if (Tier > 0)
    {
        DropBonusExperience(Point, Tier * Reward, false);
        if (feedbackSubsystem)
        {
            feedbackSubsystem->RingAt(Point, TierGlow[FMath::Min(int32(Tier), 2)], 25.f, Tier * 120.f + 260.f, 0.35f, 0.8f);
        }
    }
}

void UEnemySubsystem::DropBonusExperience(const FFacePoint& point, int32 value, bool bLaunched)
{
    // Looked up at the drop: the pickups depend on this subsystem, not the other way round.
    UWorld* World = GetWorld();
    if (UPickupSubsystem* Pickups = World ? World->GetSubsystem<UPickupSubsystem>() : nullptr)
    {
        Pickups->DropExperience(point, value, bLaunched);
    }
}

void UEnemySubsystem::PresentKill(int32 slot, const FEnemyTypeRecord& record)
{
    if (!feedbackSubsystem)
    {
        return;
    }
    const FFacePoint Point = GetEnemyFacePoint(slot);
    const float Height = record.meshScale * 40.f + record.heightOffset;
    // Mesh scale times radius sets the size of the whole effect, within limits: 60 gives 10 shards
    // at about 1.33 scale, while tiny kinds still get 5 and huge ones stop at 40.
    const float Size = record.meshScale * record.radius;
    feedbackSubsystem->BurstAt(Point, Height, EBurstStyle::Shard, record.feedbackColor, FMath::Clamp(FMath::RoundToInt(Size / 6.f), 5, 40),
                               FMath::Clamp(Size / 45.f, 0.8f, 3.f));
    feedbackSubsystem->BurstAt(Point, 20.f, EBurstStyle::Puff, FLinearColor(0.95f, 0.93f, 0.9f, 1.f), 4,
                               FMath::Clamp(Size * 0.02f, 0.8f, 3.f));
    if (IsOnTopFace(Point.face))
    {
        static const FName BossDownCue(TEXT("Enemy.BossDown"));
        static const FName PopCue(TEXT("Enemy.Pop"));
        feedbackSubsystem->PlaySoundAtFacePoint(record.bIsBoss ? BossDownCue : PopCue, Point, Height, 1.f);
    }
    if (record.bIsBoss)
    {
        feedbackSubsystem->BurstAt(Point, Height, EBurstStyle::Confetti, FLinearColor(0.f, 0.f, 0.f, 0.f), 80, 2.f);
        feedbackSubsystem->RingAt(Point, FLinearColor(1.f, 0.85f, 0.3f, 1.f), 50.f, 900.f, 0.6f, 0.9f);
        static const FText BossDownWord = NSLOCTEXT("ZimbleEnemies", "BossDown", "K.O. !");
        feedbackSubsystem->ShowTextAtFacePoint(Point, Height + 250.f, BossDownWord, EFeedbackTextStyle::Shout);
        feedbackSubsystem->HitStop(0.16f, true);
        feedbackSubsystem->AddTrauma(0.7f);
    }
    else if (record.maxHealth >= BigPopHealth)
    {
        feedbackSubsystem->RingAt(Point, record.feedbackColor, 20.f, 3.f * Size, 0.3f, 0.8f);
        static const FText PopWords[] = {FText::FromString(TEXT("POP !")), FText::FromString(TEXT("PAF !")),
                                         FText::FromString(TEXT("BOUM !")), FText::FromString(TEXT("SPLASH !")),
                                         FText::FromString(TEXT("CRAC !"))};
        const FText& Word = PopWords[FMath::RandRange(0, int32(UE_ARRAY_COUNT(PopWords)) - 1)];
        feedbackSubsystem->ShowTextAtFacePoint(Point, Height + 120.f, Word, EFeedbackTextStyle::Word);
        feedbackSubsystem->AddTrauma(0.22f);
    }
}

// Spawns what a death leaves behind. SpawnEnemy takes health scale, size and generation from
// members, so they are set for each batch and put back at the end. They are restored to their
// saved values, not to defaults, because a death can happen inside another spawn. A failed spawn
// is ignored, so near capacity fewer children appear.
void UEnemySubsystem::RunDeathFollowUp(int32 slot, const FFacePoint& point)
{
    ReleaseChainFollower(slot);
    const int32 TypeIndex = typeIndices[slot];
    const uint8 Generation = generations[slot];
    const uint8 Affixes = affixes[slot];

    const int32 SavedGeneration = spawnGeneration;
    const float SavedHealthScale = spawnHealthScale;
    const float SavedScale = spawnScale;
    const bool bSavedSuppress = bSuppressRolls;
    bSuppressRolls = true;

    const FEnemyTypeRecord& Record = typeRecords[TypeIndex];
    const int32 DeathSpawnIndex = Record.deathSpawnTypeIndex;
    const int32 DeathSpawns = Record.deathSpawnCount;
    const float Radius = Record.radius;
    // Children carry their parent's generation plus one, which ends the chain. With 2 generations
    // allowed, generation 0 spawns 1 and 1 spawns 2, and 2 spawns nothing.
    if (DeathSpawnIndex >= 0 && DeathSpawns > 0 && Generation < Record.deathSpawnGenerations)
    {
        spawnHealthScale = Record.deathSpawnHealthScale;
        spawnGeneration = Generation + 1;
        spawnScale = 1.f;
        const double Distance = DeathSpawns == 1 ? 0.0 : Radius;
        for (int32 Child = 0; Child < DeathSpawns; ++Child)
        {
            // Spreads the children evenly around the body with a random shift of up to 0.4
            // radians: three sit near 0, 120 and 240 degrees. A single child appears on the spot
            // itself.
            const double Angle = Child * 2.0 * PI / DeathSpawns - 0.4 + Roll() * 0.8;
            const FVector2D Offset(FMath::Cos(Angle) * Distance, FMath::Sin(Angle) * Distance);
            SpawnEnemy(registeredTypes[DeathSpawnIndex], FFacePoint(point.face, point.position + Offset));
        }
    }
    if (Affixes & AffixSplitter)
    {
        // Split copies never split or death-spawn again.
        spawnGeneration = SplitCopyGeneration;
        spawnHealthScale = SplitHealthScale;
        spawnScale = SplitScale;
        for (int32 Copy = 0; Copy < SplitCopies; ++Copy)
        {
            const double Angle = FMath::DegreesToRadians(Copy * 120.0);
            const FVector2D Offset(FMath::Cos(Angle) * Radius, FMath::Sin(Angle) * Radius);
            SpawnEnemy(registeredTypes[TypeIndex], FFacePoint(point.face, point.position + Offset));
        }
    }

    spawnGeneration = SavedGeneration;
    spawnHealthScale = SavedHealthScale;
    spawnScale = SavedScale;
    bSuppressRolls = bSavedSuppress;

    if (Affixes & AffixExploder)
    {
        FEnemyBlast Blast;
        Blast.point = point;
        Blast.timer = BlastDelay;
        Blast.radius = BlastRadius;
        // The damage is fixed with the multiplier at the moment of death. FirePendingBlasts counts
        // the timer down inside Tick, so the fuse also stands still while the cube rotates.
        Blast.damage = BlastDamage * damageMultiplier;
        pendingBlasts.Add(Blast);
        if (feedbackSubsystem)
        {
            feedbackSubsystem->SummonCircle(point, BlastRadius, BlastDelay, FLinearColor(1.f, 0.5f, 0.1f, 1.f));
        }
    }
}

// Clearing the link together with the count makes a second call for the same slot harmless. Kill
// and DespawnEnemy both come through here, so followerCount matches the living followers.
void UEnemySubsystem::ReleaseChainFollower(int32 slot)
{
    if (chainLeaderIds[slot] != 0)
    {
        chainLeaderIds[slot] = 0;
        followerCount = FMath::Max(followerCount - 1, 0);
    }
}

// The music stops only with the last boss, so one of two dying leaves it playing. The floor at 0
// covers a boss that goes after ClearAllEnemies has reset the count.
void UEnemySubsystem::CountBossGone()
{
    bossesAlive = FMath::Max(bossesAlive - 1, 0);
    if (bossesAlive == 0)
    {
        if (feedbackSubsystem)
        {
            feedbackSubsystem->StopBossMusic(-1.f);
        }
        // Sky: USkySubsystem::SetBossActive(false) once the sky is in.
    }
}

void UEnemySubsystem::DamagePlayer(float amount, bool bDodgeable, TOptional<FVector2D> attacker)
{
    if (!playerHealth.IsValid())
    {
        return;
    }
    if (attacker.IsSet())
    {
        // The attacker's position is taken to be on the player's own face, as the caller passes no
        // face.
        const FFacePoint Source(playerFacePoint.face, attacker.GetValue());
        ApplyPlayerDamage(amount, bDodgeable, &Source);
    }
    else
    {
        ApplyPlayerDamage(amount, bDodgeable, nullptr);
    }
}

// Publishes the source of the hit for the length of ApplyDamage, so that health listeners can read
// it through GetPlayerHitInfo. Outside that call there is no source, and a hit without one reports
// false.
void UEnemySubsystem::ApplyPlayerDamage(float amount, bool bDodgeable, const FFacePoint* source)
{
    UHealthComponent* Health = playerHealth.Get();
    if (!Health)
    {
        return;
    }
    // A listener of this hit may hurt the player again; the outer hit keeps its own source.
    const FFacePoint SavedPoint = hitSourcePoint;
    const bool bSavedValid = bHitSourceValid;
    bHitSourceValid = source != nullptr;
    if (source)
    {
        hitSourcePoint = *source;
    }
    Health->ApplyDamage(amount, bDodgeable);
    hitSourcePoint = SavedPoint;
    bHitSourceValid = bSavedValid;
}

bool UEnemySubsystem::GetPlayerHitInfo(FFacePoint& outPoint) const
{
    if (!bHitSourceValid)
    {
        return false;
    }
    outPoint = hitSourcePoint;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

void UEnemySubsystem::FindNearest::operator()(int32 slot)
{
    // The range test is needed because ClearAllEnemies empties the arrays but leaves the grids,
    // which offer old slots until the next BuildGrids. The face test likewise covers an enemy that
    // changed face since the grid was built.
    if (slot < 0 || slot >= enemies.healths.Num() || enemies.faces[slot] != face || enemies.appearTimers[slot] > 0.f ||
        !enemies.IsEnemyTargetable(slot))
    {
        return;
    }
    const float DistanceSquared = (FVector2f(enemies.positions[slot]) - centre).SizeSquared();
    if (DistanceSquared < bestDistanceSquared)
    {
        bestDistanceSquared = DistanceSquared;
        bestIndex = slot;
    }
}

// Counts the living only, so it can be lower than the number of slots in use that SpawnEnemy
// compares with the capacity.
int32 UEnemySubsystem::GetEnemyCount() const
{
    int32 Count = 0;
    for (const float Health : healths)
    {
        Count += Health > 0.f ? 1 : 0;
    }
    return Count;
}

int32 UEnemySubsystem::GetEnemyCountOnFace(ECubeSide face) const
{
    int32 Count = 0;
    for (int32 Slot = 0; Slot < healths.Num(); ++Slot)
    {
        Count += (faces[Slot] == face && healths[Slot] > 0.f) ? 1 : 0;
    }
    return Count;
}

bool UEnemySubsystem::IsEnemyAlive(int32 slot) const
{
    return IsValidSlot(slot) && healths[slot] > 0.f;
}

bool UEnemySubsystem::IsEnemySpawning(int32 slot) const
{
    return IsValidSlot(slot) && appearTimers[slot] > 0.f;
}

// True for a living enemy that is not underground. One that is still appearing passes, so a caller
// that wants to spare those has to test IsEnemySpawning as well.
bool UEnemySubsystem::IsEnemyTargetable(int32 slot) const
{
    if (!IsEnemyAlive(slot))
    {
        return false;
    }
    return typeRecords[typeIndices[slot]].ability != EEnemyAbility::Burrow || abilityStates[slot] == AbilityActive;
}

FFacePoint UEnemySubsystem::GetEnemyFacePoint(int32 slot) const
{
    return IsValidSlot(slot) ? FFacePoint(faces[slot], positions[slot]) : FFacePoint();
}

// Returns a fraction from 0 to 1, not 0 to 100. The divisor is at least 1, so a slot with no
// maximum does not divide by zero.
float UEnemySubsystem::GetEnemyHealthPercent(int32 slot) const
{
    return IsValidSlot(slot) ? FMath::Clamp(healths[slot] / FMath::Max(maxHealths[slot], 1.f), 0.f, 1.f) : 0.f;
}

int32 UEnemySubsystem::GetEnemyId(int32 slot) const
{
    return IsValidSlot(slot) ? ids[slot] : 0;
}

float UEnemySubsystem::GetEnemyRadius(int32 slot) const
{
    return IsValidSlot(slot) ? typeRecords[typeIndices[slot]].radius * scales[slot] : 0.f;
}

UEnemyTypeData* UEnemySubsystem::GetEnemyType(int32 slot) const
{
    return IsValidSlot(slot) ? registeredTypes[typeIndices[slot]].Get() : nullptr;
}

uint8 UEnemySubsystem::GetEnemyAffixes(int32 slot) const
{
    return IsValidSlot(slot) ? affixes[slot] : 0;
}

// Turns a kept id back into the current slot by a linear search. Id 0 means no enemy, and one that
// died this tick gives -1 although its slot is still there.
int32 UEnemySubsystem::FindEnemyById(int32 id) const
{
    if (id == 0)
    {
        return -1;
    }
    for (int32 Slot = 0; Slot < ids.Num(); ++Slot)
    {
        if (ids[Slot] == id)
        {
            return healths[Slot] > 0.f ? Slot : -1;
        }
    }
    return -1;
}

int32 UEnemySubsystem::FindNearestEnemy(uint8 face, FVector2D point, float range) const
{
    if (face >= NumCubeSides)
    {
        return -1;
    }
    // Measures to the enemy's centre and ignores its size, unlike the radius query below; an enemy
    // exactly at the range is not taken.
    FindNearest Visitor{*this, ECubeSide(face), FVector2f(point), range * range};
    grids[face].ForEachInRadius(point, range, Visitor);
    return Visitor.bestIndex;
}

void UEnemySubsystem::QueryEnemiesInRadius(uint8 face, FVector2D point, float radius, TArray<int32>& out) const
{
    if (face >= NumCubeSides)
    {
        return;
    }
    // The grid files enemies by their centre, so the walk is widened by the largest radius: a
    // query of 100 with a largest enemy of 80 walks 180. Collect then gets the requested radius
    // for the exact test.
    grids[face].ForEachInRadius(point, radius + maxEnemyRadius, Collect{*this, ECubeSide(face), radius, point, out});
}

bool UEnemySubsystem::IsPerfectDashWindowOpen() const
{
    const UHealthComponent* Health = playerHealth.Get();
    return Health && Health->perfectDashTimer > 0.f;
}

bool UEnemySubsystem::IsOnTopFace(ECubeSide face) const
{
    return cubeWorld && cubeWorld->GetTopFace() == face;
}

// ---------------------------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------------------------

void UEnemySubsystem::ApplyKnockback(int32 slot, FVector2D push)
{
    if (!IsEnemyAlive(slot))
    {
        return;
    }
    knockbacks[slot] += push * (typeRecords[typeIndices[slot]].bIsBoss ? BossKnockbackFactor : 1.f);
}

// Stuns do not add up: the longer of the remaining and the new time wins. Only a stun on an enemy
// that is not yet stunned interrupts its ability and shows the text. Bosses take 30 percent, so 2
// seconds become 0.6.
void UEnemySubsystem::StunEnemy(int32 slot, float duration, bool bShowText)
{
    if (!IsEnemyAlive(slot) || duration <= 0.f)
    {
        return;
    }
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[slot]];
    if (Record.bIsBoss)
    {
        duration *= BossStunFactor;
    }
    if (stunTimers[slot] <= 0.f)
    {
        // A burrower keeps its state: a stun must not pull it out of the ground.
        if (abilityStates[slot] != 0 && Record.ability != EEnemyAbility::Burrow)
        {
            abilityStates[slot] = 0;
            // An interrupted ability waits at least half its cooldown, so a stun does not let it
            // start again at once.
            abilityTimers[slot] = FMath::Max(abilityTimers[slot], Record.abilityCooldown * 0.5f);
            abilityDirections[slot] = FVector2D::ZeroVector;
        }
        pulses[slot] = 1.f;
        // Tested on the time after the boss factor: 1.5 seconds on a boss become 0.45 and show
        // nothing.
        if (bShowText && bHasPlayer && playerFacePoint.face == faces[slot] && duration >= 0.5f && feedbackSubsystem)
        {
            static const FText StunWord = NSLOCTEXT("ZimbleEnemies", "StunnedByPlayer", "@_@");
            feedbackSubsystem->ShowTextAtFacePoint(GetEnemyFacePoint(slot), Record.meshScale * 120.f + Record.heightOffset, StunWord,
                                                   EFeedbackTextStyle::Word);
        }
    }
    stunTimers[slot] = FMath::Max(stunTimers[slot], duration);
}

// The factor multiplies speed, so lower is stronger, and 1 or more is ignored. Overlapping slows
// keep the strongest factor and the longest time: 0.5 for 1 second followed by 0.8 for 4 seconds
// slows to 0.5 for 4 seconds. On a boss 0.5 counts as 0.75.
void UEnemySubsystem::SlowEnemy(int32 slot, float factor, float duration)
{
    if (!IsEnemyAlive(slot) || duration <= 0.f || factor >= 1.f)
    {
        return;
    }
    if (typeRecords[typeIndices[slot]].bIsBoss)
    {
        factor = (factor - 1.f) * 0.5f + 1.f;
    }
    if (slowTimers[slot] > 0.f)
    {
        factor = FMath::Min(factor, slowFactors[slot]);
    }
    slowFactors[slot] = factor;
    slowTimers[slot] = FMath::Max(slowTimers[slot], duration);
}

// Pushes, stuns and damages the targetable enemies touching the circle and returns how many it
// reached, including those it killed. Enemies spawned by these deaths are not hit, because the
// list was collected beforehand.
int32 UEnemySubsystem::ShockwaveInRadius(const FFacePoint& point, float radius, float damage, float push, float stun, EDamageSource source)
{
    FSlotList Reached;
    CollectTouching(point, radius, Reached);

    int32 Count = 0;
    for (const int32 Slot : Reached)
    {
        // Checked again for each slot, since an earlier hit in this loop may have killed this one
        // through a listener.
        if (!IsEnemyTargetable(Slot))
        {
            continue;
        }
        const FVector2D Offset = positions[Slot] - point.position;
        const double Distance = Offset.Size();
        // An enemy on the centre has no direction to be pushed in; a random one avoids the
        // division by zero.
        const FVector2D Direction = Distance < 0.0001 ? RandomDirection() : Offset / Distance;
        if (push > 0.f)
        {
            // The push falls from full strength at the centre to 45 percent at the rim. An enemy
            // whose centre lies outside but whose edge touches also gets 45 percent.
            const double Falloff = 1.0 - 0.55 * FMath::Clamp(Distance / FMath::Max(radius, 1.f), 0.0, 1.0);
            const float BossFactor = typeRecords[typeIndices[Slot]].bIsBoss ? BossKnockbackFactor : 1.f;
            knockbacks[Slot] += Direction * (push * Falloff * BossFactor);
        }
        ++Count;
        // The stun comes before the damage on purpose of effect: it stops a spinner first, so the
        // hit below meets it exposed, at 1.5 times, and not shielded.
        if (stun > 0.f)
        {
            StunEnemy(Slot, stun, Count <= ShockwaveTextLimit);
        }
        if (damage > 0.f)
        {
            DamageEnemy(Slot, damage, source);
        }
    }
    return Count;
}

void UEnemySubsystem::CollectTouching(const FFacePoint& point, float radius, FSlotList& out)
{
    shockwaveScratch.Reset();
    QueryEnemiesInRadius(uint8(point.face), point.position, radius, shockwaveScratch);
    // Handed to the caller as a copy, because damage can trigger listeners that start another
    // shockwave, which would reset the shared scratch list in the middle of the loop.
    out.Append(shockwaveScratch);
}

// A repeated call can extend the effect but not shorten it, while the stick time is replaced by
// the newest value, with a floor of 0.1 seconds.
void UEnemySubsystem::ApplyStickyEdges(float duration, float stickTime)
{
    stickyEdgeTimer = FMath::Max(stickyEdgeTimer, duration);
    stickyEdgeStickTime = FMath::Max(stickTime, 0.1f);
}

// Removes an enemy without a kill: no kill event, experience, death spawns or blast. The slot is
// only marked dead and goes with the next compaction, so this can be called while looping over
// slots.
void UEnemySubsystem::DespawnEnemy(int32 slot)
{
    if (!IsEnemyAlive(slot))
    {
        return;
    }
    healths[slot] = 0.f;
    MarkFaceDirty(faces[slot]);
    ReleaseChainFollower(slot);
    // A boss leaving without a kill no longer holds the boss music and sky.
    if (typeRecords[typeIndices[slot]].bIsBoss)
    {
        CountBossGone();
    }
    if (feedbackSubsystem)
    {
        const FEnemyTypeRecord& Record = typeRecords[typeIndices[slot]];
        feedbackSubsystem->BurstAt(GetEnemyFacePoint(slot), 20.f, EBurstStyle::Puff, Record.feedbackColor, 4, Record.radius / 45.f);
    }
}

// Drops every enemy at once without events or drops, and pending blasts with them. All slot
// indices become invalid immediately, unlike after a kill. Every face is marked dirty so that
// instances already drawn are refreshed.
void UEnemySubsystem::ClearAllEnemies()
{
    bossesAlive = 0;
    ForEachEnemyArray([](auto& Array) { Array.Reset(); });
    pendingBlasts.Reset();
    for (TArray<int32>& List : faceEnemyLists)
    {
        List.Reset();
    }
    chainIndexById.Reset();
    followerCount = 0;
    faceDirty.Init(true, NumCubeSides);
}

void UEnemySubsystem::NotifyPerfectDashUsed()
{
    UHealthComponent* Health = playerHealth.Get();
    if (Health && !Health->IsDead() && Health->perfectDashTimer > 0.f)
    {
        Health->NotifyPerfectDash();
    }
}

// ---------------------------------------------------------------------------------------------
// Tick
// ---------------------------------------------------------------------------------------------

void UEnemySubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    // The whole simulation stands still while the cube turns, including timers and compaction.
    // Queries made meanwhile read the grids of the last full tick.
    if (!cubeWorld || cubeWorld->IsRotating())
    {
        return;
    }
    ++frameCounter;
    if (!propSubsystem)
    {
        propSubsystem = GetWorld() ? GetWorld()->GetSubsystem<UPropSubsystem>() : nullptr;
    }
    RefreshPlayerCache();
    UpdateDangerLevel();
    stickyEdgeTimer = FMath::Max(stickyEdgeTimer - DeltaTime, 0.f);
    FollowTopFace();
    // The order matters from here. Compaction moves slots, so it precedes the lists and grids that
    // store slot numbers; the simulation and contact damage then query those grids. Compacting
    // later in the tick would leave the grids pointing at other enemies.
    CompactDeadSlots();
    ScheduleFaceSteps(DeltaTime);
    BuildFaceTargets();
    BuildGrids();
    UpdateStatusTimers(DeltaTime);
    SimulateFaces();
    FirePendingBlasts(DeltaTime);
    ApplyContactDamage();
    UpdateRendering(DeltaTime);
}

void UEnemySubsystem::RefreshPlayerCache()
{
    // The pawn, its health component and its radius are looked up again only when the old pawn is
    // gone, for example after a respawn.
    if (!playerPawn.IsValid())
    {
        APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
        playerPawn = Pawn;
        playerHealth = Pawn ? Pawn->FindComponentByClass<UHealthComponent>() : nullptr;
        const ACharacter* Character = Cast<ACharacter>(Pawn);
        if (const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr)
        {
            const FVector Scale = Capsule->GetComponentScale();
            // Uses the smaller horizontal scale, so an unevenly scaled capsule does not reach
            // further than its narrow side.
            playerRadius = Capsule->GetUnscaledCapsuleRadius() * float(FMath::Min(FMath::Abs(Scale.X), FMath::Abs(Scale.Y)));
        }
    }
    const APawn* Pawn = playerPawn.Get();
    const UHealthComponent* Health = playerHealth.Get();
    // A pawn without a health component counts as alive. A dead one is no longer a target, but its
    // position is still updated below, always on the face that is on top.
    bHasPlayer = Pawn && !(Health && Health->IsDead());
    if (Pawn)
    {
        playerFacePoint = cubeWorld->WorldToFacePoint(cubeWorld->GetTopFace(), Pawn->GetActorLocation());
    }
}

void UEnemySubsystem::FollowTopFace()
{
    const uint8 Top = uint8(cubeWorld->GetTopFace());
    if (Top == lastTopFace)
    {
        return;
    }
    // All faces are redrawn after a turn, not only the new top, since the hidden face has changed
    // as well.
    lastTopFace = Top;
    renderer.HideFace(cubeWorld->GetHiddenFace());
    faceDirty.Init(true, NumCubeSides);
}

void UEnemySubsystem::CompactDeadSlots()
{
    // Runs from the end because the last enemy fills each gap. With slots 0 to 4 and slot 1 dead,
    // slot 4 moves into 1 and has already been checked; a forward loop would have to test slot 1
    // again.
    for (int32 Slot = healths.Num() - 1; Slot >= 0; --Slot)
    {
        if (healths[Slot] <= 0.f)
        {
            MarkFaceDirty(faces[Slot]);
            // The last enemy changes slot, so its face needs new instances too, even if nobody
            // died there. Must be read before the removal.
            MarkFaceDirty(faces.Last());
            ForEachEnemyArray([Slot](auto& Array) { Array.RemoveAtSwap(Slot, 1, EAllowShrinking::No); });
        }
    }
}

void UEnemySubsystem::BuildGrids()
{
    for (TArray<int32>& List : faceEnemyLists)
    {
        List.Reset();
    }
    for (int32 Slot = 0; Slot < faces.Num(); ++Slot)
    {
        // A slot appears in the list of its current face only. Enemies spawned after this step are
        // missing from the grids, and so from radius queries, until the next tick.
        faceEnemyLists[int32(faces[Slot])].Add(Slot);
    }
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        grids[Face].Build(faceEnemyLists[Face], positions);
    }
}

// Applies only the strongest touching enemy, so a crowd hurts no more per hit than its worst
// member. With the tier factor and run multiplier at 1, a charging, enraged enemy of 20 per second
// gives 20 x 1.5 x 1.5 x 0.6 = 27.
void UEnemySubsystem::ApplyContactDamage()
{
    UHealthComponent* Health = playerHealth.Get();
    if (!bHasPlayer || !Health)
    {
        return;
    }
    contactScratch.Reset();
    QueryEnemiesInRadius(uint8(playerFacePoint.face), playerFacePoint.position, playerRadius + ContactReach, contactScratch);

    float Strongest = 0.f;
    FVector2D StrongestPosition = FVector2D::ZeroVector;
    bool bDodgeable = false;
    for (const int32 Slot : contactScratch)
    {
        if (appearTimers[Slot] > 0.f || stunTimers[Slot] > 0.f)
        {
            continue;
        }
        const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
        float DamagePerSecond = TierContactFactor[tiers[Slot]] * Record.contactDamagePerSecond;
        const bool bRushing =
            (Record.ability == EEnemyAbility::Charge || Record.ability == EEnemyAbility::Spin) && abilityStates[Slot] == AbilityActive;
        if (bRushing)
        {
            DamagePerSecond *= 1.5f;
        }
        if (affixes[Slot] & AffixEnraged)
        {
            DamagePerSecond *= 1.5f;
        }
        // One rushing, boss or elite enemy among those touching makes the whole hit dodgeable,
        // even when another enemy deals the strongest damage.
        bDodgeable |= bRushing || Record.bIsBoss || affixes[Slot] != 0;
        if (DamagePerSecond > Strongest)
        {
            Strongest = DamagePerSecond;
            StrongestPosition = positions[Slot];
        }
    }
    // Ordinary contact stops here while the hero is invulnerable. Dodgeable contact is still
    // passed on, which leaves the health component to decide what a dodge means.
    if (Strongest <= 0.f || (!bDodgeable && Health->IsInvulnerable()))
    {
        return;
    }
    // Per hit, not per second: the hero's invulnerability after a hit paces repeated contact.
    const FFacePoint Source(playerFacePoint.face, StrongestPosition);
    ApplyPlayerDamage(Strongest * damageMultiplier * ContactDamageScale, bDodgeable, &Source);
}
