/*
 * Checks one ability slot of the HUD, a diamond with an icon or initials, a key badge, a cooldown
 * veil and level pips, by calling its setters and reading the child widgets back. Setters apply
 * looks at once and may start a ready pulse, while the tick plays that pulse and then the glow.
 * The slot remembers its last fraction, level, key and glow, and several setters act only on a
 * change, so the order of calls within a test matters.
 */
#include "HUD/HudAbilitySlotWidget.h"
#include "HudSlotsTestFixture.h"

#include "Render/Texture.h"
#include "UI/Border.h"
#include "UI/HorizontalBox.h"
#include "UI/HorizontalBoxSlot.h"
#include "UI/Image.h"
#include "UI/ProgressBar.h"
#include "UI/SizeBox.h"
#include "UI/TextBlock.h"
#include "UI/VerticalBox.h"
#include "UI/VerticalBoxSlot.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// Amber marks a level at its maximum, on the pips and on the level number. Gold is the level
// number below the maximum in the stacked layout. Teal is merely the accent these tests pass in,
// chosen apart from both.
const FLinearColor Amber(1.f, 0.78f, 0.15f, 1.f);
const FLinearColor Gold(1.f, 0.82f, 0.25f, 1.f);
const FLinearColor Teal(0.2f, 0.8f, 0.7f, 1.f);

class HudAbilitySlot : public FHudSlotsTest
{
protected:
    // A slot with no icon texture, so it falls back to initials, plus a key label and the accent
    // colour. Tests that need another look call the setters again on top of this.
    UHudAbilitySlotWidget* MakeLive()
    {
        UHudAbilitySlotWidget* Slot = Make<UHudAbilitySlotWidget>();
        Slot->SetupIcon(nullptr, FText::FromString(TEXT("Super Big Wand")), FText::FromString(TEXT("Q")), Teal, 56.f);
        return Slot;
    }

    // Pulses fired by one call, the pulse cleared first so each call is seen alone.
    static bool Fires(UHudAbilitySlotWidget* Slot, TFunctionRef<void()> Call)
    {
        // A setter that does not fire leaves readyPulse alone, so an earlier pulse would otherwise
        // be taken for a new one. No tick runs in between, so a fresh pulse is still exactly 1.
        Slot->readyPulse = 0.f;
        Call();
        return Slot->readyPulse == 1.f;
    }

    // Each pip sits directly inside its own size box, which carries the width and height. The cast
    // gives null if that nesting changes.
    static USizeBox* PipSize(const UProgressBar* Pip) { return Cast<USizeBox>(Pip->GetParent()); }
    static FString Shown(const UTextBlock* Text) { return Text->GetText().ToString(); }
};
} // namespace

