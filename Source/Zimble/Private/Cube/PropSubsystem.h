// Every prop standing on the cube's faces, as one row across parallel arrays (no actors): face
// progression spawns them as it opens a face; enemies steer around and are pushed out of the
// blocking ones, weapons, projectiles and the ultimate break the breakable ones (a sweet drops),
// the world bonuses avoid them and the tutorial points at them. It ticks after the actors on the
// dilated game clock; grids and instances are rebuilt only when something changed, never while
// the cube rolls. A prop's index is valid for one tick: removal swap-removes.
#pragma once

#include "CoreMinimal.h"
#include "Cube/FaceInstanceRenderer.h"
#include "Enemies/FaceSpatialGrid.h"
#include "GameFramework/WorldSubsystem.h"
#include "Shared/CubeSide.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"

class ACubeWorld;
class UEnemySubsystem;
class UPickupSubsystem;

// One prop definition face progression registered; the table only grows during a level.
struct FPropKind
{
    int32 visual = INDEX_NONE;
    // Footprint at scale 1, world units.
    float radius = 0.f;
    bool bBlocking = false;
    bool bBreakable = false;
    // Starting health, at least 1.
    float health = 1.f;
    // 0 or less drops nothing.
    int32 experienceReward = 0;
    // Squashed on the face the player stands on; such a kind never blocks.
    bool bFlattenOnActiveFace = false;
};

UCLASS()
class UPropSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UPropSubsystem, UTickableWorldSubsystem)
    UPropSubsystem();

    static constexpr int32 MaxProps = 4096;
    static constexpr float GridCellSize = 400.f;

    // ---- Props ----
    // False for a kind outside the table, a face of 6 or more, or at the cap.
    bool SpawnProp(int32 kindIndex, FFacePoint point, float scale, float yawDegrees);
    // Moves the last prop into the slot.
    void RemoveProp(int32 index);
    int32 GetPropCount() const { return positions.Num(); }
    // False until the cube and the enemy subsystem are known; initialises the grids the first
    // time the cube is seen.
    bool EnsureReferences();

    // ---- Queries (through the grids: nothing while they wait for the next unrolled tick) ----
    // A steering vector (length at most 1) away from blocking props ahead of a mover of that
    // radius heading along the unit heading.
    FVector2D ComputeAvoidance(ECubeSide side, FVector2D position, FVector2D heading, float radius) const
    {
        return ComputeAvoidanceAt(side, position.X, position.Y, heading.X, heading.Y, radius);
    }
    // The position pushed out of every blocking prop it overlaps, in grid order.
    FVector2D ResolveCollision(ECubeSide side, FVector2D position, float radius) const
    {
        return ResolveCollisionAt(side, position.X, position.Y, radius);
    }
    // Damages the live breakable props touching the circle; true when any was hit.
    bool DamagePropsInRadius(ECubeSide side, FVector2D position, float radius, float damage);

    // ---- Queries over every prop (new props count at once) ----
    // The side picks the props; the point's own face is not read.
    bool IsBlocked(ECubeSide side, FFacePoint point, float radius) const;
    // The nearest live breakable prop strictly within radius; the first met wins a tie.
    bool FindNearestProp(ECubeSide side, FVector2D position, float radius, FVector2D& outPosition) const;

    // ---- USubsystem / tickable ----
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UPropSubsystem, STATGROUP_Tickables); }

    // ---- Services ----
    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UPickupSubsystem> pickupSubsystem;
    UPROPERTY(Transient)
    FFaceInstanceRenderer renderer;

    // Face progression appends a row and spawns with its index.
    TArray<FPropKind> kinds;

    // ---- Prop rows, one element per prop ----
    // From the face centre.
    TArray<FVector2D> positions;
    // Kind radius x scale.
    TArray<float> radii;
    TArray<float> scales;
    // Degrees.
    TArray<float> yaws;
    TArray<float> healths;
    TArray<int32> kindIndices;
    TArray<uint8> sides;

    // ---- Per face, rebuilt with the grids ----
    TArray<int32> faceProps[NumCubeSides];
    FFaceSpatialGrid grids[NumCubeSides];
    // The blocking props alone, for the queries every mover makes every tick: each face's grid
    // holds prop indices, and the packed rows copy its blockers in the grid's order, one face
    // after another (a face's slot s is row blockerFaceStarts[face] + s), so a walk reads them
    // in sequence.
    TArray<int32> faceBlockers[NumCubeSides];
    FFaceSpatialGrid blockerGrids[NumCubeSides];
    int32 blockerFaceStarts[NumCubeSides] = {};
    TArray<double> blockerXs;
    TArray<double> blockerYs;
    TArray<float> blockerRadii;
    // The largest footprint ever spawned (never shrinks): widens every grid walk.
    float maxRadius = 0.f;
    // The largest footprint, in magnitude, among the packed blockers: bounds the avoidance walk.
    float maxBlockerRadius = 0.f;
    bool bGridsDirty = true;
    bool bInstancesDirty = true;
    // A prop's health reached zero since the last removal pass.
    bool bPropsBroken = false;
    // 6: no face yet.
    uint8 lastTopFace = NumCubeSides;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    // Tick stages, in the order they run.
    void UpdateFlatVisuals();
    void RemoveBrokenProps();
    void RebuildGrids();
    // Copies a face's blockers into the packed rows in its grid's order; widens maxBlockerRadius.
    void PackBlockers(int32 face);
    // Rows past the last face's, so a walk may read a whole group of lanes at a run's end.
    void PadBlockers();
    void FollowTopFace();
    void RebuildInstances();
    void PushPlayerOut();

    // The two queries above on coordinates apart: a vector argument is stored to the stack and
    // reloaded whole, which stalls every mover's call.
    FVector2D ComputeAvoidanceAt(ECubeSide side, double positionX, double positionY, double headingX, double headingY, float radius) const;
    FVector2D ResolveCollisionAt(ECubeSide side, double positionX, double positionY, float radius) const;

    bool IsBlockingKind(int32 kindIndex) const;
    // Calls visitor(prop) for every prop listed in the cells within reach + maxRadius; nothing
    // while the grids are dirty, for a face of 6 or more or a face without props.
    template <class FVisitor> void ForEachPropNear(ECubeSide side, const FVector2D& centre, float reach, FVisitor&& visitor) const;
    // The blocking props of a face's grid (nothing while the grids are dirty or for a face of 6
    // or more) in the cells overlapping a box: visitor(xs, ys, radii, firstSlot, endSlot) for each
    // row's run, the rows indexed by slot, in grid order.
    template <class FVisitor>
    void ForEachBlockerRunInBox(ECubeSide side, const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const;
    // The box of centres a prop must lie in to steer that mover, within the square of the plain walk.
    void GetAvoidanceBox(double positionX, double positionY, FVector2f heading, float radius, float lookAhead, FVector2D& outMin,
                         FVector2D& outMax) const;
};
