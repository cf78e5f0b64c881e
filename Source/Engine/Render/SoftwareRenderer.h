// The CPU renderer behind screenshots and the window: player 0's view of a world (static and
// instanced meshes as flat-lit shapes with a depth buffer, effects as sprites), then the last
// frame's UI draw elements on top. Runs only when a frame is asked for (the window's present,
// the screenshot step with rendering on, a scene capture with rendering on, or a test). The scene
// is drawn in two passes across the task pool's threads: runs of meshes are set up into screen
// shapes binned by tile, then each tile (a band of rows) draws its shapes in the scene's order,
// so the picture is the same on any number of threads. A steady size allocates nothing a frame. Materials shade with their surface colour
// and texture (UMaterialInterface::ZE_GetSurfaceColor/ZE_GetSurfaceTexture); a render target shows its texels.
#pragma once

#include "Core/Array.h"
#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Transform.h"
#include "Core/UniquePtr.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "Core/Vector4.h"
#include "GameFramework/CameraTypes.h"
#include "Render/GlyphRaster.h"
#include "Render/PngWriter.h"
#include "UObject/WeakObjectPtr.h"

class FSlateWindowElementList;
struct FCompositeFont;
struct FSlateFontInfo;
class UPrimitiveComponent;
class FSlateDrawElement;
class UStaticMesh;
class UStaticMeshComponent;
class UNiagaraComponent;
class UTextureRenderTarget2D;
class UWorld;

namespace ZE
{
class FSoftwareRenderer
{
public:
    explicit FSoftwareRenderer(FIntPoint InSize);

    // One whole frame: player 0's view with its post process (the background alone without a camera), then with
    // bShowUI the UI's last frame of draw elements.
    static FPngImage RenderFrame(const UWorld* World, FIntPoint Size, bool bShowUI);

    // A scene capture: the listed primitives seen from View over the target's clear colour, written
    // into the target's texels; pixels nothing covers keep the clear colour.
    static void RenderCapture(const FMinimalViewInfo& View, const TArray<TWeakObjectPtr<UPrimitiveComponent>>& Primitives,
                              UTextureRenderTarget2D& Target);

    // New buffers for a new size (a resized window); the frame is cleared.
    void Resize(FIntPoint NewSize);
    // One whole frame into this renderer's buffers, as RenderFrame draws it; with Argb into a
    // window's pixels instead (as WriteArgb writes them), tile by tile through each thread's own
    // rows, and the renderer's buffers (GetPixel, ToImage) are left as they were. A steady size
    // allocates nothing.
    void DrawFrame(const UWorld* World, bool bShowUI, uint32* Argb = nullptr, int32 PitchPixels = 0);
    // The same frame from an explicit view and element list (no post process without one in the view).
    void DrawView(const UWorld& World, const FMinimalViewInfo& View, const FSlateWindowElementList* Elements, uint32* Argb,
                  int32 PitchPixels);
    // The frame as 8-bit sRGB 0xAARRGGBB, PitchPixels apart row to row (a streaming texture's layout).
    void WriteArgb(uint32* Pixels, int32 PitchPixels) const;

    void Clear(const FLinearColor& Color);
    // False when the world has no player 0 camera.
    bool DrawWorld(const UWorld& World);
    void DrawScene(const UWorld& World, const FMinimalViewInfo& View);
    // The view's colour saturation, contrast and vignette overrides, by its blend weight
    // (blendable materials are recorded only, so they change nothing here).
    void ApplyPostProcess(const FMinimalViewInfo& View);
    // Elements by layer, in paint order within a layer.
    void DrawElements(const FSlateWindowElementList& Elements);
    FPngImage ToImage() const;

    FIntPoint GetSize() const { return Size; }
    FLinearColor GetPixel(int32 X, int32 Y) const { return Color[Y * Size.X + X]; }

    static inline const FLinearColor BackgroundColor = FLinearColor(0.02f, 0.025f, 0.04f, 1.f);

private:
    struct FClip
    {
        int32 MinX, MinY, MaxX, MaxY; // half-open
    };
    // The pixels a tile draws into: the whole frame's buffers, or with a window a thread's own rows
    // (FirstRow is the frame row its first row shows), which stay in cache and never reach memory.
    struct FTarget
    {
        FLinearColor* Color = nullptr;
        float* Depth = nullptr;
        int32 FirstRow = 0;
        int32 Width = 0;

