/*
 * Checks sizes, positions and painted elements of the layout widgets against numbers worked out by
 * hand. The UILayout fixture builds widgets in one transient widget tree, and Paint lays a root
 * widget out at a given size while filling the fixture's element list. Positions are then read
 * from each widget's cached geometry, and tints, layers and texts from the element list, so both
 * are meaningful only after a Paint. Text sizes come from a fixed metric instead of real font
 * files, which keeps the expected numbers exact.
 */
#include "UITestTypes.h"

#include "Core/StringConv.h"

#include "UI/Border.h"
#include "UI/CanvasPanel.h"
#include "UI/FontMeasure.h"
#include "UI/HorizontalBox.h"
#include "UI/Image.h"
#include "UI/Overlay.h"
#include "UI/ProgressBar.h"
#include "UI/ScaleBox.h"
#include "UI/SizeBox.h"
#include "UI/Spacer.h"
#include "UI/TextBlock.h"
#include "UI/UITestHooks.h"
#include "UI/VerticalBox.h"
#include "UI/WrapBox.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Widgets painted alone, without the engine: everything lives in one tree that the test frees.
class UILayout : public ::testing::Test
{
protected:
    void SetUp() override { Tree = NewObject<UWidgetTree>(GetTransientPackage()); }
    // Marks the tree as garbage and purges at once, so its widgets do not pile up from one test to
    // the next.
    void TearDown() override
    {
        Tree->MarkAsGarbage();
        ZE::PurgeGarbage();
    }

    template <class T> T* Make() { return Tree->ConstructWidget<T>(T::StaticClass()); }

    // Paints the widget alone at a size; returns the top layer.
    int32 Paint(UWidget* Root, FVector2D Size)
    {
        // Each paint starts from an empty list, so ZE_Find sees only the elements of the latest
        // one.
        Elements.ZE_Reset();
        return ZE::FUITestHooks::PaintWidget(Root, Size, Elements);
    }

    // Reads what the last Paint left behind; for a widget that has not been painted yet the rect
    // says nothing.
    static FSlateRect RectOf(const UWidget* Widget) { return Widget->GetCachedGeometry().GetRenderBoundingRect(); }

    // A spacer has a desired size but draws nothing, which suits tests that look only at geometry;
    // those that look for painted elements use UImage.
    USpacer* Spacer(double X, double Y)
    {
        USpacer* Made = Make<USpacer>();
        Made->SetSize(FVector2D(X, Y));
        return Made;
    }

    UWidgetTree* Tree = nullptr;
    FSlateWindowElementList Elements;
};

// Takes four edges, not a position and a size, and allows for float rounding.
void ExpectRect(const FSlateRect& Actual, float Left, float Top, float Right, float Bottom)
{
    EXPECT_NEAR(Actual.Left, Left, 1e-3);
    EXPECT_NEAR(Actual.Top, Top, 1e-3);
    EXPECT_NEAR(Actual.Right, Right, 1e-3);
    EXPECT_NEAR(Actual.Bottom, Bottom, 1e-3);
}
} // namespace

