/*
 * Turns a cube in quarter rolls about a pivot component and converts points and directions between
 * its six face squares, cube space and the world. The conversions rest on one constant table of
 * face axes plus the pivot's current rotation and offset. A roll starts in RequestEdgeCrossing,
 * which records axis, start rotation and target face and switches ticking on; Tick then poses the
 * pivot from elapsed time, and FinishRoll snaps it to an exact quarter turn, recentres it and
 * announces the new top face. Until that last step topFace still names the old face, while
 * nextTopFace names the coming one. The face anchors are laid out again after each of these pose
 * changes.
 */
#include "Cube/CubeWorld.h"

#include "GameFramework/ActorIterator.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/CurveFloat.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT(ACubeWorld, nullptr, CLASS_None)
ZE_PROPERTY(sceneRoot)
ZE_PROPERTY(cubePivot)
ZE_PROPERTY(cubeMesh)
ZE_PROPERTY(faceAnchors)
ZE_PROPERTY(halfSize)
ZE_PROPERTY(rotationDuration)
ZE_PROPERTY(rotationCurve)
ZE_PROPERTY(bRollAroundCrossedEdge)
ZE_PROPERTY(topFace)
ZE_PROPERTY(bIsRotating)
ZE_PROPERTY(foldAngle)
ZE_PROPERTY(bFoldNeighbourFaces)
ZE_PROPERTY(bHideBodyInGame)
ZE_FUNCTION(GetHalfSize)
ZE_FUNCTION(GetTopFace)
ZE_FUNCTION(GetHiddenFace)
ZE_FUNCTION(GetFaceAnchor)
ZE_FUNCTION(GetCubeCenter)
ZE_FUNCTION(GetFaceInWorldDirection)
ZE_FUNCTION(FacePointToWorld)
ZE_FUNCTION(WorldToFacePoint)
ZE_FUNCTION(FaceDirectionToWorld)
ZE_FUNCTION(WorldDirectionToFace)
ZE_FUNCTION(RequestEdgeCrossing)
ZE_FUNCTION(IsRotating)
ZE_FUNCTION(GetRotationProgress)
ZE_FUNCTION(GetFaceStandAlpha)
ZE_FUNCTION(SetFaceLocked)
ZE_FUNCTION(SetFaceWrapped)
ZE_FUNCTION(IsFaceLocked)
ZE_FUNCTION(IsFaceWrapped)
ZE_FUNCTION(IsFaceActive)
ZE_END_REFLECT()

namespace
{
// Unit axes of one face in cube space. The table below is indexed by the ECubeSide value, so its
// rows must stay in enumerator order.
struct FFaceBasis
{
    FVector Normal;
    FVector AxisX;
    FVector AxisY;
};

// Right-handed rows (n = X x Y); on the four side faces Y points toward Top.
constexpr FFaceBasis FaceBasis[NumCubeSides] = {
    {FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, 1, 0)},   // Top
    {FVector(0, 0, -1), FVector(1, 0, 0), FVector(0, -1, 0)}, // Bottom
    {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)},   // North
    {FVector(-1, 0, 0), FVector(0, -1, 0), FVector(0, 0, 1)}, // South
    {FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1)},  // East
    {FVector(0, -1, 0), FVector(1, 0, 0), FVector(0, 0, 1)},  // West
};

// Same order as the basis rows, because the constructor pairs name, anchor and face by index.
constexpr const TCHAR* AnchorNames[NumCubeSides] = {TEXT("FaceTop"),   TEXT("FaceBottom"), TEXT("FaceNorth"),
                                                    TEXT("FaceSouth"), TEXT("FaceEast"),   TEXT("FaceWest")};

// An out-of-range face reads the last row instead of running past the table, so callers always get
// a valid reference.
const FFaceBasis& BasisOf(ECubeSide Face)
{
    const uint8 Index = static_cast<uint8>(Face);
    return FaceBasis[Index < NumCubeSides ? Index : NumCubeSides - 1];
}

