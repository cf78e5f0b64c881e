/*
 * Draws a world view and a widget list on the CPU into linear-colour pixels, with a reciprocal
 * depth per pixel to decide what is in front. Visible components are queued as items, batches of
 * items become projected screen shapes filed under the rows of tiles they touch, and the tiles are
 * then drawn in parallel, each owning its rows. Batches hold consecutive items and are walked in
 * order, so the picture does not depend on the thread count. Setup, text preparation included,
 * must finish before the tiles start, because drawing only reads what it made.
 */
#include "Render/SoftwareRenderer.h"

#include "Core/MathUtility.h"
#include "Core/StaticArray.h"
#include "GameFramework/Actor.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/PlayerCameraManager.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/GlyphRaster.h"
#include "Render/Material.h"
#include "Render/MaterialInterface.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"
#include "Render/TaskPool.h"
#include "Render/Texture.h"
#include "Render/TextureRenderTarget2D.h"
#include "UI/DrawElements.h"
#include "UI/FontMeasure.h"
#include "UI/SlateApplication.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>

namespace ZE
{
namespace
{
// Geometry closer than this along the view's forward axis is clipped or dropped, which keeps
// ToScreen from dividing by zero or a negative distance.
constexpr double NearPlane = 1.0;
constexpr int32 SrgbSteps = 4096;
// Rows a tile spans: small enough that eight threads share a 720-row frame evenly.
constexpr int32 TileRows = 16;
// Setup runs per thread, so a thread that drew a crowded run is not left alone at the end.
constexpr int32 BatchesPerThread = 4;
// Keeps small scenes from being split among threads: 64 items make one batch, 65 make two.
constexpr int32 MinItemsPerBatch = 64;
// Ambient and Diffuse add up to 1, so a face square to the light keeps its full colour and one
// turned away keeps 0.35 of it.
constexpr float Ambient = 0.35f;
constexpr float Diffuse = 0.65f;
const FVector LightDirection = FVector(0.35, 0.25, 0.9).GetSafeNormal();

// One triangle of a shape in its own unit space, before size and transforms. Outward is filled by
// WithOutwardNormals; for a plane it stays zero, so facing tests make sense for closed shapes
// only.
struct FUnitTriangle
{
    FVector P[3];
    FVector2D UV[3];
    // Away from the shape's centre (closed shapes hold their centre).
    FVector Outward = FVector::ZeroVector;
};

// Shapes span -0.5..0.5 on each axis (a plane lies at Z = 0), scaled by the descriptor's size.
// Texture coordinates run (0, 0) at A to (1, 1) at C, so a box face or the plane shows a whole texture.
void AddQuad(TArray<FUnitTriangle>& Out, const FVector& A, const FVector& B, const FVector& C, const FVector& D)
{
    // The corners must go round the outline, as the quad is split along A to C. Going round either
    // way will do, because outward normals are worked out afterwards and lighting is two-sided.
    const FVector2D UA(0.0, 0.0), UB(1.0, 0.0), UC(1.0, 1.0), UD(0.0, 1.0);
    Out.Add({{A, B, C}, {UA, UB, UC}});
    Out.Add({{A, C, D}, {UA, UC, UD}});
}

// Round shapes map the texture from above: u along X, v along Y.
FVector2D TopDownUV(const FVector& P)
{
    return FVector2D(P.X + 0.5, P.Y + 0.5);
}

void AddTriangle(TArray<FUnitTriangle>& Out, const FVector& A, const FVector& B, const FVector& C)
{
    Out.Add({{A, B, C}, {TopDownUV(A), TopDownUV(B), TopDownUV(C)}});
}

void AddTopDownQuad(TArray<FUnitTriangle>& Out, const FVector& A, const FVector& B, const FVector& C, const FVector& D)
{
    AddTriangle(Out, A, B, C);
    AddTriangle(Out, A, C, D);
}

// Builds the triangles of one shape around the origin. The closed shapes must contain the origin,
// since WithOutwardNormals tells outside from inside by it.
TArray<FUnitTriangle> BuildShape(EMeshShape Shape)
{
    constexpr int32 Segments = 16;
    TArray<FUnitTriangle> Out;
    auto Ring = [](int32 I, double Radius, double Z)
    {
        const double A = UE_TWO_PI * double(I) / Segments;
        return FVector(std::cos(A) * Radius, std::sin(A) * Radius, Z);
    };
    switch (Shape)
    {
    case EMeshShape::Box:
    {
        const double H = 0.5;
        const FVector V[8] = {{-H, -H, -H}, {H, -H, -H}, {H, H, -H}, {-H, H, -H}, {-H, -H, H}, {H, -H, H}, {H, H, H}, {-H, H, H}};
        AddQuad(Out, V[0], V[1], V[2], V[3]);
        AddQuad(Out, V[4], V[5], V[6], V[7]);
        AddQuad(Out, V[0], V[1], V[5], V[4]);
        AddQuad(Out, V[1], V[2], V[6], V[5]);
        AddQuad(Out, V[2], V[3], V[7], V[6]);
        AddQuad(Out, V[3], V[0], V[4], V[7]);
        break;
    }
    case EMeshShape::Sphere:
    {
        constexpr int32 Rings = 8;
        auto At = [](int32 I, int32 J)
        {
            const double Theta = UE_PI * double(J) / Rings;
            const double Phi = UE_TWO_PI * double(I) / Segments;
            return FVector(std::sin(Theta) * std::cos(Phi) * 0.5, std::sin(Theta) * std::sin(Phi) * 0.5, std::cos(Theta) * 0.5);
        };
        // Walks bands from the top pole (J = 0) to the bottom one. At a pole two corners of a quad
        // fall together, so one of its two triangles has practically no area and is dropped during
        // setup.
        for (int32 J = 0; J < Rings; ++J)
        {
            for (int32 I = 0; I < Segments; ++I)
            {
                AddTopDownQuad(Out, At(I, J), At(I + 1, J), At(I + 1, J + 1), At(I, J + 1));
            }
        }
        break;
    }
    case EMeshShape::Cylinder:
        for (int32 I = 0; I < Segments; ++I)
        {
            AddTopDownQuad(Out, Ring(I, 0.5, -0.5), Ring(I + 1, 0.5, -0.5), Ring(I + 1, 0.5, 0.5), Ring(I, 0.5, 0.5));
            AddTriangle(Out, FVector(0, 0, 0.5), Ring(I, 0.5, 0.5), Ring(I + 1, 0.5, 0.5));
            AddTriangle(Out, FVector(0, 0, -0.5), Ring(I + 1, 0.5, -0.5), Ring(I, 0.5, -0.5));
        }
        break;
    case EMeshShape::Cone:
        for (int32 I = 0; I < Segments; ++I)
        {
            AddTriangle(Out, FVector(0, 0, 0.5), Ring(I, 0.5, -0.5), Ring(I + 1, 0.5, -0.5));
            AddTriangle(Out, FVector(0, 0, -0.5), Ring(I + 1, 0.5, -0.5), Ring(I, 0.5, -0.5));
        }
        break;
    case EMeshShape::Plane:
        AddQuad(Out, FVector(-0.5, -0.5, 0), FVector(0.5, -0.5, 0), FVector(0.5, 0.5, 0), FVector(-0.5, 0.5, 0));
        break;
    }
    return Out;
}

// Points every triangle's normal away from the origin: the corner sum lies in the direction of the
// triangle's centre, so a negative dot product means the cross product came out inward and is
// flipped.
TArray<FUnitTriangle> WithOutwardNormals(TArray<FUnitTriangle> Triangles)
{
    for (FUnitTriangle& T : Triangles)
    {
        T.Outward = FVector::CrossProduct(T.P[1] - T.P[0], T.P[2] - T.P[0]);
        if (FVector::DotProduct(T.Outward, T.P[0] + T.P[1] + T.P[2]) < 0.0)
        {
            T.Outward = -T.Outward;
        }
    }
    return Triangles;
}

const TArray<FUnitTriangle>& ShapeTriangles(EMeshShape Shape)
{
    // The order must match the values of EMeshShape, which index this array. It is built on the
    // first call, and the language guards that initialisation, so batches on several threads may
    // ask at once. The plane gets no outward normals because it passes through the origin.
    static const TArray<FUnitTriangle> Shapes[] = {WithOutwardNormals(BuildShape(EMeshShape::Box)),
                                                   WithOutwardNormals(BuildShape(EMeshShape::Sphere)),
                                                   WithOutwardNormals(BuildShape(EMeshShape::Cylinder)),
                                                   WithOutwardNormals(BuildShape(EMeshShape::Cone)), BuildShape(EMeshShape::Plane)};
    return Shapes[FMath::Clamp(int32(Shape), 0, int32(UE_ARRAY_COUNT(Shapes)) - 1)];
}

FLinearColor Mul(const FLinearColor& A, const FLinearColor& B)
{
    return FLinearColor(A.R * B.R, A.G * B.G, A.B * B.B, A.A * B.A);
}

FLinearColor Lerp(const FLinearColor& A, const FLinearColor& B, float T)
{
    return FLinearColor(A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T, A.A + (B.A - A.A) * T);
}

// What the custom floats of one instance do to its colour: scaled, then glowing, then flashed.
struct FInstanceShade
{
    FLinearColor Scale = FLinearColor::White;
    FLinearColor Glow = FLinearColor(0.f, 0.f, 0.f, 0.f);
    float Flash = 0.f;
    // Below 1 the instance is blended over the scene and leaves the depth alone.
    float Opacity = 1.f;
};

// A glow of 10 doubles the tinted colour.
constexpr float GlowBrightening = 0.1f;

// Reads an instance's custom floats by the material's layout. Values below zero count as zero, and
// a layout that needs more floats than the component has leaves its defaults in place.
FInstanceShade InstanceShade(const UInstancedStaticMeshComponent& Component, int32 Instance, ZE::EInstanceDataLayout Layout)
{
    FInstanceShade Shade;
    const int32 N = Component.NumCustomDataFloats;
    // Tests the last float of the instance, so every index below it is valid too: with N = 4,
    // instance 2 needs index 11.
    if (N <= 0 || !Component.PerInstanceSMCustomData.IsValidIndex(Instance * N + N - 1))
    {
        return Shade;
    }
    const float* Data = &Component.PerInstanceSMCustomData[Instance * N];
    if (Layout == ZE::EInstanceDataLayout::ColorGlow || Layout == ZE::EInstanceDataLayout::ColorOpacity)
    {
        if (N > 3)
        {
            // With the glow layout the fourth float brightens: 10 gives 1 + 10 x 0.1 = 2, twice
            // the colour. With the opacity layout the same float is the alpha instead.
            const float Brightness = Layout == ZE::EInstanceDataLayout::ColorGlow ? 1.f + FMath::Max(Data[3], 0.f) * GlowBrightening : 1.f;
            Shade.Scale = FLinearColor(FMath::Max(Data[0], 0.f) * Brightness, FMath::Max(Data[1], 0.f) * Brightness,
                                       FMath::Max(Data[2], 0.f) * Brightness, 1.f);
            Shade.Opacity = Layout == ZE::EInstanceDataLayout::ColorOpacity ? FMath::Clamp(Data[3], 0.f, 1.f) : 1.f;
        }
        return Shade;
    }
    Shade.Flash = FMath::Clamp(Data[0], 0.f, 1.f);
    if (Layout == ZE::EInstanceDataLayout::FlashGlowColor)
    {
        if (N > 3)
        {
            Shade.Glow = FLinearColor(FMath::Max(Data[1], 0.f), FMath::Max(Data[2], 0.f), FMath::Max(Data[3], 0.f), 0.f);
        }
    }
    else if (N > 1)
    {
        // In the remaining layout the second float adds brightness directly: 0.5 gives 1.5 times
        // the colour.
        const float Brightness = 1.f + FMath::Max(Data[1], 0.f);
        Shade.Scale = FLinearColor(Brightness, Brightness, Brightness, 1.f);
    }
    return Shade;
}

// The signed volume spanned by three vectors, zero when they lie in one plane. SetUpMesh uses it
// to solve for the camera's position in shape space.
double Determinant(const FVector& A, const FVector& B, const FVector& C)
{
    return FVector::DotProduct(A, FVector::CrossProduct(B, C));
}

// Whether a triangle of a closed shape turns its outside to the camera (in the shape's own space).
bool FacesCamera(const FUnitTriangle& T, const FVector& UnitCamera)
{
    return FVector::DotProduct(T.Outward, UnitCamera - T.P[0]) > 0.0;
}

// Projected points near the camera can be far off screen: clamp before converting.
int32 ToPixel(double V, int32 Lo, int32 Hi)
{
    return int32(FMath::Clamp(V, double(Lo), double(Hi)));
}

// Maps a texture coordinate to a texel index within 0..Size - 1. For Size 4, coordinate 1.25 gives
// index 5, which clamps to 3, mirrors to 2 and wraps to 1.
int32 AddressTexel(double Coord, int32 Size, TextureAddress Address)
{
    const int32 I = int32(std::floor(Coord * Size));
    if (Address == TA_Clamp)
    {
        return FMath::Clamp(I, 0, Size - 1);
    }
    if (Address == TA_Mirror)
    {
        const int32 Period = 2 * Size;
        // The remainder of a negative number is negative in C++, so the period is added and the
        // remainder taken again; index -1 with a period of 8 becomes 7, which mirrors to texel 0.
        const int32 M = ((I % Period) + Period) % Period;
        return M < Size ? M : Period - 1 - M;
    }
    return ((I % Size) + Size) % Size;
}

// Nearest texel; a one-channel target (a mask, a stamp map) shows as grey.
FLinearColor SampleTarget(const UTextureRenderTarget2D& Target, double U, double V)
{
    const int32 W = FMath::Max(Target.SizeX, 1);
    const int32 H = FMath::Max(Target.SizeY, 1);
    FLinearColor Texel = Target.ZE_ReadPixel(AddressTexel(U, W, Target.AddressX), AddressTexel(V, H, Target.AddressY));
    if (Target.ZE_GetNumChannels() == 1)
    {
        Texel = FLinearColor(Texel.R, Texel.R, Texel.R, 1.f);
    }
    return Texel;
}

// What a material or a brush resource shows: a flat colour, optionally over a render target's texels.
struct FSurface
{
    FLinearColor Color = FLinearColor::White;
    const UTextureRenderTarget2D* Target = nullptr;
};

// A flat texture is folded into the colour and costs nothing per pixel. A render target is kept
// only when it has a buffer to read; otherwise the surface stays as it was.
void ApplyTexture(FSurface& Surface, const UObject* Texture)
{
    if (const UTexture2D* Flat = Cast<UTexture2D>(Texture))
    {
        Surface.Color = Mul(Surface.Color, Flat->Color);
    }
    else if (const UTextureRenderTarget2D* Target = Cast<UTextureRenderTarget2D>(Texture); Target && Target->ZE_HasBuffer())
    {
        Surface.Target = Target;
    }
}

void ApplyMaterial(FSurface& Surface, const UMaterialInterface& Material)
{
    Surface.Color = Mul(Surface.Color, Material.ZE_GetSurfaceColor());
    ApplyTexture(Surface, Material.ZE_GetSurfaceTexture());
}

// A null or unknown resource yields plain white, so a brush without an image still shows its tint.
FSurface SurfaceOfResource(const UObject* Resource)
{
    FSurface Surface;
    if (const UMaterialInterface* Material = Cast<UMaterialInterface>(Resource))
    {
        ApplyMaterial(Surface, *Material);
    }
    else
    {
        ApplyTexture(Surface, Resource);
    }
    return Surface;
}

// Visits every pixel inside the clip whose centre the triangle covers, with the centre's weights
// for the three corners. A centre on an edge two triangles share goes to exactly one of them (the
// top-left rule), so quads and meshes neither gap nor blend twice.
template <class FVisit>
void ForEachCoveredPixel(const FVector2D (&InP)[3], int32 MinClipX, int32 MinClipY, int32 MaxClipX, int32 MaxClipY, FVisit&& Visit)
{
    // Area is twice the signed area. Order remembers which input corner each working corner came
    // from, so the weights can be handed back in the caller's order.
    int32 Order[3] = {0, 1, 2};
    double Area = (InP[1].X - InP[0].X) * (InP[2].Y - InP[0].Y) - (InP[2].X - InP[0].X) * (InP[1].Y - InP[0].Y);
    // The negated comparison also turns away an area that is not a number, besides triangles too
    // thin to divide by.
    if (!(std::abs(Area) >= 1e-12))
    {
        return;
    }
    if (Area < 0.0)
    {
        // Swapping two corners makes the area positive, so inside means a positive edge function
        // on all three edges whichever way the input was wound.
        std::swap(Order[1], Order[2]);
        Area = -Area;
    }
    const FVector2D P[3] = {InP[Order[0]], InP[Order[1]], InP[Order[2]]};
    const double InvArea = 1.0 / Area;
    bool bTopLeft[3];
    for (int32 I = 0; I < 3; ++I)
    {
        const FVector2D D = P[(I + 2) % 3] - P[(I + 1) % 3];
        bTopLeft[I] = D.Y < 0.0 || (D.Y == 0.0 && D.X > 0.0);
    }
    // The lower bounds may reach the end of the clip and the upper ones may fall one short of its
    // start, so a triangle wholly outside gives an empty loop rather than a border pixel.
    const int32 MinX = ToPixel(std::floor(std::min({P[0].X, P[1].X, P[2].X})), MinClipX, MaxClipX);
    const int32 MaxX = ToPixel(std::ceil(std::max({P[0].X, P[1].X, P[2].X})), MinClipX - 1, MaxClipX - 1);
    const int32 MinY = ToPixel(std::floor(std::min({P[0].Y, P[1].Y, P[2].Y})), MinClipY, MaxClipY);
    const int32 MaxY = ToPixel(std::ceil(std::max({P[0].Y, P[1].Y, P[2].Y})), MinClipY - 1, MaxClipY - 1);
    // Each edge function is Slope x Px + Constant + Py x Step. Written so, the two triangles on a
    // shared edge compute exact negatives of each other, and the top-left rule stays exact.
    double Slope[3], Constant[3], Step[3];
    for (int32 I = 0; I < 3; ++I)
    {
        // For corners (0,0), (4,0), (0,4) the area value is 16, and the centre (1.5, 0.5) gives
        // edge values 8, 6 and 2, so weights 0.5, 0.375 and 0.125. They always add up to 1.
        const FVector2D& B = P[(I + 1) % 3];
        const FVector2D& C = P[(I + 2) % 3];
        Slope[I] = B.Y - C.Y;
        Constant[I] = B.X * C.Y - C.X * B.Y;
        Step[I] = C.X - B.X;
    }
    // Past this width a row is first narrowed to where all three edges can hold.
    constexpr int32 NarrowFromWidth = 8;
    const bool bNarrowRows = MaxX - MinX > NarrowFromWidth;
    for (int32 Y = MinY; Y <= MaxY; ++Y)
    {
        const double Py = Y + 0.5;
        double Intercept[3];
        int32 FromX = MinX, ToX = MaxX;
        for (int32 I = 0; I < 3; ++I)
        {
            Intercept[I] = Constant[I] + Py * Step[I];
            // A pixel wider each side: the pixels are still tested exactly below.
            if (bNarrowRows && Slope[I] > 0.0)
            {
                // A rising edge function is positive to the right of its zero. With slope 2 and
                // intercept -21 the zero is at 10.5, the centre of pixel 10, so the row starts at
                // pixel 9.
                FromX = FMath::Max(FromX, ToPixel(std::floor(-Intercept[I] / Slope[I] - 0.5) - 1.0, MinX, MaxX + 1));
            }
            else if (bNarrowRows && Slope[I] < 0.0)
            {
                ToX = FMath::Min(ToX, ToPixel(std::ceil(-Intercept[I] / Slope[I] - 0.5) + 1.0, MinX - 1, MaxX));
            }
        }
        for (int32 X = FromX; X <= ToX; ++X)
        {
            const double Px = X + 0.5;
            const double E0 = Slope[0] * Px + Intercept[0];
            const double E1 = Slope[1] * Px + Intercept[1];
            const double E2 = Slope[2] * Px + Intercept[2];
            if (!((E0 > 0.0 || (E0 == 0.0 && bTopLeft[0])) && (E1 > 0.0 || (E1 == 0.0 && bTopLeft[1])) &&
                  (E2 > 0.0 || (E2 == 0.0 && bTopLeft[2]))))
            {
                continue;
            }
            double W[3];
            // Puts each weight back at the corner the caller passed, undoing the swap made for the
            // winding.
            W[Order[0]] = E0 * InvArea;
            W[Order[1]] = E1 * InvArea;
            W[Order[2]] = E2 * InvArea;
            Visit(X, Y, W);
        }
    }
}
} // namespace

FSoftwareRenderer::FSoftwareRenderer(FIntPoint InSize)
{
    Resize(InSize);
}

// Both sides are at least 1, so later divisions and clamps have a pixel to work with. The buffers
// grow without being initialised, so the Clear at the end is what gives them values.
void FSoftwareRenderer::Resize(FIntPoint NewSize)
{
    Size = FIntPoint(FMath::Max(NewSize.X, 1), FMath::Max(NewSize.Y, 1));
    Color.SetNumUninitialized(Size.X * Size.Y);
    InvDepth.SetNumUninitialized(Size.X * Size.Y);
    Clear(BackgroundColor);
}

// Uses a renderer of its own for the one picture. No window pixels are passed, so the frame stays
// in the renderer's buffers, where ToImage finds it.
FPngImage FSoftwareRenderer::RenderFrame(const UWorld* World, FIntPoint Size, bool bShowUI)
{
    FSoftwareRenderer Renderer(Size);
    Renderer.DrawFrame(World, bShowUI);
    return Renderer.ToImage();
}

// Gathers the player's view and the last painted widgets, then composes them. Without a world or a
// player view only the background and the widgets are drawn; without Slate, or with the UI off,
// only the scene.
void FSoftwareRenderer::DrawFrame(const UWorld* World, bool bShowUI, uint32* Argb, int32 PitchPixels)
{
    FMinimalViewInfo View;
    const bool bView = World && APlayerCameraManager::ZE_GetViewportView(World, View);
    const FSlateWindowElementList* Elements =
        bShowUI && FSlateApplication::IsInitialized() ? &FSlateApplication::Get().ZE_GetLastFrameElements() : nullptr;
    ComposeFrame(bView ? World : nullptr, bView ? &View : nullptr, Elements, Argb, PitchPixels);
}

// Renders the listed components into a target at the target's own size, in linear colour, with
// neither grading nor widgets. Entries whose component has gone, is unregistered, does not render
// or is hidden in captures are passed over.
void FSoftwareRenderer::RenderCapture(const FMinimalViewInfo& View, const TArray<TWeakObjectPtr<UPrimitiveComponent>>& Primitives,
                                      UTextureRenderTarget2D& Target)
{
    FSoftwareRenderer Renderer(FIntPoint(FMath::Max(Target.SizeX, 1), FMath::Max(Target.SizeY, 1)));
    Renderer.Clear(Target.ClearColor);
    Renderer.SetView(View);
    for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Primitives)
    {
        const UPrimitiveComponent* Primitive = Weak.Get();
        if (Primitive && Primitive->IsRegistered() && Primitive->ShouldRender() && !Primitive->bHiddenInSceneCapture)
        {
            Renderer.QueuePrimitive(*Primitive);
        }
    }
    Renderer.DrawQueuedItems();
    // Covered pixels are opaque; the rest keep the clear colour, alpha included.
    for (int32 Y = 0; Y < Renderer.Size.Y; ++Y)
    {
        for (int32 X = 0; X < Renderer.Size.X; ++X)
        {
            const int32 I = Y * Renderer.Size.X + X;
            FLinearColor C = Renderer.Color[I];
            // A stored inverse depth above 0 marks a pixel that an opaque surface or a sprite has
            // written.
            C.A = Renderer.InvDepth[I] > 0.f ? 1.f : Target.ClearColor.A;
            Target.ZE_WritePixel(X, Y, C);
        }
    }
}

