/*
 * Builds one item cell out of widgets made in code and refreshes it through SetItem, which picks
 * icon or initials, recolours the frame, writes the count and starts a bounce when the count has
 * risen. NativeTick then plays that bounce as a scale and a rotation of the whole widget. The two
 * share bounce: SetItem raises it to 1 and NativeTick brings it down to 0. Initialize has to come
 * first, because SetItem returns at once while there is no frame.
 */
#include "HUD/HudItemSlotWidget.h"

#include "Enemies/ItemData.h"
#include "HUD/HudInitials.h"
#include "Menus/UiStyle.h"
#include "Render/Texture.h"
#include "UI/Border.h"
#include "UI/Image.h"
#include "UI/Overlay.h"
#include "UI/OverlaySlot.h"
#include "UI/SizeBox.h"
#include "UI/TextBlock.h"

ZE_BEGIN_REFLECT(UHudItemSlotWidget, nullptr, CLASS_None)
ZE_PROPERTY(frame)
ZE_PROPERTY(iconImage)
ZE_PROPERTY(initialsText)
ZE_PROPERTY(countText)
ZE_END_REFLECT()

namespace
{
constexpr float SlotSize = 50.f;
// 1 / 0.35 s.
constexpr float BounceDecayRate = 2.857143f;
// One and a quarter turns of the sine for the scale, one and a half for the wobble.
constexpr float BounceScalePhase = 7.853982f;
constexpr float BounceAnglePhase = 9.424778f;
constexpr float BounceScale = 0.45f;
constexpr float BounceDegrees = 10.f;
} // namespace

bool UHudItemSlotWidget::Initialize()
{
    const bool bFirst = Super::Initialize();
    // The test is on the missing root and not on bFirst, so a tree that already has a root is kept
    // as it is.
    if (WidgetTree && !WidgetTree->RootWidget)
    {
        BuildTree();
    }
    return bFirst;
}

void UHudItemSlotWidget::BuildTree()
{
    USizeBox* Size = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), TEXT("Size"));
    Size->SetWidthOverride(SlotSize);
    Size->SetHeightOverride(SlotSize);
    WidgetTree->RootWidget = Size;
    // The scale and angle set in NativeTick act about the middle of the square, so the slot
    // bounces in place.
    SetRenderTransformPivot(FVector2D(0.5, 0.5));

    frame = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("Frame"));
    frame->SetPadding(FMargin(5.f));
    Size->SetContent(frame);
    UOverlay* Overlay = WidgetTree->ConstructWidget<UOverlay>(UOverlay::StaticClass(), TEXT("Overlay"));
    frame->SetContent(Overlay);

    iconImage = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass(), TEXT("Icon"));
    UOverlaySlot* IconSlot = Overlay->AddChildToOverlay(iconImage);
    IconSlot->SetHorizontalAlignment(HAlign_Fill);
    IconSlot->SetVerticalAlignment(VAlign_Fill);

    initialsText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("Initials"));
    initialsText->SetFont(UiStyle::BoldOutlinedFont(16, 2));
    UOverlaySlot* InitialsSlot = Overlay->AddChildToOverlay(initialsText);
    InitialsSlot->SetHorizontalAlignment(HAlign_Center);
    InitialsSlot->SetVerticalAlignment(VAlign_Center);

    countText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("Count"));
    countText->SetFont(UiStyle::BoldOutlinedFont(12, 2));
    countText->SetColorAndOpacity(FLinearColor(1.f, 0.97f, 0.92f, 1.f));
    UOverlaySlot* CountSlot = Overlay->AddChildToOverlay(countText);
    CountSlot->SetHorizontalAlignment(HAlign_Right);
    CountSlot->SetVerticalAlignment(VAlign_Bottom);
    // Overhangs the frame's corner.
    CountSlot->SetPadding(FMargin(0.f, 0.f, -3.f, -5.f));
}

void UHudItemSlotWidget::SetItem(UItemData* item, int32 count, UTexture2D* icon)
{
    if (!item || !frame)
    {
        return;
    }
    const FLinearColor Colour = GetRarityColor(item->rarity);
    frame->SetBrush(FSlateRoundedBoxBrush(FLinearColor(0.07f, 0.04f, 0.1f, 0.82f), 9.f, Colour, 2.5f));
    if (UTexture2D* Texture = icon ? icon : item->icon.Get())
    {
        ShowIcon(Texture);
    }
    else
    {
        ShowInitials(*item, Colour);
    }
    ShowCount(count);
    // A fall is recorded without a bounce, so the counts 3, 2, 3 bounce again at the second 3. An
    // unchanged count leaves a running bounce alone.
    if (lastCount < count)
    {
        bounce = 1.f;
    }
    lastCount = count;
}

void UHudItemSlotWidget::ShowIcon(UTexture2D* Texture)
{
    // The brush is replaced just when the texture differs, so repeated calls with the same icon do
    // no brush work.
    if (iconImage->GetBrush().GetResourceObject() != Texture)
    {
        iconImage->SetBrushFromTexture(Texture, false);
    }
    iconImage->SetVisibility(ESlateVisibility::HitTestInvisible);
    initialsText->SetVisibility(ESlateVisibility::Collapsed);
}

void UHudItemSlotWidget::ShowInitials(const UItemData& Item, const FLinearColor& Colour)
{
    initialsText->SetText(FText::FromString(MakeHudInitials(Item.displayName.ToString())));
    initialsText->SetColorAndOpacity(Colour);
    iconImage->SetVisibility(ESlateVisibility::Collapsed);
    initialsText->SetVisibility(ESlateVisibility::HitTestInvisible);
}

void UHudItemSlotWidget::ShowCount(int32 Count)
{
    // A single copy shows no number; the label starts at "x2".
    countText->SetText(Count < 2 ? FText::GetEmpty() : FText::Format(NSLOCTEXT("ZimbleHUD", "ItemCount", "x{0}"), Count));
}

void UHudItemSlotWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    if (bounce <= 0.f)
    {
        return;
    }
    // The clamp lets the last step land on exactly 0, where both products below vanish. Scale 1
    // and angle 0 are thus written once before the early return above takes over, and the slot
    // does not stay skewed.
    bounce = FMath::Max(bounce - BounceDecayRate * InDeltaTime, 0.f);
    const float Progress = 1.f - bounce;
    // Halfway, bounce and Progress are both 0.5: the sine of 3.927 is -0.707, giving a scale of 1
    // - 0.45 * 0.5 * 0.707 = 0.84, while the angle is 10 * 0.5 * -1 = -5 degrees.
    const float Scale = 1.f + BounceScale * bounce * FMath::Sin(BounceScalePhase * Progress);
    SetRenderScale(FVector2D(Scale, Scale));
    SetRenderTransformAngle(BounceDegrees * bounce * FMath::Sin(BounceAnglePhase * Progress));
}
