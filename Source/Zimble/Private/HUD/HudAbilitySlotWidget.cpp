/*
 * Builds the slot's widget tree in code and turns the values pushed into it into brushes, texts,
 * visibilities and animation. Setters that change a static look write to the widgets at once; a
 * level gain, a finished recharge or a newly lit glow sets readyPulse, which NativeTick then plays
 * out frame by frame. A running pulse takes precedence over the glow, and the glow over the
 * resting look. SetupIcon or SetEmpty belongs before SetLevel: the pips copy slotColor only when
 * the level changes, so a later colour waits for the next change.
 */
#include "HUD/HudAbilitySlotWidget.h"

#include "HUD/HudInitials.h"
#include "Menus/UiStyle.h"
#include "Render/Texture.h"
#include "UI/Border.h"
#include "UI/HorizontalBox.h"
#include "UI/HorizontalBoxSlot.h"
#include "UI/Image.h"
#include "UI/Overlay.h"
#include "UI/OverlaySlot.h"
#include "UI/ProgressBar.h"
#include "UI/SizeBox.h"
#include "UI/TextBlock.h"
#include "UI/VerticalBox.h"
#include "UI/VerticalBoxSlot.h"

ZE_BEGIN_REFLECT(UHudAbilitySlotWidget, nullptr, CLASS_None)
ZE_PROPERTY(rootColumn)
ZE_PROPERTY(diamondRow)
ZE_PROPERTY(diamondSizeBox)
ZE_PROPERTY(diamond)
ZE_PROPERTY(veil)
ZE_PROPERTY(iconImage)
ZE_PROPERTY(initialsText)
ZE_PROPERTY(levelText)
ZE_PROPERTY(sideColumn)
ZE_PROPERTY(keyBadge)
ZE_PROPERTY(keyText)
ZE_PROPERTY(pipsBox)
ZE_PROPERTY(pips)
ZE_END_REFLECT()