// Resets colour and depth tile by tile. Inverse depth 0 stands for infinitely far away, so the
// first surface drawn at a pixel passes the depth test.
void FSoftwareRenderer::Clear(const FLinearColor& InColor)
{
    FTaskPool::Get().ParallelFor(NumTiles(),
                                 [this, &InColor](int32 Tile)
                                 {
                                     // The offsets are computed in 64 bits, and the last tile is
                                     // cut at the frame's height, which need not be a multiple of
                                     // the tile's rows.
                                     const int64 First = int64(Tile) * TileRows * Size.X;
                                     const int64 End = FMath::Min(int64(Tile + 1) * TileRows, int64(Size.Y)) * Size.X;
                                     std::fill(Color.GetData() + First, Color.GetData() + End, InColor);
                                     std::fill(InvDepth.GetData() + First, InvDepth.GetData() + End, 0.f);
                                 });
}

// Draws over whatever the buffers hold, since nothing here clears them. False, with nothing drawn,
// when the world has no player view.
bool FSoftwareRenderer::DrawWorld(const UWorld& World)
{
    FMinimalViewInfo View;
    if (!APlayerCameraManager::ZE_GetViewportView(&World, View))
    {
        return false;
    }
    DrawScene(World, View);
    ApplyPostProcess(View);
    return true;
}

