// The locked-edge barrier: each top-face edge toward a locked face shows a red glow strip, and,
// near the player or at a bump, a wall of light tiles with a rising scan band and a pixel-art
// warning triangle. Rebuilt and uploaded every tick on undilated time; a bump flashes it red.
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/Pawn.h"
#include "Shared/Easing.h"

#include <cmath>

namespace
{
constexpr int32 FloatsPerInstance = 4;
constexpr float FlashDecay = 1.4f;
constexpr float BumpTrauma = 0.12f;
constexpr float VisibilityRate = 5.f;
// Full within this of the edge, nothing from FullNear + FadeSpan away.
constexpr double FullNear = 500.0;
constexpr double FadeSpan = 1200.0;
constexpr float MinIntensity = 0.01f;

// The wall: columns every ColumnStep along the edge, at most WallReach either side of the player,
// WallRows tiles high.
constexpr double ColumnStep = 50.0;
constexpr double WallReach = 1600.0;
constexpr int32 WallRows = 10;
constexpr double RowHeight = 50.0;
constexpr float MinColumnWeight = 0.02f;
constexpr float MinTileAlpha = 0.015f;

// The triangle keeps this far inside the edge's ends.
constexpr double TriangleEndMargin = 300.0;
// Row widths from the bottom row up: (12.5 - j) × 1.2 - 0.5, rounded half to even, as a table
// because floating-point rounding can miss its ties.
constexpr int32 TriangleRowWidths[] = {15, 13, 13, 11, 11, 9, 7, 7, 5, 5, 3, 1, 1};
constexpr int32 TriangleRows = UE_ARRAY_COUNT(TriangleRowWidths);

// The most instances one tick can draw: per edge, every wall column of the reach, the triangle
// and the glow strip.
constexpr int32 MaxWallColumns = int32(2.0 * WallReach / ColumnStep) + 1;
constexpr int32 TrianglePixels = 15 + 13 + 13 + 11 + 11 + 9 + 7 + 7 + 5 + 5 + 3 + 1 + 1;
constexpr int32 MaxBarrierInstances = 4 * (MaxWallColumns * WallRows + TrianglePixels + 1);

const FLinearColor OutlineColour(1.f, 0.08f, 0.1f, 1.f);
const FLinearColor MarkColour(0.28f, 0.f, 0.02f, 1.f);
const FLinearColor FillColour(1.f, 0.78f, 0.12f, 1.f);

struct FBarrierDirection
{
    // The world direction from the cube centre to the edge.
    double dx, dy;
    // Sine and cosine of half the yaw that turns local X along the edge, (-dy, dx).
    double halfYawSin, halfYawCos;
};

// The fixed order of the visibilities: +X, -X, +Y, -Y; yaws 90, -90, 180 and 0 degrees.
constexpr double HalfRoot2 = 0.70710678118654752440;
const FBarrierDirection BarrierDirections[] = {
    {1.0, 0.0, HalfRoot2, HalfRoot2},
    {-1.0, 0.0, -HalfRoot2, HalfRoot2},
    {0.0, 1.0, 1.0, 0.0},
    {0.0, -1.0, 0.0, 1.0},
};
} // namespace

// One locked edge as this tick draws it.
struct UFeedbackSubsystem::FBarrierEdge
{
    // Toward the edge, and along it.
    FVector direction;
    FVector along;
    // Just inside the edge, at the top face's height.
    FVector inner;
    FQuat rotation;
    double halfSize;
    // The player's coordinate along the edge.
    double playerAlong;
};

void UFeedbackSubsystem::HandleLockedFaceBumped(ECubeSide face)
{
    barrierFlash = 1.f;
    AddTrauma(BumpTrauma);
    if (const APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0))
    {
        PlaySoundAtLocation(ZimbleCues::WorldWallWarning, Pawn->GetActorLocation(), 1.f);
    }
}

