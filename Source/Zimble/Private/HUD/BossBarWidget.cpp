/*
 * Builds a boss health bar in code and animates it each tick. Two progress bars share one overlay:
 * the health bar on top and a paler trail beneath, which lingers after a loss and then shrinks to
 * the health. The tick moves the trail first, then jitters the whole widget by a shake strength
 * that decays to zero.
 */
#include "HUD/BossBarWidget.h"

#include "Menus/UiStyle.h"
#include "UI/Border.h"
#include "UI/Overlay.h"
#include "UI/OverlaySlot.h"
#include "UI/ProgressBar.h"
#include "UI/SizeBox.h"
#include "UI/TextBlock.h"
#include "UI/VerticalBox.h"
#include "UI/VerticalBoxSlot.h"

ZE_BEGIN_REFLECT(UBossBarWidget, nullptr, CLASS_None)
ZE_PROPERTY(nameText)
ZE_PROPERTY(healthBar)
ZE_PROPERTY(trailBar)
ZE_PROPERTY(barOverlay)
ZE_END_REFLECT()

namespace
{
// After the hold, the trail falls this share of the bar per second until it meets the health.
constexpr float TrailFallRate = 0.6f;
// Shake strength lost per second: a shake of 1 is gone after 0.25 s.
constexpr float ShakeDecayRate = 4.f;
// Units of displacement per axis at full shake.
constexpr float ShakeAmplitude = 5.f;
} // namespace

bool UBossBarWidget::Initialize()
{
    const bool bFirst = Super::Initialize();
    // Builds only while the tree has no root, so a repeated call or an existing layout does not
    // get a second set of widgets.
    if (WidgetTree && !WidgetTree->RootWidget)
    {
        BuildTree();
    }
    return bFirst;
}

// The bar is shown only if barOverlay already exists, so BuildTree creates the overlay before its
// first call here.
UProgressBar* UBossBarWidget::AddBar(const FLinearColor& fillColour, FName name)
{
    UProgressBar* Bar = WidgetTree->ConstructWidget<UProgressBar>(UProgressBar::StaticClass(), name);
    FProgressBarStyle Style = FProgressBarStyle::GetDefault();
    // The background is transparent so the trail stays visible through the empty part of the
    // health bar above it. The fill is white because the tint multiplies it, leaving fillColour
    // unchanged.
    Style.SetBackgroundImage(FSlateColorBrush(FLinearColor(0.f, 0.f, 0.f, 0.f)));
    Style.SetFillImage(FSlateRoundedBoxBrush(FLinearColor::White, 4.f));
    Bar->SetWidgetStyle(Style);
    Bar->SetFillColorAndOpacity(fillColour);
    Bar->SetPercent(1.f);
    if (barOverlay)
    {
        UOverlaySlot* BarSlot = barOverlay->AddChildToOverlay(Bar);
        BarSlot->SetHorizontalAlignment(HAlign_Fill);
        BarSlot->SetVerticalAlignment(VAlign_Fill);
    }
    return Bar;
}

void UBossBarWidget::BuildTree()
{
    UVerticalBox* Column = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("Column"));
    WidgetTree->RootWidget = Column;

    nameText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("Name"));
    nameText->SetFont(UiStyle::BoldOutlinedFont(17, 2));
    nameText->SetColorAndOpacity(FLinearColor(1.f, 0.82f, 0.25f, 1.f));
    UVerticalBoxSlot* NameSlot = Column->AddChildToVerticalBox(nameText);
    NameSlot->SetHorizontalAlignment(HAlign_Center);
    NameSlot->SetPadding(FMargin(0.f, 0.f, 0.f, 3.f));

    UBorder* Frame = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("Frame"));
    Frame->SetBrush(FSlateRoundedBoxBrush(FLinearColor(0.07f, 0.04f, 0.1f, 0.82f), 7.f, FLinearColor(1.f, 0.85f, 0.55f, 0.9f), 2.f));
    Frame->SetPadding(FMargin(3.f));
    Column->AddChildToVerticalBox(Frame)->SetHorizontalAlignment(HAlign_Center);

    USizeBox* Size = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), TEXT("Size"));
    Size->SetWidthOverride(280.f);
    Size->SetHeightOverride(14.f);
    Frame->SetContent(Size);
    barOverlay = WidgetTree->ConstructWidget<UOverlay>(UOverlay::StaticClass(), TEXT("Overlay"));
    Size->SetContent(barOverlay);

    // Added second so the health is drawn over the trail.
    trailBar = AddBar(FLinearColor(1.f, 0.95f, 0.85f, 0.95f), TEXT("Trail"));
    healthBar = AddBar(FLinearColor(1.f, 0.22f, 0.35f, 1.f), TEXT("Health"));

    // Neither the bar nor its children take mouse input, so clicks pass through to what lies
    // behind.
    SetVisibility(ESlateVisibility::HitTestInvisible);
}

void UBossBarWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    FollowHealthWithTrail(InDeltaTime);
    Shake(InDeltaTime);
}

void UBossBarWidget::FollowHealthWithTrail(float DeltaTime)
{
    holdTime -= DeltaTime;
    if (holdTime <= 0.f)
    {
        // Max stops the fall at the health: from 1.0 towards 0.7, a 0.1 s tick gives 0.94, and the
        // trail arrives after 0.5 s. It also lifts the trail at once if the health is higher.
        trailFraction = FMath::Max(trailFraction - TrailFallRate * DeltaTime, healthFraction);
    }
    if (trailBar)
    {
        trailBar->SetPercent(trailFraction);
    }
}

void UBossBarWidget::Shake(float DeltaTime)
{
    shake = FMath::Max(shake - ShakeDecayRate * DeltaTime, 0.f);
    // Drawn every tick, even at rest, so the draws per frame do not depend on the bar's state.
    const float OffsetX = FMath::FRand() * 2.f - 1.f;
    const float OffsetY = FMath::FRand() * 2.f - 1.f;
    // Each axis moves by up to 5 units times the strength, so 0.5 gives at most 2.5 either way,
    // and zero puts the widget back in place. A render translation leaves the layout untouched.
    SetRenderTranslation(FVector2D(ShakeAmplitude * shake * OffsetX, ShakeAmplitude * shake * OffsetY));
}