// Turns the view's settings into factors that are already blended by its weight, where 1 means no
// change. The grade stays inactive when the weight is 0 or none of the three settings is
// overridden, which spares the pixel pass.
FSoftwareRenderer::FPostProcessGrade FSoftwareRenderer::GradeOf(const FMinimalViewInfo& View)
{
    FPostProcessGrade Grade;
    const FPostProcessSettings& Settings = View.PostProcessSettings;
    const double Weight = FMath::Clamp(double(View.PostProcessBlendWeight), 0.0, 1.0);
    if (Weight <= 0.0 || !(Settings.bOverride_ColorSaturation || Settings.bOverride_ColorContrast || Settings.bOverride_VignetteIntensity))
    {
        return Grade;
    }
    // Blends from 1 towards the setting: a saturation of 0.5 with fourth component 1 at weight 0.5
    // gives 1 + (0.5 - 1) x 0.5 = 0.75.
    auto Blended = [Weight](const FVector4& Value, bool bOverride)
    {
        const FVector4 One(1.0, 1.0, 1.0, 1.0);
        if (!bOverride)
        {
            return One;
        }
        // The fourth component scales all three, as a grading value does.
        return FVector4(1.0 + (Value.X * Value.W - 1.0) * Weight, 1.0 + (Value.Y * Value.W - 1.0) * Weight,
                        1.0 + (Value.Z * Value.W - 1.0) * Weight, 1.0);
    };
    Grade.bActive = true;
    Grade.Saturation = Blended(Settings.ColorSaturation, Settings.bOverride_ColorSaturation);
    Grade.Contrast = Blended(Settings.ColorContrast, Settings.bOverride_ColorContrast);
    Grade.Vignette = Settings.bOverride_VignetteIntensity ? FMath::Clamp(double(Settings.VignetteIntensity), 0.0, 1.0) * Weight : 0.0;
    return Grade;
}

void FSoftwareRenderer::ApplyPostProcess(const FMinimalViewInfo& View)
{
    const FPostProcessGrade Grade = GradeOf(View);
    if (!Grade.bActive)
    {
        return;
    }
    FTaskPool::Get().ParallelFor(NumTiles(),
                                 [&](int32 Tile)
                                 {
                                     const int32 MinRow = Tile * TileRows;
                                     ApplyPostProcessRows(FrameTarget(), Grade.Saturation, Grade.Contrast, Grade.Vignette, MinRow,
                                                          FMath::Min(MinRow + TileRows, Size.Y));
                                 });
}

// Grades the given rows in place, using nothing but each pixel's own colour and its place in the
// whole frame, so tiles can run side by side.
void FSoftwareRenderer::ApplyPostProcessRows(const FTarget& Target, const FVector4& Saturation, const FVector4& Contrast, double Vignette,
                                             int32 MinRow, int32 EndRow)
{
    // Contrast pivots on middle grey in linear light.
    constexpr double Grey = 0.18;
    // Half the diagonal makes the vignette's distance 0 at the frame's centre and about 1 at its
    // corners, where the colour is multiplied by 1 - Vignette.
    const double HalfDiagonal = std::sqrt(double(Size.X) * Size.X + double(Size.Y) * Size.Y) * 0.5;
    for (int32 Y = MinRow; Y < EndRow; ++Y)
    {
        for (int32 X = 0; X < Size.X; ++X)
        {
            FLinearColor& C = Target.Color[Target.Index(X, Y)];
            const double Luma = 0.2126 * C.R + 0.7152 * C.G + 0.0722 * C.B;
            double Channel[3] = {C.R, C.G, C.B};
            const double S[3] = {Saturation.X, Saturation.Y, Saturation.Z};
            const double K[3] = {Contrast.X, Contrast.Y, Contrast.Z};
            double Darken = 1.0;
            if (Vignette > 0.0)
            {
                const double Dx = X + 0.5 - Size.X * 0.5, Dy = Y + 0.5 - Size.Y * 0.5;
                const double R = std::sqrt(Dx * Dx + Dy * Dy) / HalfDiagonal;
                Darken = 1.0 - Vignette * R * R;
            }
            for (int32 I = 0; I < 3; ++I)
            {
                // Saturation moves the channel away from or towards the pixel's luminance, and
                // contrast then does the same around grey. Results below zero are cut off; those
                // above 1 stay until the pixels are encoded.
                double V = Luma + (Channel[I] - Luma) * S[I];
                V = Grey + (V - Grey) * K[I];
                Channel[I] = FMath::Max(V * Darken, 0.0);
            }
            C = FLinearColor(float(Channel[0]), float(Channel[1]), float(Channel[2]), C.A);
        }
    }
}

// Must run before items are set up, because projection, lighting and culling all read the view
// stored here.
void FSoftwareRenderer::SetView(const FMinimalViewInfo& View)
{
    Setup.View = View;
    const double HalfFov = FMath::DegreesToRadians(FMath::Clamp(double(View.FOV), 1.0, 170.0)) * 0.5;
    // The distance in pixels at which the frame's width fills the field of view: 1280 pixels at 90
    // degrees give 640 / tan(45) = 640.
    Setup.Focal = (Size.X * 0.5) / std::tan(HalfFov);
    // The view's rotation as three axes, so a vertex costs three multiply-adds, not a quaternion.
    Setup.ToViewX = View.Rotation.UnrotateVector(FVector(1.0, 0.0, 0.0));
    Setup.ToViewY = View.Rotation.UnrotateVector(FVector(0.0, 1.0, 0.0));
    Setup.ToViewZ = View.Rotation.UnrotateVector(FVector(0.0, 0.0, 1.0));
}

// Gives view-space coordinates as forward (X), right (Y) and up (Z), which is how ToScreen reads
// them.
FVector FSoftwareRenderer::ToView(const FVector& World) const
{
    const FVector D = World - Setup.View.Location;
    return Setup.ToViewX * D.X + Setup.ToViewY * D.Y + Setup.ToViewZ * D.Z;
}

void FSoftwareRenderer::DrawScene(const UWorld& World, const FMinimalViewInfo& View)
{
    SetView(View);
    QueueScene(World);
    DrawQueuedItems();
}

// Only queues; nothing is drawn until the items are set up. Hidden actors are skipped whole, and a
// component must be registered and visible in the main view.
void FSoftwareRenderer::QueueScene(const UWorld& World)
{
    for (TActorIterator<AActor> It(const_cast<UWorld*>(&World)); It; ++It)
    {
        if (It->IsHidden())
        {
            continue;
        }
        // ActorPrimitives is a member so its memory is used again from actor to actor.
        It->GetComponents(ActorPrimitives);
        for (UPrimitiveComponent* Primitive : ActorPrimitives)
        {
            if (Primitive->IsRegistered() && Primitive->ZE_IsVisibleInMainView())
            {
                QueuePrimitive(*Primitive);
            }
        }
    }
}

void FSoftwareRenderer::DrawView(const UWorld& World, const FMinimalViewInfo& View, const FSlateWindowElementList* Elements, uint32* Argb,
                                 int32 PitchPixels)
{
    ComposeFrame(&World, &View, Elements, Argb, PitchPixels);
}

