// Every live enemy of the cube level, as one row across parallel arrays (no actors): kinds are
// registered into a compact record table, enemies are spawned with their elite and tier rolls,
// hurt and killed here, and found through six per-face spatial grids. Weapons, projectiles,
// item effects, world bonuses and the HUD call it directly; it ticks after the actors on the
// dilated game clock and stands still while the cube rolls. A slot index is valid for one tick
// (dead slots are swap-removed at the start of the next), an id across ticks.
#pragma once

#include "Core/Delegate.h"
#include "Core/MulticastDelegate.h"
#include "Core/Optional.h"
#include "CoreMinimal.h"
#include "Cube/FaceInstanceRenderer.h"
#include "Enemies/EnemyRules.h"
#include "Enemies/EnemyTypeData.h"
#include "Enemies/FaceSpatialGrid.h"
#include "GameFramework/WorldSubsystem.h"
#include "Shared/CubeSide.h"
#include "Shared/DamageSource.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class ACubeWorld;
class APawn;
class UFeedbackSubsystem;
class UHealthComponent;
class UProjectileSubsystem;
class UPropSubsystem;
class URunStatsSubsystem;
struct FProjectileParams;

// Once per kill, for every source; the type may be null for a kind that was never registered.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnEnemyKilled, UEnemyTypeData*, const FFacePoint&);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnEliteKilled, const FFacePoint&);
// slot, damage after every factor, killed.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnEnemyHit, int32, float, bool);
// slot, damage; returns the new damage.
DECLARE_DELEGATE_RetVal_TwoParams(float, FOutgoingDamageFilter, int32, float);

// The row of one kind that the per-frame code reads instead of the asset.
struct FEnemyTypeRecord
{
    float moveSpeed = 0.f;
    float acceleration = 0.f;
    float radius = 0.f;
    float separationStrength = 0.f;
    float heightOffset = 0.f;
    float meshScale = 1.f;
    float maxHealth = 0.f;
    float contactDamagePerSecond = 0.f;
    bool bIsRanged = false;
    float preferredDistance = 0.f;
    float attackRange = 0.f;
    float attackInterval = 0.f;
    float summonInterval = 0.f;
    // 0 when the summon kind is missing or failed to register.
    int32 summonCount = 0;
    int32 summonTypeIndex = -1;
    FLinearColor feedbackColor = FLinearColor::White;
    bool bIsBoss = false;
    int32 visualIndex = -1;
    float enrageTime = 0.f;
    EEnemyAbility ability = EEnemyAbility::None;
    float abilityRange = 0.f;
    float abilityWindup = 0.f;
    float abilityDuration = 0.f;
    float abilityRecovery = 0.f;
    float abilityCooldown = 0.1f;
    float abilityRadius = 0.f;
    float abilityPower = 0.f;
    float abilitySpeed = 0.f;
    bool bAbilityHurtsEnemies = false;
    bool bDiesAfterAbility = false;
    bool bChargeOnSpawn = false;
    bool bFrontShield = false;
    float shieldDamageScale = 1.f;
    float turnRate = 0.f;
    bool bFlanker = false;
    float lifetime = 0.f;
    int32 deathSpawnTypeIndex = -1;
    int32 deathSpawnCount = 0;
    // Within [1, 254]: the generations array stores 255 for split copies.
    int32 deathSpawnGenerations = 1;
    float deathSpawnHealthScale = 1.f;
    bool bCanBeElite = true;
};

// An exploder's blast, fired by the tick when its timer runs out.
struct FEnemyBlast
{
    FFacePoint point;
    float timer = 0.f;
    float radius = 0.f;
    float damage = 0.f;
};

// The player as seen from one face: up to four points to walk toward.
struct FFaceTargets
{
    FVector2D points[4];
    int32 count = 0;
};

