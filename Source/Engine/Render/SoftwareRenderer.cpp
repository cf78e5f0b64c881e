#include "Render/SoftwareRenderer.h"

#include "Core/MathUtility.h"
#include "GameFramework/Actor.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/PlayerCameraManager.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/MaterialInterface.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"
#include "Render/Texture.h"
#include "Render/TextureRenderTarget2D.h"
#include "UI/DrawElements.h"
#include "UI/SlateApplication.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZE
{
namespace
{
constexpr double NearPlane = 1.0;
constexpr float Ambient = 0.35f;
constexpr float Diffuse = 0.65f;
const FVector LightDirection = FVector(0.35, 0.25, 0.9).GetSafeNormal();

struct FUnitTriangle
{
    FVector P[3];
};

// Shapes span -0.5..0.5 on each axis (a plane lies at Z = 0), scaled by the descriptor's size.
void AddQuad(TArray<FUnitTriangle>& Out, const FVector& A, const FVector& B, const FVector& C, const FVector& D)
{
    Out.Add({{A, B, C}});
    Out.Add({{A, C, D}});
}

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
        for (int32 J = 0; J < Rings; ++J)
        {
            for (int32 I = 0; I < Segments; ++I)
            {
                AddQuad(Out, At(I, J), At(I + 1, J), At(I + 1, J + 1), At(I, J + 1));
            }
        }
        break;
    }
    case EMeshShape::Cylinder:
        for (int32 I = 0; I < Segments; ++I)
        {
            AddQuad(Out, Ring(I, 0.5, -0.5), Ring(I + 1, 0.5, -0.5), Ring(I + 1, 0.5, 0.5), Ring(I, 0.5, 0.5));
            Out.Add({{FVector(0, 0, 0.5), Ring(I, 0.5, 0.5), Ring(I + 1, 0.5, 0.5)}});
            Out.Add({{FVector(0, 0, -0.5), Ring(I + 1, 0.5, -0.5), Ring(I, 0.5, -0.5)}});
        }
        break;
    case EMeshShape::Cone:
        for (int32 I = 0; I < Segments; ++I)
        {
            Out.Add({{FVector(0, 0, 0.5), Ring(I, 0.5, -0.5), Ring(I + 1, 0.5, -0.5)}});
            Out.Add({{FVector(0, 0, -0.5), Ring(I + 1, 0.5, -0.5), Ring(I, 0.5, -0.5)}});
        }
        break;
    case EMeshShape::Plane:
        AddQuad(Out, FVector(-0.5, -0.5, 0), FVector(0.5, -0.5, 0), FVector(0.5, 0.5, 0), FVector(-0.5, 0.5, 0));
        break;
    }
    return Out;
}

const TArray<FUnitTriangle>& ShapeTriangles(EMeshShape Shape)
{
    static const TArray<FUnitTriangle> Shapes[] = {BuildShape(EMeshShape::Box), BuildShape(EMeshShape::Sphere),
                                                   BuildShape(EMeshShape::Cylinder), BuildShape(EMeshShape::Cone),
                                                   BuildShape(EMeshShape::Plane)};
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

// Custom data of an instance: the first float flashes toward white, the second makes it glow.
FLinearColor InstanceTint(const UInstancedStaticMeshComponent& Component, int32 Instance)
{
    FLinearColor Tint = FLinearColor::White;
    const int32 N = Component.NumCustomDataFloats;
    if (N <= 0 || !Component.PerInstanceSMCustomData.IsValidIndex(Instance * N + N - 1))
    {
        return Tint;
    }
    const float* Data = &Component.PerInstanceSMCustomData[Instance * N];
    Tint.A = FMath::Clamp(Data[0], 0.f, 1.f); // flash amount, read by DrawMesh
    if (N > 1)
    {
        const float Glow = 1.f + FMath::Max(Data[1], 0.f);
        Tint.R = Tint.G = Tint.B = Glow;
    }
    return Tint;
}

// Projected points near the camera can be far off screen: clamp before converting.
int32 ToPixel(double V, int32 Lo, int32 Hi)
{
    return int32(FMath::Clamp(V, double(Lo), double(Hi)));
}

FLinearColor ToLinear(const FColor& C)
{
    return FLinearColor(C);
}
} // namespace