namespace
{
constexpr int32 NumPips = 10;
const FLinearColor PanelFill(0.07f, 0.04f, 0.1f, 0.82f);
const FLinearColor Gold(1.f, 0.82f, 0.25f, 1.f);
const FLinearColor Amber(1.f, 0.78f, 0.15f, 1.f);
const FLinearColor BadgeInk(0.1f, 0.07f, 0.14f, 1.f);
const FLinearColor GamepadBadgeFill(0.32f, 0.3f, 0.38f, 1.f);
const FLinearColor KeyboardBadgeFill(0.9f, 0.88f, 0.94f, 1.f);
// Per second: a pulse falls from 1 to 0 in 1 / 2.5 = 0.4 s.
constexpr float PulseDecayRate = 2.5f;
// Radians per second: one glow wave lasts 2 pi / 7, about 0.9 s.
constexpr float GlowRate = 7.f;

struct FKeyBadgeLook
{
    FText Label;
    FLinearColor Fill;
    FLinearColor Ink;
    float Radius = 4.f;
};

// Face buttons wear their pad colours; shoulders, triggers and other pad keys a grey pill; every
// other key a pale key cap, with French names for the keys whose engine names are English.
FKeyBadgeLook LookOfKey(const FKey& Key)
{
    const FLinearColor White = FLinearColor::White;
    struct FNamedLook
    {
        const FKey& Key;
        const TCHAR* Label;
        FLinearColor Fill;
        FLinearColor Ink;
        float Radius;
    };
    // Static, so the table is built once, on the first call. The colours are held by value; only
    // the key is a reference, to the lasting EKeys constant.
    static const FNamedLook GamepadLooks[] = {
        {EKeys::Gamepad_FaceButton_Bottom, TEXT("A"), FLinearColor(0.25f, 0.68f, 0.25f, 1.f), White, 10.f},
        {EKeys::Gamepad_FaceButton_Right, TEXT("B"), FLinearColor(0.85f, 0.2f, 0.2f, 1.f), White, 10.f},
        {EKeys::Gamepad_FaceButton_Left, TEXT("X"), FLinearColor(0.2f, 0.45f, 0.9f, 1.f), White, 10.f},
        {EKeys::Gamepad_FaceButton_Top, TEXT("Y"), FLinearColor(0.95f, 0.75f, 0.1f, 1.f), BadgeInk, 10.f},
        {EKeys::Gamepad_LeftShoulder, TEXT("LB"), GamepadBadgeFill, White, 7.f},
        {EKeys::Gamepad_RightShoulder, TEXT("RB"), GamepadBadgeFill, White, 7.f},
        {EKeys::Gamepad_LeftTrigger, TEXT("LT"), GamepadBadgeFill, White, 7.f},
        {EKeys::Gamepad_RightTrigger, TEXT("RT"), GamepadBadgeFill, White, 7.f},
    };
    for (const FNamedLook& Look : GamepadLooks)
    {
        if (Look.Key == Key)
        {
            return {FText::FromString(Look.Label), Look.Fill, Look.Ink, Look.Radius};
        }
    }
    // Pad keys without a row in the table keep the engine's own name on the grey pill. This test
    // has to come before the keyboard part, which would give them a key cap.
    if (Key.IsGamepadKey())
    {
        return {Key.GetDisplayName(), GamepadBadgeFill, White, 7.f};
    }
    FText Label = Key.GetDisplayName();
    if (Key == EKeys::SpaceBar)
    {
        Label = NSLOCTEXT("ZimbleHUD", "KeySpace", "Espace");
    }
    else if (Key == EKeys::LeftShift || Key == EKeys::RightShift)
    {
        Label = NSLOCTEXT("ZimbleHUD", "KeyShift", "Maj");
    }
    else if (Key == EKeys::LeftMouseButton)
    {
        Label = NSLOCTEXT("ZimbleHUD", "KeyLeftMouse", "Clic G");
    }
    else if (Key == EKeys::RightMouseButton)
    {
        Label = NSLOCTEXT("ZimbleHUD", "KeyRightMouse", "Clic D");
    }
    else if (Key == EKeys::MiddleMouseButton)
    {
        Label = NSLOCTEXT("ZimbleHUD", "KeyMiddleMouse", "Clic M");
    }
    return {Label, KeyboardBadgeFill, BadgeInk, 4.f};
}

FLinearColor WithAlphaScaled(FLinearColor Colour, float Factor)
{
    Colour.A *= Factor;
    return Colour;
}

// The widget's slot as the given type, or null when the widget is null or sits in another kind of
// panel. Reparenting gives a widget a new slot, so ask again after a move.
template <class TSlot> TSlot* SlotOf(const UWidget* Widget)
{
    return Widget ? Cast<TSlot>(Widget->Slot.Get()) : nullptr;
}
} // namespace

// The root check keeps a second call from building the tree twice. Without a WidgetTree the widget
// pointers stay null, which the setters and the tick test for before drawing on them.
bool UHudAbilitySlotWidget::Initialize()
{
    const bool bFirst = Super::Initialize();
    if (WidgetTree && !WidgetTree->RootWidget)
    {
        BuildTree();
    }
    return bFirst;
}

// The row has to exist before either half is built, and the diamond goes first because a
// horizontal box lays its children out in the order they are added.
void UHudAbilitySlotWidget::BuildTree()
{
    rootColumn = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("Root"));
    WidgetTree->RootWidget = rootColumn;
    diamondRow = WidgetTree->ConstructWidget<UHorizontalBox>(UHorizontalBox::StaticClass(), TEXT("Row"));
    rootColumn->AddChildToVerticalBox(diamondRow);
    BuildDiamond();
    BuildSide();
}

