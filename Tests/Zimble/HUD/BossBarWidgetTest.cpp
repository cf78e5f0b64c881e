/*
 * Checks the boss health bar by building the widget, setting its fields by hand and ticking it
 * with chosen times. The bar is two progress bars on top of each other: the health jumps to its
 * new value, while the trail behind it waits, then sinks to meet it. A hit also shakes the whole
 * widget through its render transform.
 */
#include "HUD/BossBarWidget.h"
#include "HudSlotsTestFixture.h"

#include "Core/Random.h"
#include "UI/Border.h"
#include "UI/Overlay.h"
#include "UI/ProgressBar.h"
#include "UI/SizeBox.h"
#include "UI/TextBlock.h"
#include "UI/VerticalBox.h"

using BossBar = FHudSlotsTest;

TEST_F(BossBar, BuildsTheNamedTreeWithTheHealthOverTheTrail)
{
    UBossBarWidget* Bar = Make<UBossBarWidget>();
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->GetVisibility(), ESlateVisibility::HitTestInvisible);
    ASSERT_TRUE(Bar->WidgetTree->RootWidget->IsA(UVerticalBox::StaticClass()));
    EXPECT_EQ(Bar->WidgetTree->RootWidget->GetFName(), FName(TEXT("Column")));
    EXPECT_EQ(Bar->GetWidgetFromName(TEXT("Name")), Bar->nameText.Get());
    EXPECT_EQ(Bar->nameText->GetFont().Size, 17.f);
    EXPECT_EQ(Bar->nameText->GetFont().OutlineSettings.OutlineSize, 2);

    const UBorder* Frame = Cast<UBorder>(Bar->GetWidgetFromName(TEXT("Frame")));
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->GetBrush().OutlineSettings.Width, 2.f);
    EXPECT_EQ(Frame->GetBrush().OutlineSettings.CornerRadii.X, 7.0);
    const USizeBox* Size = Cast<USizeBox>(Bar->GetWidgetFromName(TEXT("Size")));
    ASSERT_NE(Size, nullptr);
    EXPECT_EQ(Size->GetWidthOverride(), 280.f);
    EXPECT_EQ(Size->GetHeightOverride(), 14.f);

    const UOverlay* Overlay = Cast<UOverlay>(Bar->GetWidgetFromName(TEXT("Overlay")));
    ASSERT_NE(Overlay, nullptr);
    // An overlay draws its children in order, so the trail must be child 0 and the health child 1.
    // With the order swapped, the trail would cover the health.
    ASSERT_EQ(Overlay->GetChildrenCount(), 2);
    EXPECT_EQ(Overlay->GetChildAt(0), Bar->trailBar.Get());
    EXPECT_EQ(Overlay->GetChildAt(1), Bar->healthBar.Get());
    EXPECT_EQ(Bar->healthBar->GetFName(), FName(TEXT("Health")));
    EXPECT_EQ(Bar->healthBar->GetPercent(), 1.f);
    EXPECT_EQ(Bar->healthBar->GetFillColorAndOpacity(), FLinearColor(1.f, 0.22f, 0.35f, 1.f));
    // The health bar's own background is fully transparent; otherwise its empty part would hide
    // the trail underneath.
    EXPECT_EQ(Bar->healthBar->GetWidgetStyle().BackgroundImage.TintColor.GetSpecifiedColor().A, 0.f);

    // Painted alone: the name, and the health fill drawn after the trail's.
    Bar->nameText->SetText(FText::FromString(TEXT("Roi Crapaud")));
    const FSlateWindowElementList Elements = Paint(Bar, FVector2D(320.0, 60.0));
    EXPECT_EQ(Elements.ZE_FindText(TEXT("Roi Crapaud")).Num(), 1);
    const TArray<const FSlateDrawElement*> HealthBoxes = Elements.ZE_Find(Bar->healthBar.Get(), EElementType::ET_Box);
    const TArray<const FSlateDrawElement*> TrailBoxes = Elements.ZE_Find(Bar->trailBar.Get(), EElementType::ET_Box);
    ASSERT_FALSE(HealthBoxes.IsEmpty());
    ASSERT_FALSE(TrailBoxes.IsEmpty());
    EXPECT_GE(HealthBoxes.Last()->GetLayer(), TrailBoxes.Last()->GetLayer());
}

// The trail waits out holdTime, then falls by 0.6 per second and is clamped at the health.
TEST_F(BossBar, TheTrailHoldsThenFallsToTheHealth)
{
    UBossBarWidget* Bar = Make<UBossBarWidget>();
    // A boss losing 30 % at once.
    Bar->healthFraction = 0.7f;
    Bar->holdTime = 0.35f;
    Tick(Bar, 0.34f);
    EXPECT_FLOAT_EQ(Bar->trailFraction, 1.f) << "still held";
    // The tick that uses up the last 0.01 s of hold falls for its whole length, 0.26 s, and not
    // just for the 0.25 s left over: 1 - 0.6 * 0.26 = 0.844.
    Tick(Bar, 0.01f + 0.25f);
    EXPECT_NEAR(Bar->trailFraction, 1.f - 0.6f * 0.26f, 1e-4);
    Tick(Bar, 0.23f);
    EXPECT_GT(Bar->trailFraction, 0.7f) << "0.49 s after the hold";
    // The trail stands at 0.844 - 0.6 * 0.23 = 0.706. Another 0.012 would take it to 0.694, below
    // the health, so the clamp holds it at 0.7.
    Tick(Bar, 0.02f);
    EXPECT_FLOAT_EQ(Bar->trailFraction, 0.7f) << "meets the health, never passes it";
    EXPECT_FLOAT_EQ(Bar->trailBar->GetPercent(), 0.7f);
    Tick(Bar, 1.f);
    EXPECT_FLOAT_EQ(Bar->trailFraction, 0.7f);
}

TEST_F(BossBar, TheShakeOffsetsByFreshDrawsAndDiesOutIn025Seconds)
{
    UBossBarWidget* Bar = Make<UBossBarWidget>();
    struct FCase
    {
        float Shake;
        float Seconds;
        int32 DrawX;
        int32 DrawY;
        FVector2D Offset;
    };
    // A draw of 0 maps to -1 and 32767 to +1, times 5 pixels, times the shake left. The shake
    // loses 4 per second, and does so before the offset is computed: after 0.1 s it is 0.6, which
    // gives 3 pixels, and after 0.25 s it is 0.
    const FCase Cases[] = {
        {1.f, 0.f, 32767, 0, FVector2D(5.0, -5.0)},
        {1.f, 0.1f, 0, 32767, FVector2D(-3.0, 3.0)},
        {1.f, 0.25f, 32767, 32767, FVector2D(0.0, 0.0)},
        {0.f, 0.f, 32767, 0, FVector2D(0.0, 0.0)},
    };
    for (const FCase& Case : Cases)
    {
        Bar->shake = Case.Shake;
        ZE::FScopedRandomSequence Draws({Case.DrawX, Case.DrawY});
        Tick(Bar, Case.Seconds);
        // Both draws are used up even when the shake is zero, so the number of random values taken
        // does not depend on the bar's state.
        EXPECT_EQ(Draws.NumRemaining(), 0) << "two draws every tick";
        EXPECT_NEAR(Bar->RenderTransform.Translation.X, Case.Offset.X, 1e-4) << Case.Shake << " after " << Case.Seconds;
        EXPECT_NEAR(Bar->RenderTransform.Translation.Y, Case.Offset.Y, 1e-4) << Case.Shake << " after " << Case.Seconds;
    }
}