FSoftwareRenderer::FSoftwareRenderer(FIntPoint InSize) : Size(FMath::Max(InSize.X, 1), FMath::Max(InSize.Y, 1))
{
    Color.SetNumUninitialized(Size.X * Size.Y);
    InvDepth.SetNumUninitialized(Size.X * Size.Y);
    Clear(BackgroundColor);
}

FPngImage FSoftwareRenderer::RenderFrame(const UWorld* World, FIntPoint Size, bool bShowUI)
{
    FSoftwareRenderer Renderer(Size);
    if (World)
    {
        Renderer.DrawWorld(*World);
    }
    if (bShowUI && FSlateApplication::IsInitialized())
    {
        Renderer.DrawElements(FSlateApplication::Get().ZE_GetLastFrameElements());
    }
    return Renderer.ToImage();
}

void FSoftwareRenderer::Clear(const FLinearColor& InColor)
{
    for (FLinearColor& C : Color)
    {
        C = InColor;
    }
    for (float& D : InvDepth)
    {
        D = 0.f;
    }
}

bool FSoftwareRenderer::DrawWorld(const UWorld& World)
{
    FMinimalViewInfo View;
    if (!APlayerCameraManager::ZE_GetViewportView(&World, View))
    {
        return false;
    }
    DrawScene(World, View);
    return true;
}

void FSoftwareRenderer::SetView(const FMinimalViewInfo& View)
{
    Setup.View = View;
    const double HalfFov = FMath::DegreesToRadians(FMath::Clamp(double(View.FOV), 1.0, 170.0)) * 0.5;
    Setup.Focal = (Size.X * 0.5) / std::tan(HalfFov);
}

void FSoftwareRenderer::DrawScene(const UWorld& World, const FMinimalViewInfo& View)
{
    SetView(View);
    for (TActorIterator<AActor> It(const_cast<UWorld*>(&World)); It; ++It)
    {
        if (It->IsHidden())
        {
            continue;
        }
        TArray<UPrimitiveComponent*> Primitives;
        It->GetComponents(Primitives);
        for (UPrimitiveComponent* Primitive : Primitives)
        {
            if (!Primitive->IsRegistered() || !Primitive->ZE_IsVisibleInMainView())
            {
                continue;
            }
            if (const UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Primitive))
            {
                DrawMeshComponent(*Mesh);
            }
            else if (const UNiagaraComponent* Effect = Cast<UNiagaraComponent>(Primitive))
            {
                DrawEffect(*Effect);
            }
        }
    }
}

void FSoftwareRenderer::DrawMeshComponent(const UStaticMeshComponent& Component)
{
    const UStaticMesh* Mesh = Component.GetStaticMesh();
    if (!Mesh)
    {
        return;
    }
    FLinearColor Base = Mesh->Color;
    if (const UMaterialInterface* Material = Component.GetMaterial(0))
    {
        Base = Mul(Base, Material->ZE_GetBaseColor());
    }
    if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(&Component))
    {
        for (int32 I = 0; I < Instanced->PerInstanceSMData.Num(); ++I)
        {
            const FLinearColor Tint = InstanceTint(*Instanced, I);
            FLinearColor Shade = Mul(Base, FLinearColor(Tint.R, Tint.G, Tint.B, 1.f));
            Shade = Lerp(Shade, FLinearColor::White, Tint.A);
            DrawMesh(*Mesh, Instanced->PerInstanceSMData[I].Transform, Component.GetComponentTransform(), Shade);
        }
        return;
    }
    DrawMesh(*Mesh, FTransform::Identity, Component.GetComponentTransform(), Base);
}

void FSoftwareRenderer::DrawMesh(const UStaticMesh& Mesh, const FTransform& Local, const FTransform& Component, const FLinearColor& Tint)
{
    for (const FUnitTriangle& T : ShapeTriangles(Mesh.Shape))
    {
        FVector W[3];
        for (int32 I = 0; I < 3; ++I)
        {
            W[I] = Component.TransformPosition(Local.TransformPosition(T.P[I] * Mesh.Size));
        }
        DrawWorldTriangle(W[0], W[1], W[2], Tint);
    }
}

void FSoftwareRenderer::DrawEffect(const UNiagaraComponent& Component)
{
    const UNiagaraSystem* System = Component.GetAsset();
    if (!System || !Component.IsActive())
    {
        return;
    }
    const FVector Origin = Component.GetComponentLocation();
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
        DrawSprite(Origin + Offset, Radius * 0.5, System->Color);
    }
}