// Draws a whole frame in one parallel pass. With Argb the finished rows go straight to those
// pixels and the renderer's own buffers are left as they were; without it the frame ends up in
// those buffers. A null world or view leaves out the scene, and null Elements leaves out the
// widgets.
void FSoftwareRenderer::ComposeFrame(const UWorld* World, const FMinimalViewInfo* View, const FSlateWindowElementList* Elements,
                                     uint32* Argb, int32 PitchPixels)
{
    if (World && View)
    {
        SetView(*View);
        QueueScene(*World);
    }
    // Emptied here because PrepareElements runs only when there are elements; the previous frame's
    // widgets would be drawn again otherwise.
    ElementOrder.Reset();
    SetUpQueuedItems(Elements);
    FPostProcessGrade Grade;
    if (View)
    {
        Grade = GradeOf(*View);
    }
    // A window frame draws each tile in its thread's own rows, so the frame's colours never
    // leave the cache; without a window the tiles fill the frame's buffers.
    FTaskPool& Pool = FTaskPool::Get();
    if (Argb)
    {
        // One set of rows per pool thread, picked by thread index below, so two tiles drawn at the
        // same time never share one.
        if (Scratch.Num() < Pool.GetThreadCount())
        {
            Scratch.SetNum(Pool.GetThreadCount());
        }
        for (FTileScratch& Rows : Scratch)
        {
            Rows.Color.SetNumUninitialized(TileRows * Size.X);
            Rows.Depth.SetNumUninitialized(TileRows * Size.X);
        }
    }
    // Crowded tiles first, so no thread is left alone with one at the end; each tile still draws
    // its own rows in the scene's order, so the order changes nothing in the picture.
    const int32 Tiles = NumTiles();
    TileOrder.SetNumUninitialized(Tiles);
    TileCost.SetNumUninitialized(Tiles);
    for (int32 Tile = 0; Tile < Tiles; ++Tile)
    {
        int32 Shapes = 0;
        for (int32 Batch = 0; Batch < NumActiveBatches; ++Batch)
        {
            Shapes += Batches[Batch].TileShapes[Tile].Num();
        }
        TileOrder[Tile] = Tile;
        TileCost[Tile] = Shapes;
    }
    // Equal costs fall back to the tile number, which gives the sort a definite order.
    std::sort(TileOrder.GetData(), TileOrder.GetData() + Tiles,
              [this](int32 A, int32 B) { return TileCost[A] != TileCost[B] ? TileCost[A] > TileCost[B] : A < B; });
    // One pass a tile, its rows kept in cache: clear, scene, grade, widgets, then the window's pixels.
    Pool.ParallelFor(Tiles,
                     [&](int32 Job)
                     {
                         const int32 Tile = TileOrder[Job];
                         const int32 MinRow = Tile * TileRows;
                         const int32 EndRow = FMath::Min(MinRow + TileRows, Size.Y);
                         FTarget Target = FrameTarget();
                         if (Argb)
                         {
                             FTileScratch& Rows = Scratch[FTaskPool::GetCurrentThreadIndex()];
                             // The scratch rows hold only this tile, so the target is told which
                             // frame row its first row stands for.
                             Target = FTarget{Rows.Color.GetData(), Rows.Depth.GetData(), MinRow, Size.X};
                         }
                         const int64 Pixels = int64(EndRow - MinRow) * Size.X;
                         FLinearColor* const Colors = Target.Color + Target.Index(0, MinRow);
                         float* const Depths = Target.Depth + Target.Index(0, MinRow);
                         std::fill(Colors, Colors + Pixels, BackgroundColor);
                         std::fill(Depths, Depths + Pixels, 0.f);
                         DrawTile(Target, Tile);
                         // Grading comes before the widgets, so saturation, contrast and the
                         // vignette leave the UI's colours alone.
                         if (Grade.bActive)
                         {
                             ApplyPostProcessRows(Target, Grade.Saturation, Grade.Contrast, Grade.Vignette, MinRow, EndRow);
                         }
                         DrawElementRows(Target, MinRow, EndRow);
                         if (Argb)
                         {
                             WriteArgbRows(Target, Argb, PitchPixels, MinRow, EndRow);
                         }
                     });
}

void FSoftwareRenderer::QueuePrimitive(const UPrimitiveComponent& Primitive)
{
    if (const UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(&Primitive))
    {
        QueueMeshComponent(*Mesh);
    }
    else if (const UNiagaraComponent* Effect = Cast<UNiagaraComponent>(&Primitive))
    {
        QueueEffect(*Effect);
    }
}

// Queues one item for a plain mesh, or one per instance. The colour is the mesh's own multiplied
// by that of material slot 0; no other slot is read.
void FSoftwareRenderer::QueueMeshComponent(const UStaticMeshComponent& Component)
{
    const UStaticMesh* Mesh = Component.GetStaticMesh();
    if (!Mesh)
    {
        return;
    }
    FSurface Surface;
    Surface.Color = Mesh->Color;
    if (const UMaterialInterface* Material = Component.GetMaterial(0))
    {
        ApplyMaterial(Surface, *Material);
    }
    FDrawItem Item;
    Item.Mesh = Mesh;
    Item.Component = Component.GetComponentTransform();
    Item.Texture = Surface.Target;
    if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(&Component))
    {
        const UMaterialInterface* Material = Component.GetMaterial(0);
        // An instanced mesh without a material reads its custom floats as flash and brightness.
        const ZE::EInstanceDataLayout Layout = Material ? Material->ZE_GetInstanceDataLayout() : ZE::EInstanceDataLayout::FlashBrightness;
        for (int32 I = 0; I < Instanced->PerInstanceSMData.Num(); ++I)
        {
            const FInstanceShade Instance = InstanceShade(*Instanced, I, Layout);
            // Scale first, then glow, then flash towards white: a channel of 0.4 scaled by 1.5 is
            // 0.6, a glow of 0.1 makes it 0.7, and a flash of 0.5 takes it halfway to 1, to 0.85.
            FLinearColor Shade = Mul(Surface.Color, Instance.Scale) + Instance.Glow;
            Shade = Lerp(Shade, FLinearColor::White, Instance.Flash);
            Shade.A = Layout == ZE::EInstanceDataLayout::ColorOpacity ? Surface.Color.A * Instance.Opacity : 1.f;
            // A fully transparent instance would change no pixel, so it is not queued.
            if (Shade.A <= 0.f)
            {
                continue;
            }
            Item.Local = Instanced->PerInstanceSMData[I].Transform;
            Item.Tint = Shade;
            Items.Add(Item);
        }
        return;
    }
    Item.Local = FTransform::Identity;
    // Alpha is forced to 1, so a plain mesh is drawn opaque whatever its material's alpha says.
    Item.Tint = FLinearColor(Surface.Color.R, Surface.Color.G, Surface.Color.B, 1.f);
    Items.Add(Item);
}

// Queues a still picture of an active effect, one sprite per count with at most 256. The offsets
// depend only on the descriptor and the component's place and direction, so equal input gives an
// equal picture.
void FSoftwareRenderer::QueueEffect(const UNiagaraComponent& Component)
{
    const UNiagaraSystem* System = Component.GetAsset();
    if (!System || !Component.IsActive())
    {
        return;
    }
    const FVector Origin = Component.GetComponentLocation();
    // A size below 1 counts as 1. For size 10 a ring has radius 30, a burst or sphere 20, a trail
    // steps back 10 per sprite, and each sprite has radius 5.
    const double Radius = FMath::Max(double(System->Size), 1.0);
    const int32 Count = FMath::Clamp(System->Count, 0, 256);
    for (int32 I = 0; I < Count; ++I)
    {
        FVector Offset;
        switch (System->Shape)
        {
        case EEffectShape::Ring:
        {
            const double A = UE_TWO_PI * I / FMath::Max(Count, 1);
            Offset = FVector(std::cos(A), std::sin(A), 0.0) * Radius * 3.0;
            break;
        }
        case EEffectShape::Trail:
            Offset = -Component.GetForwardVector() * Radius * double(I);
            break;
        default:
        {
            // Spread evenly over a sphere (golden-angle spiral) so bursts read without noise.
            const double Z = 1.0 - 2.0 * (I + 0.5) / FMath::Max(Count, 1);
            const double R = std::sqrt(FMath::Max(0.0, 1.0 - Z * Z));
            const double A = I * 2.39996323;
            Offset = FVector(std::cos(A) * R, std::sin(A) * R, Z) * Radius * 2.0;
            break;
        }
        }
        FDrawItem& Item = Items.AddDefaulted_GetRef();
        Item.SpriteCentre = Origin + Offset;
        Item.SpriteRadius = Radius * 0.5;
        Item.Tint = System->Color;
    }
}

// Rounds up so that leftover rows get a tile of their own: 720 rows make 45 tiles, 725 make 46.
int32 FSoftwareRenderer::NumTiles() const
{
    return (Size.Y + TileRows - 1) / TileRows;
}

void FSoftwareRenderer::DrawQueuedItems()
{
    SetUpQueuedItems();
    FTaskPool::Get().ParallelFor(NumTiles(), [this](int32 Tile) { DrawTile(FrameTarget(), Tile); });
}

// Projects all queued items into per-tile shape lists and prepares the widgets if there are any.
// It returns once every job is done, so the tiles drawn next find complete lists.
void FSoftwareRenderer::SetUpQueuedItems(const FSlateWindowElementList* Elements)
{
    FTaskPool& Pool = FTaskPool::Get();
    const int32 Wanted = Pool.GetThreadCount() <= 1 ? 1 : Pool.GetThreadCount() * BatchesPerThread;
    // At least one batch even without items, which also keeps SetUpBatch from dividing by zero.
    // With eight threads, 200 items make 4 batches, and the upper limit is 32.
    NumActiveBatches = FMath::Clamp((Items.Num() + MinItemsPerBatch - 1) / MinItemsPerBatch, 1, Wanted);
    if (Batches.Num() < NumActiveBatches)
    {
        Batches.SetNum(NumActiveBatches);
    }
    const int32 Tiles = NumTiles();
    for (int32 Batch = 0; Batch < NumActiveBatches; ++Batch)
    {
        // The lists are kept from frame to frame and resized only when the number of tiles
        // changes. Batches beyond NumActiveBatches keep old contents, so every reader must stop at
        // that count.
        if (Batches[Batch].TileShapes.Num() != Tiles)
        {
            Batches[Batch].TileShapes.SetNum(Tiles);
        }
    }
    const int32 NumBatches = NumActiveBatches;
    // The elements are prepared by the first job, beside the batches: they share nothing.
    const int32 ElementJobs = Elements ? 1 : 0;
    Pool.ParallelFor(NumBatches + ElementJobs,
                     [this, NumBatches, Elements, ElementJobs](int32 Job)
                     {
                         if (Job < ElementJobs)
                         {
                             PrepareElements(*Elements);
                             return;
                         }
                         SetUpBatch(Job - ElementJobs, NumBatches);
                     });
    // The shapes now hold all that drawing needs, so the queue is emptied for the next scene.
    Items.Reset();
}

// Fills one batch and touches no other, so the batches can be set up in parallel without locks.
void FSoftwareRenderer::SetUpBatch(int32 BatchIndex, int32 NumBatches)
{
    FShapeBatch& Batch = Batches[BatchIndex];
    Batch.Shapes.Reset();
    for (TArray<int32>& Tile : Batch.TileShapes)
    {
        Tile.Reset();
    }
    // Consecutive runs of items, so the tiles can draw batch after batch in the scene's order.
    const int32 First = int32(int64(Items.Num()) * BatchIndex / NumBatches);
    // The end of one run is the start of the next, so no item is lost or taken twice: 130 items in
    // three batches split at 43 and 86.
    const int32 End = int32(int64(Items.Num()) * (BatchIndex + 1) / NumBatches);
    for (int32 Index = First; Index < End; ++Index)
    {
        const FDrawItem& Item = Items[Index];
        // A queued item without a mesh is one of QueueEffect's sprites.
        if (Item.Mesh)
        {
            SetUpMesh(Item, Batch);
        }
        else
        {
            SetUpSprite(Item, Batch);
        }
    }
}

