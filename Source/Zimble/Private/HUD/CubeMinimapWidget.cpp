/*
 * Draws a small model of the cube with its side faces folded open around the top one, and marks
 * enemies, bosses, the player and the visible area on it. The tick ages pings and, on a timer,
 * gathers a snapshot of the world into markers, hidden dots and view corners; painting reads that
 * snapshot but asks the cube for its current rotation. A paint first projects the faces into 2D
 * frames and sorts them, then places markers and pings through those frames. The const paint
 * methods share scratch point lists and two vertex batches, so each user must finish with them
 * before the next starts. Marker and ping positions stay in cube units until paint divides them by
 * the half size.
 */
#include "HUD/CubeMinimapWidget.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Menus/UiStyle.h"
#include "Shared/ShapePainter.h"
#include "Shared/WhiteBrushes.h"
#include "UI/FontMeasure.h"

#include <algorithm>
#include <cmath>

ZE_BEGIN_REFLECT(UCubeMinimapWidget, nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_ENUM(EMinimapMarkerKind, Enemy, Elite, Chest, Merchant, Boss, Player)

namespace
{
const FLinearColor EnemyColor(1.f, 0.28f, 0.32f, 1.f);
const FLinearColor InkColor(0.05f, 0.03f, 0.08f, 0.85f);
const FLinearColor EliteColor(1.f, 0.78f, 0.15f, 1.f);
const FLinearColor BossPingColor(1.f, 0.25f, 0.25f, 1.f);
const FLinearColor FootprintColor(1.f, 1.f, 1.f, 0.55f);
const FLinearColor UnknownFaceColor(0.6f, 0.6f, 0.65f, 1.f);
const FLinearColor LockedFaceColor(0.13f, 0.11f, 0.17f, 1.f);
const FLinearColor WrapRibbonColor(1.f, 0.45f, 0.7f, 1.f);
const FLinearColor BossRingColor(1.f, 0.85f, 0.3f, 1.f);
const FLinearColor BossCoreColor(1.f, 0.22f, 0.25f, 1.f);
const FLinearColor MutedTextColor(0.8f, 0.76f, 0.72f, 1.f);
const FLinearColor HiddenDotColor(1.f, 0.28f, 0.32f, 0.85f);

const FVector LightDirection = FVector(-0.35, -0.45, 0.82).GetSafeNormal();

// The model is seen from 38 degrees above the horizon.
constexpr float CosView = 0.78801f;
// Cosine and sine of one angle, so change the two together: ProjectPoint builds its screen-up and
// depth axes from them, and these stay perpendicular and of unit length only for a matching pair.
constexpr float SinView = 0.61566f;
// Room left under the cube for the underneath band.
constexpr float BandRoom = 26.f;
// Below this zoom the map is too small for texts.
constexpr float TextZoom = 0.05f;

// Face coordinates run from -1 to 1 between opposite edges. The corners go round the face in
// order, as the closed outlines need.
const FVector2D FaceCorners[4] = {FVector2D(-1.0, -1.0), FVector2D(1.0, -1.0), FVector2D(1.0, 1.0), FVector2D(-1.0, 1.0)};

float HalfSizeOf(const ACubeWorld& Cube)
{
    // Callers divide by this, so it must not be zero.
    return FMath::Max(Cube.GetHalfSize(), 1.f);
}

FLinearColor WithAlpha(FLinearColor Color, float Alpha)
{
    Color.A = Alpha;
    return Color;
}

const FSlateFontInfo& LabelFont()
{
    static const FSlateFontInfo Font = UiStyle::BoldOutlinedFont(9, 1);
    return Font;
}

const FSlateFontInfo& BandFont()
{
    static const FSlateFontInfo Font = UiStyle::BoldOutlinedFont(10, 1);
    return Font;
}

FVector2f MeasureText(const FText& Text, const FSlateFontInfo& Font)
{
    static const FSlateFontMeasure Measure;
    return FVector2f(Measure.Measure(Text, Font));
}

void DrawTextAt(FSlateWindowElementList& Elements, int32 Layer, const FGeometry& Geometry, const FText& Text, const FSlateFontInfo& Font,
                const FVector2f& TopLeft, const FVector2f& Size, const FLinearColor& Color)
{
    FSlateDrawElement::MakeText(Elements, uint32(Layer), Geometry.ToPaintGeometry(Size, FSlateLayoutTransform(TopLeft)), Text, Font,
                                ESlateDrawEffect::None, Color);
}

// Hexagon corners at 0, 60 .. 300 degrees, and the star's rim (points up, then every 36 degrees).
struct FUnitShapes
{
    FUnitShapes()
    {
        for (int32 Index = 0; Index < 6; ++Index)
        {
            const float Angle = FMath::DegreesToRadians(60.f * float(Index));
            Hexagon[Index] = FVector2f(std::cos(Angle), std::sin(Angle));
        }
        for (int32 Index = 0; Index < 10; ++Index)
        {
            const float Angle = FMath::DegreesToRadians(-90.f + 36.f * float(Index));
            // Even corners are the star's points at full radius, odd ones the dents at 0.45 of it.
            Star[Index] = FVector2f(std::cos(Angle), std::sin(Angle)) * (Index % 2 == 0 ? 1.f : 0.45f);
        }
    }
    FVector2f Hexagon[6];
    FVector2f Star[10];
};

// Computed once on first use, so drawing a marker needs no trigonometry, just scaling and an
// offset.
const FUnitShapes& UnitShapes()
{
    static const FUnitShapes Shapes;
    return Shapes;
}

void AddHexagon(FMinimapVertexBatch& Batch, const FSlateRenderTransform& Transform, const FVector2f& Centre, float Radius,
                const FLinearColor& Color)
{
    FVector2f Corners[6];
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Corners[Index] = Centre + UnitShapes().Hexagon[Index] * Radius;
    }
    Batch.AddPolygon(Transform, TArrayView<const FVector2f>(Corners, 6), Color);
}

void AddSquare(FMinimapVertexBatch& Batch, const FSlateRenderTransform& Transform, const FVector2f& Centre, float HalfSide,
               const FLinearColor& Color)
{
    const FVector2f Corners[4] = {Centre + FVector2f(-HalfSide, -HalfSide), Centre + FVector2f(HalfSide, -HalfSide),
                                  Centre + FVector2f(HalfSide, HalfSide), Centre + FVector2f(-HalfSide, HalfSide)};
    Batch.AddPolygon(Transform, TArrayView<const FVector2f>(Corners, 4), Color);
}
} // namespace