bool FSoftwareRenderer::Project(const FVector& World, FVector& OutScreen) const
{
    const FVector V = Setup.View.Rotation.UnrotateVector(World - Setup.View.Location);
    if (V.X < NearPlane)
    {
        return false;
    }
    OutScreen = FVector(Size.X * 0.5 + V.Y * Setup.Focal / V.X, Size.Y * 0.5 - V.Z * Setup.Focal / V.X, 1.0 / V.X);
    return true;
}

void FSoftwareRenderer::DrawWorldTriangle(const FVector& A, const FVector& B, const FVector& C, const FLinearColor& Base)
{
    FVector Normal = FVector::CrossProduct(B - A, C - A);
    if (Normal.SizeSquared() <= 1e-12)
    {
        return;
    }
    Normal = Normal.GetSafeNormal();
    // Two-sided: light the side that faces the camera.
    if (FVector::DotProduct(Normal, Setup.View.Location - A) < 0.0)
    {
        Normal = -Normal;
    }
    const float Light = Ambient + Diffuse * float(FMath::Max(0.0, FVector::DotProduct(Normal, LightDirection)));
    const FLinearColor Lit(Base.R * Light, Base.G * Light, Base.B * Light, 1.f);

    // Clip against the near plane in view space, then fan the polygon.
    const FVector In[3] = {Setup.View.Rotation.UnrotateVector(A - Setup.View.Location),
                           Setup.View.Rotation.UnrotateVector(B - Setup.View.Location),
                           Setup.View.Rotation.UnrotateVector(C - Setup.View.Location)};
    FVector Poly[4];
    int32 Num = 0;
    for (int32 I = 0; I < 3; ++I)
    {
        const FVector& P = In[I];
        const FVector& Q = In[(I + 1) % 3];
        const bool bPIn = P.X >= NearPlane;
        const bool bQIn = Q.X >= NearPlane;
        if (bPIn)
        {
            Poly[Num++] = P;
        }
        if (bPIn != bQIn)
        {
            const double T = (NearPlane - P.X) / (Q.X - P.X);
            Poly[Num++] = P + (Q - P) * T;
        }
    }
    if (Num < 3)
    {
        return;
    }
    FVector Screen[4];
    for (int32 I = 0; I < Num; ++I)
    {
        const FVector& V = Poly[I];
        Screen[I] = FVector(Size.X * 0.5 + V.Y * Setup.Focal / V.X, Size.Y * 0.5 - V.Z * Setup.Focal / V.X, 1.0 / V.X);
    }
    for (int32 I = 1; I + 1 < Num; ++I)
    {
        const FVector Tri[3] = {Screen[0], Screen[I], Screen[I + 1]};
        RasterDepthTriangle(Tri, Lit);
    }
}

void FSoftwareRenderer::RasterDepthTriangle(const FVector (&P)[3], const FLinearColor& InColor)
{
    const double Area = (P[1].X - P[0].X) * (P[2].Y - P[0].Y) - (P[2].X - P[0].X) * (P[1].Y - P[0].Y);
    if (std::abs(Area) < 1e-12)
    {
        return;
    }
    const int32 MinX = ToPixel(std::floor(std::min({P[0].X, P[1].X, P[2].X})), 0, Size.X + Size.Y);
    const int32 MaxX = ToPixel(std::ceil(std::max({P[0].X, P[1].X, P[2].X})), -1, Size.X - 1);
    const int32 MinY = ToPixel(std::floor(std::min({P[0].Y, P[1].Y, P[2].Y})), 0, Size.X + Size.Y);
    const int32 MaxY = ToPixel(std::ceil(std::max({P[0].Y, P[1].Y, P[2].Y})), -1, Size.Y - 1);
    for (int32 Y = MinY; Y <= MaxY; ++Y)
    {
        const double Py = Y + 0.5;
        for (int32 X = MinX; X <= MaxX; ++X)
        {
            const double Px = X + 0.5;
            const double W0 = ((P[1].X - Px) * (P[2].Y - Py) - (P[2].X - Px) * (P[1].Y - Py)) / Area;
            const double W1 = ((P[2].X - Px) * (P[0].Y - Py) - (P[0].X - Px) * (P[2].Y - Py)) / Area;
            const double W2 = 1.0 - W0 - W1;
            if (W0 < 0.0 || W1 < 0.0 || W2 < 0.0)
            {
                continue;
            }
            const float Depth = float(W0 * P[0].Z + W1 * P[1].Z + W2 * P[2].Z);
            float& Stored = InvDepth[Y * Size.X + X];
            if (Depth > Stored)
            {
                Stored = Depth;
                Color[Y * Size.X + X] = InColor;
            }
        }
    }
}

