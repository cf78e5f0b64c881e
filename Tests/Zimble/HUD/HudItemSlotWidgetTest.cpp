/*
 * Checks the slot that shows one item in the HUD: a frame in the rarity's colour, an icon or
 * initials, the number of copies and a bounce when that number rises. MakeItem supplies items with
 * their fields set by hand, and a test feeds them through SetItem, then reads the widget's parts,
 * its painted elements or its state after a tick of chosen length. The slot remembers the last
 * count, so the order of the SetItem calls within a test matters.
 */
#include "HUD/HudItemSlotWidget.h"
#include "HudSlotsTestFixture.h"

#include "Enemies/ItemData.h"
#include "Render/Texture.h"
#include "UI/Border.h"
#include "UI/Image.h"
#include "UI/OverlaySlot.h"
#include "UI/SizeBox.h"
#include "UI/TextBlock.h"
#include "UObject/UObjectGlobals.h"

namespace
{
class HudItemSlot : public FHudSlotsTest
{
protected:
    UItemData* MakeItem(const TCHAR* Name, EItemRarity Rarity = EItemRarity::Rare, UTexture2D* Icon = nullptr)
    {
        UItemData* Item = NewObject<UItemData>(GetWorld());
        Item->displayName = FText::FromString(Name);
        Item->rarity = Rarity;
        Item->icon = Icon;
        return Item;
    }

    static FString Shown(const UTextBlock* Text) { return Text->GetText().ToString(); }
};
} // namespace

TEST_F(HudItemSlot, BuildsASquareFrameWithTheCountOverhangingItsCorner)
{
    UHudItemSlotWidget* Slot = Make<UHudItemSlotWidget>();
    ASSERT_NE(Slot, nullptr);
    const USizeBox* Size = Cast<USizeBox>(Slot->WidgetTree->RootWidget.Get());
    ASSERT_NE(Size, nullptr);
    EXPECT_EQ(Size->GetFName(), FName(TEXT("Size")));
    EXPECT_EQ(Size->GetWidthOverride(), 50.f);
    EXPECT_EQ(Size->GetHeightOverride(), 50.f);
    // The bounce scales and turns the slot about this pivot, so the centre keeps it in place while
    // it moves.
    EXPECT_EQ(Slot->GetRenderTransformPivot(), FVector2D(0.5, 0.5));
    EXPECT_EQ(Slot->GetWidgetFromName(TEXT("Frame")), Slot->frame.Get());
    EXPECT_EQ(Slot->frame->GetPadding().Left, 5.f);
    EXPECT_EQ(Slot->GetWidgetFromName(TEXT("Icon")), Slot->iconImage.Get());
    EXPECT_EQ(Slot->initialsText->GetFont().Size, 16.f);
    EXPECT_EQ(Slot->countText->GetFont().Size, 12.f);
    EXPECT_EQ(Slot->countText->GetFont().OutlineSettings.OutlineSize, 2);
    const UOverlaySlot* CountSlot = Cast<UOverlaySlot>(Slot->countText->Slot.Get());
    ASSERT_NE(CountSlot, nullptr);
    EXPECT_EQ(CountSlot->GetHorizontalAlignment(), HAlign_Right);
    EXPECT_EQ(CountSlot->GetVerticalAlignment(), VAlign_Bottom);
    // Negative padding pushes the text out of the frame, here 3 units to the right and 5 below.
    EXPECT_EQ(CountSlot->GetPadding().Right, -3.f);
    EXPECT_EQ(CountSlot->GetPadding().Bottom, -5.f);
}

TEST_F(HudItemSlot, ShowsTheRarityFrameAndTheCountFromTwoCopies)
{
    UHudItemSlotWidget* Slot = Make<UHudItemSlotWidget>();
    // The count of 3 is dropped with the null item, so the next real item starts from 0.
    Slot->SetItem(nullptr, 3, nullptr);
    EXPECT_EQ(Slot->lastCount, 0) << "nothing without an item";

    UItemData* Item = MakeItem(TEXT("Cape de héros"), EItemRarity::Epic);
    Slot->SetItem(Item, 1, nullptr);
    EXPECT_EQ(Shown(Slot->countText), TEXT(""));
    EXPECT_EQ(Slot->frame->GetBrush().OutlineSettings.Color.GetSpecifiedColor(), GetRarityColor(EItemRarity::Epic));
    EXPECT_EQ(Slot->frame->GetBrush().OutlineSettings.Width, 2.5f);
    Slot->SetItem(Item, 2, nullptr);
    EXPECT_EQ(Shown(Slot->countText), TEXT("x2"));

    const FSlateWindowElementList Elements = Paint(Slot, FVector2D(50.0, 50.0));
    EXPECT_EQ(Elements.ZE_FindText(TEXT("x2")).Num(), 1);
}