// Places the shape's unit triangles in the world and passes on those that can be seen.
// Transforming four points replaces two full transforms for every vertex.
void FSoftwareRenderer::SetUpMesh(const FDrawItem& Item, FShapeBatch& Batch) const
{
    // Instance, then component: an affine map, so its origin and three axes give every vertex.
    auto ToWorld = [&Item](const FVector& Unit)
    { return Item.Component.TransformPosition(Item.Local.TransformPosition(Unit * Item.Mesh->Size)); };
    const FVector Origin = ToWorld(FVector::ZeroVector);
    const FVector AxisX = ToWorld(FVector(1.0, 0.0, 0.0)) - Origin;
    const FVector AxisY = ToWorld(FVector(0.0, 1.0, 0.0)) - Origin;
    const FVector AxisZ = ToWorld(FVector(0.0, 0.0, 1.0)) - Origin;
    const TArray<FUnitTriangle>& Triangles = ShapeTriangles(Item.Mesh->Shape);
    // An opaque closed shape seen from outside hides its far side behind its near side: those
    // triangles are left out. Seen from inside (no triangle faces the camera), all are drawn.
    FVector UnitCamera = FVector::ZeroVector;
    bool bCanCull = false;
    const double Det = Determinant(AxisX, AxisY, AxisZ);
    // Translucent meshes keep their far side, which shows through. The plane has no outside, and a
    // mesh flattened to no volume cannot be solved for below.
    if (Item.Mesh->Shape != EMeshShape::Plane && Item.Tint.A >= 1.f && std::abs(Det) > 1e-12)
    {
        const FVector D = Setup.View.Location - Origin;
        // Cramer's rule: finds how many of each axis lead from the origin to the camera. With axes
        // of length 100 and the camera 300 along X, this gives X = 3, well outside the box face at
        // 0.5.
        UnitCamera = FVector(Determinant(D, AxisY, AxisZ), Determinant(AxisX, D, AxisZ), Determinant(AxisX, AxisY, D)) / Det;
        bCanCull = Triangles.ContainsByPredicate([&UnitCamera](const FUnitTriangle& T) { return FacesCamera(T, UnitCamera); });
    }
    for (const FUnitTriangle& T : Triangles)
    {
        if (bCanCull && !FacesCamera(T, UnitCamera))
        {
            continue;
        }
        FVector W[3];
        for (int32 I = 0; I < 3; ++I)
        {
            W[I] = Origin + AxisX * T.P[I].X + AxisY * T.P[I].Y + AxisZ * T.P[I].Z;
        }
        SetUpWorldTriangle(W, T.UV, Item.Tint, Item.Texture, Batch);
    }
}

// Projects the centre alone. A sprite whose centre is in front of the near plane's distance is
// dropped whole, never clipped.
void FSoftwareRenderer::SetUpSprite(const FDrawItem& Item, FShapeBatch& Batch) const
{
    FScreenShape Shape;
    if (!Project(Item.SpriteCentre, Shape.Screen[0]))
    {
        return;
    }
    // The radius shrinks with distance: 5 units at distance 100 with a focal length of 640 make 32
    // pixels. The minimum of 0.75 keeps a far sprite visible, and being above 0 it tells DrawTile
    // that this is a sprite.
    Shape.Radius = FMath::Max(Item.SpriteRadius * Setup.Focal * Shape.Screen[0].Z, 0.75);
    Shape.Color = FLinearColor(Item.Tint.R, Item.Tint.G, Item.Tint.B, 1.f);
    AddShape(Shape, Shape.Screen[0].Y - Shape.Radius, Shape.Screen[0].Y + Shape.Radius, Batch);
}

// Stores the shape once and files its index under every tile its rows touch. Indices are added in
// item order, so each tile's list keeps the scene's order.
void FSoftwareRenderer::AddShape(const FScreenShape& Shape, double MinY, double MaxY, FShapeBatch& Batch) const
{
    // Bounds that are not numbers fail the comparison and are turned away with the shapes above or
    // below the frame.
    if (!(MaxY >= 0.0 && MinY < double(Size.Y)))
    {
        return;
    }
    // With 16 rows to a tile, a shape from row 30 to row 50 is filed under tiles 1 to 3.
    const int32 FirstTile = ToPixel(std::floor(MinY), 0, Size.Y - 1) / TileRows;
    const int32 LastTile = ToPixel(std::ceil(MaxY), 0, Size.Y - 1) / TileRows;
    const int32 Index = Batch.Shapes.Add(Shape);
    for (int32 Tile = FirstTile; Tile <= LastTile; ++Tile)
    {
        Batch.TileShapes[Tile].Add(Index);
    }
}

// Needs a point with positive X. With focal length 640 in a 1280 x 720 frame, a point 100 ahead
// and 10 to the right lands at (704, 360). Z carries 1 / distance, which is larger the nearer the
// point is.
FVector FSoftwareRenderer::ToScreen(const FVector& ViewSpace) const
{
    return FVector(Size.X * 0.5 + ViewSpace.Y * Setup.Focal / ViewSpace.X, Size.Y * 0.5 - ViewSpace.Z * Setup.Focal / ViewSpace.X,
                   1.0 / ViewSpace.X);
}

bool FSoftwareRenderer::Project(const FVector& World, FVector& OutScreen) const
{
    const FVector V = ToView(World);
    if (V.X < NearPlane)
    {
        return false;
    }
    OutScreen = ToScreen(V);
    return true;
}

// Lights a triangle with one flat colour, clips it at the near plane, projects it and files the
// result as one or two screen triangles.
void FSoftwareRenderer::SetUpWorldTriangle(const FVector (&World)[3], const FVector2D (&UV)[3], const FLinearColor& Base,
                                           const UTextureRenderTarget2D* Texture, FShapeBatch& Batch) const
{
    FVector Normal = FVector::CrossProduct(World[1] - World[0], World[2] - World[0]);
    // A triangle without area has no direction to light it by and would cover no pixels.
    if (Normal.SizeSquared() <= 1e-12)
    {
        return;
    }
    Normal = Normal.GetSafeNormal();
    // Two-sided: light the side that faces the camera.
    if (FVector::DotProduct(Normal, Setup.View.Location - World[0]) < 0.0)
    {
        Normal = -Normal;
    }
    // Worked out in world space from the whole triangle, so clipping cannot change its brightness.
    const float Light = Ambient + Diffuse * float(FMath::Max(0.0, FVector::DotProduct(Normal, LightDirection)));

    // Clip against the near plane in view space, then fan the polygon.
    struct FClipVertex
    {
        FVector P;
        FVector2D UV;
    };
    FClipVertex In[3];
    for (int32 I = 0; I < 3; ++I)
    {
        In[I] = {ToView(World[I]), UV[I]};
    }
    // Cutting a triangle with one plane leaves at most four corners: two inside give four, one
    // inside gives three, none gives nothing to draw.
    FClipVertex Poly[4];
    int32 Num = 0;
    for (int32 I = 0; I < 3; ++I)
    {
        const FClipVertex& P = In[I];
        const FClipVertex& Q = In[(I + 1) % 3];
        const bool bPIn = P.P.X >= NearPlane;
        const bool bQIn = Q.P.X >= NearPlane;
        if (bPIn)
        {
            Poly[Num++] = P;
        }
        if (bPIn != bQIn)
        {
            // The point where the edge crosses the plane: from X = 3 to X = -1 with the plane at
            // 1, T is 0.5. Texture coordinates are cut at the same place, which is exact before
            // projection.
            const double T = (NearPlane - P.P.X) / (Q.P.X - P.P.X);
            Poly[Num++] = {P.P + (Q.P - P.P) * T, P.UV + (Q.UV - P.UV) * T};
        }
    }
    if (Num < 3)
    {
        return;
    }
    FVector Screen[4];
    for (int32 I = 0; I < Num; ++I)
    {
        Screen[I] = ToScreen(Poly[I].P);
    }
    // A translucent surface blends over what is already drawn and leaves the depth to it.
    FScreenShape Shape;
    Shape.bTranslucent = Base.A < 1.f;
    Shape.Color = FLinearColor(Base.R * Light, Base.G * Light, Base.B * Light, Shape.bTranslucent ? FMath::Max(Base.A, 0.f) : 1.f);
    Shape.Texture = Texture;
    // Fans out from corner 0: a clipped polygon of four corners becomes triangles 0, 1, 2 and 0,
    // 2, 3.
    for (int32 I = 1; I + 1 < Num; ++I)
    {
        const int32 Corner[3] = {0, I, I + 1};
        double MinX = Screen[0].X, MaxX = Screen[0].X, MinY = Screen[0].Y, MaxY = Screen[0].Y;
        for (int32 K = 0; K < 3; ++K)
        {
            Shape.Screen[K] = Screen[Corner[K]];
            Shape.UV[K] = Poly[Corner[K]].UV;
            MinX = FMath::Min(MinX, Shape.Screen[K].X);
            MaxX = FMath::Max(MaxX, Shape.Screen[K].X);
            MinY = FMath::Min(MinY, Shape.Screen[K].Y);
            MaxY = FMath::Max(MaxY, Shape.Screen[K].Y);
        }
        // Leaves out triangles wholly left or right of the frame; AddShape does the same for those
        // above or below.
        if (MaxX >= 0.0 && MinX < double(Size.X))
        {
            AddShape(Shape, MinY, MaxY, Batch);
        }
    }
}

FSoftwareRenderer::FTarget FSoftwareRenderer::FrameTarget() const
{
    // Only the const WriteArgb hands out a target it does not write through.
    return FTarget{const_cast<FLinearColor*>(Color.GetData()), const_cast<float*>(InvDepth.GetData()), 0, Size.X};
}

// Draws every shape filed under one tile, batch after batch, within that tile's rows only. This is
// what lets tiles run at once without locking the pixels.
void FSoftwareRenderer::DrawTile(const FTarget& Target, int32 Tile)
{
    const int32 MinRow = Tile * TileRows;
    const int32 EndRow = FMath::Min(MinRow + TileRows, Size.Y);
    for (int32 BatchIndex = 0; BatchIndex < NumActiveBatches; ++BatchIndex)
    {
        const FShapeBatch& Batch = Batches[BatchIndex];
        for (int32 Index : Batch.TileShapes[Tile])
        {
            const FScreenShape& Shape = Batch.Shapes[Index];
            if (Shape.Radius > 0.0)
            {
                DrawSpriteRows(Target, Shape, MinRow, EndRow);
            }
            else
            {
                DrawTriangleRows(Target, Shape, MinRow, EndRow);
            }
        }
    }
}

