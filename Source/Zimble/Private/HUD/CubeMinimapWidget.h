// The cube minimap: the whole cube as a small painted model seen from a fixed oblique angle, its
// petals folded open around the top face, with enemies, elites, bosses, the player, pings for what
// is new, the camera's footprint and a band summarising the face underneath. The HUD root creates
// and sizes it and writes bossIds and zoomAmount every tick. Markers are gathered ten times a
// second from NativeTick (undilated HUD time); the model is painted every frame.
#pragma once

#include "CoreMinimal.h"
#include "Shared/CubeSide.h"
#include "Shared/FacePoint.h"
#include "UI/DrawElements.h"
#include "UI/UserWidget.h"
#include "UObject/WeakObjectPtr.h"

class ACubeWorld;
class UEnemySubsystem;

// An enemy is an elite when any affix but the bosses' enraged flag is set.
bool IsEliteAffixes(uint8 affixes);

UENUM()
enum class EMinimapMarkerKind : uint8
{
    Enemy = 0,
    Elite = 1,
    Chest = 2,
    Merchant = 3,
    Boss = 4,
    Player = 5,
};

struct FMinimapMarker
{
    ECubeSide face = ECubeSide::Top;
    // World units on the face, from its centre.
    FVector2D position = FVector2D::ZeroVector;
    EMinimapMarkerKind kind = EMinimapMarkerKind::Enemy;
    FLinearColor color = FLinearColor::White;
    FText label;
};

struct FMinimapPing
{
    ECubeSide face = ECubeSide::Top;
    FVector2D position = FVector2D::ZeroVector;
    FLinearColor color = FLinearColor::White;
    float age = 0.f;
    float scale = 1.f;
};

// One face drawn in a frame.
struct FMinimapDrawItem
{
    int32 face = 0;
    float depth = 0.f;
    float alpha = 1.f;
};

// The minimap's fills, in the painter's vertex format, drawn with the "WhiteBrush" resource.
struct FMinimapVertexBatch
{
    // A fan (first, k, k + 1); nothing with fewer than 3 points, no alpha test.
    void AddPolygon(const FSlateRenderTransform& Transform, TArrayView<const FVector2f> Points, const FLinearColor& Color);
    // Five points of radius R, five inner corners of 0.45 R, the first point straight up.
    void AddStar(const FSlateRenderTransform& Transform, const FVector2f& Centre, float Radius, const FLinearColor& Color);
    // Empties both arrays in any case, keeping their capacity.
    void FlushVerts(FSlateWindowElementList& ElementList, int32 Layer);

    TArray<FSlateVertex> vertices;
    TArray<SlateIndex> indices;

private:
    // Markers of one face share a few colours: the last conversion is kept.
    FColor ToSrgb(const FLinearColor& Color);
    FLinearColor lastColor = FLinearColor(-1.f, -1.f, -1.f, -1.f);
    FColor lastSrgb;
};

UCLASS()
class UCubeMinimapWidget : public UUserWidget
{
public:
    GENERATED_BODY(UCubeMinimapWidget, UUserWidget)
    UCubeMinimapWidget();

    static constexpr int32 MaxPings = 8;
    static constexpr int32 MaxHiddenDots = 120;
    // Above this many living enemies ordinary ones are thinned.
    static constexpr int32 MarkerBudget = 450;
    static constexpr float PingLifetime = 1.3f;
    static constexpr float GatherInterval = 0.1f;

    // A point in normalised face units on the model: folded open around the top face (and toward
    // the next top while rolling), then turned with the cube.
    FVector MapFacePoint(ECubeSide face, const FVector2D& point) const;
    // Swings P about the edge F shares with G by w x 108 degrees; nothing when w <= 0 or the faces
    // do not share an edge.
    static void FoldAcrossEdge(ECubeSide face, ECubeSide hinge, float weight, FVector& point);
    // The oblique view of a widget of the given size: the screen point and the depth (larger is
    // farther).
    static FVector2f ProjectPoint(const FVector& point, const FVector2f& size, float* outDepth = nullptr);

    void GatherMarkers();
    void GatherView();
    bool EnsureReferences();

    TWeakObjectPtr<ACubeWorld> cubeWorld;
    TWeakObjectPtr<UEnemySubsystem> enemySubsystem;
    // Face progression (AFaceProgressionManager) is read here once it exists: until then the
    // faces stay grey and unnamed.
    TArray<FMinimapMarker> markers;
    TArray<int32> bossIds;
    FLinearColor faceColors[NumCubeSides];
    FText faceNames[NumCubeSides];
    TArray<FVector2D> hiddenDots;
    TArray<FMinimapPing> pings;
    TSet<int32> knownElites;
    TSet<int32> knownBosses;
    bool bGathered = false;
    FVector2D viewCorners[4];
    bool bViewValid = false;
    float zoomAmount = 0.f;
    int32 hiddenEnemyCount = 0;
    bool bBossUnderneath = false;
    float refreshTimer = 0.f;
    float clock = 0.f;

protected:
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                      bool bParentEnabled) const override;

private:
    // Screen frame of one face: the face point (u, v) is drawn at origin + u axisU + v axisV.
    struct FFaceFrame
    {
        FVector2f origin = FVector2f(0.f, 0.f);
        FVector2f axisU = FVector2f(0.f, 0.f);
        FVector2f axisV = FVector2f(0.f, 0.f);
        bool bDrawn = false;
        FVector2f Map(const FVector2D& point) const { return origin + axisU * float(point.X) + axisV * float(point.Y); }
    };
    struct FPaintState
    {
        const FGeometry& geometry;
        FSlateWindowElementList& elements;
        const ACubeWorld& cube;
        FVector2f size;
        float pulse = 0.f;
        FFaceFrame frames[NumCubeSides];
        FMinimapDrawItem items[NumCubeSides];
        int32 itemCount = 0;
    };

    void AgePings(float deltaTime);
    void AddPing(ECubeSide face, const FVector2D& position, const FLinearColor& color, float scale);
    FMinimapMarker& AddMarker(const FFacePoint& point, EMinimapMarkerKind kind, const FLinearColor& color);
    void GatherFaces();
    void GatherEnemies(ECubeSide hidden);
    void GatherBosses(ECubeSide hidden);
    void GatherPlayer();

    void BuildDrawItems(FPaintState& state) const;
    void PaintShadows(FPaintState& state, int32 layer) const;
    void PaintFace(FPaintState& state, const FMinimapDrawItem& item, int32 baseLayer) const;
    void PaintFaceMarkers(FPaintState& state, const FMinimapDrawItem& item, int32 baseLayer) const;
    void PaintPings(FPaintState& state, int32 layer) const;
    void PaintBossesAndPlayer(FPaintState& state, int32 layer) const;
    void PaintFaceNames(FPaintState& state, int32 layer) const;
    void PaintUnderneathBand(FPaintState& state, int32 layer) const;
    void DrawDiamond(FPaintState& state, int32 layer, const FVector2f& centre, float halfDiagonal, const FLinearColor& color) const;
    void DrawCentredText(FPaintState& state, int32 layer, const FText& text, const FVector2f& centre, const FLinearColor& color) const;

    // This gather's sets, swapped into the known ones so neither is rebuilt.
    TSet<int32> gatherElites;
    TSet<int32> gatherBosses;
    // Paint scratch, kept so a frame's paint reuses the last one's capacity.
    mutable FMinimapVertexBatch inkBatch;
    mutable FMinimapVertexBatch colorBatch;
    mutable TArray<FVector2f> scratchPoints;
    mutable TArray<FVector2f> strokePoints;
};
