/*
 * Records footsteps and other stamps as times drawn into one map per surface. A stamp starts as a
 * world point, is converted to map coordinates for every surface it touches, and waits in a shared
 * queue until the tick draws it. Queued stamps refer to surfaces by index, which holds because
 * surfaces are only appended until the world shuts down. Each tick first passes the clock to the
 * materials, then queues the player's prints, then draws the queue.
 */
#include "Cube/GroundTrailSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Core/App.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PrimitiveComponent.h"
#include "GameFramework/World.h"
#include "Render/Canvas.h"
#include "Render/KismetRenderingLibrary.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/TextureRenderTarget2D.h"

ZE_BEGIN_REFLECT_STRUCT(FTrailSurface)
ZE_PROPERTY(surface)
ZE_PROPERTY(material)
ZE_PROPERTY(target)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UGroundTrailSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(surfaces)
ZE_PROPERTY(stampMaterial)
ZE_END_REFLECT()

namespace
{
// A texel's value before any stamp: long ago, so the cover stands everywhere.
constexpr float NeverStamped = -100000.f;
// Keeps a zero or negative recover time from reaching the material.
constexpr float MinRecoverTime = 0.1f;
// Stamps are taken from a little under the cover to well over it (a jump, a hovering hero).
constexpr double StampBelow = -60.0;
// Both heights are measured along the surface's own Z axis, not the world's.
constexpr double StampAbove = 150.0;
// Footprints: spaced at this fraction of their radius, refreshed this often when standing, at
// most this many per tick, and one print alone after a move of this many radii.
constexpr float FootprintSpacing = 0.35f;
constexpr float StandingRefresh = 0.3f;
constexpr int32 MaxFootprintsPerTick = 16;
constexpr float JumpRadii = 6.f;
// Stands in for the half height when the character has no capsule.
constexpr float NoCapsuleHalfHeight = 90.f;

const FName HalfSizeParameter(TEXT("HalfSize"));
const FName RecoverTimeParameter(TEXT("RecoverTime"));
const FName TrailNowParameter(TEXT("TrailNow"));
const FName TrailMapParameter(TEXT("TrailMap"));
const FName StampTimeParameter(TEXT("StampTime"));

FVector ToSurface(const UPrimitiveComponent& component, const FVector& worldPoint)
{
    return component.GetComponentTransform().InverseTransformPosition(worldPoint);
}
} // namespace

UGroundTrailSubsystem::UGroundTrailSubsystem() = default;

bool UGroundTrailSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

void UGroundTrailSubsystem::Deinitialize()
{
    surfaces.Empty();
    pendingStamps.Empty();
    stampMaterial = nullptr;
    Super::Deinitialize();
}

// ---------------------------------------------------------------------------------------------
// Surfaces and stamps

void UGroundTrailSubsystem::RegisterSurface(UPrimitiveComponent* component, UMaterialInstanceDynamic* dynamicMaterial, float inHalfSize,
                                            float recoverTime, float inTrampleRadius)
{
    if (!component || !dynamicMaterial)
    {
        return;
    }
    FTrailSurface& Surface = surfaces.AddDefaulted_GetRef();
    Surface.surface = component;
    Surface.material = dynamicMaterial;
    // At least 1, so the side that QueueStamp divides by is never below 2.
    Surface.halfSize = FMath::Max(inHalfSize, 1.f);
    Surface.trampleRadius = inTrampleRadius;
    dynamicMaterial->SetScalarParameterValue(HalfSizeParameter, Surface.halfSize);
    dynamicMaterial->SetScalarParameterValue(RecoverTimeParameter, FMath::Max(recoverTime, MinRecoverTime));
    // Set here as well as in Tick, so the material has the current time before the next tick.
    dynamicMaterial->SetScalarParameterValue(TrailNowParameter, GetWorld() ? float(GetWorld()->GetTimeSeconds()) : 0.f);
    if (FApp::CanEverRender())
    {
        Surface.target = CreateMap();
        dynamicMaterial->SetTextureParameterValue(TrailMapParameter, Surface.target);
    }
}

