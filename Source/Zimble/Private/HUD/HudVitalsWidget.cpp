/*
 * Shows health, shield, coins and kills beside a live portrait, by polling in the tick and
 * painting from the polled copies. NativeTick reads the health and wallet components, turns
 * changes into values that start at 1 and fade to 0, and shakes the panel; NativePaint turns those
 * values into sizes and colours. Shapes go into one batch on one layer, with icons and texts on
 * the layer above. The portrait is a scene capture owned by the hero, made in SetupPortrait,
 * refreshed on a timer and removed in ReleasePortrait.
 */
#include "HUD/HudVitalsWidget.h"

#include "GameFramework/Actor.h"
#include "GameFramework/PrimitiveComponent.h"
#include "GameFramework/SceneCaptureComponent2D.h"
#include "GameFramework/StaticMeshComponent.h"
#include "Menus/UiStyle.h"
#include "Player/HealthComponent.h"
#include "Player/WalletComponent.h"
#include "Render/KismetRenderingLibrary.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/TextureRenderTarget2D.h"
#include "Shared/ShapePainter.h"
#include "UI/CanvasPanel.h"
#include "UI/CanvasPanelSlot.h"
#include "UI/FontMeasure.h"
#include "UI/Image.h"
#include "UI/SizeBox.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

ZE_BEGIN_REFLECT(UHudVitalsWidget, nullptr, CLASS_None)
ZE_PROPERTY(portraitImage)
ZE_PROPERTY(portraitMaterial)
ZE_PROPERTY(portraitTarget)
ZE_PROPERTY(portraitCapture)
ZE_END_REFLECT()

namespace
{
const FLinearColor Ink(0.05f, 0.02f, 0.06f, 0.95f);
const FLinearColor TextColor(1.f, 0.97f, 0.92f, 1.f);
// The middle of the portrait image that Initialize places: 8 + 108 / 2 = 62 across and 14 + 108 /
// 2 = 68 down. If the image moves, this has to move with it, or the ring no longer surrounds it.
const FVector2f PortraitCentre(62.f, 68.f);

FLinearColor Scaled(const FLinearColor& Color, float AlphaScale)
{
    return FLinearColor(Color.R, Color.G, Color.B, Color.A * AlphaScale);
}

FLinearColor Rgba(float R, float G, float B, float A)
{
    return FLinearColor(R, G, B, A);
}

// Blends all four channels, alpha included. Amount is not clamped: 0 gives From and 1 gives To.
FLinearColor MixToward(const FLinearColor& From, const FLinearColor& To, float Amount)
{
    return From + (To - From) * Amount;
}

// A linear fade that stops at 0; Rate is the loss per second, so a value of 1 lasts 1 / Rate
// seconds.
float FallBy(float Value, float Rate, float DeltaTime)
{
    return FMath::Max(0.f, Value - Rate * DeltaTime);
}

const FSlateFontMeasure& Metric()
{
    static const FSlateFontMeasure Measure;
    return Measure;
}
} // namespace

UHudVitalsWidget::UHudVitalsWidget()
{
    coinIconBrush.SetImageSize(FVector2D(26.0, 26.0));
    killIconBrush.SetImageSize(FVector2D(26.0, 26.0));
}

bool UHudVitalsWidget::Initialize()
{
    if (!Super::Initialize())
    {
        return false;
    }
    if (!WidgetTree->RootWidget)
    {
        USizeBox* Block = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), FName(TEXT("Block")));
        Block->SetWidthOverride(PanelWidth);
        Block->SetHeightOverride(PanelHeight);
        WidgetTree->RootWidget = Block;
        UCanvasPanel* Canvas = WidgetTree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass(), FName(TEXT("Canvas")));
        Block->SetContent(Canvas);
        portraitImage = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass(), FName(TEXT("Portrait")));
        // Hidden until SetupPortrait has a material to show; PaintPortraitRing draws discs in its
        // place until then.
        portraitImage->SetVisibility(ESlateVisibility::Collapsed);
        UCanvasPanelSlot* PortraitSlot = Canvas->AddChildToCanvas(portraitImage);
        PortraitSlot->SetPosition(FVector2D(8.0, 14.0));
        PortraitSlot->SetSize(FVector2D(108.0, 108.0));
        SetRenderTransformPivot(FVector2D(0.1, 0.5));
    }
    // Set outside the root check, so a tree that came with its own root gets the fonts as well.
    smallFont = UiStyle::BoldOutlinedFont(15, 2);
    largeFont = UiStyle::BoldOutlinedFont(20, 2);
    return true;
}