TEST_F(HudItemSlot, PrefersTheGivenIconThenTheItemsThenInitials)
{
    UHudItemSlotWidget* Slot = Make<UHudItemSlotWidget>();
    UTexture2D* Own = NewObject<UTexture2D>(GetWorld());
    UTexture2D* Stage = NewObject<UTexture2D>(GetWorld());
    UItemData* Item = MakeItem(TEXT("Gros gaufre"), EItemRarity::Common, Own);

    Slot->SetItem(Item, 1, nullptr);
    EXPECT_EQ(Slot->iconImage->GetBrush().GetResourceObject(), Own);
    EXPECT_EQ(Slot->iconImage->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_EQ(Slot->initialsText->GetVisibility(), ESlateVisibility::Collapsed);
    Slot->SetItem(Item, 1, Stage);
    EXPECT_EQ(Slot->iconImage->GetBrush().GetResourceObject(), Stage);

    // The item and the count stay the same here, so the slot has to pick up the missing icon all
    // the same.
    Item->icon = nullptr;
    Slot->SetItem(Item, 1, nullptr);
    EXPECT_EQ(Slot->iconImage->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Slot->initialsText->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_EQ(Shown(Slot->initialsText), TEXT("GG"));
    EXPECT_EQ(Slot->initialsText->GetColorAndOpacity().GetSpecifiedColor(), GetRarityColor(EItemRarity::Common));
}

TEST_F(HudItemSlot, InitialsTakeTwoWordsOfThreeLettersOrMore)
{
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* Initials;
    };
    // Words of one or two letters are skipped and the first two longer ones count: "Gros gaufre de
    // la fête" gives G and G, and fête is left out. Tabs and line breaks part words as spaces do.
    // The g of géant is raised to G while the é of éclair stays as it is. Without a long word the
    // text is empty.
    const FCase Cases[] = {
        {TEXT("Gros gaufre de la fête"), TEXT("GG")}, {TEXT("  un   de la  "), TEXT("")},
        {TEXT("éclair géant"), TEXT("éG")},           {TEXT("Tiramisu"), TEXT("T")},
        {TEXT("ab\tcoucou  de\nwand"), TEXT("CW")},
    };
    UHudItemSlotWidget* Slot = Make<UHudItemSlotWidget>();
    for (const FCase& Case : Cases)
    {
        Slot->SetItem(MakeItem(Case.Name), 1, nullptr);
        EXPECT_EQ(Shown(Slot->initialsText), Case.Initials) << ZE::ToUtf8(FString(Case.Name));
    }
}

TEST_F(HudItemSlot, BouncesOnlyWhenTheCountRises)
{
    UHudItemSlotWidget* Slot = Make<UHudItemSlotWidget>();
    UItemData* Item = MakeItem(TEXT("Tiramisu"));
    Slot->SetItem(Item, 1, nullptr);
    EXPECT_EQ(Slot->bounce, 1.f) << "a new slot bounces once";

    // The bounce runs from 1 to 0 in 0.35 s, so 0.175 s leaves 0.5. There the scale is 1 + 0.225 *
    // sin(3.927), about 0.841, and the angle is 5 * sin(4.712), about -5 degrees.
    Tick(Slot, 0.175f);
    EXPECT_NEAR(Slot->bounce, 0.5f, 1e-4);
    const float Scale = 1.f + 0.45f * 0.5f * FMath::Sin(7.853982f * 0.5f);
    EXPECT_NEAR(Slot->RenderTransform.Scale.X, Scale, 1e-3);
    EXPECT_NEAR(Slot->RenderTransform.Scale.Y, Scale, 1e-3);
    EXPECT_NEAR(Slot->RenderTransform.Angle, 10.f * 0.5f * FMath::Sin(9.424778f * 0.5f), 1e-3);
    Tick(Slot, 0.2f);
    EXPECT_EQ(Slot->bounce, 0.f);
    EXPECT_NEAR(Slot->RenderTransform.Scale.X, 1.f, 1e-4) << "the curves end at rest";
    EXPECT_NEAR(Slot->RenderTransform.Angle, 0.f, 1e-3);

    // Going from 1 to 3 starts another bounce and the 0.35 s tick runs it out, so a bounce seen
    // after the fall to 2 could come from that fall alone.
    Slot->SetItem(Item, 3, nullptr);
    Tick(Slot, 0.35f);
    Slot->SetItem(Item, 2, nullptr);
    EXPECT_EQ(Slot->bounce, 0.f) << "a fall only changes the text";
    EXPECT_EQ(Shown(Slot->countText), TEXT("x2"));
    // The fall stored 2 as the last count, so 3 is a rise again.
    Slot->SetItem(Item, 3, nullptr);
    EXPECT_EQ(Slot->bounce, 1.f);
}