bool IsFaceIndex(ECubeSide Face)
{
    return static_cast<uint8>(Face) < NumCubeSides;
}

// Ties go to z before x and x before y; a zero component counts as positive.
ECubeSide DominantFace(const FVector& V)
{
    const double AX = FMath::Abs(V.X);
    const double AY = FMath::Abs(V.Y);
    const double AZ = FMath::Abs(V.Z);
    if (AZ >= AX && AZ >= AY)
    {
        return V.Z >= 0.0 ? ECubeSide::Top : ECubeSide::Bottom;
    }
    if (AX >= AY)
    {
        return V.X >= 0.0 ? ECubeSide::North : ECubeSide::South;
    }
    return V.Y >= 0.0 ? ECubeSide::East : ECubeSide::West;
}

// Shared by the static and the world conversions, which run for every face object every tick.
FORCEINLINE FVector LocalPoint(const FFaceBasis& Basis, const FVector2D& Position, double Height)
{
    return Basis.Normal * Height + Basis.AxisX * Position.X + Basis.AxisY * Position.Y;
}

// Local X and Y follow the face axes, and since the rows are right-handed, local Z comes out as
// the outward normal.
FQuat BasisRotation(ECubeSide Face)
{
    const FFaceBasis& Basis = BasisOf(Face);
    return FRotationMatrix::MakeFromXY(Basis.AxisX, Basis.AxisY).ToQuat();
}

// One turn is 90 degrees and fractions are allowed, which lets an eased progress of 0 to 1 serve
// directly as the angle. The axis must have unit length.
FQuat QuarterTurnsAbout(const FVector& Axis, float Turns)
{
    return FQuat(Axis, double(Turns) * UE_DOUBLE_HALF_PI);
}

double RoundHalfUp(double V)
{
    return FMath::FloorToDouble(V + 0.5);
}
} // namespace

ACubeWorld* ACubeWorld::Find(const UWorld* world)
{
    if (!world)
    {
        return nullptr;
    }
    TActorIterator<ACubeWorld> It(world);
    return It ? *It : nullptr;
}

ACubeWorld::ACubeWorld()
{
    // Ticking is possible but starts off; RequestEdgeCrossing switches it on for the length of a
    // roll.
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = false;

    sceneRoot = CreateDefaultSubobject<USceneComponent>(TEXT("SceneRoot"));
    SetRootComponent(sceneRoot);
    cubePivot = CreateDefaultSubobject<USceneComponent>(TEXT("CubePivot"));
    // Mesh and anchors hang from the pivot, not the root, so a roll moves them together while the
    // actor itself stays put.
    cubePivot->SetupAttachment(sceneRoot);

    cubeMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("CubeMesh"));
    cubeMesh->SetupAttachment(cubePivot);
    // The registry keeps a path loaded once, so every cube shares one mesh object.
    if (UStaticMesh* CubeAsset = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"), nullptr, LOAD_NoWarn))
    {
        cubeMesh->SetStaticMesh(CubeAsset);
    }
    cubeMesh->SetCollisionProfileName(TEXT("BlockAll"));

    faceAnchors.Reserve(NumCubeSides);
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        USceneComponent* Anchor = CreateDefaultSubobject<USceneComponent>(AnchorNames[Face]);
        Anchor->SetupAttachment(cubePivot);
        faceAnchors.Add(Anchor);
    }
    LayoutFaceAnchors();
}

// ---- The face basis table ----

FVector ACubeWorld::GetFaceNormal(ECubeSide face)
{
    return BasisOf(face).Normal;
}

FVector ACubeWorld::GetFaceAxisX(ECubeSide face)
{
    return BasisOf(face).AxisX;
}

FVector ACubeWorld::GetFaceAxisY(ECubeSide face)
{
    return BasisOf(face).AxisY;
}

FVector ACubeWorld::FacePointToLocal(const FFacePoint& point, float height)
{
    return LocalPoint(BasisOf(point.face), point.position, height);
}