void FSoftwareRenderer::DrawTriangleRows(FTarget Target, const FScreenShape& Shape, int32 MinRow, int32 EndRow)
{
    const FVector2D P[3] = {FVector2D(Shape.Screen[0].X, Shape.Screen[0].Y), FVector2D(Shape.Screen[1].X, Shape.Screen[1].Y),
                            FVector2D(Shape.Screen[2].X, Shape.Screen[2].Y)};
    // Copies, so the stores below cannot be taken to change them.
    const FLinearColor Flat = Shape.Color;
    // Unchecked: ForEachCoveredPixel keeps every pixel inside the frame.
    float* const Depths = Target.Depth;
    FLinearColor* const Colors = Target.Color;
    if (!Shape.bTranslucent && !Shape.Texture)
    {
        // The common case, flat and opaque, without the per-pixel questions.
        const double Z0 = Shape.Screen[0].Z, Z1 = Shape.Screen[1].Z, Z2 = Shape.Screen[2].Z;
        ForEachCoveredPixel(P, 0, MinRow, Size.X, EndRow,
                            [&](int32 X, int32 Y, const double(&W)[3])
                            {
                                // The reciprocal of the distance varies linearly across the
                                // screen, so plain weights give the exact depth of a flat
                                // triangle.
                                const float Depth = float(W[0] * Z0 + W[1] * Z1 + W[2] * Z2);
                                const int64 At = Target.Index(X, Y);
                                float& Stored = Depths[At];
                                // A larger value is nearer. On an exact tie the shape drawn first
                                // stays.
                                if (Depth > Stored)
                                {
                                    Stored = Depth;
                                    Colors[At] = Flat;
                                }
                            });
        return;
    }
    ForEachCoveredPixel(P, 0, MinRow, Size.X, EndRow,
                        [&](int32 X, int32 Y, const double(&W)[3])
                        {
                            double Depth = 0.0;
                            for (int32 K = 0; K < 3; ++K)
                            {
                                Depth += W[K] * Shape.Screen[K].Z;
                            }
                            const int64 At = Target.Index(X, Y);
                            float& Stored = Depths[At];
                            if (float(Depth) <= Stored)
                            {
                                return;
                            }
                            if (Shape.bTranslucent)
                            {
                                Blend(Target, X, Y, Flat);
                                return;
                            }
                            Stored = float(Depth);
                            FLinearColor Out = Flat;
                            if (Shape.Texture)
                            {
                                // Perspective-correct: interpolate uv / z and divide by the interpolated 1 / z.
                                FVector2D Sum(0.0, 0.0);
                                for (int32 K = 0; K < 3; ++K)
                                {
                                    Sum += Shape.UV[K] * (W[K] * Shape.Screen[K].Z);
                                }
                                // With weights of one half, corners at distances 1 and 4 and u
                                // values 0 and 1, the sum is 0.125 and the depth 0.625, so u is
                                // 0.2; plain interpolation would say 0.5.
                                const FLinearColor Texel = SampleTarget(*Shape.Texture, Sum.X / Depth, Sum.Y / Depth);
                                Out = FLinearColor(Flat.R * Texel.R, Flat.G * Texel.G, Flat.B * Texel.B, 1.f);
                            }
                            Colors[At] = Out;
                        });
}

// Draws a flat disc: a pixel belongs to it when its centre is within the radius, and the whole
// disc has the depth of its centre.
void FSoftwareRenderer::DrawSpriteRows(FTarget Target, const FScreenShape& Shape, int32 MinRow, int32 EndRow)
{
    const FVector& Screen = Shape.Screen[0];
    const double R = Shape.Radius;
    const int32 MinX = ToPixel(std::floor(Screen.X - R), 0, Size.X);
    const int32 MaxX = ToPixel(std::ceil(Screen.X + R), -1, Size.X - 1);
    const int32 MinY = ToPixel(std::floor(Screen.Y - R), MinRow, EndRow);
    const int32 MaxY = ToPixel(std::ceil(Screen.Y + R), MinRow - 1, EndRow - 1);
    for (int32 Y = MinY; Y <= MaxY; ++Y)
    {
        for (int32 X = MinX; X <= MaxX; ++X)
        {
            const double Dx = X + 0.5 - Screen.X;
            const double Dy = Y + 0.5 - Screen.Y;
            const int64 At = Target.Index(X, Y);
            float& Stored = Target.Depth[At];
            if (Dx * Dx + Dy * Dy <= R * R && float(Screen.Z) > Stored)
            {
                Stored = float(Screen.Z);
                Target.Color[At] = Shape.Color;
            }
        }
    }
}

// ---- UI ----

void FSoftwareRenderer::Blend(const FTarget& Target, int32 X, int32 Y, const FLinearColor& Src)
{
    // Ordinary source-over blending on linear values: white at alpha 0.25 over black gives 0.25.
    // The result is always stored as opaque.
    FLinearColor& Dst = Target.Color[Target.Index(X, Y)];
    const float A = FMath::Clamp(Src.A, 0.f, 1.f);
    Dst = FLinearColor(Src.R * A + Dst.R * (1.f - A), Src.G * A + Dst.G * (1.f - A), Src.B * A + Dst.B * (1.f - A), 1.f);
}

// Blends a widget triangle with no depth test, so later triangles go over earlier ones. Colour and
// alpha are interpolated between the corners.
void FSoftwareRenderer::FillTriangle(const FTarget& Target, const FVector2D (&P)[3], const FLinearColor (&C)[3], const FClip& Clip,
                                     const UTextureRenderTarget2D* Texture, const FVector2D (*UV)[3])
{
    ForEachCoveredPixel(P, Clip.MinX, Clip.MinY, Clip.MaxX, Clip.MaxY,
                        [&](int32 X, int32 Y, const double(&W)[3])
                        {
                            const float A = float(W[0]), B = float(W[1]), D = float(W[2]);
                            FLinearColor Out(C[0].R * A + C[1].R * B + C[2].R * D, C[0].G * A + C[1].G * B + C[2].G * D,
                                             C[0].B * A + C[1].B * B + C[2].B * D, C[0].A * A + C[1].A * B + C[2].A * D);
                            if (Texture && UV)
                            {
                                // Widgets lie flat on the screen, so the texture coordinates need
                                // no correction for perspective.
                                const FVector2D At = (*UV)[0] * W[0] + (*UV)[1] * W[1] + (*UV)[2] * W[2];
                                Out = Mul(Out, SampleTarget(*Texture, At.X, At.Y));
                            }
                            Blend(Target, X, Y, Out);
                        });
}

// Draws two triangles that share the diagonal from P[0] to P[2]. The coverage rule gives each
// pixel on it to one of them, so a translucent quad shows no seam.
void FSoftwareRenderer::FillQuad(const FTarget& Target, const FVector2D (&P)[4], const FLinearColor& InColor, const FClip& Clip,
                                 const UTextureRenderTarget2D* Texture)
{
    const FLinearColor C[3] = {InColor, InColor, InColor};
    const FVector2D T0[3] = {P[0], P[1], P[2]};
    const FVector2D T1[3] = {P[0], P[2], P[3]};
    // Corners run top-left, top-right, bottom-right, bottom-left of the texture.
    const FVector2D UV0[3] = {FVector2D(0.0, 0.0), FVector2D(1.0, 0.0), FVector2D(1.0, 1.0)};
    const FVector2D UV1[3] = {FVector2D(0.0, 0.0), FVector2D(1.0, 1.0), FVector2D(0.0, 1.0)};
    FillTriangle(Target, T0, C, Clip, Texture, &UV0);
    FillTriangle(Target, T1, C, Clip, Texture, &UV1);
}

// Rounds the sides to whole pixels and leaves out the right and bottom ones, so rectangles sharing
// a side neither overlap nor gap: 10.4 to 20.6 fills columns 10 to 20.
void FSoftwareRenderer::FillRect(const FTarget& Target, double X0, double Y0, double X1, double Y1, const FLinearColor& InColor,
                                 const FClip& Clip)
{
    const int32 MinX = ToPixel(std::round(X0), Clip.MinX, Clip.MaxX);
    const int32 MaxX = ToPixel(std::round(X1), Clip.MinX, Clip.MaxX);
    const int32 MinY = ToPixel(std::round(Y0), Clip.MinY, Clip.MaxY);
    const int32 MaxY = ToPixel(std::round(Y1), Clip.MinY, Clip.MaxY);
    for (int32 Y = MinY; Y < MaxY; ++Y)
    {
        for (int32 X = MinX; X < MaxX; ++X)
        {
            Blend(Target, X, Y, InColor);
        }
    }
}

void FSoftwareRenderer::DrawSegment(const FTarget& Target, const FVector2D& A, const FVector2D& B, double Thickness,
                                    const FLinearColor& InColor, const FClip& Clip)
{
    const FVector2D D = B - A;
    const double Len = D.Size();
    // A segment without length has no direction, and the division below would be by zero.
    if (Len <= 1e-9)
    {
        return;
    }
    const FVector2D N = FVector2D(-D.Y, D.X) * (FMath::Max(Thickness, 1.0) * 0.5 / Len);
    const FVector2D Quad[4] = {A + N, B + N, B - N, A - N};
    FillQuad(Target, Quad, InColor, Clip, nullptr);
}

// Works out a text's measures in pixels. The scale is the length the transform gives to a unit
// step along X, and it applies to the font size, the advance and the line height alike.
FSoftwareRenderer::FTextSetup FSoftwareRenderer::TextSetup(const FSlateDrawElement& Element)
{
    FTextSetup Text;
    const FSlateRenderTransform& Transform = Element.GetRenderTransform();
    const double Scale = FVector2D(Transform.TransformVector(FVector2D(1.0, 0.0))).Size();
    const FSlateFontInfo& Font = Element.Font;
    Text.Em = Font.Size * Scale;
    Text.Advance = FSlateFontMeasure::ZE_CharacterAdvance(Font) * Scale;
    Text.LineHeight = FSlateFontMeasure::ZE_LineHeight(Font) * Scale;
    Text.Outline = FMath::Max(FMath::RoundToInt(FMath::Max(Font.OutlineSettings.OutlineSize, 0) * Scale), 0);
    // Moves the text right and down by the outline's width, so the outline's left and top edges
    // start at the element's corner.
    Text.Origin = FVector2D(Transform.TransformPoint(FVector2D(0.0, 0.0))) + FVector2D(Text.Outline, Text.Outline);
    Text.File = &ResolveFontFile(Font);
    Text.PixelSize = FMath::Clamp(FMath::RoundToInt(Text.Em), 1, 512);
    // A wide face (a glyph as wide as its size) would spill out of the metric's cells: shrink it
    // until its widest common letter fits.
    if (const FGlyphMask* Wide = Text.File->IsEmpty() ? nullptr : FGlyphRaster::Get().GetGlyph(*Text.File, TCHAR('M'), Text.PixelSize);
        Wide && Wide->Width > Text.Advance)
    {
        // With a pixel size of 20, an advance of 12 and an M 16 wide, the size drops to 15. The
        // advance stays, so the text keeps its measured width.
        Text.PixelSize = FMath::Clamp(int32(std::floor(Text.PixelSize * Text.Advance / Wide->Width)), 1, 512);
    }
    return Text;
}