TEST_F(HudAbilitySlot, BuildsTheDiamondWithASideColumnAndTenHiddenPips)
{
    UHudAbilitySlotWidget* Slot = Make<UHudAbilitySlotWidget>();
    ASSERT_NE(Slot, nullptr);
    EXPECT_EQ(Slot->WidgetTree->RootWidget.Get(), Slot->rootColumn.Get());
    // Pairs each name in the widget tree with the member that should point to it. Both routes must
    // reach the same widget, since a lookup by name fails quietly with null after a rename.
    const TPair<const TCHAR*, UWidget*> Named[] = {
        {TEXT("Root"), Slot->rootColumn},       {TEXT("Row"), Slot->diamondRow},  {TEXT("DiamondSize"), Slot->diamondSizeBox},
        {TEXT("Diamond"), Slot->diamond},       {TEXT("Veil"), Slot->veil},       {TEXT("Icon"), Slot->iconImage},
        {TEXT("Initials"), Slot->initialsText}, {TEXT("Level"), Slot->levelText}, {TEXT("Side"), Slot->sideColumn},
        {TEXT("KeyBadge"), Slot->keyBadge},     {TEXT("Key"), Slot->keyText},     {TEXT("Pips"), Slot->pipsBox},
    };
    for (const TPair<const TCHAR*, UWidget*>& Pair : Named)
    {
        EXPECT_NE(Pair.Value, nullptr) << ZE::ToUtf8(FString(Pair.Key));
        EXPECT_EQ(Slot->GetWidgetFromName(Pair.Key), Pair.Value) << ZE::ToUtf8(FString(Pair.Key));
    }
    EXPECT_EQ(Slot->diamondSizeBox->GetWidthOverride(), 56.f);
    // The diamond is a square turned by its render transform, which layout ignores. A 56 square
    // has a diagonal of about 79.2, so its corners reach some 11.6 past the box on each side, and
    // neighbours need padding to stay clear.
    EXPECT_EQ(Slot->diamond->GetRenderTransformAngle(), 45.f);
    // The veil shows what is missing, not what is ready: 0 is a ready slot, and a waiting one is
    // covered from the bottom up.
    EXPECT_EQ(Slot->veil->BarFillType, EProgressBarFillType::BottomToTop);
    EXPECT_EQ(Slot->veil->GetPercent(), 0.f);
    EXPECT_EQ(Slot->diamondSizeBox->GetParent(), Slot->diamondRow.Get());
    EXPECT_EQ(Slot->sideColumn->GetParent(), Slot->diamondRow.Get());
    EXPECT_EQ(Slot->pipsBox->GetVisibility(), ESlateVisibility::Collapsed);
    // All ten pips exist from the start and are only shown or hidden later, so a level change
    // creates no widgets.
    ASSERT_EQ(Slot->pips.Num(), 10);
    for (const UProgressBar* Pip : Slot->pips)
    {
        EXPECT_EQ(Pip->GetVisibility(), ESlateVisibility::Collapsed);
        ASSERT_NE(PipSize(Pip), nullptr);
        EXPECT_EQ(PipSize(Pip)->GetParent(), Slot->pipsBox.Get());
        EXPECT_EQ(PipSize(Pip)->GetWidthOverride(), 16.f);
        EXPECT_EQ(PipSize(Pip)->GetHeightOverride(), 8.f);
    }
}