void FSoftwareRenderer::DrawSprite(const FVector& World, double Radius, const FLinearColor& InColor)
{
    FVector Screen;
    if (!Project(World, Screen))
    {
        return;
    }
    const double R = FMath::Max(Radius * Setup.Focal * Screen.Z, 0.75);
    const int32 MinX = ToPixel(std::floor(Screen.X - R), 0, Size.X + Size.Y);
    const int32 MaxX = ToPixel(std::ceil(Screen.X + R), -1, Size.X - 1);
    const int32 MinY = ToPixel(std::floor(Screen.Y - R), 0, Size.X + Size.Y);
    const int32 MaxY = ToPixel(std::ceil(Screen.Y + R), -1, Size.Y - 1);
    const FLinearColor Opaque(InColor.R, InColor.G, InColor.B, 1.f);
    for (int32 Y = MinY; Y <= MaxY; ++Y)
    {
        for (int32 X = MinX; X <= MaxX; ++X)
        {
            const double Dx = X + 0.5 - Screen.X;
            const double Dy = Y + 0.5 - Screen.Y;
            float& Stored = InvDepth[Y * Size.X + X];
            if (Dx * Dx + Dy * Dy <= R * R && float(Screen.Z) > Stored)
            {
                Stored = float(Screen.Z);
                Color[Y * Size.X + X] = Opaque;
            }
        }
    }
}

// ---- UI ----

void FSoftwareRenderer::Blend(int32 X, int32 Y, const FLinearColor& Src)
{
    FLinearColor& Dst = Color[Y * Size.X + X];
    const float A = FMath::Clamp(Src.A, 0.f, 1.f);
    Dst = FLinearColor(Src.R * A + Dst.R * (1.f - A), Src.G * A + Dst.G * (1.f - A), Src.B * A + Dst.B * (1.f - A), 1.f);
}

void FSoftwareRenderer::FillTriangle(const FVector2D (&P)[3], const FLinearColor (&C)[3], const FClip& Clip)
{
    const double Area = (P[1].X - P[0].X) * (P[2].Y - P[0].Y) - (P[2].X - P[0].X) * (P[1].Y - P[0].Y);
    if (std::abs(Area) < 1e-12)
    {
        return;
    }
    const int32 MinX = ToPixel(std::floor(std::min({P[0].X, P[1].X, P[2].X})), Clip.MinX, Size.X + Size.Y);
    const int32 MaxX = ToPixel(std::ceil(std::max({P[0].X, P[1].X, P[2].X})), -1, Clip.MaxX - 1);
    const int32 MinY = ToPixel(std::floor(std::min({P[0].Y, P[1].Y, P[2].Y})), Clip.MinY, Size.X + Size.Y);
    const int32 MaxY = ToPixel(std::ceil(std::max({P[0].Y, P[1].Y, P[2].Y})), -1, Clip.MaxY - 1);
    for (int32 Y = MinY; Y <= MaxY; ++Y)
    {
        const double Py = Y + 0.5;
        for (int32 X = MinX; X <= MaxX; ++X)
        {
            const double Px = X + 0.5;
            const double W0 = ((P[1].X - Px) * (P[2].Y - Py) - (P[2].X - Px) * (P[1].Y - Py)) / Area;
            const double W1 = ((P[2].X - Px) * (P[0].Y - Py) - (P[0].X - Px) * (P[2].Y - Py)) / Area;
            const double W2 = 1.0 - W0 - W1;
            // Top-left-ish fill: a pixel centre on a shared edge goes to one triangle only.
            if (W0 < 0.0 || W1 < 0.0 || W2 <= 0.0)
            {
                continue;
            }
            const float A = float(W0), B = float(W1), D = float(W2);
            Blend(X, Y,
                  FLinearColor(C[0].R * A + C[1].R * B + C[2].R * D, C[0].G * A + C[1].G * B + C[2].G * D,
                               C[0].B * A + C[1].B * B + C[2].B * D, C[0].A * A + C[1].A * B + C[2].A * D));
        }
    }
}