void UHudVitalsWidget::NativeDestruct()
{
    // The capture component belongs to the hero, not to this widget, so it would live on after the
    // widget if it were not destroyed here.
    ReleasePortrait();
    Super::NativeDestruct();
}

// ---- Tick ----

void UHudVitalsWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    // The order matters from here on. The damage flag is cleared before PollHealth can set it, and
    // the flashes fade before ShakePanel and UpdatePortrait read shake, so both use this frame's
    // value.
    bDamagedThisFrame = false;
    clock += InDeltaTime;
    PollHealth(InDeltaTime);
    FadeFlashes(InDeltaTime);
    PollCoins(InDeltaTime);
    ShakePanel();
    UpdatePortrait(InDeltaTime);
}

void UHudVitalsWidget::PollHealth(float deltaTime)
{
    // Without a health component the last polled values stay on screen.
    const UHealthComponent* Health = healthComponent.Get();
    if (!Health)
    {
        return;
    }
    const float Fraction = Health->GetHealthPercent();
    // The first reading is taken over as it is, so a hero who starts below full health causes
    // neither a shake nor a trail.
    if (!bHealthSeen)
    {
        bHealthSeen = true;
        healthFraction = Fraction;
        trailFraction = Fraction;
    }
    if (Fraction < healthFraction - 1e-4f)
    {
        // Each new loss restarts the 0.4 s hold, so the pale trail waits until a run of hits is
        // over.
        trailHold = 0.4f;
        shake = 1.f;
        bDamagedThisFrame = true;
    }
    else if (Fraction > healthFraction + 0.01f)
    {
        healFlash = 1.f;
    }
    healthFraction = Fraction;
    health = Health->GetHealth();
    maxHealth = Health->GetMaxHealth();
    trailHold -= deltaTime;
    if (trailHold <= 0.f)
    {
        // After the hold, the trail closes in at 70 % of the bar per second: a drop from 0.8 to
        // 0.45 takes half a second to catch up.
        trailFraction -= 0.7f * deltaTime;
    }
    // The trail stops at the current health, and healing past it lifts it along, so it is never
    // shorter than the fill.
    trailFraction = FMath::Max(trailFraction, Fraction);
    PollShield();
}

void UHudVitalsWidget::PollShield()
{
    // Dereferenced without a test because PollHealth, the caller, has already found the component.
    const UHealthComponent& Health = *healthComponent;
    shieldSegments = Health.GetShieldSegments();
    shieldRefill = Health.GetShieldRefillProgress();
    const int32 NewMax = Health.GetMaxShieldSegments();
    if (NewMax != maxShieldSegments)
    {
        maxShieldSegments = NewMax;
        // A changed maximum starts with a fresh array of the right size, which also drops flashes
        // still running. Init needs a count of zero or more, hence the clamp.
        segmentFlash.Init(0.f, FMath::Max(NewMax, 0));
    }
    // A negative previous count marks the first poll, which sets no flash. Going from 2 to 3
    // flashes index 2, the segment gained; going from 3 to 2 flashes index 2 too, the segment
    // lost. A jump of several segments flashes just one.
    if (lastShieldSegments >= 0 && shieldSegments != lastShieldSegments)
    {
        // A count that shrank with the maximum or passed it has no segment of its own to flash.
        const int32 Flashed = shieldSegments > lastShieldSegments ? shieldSegments - 1 : shieldSegments;
        if (segmentFlash.IsValidIndex(Flashed))
        {
            segmentFlash[Flashed] = 1.f;
        }
    }
    lastShieldSegments = shieldSegments;
}

void UHudVitalsWidget::FadeFlashes(float deltaTime)
{
    for (float& Flash : segmentFlash)
    {
        Flash = FallBy(Flash, 3.f, deltaTime);
    }
    // Segment flashes and the shake last a third of a second, the heal flash half a second.
    shake = FallBy(shake, 3.f, deltaTime);
    healFlash = FallBy(healFlash, 2.f, deltaTime);
}