// The overlay stacks its children in the order added: diamond, icon, initials, level number. Only
// the border is turned by 45 degrees, so the veil inside it turns along while icon and texts, its
// siblings, stay upright.
void UHudAbilitySlotWidget::BuildDiamond()
{
    diamondSizeBox = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), TEXT("DiamondSize"));
    // A starting size; SetupIcon and SetEmpty replace it with their own.
    SetDiamondSize(56.f);
    diamondSizeBox->SetRenderTransformPivot(FVector2D(0.5, 0.5));
    UHorizontalBoxSlot* SizeSlot = diamondRow->AddChildToHorizontalBox(diamondSizeBox);
    SizeSlot->SetVerticalAlignment(VAlign_Center);
    // A render rotation does not count in layout, so the turned corners reach past the size box.
    // At 56 the diagonal is about 79.2, some 11.6 beyond each side, and this padding keeps room
    // for them.
    SizeSlot->SetPadding(FMargin(10.f, 10.f, 14.f, 10.f));
    UOverlay* Overlay = WidgetTree->ConstructWidget<UOverlay>(UOverlay::StaticClass(), TEXT("Overlay"));
    diamondSizeBox->SetContent(Overlay);

    diamond = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("Diamond"));
    // Keeps the veil inside the outline, which is at most 2.5 wide.
    diamond->SetPadding(FMargin(3.f));
    diamond->SetRenderTransformPivot(FVector2D(0.5, 0.5));
    diamond->SetRenderTransformAngle(45.f);
    UOverlaySlot* DiamondSlot = Overlay->AddChildToOverlay(diamond);
    DiamondSlot->SetHorizontalAlignment(HAlign_Fill);
    DiamondSlot->SetVerticalAlignment(VAlign_Fill);

    veil = WidgetTree->ConstructWidget<UProgressBar>(UProgressBar::StaticClass(), TEXT("Veil"));
    veil->SetBarFillType(EProgressBarFillType::BottomToTop);
    FProgressBarStyle VeilStyle = FProgressBarStyle::GetDefault();
    // No background, so the part of the bar that is not filled lets the diamond's own panel show
    // through.
    VeilStyle.SetBackgroundImage(FSlateNoResource());
    // White, because the fill colour set below multiplies the brush.
    VeilStyle.SetFillImage(FSlateRoundedBoxBrush(FLinearColor::White, 4.f));
    veil->SetWidgetStyle(VeilStyle);
    veil->SetFillColorAndOpacity(FLinearColor(0.f, 0.f, 0.f, 0.62f));
    // No veil means fully charged, in step with readyFraction starting at 1.
    veil->SetPercent(0.f);
    diamond->SetContent(veil);

    iconImage = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass(), TEXT("Icon"));
    UOverlaySlot* IconSlot = Overlay->AddChildToOverlay(iconImage);
    IconSlot->SetHorizontalAlignment(HAlign_Center);
    IconSlot->SetVerticalAlignment(VAlign_Center);

    initialsText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("Initials"));
    initialsText->SetFont(UiStyle::BoldOutlinedFont(16, 2));
    UOverlaySlot* InitialsSlot = Overlay->AddChildToOverlay(initialsText);
    InitialsSlot->SetHorizontalAlignment(HAlign_Center);
    InitialsSlot->SetVerticalAlignment(VAlign_Center);

    levelText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("Level"));
    levelText->SetFont(UiStyle::BoldOutlinedFont(13, 2));
    levelText->SetColorAndOpacity(Gold);
    UOverlaySlot* LevelSlot = Overlay->AddChildToOverlay(levelText);
    LevelSlot->SetHorizontalAlignment(HAlign_Center);
    LevelSlot->SetVerticalAlignment(VAlign_Bottom);
    // Hangs below the diamond.
    LevelSlot->SetPadding(FMargin(0.f, 0.f, 0.f, -12.f));
}