void FSoftwareRenderer::FillQuad(const FVector2D (&P)[4], const FLinearColor& InColor, const FClip& Clip)
{
    const FLinearColor C[3] = {InColor, InColor, InColor};
    const FVector2D T0[3] = {P[0], P[1], P[2]};
    const FVector2D T1[3] = {P[0], P[2], P[3]};
    FillTriangle(T0, C, Clip);
    FillTriangle(T1, C, Clip);
}

void FSoftwareRenderer::FillRect(double X0, double Y0, double X1, double Y1, const FLinearColor& InColor, const FClip& Clip)
{
    const int32 MinX = ToPixel(std::round(X0), Clip.MinX, Size.X + Size.Y);
    const int32 MaxX = ToPixel(std::round(X1), -1, Clip.MaxX);
    const int32 MinY = ToPixel(std::round(Y0), Clip.MinY, Size.X + Size.Y);
    const int32 MaxY = ToPixel(std::round(Y1), -1, Clip.MaxY);
    for (int32 Y = MinY; Y < MaxY; ++Y)
    {
        for (int32 X = MinX; X < MaxX; ++X)
        {
            Blend(X, Y, InColor);
        }
    }
}

void FSoftwareRenderer::FillTextured(const FVector2D& TopLeft, const FVector2D& BottomRight, const UTextureRenderTarget2D& Target,
                                     const FLinearColor& Tint, const FClip& Clip)
{
    const double W = BottomRight.X - TopLeft.X;
    const double H = BottomRight.Y - TopLeft.Y;
    if (W <= 0.0 || H <= 0.0)
    {
        return;
    }
    const bool bSingleChannel = Target.ZE_GetNumChannels() == 1;
    const int32 MinX = ToPixel(std::round(TopLeft.X), Clip.MinX, Size.X + Size.Y);
    const int32 MaxX = ToPixel(std::round(BottomRight.X), -1, Clip.MaxX);
    const int32 MinY = ToPixel(std::round(TopLeft.Y), Clip.MinY, Size.X + Size.Y);
    const int32 MaxY = ToPixel(std::round(BottomRight.Y), -1, Clip.MaxY);
    for (int32 Y = MinY; Y < MaxY; ++Y)
    {
        const int32 Ty = FMath::Clamp(int32((Y + 0.5 - TopLeft.Y) / H * Target.SizeY), 0, Target.SizeY - 1);
        for (int32 X = MinX; X < MaxX; ++X)
        {
            const int32 Tx = FMath::Clamp(int32((X + 0.5 - TopLeft.X) / W * Target.SizeX), 0, Target.SizeX - 1);
            FLinearColor Texel = Target.ZE_ReadPixel(Tx, Ty);
            if (bSingleChannel)
            {
                // A one-channel target (a mask) shows as grey.
                Texel = FLinearColor(Texel.R, Texel.R, Texel.R, 1.f);
            }
            Blend(X, Y, Mul(Texel, Tint));
        }
    }
}

void FSoftwareRenderer::DrawSegment(const FVector2D& A, const FVector2D& B, double Thickness, const FLinearColor& InColor,
                                    const FClip& Clip)
{
    const FVector2D D = B - A;
    const double Len = D.Size();
    if (Len <= 1e-9)
    {
        return;
    }
    const FVector2D N = FVector2D(-D.Y, D.X) * (FMath::Max(Thickness, 1.0) * 0.5 / Len);
    const FVector2D Quad[4] = {A + N, B + N, B - N, A - N};
    FillQuad(Quad, InColor, Clip);
}