        int64 Index(int32 X, int32 Y) const { return int64(Y - FirstRow) * Width + X; }
    };
    struct FTileScratch
    {
        TArray<FLinearColor> Color;
        TArray<float> Depth;
    };
    struct FViewSetup
    {
        FMinimalViewInfo View;
        double Focal = 1.0;
        // World axes in view space: a world offset from the camera is X x ToViewX + Y x ToViewY + Z x ToViewZ.
        FVector ToViewX = FVector(1.0, 0.0, 0.0);
        FVector ToViewY = FVector(0.0, 1.0, 0.0);
        FVector ToViewZ = FVector(0.0, 0.0, 1.0);
    };

    // What the scene asks to draw, in order: a mesh (one instance of it) or, without a mesh, a sprite.
    struct FDrawItem
    {
        const UStaticMesh* Mesh = nullptr;
        FTransform Local;
        FTransform Component;
        FVector SpriteCentre = FVector::ZeroVector;
        double SpriteRadius = 0.0;
        FLinearColor Tint = FLinearColor::White;
        const UTextureRenderTarget2D* Texture = nullptr;
    };
    // One shape set up for the screen: a lit triangle (x, y and 1 / view depth a corner) or, with a
    // radius, a sprite disc round the first corner.
    struct FScreenShape
    {
        FVector Screen[3];
        FVector2D UV[3];
        FLinearColor Color;
        const UTextureRenderTarget2D* Texture = nullptr;
        double Radius = 0.0;
        bool bTranslucent = false;
    };
    // The shapes one run of items set up, and the indices of those that reach each tile. A cache
    // line each: threads setting up neighbouring batches would otherwise fight over the counts.
    struct alignas(64) FShapeBatch
    {
        TArray<FScreenShape> Shapes;
        TArray<TArray<int32>> TileShapes;
    };

    struct FPostProcessGrade
    {
        bool bActive = false;
        FVector4 Saturation = FVector4(1.0, 1.0, 1.0, 1.0);
        FVector4 Contrast = FVector4(1.0, 1.0, 1.0, 1.0);
        double Vignette = 0.0;
    };
    // How one text element is laid out in glyph cells.
    struct FTextSetup
    {
        double Em = 0.0;
        double Advance = 0.0;
        double LineHeight = 0.0;
        int32 Outline = 0;
        FVector2D Origin = FVector2D::ZeroVector;
        const FString* File = nullptr;
        int32 PixelSize = 1;
        // From PrepareText: the face's line and where the text's glyphs start in PreparedGlyphs.
        bool bGlyphs = false;
        int32 Ascender = 0;
        int32 Descender = 0;
        int32 FirstGlyph = 0;
    };
    struct FLineMetrics
    {
        FString File;
        int32 PixelSize = 0;
        int32 Ascender = 0;
        int32 Descender = 0;
        bool bValid = false;
    };