void UHudVitalsWidget::PollCoins(float deltaTime)
{
    if (const UWalletComponent* Wallet = walletComponent.Get())
    {
        const int32 Polled = Wallet->GetCoins();
        // Spending coins lowers the counter without a pop.
        if (Polled > coins)
        {
            coinPop = 1.f;
        }
        coins = Polled;
        const float Difference = float(Polled) - shownCoins;
        if (FMath::Abs(Difference) >= 0.5f)
        {
            // A constant part of 20 coins per second and a part proportional to the gap: with 100
            // to go and a frame of 0.016 s the step is 0.32 + 16 = 16.32. Large gaps close fast,
            // and the constant part keeps the last few coins moving.
            const float Step = FMath::Sign(Difference) * FMath::Min(20.f * deltaTime, FMath::Abs(Difference)) +
                               FMath::Min(10.f * deltaTime, 1.f) * Difference;
            // A long frame would carry the counter past the coins and set it flickering about them.
            shownCoins += FMath::Sign(Difference) * FMath::Min(FMath::Abs(Step), FMath::Abs(Difference));
        }
        else
        {
            // Within half a coin the counter snaps to the true value, so it ends exactly on it.
            shownCoins = float(Polled);
        }
    }
    coinPop = FallBy(coinPop, 4.f, deltaTime);
    killPop = FallBy(killPop, 5.f, deltaTime);
}

void UHudVitalsWidget::ShakePanel()
{
    // Up to 6 units along each axis, drawn anew each tick. At shake 0 the translation written is
    // zero, which puts the panel back at rest.
    const float Amplitude = 6.f * shake;
    SetRenderTranslation(FVector2D(Amplitude * FMath::FRandRange(-1.f, 1.f), Amplitude * FMath::FRandRange(-1.f, 1.f)));
}

// ---- Portrait ----

void UHudVitalsWidget::SetupPortrait()
{
    USceneComponent* Component = portraitComponent.Get();
    AActor* Hero = Component ? Component->GetOwner() : nullptr;
    const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
    const UStaticMeshComponent* MeshComponent = Cast<UStaticMeshComponent>(Component);
    // An existing capture blocks a second setup, so ReleasePortrait has to run before another
    // component can be portrayed. A static mesh component without a mesh is refused, since there
    // is nothing to frame.
    if (portraitCapture || !Hero || !Primitive || (MeshComponent && !MeshComponent->GetStaticMesh()) || !portraitImage)
    {
        return;
    }
    UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, PortraitMaterialPath);
    // Checked before the target and the capture are made, so a missing material leaves nothing
    // half built and a later call can try again.
    if (!Material)
    {
        return;
    }
    portraitTarget =
        UKismetRenderingLibrary::CreateRenderTarget2D(this, PortraitSize, PortraitSize, RTF_RGBA16f, FLinearColor(0.f, 0.f, 0.f, 1.f));

    portraitCapture = NewObject<USceneCaptureComponent2D>(Hero, FName(TEXT("HudPortraitCapture")));
    portraitCapture->PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList;
    // Component is not const itself; the cast just removes the const of this local pointer.
    portraitCapture->ShowOnlyComponent(const_cast<UPrimitiveComponent*>(Primitive));
    TArray<USceneComponent*> Below;
    // The true asks for the whole subtree, not just direct children. The list is taken once, so
    // parts attached afterwards are absent from the portrait until it is set up again.
    Component->GetChildrenComponents(true, Below);
    for (USceneComponent* Child : Below)
    {
        if (UPrimitiveComponent* ChildPrimitive = Cast<UPrimitiveComponent>(Child))
        {
            portraitCapture->ShowOnlyComponent(ChildPrimitive);
        }
    }
    portraitCapture->FOVAngle = 28.f;
    // Both automatic triggers are off; UpdatePortrait calls CaptureScene itself at its own
    // interval.
    portraitCapture->bCaptureEveryFrame = false;
    portraitCapture->bCaptureOnMovement = false;
    // The portrait is the hero alone on black: no post-processing, sky, fog or shadows.
    FEngineShowFlags& Flags = portraitCapture->ShowFlags;
    for (const TCHAR* Flag :
         {TEXT("AmbientOcclusion"), TEXT("Atmosphere"), TEXT("Bloom"), TEXT("DepthOfField"), TEXT("EyeAdaptation"), TEXT("Fog"),
          TEXT("Grain"), TEXT("LensFlares"), TEXT("MotionBlur"), TEXT("ScreenSpaceReflections"), TEXT("ScreenSpaceAO"), TEXT("SkyLighting"),
          TEXT("Vignette"), TEXT("VolumetricClouds"), TEXT("VolumetricFog"), TEXT("DynamicShadows"), TEXT("Particles")})
    {
        Flags.ZE_SetFlag(Flag, false);
    }
    portraitCapture->TextureTarget = portraitTarget;
    portraitCapture->RegisterComponent();

    portraitMaterial = UMaterialInstanceDynamic::Create(Material, this);
    // The chain from hero to screen: the capture draws into portraitTarget, the material samples
    // it as "Capture", and the image widget shows the material.
    portraitMaterial->SetTextureParameterValue(FName(TEXT("Capture")), portraitTarget);
    portraitMaterial->SetVectorParameterValue(FName(TEXT("Accent")), accentColor);
    portraitMaterial->SetScalarParameterValue(FName(TEXT("Exposure")), 1.5f);
    portraitImage->SetBrushFromMaterial(portraitMaterial);
    portraitImage->SetVisibility(ESlateVisibility::HitTestInvisible);
    // With the timer at 0, the next UpdatePortrait captures at once rather than after a full
    // interval.
    portraitTimer = 0.f;
}