TEST(FontMeasure, FollowsTheFixedMetric)
{
    struct FCase
    {
        const TCHAR* Text;
        float Size;
        int32 Outline;
        float Scale;
        FVector2D Expected;
    };
    // A character advances 0.6 x size and a line is 1.2 x size high, so an empty text is still one
    // line high. The outline adds its width on both sides of each axis, and the scale multiplies
    // the sum: "abc" at size 10 with outline 2 is 18 + 4 by 12 + 4, or 22 by 16, and twice that at
    // scale 2.
    const FCase Cases[] = {
        {TEXT("abc"), 10.f, 0, 1.f, FVector2D(18.0, 12.0)},
        {TEXT(""), 10.f, 0, 1.f, FVector2D(0.0, 12.0)},
        // The widest line sets the width; each line is 1.2 x size high.
        {TEXT("ab\nabcd"), 10.f, 0, 1.f, FVector2D(24.0, 24.0)},
        {TEXT("abc"), 10.f, 2, 1.f, FVector2D(22.0, 16.0)},
        {TEXT("abc"), 10.f, 2, 2.f, FVector2D(44.0, 32.0)},
        // One TCHAR per shown character: accented letters advance like any other.
        {TEXT("été"), 20.f, 0, 1.f, FVector2D(36.0, 24.0)},
    };
    const FSlateFontMeasure Measure;
    for (const FCase& Case : Cases)
    {
        FSlateFontInfo Font = FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), Case.Size);
        Font.OutlineSettings.OutlineSize = Case.Outline;
        const FVector2D Size = Measure.Measure(FString(Case.Text), Font, Case.Scale);
        EXPECT_NEAR(Size.X, Case.Expected.X, 1e-4) << ZE::ToUtf8(FString(Case.Text));
        EXPECT_NEAR(Size.Y, Case.Expected.Y, 1e-4) << ZE::ToUtf8(FString(Case.Text));
    }
}

TEST_F(UILayout, CanvasPlacesPointAndStretchedAnchors)
{
    struct FCase
    {
        FAnchors Anchors;
        // The meaning depends on the anchors, for each axis. On a pointed axis the values are a
        // position and a size; on a stretched one they are insets from the two anchored edges.
        FMargin Offsets;
        FVector2D Alignment;
        FSlateRect Expected;
    };
    // The canvas is 400 by 200. In the centred case the anchor is at (200, 100), and alignment 0.5
    // moves the 100 by 50 child back by (50, 25) to (150, 75). In the bottom right case the right
    // edge is 400 - 10 = 390 and the left edge 390 - 50 = 340. The fully stretched case gives
    // right 400 - 30 = 370 and bottom 200 - 40 = 160, with its alignment ignored.
    const FCase Cases[] = {
        {FAnchors(0.f, 0.f), FMargin(10.f, 20.f, 100.f, 30.f), FVector2D(0.0, 0.0), FSlateRect(10.f, 20.f, 110.f, 50.f)},
        {FAnchors(0.5f, 0.5f), FMargin(0.f, 0.f, 100.f, 50.f), FVector2D(0.5, 0.5), FSlateRect(150.f, 75.f, 250.f, 125.f)},
        {FAnchors(1.f, 1.f), FMargin(-10.f, -10.f, 50.f, 20.f), FVector2D(1.0, 1.0), FSlateRect(340.f, 170.f, 390.f, 190.f)},
        {FAnchors(0.f, 0.f, 1.f, 1.f), FMargin(10.f, 20.f, 30.f, 40.f), FVector2D(0.5, 0.5), FSlateRect(10.f, 20.f, 370.f, 160.f)},
        // Stretched across, pointed down: the alignment applies only to the pointed axis.
        {FAnchors(0.f, 0.5f, 1.f, 0.5f), FMargin(5.f, 0.f, 5.f, 20.f), FVector2D(0.5, 0.5), FSlateRect(5.f, 90.f, 395.f, 110.f)},
    };
    for (const FCase& Case : Cases)
    {
        UCanvasPanel* Canvas = Make<UCanvasPanel>();
        // Deliberately unlike any expected size: without auto size the slot's offsets decide, not
        // the child's desired size.
        USpacer* Child = Spacer(1.0, 1.0);
        UCanvasPanelSlot* CanvasSlot = Canvas->AddChildToCanvas(Child);
        CanvasSlot->SetAnchors(Case.Anchors);
        CanvasSlot->SetOffsets(Case.Offsets);
        CanvasSlot->SetAlignment(Case.Alignment);
        Paint(Canvas, FVector2D(400.0, 200.0));
        ExpectRect(RectOf(Child), Case.Expected.Left, Case.Expected.Top, Case.Expected.Right, Case.Expected.Bottom);
    }
}