UTextureRenderTarget2D* UGroundTrailSubsystem::CreateMap()
{
    UTextureRenderTarget2D* Map = NewObject<UTextureRenderTarget2D>(this);
    // One float channel holds a time in seconds as it is, including negative values and those
    // above 1.
    Map->RenderTargetFormat = RTF_R32f;
    Map->ClearColor = FLinearColor(NeverStamped, NeverStamped, NeverStamped, 1.f);
    // Clamping keeps a trail at one edge from showing up at the opposite edge.
    Map->AddressX = TA_Clamp;
    Map->AddressY = TA_Clamp;
    // Blending neighbours would invent times: halfway between -100000 and 20 lies -49990, which is
    // neither stamped nor unstamped.
    Map->Filter = TF_Nearest;
    // The texels are times, not colours, so no gamma curve may change them.
    Map->bForceLinearGamma = true;
    Map->TargetGamma = 1.f;
    Map->bAutoGenerateMips = false;
    // Sizes and clears it once.
    Map->InitAutoFormat(MapSize, MapSize);
    return Map;
}

void UGroundTrailSubsystem::Stamp(FVector worldPoint, float radius)
{
    // Nothing is drawn yet; the disc reaches the maps at the next FlushStamps.
    QueueStamp(worldPoint, radius);
}

void UGroundTrailSubsystem::QueueStamp(FVector worldPoint, float radius)
{
    for (int32 Index = 0; Index < surfaces.Num(); ++Index)
    {
        const FTrailSurface& Surface = surfaces[Index];
        const UPrimitiveComponent* Component = Surface.surface.Get();
        // A surface whose component is gone keeps its entry, so the indices of the others stay
        // right.
        if (!Component || !Surface.target)
        {
            continue;
        }
        const FVector Local = ToSurface(*Component, worldPoint);
        // The disc may reach in from just outside the square.
        const double Reach = double(Surface.halfSize) + radius;
        // With a half size of 4000 and a radius of 100 the reach is 4100, so a point at X 4050
        // still counts.
        if (FMath::Abs(Local.X) > Reach || FMath::Abs(Local.Y) > Reach || Local.Z < StampBelow || Local.Z > StampAbove)
        {
            continue;
        }
        const double Side = 2.0 * Surface.halfSize;
        FTrailStamp& Queued = pendingStamps.AddDefaulted_GetRef();
        Queued.surfaceIndex = Index;
        // Moves the local origin to the middle of the map. For a half size of 4000, X 2000 gives
        // 2000 / 8000 + 0.5 = 0.75; a point just outside the square lands slightly below 0 or
        // above 1.
        Queued.uv = FVector2D(Local.X / Side + 0.5, Local.Y / Side + 0.5);
        Queued.radiusUV = float(radius / Side);
    }
}

// ---------------------------------------------------------------------------------------------
// Tick

void UGroundTrailSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    if (surfaces.IsEmpty() || !GetWorld())
    {
        return;
    }
    const float Now = float(GetWorld()->GetTimeSeconds());
    for (const FTrailSurface& Surface : surfaces)
    {
        if (Surface.surface.IsValid() && Surface.material)
        {
            Surface.material->SetScalarParameterValue(TrailNowParameter, Now);
        }
    }
    UpdatePlayerTrail(Now);
    // Flushing last draws this tick's footprints at once, with the same time the materials were
    // just given.
    FlushStamps(Now);
}

float UGroundTrailSubsystem::FootprintRadiusAt(const FVector& foot) const
{
    for (const FTrailSurface& Surface : surfaces)
    {
        const UPrimitiveComponent* Component = Surface.surface.Get();
        if (!Component)
        {
            continue;
        }
        const FVector Local = ToSurface(*Component, foot);
        // Unlike QueueStamp, the foot itself must be over the square, as no radius is known yet.
        if (FMath::Abs(Local.X) <= Surface.halfSize && FMath::Abs(Local.Y) <= Surface.halfSize && Local.Z > StampBelow &&
            Local.Z < StampAbove)
        {
            return Surface.trampleRadius;
        }
    }
    // Over no surface, as in a high jump, the first surface's radius still gives the print spacing
    // a usable value.
    return surfaces.IsEmpty() ? 0.f : surfaces[0].trampleRadius;
}