void UHudVitalsWidget::ReleasePortrait()
{
    if (portraitCapture)
    {
        portraitCapture->DestroyComponent();
        // Clearing the pointer is what allows SetupPortrait to run again.
        portraitCapture = nullptr;
    }
    if (portraitImage)
    {
        portraitImage->SetVisibility(ESlateVisibility::Collapsed);
    }
    portraitMaterial = nullptr;
    portraitTarget = nullptr;
}

void UHudVitalsWidget::UpdatePortrait(float deltaTime)
{
    const USceneComponent* Component = portraitComponent.Get();
    if (!portraitCapture || !Component || !Component->GetOwner())
    {
        return;
    }
    if (portraitMaterial)
    {
        // Set on every tick, not just on captures, so the hurt effect follows the shake smoothly
        // between two pictures.
        portraitMaterial->SetScalarParameterValue(FName(TEXT("Hurt")), shake);
    }
    portraitTimer -= deltaTime;
    if (portraitTimer > 0.f)
    {
        return;
    }
    // Adding the interval to the small overrun keeps the average rate steady. After a frame longer
    // than an interval the clamp drops the backlog, so at most one extra capture follows on the
    // next tick.
    portraitTimer = FMath::Max(portraitTimer + PortraitInterval, 0.f);
    PlacePortraitCamera();
    portraitCapture->CaptureScene();
}

void UHudVitalsWidget::PlacePortraitCamera()
{
    // Neither the component nor its owner is tested here; UpdatePortrait has checked both just
    // before the call.
    const USceneComponent& Component = *portraitComponent;
    const FBoxSphereBounds Bounds = Component.Bounds;
    // Aims above the middle of the bounds by 22 % of their half height, towards the upper body.
    const FVector Target = Bounds.Origin + FVector(0.0, 0.0, 0.22 * Bounds.BoxExtent.Z);
    const double Framed = 1.2 * Bounds.BoxExtent.Z * Component.GetComponentScale().Z;
    const USceneComponent* Root = Component.GetOwner()->GetRootComponent();
    FVector Facing = Root ? Root->GetForwardVector() : FVector(1.0, 0.0, 0.0);
    // Flattened so that a hero who leans or looks up does not tilt the view. A forward vector
    // pointing straight up or down leaves nothing to normalise, and the world's X axis takes its
    // place.
    Facing.Z = 0.0;
    Facing = Facing.GetSafeNormal();
    if (Facing.IsNearlyZero())
    {
        Facing = FVector(1.0, 0.0, 0.0);
    }
    // Turned 20 degrees about the vertical, so the hero is seen slightly from the side.
    Facing = Facing.RotateAngleAxis(20.0, FVector(0.0, 0.0, 1.0));
    // Half of 1 / tan 14 degrees: the framed height fills the 28-degree view.
    const FVector Camera = Target + Facing * (Framed * 2.00539) + FVector(0.0, 0.0, 0.12 * Framed);
    // The camera stands 0.12 of the framed height above its target at 2.005 times that height
    // away, so it looks down by about 3.4 degrees whatever the hero's size.
    portraitCapture->SetWorldLocationAndRotation(Camera, (Target - Camera).Rotation());
}

bool UHudVitalsWidget::IsPortraitShown() const
{
    return portraitImage && portraitImage->GetVisibility() != ESlateVisibility::Collapsed;
}

// ---- Paint ----