bool IsEliteAffixes(uint8 affixes)
{
    // One bit of the mask is enough.
    return (affixes & UEnemySubsystem::EliteAffixMask) != 0;
}

// ---- FMinimapVertexBatch ----

FColor FMinimapVertexBatch::ToSrgb(const FLinearColor& Color)
{
    // Remembers the last conversion, so a run of markers in one colour converts once. lastColor
    // and lastSrgb must change together.
    if (!(Color == lastColor))
    {
        lastColor = Color;
        lastSrgb = Color.ToFColor(true);
    }
    return lastSrgb;
}

// Builds a fan from the first corner, which fits convex outlines: four corners add four vertices
// and the triangles 0-1-2 and 0-2-3, counted from First.
void FMinimapVertexBatch::AddPolygon(const FSlateRenderTransform& Transform, TArrayView<const FVector2f> Points, const FLinearColor& Color)
{
    const int32 Count = Points.Num();
    // Fewer than three corners make no triangle, and with one or none the index count below would
    // be negative.
    if (Count < 3)
    {
        return;
    }
    const FColor Srgb = ToSrgb(Color);
    // Taken before the vertices are added, because indices count from the start of the whole batch
    // and not of this polygon.
    const SlateIndex First = SlateIndex(vertices.Num());
    // The new slots hold garbage until written, so the loop must fill exactly Count of them; the
    // same goes for the indices below.
    const int32 VertexAt = vertices.AddUninitialized(Count);
    FSlateVertex* Vertex = vertices.GetData() + VertexAt;
    // Every corner shares the first one's vertex but for its position.
    const FSlateVertex Template = FShapeBatch::MakeVertex(Transform, Points[0], Srgb);
    for (const FVector2f& Point : Points)
    {
        *Vertex = Template;
        (Vertex++)->Position = FVector2f(Transform.TransformPoint(Point));
    }
    const int32 IndexAt = indices.AddUninitialized(3 * (Count - 2));
    SlateIndex* Index = indices.GetData() + IndexAt;
    for (int32 Corner = 1; Corner + 1 < Count; ++Corner)
    {
        *Index++ = First;
        *Index++ = First + SlateIndex(Corner);
        *Index++ = First + SlateIndex(Corner + 1);
    }
}

// The star is concave, so its fan turns around an extra vertex at the centre instead of a corner:
// 1 + 10 vertices and 10 triangles.
void FMinimapVertexBatch::AddStar(const FSlateRenderTransform& Transform, const FVector2f& Centre, float Radius, const FLinearColor& Color)
{
    const FColor Srgb = ToSrgb(Color);
    const SlateIndex First = SlateIndex(vertices.Num());
    const int32 VertexAt = vertices.AddUninitialized(11);
    FSlateVertex* Vertex = vertices.GetData() + VertexAt;
    const FSlateVertex Template = FShapeBatch::MakeVertex(Transform, Centre, Srgb);
    *Vertex++ = Template;
    for (const FVector2f& Rim : UnitShapes().Star)
    {
        *Vertex = Template;
        (Vertex++)->Position = FVector2f(Transform.TransformPoint(Centre + Rim * Radius));
    }
    const int32 IndexAt = indices.AddUninitialized(30);
    SlateIndex* Index = indices.GetData() + IndexAt;
    // The remainder closes the ring: the last triangle joins rim vertex First + 10 back to First +
    // 1.
    for (int32 Point = 0; Point < 10; ++Point)
    {
        *Index++ = First;
        *Index++ = First + 1 + SlateIndex(Point);
        *Index++ = First + 1 + SlateIndex((Point + 1) % 10);
    }
}

// Submits what has been collected as one draw element on one layer and empties the batch for the
// next user. Resetting keeps the memory for later paints.
void FMinimapVertexBatch::FlushVerts(FSlateWindowElementList& ElementList, int32 Layer)
{
    if (!indices.IsEmpty())
    {
        FSlateDrawElement::MakeCustomVerts(ElementList, uint32(Layer), GetWhiteBrush(), vertices, indices, nullptr, 0, 0);
    }
    vertices.Reset();
    indices.Reset();
}

// ---- Widget ----

UCubeMinimapWidget::UCubeMinimapWidget()
{
    for (FLinearColor& Color : faceColors)
    {
        // Fully transparent until GatherFaces sets the colours.
        Color = FLinearColor(0.f, 0.f, 0.f, 0.f);
    }
}

void UCubeMinimapWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    clock += InDeltaTime;
    // Runs before the gather, so a ping added in this tick is not aged in the same tick.
    AgePings(InDeltaTime);
    refreshTimer -= InDeltaTime;
    if (refreshTimer <= 0.f)
    {
        // Restarted rather than increased, so one long frame causes a single gather and not
        // several to catch up.
        refreshTimer = GatherInterval;
        GatherMarkers();
    }
}