void UFeedbackSubsystem::UpdateBarrier(float rt)
{
    if (!barrierMesh)
    {
        return;
    }
    barrierClock += rt;
    barrierFlash = FMath::Max(barrierFlash - FlashDecay * rt, 0.f);
    barrierTransforms.Reset();
    barrierFloats.Reset();

    const APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
    if (Pawn && cubeWorld && !cubeWorld->IsRotating())
    {
        const FVector Centre = cubeWorld->GetCubeCenter();
        const double H = cubeWorld->GetHalfSize();
        const double Top = Centre.Z + H;
        const FVector Player = Pawn->GetActorLocation();
        const double PX = Player.X - Centre.X;
        const double PY = Player.Y - Centre.Y;
        const ECubeSide TopFace = cubeWorld->GetTopFace();
        for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(BarrierDirections)); ++Index)
        {
            const FBarrierDirection& Row = BarrierDirections[Index];
            const ECubeSide Face = cubeWorld->GetFaceInWorldDirection(FVector2D(Row.dx, Row.dy));
            // IsFaceLocked is false for a face value that is not a face.
            const bool bLocked = Face != TopFace && cubeWorld->IsFaceLocked(Face);
            const double Toward = Row.dx * PX + Row.dy * PY;
            const float Target = bLocked ? 1.f - FMath::Clamp(float((H - Toward - FullNear) / FadeSpan), 0.f, 1.f) : 0.f;
            float& Visibility = barrierVisibility[Index];
            EaseTowardSnapping(Visibility, Target, VisibilityRate * rt);
            if (!bLocked)
            {
                continue;
            }
            FBarrierEdge Edge;
            Edge.direction = FVector(Row.dx, Row.dy, 0.0);
            Edge.along = FVector(-Row.dy, Row.dx, 0.0);
            Edge.inner = FVector(Centre.X, Centre.Y, Top) + Edge.direction * (H - 12.0);
            Edge.rotation = FQuat(0.0, 0.0, Row.halfYawSin, Row.halfYawCos);
            Edge.halfSize = H;
            Edge.playerAlong = Edge.along.X * PX + Edge.along.Y * PY;
            AddBarrierGlow(Edge);
            const float Intensity = FMath::Max(Visibility, barrierFlash);
            if (Intensity < MinIntensity)
            {
                continue;
            }
            AddBarrierWall(Edge, Intensity);
            AddBarrierTriangle(Edge, Intensity);
        }
    }
    SyncInstances(barrierMesh, barrierTransforms, barrierFloats, FloatsPerInstance);
}

void UFeedbackSubsystem::AddBarrierGlow(const FBarrierEdge& edge)
{
    // 17 further in than the wall, 4 above the face: the whole edge's length, 34 wide, 6 high.
    const FVector Location = edge.inner - edge.direction * 17.0 + FVector(0.0, 0.0, 4.0);
    const float Alpha = FMath::Min(FMath::Sin(4.f * barrierClock) * 0.22f + 0.62f + 0.3f * barrierFlash, 1.f);
    AddBarrierInstance(edge, Location, FVector(edge.halfSize * 0.02, 0.34, 0.06), FLinearColor(1.f, 0.12f, 0.16f, 1.f), Alpha);
}