    // Clear, scene, grade, widgets and the window's pixels, all in one pass a tile.
    void ComposeFrame(const UWorld* World, const FMinimalViewInfo* View, const FSlateWindowElementList* Elements, uint32* Argb,
                      int32 PitchPixels);
    static FPostProcessGrade GradeOf(const FMinimalViewInfo& View);
    void QueueScene(const UWorld& World);
    // With Elements, also orders them and fills their font caches (see PrepareElements).
    void SetUpQueuedItems(const FSlateWindowElementList* Elements = nullptr);
    // Orders the elements by layer and fills the font caches their texts need.
    void PrepareElements(const FSlateWindowElementList& Elements);
    void DrawElementRows(const FTarget& Target, int32 MinRow, int32 EndRow);
    void WriteArgbRows(const FTarget& Target, uint32* Pixels, int32 PitchPixels, int32 MinRow, int32 EndRow) const;
    FTarget FrameTarget() const;
    FTextSetup TextSetup(const FSlateDrawElement& Element);
    void PrepareText(const FSlateDrawElement& Element);
    const FLineMetrics* FindLineMetrics(const FString& File, int32 PixelSize) const;
    static uint64 DilatedKey(const FGlyphMask* Mask, int32 Radius);
    const FGlyphMask* FindDilated(const FGlyphMask* Mask, int32 Radius) const;
    void SetView(const FMinimalViewInfo& View);
    void QueuePrimitive(const UPrimitiveComponent& Primitive);
    void QueueMeshComponent(const UStaticMeshComponent& Component);
    void QueueEffect(const UNiagaraComponent& Component);
    // The queued items set up in batches, then drawn tile by tile; the queue is emptied.
    void DrawQueuedItems();
    void SetUpBatch(int32 Batch, int32 NumBatches);
    void SetUpMesh(const FDrawItem& Item, FShapeBatch& Batch) const;
    void SetUpSprite(const FDrawItem& Item, FShapeBatch& Batch) const;
    // World-space triangle, lit flat and clipped at the near plane, as screen triangles.
    void SetUpWorldTriangle(const FVector (&World)[3], const FVector2D (&UV)[3], const FLinearColor& Base,
                            const UTextureRenderTarget2D* Texture, FShapeBatch& Batch) const;
    void AddShape(const FScreenShape& Shape, double MinY, double MaxY, FShapeBatch& Batch) const;
    void DrawTile(const FTarget& Target, int32 Tile);
    // Depth tested; textured when the shape has a target.
    void DrawTriangleRows(FTarget Target, const FScreenShape& Shape, int32 MinRow, int32 EndRow);
    void DrawSpriteRows(FTarget Target, const FScreenShape& Shape, int32 MinRow, int32 EndRow);
    void ApplyPostProcessRows(const FTarget& Target, const FVector4& Saturation, const FVector4& Contrast, double Vignette, int32 MinRow,
                              int32 EndRow);
    FVector ToScreen(const FVector& ViewSpace) const;
    FVector ToView(const FVector& World) const;
    bool Project(const FVector& World, FVector& OutScreen) const;
    int32 NumTiles() const;

    // Screen-space UI fills, alpha blended; a texture multiplies in at the interpolated coordinates.
    void FillTriangle(const FTarget& Target, const FVector2D (&P)[3], const FLinearColor (&C)[3], const FClip& Clip,
                      const UTextureRenderTarget2D* Texture, const FVector2D (*UV)[3]);
    void FillQuad(const FTarget& Target, const FVector2D (&P)[4], const FLinearColor& Color, const FClip& Clip,
                  const UTextureRenderTarget2D* Texture);
    void FillRect(const FTarget& Target, double X0, double Y0, double X1, double Y1, const FLinearColor& Color, const FClip& Clip);
    // Glyphs of the element's font in the layout metric's cells; blocks when the font has no file.
    void DrawText(const FTarget& Target, const FSlateDrawElement& Element, const FTextSetup& Text, const FClip& Clip);
    // The font's file (empty without one), looked up once per font: a frame's texts then ask no disk.
    const FString& ResolveFontFile(const FSlateFontInfo& Font);
    void DrawSegment(const FTarget& Target, const FVector2D& A, const FVector2D& B, double Thickness, const FLinearColor& Color,
                     const FClip& Clip);
    static void Blend(const FTarget& Target, int32 X, int32 Y, const FLinearColor& Color);

    FIntPoint Size;
    TArray<FLinearColor> Color;
    // 1 / view depth; 0 is the far background.
    TArray<float> InvDepth;
    // A window frame's tile rows, one set a pool thread.
    TArray<FTileScratch> Scratch;
    FViewSetup Setup;
    TArray<FDrawItem> Items;
    // Grown to the most batches a frame has used; only the first NumActiveBatches are this frame's.
    TArray<FShapeBatch> Batches;
    int32 NumActiveBatches = 0;
    // The tiles in the order they are handed out, and the shapes each draws.
    TArray<int32> TileOrder;
    TArray<int32> TileCost;
    TArray<UPrimitiveComponent*> ActorPrimitives;
    TArray<const FSlateDrawElement*> ElementOrder;
    // Filled by PrepareText, read by the tiles.
    TArray<FLineMetrics> LineMetrics;
    // This frame's texts in element order, and one glyph a character of each (null: none).
    TArray<FTextSetup> PreparedTexts;
    TArray<const FGlyphMask*> PreparedGlyphs;
    TMap<uint64, TUniquePtr<FGlyphMask>> Dilated;
    struct FResolvedFont
    {
        // Held, so the address cannot come back as another font.
        TSharedPtr<const FCompositeFont> Composite;
        TWeakObjectPtr<UObject> Object;
        FName Typeface;
        FString File;
    };
    TArray<FResolvedFont> ResolvedFonts;
};
} // namespace ZE