TEST_F(UILayout, AutoSizedCanvasSlotTakesTheTextMetric)
{
    UCanvasPanel* Canvas = Make<UCanvasPanel>();
    UTextBlock* Text = Make<UTextBlock>();
    Text->SetText(FText::FromString(TEXT("Bonjour")));
    FSlateFontInfo Font = FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 20.f);
    Font.OutlineSettings.OutlineSize = 2;
    Text->SetFont(Font);
    UCanvasPanelSlot* CanvasSlot = Canvas->AddChildToCanvas(Text);
    // The slot now takes its size from the text, so only the position is set below.
    CanvasSlot->SetAutoSize(true);
    CanvasSlot->SetAnchors(FAnchors(1.f, 0.f));
    // Alignment 1 on x pins the text's right edge to the position, so a longer text would grow to
    // the left.
    CanvasSlot->SetAlignment(FVector2D(1.0, 0.0));
    CanvasSlot->SetPosition(FVector2D(-24.0, 8.0));
    Paint(Canvas, FVector2D(1920.0, 1080.0));

    // 7 characters x 12 + 2 x 2 outline wide, 24 + 4 high, right edge 24 in from the canvas's.
    ExpectRect(RectOf(Text), 1920.f - 24.f - 88.f, 8.f, 1896.f, 36.f);
    const TArray<const FSlateDrawElement*> Texts = Elements.ZE_Find(Text, EElementType::ET_Text);
    // Guards the indexing below, and shows that an unwrapped text without a shadow paints as one
    // element.
    ASSERT_EQ(Texts.Num(), 1);
    EXPECT_EQ(Texts[0]->Text, TEXT("Bonjour"));
    EXPECT_EQ(Texts[0]->Font.OutlineSettings.OutlineSize, 2);
}

TEST_F(UILayout, BoxesGiveAutomaticSlotsTheirSizeAndShareTheRestByWeight)
{
    UHorizontalBox* Row = Make<UHorizontalBox>();
    USpacer* Fixed = Spacer(50.0, 10.0);
    USpacer* One = Spacer(5.0, 10.0);
    USpacer* Two = Spacer(5.0, 10.0);
    // The padding is part of the slot, so this child takes 10 + 50 + 10 = 70 from the row before
    // the weights are applied.
    Row->AddChildToHorizontalBox(Fixed)->SetPadding(FMargin(10.f, 0.f, 10.f, 0.f));
    UHorizontalBoxSlot* OneSlot = Row->AddChildToHorizontalBox(One);
    OneSlot->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
    UHorizontalBoxSlot* TwoSlot = Row->AddChildToHorizontalBox(Two);
    FSlateChildSize Double(ESlateSizeRule::Fill);
    // Fill weights are relative: 1 and 2 split the remaining 300 into 100 and 200.
    Double.Value = 2.f;
    TwoSlot->SetSize(Double);
    TwoSlot->SetVerticalAlignment(VAlign_Center);
    Paint(Row, FVector2D(370.0, 40.0));

    // 370 - (50 + 20 padding) = 300 left for weights 1 and 2.
    ExpectRect(RectOf(Fixed), 10.f, 0.f, 60.f, 40.f);
    ExpectRect(RectOf(One), 70.f, 0.f, 170.f, 40.f);
    // Centred in the 40 high row, it keeps its own height of 10 and starts at (40 - 10) / 2 = 15,
    // while the other two are stretched to the full height.
    ExpectRect(RectOf(Two), 170.f, 15.f, 370.f, 25.f);
    // Fill slots still count with their own desired width here: 70 + 5 + 5 = 80. The height is
    // that of the tallest child.
    EXPECT_EQ(Row->TakeWidget()->GetDesiredSize(), FVector2D(80.0, 10.0));

    UVerticalBox* Column = Make<UVerticalBox>();
    USpacer* Top = Spacer(20.0, 30.0);
    USpacer* Rest = Spacer(20.0, 5.0);
    Column->AddChildToVerticalBox(Top)->SetHorizontalAlignment(HAlign_Right);
    Column->AddChildToVerticalBox(Rest)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
    Paint(Column, FVector2D(100.0, 100.0));
    // Right aligned, it keeps its width of 20 and starts at 100 - 20 = 80. The fill slot below
    // then gets the remaining 70 of the height.
    ExpectRect(RectOf(Top), 80.f, 0.f, 100.f, 30.f);
    ExpectRect(RectOf(Rest), 0.f, 30.f, 100.f, 100.f);
}