// The part of v along the face normal is dropped, so points at different heights above the face
// give the same result.
FFacePoint ACubeWorld::DecomposeFacePoint(ECubeSide face, const FVector& v)
{
    const FFaceBasis& Basis = BasisOf(face);
    return FFacePoint(face, FVector2D(v | Basis.AxisX, v | Basis.AxisY));
}

// A zero direction has no dominant axis and falls through the tie rules to Top.
ECubeSide ACubeWorld::GetNeighbourFace(ECubeSide face, const FVector2D& direction)
{
    const FFaceBasis& Basis = BasisOf(face);
    return DominantFace(Basis.AxisX * direction.X + Basis.AxisY * direction.Y);
}

// Perpendicular normals mean a shared edge; a face compared with itself or its opposite gives a
// dot product of 1 or -1 and is not adjacent.
bool ACubeWorld::AreFacesAdjacent(ECubeSide a, ECubeSide b)
{
    return FMath::Abs(BasisOf(a).Normal | BasisOf(b).Normal) <= UE_SMALL_NUMBER;
}

// The distance past the edge becomes depth down the second face. With halfSize 4000, going from
// Top to North, (4100, 0, 4000) has depth 8000 - 4100 = 3900 and lands on (4000, 0, 3900). The
// faces must be adjacent, otherwise the cross product is zero and the sideways part is lost.
FVector ACubeWorld::TransformBetweenFaces(const FVector& v, ECubeSide a, ECubeSide b, float halfSize)
{
    const FVector& Na = BasisOf(a).Normal;
    const FVector& Nb = BasisOf(b).Normal;
    const FVector EdgeDirection = Nb ^ Na;
    const float Depth = 2.f * halfSize - float(v | Nb);
    const float Along = float(v | EdgeDirection);
    return Nb * double(halfSize) + Na * double(Depth) + EdgeDirection * double(Along);
}

FFacePoint ACubeWorld::WrapFacePoint(const FFacePoint& point, float halfSize)
{
    FFacePoint Result = point;
    // A point past a corner needs both steps. With halfSize 4000, (4300, 4200) on Top first
    // becomes (4200, 3700) on North, then (-3800, 3700) on East.
    for (int32 Step = 0; Step < 2; ++Step)
    {
        const double X = Result.position.X;
        const double Y = Result.position.Y;
        const float AbsX = FMath::Abs(float(X));
        const float AbsY = FMath::Abs(float(Y));
        if (AbsX <= halfSize && AbsY <= halfSize)
        {
            break;
        }
        const FFaceBasis& Basis = BasisOf(Result.face);
        const bool bLeavesAlongX = AbsX >= AbsY;
        const FVector& LeavingAxis = bLeavesAlongX ? Basis.AxisX : Basis.AxisY;
        const FVector& OtherAxis = bLeavesAlongX ? Basis.AxisY : Basis.AxisX;
        const double Leaving = bLeavesAlongX ? X : Y;
        const double Other = bLeavesAlongX ? Y : X;

        // What sticks out past the edge is measured back from the edge along the old normal, so
        // the walked distance is kept while the other coordinate passes through unchanged.
        const double Overshoot = FMath::Abs(Leaving) - halfSize;
        const FVector Outward = LeavingAxis * (Leaving >= 0.0 ? 1.0 : -1.0);
        const FVector P = Outward * double(halfSize) + Basis.Normal * (double(halfSize) - Overshoot) + OtherAxis * Other;
        Result = DecomposeFacePoint(DominantFace(Outward), P);
    }
    return Result;
}

// ---- The cube as it stands ----

ECubeSide ACubeWorld::GetHiddenFace() const
{
    return DominantFace(-BasisOf(topFace).Normal);
}