UCLASS()
class UEnemySubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UEnemySubsystem, UTickableWorldSubsystem)
    UEnemySubsystem();

    static constexpr int32 MaxEnemies = 2048;
    // The last slots are kept for bosses.
    static constexpr int32 MaxNonBossEnemies = 1984;
    static constexpr int32 BossReserve = MaxEnemies - MaxNonBossEnemies;
    static constexpr int32 MaxEnemyTypes = 255;
    static constexpr uint8 SplitCopyGeneration = 255;
    static constexpr uint8 AffixTough = 1 << 0;
    static constexpr uint8 AffixFast = 1 << 1;
    static constexpr uint8 AffixArmoured = 1 << 2;
    static constexpr uint8 AffixSplitter = 1 << 3;
    static constexpr uint8 AffixRegenerating = 1 << 4;
    static constexpr uint8 AffixExploder = 1 << 5;
    static constexpr uint8 AffixEnraged = 1 << 7;
    static constexpr uint8 EliteAffixMask = 0x7F;

    // Grid visitor: the nearest targetable, arrived enemy on a face strictly within the start
    // bound. Start with bestDistanceSquared = range² and bestIndex -1; ties keep the first met.
    struct FindNearest
    {
        const UEnemySubsystem& enemies;
        ECubeSide face;
        FVector2f centre;
        float bestDistanceSquared;
        int32 bestIndex = -1;
        void operator()(int32 slot);
    };

    // Grid visitor: appends every living, not underground enemy on a face whose circle touches
    // the query circle (appearing ones too). Walk with radius + maxEnemyRadius.
    struct Collect
    {
        Collect(const UEnemySubsystem& inEnemies, ECubeSide inFace, float inQueryRadius, FVector2D inCentre, TArray<int32>& inOut);
        void operator()(int32 slot);

        const UEnemySubsystem& enemies;
        ECubeSide face;
        float queryRadius;
        FVector2D centre;
        TArray<int32>& out;
        // The rows read for every enemy met, taken once per walk.
        int32 numSlots;
        const ECubeSide* faces;
        const float* healths;
        const FVector2D* positions;
        const FEnemyTypeRecord* records;
        const uint8* typeIndices;
        const float* scales;
        const uint8* abilityStates;
    };

    // ---- Kinds and spawning ----
    // The kind's index, or -1 (no kind, no mesh, table full).
    int32 RegisterEnemyType(UEnemyTypeData* type);
    UFUNCTION(BlueprintCallable)
    bool SpawnEnemy(UEnemyTypeData* enemyType, FFacePoint location);
    // The kind's whole group, never elite or tinted; the number spawned.
    int32 SpawnEnemyGroup(UEnemyTypeData* type, FFacePoint point);
    int32 GetLastSpawnedId() const { return lastSpawnedId; }

    // ---- Damage ----
    // True only for the hit that killed.
    bool DamageEnemy(int32 slot, float amount, EDamageSource source);
    // attacker: a point on the player's face, held as the hit source during the call.
    void DamagePlayer(float amount, bool bDodgeable, TOptional<FVector2D> attacker = TOptional<FVector2D>());
    // True only while a damage call to the player runs.
    bool GetPlayerHitInfo(FFacePoint& outPoint) const;

    // ---- Queries (an out-of-range slot gives the neutral answer) ----
    UFUNCTION(BlueprintPure)
    int32 GetEnemyCount() const;
    UFUNCTION(BlueprintPure)
    int32 GetEnemyCountOnFace(ECubeSide face) const;
    // Dead slots of this frame included: the bound of a slot walk.
    int32 GetEnemySlotCount() const { return healths.Num(); }
    bool IsEnemyAlive(int32 slot) const;
    bool IsEnemySpawning(int32 slot) const;
    bool IsEnemyTargetable(int32 slot) const;
    FFacePoint GetEnemyFacePoint(int32 slot) const;
    float GetEnemyHealthPercent(int32 slot) const;
    int32 GetEnemyId(int32 slot) const;
    float GetEnemyRadius(int32 slot) const;
    UEnemyTypeData* GetEnemyType(int32 slot) const;
    uint8 GetEnemyAffixes(int32 slot) const;
    // -1 for id 0, an unknown id or a dead enemy.
    int32 FindEnemyById(int32 id) const;
    // -1 when none or for a face above 5.
    int32 FindNearestEnemy(uint8 face, FVector2D point, float range) const;
    // Appends without emptying; the positions are those of this tick's grid build.
    void QueryEnemiesInRadius(uint8 face, FVector2D point, float radius, TArray<int32>& out) const;
    // The touching enemies of a blast, shock wave or item effect, appended to the caller's own
    // list (copied out of the scratch list), so a kill inside a walk over them can query again.
    using FSlotList = TArray<int32, TInlineAllocator<MaxEnemies>>;
    void CollectTouching(const FFacePoint& point, float radius, FSlotList& out);
    ACubeWorld* GetCubeWorld() const { return cubeWorld; }
    UFUNCTION(BlueprintPure)
    FFacePoint GetPlayerFacePoint() const { return playerFacePoint; }
    float GetPlayerRadius() const { return playerRadius; }
    UFUNCTION(BlueprintPure)
    bool HasPlayer() const { return bHasPlayer; }
    bool IsPerfectDashWindowOpen() const;

    // ---- Abilities, shots and blasts ----
    // The kind's volley along aim, spread by its projectile spread; nothing without a projectile mesh.
    void FireEnemyVolley(int32 slot, FVector2D aim);
    // The nova: a ring of at least 6 shots at a random phase.
    void FireEnemyShot(int32 slot);
    // Hurts the player inside the circle (a near miss credits an open perfect dash) and, with
    // enemyDamage above 0, every enemy touching it.
    void BlastAt(const FFacePoint& point, float radius, float playerDamage, float enemyDamage, const FLinearColor& colour);

    // ---- Drawing ----
    // The glow of one enemy (elite, tier, enrage, haste, burn, slow); its alpha is not drawn.
    FLinearColor GetGlowColor(int32 slot) const;

    // ---- Effects ----
    void ApplyKnockback(int32 slot, FVector2D push);
    void StunEnemy(int32 slot, float duration, bool bShowText);
    void SlowEnemy(int32 slot, float factor, float duration);
    // The number of enemies reached.
    int32 ShockwaveInRadius(const FFacePoint& point, float radius, float damage, float push, float stun, EDamageSource source);
    void ApplyStickyEdges(float duration, float stickTime);
    // Removes a living enemy without a kill: no delegate, no drop, no statistics.
    void DespawnEnemy(int32 slot);
    // No kill is broadcast and the boss music and sky are left alone; ids keep counting.
    UFUNCTION(BlueprintCallable)
    void ClearAllEnemies();
    void NotifyPerfectDashUsed();

    // ---- USubsystem / tickable ----
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UEnemySubsystem, STATGROUP_Tickables); }

    // ---- Reflected state ----
    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    UPROPERTY(Transient)
    TObjectPtr<UProjectileSubsystem> projectileSubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UFeedbackSubsystem> feedbackSubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UPropSubsystem> propSubsystem;
    // Found at world start: run statistics depend on this subsystem, not the other way round.
    UPROPERTY(Transient)
    TObjectPtr<URunStatsSubsystem> runStats;
    UPROPERTY(Transient)
    TArray<TObjectPtr<UEnemyTypeData>> registeredTypes;
    UPROPERTY(Transient)
    FFaceInstanceRenderer renderer;

    // ---- Delegates ----
    FOnEnemyKilled OnEnemyKilled;
    FOnEliteKilled OnEliteKilled;
    FOnEnemyHit OnEnemyHit;
    FOutgoingDamageFilter OutgoingDamageFilter;

    // Same order as registeredTypes.
    TArray<FEnemyTypeRecord> typeRecords;

    // ---- Per-enemy arrays, one element per slot (public: weapons and abilities write them) ----
    TArray<FVector2D> positions;
    TArray<FVector2D> velocities;
    // Degrees.
    TArray<float> facings;
    // 0 or less: dead, removed next tick.
    TArray<float> healths;
    TArray<float> maxHealths;
    TArray<float> attackTimers;
    TArray<float> summonTimers;
    TArray<int32> ids;
    TArray<ECubeSide> faces;
    TArray<uint8> typeIndices;
    TArray<float> hitFlashes;
    TArray<float> pulses;
    TArray<FVector2D> knockbacks;
    // No movement, no contact, not targetable while above 0.
    TArray<float> appearTimers;
    TArray<float> appearDurations;
    // 0 idle, 1 windup, 2 active, 3 recovery.
    TArray<uint8> abilityStates;
    TArray<float> abilityTimers;
    TArray<FVector2D> abilityDirections;
    TArray<float> hasteTimers;
    TArray<float> stunTimers;
    TArray<float> slowTimers;
    TArray<float> slowFactors;
    TArray<float> burnTimers;
    // Per second.
    TArray<float> burnDamages;
    TArray<uint8> affixes;
    // 0 normal, 1 purple, 2 red.
    TArray<uint8> tiers;
    // 255 for split copies.
    TArray<uint8> generations;
    TArray<int32> chainLeaderIds;
    TArray<float> ages;
    TArray<float> scales;

    // ---- Run values, written by the wave spawner every frame ----
    float healthMultiplier = 1.f;
    float damageMultiplier = 1.f;
    float speedMultiplier = 1.f;
    float eliteChance = 0.f;
    int32 maxAffixes = 1;
    float purpleChance = 0.f;
    float redChance = 0.f;

    // ---- Spawn context, set only around child spawns ----
    int32 spawnGeneration = 0;
    float spawnHealthScale = 1.f;
    float spawnScale = 1.f;
    bool bSuppressRolls = false;

    TArray<FEnemyBlast> pendingBlasts;
    TMap<int32, int32> chainIndexById;
    int32 followerCount = 0;
    int32 bossesAlive = 0;

    // ---- Per face ----
    TArray<int32> faceEnemyLists[NumCubeSides];
    FFaceSpatialGrid grids[NumCubeSides];
    FFaceTargets faceTargets[NumCubeSides];
    float faceTimeAccum[NumCubeSides] = {};
    float faceTimeStep[NumCubeSides] = {};
    // NumCubeSides entries: the renderer's face mask.
    TArray<bool> faceDirty;

    // ---- Player cache, refreshed every tick ----
    // The local player 0's pawn (the hero, an APlayerCharacter in the cube level).
    TWeakObjectPtr<APawn> playerPawn;
    TWeakObjectPtr<UHealthComponent> playerHealth;
    FFacePoint playerFacePoint;
    float playerRadius = 40.f;
    bool bHasPlayer = false;

    // ---- Hit source, valid only during a damage call to the player ----
    FFacePoint hitSourcePoint;
    bool bHitSourceValid = false;

    // The largest registered radius: the margin added to grid walks.
    float maxEnemyRadius = 0.f;
    float stickyEdgeTimer = 0.f;
    float stickyEdgeStickTime = 0.1f;
    // Written by the hero's Repellent passive.
    float repelStrength = 0.f;
    // 6: no face yet.
    uint8 lastTopFace = NumCubeSides;
    int32 nextEnemyId = 1;
    int32 lastSpawnedId = 0;
    int32 frameCounter = 0;
    // How many enemies may live; raised only by the benchmark to see how the tick scales (the
    // last BossReserve slots stay kept for bosses).
    int32 capacity = MaxEnemies;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    // Grid visitor of a charge with bAbilityHurtsEnemies: enemies of other kinds that the
    // charger touches take 5 x power per second.
    struct ChargeHit
    {
        UEnemySubsystem& enemies;
        int32 charger;
        float step;
        void operator()(int32 slot);
    };

    // Grid visitor of Heal and Rally: other living enemies within the caster's ability radius.
    struct HealOrRally
    {
        UEnemySubsystem& enemies;
        int32 caster;
        bool bHeal;
        bool bVisible;
        int32 affected = 0;
        void operator()(int32 slot);
    };

    // What one ability step knows of its enemy's situation.
    struct FAbilityStep
    {
        int32 slot;
        float step;
        bool bOnPlayerFace;
        // Distance and unit direction to the target (zero when on it).
        float distance;
        FVector2D direction;
        // 0.6 when enraged: cooldowns and windups shorten.
        float interval;
        bool bVisible;
    };

    // Tick stages, in the order they run.
    void RefreshPlayerCache();
    void UpdateDangerLevel();
    void FollowTopFace();
    void CompactDeadSlots();
    void ScheduleFaceSteps(float deltaTime);
    void BuildFaceTargets();
    void BuildGrids();
    void UpdateStatusTimers(float deltaTime);
    void SimulateFaces();
    void FirePendingBlasts(float deltaTime);
    void ApplyContactDamage();
    void UpdateRendering(float deltaTime);

    // Danger level: 1 next to a boss, 0 from 4200 units away.
    float ComputeBossDanger() const;
    // Status timers of one living enemy; false when it died or left.
    bool TickStatus(int32 slot, float deltaTime);
    void Enrage(int32 slot, const FEnemyTypeRecord& record);

    // One face step of one enemy, and its parts.
    void SimulateEnemy(int32 slot, ECubeSide face, float step);
    // True while it is still arriving (it does nothing else).
    bool AdvanceArrival(int32 slot, float step);
    float SpeedOf(int32 slot, const FEnemyTypeRecord& record) const;
    // False when the face has no target.
    bool FindTarget(ECubeSide face, const FVector2D& position, FVector2D& outPoint, float& outDistance, FVector2D& outDirection) const;
    FVector2D ChaseVelocity(int32 slot, const FEnemyTypeRecord& record, const FAbilityStep& context, const FVector2D& targetPoint,
                            float speed);
    // Fires when the attack timer is due; a ranged kind only.
    void UpdateRangedAttack(int32 slot, const FEnemyTypeRecord& record, const FAbilityStep& context);
    // Turns the facing toward direction and re-points velocity by the turn actually made.
    void TurnToward(int32 slot, const FEnemyTypeRecord& record, const FVector2D& direction, float step, FVector2D& velocity);
    void RunSummons(int32 slot, const FEnemyTypeRecord& record, const FAbilityStep& context);
    FVector2D SeparationOf(int32 slot, ECubeSide face, const FEnemyTypeRecord& record) const;
    // A spin pushed out of a prop turns off it like a ball off a wall.
    void BounceOffProp(int32 slot, const FEnemyTypeRecord& record, const FVector2D& push);
    // Moves the enemy to newPosition, onto the neighbouring face when it walked off its own.
    void WrapAcrossEdge(int32 slot, ECubeSide face, const FVector2D& newPosition, bool bRushing);

    // Abilities: true when the ability drives the enemy this step (velocity: the ability's).
    bool UpdateAbility(const FAbilityStep& context, FVector2D& outVelocity);
    bool UpdateCharge(const FAbilityStep& context, FVector2D& outVelocity);
    bool UpdateExplode(const FAbilityStep& context);
    bool UpdateHealOrRally(const FAbilityStep& context, bool bHeal);
    bool UpdateBurrow(const FAbilityStep& context);
    bool UpdateNova(const FAbilityStep& context);
    bool UpdateBlink(const FAbilityStep& context);
    bool UpdateStomp(const FAbilityStep& context);
    bool UpdateSpin(const FAbilityStep& context, FVector2D& outVelocity);
    // Start condition of several abilities: cooled down, on the player's face and within range.
    bool CanStartAbility(const FAbilityStep& context) const;
    // Plays a cue at the enemy's point, height 40, when it is seen.
    void PlayAbilityCue(const FAbilityStep& context, FName cue, float volume, const FFacePoint* at = nullptr);
    void ShowAbilityWord(const FAbilityStep& context, const FText& word, float height);
    // The parameters every shot of a kind shares; false when it cannot shoot.
    bool MakeShotParams(int32 slot, FProjectileParams& outParams);

    // Drawing.
    FTransform PoseOf(int32 slot, const FEnemyTypeRecord& record, float dropHeight, float& outWindup) const;
    // False when every source of the glow is off, so it is black; a living slot only.
    bool HasGlow(int32 slot) const;

    // Spawning.
    void AppendSlot(const FFacePoint& point);
    void RollEliteAndTier(int32 slot, const FEnemyTypeRecord& record);
    void AnnounceSpawn(int32 slot, const FEnemyTypeRecord& record, const UEnemyTypeData& type);

    // Death.
    void Kill(int32 slot);
    void DropBonusExperience(const FFacePoint& point, int32 value, bool bLaunched);
    void PresentKill(int32 slot, const FEnemyTypeRecord& record);
    void RunDeathFollowUp(int32 slot, const FFacePoint& point);
    void ReleaseChainFollower(int32 slot);
    void CountBossGone();
    void PresentHit(int32 slot, const FEnemyTypeRecord& record, float amount, bool bShielded);

    // Calls Visit on every per-enemy array, so they grow, shrink and reset together.
    template <class FVisit> void ForEachEnemyArray(FVisit&& Visit);
    bool IsValidSlot(int32 slot) const { return slot >= 0 && slot < healths.Num(); }
    bool IsOnTopFace(ECubeSide face) const;
    void MarkFaceDirty(ECubeSide face) { faceDirty[int32(face)] = true; }
    // Holds a hit source for the length of one damage call, restoring the one it replaced.
    void ApplyPlayerDamage(float amount, bool bDodgeable, const FFacePoint* source);

    TArray<int32> contactScratch;
    TArray<int32> shockwaveScratch;
};