TEST_F(UILayout, CollapsedTakesNoSpaceHiddenKeepsItAndPaintsNothing)
{
    struct FCase
    {
        ESlateVisibility Middle;
        // Each image is 10 high, so the third starts at 20 when the middle one keeps its space and
        // at 10 when it does not.
        float ThirdTop;
        bool bMiddlePaints;
    };
    const FCase Cases[] = {
        {ESlateVisibility::Visible, 20.f, true},
        {ESlateVisibility::Hidden, 20.f, false},
        {ESlateVisibility::Collapsed, 10.f, false},
        {ESlateVisibility::HitTestInvisible, 20.f, true},
    };
    for (const FCase& Case : Cases)
    {
        UVerticalBox* Column = Make<UVerticalBox>();
        UImage* First = Make<UImage>();
        UImage* Middle = Make<UImage>();
        UImage* Third = Make<UImage>();
        for (UImage* Image : {First, Middle, Third})
        {
            Image->SetDesiredSizeOverride(FVector2D(10.0, 10.0));
            Column->AddChild(Image);
        }
        Middle->SetVisibility(Case.Middle);
        Paint(Column, FVector2D(10.0, 100.0));
        EXPECT_NEAR(RectOf(Third).Top, Case.ThirdTop, 1e-3);
        // Counts only the middle image's boxes. HitTestInvisible affects input alone, so that
        // image still paints.
        EXPECT_EQ(Elements.ZE_Find(Middle, EElementType::ET_Box).Num(), Case.bMiddlePaints ? 1 : 0);
    }
}

TEST_F(UILayout, OverlayStacksChildrenUpwardInLayer)
{
    UOverlay* Overlay = Make<UOverlay>();
    UImage* Back = Make<UImage>();
    UImage* Front = Make<UImage>();
    Front->SetDesiredSizeOverride(FVector2D(20.0, 10.0));
    UOverlaySlot* BackSlot = Overlay->AddChildToOverlay(Back);
    BackSlot->SetHorizontalAlignment(HAlign_Fill);
    BackSlot->SetVerticalAlignment(VAlign_Fill);
    UOverlaySlot* FrontSlot = Overlay->AddChildToOverlay(Front);
    FrontSlot->SetHorizontalAlignment(HAlign_Right);
    FrontSlot->SetVerticalAlignment(VAlign_Bottom);
    FrontSlot->SetPadding(FMargin(0.f, 0.f, 5.f, 5.f));
    const int32 Top = Paint(Overlay, FVector2D(100.0, 50.0));

    ExpectRect(RectOf(Back), 0.f, 0.f, 100.f, 50.f);
    // Right aligned inside the padding, it ends at 100 - 5 = 95 and starts 20 earlier; the bottom
    // works the same way, with 50 - 5 = 45.
    ExpectRect(RectOf(Front), 75.f, 35.f, 95.f, 45.f);
    const int32 BackLayer = Elements.ZE_Find(Back)[0]->Layer;
    const int32 FrontLayer = Elements.ZE_Find(Front)[0]->Layer;
    EXPECT_GT(FrontLayer, BackLayer);
    // Paint returns the highest layer used, which here is the front child's; a parent needs that
    // number to draw above its children.
    EXPECT_EQ(Top, FrontLayer);
}