void UCubeMinimapWidget::AgePings(float deltaTime)
{
    for (FMinimapPing& Ping : pings)
    {
        Ping.age += deltaTime;
    }
    // Keeps the order of the remaining pings, on which AddPing relies to find the oldest one at
    // the front.
    pings.RemoveAll([](const FMinimapPing& Ping) { return Ping.age >= PingLifetime; });
}

void UCubeMinimapWidget::AddPing(ECubeSide face, const FVector2D& position, const FLinearColor& color, float scale)
{
    // When the list is full the oldest ping gives way to the new one.
    if (pings.Num() >= MaxPings)
    {
        pings.RemoveAt(0);
    }
    FMinimapPing& Ping = pings.AddDefaulted_GetRef();
    Ping.face = face;
    Ping.position = position;
    Ping.color = color;
    Ping.scale = scale;
}

// The returned reference lets the caller fill in further fields, such as a boss's label; use it
// before adding another marker, since the array may move.
FMinimapMarker& UCubeMinimapWidget::AddMarker(const FFacePoint& point, EMinimapMarkerKind kind, const FLinearColor& color)
{
    FMinimapMarker& Marker = markers.AddDefaulted_GetRef();
    Marker.face = point.face;
    Marker.position = point.position;
    Marker.kind = kind;
    Marker.color = color;
    return Marker;
}

bool UCubeMinimapWidget::EnsureReferences()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return false;
    }
    // Looked up again when the held reference is no longer valid. The cube comes from the enemy
    // subsystem, so the subsystem must be found first.
    if (!enemySubsystem.IsValid())
    {
        enemySubsystem = World->GetSubsystem<UEnemySubsystem>();
    }
    if (!cubeWorld.IsValid() && enemySubsystem.IsValid())
    {
        cubeWorld = enemySubsystem->GetCubeWorld();
    }
    return cubeWorld.IsValid() && enemySubsystem.IsValid();
}

void UCubeMinimapWidget::GatherMarkers()
{
    // Emptied before the references are checked, so a missing world leaves an empty map instead of
    // old markers. The known elites and bosses are kept for comparison.
    markers.Reset();
    hiddenDots.Reset();
    hiddenEnemyCount = 0;
    bBossUnderneath = false;
    if (!EnsureReferences())
    {
        return;
    }
    GatherView();
    GatherFaces();
    const ECubeSide Hidden = cubeWorld->GetHiddenFace();
    GatherEnemies(Hidden);
    // Chests (AGiftPickup: IsOpening, GetFacePoint; colour (1, 0.82, 0.25)) and merchant stands
    // (AMerchantStand: HasStock, facePoint; colour (1, 0.6, 0.08) with stock, (0.55, 0.33, 0.044) sold
    // out) are marked and pinged here once the gift pickup and the stand exist.
    GatherBosses(Hidden);
    GatherPlayer();
    // Set last, so the first full gather adds no pings: enemies already present would otherwise
    // all count as new.
    bGathered = true;
}

void UCubeMinimapWidget::GatherFaces()
{
    // Face data (AFaceProgressionManager::GetFaceData: mapColor, displayName) colours and names
    // the faces once face progression exists; without it every face is grey and unnamed.
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        faceColors[Face] = UnknownFaceColor;
        // An empty name makes PaintFaceNames skip the face.
        faceNames[Face] = FText::GetEmpty();
    }
}

void UCubeMinimapWidget::GatherEnemies(ECubeSide hidden)
{
    const UEnemySubsystem& Enemies = *enemySubsystem;
    // Thins out ordinary markers and hidden dots: with a budget of 100, 250 enemies would give a
    // stride of 3, so every third one is shown. The floor of 1 avoids a remainder by zero when
    // there are no enemies.
    const int32 Stride = FMath::Max(1, FMath::DivideAndRoundUp(Enemies.GetEnemyCount(), MarkerBudget));
    const double HalfSize = HalfSizeOf(*cubeWorld);
    int32 OrdinarySeen = 0;
    gatherElites.Reset();
    // Runs over slots, not the enemy count, because slots without a living enemy can lie in
    // between.
    for (int32 Slot = 0; Slot < Enemies.GetEnemySlotCount(); ++Slot)
    {
        if (!Enemies.IsEnemyAlive(Slot) || Enemies.IsEnemySpawning(Slot))
        {
            continue;
        }
        const UEnemyTypeData* Type = Enemies.GetEnemyType(Slot);
        // Bosses are left to GatherBosses, which goes by bossIds.
        if (Type && Type->bIsBoss)
        {
            continue;
        }
        const FFacePoint Point = Enemies.GetEnemyFacePoint(Slot);
        // Tested before the elite check, so an elite underneath is just a dot and a count. It also
        // stays out of gatherElites, and therefore pings as new when a later gather finds it on a
        // visible face.
        if (Point.face == hidden)
        {
            // Tested before the count goes up, so the first hidden enemy gets a dot. The count
            // goes on past MaxHiddenDots, and dots, unlike markers, are stored already scaled to
            // -1..1.
            if (hiddenEnemyCount % Stride == 0 && hiddenDots.Num() < MaxHiddenDots)
            {
                hiddenDots.Add(Point.position / HalfSize);
            }
            ++hiddenEnemyCount;
            continue;
        }
        if (IsEliteAffixes(Enemies.GetEnemyAffixes(Slot)))
        {
            const int32 Id = Enemies.GetEnemyId(Slot);
            gatherElites.Add(Id);
            // Pings an elite that was not on a visible face in the previous gather.
            if (bGathered && !knownElites.Contains(Id))
            {
                AddPing(Point.face, Point.position, EliteColor, 1.f);
            }
            AddMarker(Point, EMinimapMarkerKind::Elite, EliteColor);
            continue;
        }
        if (OrdinarySeen++ % Stride == 0)
        {
            AddMarker(Point, EMinimapMarkerKind::Enemy, EnemyColor);
        }
    }
    // The ids just seen become the known ones, and the old list is reused as the buffer of the
    // next gather. Ids not seen this time are forgotten.
    Swap(knownElites, gatherElites);
}