TEST_F(HudAbilitySlot, ALiveSlotShowsItsIconOrInitialsAndAnEmptyOneAFaintPlus)
{
    UHudAbilitySlotWidget* Slot = MakeLive();
    // At most two letters are taken: the third word of "Super Big Wand" adds nothing.
    EXPECT_EQ(Shown(Slot->initialsText), TEXT("SB"));
    EXPECT_EQ(Slot->initialsText->GetColorAndOpacity().GetSpecifiedColor(), Teal);
    EXPECT_EQ(Slot->iconImage->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Slot->keyBadge->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_EQ(Slot->diamond->GetBrush().OutlineSettings.Color.GetSpecifiedColor(), Teal);

    Slot->SetupIcon(nullptr, FText::FromString(TEXT("ab Coucou de Wand")), FText::GetEmpty(), Teal, 56.f);
    // "ab" and "de" give no letter, so the two initials come from Coucou and Wand rather than from
    // the first two words.
    EXPECT_EQ(Shown(Slot->initialsText), TEXT("CW"));
    EXPECT_EQ(Slot->keyBadge->GetVisibility(), ESlateVisibility::Collapsed) << "no label, no badge";

    UTexture2D* Icon = NewObject<UTexture2D>(GetWorld());
    Slot->SetupIcon(Icon, FText::FromString(TEXT("Dash")), FText::FromString(TEXT("Maj")), Teal, 40.f);
    EXPECT_EQ(Slot->iconImage->GetBrush().GetResourceObject(), Icon);
    // The icon is sized from the diamond passed in the same call, 38 for a diamond of 40, and not
    // from the 56 of the calls before.
    EXPECT_NEAR(Slot->iconImage->GetBrush().GetImageSize().X, 38.0, 1e-4);
    EXPECT_EQ(Slot->iconImage->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_EQ(Slot->initialsText->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Slot->diamondSizeBox->GetWidthOverride(), 40.f);
    EXPECT_EQ(Shown(Slot->keyText), TEXT("Maj"));

    // Gives the slot a level first, so that the zeros checked at the end prove a reset. A kept
    // level of 2 would make the next ability's first level look like a change from 2 rather than a
    // start from 0.
    Slot->SetLevel(2, 5);
    Slot->SetEmpty(Teal, 48.f);
    EXPECT_EQ(Shown(Slot->initialsText), TEXT("+"));
    EXPECT_NEAR(Slot->initialsText->GetColorAndOpacity().GetSpecifiedColor().A, 0.45f, 1e-6);
    // The faint look comes from alpha alone: 0.45 on the plus and 0.4 on the outline.
    EXPECT_NEAR(Slot->diamond->GetBrush().OutlineSettings.Color.GetSpecifiedColor().A, 0.4f, 1e-6);
    EXPECT_EQ(Slot->iconImage->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Slot->keyBadge->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Slot->levelCount, 0);
    EXPECT_EQ(Slot->levelMax, 0);
}

TEST_F(HudAbilitySlot, KeyBadgesFollowTheKeyTable)
{
    const FLinearColor White = FLinearColor::White;
    const FLinearColor Ink(0.1f, 0.07f, 0.14f, 1.f);
    const FLinearColor Cap(0.9f, 0.88f, 0.94f, 1.f);
    const FLinearColor Pill(0.32f, 0.3f, 0.38f, 1.f);
    struct FCase
    {
        FKey Key;
        const TCHAR* Label;
        FLinearColor Fill;
        FLinearColor LabelColour;
        float Radius;
        float SidePadding;
    };
    // Three families share a look: round face buttons with their own fills, grey pills for
    // shoulders and triggers, and light caps for keyboard and mouse. Y is the one face button here
    // with dark lettering. Both shift keys share one label.
    const FCase Cases[] = {
        {EKeys::Gamepad_FaceButton_Bottom, TEXT("A"), FLinearColor(0.25f, 0.68f, 0.25f, 1.f), White, 10.f, 6.f},
        {EKeys::Gamepad_FaceButton_Right, TEXT("B"), FLinearColor(0.85f, 0.2f, 0.2f, 1.f), White, 10.f, 6.f},
        {EKeys::Gamepad_FaceButton_Left, TEXT("X"), FLinearColor(0.2f, 0.45f, 0.9f, 1.f), White, 10.f, 6.f},
        {EKeys::Gamepad_FaceButton_Top, TEXT("Y"), FLinearColor(0.95f, 0.75f, 0.1f, 1.f), Ink, 10.f, 6.f},
        {EKeys::Gamepad_LeftShoulder, TEXT("LB"), Pill, White, 7.f, 5.f},
        {EKeys::Gamepad_RightShoulder, TEXT("RB"), Pill, White, 7.f, 5.f},
        {EKeys::Gamepad_LeftTrigger, TEXT("LT"), Pill, White, 7.f, 5.f},
        {EKeys::Gamepad_RightTrigger, TEXT("RT"), Pill, White, 7.f, 5.f},
        {EKeys::SpaceBar, TEXT("Espace"), Cap, Ink, 4.f, 5.f},
        {EKeys::LeftShift, TEXT("Maj"), Cap, Ink, 4.f, 5.f},
        {EKeys::RightShift, TEXT("Maj"), Cap, Ink, 4.f, 5.f},
        {EKeys::LeftMouseButton, TEXT("Clic G"), Cap, Ink, 4.f, 5.f},
        {EKeys::RightMouseButton, TEXT("Clic D"), Cap, Ink, 4.f, 5.f},
        {EKeys::MiddleMouseButton, TEXT("Clic M"), Cap, Ink, 4.f, 5.f},
    };
    for (const FCase& Case : Cases)
    {
        UHudAbilitySlotWidget* Slot = MakeLive();
        // MakeLive has already set the badge text to Q, so the label seen below must come from
        // this call.
        Slot->SetKey(Case.Key);
        const std::string Name = ZE::ToUtf8(Case.Key.GetFName().ToString());
        EXPECT_EQ(Shown(Slot->keyText), Case.Label) << Name;
        const FSlateBrush& Brush = Slot->keyBadge->GetBrush();
        EXPECT_EQ(Brush.TintColor.GetSpecifiedColor(), Case.Fill) << Name;
        EXPECT_EQ(Brush.OutlineSettings.CornerRadii.X, double(Case.Radius)) << Name;
        EXPECT_EQ(Brush.OutlineSettings.Width, 1.5f) << Name;
        EXPECT_EQ(Slot->keyText->GetColorAndOpacity().GetSpecifiedColor(), Case.LabelColour) << Name;
        EXPECT_EQ(Slot->keyText->GetFont().OutlineSettings.OutlineSize, 0) << Name << ": the badge's label is not outlined";
        EXPECT_EQ(Slot->keyBadge->GetPadding().Left, Case.SidePadding) << Name;
        EXPECT_EQ(Slot->keyBadge->GetPadding().Top, 1.f) << Name;
        EXPECT_EQ(Slot->keyBadge->GetVisibility(), ESlateVisibility::HitTestInvisible) << Name;
    }

    // Other keys take the engine's display name; the same key again leaves the badge alone.
    UHudAbilitySlotWidget* Slot = MakeLive();
    Slot->SetKey(EKeys::E);
    EXPECT_EQ(Slot->keyText->GetText().ToString(), EKeys::E.GetDisplayName().ToString());
    EXPECT_EQ(Slot->keyBadge->GetBrush().TintColor.GetSpecifiedColor(), Cap);
    // A text written by hand serves as a probe: any refresh of the badge would replace it. It
    // survives both the same key again and an empty FKey, which is ignored instead of blanking the
    // badge.
    Slot->keyText->SetText(FText::FromString(TEXT("touched")));
    Slot->SetKey(EKeys::E);
    Slot->SetKey(FKey());
    EXPECT_EQ(Shown(Slot->keyText), TEXT("touched"));
    // A gamepad key without a label of its own still gets the pill, while the E key above got the
    // cap. The fallback therefore changes only the label's source, not the family's look.
    Slot->SetKey(EKeys::Gamepad_DPad_Up);
    EXPECT_EQ(Slot->keyText->GetText().ToString(), EKeys::Gamepad_DPad_Up.GetDisplayName().ToString());
    EXPECT_EQ(Slot->keyBadge->GetBrush().TintColor.GetSpecifiedColor(), Pill);
}

TEST_F(HudAbilitySlot, ReadyAndLevelPulsesFireOnlyOnARise)
{
    UHudAbilitySlotWidget* Slot = MakeLive();
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetReadyFraction(1.f); })) << "the stored fraction starts full";
    // A falling fraction moves the veil to 1 - 0.5 = 0.5 but starts no pulse.
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetReadyFraction(0.5f); }));
    EXPECT_NEAR(Slot->veil->GetPercent(), 0.5f, 1e-6);
    EXPECT_TRUE(Fires(Slot, [&] { Slot->SetReadyFraction(1.f); }));
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetReadyFraction(1.f); }));
    // Clamped to 0, which covers the diamond fully. Unclamped, the veil would be asked for 1 -
    // (-3) = 4.
    Slot->SetReadyFraction(-3.f);
    EXPECT_EQ(Slot->veil->GetPercent(), 1.f) << "clamped";
    Slot->SetReadyFraction(0.99f);
    // 7 is clamped to 1 before it is compared and stored. From 0.99 that is still an arrival at
    // full, so it pulses however small the step.
    EXPECT_TRUE(Fires(Slot, [&] { Slot->SetReadyFraction(7.f); }));
    EXPECT_EQ(Slot->readyFraction, 1.f);

    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetLevel(0, 5); }));
    // Going from 0 to 1 is the ability being gained, not raised, so only a rise from a level of at
    // least 1 pulses.
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetLevel(1, 5); })) << "the first level is no gain";
    EXPECT_TRUE(Fires(Slot, [&] { Slot->SetLevel(2, 5); }));
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetLevel(2, 5); }));
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetLevel(1, 5); }));

    // Turning the glow on starts a pulse of its own, but only on the change from off to on.
    // Callers can pass true repeatedly without restarting it.
    EXPECT_TRUE(Fires(Slot, [&] { Slot->SetGlow(true); }));
    EXPECT_FALSE(Fires(Slot, [&] { Slot->SetGlow(true); })) << "already glowing";
    Slot->SetGlow(false);
    EXPECT_TRUE(Fires(Slot, [&] { Slot->SetGlow(true); }));
}