void UHudAbilitySlotWidget::BuildSide()
{
    sideColumn = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("Side"));
    diamondRow->AddChildToHorizontalBox(sideColumn)->SetVerticalAlignment(VAlign_Center);

    keyBadge = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("KeyBadge"));
    sideColumn->AddChildToVerticalBox(keyBadge)->SetHorizontalAlignment(HAlign_Left);
    keyText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("Key"));
    keyText->SetFont(UiStyle::BoldOutlinedFont(12, 1));
    keyText->SetColorAndOpacity(FLinearColor(0.8f, 0.76f, 0.72f, 1.f));
    keyBadge->SetContent(keyText);

    pipsBox = WidgetTree->ConstructWidget<UHorizontalBox>(UHorizontalBox::StaticClass(), TEXT("Pips"));
    // Stays hidden until ShowLevelInPips sees a maximum of at least 2.
    pipsBox->SetVisibility(ESlateVisibility::Collapsed);
    sideColumn->AddChildToVerticalBox(pipsBox)->SetPadding(FMargin(0.f, 4.f, 0.f, 0.f));

    FProgressBarStyle PipStyle = FProgressBarStyle::GetDefault();
    PipStyle.SetBackgroundImage(FSlateRoundedBoxBrush(PanelFill, 3.f));
    PipStyle.SetFillImage(FSlateRoundedBoxBrush(FLinearColor::White, 3.f));
    pips.Reset(NumPips);
    // The whole row is built up front, so a level change only has to show, hide and fill pips. The
    // array holds the bars; the size box around each is reached as its parent.
    for (int32 Index = 0; Index < NumPips; ++Index)
    {
        USizeBox* PipSize = WidgetTree->ConstructWidget<USizeBox>();
        PipSize->SetWidthOverride(16.f);
        PipSize->SetHeightOverride(8.f);
        UProgressBar* Pip = WidgetTree->ConstructWidget<UProgressBar>();
        Pip->SetWidgetStyle(PipStyle);
        Pip->SetVisibility(ESlateVisibility::Collapsed);
        PipSize->SetContent(Pip);
        pipsBox->AddChildToHorizontalBox(PipSize)->SetPadding(FMargin(0.f, 0.f, 3.f, 0.f));
        pips.Add(Pip);
    }
}

void UHudAbilitySlotWidget::SetDiamondSize(float Size)
{
    diamondSizeBox->SetWidthOverride(Size);
    diamondSizeBox->SetHeightOverride(Size);
}

