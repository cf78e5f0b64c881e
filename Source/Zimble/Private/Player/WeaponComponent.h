// The hero's weapons: up to maxWeapons slots in the order gained, each firing on its own without
// input. Every tick (game clock, with the pawn's other components) it computes each slot's values
// from the weapon's level rows and the player's statistics, runs the slot's fire-mode update and
// counts its cooldown down; at zero Fire dispatches on the fire mode. Nothing fires and no
// cooldown runs while the cube rolls. Level-up cards, the run save, the HUD and the camera read
// and grow the slots through the functions below.
#pragma once

#include "Core/Map.h"
#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "Shared/CubeSide.h"
#include "Shared/FacePoint.h"
#include "Shared/ProjectileParams.h"
#include "UObject/ObjectPtr.h"

class UDashComponent;
class UEnemySubsystem;
class UFeedbackSubsystem;
class UInstancedStaticMeshComponent;
class UNiagaraComponent;
class UNiagaraSystem;
class UPlayerStatsComponent;
class UProjectileSubsystem;
class UStaticMesh;
class UStaticMeshComponent;
class UWeaponData;

DECLARE_MULTICAST_DELEGATE(FOnWeaponsChanged);

// Where a firing's lobs land: room for 8 before it allocates.
using FWeaponLandingList = TArray<FVector2D, TInlineAllocator<8>>;

// One slot's values of this tick; recomputed every tick, never stored.
struct FWeaponSlotStats
{
    float damage = 0.f;
    float cooldown = 1.f;
    // At least 1.
    int32 projectiles = 1;
    // At least 0.
    int32 pierce = 0;
    // The factor on every radius, size and spread.
    float area = 1.f;
    float speed = 0.f;
};

// One timed object of a mode: a tornado, a falling hammer, a spotlight, a puddle lob in flight or
// a slash mark.
struct FWeaponEffectState
{
    FFacePoint point;
    // A spotlight's target, the far end of a slash mark.
    FFacePoint endPoint;
    FVector2D direction = FVector2D(1.0, 0.0);
    float age = 0.f;
    // The mode's countdown: fall delay, hit tick, time to land, fuse.
    float timer = 0.f;
    float steerTimer = 0.f;
    // Fixed when the object was made.
    float damage = 0.f;
};