TEST_F(HudAbilitySlot, PipsShowTheLevelUpToTen)
{
    struct FCase
    {
        int32 Count;
        int32 Maximum;
        ESlateVisibility Box;
        int32 Shown;
        float Width;
        FLinearColor Colour;
    };
    // A maximum of 1 hides the whole box, though its one pip is still set visible inside. Pips are
    // 14 wide at a maximum of 5 and 9 wide at 8 and above. Past ten the row stops growing, so 4/12
    // shows ten pips with four filled. The colour turns amber only when count equals maximum.
    const FCase Cases[] = {
        {1, 1, ESlateVisibility::Collapsed, 1, 14.f, Amber}, {2, 5, ESlateVisibility::Visible, 5, 14.f, Teal},
        {5, 5, ESlateVisibility::Visible, 5, 14.f, Amber},   {3, 8, ESlateVisibility::Visible, 8, 9.f, Teal},
        {4, 12, ESlateVisibility::Visible, 10, 9.f, Teal},   {12, 12, ESlateVisibility::Visible, 10, 9.f, Amber},
    };
    for (const FCase& Case : Cases)
    {
        UHudAbilitySlotWidget* Slot = MakeLive();
        Slot->SetLevel(Case.Count, Case.Maximum);
        const std::string Label = std::to_string(Case.Count) + "/" + std::to_string(Case.Maximum);
        EXPECT_EQ(Slot->pipsBox->GetVisibility(), Case.Box) << Label;
        int32 Visible = 0;
        int32 Filled = 0;
        for (const UProgressBar* Pip : Slot->pips)
        {
            // Counts the pip's own visibility, which does not depend on its parent. This is why
            // 1/1 counts one pip inside a collapsed box.
            Visible += Pip->GetVisibility() == ESlateVisibility::Visible;
            Filled += Pip->GetPercent() == 1.f;
            // Width and colour are checked on all ten pips, hidden ones included, so a pip shown
            // later already has the right look.
            EXPECT_EQ(PipSize(Pip)->GetWidthOverride(), Case.Width) << Label;
            EXPECT_EQ(Pip->GetFillColorAndOpacity(), Case.Colour) << Label;
        }
        EXPECT_EQ(Visible, Case.Shown) << Label;
        EXPECT_EQ(Filled, FMath::Min(Case.Count, 10)) << Label;
    }
}