// Unlike the basis lookup, an out-of-range face is not mapped to another one here; it returns
// null.
USceneComponent* ACubeWorld::GetFaceAnchor(ECubeSide face) const
{
    const int32 Index = static_cast<uint8>(face);
    return Index < faceAnchors.Num() ? faceAnchors[Index].Get() : nullptr;
}

// The root does not move during a roll, so the pivot's offset is added to follow the cube while it
// tips over an edge.
FVector ACubeWorld::GetCubeCenter() const
{
    const USceneComponent* Root = GetRootComponent();
    return (Root ? Root->GetComponentLocation() : FVector::ZeroVector) + rollOffset;
}

FQuat ACubeWorld::GetCubeRotation() const
{
    return cubePivot ? cubePivot->GetComponentQuat() : FQuat::Identity;
}

// Brings world up into cube space and asks which face normal lies closest to it, so the answer
// follows from the pivot's pose, not from stored state.
ECubeSide ACubeWorld::ComputeTopFace() const
{
    return DominantFace(GetCubeRotation().UnrotateVector(FVector::UpVector));
}

ECubeSide ACubeWorld::GetFaceInWorldDirection(FVector2D edgeDirection) const
{
    return DominantFace(GetCubeRotation().UnrotateVector(FVector(edgeDirection.X, edgeDirection.Y, 0.0)));
}

FVector ACubeWorld::FacePointToWorld(FFacePoint point) const
{
    return GetCubeCenter() + GetCubeRotation().RotateVector(LocalPoint(BasisOf(point.face), point.position, halfSize));
}

// Reverses FacePointToWorld for points on the face plane; height above the face is discarded.
FFacePoint ACubeWorld::WorldToFacePoint(ECubeSide face, FVector worldLocation) const
{
    const FFaceBasis& Basis = BasisOf(face);
    const FVector V = GetCubeRotation().UnrotateVector(worldLocation - GetCubeCenter());
    return FFacePoint(face, FVector2D(V | Basis.AxisX, V | Basis.AxisY));
}

FVector ACubeWorld::FaceDirectionToWorld(ECubeSide face, FVector2D faceDirection) const
{
    const FFaceBasis& Basis = BasisOf(face);
    return GetCubeRotation().RotateVector(Basis.AxisX * faceDirection.X + Basis.AxisY * faceDirection.Y);
}

// The result is not normalized: a direction leaning out of the face comes back shorter, and one
// along the normal comes back as zero.
FVector2D ACubeWorld::WorldDirectionToFace(ECubeSide face, FVector worldDirection) const
{
    const FFaceBasis& Basis = BasisOf(face);
    const FVector V = GetCubeRotation().UnrotateVector(worldDirection);
    return FVector2D(V | Basis.AxisX, V | Basis.AxisY);
}

void ACubeWorld::LayoutFaceAnchors()
{
    if (cubeMesh)
    {
        // The engine cube is 100 units wide, so the body spans 2H.
        cubeMesh->SetRelativeScale3D(FVector(double(halfSize) * 0.02));
    }
    for (int32 Face = 0; Face < faceAnchors.Num() && Face < NumCubeSides; ++Face)
    {
        if (USceneComponent* Anchor = faceAnchors[Face])
        {
            const ECubeSide Side = static_cast<ECubeSide>(Face);
            Anchor->SetRelativeLocationAndRotation(BasisOf(Side).Normal * double(halfSize), BasisRotation(Side));
        }
    }
}

void ACubeWorld::OnConstruction(const FTransform& Transform)
{
    Super::OnConstruction(Transform);
    // Only the pivot may turn: traversal and the camera rely on the top face's edges staying
    // parallel to the world axes.
    const FRotator Rotation = GetActorRotation();
    const double Limit = 1e-4;
    // Angles are normalized first so that a full turn such as 360 degrees counts as unrotated.
    if (FMath::Abs(FRotator::NormalizeAxis(Rotation.Pitch)) > Limit || FMath::Abs(FRotator::NormalizeAxis(Rotation.Yaw)) > Limit ||
        FMath::Abs(FRotator::NormalizeAxis(Rotation.Roll)) > Limit)
    {
        SetActorRotation(FRotator::ZeroRotator);
    }
    LayoutFaceAnchors();
}