// Looks up all that DrawText will need for one text, on a single thread, because it may add to the
// font, metric and outline caches.
void FSoftwareRenderer::PrepareText(const FSlateDrawElement& Element)
{
    FTextSetup& Text = PreparedTexts.Add_GetRef(TextSetup(Element));
    // Marks where this text's run starts in the shared glyph list.
    Text.FirstGlyph = PreparedGlyphs.Num();
    if (Text.File->IsEmpty())
    {
        return;
    }
    FGlyphRaster& Glyphs = FGlyphRaster::Get();
    const FLineMetrics* Metrics = FindLineMetrics(*Text.File, Text.PixelSize);
    if (!Metrics)
    {
        FLineMetrics& Added = LineMetrics.AddDefaulted_GetRef();
        Added.File = *Text.File;
        Added.PixelSize = Text.PixelSize;
        // A failed lookup is stored as well, so a font without metrics is asked for only once per
        // size.
        Added.bValid = Glyphs.GetLineMetrics(*Text.File, Text.PixelSize, Added.Ascender, Added.Descender);
        Metrics = &Added;
    }
    Text.bGlyphs = Metrics->bValid;
    Text.Ascender = Metrics->bValid ? Metrics->Ascender : 0;
    Text.Descender = Metrics->bValid ? Metrics->Descender : 0;
    for (TCHAR Ch : Element.Text)
    {
        const FGlyphMask* Mask = Text.bGlyphs ? Glyphs.GetGlyph(*Text.File, Ch, Text.PixelSize) : nullptr;
        // A grown mask is made once for each glyph mask and outline width, then found again by
        // later texts.
        if (Mask && Text.Outline > 0 && !FindDilated(Mask, Text.Outline))
        {
            Dilated.Add(DilatedKey(Mask, Text.Outline), MakeUnique<FGlyphMask>(DilateMask(*Mask, Text.Outline)));
        }
        // One entry for every character, null ones and line breaks included, because DrawText
        // finds a glyph by its character's position.
        PreparedGlyphs.Add(Mask);
    }
}

const FSoftwareRenderer::FLineMetrics* FSoftwareRenderer::FindLineMetrics(const FString& File, int32 PixelSize) const
{
    return LineMetrics.FindByPredicate([&](const FLineMetrics& Metrics) { return Metrics.PixelSize == PixelSize && Metrics.File == File; });
}

// Packs the mask's address and the radius into one number: address 0x1000 with radius 2 gives
// 0x100002. An entry is right only as long as its mask stays at that address.
uint64 FSoftwareRenderer::DilatedKey(const FGlyphMask* Mask, int32 Radius)
{
    // Addresses fit in 56 bits; a radius is at most a few pixels.
    return (uint64(reinterpret_cast<uintptr_t>(Mask)) << 8) | uint64(Radius & 0xFF);
}

const FGlyphMask* FSoftwareRenderer::FindDilated(const FGlyphMask* Mask, int32 Radius) const
{
    const TUniquePtr<FGlyphMask>* Found = Dilated.Find(DilatedKey(Mask, Radius));
    return Found ? Found->Get() : nullptr;
}

void FSoftwareRenderer::DrawText(const FTarget& Target, const FSlateDrawElement& Element, const FTextSetup& Text, const FClip& Clip)
{
    // Runs on the tiles' threads: it only reads what PrepareText laid out.
    const FSlateFontInfo& Font = Element.Font;
    const double Em = Text.Em;
    const double Advance = Text.Advance;
    const double LineHeight = Text.LineHeight;
    const int32 Outline = Text.Outline;
    const FVector2D Origin = Text.Origin;
    const bool bGlyphs = Text.bGlyphs;
    const int32 Ascender = Text.Ascender;
    const int32 Descender = Text.Descender;
    // The metric's line is taller than the face's: centre the face in it.
    const double BaselineOffset = (LineHeight - double(Ascender + Descender)) * 0.5 + Ascender;

    auto Stamp = [&](const FGlyphMask& Mask, double CellX, double LineTop, const FLinearColor& InColor)
    {
        // Centres the glyph in its fixed-width cell: a mask 6 wide in an advance of 10 starts 2
        // pixels in.
        const int32 X0 = FMath::RoundToInt(CellX + (Advance - Mask.Width) * 0.5);
        const int32 Y0 = FMath::RoundToInt(LineTop + BaselineOffset) - Mask.Top;
        const int32 FromX = FMath::Max(X0, Clip.MinX), ToX = FMath::Min(X0 + Mask.Width, Clip.MaxX);
        const int32 FromY = FMath::Max(Y0, Clip.MinY), ToY = FMath::Min(Y0 + Mask.Height, Clip.MaxY);
        for (int32 Y = FromY; Y < ToY; ++Y)
        {
            for (int32 X = FromX; X < ToX; ++X)
            {
                // Coverage is indexed from the mask's own corner, so a glyph cut by the clip or by
                // a tile still reads the right texels.
                const uint8 Coverage = Mask.Coverage[(Y - Y0) * Mask.Width + (X - X0)];
                if (Coverage)
                {
                    Blend(Target, X, Y, FLinearColor(InColor.R, InColor.G, InColor.B, InColor.A * float(Coverage) / 255.f));
                }
            }
        }
    };
    // Outline first, then the fill over it.
    for (int32 Pass = Outline > 0 ? 0 : 1; Pass < 2; ++Pass)
    {
        const bool bOutline = Pass == 0;
        FLinearColor InColor = bOutline ? Font.OutlineSettings.OutlineColor : Element.Tint;
        if (bOutline)
        {
            // The outline fades together with the text's tint.
            InColor.A *= Element.Tint.A;
        }
        // Both passes start again from the origin and must move the pen in the same way, or the
        // fill would not sit on its outline.
        double PenX = Origin.X;
        double PenY = Origin.Y;
        for (int32 I = 0; I < Element.Text.Len(); ++I)
        {
            const TCHAR Ch = Element.Text[I];
            if (Ch == TCHAR('\n'))
            {
                PenX = Origin.X;
                PenY += LineHeight;
                continue;
            }
            if (Ch == TCHAR('\r'))
            {
                continue;
            }
            // A line outside the clip's rows (another tile's) asks the glyph cache nothing.
            const bool bLineInRows = PenY + LineHeight + Outline > Clip.MinY && PenY - Outline < Clip.MaxY;
            if (bLineInRows && Ch != TCHAR(' ') && Ch != TCHAR('\t'))
            {
                // Null when the face offers no glyph for the character, which leads to the block
                // below.
                const FGlyphMask* Mask = bGlyphs ? PreparedGlyphs[Text.FirstGlyph + I] : nullptr;
                const FGlyphMask* Grown = Mask && bOutline ? FindDilated(Mask, Outline) : nullptr;
                if (Grown)
                {
                    Stamp(*Grown, PenX, PenY, InColor);
                }
                else if (Mask)
                {
                    Stamp(*Mask, PenX, PenY, InColor);
                }
                else
                {
                    // No font file: a block per character keeps the text's place and colour readable.
                    const double Grow = bOutline ? Outline : 0.0;
                    // For an em of 20 the block is 9.6 wide and 15 high; the outline pass draws it
                    // larger by the outline on each side.
                    FillRect(Target, PenX + Em * 0.06 - Grow, PenY + Em * 0.3 - Grow, PenX + Em * 0.54 + Grow, PenY + Em * 1.05 + Grow,
                             InColor, Clip);
                }
            }
            PenX += Advance;
        }
    }
}

// Remembers the file found for each combination of composite font, font object and typeface. Size
// is not part of the key, so all sizes of a face share one entry.
const FString& FSoftwareRenderer::ResolveFontFile(const FSlateFontInfo& Font)
{
    for (const FResolvedFont& Resolved : ResolvedFonts)
    {
        if (Resolved.Composite == Font.CompositeFont && Resolved.Object.Get() == Font.FontObject &&
            Resolved.Typeface == Font.TypefaceFontName)
        {
            return Resolved.File;
        }
    }
    FResolvedFont& Resolved = ResolvedFonts.AddDefaulted_GetRef();
    Resolved.Composite = Font.CompositeFont;
    Resolved.Object = const_cast<UObject*>(Font.FontObject);
    Resolved.Typeface = Font.TypefaceFontName;
    Resolved.File = FGlyphRaster::ResolveFontFile(Font);
    return Resolved.File;
}

// Draws the widgets over what the frame's buffers already hold, preparing on this thread before
// the tiles start.
void FSoftwareRenderer::DrawElements(const FSlateWindowElementList& Elements)
{
    PrepareElements(Elements);
    FTaskPool::Get().ParallelFor(NumTiles(),
                                 [this](int32 Tile)
                                 {
                                     const int32 MinRow = Tile * TileRows;
                                     DrawElementRows(FrameTarget(), MinRow, FMath::Min(MinRow + TileRows, Size.Y));
                                 });
}

// Sorts the elements by layer and prepares their texts in that order. ElementOrder points into the
// caller's list, which must stay alive and unchanged until drawing is over.
void FSoftwareRenderer::PrepareElements(const FSlateWindowElementList& Elements)
{
    ElementOrder.Reset();
    for (const FSlateDrawElement& Element : Elements.ZE_GetElements())
    {
        ElementOrder.Add(&Element);
    }
    // Stable by layer. Painted lists come nearly in layer order, so an insertion sort is about one
    // pass, and unlike a merge sort it needs no buffer.
    for (int32 I = 1; I < ElementOrder.Num(); ++I)
    {
        const FSlateDrawElement* Element = ElementOrder[I];
        int32 J = I;
        // Moves past strictly higher layers only, so elements of one layer keep their painted
        // order: layers 0, 2, 1, 2 become 0, 1, 2, 2 with the first 2 still ahead.
        for (; J > 0 && ElementOrder[J - 1]->Layer > Element->Layer; --J)
        {
            ElementOrder[J] = ElementOrder[J - 1];
        }
        ElementOrder[J] = Element;
    }
    // The font caches fill here, on one thread, so the tiles only read them.
    PreparedTexts.Reset();
    PreparedGlyphs.Reset();
    for (const FSlateDrawElement* Element : ElementOrder)
    {
        if (Element->ElementType == EElementType::ET_Text || Element->ElementType == EElementType::ET_ShapedText)
        {
            PrepareText(*Element);
        }
    }
}

