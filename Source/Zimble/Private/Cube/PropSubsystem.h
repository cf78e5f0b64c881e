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

// A face-by-face selection of the props (the blocking ones, the breakable ones) for the queries
// every mover or hit makes: each face's grid holds prop indices, and the rows copy the selection
// in the grid's order, one face after another (a face's slot s is row faceStarts[face] + s), so a
// walk reads them in sequence. Rebuilt only when the props changed.
struct FPackedPropRows
{
    // Walks read this many rows at once; the rows carry as many less one of padding at the end.
    static constexpr int32 Lanes = 4;

    void Init(float halfSize, float cellSize);
    void Reserve(int32 numProps);
    void Empty();
    // Build after filling faceLists in prop order.
    void Build(const TArray<FVector2D>& positions, const TArray<float>& propRadii);
    // visitor(xs, ys, radii, firstSlot, endSlot) for each row's run of the face's grid in the box,
    // rows and the grid's items indexed by slot, in grid order.
    template <class FVisitor> void ForEachRunInBox(int32 face, const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const
    {
        const int32 FaceStart = faceStarts[face];
        const double* Xs = xs.GetData() + FaceStart;
        const double* Ys = ys.GetData() + FaceStart;
        const float* Radii = radii.GetData() + FaceStart;
        grids[face].ForEachRunInBox(boxMin, boxMax, [&](int32 FirstSlot, int32 EndSlot) { visitor(Xs, Ys, Radii, FirstSlot, EndSlot); });
    }

    TArray<int32> faceLists[NumCubeSides];
    FFaceSpatialGrid grids[NumCubeSides];
    int32 faceStarts[NumCubeSides] = {};
    TArray<double> xs;
    TArray<double> ys;
    TArray<float> radii;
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
    // The grids the queries walk: the blocking props, for every mover's avoidance and push-out,
    // and the breakable ones, for every hit.
    FPackedPropRows blockers;
    FPackedPropRows breakables;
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
    // faceProps and the packed rows' face lists, in prop order.
    void ListPropsByFace();
    void FollowTopFace();
    void RebuildInstances();
    void PushPlayerOut();

    // The two queries above on coordinates apart: a vector argument is stored to the stack and
    // reloaded whole, which stalls every mover's call.
    FVector2D ComputeAvoidanceAt(ECubeSide side, double positionX, double positionY, double headingX, double headingY, float radius) const;
    FVector2D ResolveCollisionAt(ECubeSide side, double positionX, double positionY, float radius) const;

    // One hit on a breakable prop the circle touches: false when it is already broken.
    bool DamageProp(ECubeSide side, int32 prop, float damage);

    bool IsBlockingKind(int32 kindIndex) const;
    // False while the grids are dirty, for a face of 6 or more or a face with none of those props.
    bool HasRows(const FPackedPropRows& rows, int32 face) const;
    // The blocking props of a face's grid (nothing while the grids are dirty or for a face of 6
    // or more) in the cells overlapping a box: visitor(xs, ys, radii, firstSlot, endSlot) for each
    // row's run, the rows indexed by slot, in grid order.
    template <class FVisitor>
    void ForEachBlockerRunInBox(ECubeSide side, const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const;
    // The box of centres a prop must lie in to steer that mover, within the square of the plain walk.
    void GetAvoidanceBox(double positionX, double positionY, FVector2f heading, float radius, float lookAhead, FVector2D& outMin,
                         FVector2D& outMax) const;
};