void ACubeWorld::BeginPlay()
{
    Super::BeginPlay();
    // Read from the pivot, so a cube whose pivot is already turned starts with the right face on
    // top.
    topFace = ComputeTopFace();
    nextTopFace = topFace;
    if (cubeMesh && bHideBodyInGame)
    {
        // Hidden only: it keeps colliding, so the player still walks on it.
        cubeMesh->SetHiddenInGame(true, true);
    }
    ApplyFaceStates();
}

// ---- The roll ----

bool ACubeWorld::RequestEdgeCrossing(FVector2D edgeDirection)
{
    // A running roll is neither interrupted nor queued behind; the caller gets false and has to
    // ask again.
    if (bIsRotating)
    {
        return false;
    }
    const double DX = edgeDirection.X;
    const double DY = edgeDirection.Y;
    if (FMath::Abs(DX) <= 1e-4 && FMath::Abs(DY) <= 1e-4)
    {
        return false;
    }
    // Keeps only the larger component, with ties going to X: (0.7, -0.9) becomes (0, -1). The roll
    // axis and pivot point below depend on this being a unit axis direction.
    const FVector2D Snapped =
        FMath::Abs(DX) >= FMath::Abs(DY) ? FVector2D(DX >= 0.0 ? 1.0 : -1.0, 0.0) : FVector2D(0.0, DY >= 0.0 ? 1.0 : -1.0);
    // The face that will come on top is the one to check: on an exact diagonal the unsnapped
    // direction can name another face.
    const ECubeSide Target = GetFaceInWorldDirection(Snapped);
    if (IsFaceLocked(Target))
    {
        return false;
    }

    // A positive turn about this axis lifts the crossed side to the top. For direction (1, 0) the
    // axis is (0, -1, 0), which carries +X to +Z and the old top to -X.
    rollAxis = FVector(Snapped.Y, -Snapped.X, 0.0);
    rollStartRotation = GetCubeRotation();
    // Midpoint of the crossed edge, relative to the cube centre at rest.
    rollPivotPoint = (FVector(Snapped.X, Snapped.Y, 0.0) + FVector::UpVector) * double(halfSize);
    nextTopFace = Target;
    bIsRotating = true;
    rollElapsed = 0.f;
    rollProgress = 0.f;
    SetActorTickEnabled(true);
    // Sent after the roll state is complete, so listeners see the cube as rotating and can read
    // the next top face; a crossing requested from inside a listener is refused.
    onRotationStarted.Broadcast(Snapped);
    return true;
}

void ACubeWorld::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bIsRotating)
    {
        SetActorTickEnabled(false);
        return;
    }

    rollElapsed += DeltaSeconds;
    // A duration of zero or less ends the roll at once; anything else would never finish.
    float T = 1.f;
    if (rotationDuration > 0.f)
    {
        T = FMath::Clamp(rollElapsed / rotationDuration, 0.f, 1.f);
        // NaN fails the T >= 1 test below, which would leave the roll running forever.
        if (FMath::IsNaN(T))
        {
            T = 1.f;
        }
    }
    // Without a curve this is a smooth ease with zero speed at both ends: 0.25 gives about 0.10
    // and 0.5 gives 0.5. The end of the roll is tested on T, not on this value, so a curve that
    // stops short of 1 still finishes.
    rollProgress = rotationCurve ? FMath::Clamp(rotationCurve->GetFloatValue(T), 0.f, 1.f) : T * T * T * (T * (T * 6.f - 15.f) + 10.f);

    const FQuat Roll = QuarterTurnsAbout(rollAxis, rollProgress);
    // Built from the start rotation each tick instead of adding to the previous pose, so frame
    // rate does not accumulate error. The roll is the left factor because its axis is in world
    // space.
    SetPivotRotation(Roll * rollStartRotation);
    if (bRollAroundCrossedEdge)
    {
        // Keeps the crossed edge in place while the cube tips over it.
        SetPivotOffset(rollPivotPoint - Roll.RotateVector(rollPivotPoint));
    }
    ApplyFaceStates();

    if (T >= 1.f)
    {
        FinishRoll();
    }
}