void UGroundTrailSubsystem::UpdatePlayerTrail(float now)
{
    const ACharacter* Character = UGameplayStatics::GetPlayerCharacter(this, 0);
    if (!Character)
    {
        return;
    }
    const USceneComponent* Root = Character->GetRootComponent();
    const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    const double HalfHeight =
        Capsule ? double(Capsule->GetUnscaledCapsuleHalfHeight()) * Capsule->GetComponentTransform().GetScale3D().Z : NoCapsuleHalfHeight;
    const FVector Up = Root ? Root->GetUpVector() : FVector::UpVector;
    // Steps down along the character's own up axis, so the foot is right on a tilted character
    // too.
    const FVector Foot = Character->GetActorLocation() - Up * HalfHeight;

    const float Radius = FootprintRadiusAt(Foot);
    // A radius of 40 gives a spacing of 14. The floor of 1 keeps the division below valid for a
    // zero radius.
    const float Spacing = FMath::Max(FootprintSpacing * Radius, 1.f);
    // The first call counts as a full spacing, so it passes the test below and prints at once.
    const float Travelled = bHasLastStamp ? float(FVector::Dist(Foot, lastStampPosition)) : Spacing;
    // The last position stays unchanged on this return, so slow steps add up until they make a
    // full spacing.
    if (Travelled < Spacing && now - lastStampTime < StandingRefresh)
    {
        return;
    }
    // With radius 40 and spacing 14, a move of 50 gives 50 / 14 = 3.57, rounded up to 4 prints. A
    // move of 239 would need 18 and is cut to 16, and from 240 on it is a jump with a single
    // print.
    const int32 NumPrints = (!bHasLastStamp || Travelled >= JumpRadii * Radius)
                                ? 1
                                : FMath::Clamp(FMath::CeilToInt(Travelled / Spacing), 1, MaxFootprintsPerTick);
    const FVector From = bHasLastStamp ? lastStampPosition : Foot;
    for (int32 Print = 1; Print <= NumPrints; ++Print)
    {
        // Starts at one step past the old position, which is already printed, and ends exactly on
        // the foot; a single print therefore lands on the foot alone.
        QueueStamp(FMath::Lerp(From, Foot, double(Print) / double(NumPrints)), Radius);
    }
    bHasLastStamp = true;
    lastStampTime = now;
    lastStampPosition = Foot;
}

void UGroundTrailSubsystem::FlushStamps(float now)
{
    if (pendingStamps.IsEmpty())
    {
        return;
    }
    if (stampMaterial && FApp::CanEverRender())
    {
        // One time serves the whole pass, so a stamp carries the time of its drawing, not of its
        // queueing.
        stampMaterial->SetScalarParameterValue(StampTimeParameter, now);
        // Sorting turns each surface's stamps into one run: indices 2, 0, 2 become 0, 2, 2 and
        // need two canvas passes instead of three.
        pendingStamps.Sort([](const FTrailStamp& A, const FTrailStamp& B) { return A.surfaceIndex < B.surfaceIndex; });
        for (int32 First = 0; First < pendingStamps.Num();)
        {
            const int32 SurfaceIndex = pendingStamps[First].surfaceIndex;
            int32 End = First + 1;
            while (End < pendingStamps.Num() && pendingStamps[End].surfaceIndex == SurfaceIndex)
            {
                ++End;
            }
            // A run whose surface has no map is skipped whole.
            UTextureRenderTarget2D* Target = surfaces.IsValidIndex(SurfaceIndex) ? surfaces[SurfaceIndex].target.Get() : nullptr;
            if (Target)
            {
                UCanvas* Canvas = nullptr;
                FVector2D Size;
                FDrawToRenderTargetContext Context;
                UKismetRenderingLibrary::BeginDrawCanvasToRenderTarget(this, Target, Canvas, Size, Context);
                // Without a canvas nothing is drawn or counted, yet the End call below still pairs
                // with Begin.
                for (int32 Index = First; Canvas && Index < End; ++Index)
                {
                    const FTrailStamp& Queued = pendingStamps[Index];
                    const double Radius = Queued.radiusUV;
                    // Takes the disc's top left corner and its size in pixels. On a 1024 map, uv
                    // 0.5 with radius 0.01 starts at 0.49 x 1024 = 501.76 and is 20.48 wide.
                    Canvas->K2_DrawMaterial(stampMaterial, FVector2D((Queued.uv.X - Radius) * Size.X, (Queued.uv.Y - Radius) * Size.Y),
                                            FVector2D(2.0 * Radius * Size.X, 2.0 * Radius * Size.Y), FVector2D::ZeroVector,
                                            FVector2D::UnitVector, 0.f, FVector2D(0.5, 0.5));
                    ++stampsDrawn;
                }
                UKismetRenderingLibrary::EndDrawCanvasToRenderTarget(this, Context);
            }
            // The loop header has no step of its own; this jump to the next run is what ends it.
            First = End;
        }
    }
    // Drawn or not (no stamp material, no rendering), the queue starts empty next tick.
    pendingStamps.Reset();
}