void UCubeMinimapWidget::GatherBosses(ECubeSide hidden)
{
    const UEnemySubsystem& Enemies = *enemySubsystem;
    gatherBosses.Reset();
    for (const int32 Id : bossIds)
    {
        const int32 Slot = Enemies.FindEnemyById(Id);
        if (Slot < 0 || Enemies.IsEnemySpawning(Slot))
        {
            continue;
        }
        // Recorded even when the boss is underneath, so unlike an elite it does not ping again
        // when its face turns up.
        gatherBosses.Add(Id);
        const FFacePoint Point = Enemies.GetEnemyFacePoint(Slot);
        if (bGathered && !knownBosses.Contains(Id))
        {
            AddPing(Point.face, Point.position, BossPingColor, 1.8f);
        }
        if (Point.face == hidden)
        {
            // No marker for a boss underneath; PaintUnderneathBand shows a diamond beside the band
            // instead.
            bBossUnderneath = true;
            continue;
        }
        const UEnemyTypeData* Type = Enemies.GetEnemyType(Slot);
        FMinimapMarker& Marker = AddMarker(Point, EMinimapMarkerKind::Boss, FLinearColor::White);
        if (Type)
        {
            Marker.label = Type->displayName;
        }
    }
    Swap(knownBosses, gatherBosses);
}

void UCubeMinimapWidget::GatherPlayer()
{
    if (enemySubsystem->HasPlayer())
    {
        const FFacePoint Point = enemySubsystem->GetPlayerFacePoint();
        AddMarker(Point, EMinimapMarkerKind::Player, FLinearColor::White);
    }
}

void UCubeMinimapWidget::GatherView()
{
    // Cleared first, so each early return below leaves the footprint hidden.
    bViewValid = false;
    const ACubeWorld* Cube = cubeWorld.Get();
    const APlayerController* Controller = GetOwningPlayer();
    if (!Cube || !Controller || Cube->IsRotating())
    {
        return;
    }
    int32 Width = 0;
    int32 Height = 0;
    Controller->GetViewportSize(Width, Height);
    if (Width < 1 || Height < 1)
    {
        return;
    }
    constexpr double MaxDistance = 30000.0;
    const ECubeSide Top = Cube->GetTopFace();
    // While the cube is at rest the top face is level, so the height of its centre holds for the
    // whole face.
    const double TopHeight = Cube->FacePointToWorld(FFacePoint(Top, FVector2D::ZeroVector)).Z;
    const double HalfSize = HalfSizeOf(*Cube);
    const FVector2D Screen[4] = {FVector2D(0.0, 0.0), FVector2D(Width, 0.0), FVector2D(Width, Height), FVector2D(0.0, Height)};
    // Follows the ray through each screen corner down to the top face: from 2000 above it with a
    // Direction.Z of -0.8, the distance is -2000 / -0.8 = 2500. One failed corner drops the whole
    // footprint.
    for (int32 Corner = 0; Corner < 4; ++Corner)
    {
        FVector Origin;
        FVector Direction;
        if (!Controller->DeprojectScreenPositionToWorld(float(Screen[Corner].X), float(Screen[Corner].Y), Origin, Direction))
        {
            return;
        }
        // A ray that does not point down enough to meet the face is cut at the far distance.
        const double Distance = Direction.Z >= -0.01 ? MaxDistance : FMath::Min((TopHeight - Origin.Z) / Direction.Z, MaxDistance);
        const FVector2D OnFace = Cube->WorldToFacePoint(Top, Origin + Direction * Distance).position / HalfSize;
        // Corners past the cube's edge are pulled back onto it, so the footprint stays within the
        // face.
        viewCorners[Corner] = FVector2D(FMath::Clamp(OnFace.X, -1.0, 1.0), FMath::Clamp(OnFace.Y, -1.0, 1.0));
    }
    bViewValid = true;
}

// ---- Geometry ----

void UCubeMinimapWidget::FoldAcrossEdge(ECubeSide face, ECubeSide hinge, float weight, FVector& point)
{
    // Without weight, or for a face that does not border the hinge, the point stays as it is.
    if (weight <= 0.f || !ACubeWorld::AreFacesAdjacent(face, hinge))
    {
        return;
    }
    const FVector FaceNormal = ACubeWorld::GetFaceNormal(face);
    const FVector HingeNormal = ACubeWorld::GetFaceNormal(hinge);
    const FVector Axis = FVector::CrossProduct(FaceNormal, HingeNormal).GetSafeNormal();
    // The sum of the two normals is the middle of the shared edge in -1..1 units: (1, 0, 0) and
    // (0, 0, 1) give (1, 0, 1). Axis runs along that edge, so the edge stays in place while the
    // face turns.
    const FVector Pivot = FaceNormal + HingeNormal;
    // A quaternion takes half the angle, so full weight turns by 0.6 pi, or 108 degrees. The first
    // 90 bring a side face level with the hinge face and the other 18 tilt it up like an open
    // petal.
    const double HalfAngle = 0.3 * UE_PI * weight;
    const double Sine = std::sin(HalfAngle);
    const FQuat Turn(Axis.X * Sine, Axis.Y * Sine, Axis.Z * Sine, std::cos(HalfAngle));
    point = Pivot + Turn.RotateVector(point - Pivot);
}