int32 UHudVitalsWidget::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                    FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                    bool bParentEnabled) const
{
    const int32 Base = Super::NativePaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
    FPaintValues Values;
    Values.a = InWidgetStyle.GetColorAndOpacityTint().A;
    // The heartbeat counts just while there is danger; otherwise the paint methods get 0 and draw
    // their resting shapes.
    Values.c = dangerAmount > 0.f ? heartPulse : 0.f;
    // The left edge of the coin number, whose right edge is fixed at 438. The kill icon and the
    // kill number are placed from it, so they move left as the coins gain digits.
    const float CounterX = 438.f - float(Metric().Measure(FString::FromInt(FMath::RoundToInt(shownCoins)), largeFont).X);

    FShapeBatch& Batch = paintBatch;
    Batch.Reset(AllottedGeometry);
    // These shapes share one layer, so their order is the stacking order: the badge covers the
    // left end of the health bar, and the heart covers the badge.
    PaintShieldRow(Batch, Values);
    PaintHealthBar(Batch, Values);
    PaintHeartBadge(Batch, Values);
    PaintHeart(Batch, Values);
    PaintPortraitRing(Batch, Values);
    PaintCounterShapes(Batch, Values, CounterX);
    Batch.Flush(OutDrawElements, Base + 1);
    PaintIconsAndTexts(AllottedGeometry, OutDrawElements, Base + 2, Values, CounterX);
    return Base + 2;
}

void UHudVitalsWidget::PaintShieldRow(FShapeBatch& batch, const FPaintValues& values) const
{
    if (maxShieldSegments <= 0)
    {
        return;
    }
    const float A = values.a;
    batch.AddSlantedBand(147.f, 403.f, 71.f, 92.f, 4.5f, Scaled(Ink, A), Scaled(Ink, A));
    const int32 Count = maxShieldSegments;
    // The segments and their 5-unit gaps share 250 units from 150 on: five segments are (250 - 20)
    // / 5 = 46 wide, and the second one starts at 201.
    const float Width = (250.f - 5.f * float(Count - 1)) / float(Count);
    const FLinearColor White(1.f, 1.f, 1.f, 1.f);
    const FLinearColor Upper(0.55f, 0.97f, 1.f, 1.f);
    const FLinearColor Lower(0.12f, 0.62f, 0.90f, 1.f);
    for (int32 Segment = 0; Segment < Count; ++Segment)
    {
        const float X = 150.f + float(Segment) * (Width + 5.f);
        const float Flash = segmentFlash.IsValidIndex(Segment) ? segmentFlash[Segment] : 0.f;
        const FLinearColor Slot = Rgba(0.03f, 0.10f, 0.16f, 0.88f * A);
        batch.AddSlantedBand(X, X + Width, 74.f, 89.f, 3.6f, Slot, Slot);
        if (Segment < shieldSegments)
        {
            batch.AddSlantedBand(X, X + Width, 74.f, 89.f, 3.6f, Scaled(MixToward(Upper, White, Flash), A),
                                 Scaled(MixToward(Lower, White, Flash), A));
            batch.AddSlantedBand(X + 2.f, X + Width - 1.f, 76.f, 79.f, 1.f, Rgba(1.f, 1.f, 1.f, 0.45f * A), Rgba(1.f, 1.f, 1.f, 0.f));
        }
        else if (Segment == shieldSegments && shieldRefill > 0.f)
        {
            const FLinearColor DimUpper(Upper.R * 0.55f, Upper.G * 0.55f, Upper.B * 0.55f, 0.55f);
            const FLinearColor DimLower(Lower.R * 0.55f, Lower.G * 0.55f, Lower.B * 0.55f, 0.55f);
            batch.AddSlantedBand(X, X + shieldRefill * Width, 74.f, 89.f, 3.6f, Scaled(MixToward(DimUpper, White, Flash), A),
                                 Scaled(MixToward(DimLower, White, Flash), A));
        }
        if (Flash > 0.f)
        {
            // The halo spreads as it fades: at a flash of 0.5 it reaches 3 units out with an alpha
            // of 0.175. It is drawn outside the branches above, so a segment just lost flashes as
            // well.
            const float Grow = (1.f - Flash) * 6.f;
            const FLinearColor Halo = Rgba(0.7f, 1.f, 1.f, 0.35f * Flash * A);
            batch.AddSlantedBand(X - Grow, X + Width + Grow, 74.f - Grow * 0.5f, 89.f + Grow * 0.5f, 3.6f, Halo, Halo);
        }
    }
}