// Shows exactly one of icon and initials and collapses the other, so a slot can be set up again
// with or without an icon. Charge, level and glow are left as they are.
void UHudAbilitySlotWidget::SetupIcon(UTexture2D* icon, const FText& name, const FText& keyLabel, const FLinearColor& colour, float size)
{
    if (!diamond)
    {
        return;
    }
    slotColor = colour;
    SetDiamondSize(size);
    diamond->SetBrush(FSlateRoundedBoxBrush(PanelFill, 6.f, colour, 2.5f));
    if (icon)
    {
        // False keeps the texture's own size out of the brush; the next line sets it from the
        // slot, for example 53.2 for a size of 56.
        iconImage->SetBrushFromTexture(icon, false);
        iconImage->SetBrushSize(FVector2D(0.95 * size, 0.95 * size));
        iconImage->SetVisibility(ESlateVisibility::HitTestInvisible);
        initialsText->SetVisibility(ESlateVisibility::Collapsed);
    }
    else
    {
        initialsText->SetText(FText::FromString(MakeHudInitials(name.ToString())));
        initialsText->SetColorAndOpacity(colour);
        initialsText->SetVisibility(ESlateVisibility::HitTestInvisible);
        iconImage->SetVisibility(ESlateVisibility::Collapsed);
    }
    keyText->SetText(keyLabel);
    keyBadge->SetVisibility(keyLabel.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
}

void UHudAbilitySlotWidget::SetEmpty(const FLinearColor& colour, float size)
{
    if (!diamond)
    {
        return;
    }
    slotColor = colour;
    SetDiamondSize(size);
    // The panel colour at 0.45 of its opacity: 0.82 * 0.45 = 0.369.
    diamond->SetBrush(FSlateRoundedBoxBrush(FLinearColor(0.07f, 0.04f, 0.1f, 0.369f), 6.f, WithAlphaScaled(colour, 0.4f), 2.f));
    iconImage->SetVisibility(ESlateVisibility::Collapsed);
    initialsText->SetText(FText::FromString(TEXT("+")));
    initialsText->SetColorAndOpacity(WithAlphaScaled(colour, 0.45f));
    initialsText->SetVisibility(ESlateVisibility::Visible);
    keyBadge->SetVisibility(ESlateVisibility::Collapsed);
    levelText->SetText(FText::GetEmpty());
    // Back at zero, the first level given to the slot later does not count as a gain and starts no
    // pulse.
    levelCount = 0;
    levelMax = 0;
}

// An invalid key leaves the last badge standing, and a repeated one returns before any brush or
// font is rebuilt.
void UHudAbilitySlotWidget::SetKey(const FKey& key)
{
    if (!key.IsValid() || key == currentKey || !keyBadge)
    {
        return;
    }
    currentKey = key;
    const FKeyBadgeLook Look = LookOfKey(key);
    keyBadge->SetBrush(FSlateRoundedBoxBrush(Look.Fill, Look.Radius, FLinearColor(0.f, 0.f, 0.f, 0.6f), 1.5f));
    // A, B, X and Y get wider sides to look like round buttons. The pad test keeps one-letter
    // keyboard keys out.
    const bool bRoundButton = key.IsGamepadKey() && Look.Label.ToString().Len() == 1;
    keyBadge->SetPadding(FMargin(bRoundButton ? 6.f : 5.f, 1.f));
    keyText->SetText(Look.Label);
    keyText->SetFont(UiStyle::BoldFont(12));
    keyText->SetColorAndOpacity(Look.Ink);
    keyBadge->SetVisibility(ESlateVisibility::HitTestInvisible);
}

// Returns early on unchanged values, so it can be called every tick. In the stacked layout the
// pips are hidden and only the number's colour is set here, amber at the maximum and gold below
// it.
void UHudAbilitySlotWidget::SetLevel(int32 count, int32 maximum)
{
    if (count == levelCount && maximum == levelMax)
    {
        return;
    }
    // Has to compare before the new count is stored. Going from 1 to 2 pulses; 0 to 1 and 3 to 2
    // do not.
    if (levelCount > 0 && levelCount < count)
    {
        readyPulse = 1.f;
    }
    levelCount = count;
    levelMax = maximum;
    const bool bFull = count >= maximum;
    if (bStackedLayout)
    {
        if (pipsBox)
        {
            pipsBox->SetVisibility(ESlateVisibility::Collapsed);
        }
        if (levelText)
        {
            levelText->SetColorAndOpacity(bFull ? Amber : Gold);
        }
        return;
    }
    ShowLevelInPips(bFull);
}

// With count 3 and maximum 5, the first three pips are full, the next two empty and the other five
// collapsed.
void UHudAbilitySlotWidget::ShowLevelInPips(bool bFull)
{
    if (!pipsBox)
    {
        return;
    }
    const FLinearColor PipColour = bFull ? Amber : slotColor;
    pipsBox->SetVisibility(levelMax < 2 ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
    // From seven levels on the pips get narrower to keep the row short: with the gap of 3, ten
    // take 120 instead of 170.
    const float PipWidth = levelMax < 7 ? 14.f : 9.f;
    for (int32 Index = 0; Index < pips.Num(); ++Index)
    {
        UProgressBar* Pip = pips[Index];
        if (USizeBox* PipSize = Cast<USizeBox>(Pip->GetParent()))
        {
            PipSize->SetWidthOverride(PipWidth);
        }
        Pip->SetVisibility(Index < levelMax ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
        Pip->SetPercent(Index < levelCount ? 1.f : 0.f);
        Pip->SetFillColorAndOpacity(PipColour);
    }
}

// The veil covers what is still missing: a fraction of 0.25 leaves it at 0.75. Clamping first
// makes anything above 1 count as ready.
void UHudAbilitySlotWidget::SetReadyFraction(float fraction)
{
    const float Fraction = FMath::Clamp(fraction, 0.f, 1.f);
    if (veil)
    {
        veil->SetPercent(1.f - Fraction);
    }
    // Fires only on the step from below 1 to 1, so a slot that stays charged, or starts charged,
    // does not pulse.
    if (Fraction >= 1.f && readyFraction < 1.f)
    {
        readyPulse = 1.f;
    }
    readyFraction = Fraction;
}

// One way only: the flag turns later calls into no-ops. It is set after the null checks, so a call
// made before the tree exists can be repeated.
void UHudAbilitySlotWidget::SetLayout()
{
    if (bStackedLayout || !sideColumn || !rootColumn)
    {
        return;
    }
    bStackedLayout = true;
    if (UHorizontalBoxSlot* SizeSlot = SlotOf<UHorizontalBoxSlot>(diamondSizeBox))
    {
        SizeSlot->SetPadding(FMargin(13.f, 12.f, 13.f, 8.f));
    }
    sideColumn->RemoveFromParent();
    // The move creates a new slot, so the alignment has to be set here again. The badge and pips
    // keep their slots inside the column and are centred below.
    rootColumn->AddChildToVerticalBox(sideColumn)->SetHorizontalAlignment(HAlign_Center);
    for (UWidget* Child : {static_cast<UWidget*>(keyBadge.Get()), static_cast<UWidget*>(pipsBox.Get())})
    {
        if (UVerticalBoxSlot* ChildSlot = SlotOf<UVerticalBoxSlot>(Child))
        {
            ChildSlot->SetHorizontalAlignment(HAlign_Center);
        }
    }
    // These sizes last, since SetLevel no longer reaches ShowLevelInPips in this layout.
    for (UProgressBar* Pip : pips)
    {
        if (USizeBox* PipSize = Cast<USizeBox>(Pip->GetParent()))
        {
            PipSize->SetWidthOverride(9.f);
            PipSize->SetHeightOverride(6.f);
        }
    }
}

void UHudAbilitySlotWidget::SetGlow(bool bOn)
{
    // Only the switch from off to on restarts the wave and adds a pulse; repeating true every tick
    // leaves both running.
    if (bOn && !bGlow)
    {
        glowClock = 0.f;
        readyPulse = 1.f;
    }
    bGlow = bOn;
}

// Each of the three branches writes both scale and tint, so none has to clean up after another.
// While a pulse runs, glowClock stands still.
void UHudAbilitySlotWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    if (!diamond || !diamondSizeBox)
    {
        return;
    }
    if (readyPulse > 0.f)
    {
        AnimatePulse(InDeltaTime);
    }
    else if (bGlow)
    {
        AnimateGlow(InDeltaTime);
    }
    else
    {
        ShowDiamondAtRest();
    }
}

// Half a sine wave: scale 1 at the start, 1.25 when readyPulse is 0.5, and 1 again at 0. Blue
// climbs from 0.7 to 1, so the yellowish tint has faded to white when the pulse ends.
void UHudAbilitySlotWidget::AnimatePulse(float DeltaTime)
{
    readyPulse = FMath::Max(readyPulse - PulseDecayRate * DeltaTime, 0.f);
    const float Scale = 1.f + 0.25f * FMath::Sin((1.f - readyPulse) * UE_PI);
    diamondSizeBox->SetRenderScale(FVector2D(Scale, Scale));
    diamond->SetBrushColor(FLinearColor(1.f, 1.f, 1.f - 0.3f * readyPulse, 1.f));
}

// Strength swings between 0.45 and 1 and blends each channel from 1 towards 1.6 times the glow
// colour. A channel of 1 moves between 1.27 and 1.6, one of 0.5 between 0.91 and 0.8. The scale
// runs from 1 to 1.06, never below the resting size.
void UHudAbilitySlotWidget::AnimateGlow(float DeltaTime)
{
    glowClock += DeltaTime;
    const float Wave = FMath::Sin(GlowRate * glowClock);
    const float Strength = 0.725f + 0.275f * Wave;
    const auto Channel = [Strength](float Glow) { return 1.f + (1.6f * Glow - 1.f) * Strength; };
    diamond->SetBrushColor(FLinearColor(Channel(glowColor.R), Channel(glowColor.G), Channel(glowColor.B), Channel(glowColor.A)));
    const float Scale = 1.03f + 0.03f * Wave;
    diamondSizeBox->SetRenderScale(FVector2D(Scale, Scale));
}

// Needed because a glow that is switched off leaves its last tint and scale on the widgets.
void UHudAbilitySlotWidget::ShowDiamondAtRest()
{
    diamond->SetBrushColor(FLinearColor::White);
    diamondSizeBox->SetRenderScale(FVector2D(1.0, 1.0));
}