// The point is folded in the cube's own space, where the face normals are fixed, and turned by the
// cube's rotation last; the other order would fold around the wrong edges.
FVector UCubeMinimapWidget::MapFacePoint(ECubeSide face, const FVector2D& point) const
{
    FVector Point = ACubeWorld::GetFaceNormal(face) + ACubeWorld::GetFaceAxisX(face) * point.X + ACubeWorld::GetFaceAxisY(face) * point.Y;
    const ACubeWorld* Cube = cubeWorld.Get();
    if (!Cube)
    {
        return Point;
    }
    const ECubeSide Top = Cube->GetTopFace();
    if (Cube->IsRotating())
    {
        const float Progress = Cube->GetRotationProgress();
        // During a roll the faces close around the old top as they open around the next one. At
        // progress 0 this equals the resting shape, so the roll starts without a jump.
        FoldAcrossEdge(face, Top, 1.f - Progress, Point);
        if (Cube->GetNextTopFace() != Top)
        {
            FoldAcrossEdge(face, Cube->GetNextTopFace(), Progress, Point);
        }
    }
    else
    {
        FoldAcrossEdge(face, Top, 1.f, Point);
    }
    return Cube->GetCubeRotation().RotateVector(Point);
}

FVector2f UCubeMinimapWidget::ProjectPoint(const FVector& point, const FVector2f& size, float* outDepth)
{
    // For a size of 300 by 291 both limits give a scale of 50 and the model's origin lands at
    // (150, 157.5). The middle of the top face, (0, 0, 1), then appears at about (150, 126.7).
    const float Scale = FMath::Min(size.X / 6.f, (size.Y - BandRoom) / 5.3f);
    const float CentreX = size.X * 0.5f;
    const float CentreY = ((size.Y - BandRoom) + Scale) * 0.5f;
    // A larger depth is farther from the viewer. Callers that just need the position pass nothing.
    if (outDepth)
    {
        *outDepth = float(point.X) * SinView - float(point.Z) * CosView;
    }
    return FVector2f(CentreX + float(point.Y) * Scale, CentreY - (float(point.X) * CosView + float(point.Z) * SinView) * Scale);
}

// ---- Paint ----

int32 UCubeMinimapWidget::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                      bool bParentEnabled) const
{
    const int32 Base = Super::NativePaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
    const ACubeWorld* Cube = cubeWorld.Get();
    // Nothing is drawn until a gather has found the cube.
    if (!Cube)
    {
        return Base;
    }
    // Lives for this one paint; the methods below pass the frames and sorted items on through it.
    FPaintState State{AllottedGeometry, OutDrawElements, *Cube, FVector2f(AllottedGeometry.GetLocalSize())};
    State.pulse = (std::sin(6.f * clock) + 1.f) * 0.5f;
    BuildDrawItems(State);
    PaintShadows(State, Base + 1);
    for (int32 Item = 0; Item < State.itemCount; ++Item)
    {
        // Five layers are set aside per face: fill, lines, marker ink, marker colour and one
        // spare. With a Base of 10 and five faces, shadows use 11, faces 12 to 36, pings start at
        // 37 and bosses at 40.
        const int32 ItemLayer = Base + 2 + 5 * Item;
        PaintFace(State, State.items[Item], ItemLayer);
        PaintFaceMarkers(State, State.items[Item], ItemLayer);
    }
    const int32 PingLayer = Base + 2 + 5 * State.itemCount;
    PaintPings(State, PingLayer);
    const int32 TopLayer = PingLayer + 3;
    PaintBossesAndPlayer(State, TopLayer);
    int32 NextFree = TopLayer + 5;
    if (zoomAmount > TextZoom)
    {
        PaintFaceNames(State, TopLayer + 5);
        NextFree = TopLayer + 6;
    }
    if (Cube->IsRotating())
    {
        // No band during a roll, because the face underneath may then be drawn on the model
        // itself.
        return NextFree;
    }
    PaintUnderneathBand(State, NextFree);
    return NextFree + 4;
}

void UCubeMinimapWidget::BuildDrawItems(FPaintState& state) const
{
    const ACubeWorld& Cube = state.cube;
    const ECubeSide Hidden = Cube.GetHiddenFace();
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        const ECubeSide Side = ECubeSide(Face);
        float Alpha = 1.f;
        if (Side == Hidden)
        {
            // The face underneath shows only as it swings up beside the next top face.
            if (!Cube.IsRotating() || !ACubeWorld::AreFacesAdjacent(Side, Cube.GetNextTopFace()))
            {
                continue;
            }
            // Fades in with the roll; shadow, fill, lines, markers and name are all scaled by this
            // alpha.
            Alpha = Cube.GetRotationProgress();
        }
        float Depth = 0.f;
        FFaceFrame& Frame = state.frames[Face];
        // Folding is a rigid move and the projection is linear, so the projected centre and two
        // axis ends are enough to place a point of the face in 2D without repeating the 3D work.
        Frame.origin = ProjectPoint(MapFacePoint(Side, FVector2D(0.0, 0.0)), state.size, &Depth);
        Frame.axisU = ProjectPoint(MapFacePoint(Side, FVector2D(1.0, 0.0)), state.size) - Frame.origin;
        Frame.axisV = ProjectPoint(MapFacePoint(Side, FVector2D(0.0, 1.0)), state.size) - Frame.origin;
        Frame.bDrawn = true;
        state.items[state.itemCount++] = FMinimapDrawItem{Face, Depth, Alpha};
    }
    // Farthest first, since later items get higher layers and nearer faces must cover those
    // behind.
    std::sort(state.items, state.items + state.itemCount,
              [](const FMinimapDrawItem& A, const FMinimapDrawItem& B) { return A.depth > B.depth; });
}