TEST_F(HudAbilitySlot, TheStackedLayoutMovesBadgeAndPipsUnderTheDiamondOnce)
{
    UHudAbilitySlotWidget* Slot = MakeLive();
    // Takes the side column out of the diamond's row and puts it below that row in the root
    // column, with badge and pips still inside it.
    Slot->SetLayout();
    EXPECT_TRUE(Slot->bStackedLayout);
    ASSERT_EQ(Slot->rootColumn->GetChildrenCount(), 2);
    EXPECT_EQ(Slot->rootColumn->GetChildAt(1), Slot->sideColumn.Get());
    EXPECT_EQ(Slot->diamondRow->GetChildrenCount(), 1);
    // The first Slot is the widget under test, the second is the panel slot that holds the child's
    // layout. Its class follows the parent, so the cast also proves that the column now sits in a
    // vertical box.
    EXPECT_EQ(Cast<UVerticalBoxSlot>(Slot->sideColumn->Slot.Get())->GetHorizontalAlignment(), HAlign_Center);
    EXPECT_EQ(Cast<UVerticalBoxSlot>(Slot->keyBadge->Slot.Get())->GetHorizontalAlignment(), HAlign_Center);
    EXPECT_EQ(Cast<UVerticalBoxSlot>(Slot->pipsBox->Slot.Get())->GetHorizontalAlignment(), HAlign_Center);
    // Left 13 and top 12 are more than the 11.6 by which the corners of a turned 56 square leave
    // their box.
    const FMargin Padding = Cast<UHorizontalBoxSlot>(Slot->diamondSizeBox->Slot.Get())->GetPadding();
    EXPECT_EQ(Padding.Left, 13.f);
    EXPECT_EQ(Padding.Top, 12.f);
    EXPECT_EQ(Padding.Bottom, 8.f);
    for (const UProgressBar* Pip : Slot->pips)
    {
        EXPECT_EQ(PipSize(Pip)->GetWidthOverride(), 9.f);
        EXPECT_EQ(PipSize(Pip)->GetHeightOverride(), 6.f);
    }
    // The flag set by the first call has to stop this one from moving the column again.
    Slot->SetLayout();
    EXPECT_EQ(Slot->rootColumn->GetChildrenCount(), 2) << "only once";

    // Stacked, the level shows in its number's colour, not in pips.
    Slot->SetLevel(2, 5);
    // In the side-by-side layout 2/5 shows five pips. Stacked, the box stays collapsed and the
    // number alone carries the level, gold below the maximum and amber at it.
    EXPECT_EQ(Slot->pipsBox->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Slot->levelText->GetColorAndOpacity().GetSpecifiedColor(), Gold);
    Slot->SetLevel(5, 5);
    EXPECT_EQ(Slot->levelText->GetColorAndOpacity().GetSpecifiedColor(), Amber);
}