TEST_F(UILayout, SizeBoxAppliesOverridesThenMinimumAndMaximum)
{
    struct FCase
    {
        TFunction<void(USizeBox&)> Configure;
        FVector2D Expected;
    };
    // Without settings the box takes its content's 40 by 30. An override replaces that value first
    // and the limits apply to the result, so a width of 100 is capped at 60 and a height of 10 is
    // raised to 20.
    const FCase Cases[] = {
        {[](USizeBox&) {}, FVector2D(40.0, 30.0)},
        {[](USizeBox& Box) { Box.SetWidthOverride(100.f); }, FVector2D(100.0, 30.0)},
        {[](USizeBox& Box) { Box.SetMinDesiredHeight(50.f); }, FVector2D(40.0, 50.0)},
        {[](USizeBox& Box) { Box.SetMaxDesiredWidth(25.f); }, FVector2D(25.0, 30.0)},
        {[](USizeBox& Box)
         {
             Box.SetWidthOverride(100.f);
             Box.SetMaxDesiredWidth(60.f);
         },
         FVector2D(60.0, 30.0)},
        {[](USizeBox& Box)
         {
             Box.SetHeightOverride(10.f);
             Box.SetMinDesiredHeight(20.f);
         },
         FVector2D(40.0, 20.0)},
    };
    for (const FCase& Case : Cases)
    {
        USizeBox* Box = Make<USizeBox>();
        Box->SetContent(Spacer(40.0, 30.0));
        Case.Configure(*Box);
        // The desired size is worked out during the paint. The area is far larger than any
        // expected size, so the room available does not decide the result.
        Paint(Box, FVector2D(500.0, 500.0));
        EXPECT_EQ(Box->GetDesiredSize(), Case.Expected);
    }
}

TEST_F(UILayout, ScaleBoxFitsItsChildInside)
{
    UScaleBox* Box = Make<UScaleBox>();
    USpacer* Child = Spacer(100.0, 50.0);
    Box->SetContent(Child);
    Paint(Box, FVector2D(400.0, 100.0));
    // The smaller ratio wins: 400 / 100 = 4 across but 100 / 50 = 2 down. The child then appears
    // 200 wide, centred with 100 free on either side.
    EXPECT_FLOAT_EQ(Box->ZE_GetLastScale(), 2.f);
    ExpectRect(RectOf(Child), 100.f, 0.f, 300.f, 100.f);
    // Its layout size stays the desired one; the scale lives in the geometry.
    EXPECT_EQ(FVector2D(Child->GetCachedGeometry().GetLocalSize()), FVector2D(100.0, 50.0));
}

TEST_F(UILayout, TextWrapsAtSpacesAtTheWrapWidth)
{
    UTextBlock* Text = Make<UTextBlock>();
    Text->SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 10.f));
    Text->SetText(FText::FromString(TEXT("aa bb cc")));
    // At size 10 a character is 6 wide: "aa bb" takes 30 and fits in 32, while all eight
    // characters would take 48. The space at the break is dropped, which the painted texts below
    // confirm.
    Text->SetWrapTextAt(32.f);
    Paint(Text, FVector2D(200.0, 100.0));
    TArray<FString> Painted;
    for (const FSlateDrawElement* Element : Elements.ZE_Find(Text, EElementType::ET_Text))
    {
        Painted.Add(Element->Text);
    }
    EXPECT_EQ(Painted, (TArray<FString>{TEXT("aa bb"), TEXT("cc")}));
    EXPECT_EQ(Text->GetDesiredSize(), FVector2D(30.0, 24.0));

    // Auto wrap uses the allotted width once layout has given one.
    UTextBlock* Auto = Make<UTextBlock>();
    Auto->SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 10.f));
    Auto->SetText(FText::FromString(TEXT("aa bb cc")));
    Auto->SetAutoWrapText(true);
    // At a width of 20 a single pair of letters fits with 12, but two pairs need 30, so each pair
    // gets a line of its own.
    Paint(Auto, FVector2D(20.0, 100.0));
    EXPECT_EQ(Elements.ZE_Find(Auto, EElementType::ET_Text).Num(), 3);
}