void UHudVitalsWidget::PaintHealthBar(FShapeBatch& batch, const FPaintValues& values) const
{
    const float A = values.a;
    const float C = values.c;
    const FLinearColor Frame = Rgba(0.05f + 0.595f * C, 0.02f + 0.056f * C, 0.06f + 0.063f * C, (0.95f + 0.035f * C) * A);
    batch.AddSlantedBand(130.f, 474.f, 32.f, 70.f, 9.f, Frame, Frame);
    batch.AddSlantedBand(134.f, 470.f, 36.f, 66.f, 9.f, Rgba(0.13f, 0.03f, 0.06f, 0.92f * A), Rgba(0.091f, 0.021f, 0.042f, 0.644f * A));
    const FLinearColor Trail = Rgba(1.f, 0.9f, 0.86f, 0.9f * A);
    // Drawn before the fill and with the same scale, so what remains visible is the stretch
    // between the current health and the trail's end.
    batch.AddSlantedBand(164.f, 164.f + 302.f * trailFraction, 40.f, 62.f, 7.2f, Trail, Trail);

    // Below 30 % the fill reddens, more so with the heartbeat.
    float K1 = 0.f;
    float K2 = 0.f;
    float K3 = 0.f;
    if (healthFraction < 0.3f)
    {
        const float M = C + 1.f;
        // The pairs of factors cancel at a fraction of 0.3, so the colour sets in without a jump.
        // At zero health K1 is 0.11 at rest and 0.22 at the peak of the heartbeat.
        K1 = 0.11f * M - 0.36667f * M * healthFraction;
        K2 = 0.04f * M - 0.13333f * M * healthFraction;
        K3 = 0.05f * M - 0.16667f * M * healthFraction;
    }
    const FLinearColor Top = Scaled(MixToward(Rgba(0.92f + K2, 0.16f + K1, 0.20f + K3, 1.f), Rgba(0.75f, 1.f, 0.7f, 1.f), healFlash), A);
    const FLinearColor Bottom = Rgba(0.56f - 0.156f * healFlash, 0.04f + 0.396f * healFlash, 0.10f + 0.12f * healFlash, A);
    // The bar runs from 164 to 466, so half health ends at 164 + 151 = 315.
    const float FillEnd = 164.f + 302.f * healthFraction;
    batch.AddSlantedBand(164.f, FillEnd, 40.f, 62.f, 7.2f, Top, Bottom);
    // An empty bar has no room for the gloss, whose right edge would fall left of its start at
    // 167.
    if (healthFraction <= 0.f)
    {
        return;
    }
    batch.AddSlantedBand(167.f, FillEnd - 2.f, 42.f, 47.f, 2.f, Rgba(1.f, 1.f, 1.f, 0.38f * A), Rgba(1.f, 1.f, 1.f, 0.05f * A));
    // A 26-unit stripe moves right at 160 units per second, from -36 to 666, and starts over after
    // about 4.4 s. The clipping below confines it to the filled part, and slivers of 2 units or
    // less are skipped.
    const float Sheen = FMath::Fmod(160.f * clock, 702.f) - 36.f;
    const float SheenStart = FMath::Max(Sheen, 164.f);
    const float SheenEnd = FMath::Min(Sheen + 26.f, FillEnd);
    if (SheenEnd - SheenStart > 2.f)
    {
        batch.AddSlantedBand(SheenStart, SheenEnd, 40.f, 62.f, 7.2f, Rgba(1.f, 1.f, 1.f, 0.16f * A), Rgba(1.f, 1.f, 1.f, 0.08f * A));
    }
}

void UHudVitalsWidget::PaintHeartBadge(FShapeBatch& batch, const FPaintValues& values) const
{
    const float A = values.a;
    const float C = values.c;
    const struct
    {
        float inset;
        FLinearColor color;
    } Plates[3] = {
        {4.f, Scaled(Ink, A)},
        {1.5f, Rgba(0.95f + 0.05f * C, 0.25f + 0.35f * C, 0.3f * (C + 1.f), A)},
        {-1.f, Rgba(0.2f, 0.04f, 0.08f, 0.97f * A)},
    };
    // scratchPoints is shared with PaintHeart, so each user sets the size and writes all corners
    // before passing it on.
    TArray<FVector2f>& Corners = scratchPoints;
    Corners.SetNumUninitialized(5);
    for (const auto& Plate : Plates)
    {
        const float I = Plate.inset;
        Corners[0] = FVector2f(102.f - I, 30.f - I);
        Corners[1] = FVector2f(152.f + 0.4f * I, 30.f - I);
        Corners[2] = FVector2f(164.f + 1.4f * I, 51.f);
        Corners[3] = FVector2f(152.f + 0.4f * I, 72.f + I);
        Corners[4] = FVector2f(102.f - I, 72.f + I);
        batch.AddPolygon(Corners, Plate.color);
    }
}