// Draws the sorted elements back to front within one tile's rows. Several tiles run this at once
// over the same lists, so it must not change them.
void FSoftwareRenderer::DrawElementRows(const FTarget& Target, int32 MinRow, int32 EndRow)
{
    int32 NextText = 0;
    for (const FSlateDrawElement* Element : ElementOrder)
    {
        // Counted before any clip test: every tile walks the texts in PrepareElements' order.
        const bool bText = Element->ElementType == EElementType::ET_Text || Element->ElementType == EElementType::ET_ShapedText;
        const int32 TextIndex = bText ? NextText++ : INDEX_NONE;
        FClip Clip{0, 0, Size.X, Size.Y};
        if (Element->ClipRect.IsValid())
        {
            Clip.MinX = ToPixel(std::round(Element->ClipRect.Left), 0, Size.X);
            Clip.MinY = ToPixel(std::round(Element->ClipRect.Top), 0, Size.Y);
            Clip.MaxX = ToPixel(std::round(Element->ClipRect.Right), 0, Size.X);
            Clip.MaxY = ToPixel(std::round(Element->ClipRect.Bottom), 0, Size.Y);
        }
        // Cutting the clip to the tile keeps every write below inside rows that this call owns.
        Clip.MinY = FMath::Max(Clip.MinY, MinRow);
        Clip.MaxY = FMath::Min(Clip.MaxY, EndRow);
        if (Clip.MinX >= Clip.MaxX || Clip.MinY >= Clip.MaxY)
        {
            continue;
        }
        const FSlateRenderTransform& Transform = Element->GetRenderTransform();
        const FVector2D LocalSize = Element->GetLocalSize();
        auto ToPixels = [&Transform](const FVector2D& Local) { return FVector2D(Transform.TransformPoint(Local)); };
        // The transform's stretch along X, used for line thickness, as the points themselves go
        // through the whole transform.
        const double Scale = FVector2D(Transform.TransformVector(FVector2D(1.0, 0.0))).Size();

        switch (Element->ElementType)
        {
        case EElementType::ET_Box:
        case EElementType::ET_Border:
        case EElementType::ET_RoundedBox:
        case EElementType::ET_DebugQuad:
        case EElementType::ET_Gradient:
        {
            if (Element->ElementType != EElementType::ET_Gradient && Element->ElementType != EElementType::ET_DebugQuad &&
                Element->Brush.DrawAs == ESlateBrushDrawType::NoDrawType)
            {
                break;
            }
            FLinearColor Fill = Element->Tint;
            const UTextureRenderTarget2D* Texture = nullptr;
            if (Element->ElementType == EElementType::ET_Gradient)
            {
                // A gradient is drawn as the plain average of its stops, whatever their positions:
                // opaque red and blue give an even (0.5, 0, 0.5).
                FLinearColor Sum(0.f, 0.f, 0.f, 0.f);
                for (const FSlateGradientStop& Stop : Element->GradientStops)
                {
                    Sum = FLinearColor(Sum.R + Stop.Color.R, Sum.G + Stop.Color.G, Sum.B + Stop.Color.B, Sum.A + Stop.Color.A);
                }
                const float N = float(FMath::Max(Element->GradientStops.Num(), 1));
                Fill = FLinearColor(Sum.R / N, Sum.G / N, Sum.B / N, Sum.A / N);
            }
            else if (Element->ElementType != EElementType::ET_DebugQuad)
            {
                const FSurface Surface = SurfaceOfResource(Element->Brush.GetResourceObject());
                // The element's tint, the brush's tint and the resource's colour are multiplied,
                // so white in one of them leaves the others as they are.
                Fill = Mul(Mul(Fill, Element->Brush.TintColor.GetSpecifiedColor()), Surface.Color);
                Texture = Surface.Target;
            }
            FVector2D Corners[4] = {FVector2D(0.0, 0.0), FVector2D(LocalSize.X, 0.0), FVector2D(LocalSize.X, LocalSize.Y),
                                    FVector2D(0.0, LocalSize.Y)};
            // Turns the corners around the pivot in local space, before the element's transform.
            // The angle is in radians, and a quarter turn takes (1, 0) to (0, 1).
            if (Element->Angle != 0.f)
            {
                const FVector2D Pivot(Element->RotationPoint.X, Element->RotationPoint.Y);
                const double C = std::cos(Element->Angle), S = std::sin(Element->Angle);
                for (FVector2D& P : Corners)
                {
                    const FVector2D D = P - Pivot;
                    P = Pivot + FVector2D(D.X * C - D.Y * S, D.X * S + D.Y * C);
                }
            }
            const FVector2D Quad[4] = {ToPixels(Corners[0]), ToPixels(Corners[1]), ToPixels(Corners[2]), ToPixels(Corners[3])};
            FillQuad(Target, Quad, Fill, Clip, Texture);
            break;
        }
        case EElementType::ET_Text:
        case EElementType::ET_ShapedText:
            DrawText(Target, *Element, PreparedTexts[TextIndex], Clip);
            break;
        case EElementType::ET_Line:
            // Each pair of neighbouring points becomes its own segment, so fewer than two points
            // draw nothing.
            for (int32 I = 0; I + 1 < Element->Points.Num(); ++I)
            {
                DrawSegment(Target, ToPixels(FVector2D(Element->Points[I])), ToPixels(FVector2D(Element->Points[I + 1])),
                            Element->Thickness * Scale, Element->Tint, Clip);
            }
            break;
        case EElementType::ET_Spline:
        {
            constexpr int32 Steps = 16;
            const FVector2D P0(Element->SplinePoints[0]), T0(Element->SplinePoints[1]);
            const FVector2D P1(Element->SplinePoints[2]), T1(Element->SplinePoints[3]);
            auto At = [&](double T)
            {
                const double T2 = T * T, T3 = T2 * T;
                // A cubic Hermite curve from two points and their tangents: it starts at P0, ends
                // at P1, and halfway is 0.5 P0 + 0.125 T0 + 0.5 P1 - 0.125 T1.
                return P0 * (2 * T3 - 3 * T2 + 1) + T0 * (T3 - 2 * T2 + T) + P1 * (-2 * T3 + 3 * T2) + T1 * (T3 - T2);
            };
            for (int32 I = 0; I < Steps; ++I)
            {
                DrawSegment(Target, ToPixels(At(double(I) / Steps)), ToPixels(At(double(I + 1) / Steps)), Element->Thickness * Scale,
                            Element->Tint, Clip);
            }
            break;
        }
        case EElementType::ET_CustomVerts:
        {
            const FSurface Surface = SurfaceOfResource(Element->Resource.ZE_GetResourceObject());
            // Takes the indices three at a time and ignores one or two left over at the end.
            for (int32 I = 0; I + 2 < Element->Indices.Num(); I += 3)
            {
                FVector2D P[3];
                FVector2D UV[3];
                FLinearColor C[3];
                bool bValid = true;
                for (int32 K = 0; K < 3; ++K)
                {
                    const int32 Index = int32(Element->Indices[I + K]);
                    // An index outside the vertex list drops its triangle only; the others are
                    // still drawn.
                    if (!Element->Vertices.IsValidIndex(Index))
                    {
                        bValid = false;
                        break;
                    }
                    const FSlateVertex& V = Element->Vertices[Index];
                    // Positions are used as frame pixels and do not go through the element's
                    // transform.
                    P[K] = FVector2D(V.Position.X, V.Position.Y);
                    UV[K] = FVector2D(V.TexCoords[0], V.TexCoords[1]);
                    C[K] = Mul(FLinearColor(V.Color), Surface.Color);
                }
                if (bValid)
                {
                    FillTriangle(Target, P, C, Clip, Surface.Target, &UV);
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

// Converts the renderer's own buffers, so it shows frames drawn there, not those composed straight
// into a window's pixels.
void FSoftwareRenderer::WriteArgb(uint32* Pixels, int32 PitchPixels) const
{
    FTaskPool::Get().ParallelFor(NumTiles(),
                                 [&](int32 Tile)
                                 {
                                     const int32 MinRow = Tile * TileRows;
                                     WriteArgbRows(FrameTarget(), Pixels, PitchPixels, MinRow, FMath::Min(MinRow + TileRows, Size.Y));
                                 });
}

// Converts the rows to sRGB pixels packed as 0xAARRGGBB with full alpha. PitchPixels is the step
// between rows counted in pixels, not bytes.
void FSoftwareRenderer::WriteArgbRows(const FTarget& Target, uint32* Pixels, int32 PitchPixels, int32 MinRow, int32 EndRow) const
{
    // The sRGB curve through a table: a window frame converts a million pixels, and the curve's
    // power is the slow part. 4096 steps keep every 8-bit value reachable.
    static const struct FCurve
    {
        // One entry more than there are steps, so that the value 1 has its own place at the end.
        uint8 Table[SrgbSteps + 1];
    } Curve = []
    {
        FCurve Built;
        for (int32 Step = 0; Step <= SrgbSteps; ++Step)
        {
            Built.Table[Step] = FLinearColor(float(Step) / SrgbSteps, 0.f, 0.f, 1.f).ToFColor(true).R;
        }
        return Built;
    }();
    // Branch-free clamps: this loop runs for every pixel of every window frame.
    [[maybe_unused]] auto Encode = [](float Linear)
    { return uint32(Curve.Table[int32(std::min(std::max(Linear, 0.f), 1.f) * float(SrgbSteps) + 0.5f)]); };
    for (int32 Y = MinRow; Y < EndRow; ++Y)
    {
        const FLinearColor* Row = Target.Color + Target.Index(0, Y);
        uint32* Out = Pixels + int64(Y) * PitchPixels;
#if defined(__SSE2__)
        // A pixel's four channels clamped and scaled at once; only the table reads stay one by one.
        const __m128 Zero = _mm_setzero_ps(), One = _mm_set1_ps(1.f);
        const __m128 Steps = _mm_set1_ps(float(SrgbSteps)), Half = _mm_set1_ps(0.5f);
        auto EncodePixel = [&](const FLinearColor& Linear)
        {
            // Loads four floats starting at R, so it depends on R, G, B and A lying next to each
            // other in memory.
            const __m128 Clamped = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&Linear.R), Zero), One);
            alignas(16) int32 Step[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(Step), _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(Clamped, Steps), Half)));
            return 0xFF000000u | (uint32(Curve.Table[Step[0]]) << 16) | (uint32(Curve.Table[Step[1]]) << 8) | uint32(Curve.Table[Step[2]]);
        };
        // Four pixels at a time go straight to memory: the window's pixels are not read back, so
        // they need not be fetched into the cache first.
        int32 X = 0;
        // Streaming needs an address on a 16-byte boundary, so up to three pixels are written
        // singly first. This is done anew for each row, since the pitch may shift the alignment.
        for (; X < Size.X && (reinterpret_cast<uintptr_t>(Out + X) & 15) != 0; ++X)
        {
            Out[X] = EncodePixel(Row[X]);
        }
        for (; X + 4 <= Size.X; X += 4)
        {
            const __m128i Four = _mm_setr_epi32(int32(EncodePixel(Row[X])), int32(EncodePixel(Row[X + 1])), int32(EncodePixel(Row[X + 2])),
                                                int32(EncodePixel(Row[X + 3])));
            _mm_stream_si128(reinterpret_cast<__m128i*>(Out + X), Four);
        }
        // The one to three pixels that no longer fill a group of four.
        for (; X < Size.X; ++X)
        {
            Out[X] = EncodePixel(Row[X]);
        }
#else
        for (int32 X = 0; X < Size.X; ++X)
        {
            Out[X] = 0xFF000000u | (Encode(Row[X].R) << 16) | (Encode(Row[X].G) << 8) | Encode(Row[X].B);
        }
#endif
    }
#if defined(__SSE2__)
    // Streamed stores are weakly ordered: finish them before the pool hands the rows on.
    _mm_sfence();
#endif
}

// Packs the frame's buffers into the four bytes per pixel that the PNG writer expects. Alpha is
// always 255, so a saved frame is opaque.
FPngImage FSoftwareRenderer::ToImage() const
{
    FPngImage Image;
    Image.Width = Size.X;
    Image.Height = Size.Y;
    Image.Rgba.SetNumUninitialized(Size.X * Size.Y * 4);
    for (int32 I = 0; I < Color.Num(); ++I)
    {
        const FColor C = FLinearColor(Color[I].R, Color[I].G, Color[I].B, 1.f).ToFColor(true);
        Image.Rgba[I * 4 + 0] = C.R;
        Image.Rgba[I * 4 + 1] = C.G;
        Image.Rgba[I * 4 + 2] = C.B;
        Image.Rgba[I * 4 + 3] = 255;
    }
    return Image;
}
} // namespace ZE