TEST_F(UILayout, ShadowDrawsFirstAndTheTextAbove)
{
    UTextBlock* Text = Make<UTextBlock>();
    Text->SetText(FText::FromString(TEXT("Ombre")));
    Text->SetColorAndOpacity(FSlateColor(FLinearColor(1.f, 0.5f, 0.f, 1.f)));
    Text->SetShadowColorAndOpacity(FLinearColor(0.f, 0.f, 0.f, 0.5f));
    Text->SetShadowOffset(FVector2D(2.0, 3.0));
    Paint(Text, FVector2D(200.0, 50.0));
    const TArray<const FSlateDrawElement*> Texts = Elements.ZE_Find(Text, EElementType::ET_Text);
    // One line of text gives two elements, the shadow at index 0 and the text at index 1.
    ASSERT_EQ(Texts.Num(), 2);
    EXPECT_EQ(Texts[0]->Tint, FLinearColor(0.f, 0.f, 0.f, 0.5f));
    EXPECT_EQ(Texts[1]->Tint, FLinearColor(1.f, 0.5f, 0.f, 1.f));
    EXPECT_LT(Texts[0]->Layer, Texts[1]->Layer);
    // Measured as a difference, so the check does not depend on where the text itself starts.
    EXPECT_NEAR(Texts[0]->ZE_GetBounds().Left - Texts[1]->ZE_GetBounds().Left, 2.f, 1e-3);
}

TEST_F(UILayout, RenderTransformMovesPaintingNotLayout)
{
    UVerticalBox* Column = Make<UVerticalBox>();
    UImage* Moved = Make<UImage>();
    UImage* Below = Make<UImage>();
    Moved->SetDesiredSizeOverride(FVector2D(20.0, 20.0));
    Below->SetDesiredSizeOverride(FVector2D(20.0, 20.0));
    Column->AddChildToVerticalBox(Moved)->SetHorizontalAlignment(HAlign_Left);
    Column->AddChildToVerticalBox(Below)->SetHorizontalAlignment(HAlign_Left);
    Moved->SetRenderTranslation(FVector2D(100.0, 0.0));
    Moved->SetRenderScale(FVector2D(2.0, 2.0));
    // With the pivot at the top left corner, the doubled image grows right and down only and
    // covers 100 to 140 across and 0 to 40 down. A centred pivot would put it at 90 to 130 and -10
    // to 30.
    Moved->SetRenderTransformPivot(FVector2D(0.0, 0.0));
    Paint(Column, FVector2D(300.0, 300.0));

    // Starts at 20, the untransformed height of the image above, although that image is painted 40
    // high.
    ExpectRect(RectOf(Below), 0.f, 20.f, 20.f, 40.f);
    EXPECT_EQ(FVector2D(Moved->GetCachedGeometry().GetAbsolutePosition()), FVector2D(0.0, 0.0));
    ExpectRect(Elements.ZE_Find(Moved)[0]->ZE_GetBounds(), 100.f, 0.f, 140.f, 40.f);
}

TEST_F(UILayout, RenderOpacityMultipliesIntoWhatChildrenPaint)
{
    UBorder* Border = Make<UBorder>();
    Border->SetBrushColor(FLinearColor(1.f, 1.f, 1.f, 0.8f));
    UUiTestPainter* Painter = CreateWidget<UUiTestPainter>(Tree);
    UImage* Image = Make<UImage>();
    Image->SetColorAndOpacity(FLinearColor(1.f, 1.f, 1.f, 0.5f));
    Painter->WidgetTree->RootWidget = Image;
    Border->SetContent(Painter);
    // Set on the border alone, yet it must reach the nested user widget and the image inside it.
    Border->SetRenderOpacity(0.5f);
    Paint(Border, FVector2D(100.0, 100.0));

    // The border's own 0.8 x 0.5 gives 0.4, and the image's 0.5 x 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(Elements.ZE_Find(Border)[0]->Tint.A, 0.4f);
    EXPECT_FLOAT_EQ(Elements.ZE_Find(Image)[0]->Tint.A, 0.25f);
    // The painter multiplies its own colours by the style's alpha.
    const TArray<const FSlateDrawElement*> Verts = Elements.ZE_Find(Painter, EElementType::ET_CustomVerts);
    ASSERT_EQ(Verts.Num(), 1);
    // Vertices store 8-bit colours, so the expected alpha goes through the same conversion before
    // it is compared.
    EXPECT_EQ(Verts[0]->Vertices[0].Color.A, FLinearColor(1.f, 0.f, 0.f, 0.5f).ToFColor(true).A);
}