// The shadows share one layer below the faces, so one face's shadow cannot darken another face.
void UCubeMinimapWidget::PaintShadows(FPaintState& state, int32 layer) const
{
    const FVector2f ShadowOffset(3.f, 4.f);
    for (int32 Item = 0; Item < state.itemCount; ++Item)
    {
        const FFaceFrame& Frame = state.frames[state.items[Item].face];
        scratchPoints.Reset();
        for (const FVector2D& Corner : FaceCorners)
        {
            scratchPoints.Add(Frame.Map(Corner) + ShadowOffset);
        }
        DrawPolygon(state.elements, layer, state.geometry, scratchPoints, FLinearColor(0.f, 0.f, 0.f, 0.3f * state.items[Item].alpha));
    }
}

void UCubeMinimapWidget::PaintFace(FPaintState& state, const FMinimapDrawItem& item, int32 baseLayer) const
{
    const ECubeSide Side = ECubeSide(item.face);
    const FFaceFrame& Frame = state.frames[item.face];
    const ACubeWorld& Cube = state.cube;
    const bool bIdle = !Cube.IsRotating();

    const FVector Centre = MapFacePoint(Side, FVector2D(0.0, 0.0));
    // Taken from the mapped points, so it includes both the fold and the cube's rotation and the
    // shading shifts smoothly during a roll.
    const FVector Normal =
        FVector::CrossProduct(MapFacePoint(Side, FVector2D(1.0, 0.0)) - Centre, MapFacePoint(Side, FVector2D(0.0, 1.0)) - Centre)
            .GetSafeNormal();
    // The floor of 0.35 takes effect once the dot product falls below about -0.44, so faces turned
    // from the light stay readable.
    const float Shade = FMath::Clamp(0.55f + 0.45f * float(FVector::DotProduct(Normal, LightDirection)), 0.35f, 1.f);
    const FLinearColor& Base = faceColors[item.face];
    FLinearColor Fill(Base.R * Shade, Base.G * Shade, Base.B * Shade, 0.92f * item.alpha);
    const bool bLocked = Cube.IsFaceLocked(Side);
    const bool bWrapped = Cube.IsFaceWrapped(Side);
    // Locked wins over wrapped, here and for the ribbon. The flat colour ignores the shading but
    // keeps the fade in Fill.A.
    if (bLocked)
    {
        Fill = WithAlpha(LockedFaceColor, Fill.A);
    }
    else if (bWrapped)
    {
        const FLinearColor Tint(0.75f, 0.72f, 0.80f, 1.f);
        // Moves 45 percent towards the tint, then darkens to three quarters: a red of 0.6 becomes
        // (0.6 + 0.15 * 0.45) * 0.75, about 0.50.
        Fill.R = (Fill.R + (Tint.R - Fill.R) * 0.45f) * 0.75f;
        Fill.G = (Fill.G + (Tint.G - Fill.G) * 0.45f) * 0.75f;
        Fill.B = (Fill.B + (Tint.B - Fill.B) * 0.45f) * 0.75f;
    }
    // These corners are used again for the outline further down, which is why the ribbon in
    // between has its own strokePoints.
    scratchPoints.Reset();
    for (const FVector2D& Corner : FaceCorners)
    {
        scratchPoints.Add(Frame.Map(Corner));
    }
    DrawPolygon(state.elements, baseLayer, state.geometry, scratchPoints, Fill);

    const int32 LineLayer = baseLayer + 1;
    if (bWrapped && !bLocked)
    {
        const FLinearColor Ribbon = WithAlpha(WrapRibbonColor, 0.9f * item.alpha);
        // Two strokes through the face's centre, each from edge to opposite edge, cross like the
        // ribbon on a parcel.
        const FVector2f Strokes[2][2] = {{Frame.origin - Frame.axisU, Frame.origin + Frame.axisU},
                                         {Frame.origin - Frame.axisV, Frame.origin + Frame.axisV}};
        for (const auto& Ends : Strokes)
        {
            strokePoints.Reset();
            strokePoints.Add(Ends[0]);
            strokePoints.Add(Ends[1]);
            DrawOutline(state.elements, LineLayer, state.geometry, strokePoints, Ribbon, 2.f, false);
        }
    }
    const bool bTopIdle = bIdle && Side == Cube.GetTopFace();
    if (bTopIdle)
    {
        DrawOutline(state.elements, LineLayer, state.geometry, scratchPoints, FLinearColor(1.f, 1.f, 1.f, 0.95f), 2.f, true);
    }
    else
    {
        DrawOutline(state.elements, LineLayer, state.geometry, scratchPoints, WithAlpha(InkColor, 0.85f * item.alpha), 1.f, true);
    }
    if (bTopIdle && bViewValid)
    {
        // The outline is done, so the list may be refilled. The view corners were gathered on the
        // top face and fit its frame alone.
        scratchPoints.Reset();
        for (const FVector2D& Corner : viewCorners)
        {
            scratchPoints.Add(Frame.Map(Corner));
        }
        DrawOutline(state.elements, LineLayer, state.geometry, scratchPoints, FootprintColor, 1.5f, true);
    }
}