TEST_F(HudAbilitySlot, TheTickPulsesThenGlowsThenRests)
{
    UHudAbilitySlotWidget* Slot = MakeLive();
    // Uneven channels, one of them 0, make it visible that the glow scales each channel by the
    // same factor instead of blending towards white.
    Slot->glowColor = FLinearColor(0.5f, 1.f, 0.f, 1.f);
    Slot->SetGlow(true);
    Tick(Slot, 0.2f);
    // The pulse falls by 2.5 a second, so 0.2 s takes it from 1 to 0.5 and 0.4 s ends it. At half
    // strength the diamond is a quarter larger than at rest.
    EXPECT_NEAR(Slot->readyPulse, 0.5f, 1e-5);
    EXPECT_NEAR(Slot->diamondSizeBox->RenderTransform.Scale.X, 1.25f, 1e-4);
    EXPECT_NEAR(Slot->diamond->GetBrushColor().B, 0.85f, 1e-5);
    EXPECT_EQ(Slot->glowClock, 0.f) << "the glow waits for the pulse";
    Tick(Slot, 0.2f);
    EXPECT_EQ(Slot->readyPulse, 0.f);

    // At the glow's crest (sin = 1) each channel is 1.6 times the glow colour.
    Tick(Slot, UE_PI / 14.f);
    const FLinearColor Brush = Slot->diamond->GetBrushColor();
    EXPECT_NEAR(Brush.R, 0.8f, 1e-4);
    EXPECT_NEAR(Brush.G, 1.6f, 1e-4);
    EXPECT_NEAR(Brush.B, 0.f, 1e-4);
    // Alpha is multiplied along with the colour channels, so it also goes to 1.6.
    EXPECT_NEAR(Brush.A, 1.6f, 1e-4);
    EXPECT_NEAR(Slot->diamondSizeBox->RenderTransform.Scale.Y, 1.06f, 1e-4);

    Slot->SetGlow(false);
    // SetGlow only flips the state. The next tick writes the resting white and scale 1, without
    // which the diamond would keep the last glowing frame.
    Tick(Slot, 0.1f);
    EXPECT_EQ(Slot->diamond->GetBrushColor(), FLinearColor::White);
    EXPECT_EQ(Slot->diamondSizeBox->RenderTransform.Scale, FVector2D(1.0, 1.0));
}