TEST_F(UILayout, ProgressBarFillsPercentInItsDirection)
{
    struct FCase
    {
        EProgressBarFillType::Type Fill;
        FSlateRect Expected;
    };
    // A quarter of the 200 by 100 bar is 50 wide or 25 high, measured from the side where the fill
    // starts. From the centre the quarter applies to both axes, which gives a 50 by 25 box around
    // (100, 50).
    const FCase Cases[] = {
        {EProgressBarFillType::LeftToRight, FSlateRect(0.f, 0.f, 50.f, 100.f)},
        {EProgressBarFillType::RightToLeft, FSlateRect(150.f, 0.f, 200.f, 100.f)},
        {EProgressBarFillType::BottomToTop, FSlateRect(0.f, 75.f, 200.f, 100.f)},
        {EProgressBarFillType::FillFromCenter, FSlateRect(75.f, 37.5f, 125.f, 62.5f)},
    };
    for (const FCase& Case : Cases)
    {
        UProgressBar* Bar = Make<UProgressBar>();
        Bar->SetBarFillType(Case.Fill);
        Bar->SetPercent(0.25f);
        Bar->SetFillColorAndOpacity(FLinearColor::Green);
        Paint(Bar, FVector2D(200.0, 100.0));
        const TArray<const FSlateDrawElement*> Boxes = Elements.ZE_Find(Bar, EElementType::ET_Box);
        // The background comes first and covers the whole bar; the fill follows one layer above
        // it.
        ASSERT_EQ(Boxes.Num(), 2);
        ExpectRect(Boxes[0]->ZE_GetBounds(), 0.f, 0.f, 200.f, 100.f);
        ExpectRect(Boxes[1]->ZE_GetBounds(), Case.Expected.Left, Case.Expected.Top, Case.Expected.Right, Case.Expected.Bottom);
        EXPECT_EQ(Boxes[1]->Layer, Boxes[0]->Layer + 1);
        EXPECT_EQ(Boxes[1]->Tint, FLinearColor::Green);
    }
}

TEST_F(UILayout, WrapBoxWrapsAtTheWrapSize)
{
    UWrapBox* Wrap = Make<UWrapBox>();
    Wrap->SetInnerSlotPadding(FVector2D(5.0, 2.0));
    Wrap->SetWrapSize(100.f);
    // Makes 100 the limit even though 500 is available; at 500 all three items would fit in one
    // row.
    Wrap->SetExplicitWrapSize(true);
    TArray<USpacer*> Items;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Items.Add(Spacer(40.0, 10.0));
        Wrap->AddChildToWrapBox(Items.Last());
    }
    // Two items take 40 + 5 + 40 = 85, and a third would need 130, so it moves to a second row at
    // 10 + 2 = 12. The desired size is that of the widest row by both rows and the gap between
    // them: 85 by 22.
    Paint(Wrap, FVector2D(500.0, 500.0));
    ExpectRect(RectOf(Items[1]), 45.f, 0.f, 85.f, 10.f);
    ExpectRect(RectOf(Items[2]), 0.f, 12.f, 40.f, 22.f);
    EXPECT_EQ(Wrap->GetDesiredSize(), FVector2D(85.0, 22.0));
}