void ACubeWorld::FinishRoll()
{
    // Rebuilt from rounded axes so that many rolls never drift off exact quarter turns.
    const FQuat Final = QuarterTurnsAbout(rollAxis, 1.f) * rollStartRotation;
    // After a quarter turn from an aligned pose each component is close to -1, 0 or 1, so rounding
    // removes only the noise: -0.9999 becomes -1 and 0.0001 becomes 0.
    const FVector X = Final.GetAxisX();
    const FVector Y = Final.GetAxisY();
    const FVector RoundedX(RoundHalfUp(X.X), RoundHalfUp(X.Y), RoundHalfUp(X.Z));
    const FVector RoundedY(RoundHalfUp(Y.X), RoundHalfUp(Y.Y), RoundHalfUp(Y.Z));
    SetPivotRotation(FRotationMatrix::MakeFromXY(RoundedX, RoundedY).ToQuat());

    // The cube travelled 2H while tipping over its edge; it goes back to its place and the
    // traversal moves the player by the same amount.
    lastRollOffset = rollOffset;
    // Must follow the copy above, since this call overwrites rollOffset. For a roll toward +X with
    // halfSize 4000 the saved offset is about (8000, 0, 0), or zero when the cube turns in place.
    SetPivotOffset(FVector::ZeroVector);

    bIsRotating = false;
    rollProgress = 0.f;
    // Needs the snapped pivot rotation set above, and has to precede ApplyFaceStates, which folds
    // the neighbours around topFace.
    topFace = ComputeTopFace();
    nextTopFace = topFace;
    ApplyFaceStates();
    // Switched off before the broadcast: a listener may start the next roll at once, and disabling
    // the tick afterwards would freeze it.
    SetActorTickEnabled(false);
    onRotationFinished.Broadcast(topFace);
}

// Fraction of time elapsed, without the easing that GetRotationProgress includes. A duration that
// is not positive reports 1, matching how Tick treats it.
float ACubeWorld::GetLinearRotationProgress() const
{
    if (!bIsRotating)
    {
        return 0.f;
    }
    if (!(rotationDuration > 0.f))
    {
        return 1.f;
    }
    return FMath::Clamp(rollElapsed / rotationDuration, 0.f, 1.f);
}

FQuat ACubeWorld::GetRollRotation() const
{
    return bIsRotating ? QuarterTurnsAbout(rollAxis, rollProgress) : FQuat::Identity;
}

float ACubeWorld::GetFaceStandAlpha(ECubeSide face) const
{
    if (!bIsRotating)
    {
        return face == topFace ? 0.f : 1.f;
    }
    // topFace is still the old face during a roll. At progress 0.25 it gives 0.25, the coming face
    // gives 0.75 and the others stay at 1.
    if (face == topFace)
    {
        return rollProgress;
    }
    if (face == nextTopFace)
    {
        return 1.f - rollProgress;
    }
    return 1.f;
}