void UHudVitalsWidget::PaintHeart(FShapeBatch& batch, const FPaintValues& values) const
{
    const float A = values.a;
    const float C = values.c;
    const float D = dangerAmount;
    const float S = shake;
    TArray<FVector2f>& Triangle = scratchPoints;
    Triangle.SetNumUninitialized(3);
    // A heart made of two circles and a triangle pointing down, with offsets given as fractions of
    // Size, so that it keeps its shape while it beats.
    auto AddHeart = [&](const FVector2f& Centre, float Size, const FLinearColor& Color)
    {
        batch.AddEllipse(Centre + FVector2f(-0.25f, -0.12f) * Size, 0.3f * Size, 0.3f * Size, Color);
        batch.AddEllipse(Centre + FVector2f(0.25f, -0.12f) * Size, 0.3f * Size, 0.3f * Size, Color);
        Triangle[0] = Centre + FVector2f(-0.53f, -0.02f) * Size;
        Triangle[1] = Centre + FVector2f(0.53f, -0.02f) * Size;
        Triangle[2] = Centre + FVector2f(0.f, 0.52f) * Size;
        batch.AddPolygon(Triangle, Color);
    };
    // The dark heart is 26 / 22 as large as the red one in each term of its size, so the outline
    // keeps its proportion through beat and shake. It lies 1.5 lower, which thickens the lower
    // edge.
    AddHeart(FVector2f(137.f, 53.5f), (5.2f * D + 3.12f) * C + 26.f + 6.5f * S, Scaled(Ink, A));
    AddHeart(FVector2f(137.f, 52.f), (4.4f * D + 2.64f) * C + 22.f + 5.5f * S, Rgba(1.f, 0.24f + 0.456f * S, 0.32f + 0.408f * S, A));
    // The highlight follows the heart's growth: with danger and pulse at 1 and no shake, the heart
    // goes from 22 to 29.04 and the offset from 5 to 6.6, both a factor of 1.32.
    const float Offset = -1.25f * S - ((D + 0.6f) * C + 5.f);
    batch.AddEllipse(FVector2f(137.f + Offset, 52.f + Offset), (0.52f * D + 0.312f) * C + 2.6f + 0.65f * S,
                     0.5f * S + 2.f * ((0.2f * D + 0.12f) * C + 1.f), Rgba(1.f, 1.f, 1.f, 0.75f * A), -30.f);
}

void UHudVitalsWidget::PaintPortraitRing(FShapeBatch& batch, const FPaintValues& values) const
{
    const float A = values.a;
    // Two discs in the accent colour stand in while no portrait is shown. When there is one, the
    // image has already been painted by the base class, below this batch.
    if (!IsPortraitShown())
    {
        const FLinearColor Dim = accentColor * 0.6f;
        batch.AddEllipse(PortraitCentre, 54.f, 54.f, Scaled(Dim, A));
        batch.AddEllipse(FVector2f(62.f, 62.f), 29.7f, 29.7f, Scaled(accentColor, A));
    }
    batch.AddArc(PortraitCentre, 59.f, 59.f, 12.f, 0.f, 360.f, Scaled(Ink, A));
    // Danger pulls the ring up to 80 % towards red in time with the heartbeat. The shake is mixed
    // in afterwards, so a fresh hit turns it fully red whatever the danger.
    const FLinearColor Danger = MixToward(accentColor, Rgba(1.f, 0.2f, 0.25f, 1.f), 0.8f * values.c * dangerAmount);
    batch.AddArc(PortraitCentre, 58.f, 58.f, 6.f, 0.f, 360.f, Scaled(MixToward(Danger, Rgba(1.f, 0.25f, 0.25f, 1.f), shake), A));
    batch.AddArc(PortraitCentre, 58.f, 58.f, 2.f, 200.f, 290.f, Rgba(1.f, 1.f, 1.f, 0.6f * A));
}