// One owned weapon: its data, level and all the running state of its fire mode.
USTRUCT(BlueprintType)
struct FWeaponSlot
{
    GENERATED_BODY(FWeaponSlot)

    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UWeaponData> weapon;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 level = 1;
    // Until the next firing; for OrbitBlades, until the next fly-out.
    float cooldownTimer = 0.f;
    UPROPERTY(Transient)
    TObjectPtr<UStaticMeshComponent> auraVisual;
    UPROPERTY(Transient)
    TArray<TObjectPtr<UStaticMeshComponent>> bladeVisuals;
    // May hold empty entries.
    UPROPERTY(Transient)
    TArray<TObjectPtr<UNiagaraComponent>> bladeTrails;
    // Resolved from the weapon's effect cues when the slot was made.
    UPROPERTY(Transient)
    TObjectPtr<UNiagaraSystem> loadedTrail;
    UPROPERTY(Transient)
    TObjectPtr<UNiagaraSystem> loadedImpact;
    UPROPERTY(Transient)
    TObjectPtr<UNiagaraSystem> loadedBladeTrail;
    float trailFxScale = 1.f;
    float impactFxScale = 1.f;
    float bladeTrailFxScale = 1.f;
    // Degrees: blades, shields and pets.
    float orbitAngle = 0.f;
    // Negative while no fly-out runs.
    float flyOutTime = -1.f;
    // Enemy id to the world time of its last blade hit.
    TMap<int32, double> bladeHitTimes;
    float bladePropTimer = 0.f;
    // The patches of IceTrail and Puddle.
    TArray<FVector2D> trailPoints;
    TArray<float> trailAges;
    ECubeSide trailFace = ECubeSide::Top;
    FVector2D lastTrailPoint = FVector2D::ZeroVector;
    bool bHasTrailPoint = false;
    float groundStampTimer = 0.f;
    UPROPERTY(Transient)
    TObjectPtr<UInstancedStaticMeshComponent> trailVisual;
    TArray<FWeaponEffectState> pendingPuddles;
    float puddleTickTimer = 0.f;
    // Negative while no sweep runs.
    float sweepTime = -1.f;
    float sweepStartAngle = 0.f;
    bool bWasDashing = false;
    FFacePoint dashStart;
    // At most 8.
    TArray<FWeaponEffectState> slashMarks;
    // Tornados, hammers or spotlights.
    TArray<FWeaponEffectState> zones;
    FVector2D petFacing = FVector2D(1.0, 0.0);
    float petAttackAge = 10.f;
    // Made on demand, reused by index, never destroyed.
    UPROPERTY(Transient)
    TArray<TObjectPtr<UStaticMeshComponent>> effectVisuals;
};

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UWeaponComponent : public UActorComponent
{
public:
    GENERATED_BODY(UWeaponComponent, UActorComponent)
    UWeaponComponent();

    // ---- Slots ----
    // Gains the weapon or raises its level by one; false for null, a weapon at its maximum level,
    // or a new weapon when every slot is taken.
    UFUNCTION(BlueprintCallable)
    bool AddOrLevelUpWeapon(UWeaponData* weapon);
    UFUNCTION(BlueprintPure)
    bool CanUpgrade(UWeaponData* weapon) const;
    // 0 when not owned.
    UFUNCTION(BlueprintPure)
    int32 GetWeaponLevel(UWeaponData* weapon) const;
    UFUNCTION(BlueprintPure)
    bool IsInventoryFull() const { return weapons.Num() >= maxWeapons; }
    const TArray<FWeaponSlot>& GetWeapons() const { return weapons; }
    // Ignored unless duration > 0 and rate > 1; a running boost keeps the higher rate and the
    // longer time.
    void StartFireRateBoost(float duration, float rate);
    // Firings over the component's life (slots whose Fire returned true).
    int32 GetShotsFired() const { return shotsFired; }

    // ---- Values and firing ----
    FWeaponSlotStats ComputeSlotStats(const FWeaponSlot& slot) const;
    bool Fire(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    // Fans the slot's projectiles around direction, angleStep degrees apart (RadialBurst: from it).
    void SpawnShot(FWeaponSlot& slot, const FWeaponSlotStats& stats, FVector2D direction, float angleStep);
    FProjectileParams MakeProjectileParams(const FWeaponSlot& slot, const FWeaponSlotStats& stats) const;
    // Appends the landing positions to outLandings when given.
    bool FireLob(FWeaponSlot& slot, const FWeaponSlotStats& stats, FWeaponLandingList* outLandings);
    void FireMines(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    // The position where enemies crowd within radius of centre; false when none is there.
    bool FindClusterTarget(ECubeSide face, FVector2D centre, float radius, FVector2D& outPoint);
    // Null for a null mesh.
    UStaticMeshComponent* GetEffectVisual(FWeaponSlot& slot, int32 index, UStaticMesh* mesh, bool bCastShadow);
    void HideSlotVisuals(FWeaponSlot& slot, int32 firstIndex);

    // ---- Area and strike modes ----
    void PulseAura(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdateAuraRing(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FireChainLightning(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FireThunderStrike(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FireEyeLaser(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FireSlap(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FireCone(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FireSweep(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdateSweep(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    // How far a beam from origin along a unit direction runs before the face edge stops it.
    float ClipBeamToFace(FVector2D origin, FVector2D direction, float length) const;

    // ---- Orbiting modes ----
    void UpdateOrbitBlades(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    // Keeps the blades round the hero during a roll, hitting nothing.
    void SpinBlades(float deltaTime);
    void SyncBladeVisuals(FWeaponSlot& slot, int32 count, float scale);
    void SetBladesVisible(bool bVisible);
    bool FireShield(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdateShield(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    bool FirePet(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdatePet(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);

    // ---- Ground patches ----
    void UpdatePuddle(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    void PulseIceTrail(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdateIceTrail(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    // patchLifetime, else projectileLifetime, and never under 0.2 s.
    static float GetPatchLifetime(const UWeaponData& weapon);

    // ---- Timed zones and slash marks ----
    void UpdateTornado(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    bool FireHammerDrop(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdateHammerDrop(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    bool FireSpotlight(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void UpdateSpotlight(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    void UpdateDashSlash(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    // The number of enemies hit by the capsule from one point to the other.
    int32 HitArea(const FFacePoint& from, const FFacePoint& to, float radius, float damage);

    // ---- UActorComponent ----
    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // ---- State ----
    // After every successful add or level-up.
    FOnWeaponsChanged OnWeaponsChanged;
    bool bWasRotating = false;
    // Added at BeginPlay; the pawn replaces it with its hero's starting weapon before that.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<TObjectPtr<UWeaponData>> startingWeapons;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 maxWeapons = 4;
    float fireRateBoostTime = 0.f;
    float fireRateBoostRate = 1.f;
    UPROPERTY(VisibleInstanceOnly)
    TArray<FWeaponSlot> weapons;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UProjectileSubsystem> projectileSubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UPlayerStatsComponent> playerStats;
    // Enemy indices, shared by every mode's queries: a mode that queries again inside its loop
    // copies its own list out first.
    TArray<int32> scratchTargets;
    // Enemy ids already hit by the current chain, beam, slash or patch pulse.
    TArray<int32> hitIds;
    // Per enemy slot, the stamp of the last chain, beam, capsule or pulse that hit it: the
    // membership test of hitIds without walking it.
    TArray<uint32> hitMarks;
    uint32 hitStamp = 0;
    TArray<FTransform> patchTransforms;
    // A beam's candidates: sample x 2^32 + walk order, and their slots in walk order.
    TArray<int64> beamKeys;
    TArray<int32> beamSlots;
    TArray<int32> beamProbe;
    // SortTargetsByDistance's distances, each with its slot.
    struct FTargetKey
    {
        double distanceSquared;
        int32 slot;
    };
    TArray<FTargetKey> sortKeys;
    // The cone's targets' directions from the hero, and whether each stands past the close reach.
    TArray<FVector2D> coneAways;
    TArray<bool> coneFar;
    // Per face, how far an enemy stands outside its grid cell, the widest enemy, and the enemies
    // they were measured on.
    struct FFaceMeasure
    {
        double drift = 0.0;
        float reach = 0.f;
        int32 numSlots = -1;
        int32 lastSpawnedId = -1;
    };
    FFaceMeasure faceMeasures[NumCubeSides];
    // Set while the slots tick: the measure is then kept until the enemies change.
    bool bHoldFaceMeasures = false;
    // Extra chain jumps for a while, from the hero passive.
    int32 bonusChainJumps = 0;
    UPROPERTY(Transient)
    TObjectPtr<UDashComponent> dashComponent;

private:
    // ---- Tick steps, in order ----
    void SuspendDuringRoll(float deltaTime);
    void RestartBladeTrails();
    // The cooldown rate of this tick; lowers the boost's time.
    float ConsumeBoostRate(float deltaTime);
    void TickSlot(FWeaponSlot& slot, float deltaTime, float rate);
    // True when the mode's update handles the rest of the slot's tick (OrbitBlades).
    bool UpdateMode(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);

    // ---- Fire modes of projectiles ----
    bool FireNearestTarget(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void FireAimDirection(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void FireRadialBurst(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    bool FirePuddle(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void FireTornado(FWeaponSlot& slot, const FWeaponSlotStats& stats);

    // ---- Steps of the area, strike and patch modes ----
    // Fills scratchTargets with the enemies within radius of the point; false when none is there.
    // The hero's point and the aura reach, with the enemies inside it gathered; false without any.
    bool CollectInAuraReach(const FWeaponSlot& slot, const FWeaponSlotStats& stats, FFacePoint& outHero, float& outReach);
    bool CollectTargets(const FFacePoint& point, float radius);
    // Fills scratchTargets with the nearest count of the enemies within radius of the point,
    // nearest first, as CollectTargetsByDistance ranks them; false when none is there.
    bool CollectNearestTargets(const FFacePoint& point, float radius, int32 count);
    // CollectTargets, then the nearest count first.
    bool CollectTargetsByDistance(const FFacePoint& point, float radius, int32 count);
    // Puts the nearest count of scratchTargets from start on, nearest first, at start.
    void SortTargetsByDistance(FVector2D from, int32 start, int32 count);
    void ShuffleTargets();
    // The stun roll: draws only when the weapon can stun.
    void RollStun(const UWeaponData& weapon, int32 index, float duration, bool bShowText);
    void RunChain(const UWeaponData& weapon, int32 start, float damage, int32 jumps, float jumpRadius);
    int32 FindNextChainTarget(int32 from, float radius);
    // The largest distance from an enemy of the face's grid to its cell, and a bound on every
    // enemy's radius; infinite where a value is not a number.
    const FFaceMeasure& MeasureFace(ECubeSide face);
    void FireBeam(const UWeaponData& weapon, const FWeaponSlotStats& stats, FVector2D direction, float length, float halfWidth);
    // The beam's hits from one walk over the cells its sample queries cover, in the order those
    // queries meet them (sample, then grid order); the first sample still to query on its own is
    // returned: past the last when all are done, earlier when a hit changed the enemies' reach.
    int32 HitBeamInOneWalk(const UWeaponData& weapon, const FWeaponSlotStats& stats, const FFacePoint& origin, FVector2D direction,
                           float reach, int32 samples, float halfWidth);
    void HitBeamTarget(const UWeaponData& weapon, const FWeaponSlotStats& stats, int32 index);
    void StrikeAt(const UWeaponData& weapon, const FWeaponSlotStats& stats, const FFacePoint& point, float radius);
    void SlapEnemy(const UWeaponData& weapon, const FWeaponSlotStats& stats, int32 index);
    // Hits the targets FireCone weighed that lie in the cone or close by.
    int32 HitCone(const UWeaponData& weapon, const FWeaponSlotStats& stats, FVector2D direction, float cosine);
    void PlaceSweepBlade(FWeaponSlot& slot, const FWeaponSlotStats& stats, float angle);
    UStaticMeshComponent* MakeAuraRing(const UWeaponData& weapon);
    void LandPuddles(FWeaponSlot& slot, float deltaTime);
    void AddPatch(FWeaponSlot& slot, FVector2D position);
    void AgePatches(FWeaponSlot& slot, float deltaTime, float lifetime);
    void DropIcePatch(FWeaponSlot& slot, const FFacePoint& point);
    UInstancedStaticMeshComponent* EnsureTrailVisual(FWeaponSlot& slot);
    void StampPatches(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    void DrawPatches(FWeaponSlot& slot, const FWeaponSlotStats& stats, float lifetime);
    // The cone's confetti fan and ring.
    void DrawCone(UFeedbackSubsystem& feedback, const UWeaponData& weapon, const FFacePoint& origin, FVector2D direction, float halfAngle,
                  float reach) const;
    // The breath's flames, smoke and impact effect.
    void DrawBreath(UFeedbackSubsystem& feedback, const FWeaponSlot& slot, const FWeaponSlotStats& stats, const FFacePoint& seat,
                    FVector2D breath, float reach) const;
    // Hits the breakable props touching the circle, when the world has props.
    void DamageProps(const FFacePoint& point, float radius, float damage) const;
    UFeedbackSubsystem* FindFeedback() const;
    // Empties hitIds and starts a new stamp.
    void BeginHits();
    bool WasHit(int32 index) const { return hitMarks.IsValidIndex(index) && hitMarks[index] == hitStamp; }
    void MarkHit(int32 index);

    // ---- Helpers ----
    void ResolveSlotEffects(FWeaponSlot& slot);
    void GrantMaxLevelDashCharges(const UWeaponData& weapon);
    FVector2D GetFaceAimDirection(ECubeSide face) const;
    void PlayFireSound(const UWeaponData& weapon) const;
    float GetCubeHalfSize(float fallback) const;
    FWeaponSlot* FindSlot(const UWeaponData* weapon);
    const FWeaponSlot* FindSlot(const UWeaponData* weapon) const;

    int32 shotsFired = 0;

    // ---- Steps of the orbiting modes and the timed zones ----
    UStaticMeshComponent* CreateCosmeticMesh(UStaticMesh* mesh, bool bCastShadow);
    void StartFlyOut(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    // 0 to 1.5 with the hero's speed; 0 for a weapon without a speed bonus.
    float BladeSpeedBonus(const UWeaponData& weapon) const;
    // Adds the fly-out's extra turn to inOutAdvance; returns the radius factor of this tick.
    float AdvanceFlyOut(FWeaponSlot& slot, float deltaTime, float& inOutAdvance);
    void HitWithBlade(FWeaponSlot& slot, const FFacePoint& point, float hitRadius, float damage, bool bFlyingOut);
    void TurnShields(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);
    bool ShootFromPets(FWeaponSlot& slot, const FWeaponSlotStats& stats);
    void BreatheFire(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FVector2D& cluster);
    // The larger rate while burning, the longer time.
    void SetBurn(const UWeaponData& weapon, int32 enemy, float damagePerSecond);
    void RollStun(const UWeaponData& weapon, int32 enemy, float fallbackSeconds);
    void PlaceVisual(UStaticMeshComponent* visual, const FFacePoint& point, float height, const FRotator& rotation, const FVector& scale);
    // The world yaw of a face direction; 0 for a zero direction.
    float FaceHeading(ECubeSide face, const FVector2D& direction) const;
    void MoveTornado(FWeaponEffectState& tornado, const FVector2D& heroPosition, float speed, float bound, float deltaTime);
    void HitWithTornado(const UWeaponData& weapon, const FWeaponEffectState& tornado, float reach);
    void LandHammer(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FWeaponEffectState& hammer);
    void ChainFromHammer(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FWeaponEffectState& hammer);
    void SteerSpotlight(FWeaponSlot& slot, FWeaponEffectState& spotlight, int32 index, float reach, float deltaTime);
    void HitWithSpotlight(const UWeaponData& weapon, const FWeaponEffectState& spotlight, float reach);
    void SlashAlongDash(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FFacePoint& end);
    void UpdateSlashMarks(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime);

    // FindClusterTarget's candidate coordinates, reused.
    TArray<float> clusterX;
    TArray<float> clusterY;
    // The cooldown rate of the current tick: the blades' fly-out countdown runs on it too.
    float boostRateThisTick = 1.f;
};
