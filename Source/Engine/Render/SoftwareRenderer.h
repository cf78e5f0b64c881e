// The CPU renderer behind screenshots: player 0's view of a world (static and instanced meshes as
// flat-lit shapes with a depth buffer, effects as sprites), then the last frame's UI draw elements
// on top. Runs only when a frame is asked for (the screenshot step with rendering on, a scene
// capture with rendering on, or a test). Materials shade with their surface colour and texture
// (UMaterialInterface::ZE_GetSurfaceColor/ZE_GetSurfaceTexture); a render target shows its texels.
#pragma once

#include "Core/Array.h"
#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "GameFramework/CameraTypes.h"
#include "Render/PngWriter.h"
#include "UObject/WeakObjectPtr.h"

class FSlateWindowElementList;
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
    struct FViewSetup
    {
        FMinimalViewInfo View;
        double Focal = 1.0;
    };

    void SetView(const FMinimalViewInfo& View);
    void DrawPrimitive(const UPrimitiveComponent& Primitive);
    void DrawMesh(const UStaticMesh& Mesh, const FTransform& Local, const FTransform& Component, const FLinearColor& Tint,
                  const UTextureRenderTarget2D* Texture);
    void DrawMeshComponent(const UStaticMeshComponent& Component);
    void DrawEffect(const UNiagaraComponent& Component);
    // World-space triangle, clipped at the near plane, depth tested, lit flat and textured when a
    // target is given.
    void DrawWorldTriangle(const FVector (&World)[3], const FVector2D (&UV)[3], const FLinearColor& Base,
                           const UTextureRenderTarget2D* Texture);
    FVector ToScreen(const FVector& ViewSpace) const;
    bool Project(const FVector& World, FVector& OutScreen) const;
    void DrawSprite(const FVector& World, double Radius, const FLinearColor& Color);

    // Screen-space UI fills, alpha blended; a texture multiplies in at the interpolated coordinates.
    void FillTriangle(const FVector2D (&P)[3], const FLinearColor (&C)[3], const FClip& Clip, const UTextureRenderTarget2D* Texture,
                      const FVector2D (*UV)[3]);
    void FillQuad(const FVector2D (&P)[4], const FLinearColor& Color, const FClip& Clip, const UTextureRenderTarget2D* Texture);
    void FillRect(double X0, double Y0, double X1, double Y1, const FLinearColor& Color, const FClip& Clip);
    // Glyphs of the element's font in the layout metric's cells; blocks when the font has no file.
    void DrawText(const FSlateDrawElement& Element, const FClip& Clip);
    void DrawSegment(const FVector2D& A, const FVector2D& B, double Thickness, const FLinearColor& Color, const FClip& Clip);
    void Blend(int32 X, int32 Y, const FLinearColor& Color);

    FIntPoint Size;
    TArray<FLinearColor> Color;
    // 1 / view depth; 0 is the far background.
    TArray<float> InvDepth;
    FViewSetup Setup;
};
} // namespace ZE