void UCubeMinimapWidget::PaintFaceMarkers(FPaintState& state, const FMinimapDrawItem& item, int32 baseLayer) const
{
    const FFaceFrame& Frame = state.frames[item.face];
    const FSlateRenderTransform& Transform = state.geometry.GetAccumulatedRenderTransform();
    const double HalfSize = HalfSizeOf(state.cube);
    const float Pulse = state.pulse;
    const FLinearColor Ink = WithAlpha(InkColor, 0.85f * item.alpha);
    for (const FMinimapMarker& Marker : markers)
    {
        // Bosses and the player are left to PaintBossesAndPlayer, which draws them above the faces
        // so that no nearer face covers them.
        if (int32(Marker.face) != item.face || Marker.kind == EMinimapMarkerKind::Boss || Marker.kind == EMinimapMarkerKind::Player)
        {
            continue;
        }
        const FVector2f At = Frame.Map(Marker.position / HalfSize);
        const FLinearColor Color = WithAlpha(Marker.color, Marker.color.A * item.alpha);
        switch (Marker.kind)
        {
        case EMinimapMarkerKind::Elite:
            // Ink and colour go into separate batches, the larger ink shape below. As the batches
            // are layered as a whole, one marker's ink never covers a neighbour's colour.
            inkBatch.AddStar(Transform, At, 5.5f, Ink);
            colorBatch.AddStar(Transform, At, 4.f, Color);
            break;
        case EMinimapMarkerKind::Chest:
            AddSquare(inkBatch, Transform, At, 3.5f + Pulse, Ink);
            AddSquare(colorBatch, Transform, At, 2.5f + Pulse, Color);
            AddSquare(colorBatch, Transform, At - FVector2f(1.f + Pulse * 0.5f, 1.f + Pulse * 0.5f), 0.9f,
                      FLinearColor(1.f, 1.f, 0.9f, item.alpha));
            break;
        case EMinimapMarkerKind::Merchant:
            AddHexagon(inkBatch, Transform, At, 5.5f, Ink);
            AddHexagon(colorBatch, Transform, At, 4.2f, Color);
            AddHexagon(colorBatch, Transform, At, 1.6f, FLinearColor(1.f, 0.97f, 0.75f, item.alpha));
            break;
        default:
            AddHexagon(colorBatch, Transform, At, 1.8f, Color);
            break;
        }
    }
    // Flushed per face, so that these markers lie above their own face but below nearer ones. It
    // also leaves the shared batches empty for the next face.
    inkBatch.FlushVerts(state.elements, baseLayer + 2);
    colorBatch.FlushVerts(state.elements, baseLayer + 3);
}

void UCubeMinimapWidget::PaintPings(FPaintState& state, int32 layer) const
{
    const ECubeSide Hidden = state.cube.GetHiddenFace();
    const bool bRolling = state.cube.IsRotating();
    const double HalfSize = HalfSizeOf(state.cube);
    for (const FMinimapPing& Ping : pings)
    {
        const FFaceFrame& Frame = state.frames[int32(Ping.face)];
        // A ping can outlast its face's visibility, so both the hidden face and frames that were
        // not built are skipped.
        if ((Ping.face == Hidden && !bRolling) || !Frame.bDrawn)
        {
            continue;
        }
        const float Life = Ping.age / PingLifetime;
        // Rises over the first eighth of the life and then falls evenly: 0.875 at an eighth, 0.5
        // halfway, 0 at the end.
        const float Fade = (1.f - Life) * FMath::Min(8.f * Life, 1.f);
        // Grows fast and then slows: 0.06 at the start, 0.435 halfway and 0.56 at the end, times
        // the scale. At a boss's 1.8 the ring ends near 1.0, the distance from a face's centre to
        // its edge.
        const double Radius = (0.06 + 0.5 * (1.0 - FMath::Square(1.0 - Life))) * Ping.scale;
        const FVector2D Centre = Ping.position / HalfSize;
        scratchPoints.Reset();
        // Twenty-four steps of 15 degrees make the circle in face coordinates, so the ring appears
        // flattened along with its face.
        for (int32 Step = 0; Step < 24; ++Step)
        {
            const double Angle = FMath::DegreesToRadians(15.0 * Step);
            scratchPoints.Add(Frame.Map(Centre + FVector2D(std::cos(Angle), std::sin(Angle)) * Radius));
        }
        DrawOutline(state.elements, layer, state.geometry, scratchPoints, FLinearColor(0.05f, 0.03f, 0.08f, 0.51f * Fade),
                    4.5f - 2.25f * Life, true);
        DrawOutline(state.elements, layer + 1, state.geometry, scratchPoints, WithAlpha(Ping.color, Fade * Ping.color.A),
                    2.5f - 1.25f * Life, true);
    }
}

void UCubeMinimapWidget::PaintBossesAndPlayer(FPaintState& state, int32 layer) const
{
    const double HalfSize = HalfSizeOf(state.cube);
    const float Pulse = state.pulse;
    for (const FMinimapMarker& Marker : markers)
    {
        const FFaceFrame& Frame = state.frames[int32(Marker.face)];
        // Markers are gathered at intervals while frames are built for each paint, so a marker's
        // face may have dropped out of view since.
        if (!Frame.bDrawn)
        {
            continue;
        }
        const FVector2f At = Frame.Map(Marker.position / HalfSize);
        if (Marker.kind == EMinimapMarkerKind::Boss)
        {
            // The same pulse is added to all three diamonds, so the rims between them keep their
            // widths of 1.5 and 2.5.
            DrawDiamond(state, layer, At, 10.f + 2.5f * Pulse, InkColor);
            DrawDiamond(state, layer + 1, At, 8.5f + 2.5f * Pulse, BossRingColor);
            DrawDiamond(state, layer + 2, At, 6.f + 2.5f * Pulse, BossCoreColor);
            if (zoomAmount > TextZoom && !Marker.label.IsEmpty())
            {
                const FVector2f Size = MeasureText(Marker.label, LabelFont());
                // Ends 1 above the tip of the dark diamond and rises and falls with its pulse.
                const FVector2f TopLeft(At.X - Size.X * 0.5f, At.Y - (11.f + 2.5f * Pulse) - Size.Y);
                DrawTextAt(state.elements, layer + 4, state.geometry, Marker.label, LabelFont(), TopLeft, Size,
                           WithAlpha(BossRingColor, zoomAmount));
            }
        }
        else if (Marker.kind == EMinimapMarkerKind::Player)
        {
            // The player's core lies a layer above a boss's, so the player stays visible when the
            // two overlap; boss labels lie above both.
            DrawDiamond(state, layer + 2, At, 6.5f, InkColor);
            DrawDiamond(state, layer + 3, At, 4.5f, Marker.color);
        }
    }
}