void FSoftwareRenderer::DrawElements(const FSlateWindowElementList& Elements)
{
    std::vector<const FSlateDrawElement*> Order;
    for (const FSlateDrawElement& Element : Elements.ZE_GetElements())
    {
        Order.push_back(&Element);
    }
    std::stable_sort(Order.begin(), Order.end(),
                     [](const FSlateDrawElement* A, const FSlateDrawElement* B) { return A->Layer < B->Layer; });

    for (const FSlateDrawElement* Element : Order)
    {
        FClip Clip{0, 0, Size.X, Size.Y};
        if (Element->ClipRect.IsValid())
        {
            Clip.MinX = ToPixel(std::round(Element->ClipRect.Left), Clip.MinX, Size.X + Size.Y);
            Clip.MinY = ToPixel(std::round(Element->ClipRect.Top), Clip.MinY, Size.X + Size.Y);
            Clip.MaxX = ToPixel(std::round(Element->ClipRect.Right), -1, Clip.MaxX);
            Clip.MaxY = ToPixel(std::round(Element->ClipRect.Bottom), -1, Clip.MaxY);
        }
        if (Clip.MinX >= Clip.MaxX || Clip.MinY >= Clip.MaxY)
        {
            continue;
        }
        const FSlateRenderTransform& Transform = Element->GetRenderTransform();
        const FVector2D LocalSize = Element->GetLocalSize();
        auto ToPixels = [&Transform](const FVector2D& Local) { return FVector2D(Transform.TransformPoint(Local)); };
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
            if (Element->ElementType == EElementType::ET_Gradient)
            {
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
                Fill = Mul(Fill, Element->Brush.TintColor.GetSpecifiedColor());
                if (const UTexture2D* Texture = Cast<UTexture2D>(Element->Brush.GetResourceObject()))
                {
                    Fill = Mul(Fill, Texture->Color);
                }
            }
            FVector2D Corners[4] = {FVector2D(0.0, 0.0), FVector2D(LocalSize.X, 0.0), FVector2D(LocalSize.X, LocalSize.Y),
                                    FVector2D(0.0, LocalSize.Y)};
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
            const UTextureRenderTarget2D* Target = Cast<UTextureRenderTarget2D>(Element->Brush.GetResourceObject());
            if (Target && Target->ZE_HasBuffer() && Element->Angle == 0.f)
            {
                FillTextured(Quad[0], Quad[2], *Target, Fill, Clip);
                break;
            }
            FillQuad(Quad, Fill, Clip);
            break;
        }
        case EElementType::ET_Text:
        case EElementType::ET_ShapedText:
        {
            // No glyph rasterisation: each visible character is a block in the text's colour.
            const double Em = Element->Font.Size * Scale;
            const FVector2D Origin = ToPixels(FVector2D(0.0, 0.0));
            double PenX = Origin.X;
            double PenY = Origin.Y;
            for (int32 I = 0; I < Element->Text.Len(); ++I)
            {
                const TCHAR Ch = Element->Text[I];
                if (Ch == TCHAR('\n'))
                {
                    PenX = Origin.X;
                    PenY += Em * 1.25;
                    continue;
                }
                if (Ch != TCHAR(' ') && Ch != TCHAR('\t'))
                {
                    FillRect(PenX + Em * 0.06, PenY + Em * 0.3, PenX + Em * 0.54, PenY + Em * 1.05, Element->Tint, Clip);
                }
                PenX += Em * 0.6;
            }
            break;
        }
        case EElementType::ET_Line:
            for (int32 I = 0; I + 1 < Element->Points.Num(); ++I)
            {
                DrawSegment(ToPixels(FVector2D(Element->Points[I])), ToPixels(FVector2D(Element->Points[I + 1])),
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
                return P0 * (2 * T3 - 3 * T2 + 1) + T0 * (T3 - 2 * T2 + T) + P1 * (-2 * T3 + 3 * T2) + T1 * (T3 - T2);
            };
            for (int32 I = 0; I < Steps; ++I)
            {
                DrawSegment(ToPixels(At(double(I) / Steps)), ToPixels(At(double(I + 1) / Steps)), Element->Thickness * Scale, Element->Tint,
                            Clip);
            }
            break;
        }
        case EElementType::ET_CustomVerts:
            for (int32 I = 0; I + 2 < Element->Indices.Num(); I += 3)
            {
                FVector2D P[3];
                FLinearColor C[3];
                bool bValid = true;
                for (int32 K = 0; K < 3; ++K)
                {
                    const int32 Index = int32(Element->Indices[I + K]);
                    if (!Element->Vertices.IsValidIndex(Index))
                    {
                        bValid = false;
                        break;
                    }
                    const FSlateVertex& V = Element->Vertices[Index];
                    P[K] = FVector2D(V.Position.X, V.Position.Y);
                    C[K] = ToLinear(V.Color);
                }
                if (bValid)
                {
                    FillTriangle(P, C, Clip);
                }
            }
            break;
        default:
            break;
        }
    }
}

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