void UHudVitalsWidget::PaintCounterShapes(FShapeBatch& batch, const FPaintValues& values, float counterX) const
{
    // The calm opacity dims the coin and kill counters but not the health and shield parts.
    const float Shown = values.a * calmOpacity;
    if (!bHasCoinIcon)
    {
        batch.AddEllipse(FVector2f(457.f, 17.f), 11.7f, 11.7f, Rgba(1.f, 0.78f, 0.15f, Shown));
    }
    if (!bHasKillIcon)
    {
        // The middle of the kill icon's box, which PaintIconsAndTexts puts from counterX - 50 to
        // counterX - 24, so drawn shape and icon take the same place.
        const float X = counterX - 37.f;
        const FLinearColor Bone = Rgba(0.95f, 0.93f, 0.98f, Shown);
        batch.AddEllipse(FVector2f(X, 14.92f), 10.92f, 9.88f, Bone);
        batch.AddQuad(FVector2f(counterX - 42.72f, 19.6f), FVector2f(counterX - 31.28f, 27.92f), Bone, Bone, Bone, Bone);
        batch.AddEllipse(FVector2f(counterX - 41.16f, 15.44f), 2.6f, 2.86f, Ink);
        batch.AddEllipse(FVector2f(counterX - 32.84f, 15.44f), 2.6f, 2.86f, Ink);
    }
}

void UHudVitalsWidget::PaintIconsAndTexts(const FGeometry& geometry, FSlateWindowElementList& elements, int32 layer,
                                          const FPaintValues& values, float counterX) const
{
    const float A = values.a;
    const float Shown = A * calmOpacity;
    // 1.35 at a fresh pop and 1 when it has run out; halfway it is 1 + 0.35 * 0.5 * 0.707 = 1.12.
    const float Pop = 1.f + 0.35f * coinPop * std::sin(coinPop * UE_PI * 0.5f);
    const FLinearColor IconTint(1.f, 1.f, 1.f, Shown);
    if (bHasCoinIcon)
    {
        const float Size = 26.f * Pop;
        // Moves the corner back by half the growth, so the icon swells about its middle: at 1.35
        // it is 35.1 wide and starts at 439.45, which keeps the centre at 457.
        const float Corner = 13.f * (1.f - Pop);
        FSlateDrawElement::MakeBox(
            elements, uint32(layer),
            geometry.ToPaintGeometry(FVector2f(Size, Size), FSlateLayoutTransform(FVector2f(444.f + Corner, 4.f + Corner))), &coinIconBrush,
            ESlateDrawEffect::None, IconTint);
    }
    if (bHasKillIcon)
    {
        FSlateDrawElement::MakeBox(elements, uint32(layer),
                                   geometry.ToPaintGeometry(FVector2f(26.f, 26.f), FSlateLayoutTransform(FVector2f(counterX - 50.f, 4.f))),
                                   &killIconBrush, ESlateDrawEffect::None, IconTint);
    }
    DrawText(geometry, elements, layer, FString::FromInt(FMath::RoundToInt(shownCoins)), largeFont, FVector2f(counterX, 3.f),
             Rgba(1.f, 0.97f - 0.19f * coinPop, 0.92f - 0.77f * coinPop, Shown), Pop);
    const FString KillText = FString::FromInt(kills);
    // The kill number is right-aligned 6 units left of its icon, so extra digits extend it to the
    // left.
    const float KillWidth = float(Metric().Measure(KillText, largeFont).X);
    DrawText(geometry, elements, layer, KillText, largeFont, FVector2f(counterX - 56.f - KillWidth, 3.f), Scaled(TextColor, Shown),
             1.f + 0.2f * killPop);
    // Health is rounded up, so a hero with 0.4 left reads 1 and not 0.
    const FString HealthText = FString::Printf(TEXT("%d / %d"), FMath::CeilToInt(health), FMath::RoundToInt(maxHealth));
    const float HealthWidth = float(Metric().Measure(HealthText, smallFont).X);
    // In danger the text beats with the heart, up to 1.22 times its size.
    const float HealthScale = dangerAmount > 0.f ? (0.12f * dangerAmount + 0.1f) * values.c + 1.f : 1.f;
    DrawText(geometry, elements, layer, HealthText, smallFont, FVector2f(452.f - HealthWidth, 40.f), Scaled(TextColor, A), HealthScale);
}

void UHudVitalsWidget::DrawText(const FGeometry& geometry, FSlateWindowElementList& elements, int32 layer, const FString& text,
                                const FSlateFontInfo& font, const FVector2f& topLeft, const FLinearColor& color, float scale) const
{
    const FVector2f Size(Metric().Measure(text, font));
    FSlateDrawElement::MakeText(
        elements, uint32(layer),
        geometry.ToPaintGeometry(Size, FSlateLayoutTransform(topLeft), FSlateRenderTransform(scale), FVector2f(0.5f, 0.5f)), text, font,
        ESlateDrawEffect::None, color);
}