void UFeedbackSubsystem::AddBarrierWall(const FBarrierEdge& edge, float intensity)
{
    // The tile shimmer sin(6 t + 12.9898 i + 78.233 j) is split by the angle-sum rule into a
    // column part and a fixed row part, so a tile costs no sine of its own.
    static const struct FRowShimmer
    {
        float sine[WallRows];
        float cosine[WallRows];
        FRowShimmer()
        {
            for (int32 Row = 0; Row < WallRows; ++Row)
            {
                sine[Row] = FMath::Sin(78.233f * Row);
                cosine[Row] = FMath::Cos(78.233f * Row);
            }
        }
    } Shimmer;
    // The scan band climbs from 100 below the floor to 600 above it every 1 / 0.45 s; a row's
    // band and the sizes it gives are the same in every column.
    const float Band = FMath::Frac(0.45f * barrierClock) * 700.f - 100.f;
    float Scans[WallRows];
    float FrameSizes[WallRows];
    float TileSizes[WallRows];
    for (int32 Row = 0; Row < WallRows; ++Row)
    {
        const float Height = float(RowHeight * Row + RowHeight * 0.5);
        Scans[Row] = std::exp(-FMath::Square(Height - Band) / 3600.f);
        FrameSizes[Row] = 0.027f * Scans[Row] + 0.45f;
        TileSizes[Row] = 0.0252f * Scans[Row] + 0.42f;
    }
    const float Flash = barrierFlash;
    const FLinearColor Colour(0.3f + 0.7f * Flash, 0.78f - 0.66f * Flash, 1.f - 0.84f * Flash, 1.f);
    const double L = edge.playerAlong;
    const int32 First = int32(std::ceil(FMath::Max(L - WallReach, -edge.halfSize) / ColumnStep));
    const int32 Last = int32(std::floor(FMath::Min(L + WallReach, edge.halfSize) / ColumnStep));
    for (int32 Column = First; Column <= Last; ++Column)
    {
        const double V = ColumnStep * Column;
        const float Reach = float((V - L) / WallReach);
        float Weight = 1.f - Reach * Reach;
        if (Weight <= MinColumnWeight)
        {
            continue;
        }
        Weight *= intensity;
        const float Phase = 6.f * barrierClock + 12.9898f * Column;
        const float PhaseSine = FMath::Sin(Phase);
        const float PhaseCosine = FMath::Cos(Phase);
        const bool bFrameColumn = Column % 4 == 0;
        const FVector Base = edge.inner + edge.along * V;
        for (int32 Row = 0; Row < WallRows; ++Row)
        {
            const bool bFrame = bFrameColumn || Row == 0 || Row == WallRows - 1;
            const float Wobble = PhaseSine * Shimmer.cosine[Row] + PhaseCosine * Shimmer.sine[Row];
            const float Alpha = (0.35f * Scans[Row] + (bFrame ? 0.45f : 0.1f) + 0.03f * Wobble) * Weight;
            if (Alpha < MinTileAlpha)
            {
                continue;
            }
            const double Size = bFrame ? FrameSizes[Row] : TileSizes[Row];
            AddBarrierInstance(edge, Base + FVector(0.0, 0.0, RowHeight * Row + RowHeight * 0.5), FVector(Size, 0.02, Size), Colour,
                               FMath::Min(Alpha, 1.f));
        }
    }
}

void UFeedbackSubsystem::AddBarrierTriangle(const FBarrierEdge& edge, float intensity)
{
    const float Pitch = FMath::Sin(7.f * barrierClock) * 1.14f + 19.f + 6.65f * barrierFlash;
    const double Bottom = 330.0 - 6.5 * Pitch + 10.0 * FMath::Sin(2.6f * barrierClock);
    const double Centre = FMath::Clamp(edge.playerAlong, TriangleEndMargin - edge.halfSize, edge.halfSize - TriangleEndMargin);
    // 6 closer to the cube centre than the wall, so it stands in front of the tiles.
    const FVector Origin = edge.inner - edge.direction * 6.0 + edge.along * Centre + FVector(0.0, 0.0, Bottom);
    const FVector Scale(0.0092 * Pitch, 0.03, 0.0092 * Pitch);
    const float Alpha = FMath::Min(2.f * intensity, 1.f);
    for (int32 Row = 0; Row < TriangleRows; ++Row)
    {
        const int32 HalfWidth = TriangleRowWidths[Row] >> 1;
        const double Height = (Row + 0.5) * Pitch;
        for (int32 K = -HalfWidth; K <= HalfWidth; ++K)
        {
            const bool bOutline = Row == 0 || FMath::Abs(K) == HalfWidth || Row >= 11;
            const bool bMark = K == 0 && (Row == 2 || (Row >= 4 && Row <= 9));
            const FLinearColor& Colour = bOutline ? OutlineColour : bMark ? MarkColour : FillColour;
            AddBarrierInstance(edge, Origin + edge.along * (K * Pitch) + FVector(0.0, 0.0, Height), Scale, Colour, Alpha);
        }
    }
}

void UFeedbackSubsystem::AddBarrierInstance(const FBarrierEdge& edge, const FVector& location, const FVector& scale,
                                            const FLinearColor& colour, float alpha)
{
    barrierTransforms.Emplace(edge.rotation, location, scale);
    float* Floats = barrierFloats.GetData() + barrierFloats.AddUninitialized(FloatsPerInstance);
    Floats[0] = colour.R;
    Floats[1] = colour.G;
    Floats[2] = colour.B;
    Floats[3] = alpha;
}

void UFeedbackSubsystem::ReserveBarrier()
{
    barrierTransforms.Reserve(MaxBarrierInstances);
    barrierFloats.Reserve(MaxBarrierInstances * FloatsPerInstance);
}