// Inline: every weapon's area query runs it for each enemy of the cells it walks.
inline UEnemySubsystem::Collect::Collect(const UEnemySubsystem& inEnemies, ECubeSide inFace, float inQueryRadius, FVector2D inCentre,
                                         TArray<int32>& inOut)
    : enemies(inEnemies), face(inFace), queryRadius(inQueryRadius), centre(inCentre), out(inOut), numSlots(inEnemies.healths.Num()),
      faces(inEnemies.faces.GetData()), healths(inEnemies.healths.GetData()), positions(inEnemies.positions.GetData()),
      records(inEnemies.typeRecords.GetData()), typeIndices(inEnemies.typeIndices.GetData()), scales(inEnemies.scales.GetData()),
      abilityStates(inEnemies.abilityStates.GetData())
{
}

inline void UEnemySubsystem::Collect::operator()(int32 slot)
{
    // The hottest visitor of the game: the rules of IsEnemyTargetable and GetEnemyRadius, read
    // straight from the rows, the distance before the kind.
    if (slot < 0 || slot >= numSlots || faces[slot] != face || !(healths[slot] > 0.f))
    {
        return;
    }
    const double DistanceSquared = FVector2D::DistSquared(positions[slot], centre);
    const FEnemyTypeRecord& Record = records[typeIndices[slot]];
    const double Reach = Record.radius * scales[slot] + queryRadius;
    if (DistanceSquared > Reach * Reach)
    {
        return;
    }
    if (Record.ability != EEnemyAbility::Burrow || abilityStates[slot] == EnemyRules::AbilityActive)
    {
        out.Add(slot);
    }
}