void UCubeMinimapWidget::PaintFaceNames(FPaintState& state, int32 layer) const
{
    for (int32 Item = 0; Item < state.itemCount; ++Item)
    {
        const FMinimapDrawItem& DrawItem = state.items[Item];
        const FText& Name = faceNames[DrawItem.face];
        if (!Name.IsEmpty())
        {
            DrawCentredText(state, layer, Name, state.frames[DrawItem.face].origin,
                            FLinearColor(1.f, 1.f, 1.f, DrawItem.alpha * zoomAmount));
        }
    }
}

void UCubeMinimapWidget::PaintUnderneathBand(FPaintState& state, int32 layer) const
{
    const float CentreX = state.size.X * 0.5f;
    const float Top = state.size.Y - 22.f;
    // A slanted strip 68 wide and 18 high, its upper edge shifted 14 to the right of the lower
    // one. It ends 4 above the widget's bottom and fits in the BandRoom that ProjectPoint leaves
    // free.
    const FVector2f Corners[4] = {FVector2f(CentreX - 27.f, Top), FVector2f(CentreX + 41.f, Top), FVector2f(CentreX + 27.f, Top + 18.f),
                                  FVector2f(CentreX - 41.f, Top + 18.f)};
    scratchPoints.Reset();
    scratchPoints.Append(Corners, 4);
    const FLinearColor& Hidden = faceColors[int32(state.cube.GetHiddenFace())];
    DrawPolygon(state.elements, layer, state.geometry, scratchPoints,
                FLinearColor(Hidden.R * 0.55f, Hidden.G * 0.55f, Hidden.B * 0.55f, 0.6f));
    DrawOutline(state.elements, layer + 1, state.geometry, scratchPoints, FLinearColor(1.f, 1.f, 1.f, 0.35f), 1.f, true);

    const FSlateRenderTransform& Transform = state.geometry.GetAccumulatedRenderTransform();
    for (const FVector2D& Dot : hiddenDots)
    {
        const float Across = (FMath::Clamp(float(Dot.X), -1.f, 1.f) + 1.f) * 0.5f;
        const float Down = (FMath::Clamp(float(Dot.Y), -1.f, 1.f) + 1.f) * 0.5f;
        // Goes across both slanted edges and then down between them: a dot at (0, 0) lies between
        // CentreX + 7 above and CentreX - 7 below, at CentreX, Top + 9. The corners run round the
        // strip, so the lower edge goes from 3 to 2.
        const FVector2f Upper = FMath::Lerp(Corners[0], Corners[1], Across);
        const FVector2f Lower = FMath::Lerp(Corners[3], Corners[2], Across);
        AddHexagon(colorBatch, Transform, FMath::Lerp(Upper, Lower, Down), 1.2f, HiddenDotColor);
    }
    colorBatch.FlushVerts(state.elements, layer + 2);

    const int32 TextLayer = layer + 3;
    const float MiddleY = Top + 9.f;
    if (bBossUnderneath)
    {
        DrawDiamond(state, TextLayer, FVector2f(CentreX + 49.f, MiddleY), 5.f + state.pulse, BossCoreColor);
    }
    static const FText Underneath = NSLOCTEXT("ZimbleMinimap", "Underneath", "Dessous");
    const FVector2f UnderneathSize = MeasureText(Underneath, BandFont());
    // Right-aligned: the word ends 6 left of the strip's lower left corner, whatever its length.
    DrawTextAt(state.elements, TextLayer, state.geometry, Underneath, BandFont(),
               FVector2f(CentreX - 47.f - UnderneathSize.X, MiddleY - UnderneathSize.Y * 0.5f), UnderneathSize, MutedTextColor);
    if (hiddenEnemyCount > 0)
    {
        const FText Count = FText::Format(NSLOCTEXT("ZimbleMinimap", "HiddenCount", "x{0}"), FText::AsNumber(hiddenEnemyCount));
        const FVector2f CountSize = MeasureText(Count, BandFont());
        // Moves 12 further right when the boss diamond is shown, whose right tip reaches up to
        // CentreX + 55.
        const float Left = CentreX + (bBossUnderneath ? 59.f : 47.f);
        DrawTextAt(state.elements, TextLayer, state.geometry, Count, BandFont(), FVector2f(Left, MiddleY - CountSize.Y * 0.5f), CountSize,
                   bBossUnderneath ? BossRingColor : MutedTextColor);
    }
}

void UCubeMinimapWidget::DrawDiamond(FPaintState& state, int32 layer, const FVector2f& centre, float halfDiagonal,
                                     const FLinearColor& color) const
{
    // Overwrites the shared list, so a caller cannot keep points in scratchPoints across this
    // call.
    scratchPoints.Reset();
    scratchPoints.Add(centre + FVector2f(0.f, -halfDiagonal));
    scratchPoints.Add(centre + FVector2f(halfDiagonal, 0.f));
    scratchPoints.Add(centre + FVector2f(0.f, halfDiagonal));
    scratchPoints.Add(centre + FVector2f(-halfDiagonal, 0.f));
    DrawPolygon(state.elements, layer, state.geometry, scratchPoints, color);
}

void UCubeMinimapWidget::DrawCentredText(FPaintState& state, int32 layer, const FText& text, const FVector2f& centre,
                                         const FLinearColor& color) const
{
    const FVector2f Size = MeasureText(text, LabelFont());
    DrawTextAt(state.elements, layer, state.geometry, text, LabelFont(), centre - Size * 0.5f, Size, color);
}