void ACubeWorld::ApplyFaceStates()
{
    // Folding is a play-time look; the editor shows the plain cube.
    const UWorld* World = GetWorld();
    const bool bFold = bFoldNeighbourFaces && World && World->IsGameWorld();
    for (int32 Face = 0; Face < faceAnchors.Num() && Face < NumCubeSides; ++Face)
    {
        USceneComponent* Anchor = faceAnchors[Face];
        if (!Anchor)
        {
            continue;
        }
        const ECubeSide Side = static_cast<ECubeSide>(Face);
        // Starts from the flat layout each time, so folds never build up from one call to the
        // next.
        FVector Location = BasisOf(Side).Normal * double(halfSize);
        FQuat Rotation = BasisRotation(Side);
        if (bFold)
        {
            // Unfolds from the old top as the roll advances, while the call below folds toward the
            // new one. A face bordering both gets the two partial folds in sequence, and the
            // weights reach 0 and 1 at the end, so FinishRoll causes no jump.
            FoldNeighbourFaces(Side, topFace, bIsRotating ? 1.f - rollProgress : 1.f, Location, Rotation);
            if (bIsRotating && nextTopFace != topFace)
            {
                FoldNeighbourFaces(Side, nextTopFace, rollProgress, Location, Rotation);
            }
        }
        Anchor->SetRelativeLocationAndRotation(Location, Rotation);
    }
}

void ACubeWorld::FoldNeighbourFaces(ECubeSide face, ECubeSide referenceFace, float weight, FVector& location, FQuat& rotation) const
{
    const FVector& N = BasisOf(face).Normal;
    const FVector& NRef = BasisOf(referenceFace).Normal;
    // Only neighbours of the reference face fold; that face itself and its opposite keep their
    // pose.
    if (weight <= 0.f || FMath::Abs(N | NRef) > UE_SMALL_NUMBER)
    {
        return;
    }
    // Turning about this axis swings the face's normal toward the reference normal, which opens
    // the face outward about the shared edge.
    const FVector Axis = (N ^ NRef).GetSafeNormal(UE_SMALL_NUMBER);
    // foldAngle is the slope against the reference face's plane: 0 lies level with it and -90
    // leaves the face on the cube. The default -30 at full weight turns by 60 degrees, and with
    // halfSize 4000 moves the anchor from 4000 out and 0 up to about 7464 out and 2000 up.
    const FQuat Fold(Axis, FMath::DegreesToRadians(double(foldAngle + 90.f) * weight));
    const FVector EdgeMidpoint = (N + NRef) * double(halfSize);
    location = EdgeMidpoint + Fold.RotateVector(location - EdgeMidpoint);
    rotation = Fold * rotation;
}

void ACubeWorld::SetPivotRotation(const FQuat& Rotation)
{
    if (cubePivot)
    {
        cubePivot->SetWorldRotation(Rotation);
    }
}

void ACubeWorld::SetPivotOffset(const FVector& Offset)
{
    // Stored together with the pivot's location because GetCubeCenter reads this copy; moving the
    // pivot elsewhere would put the two out of step. The offset is in world axes, which suits a
    // relative location because OnConstruction keeps the actor unrotated.
    rollOffset = Offset;
    if (cubePivot)
    {
        cubePivot->SetRelativeLocation(Offset);
    }
}

// ---- Locks and wraps ----

void ACubeWorld::SetFaceLocked(ECubeSide face, bool bLocked)
{
    if (IsFaceIndex(face))
    {
        lockedFaces[static_cast<uint8>(face)] = bLocked;
    }
}

void ACubeWorld::SetFaceWrapped(ECubeSide face, bool bWrapped)
{
    if (IsFaceIndex(face))
    {
        wrappedFaces[static_cast<uint8>(face)] = bWrapped;
    }
}

bool ACubeWorld::IsFaceLocked(ECubeSide face) const
{
    return IsFaceIndex(face) && lockedFaces[static_cast<uint8>(face)];
}

bool ACubeWorld::IsFaceWrapped(ECubeSide face) const
{
    return IsFaceIndex(face) && wrappedFaces[static_cast<uint8>(face)];
}

// A face value out of range is neither locked nor wrapped, so it counts as active.
bool ACubeWorld::IsFaceActive(ECubeSide face) const
{
    return !IsFaceLocked(face) && !IsFaceWrapped(face);
}

// Only passes the bump on; lock state is neither checked nor changed, so the caller decides when a
// bump has happened.
void ACubeWorld::NotifyFaceListeners(ECubeSide face)
{
    OnLockedFaceBumped.Broadcast(face);
}
