/*
 * Drives the floating-text layer through its two handlers, one for styled words and one for damage
 * numbers, and reads the results straight from the layer's entry pool. A spawn fills an entry, the
 * tick ages it and computes its place, scale and alpha from the camera's projection, and the paint
 * turns the stored values into draw elements. Tests therefore spawn first, then tick, then paint.
 * Scripted random draws pin the drift, colour and tilt wherever exact values are compared. The
 * last test goes in from the far end, hitting an enemy and looking for the number in the drawn
 * frame.
 */
#include "HUD/FloatingTextLayerWidget.h"
#include "HudSlotsTestFixture.h"

#include "Core/JolletUserSettings.h"
#include "Core/Random.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/PlayerCameraManager.h"
#include "Menus/UiStyle.h"
#include "UI/CanvasPanel.h"
#include "UI/SlateApplication.h"
#include "UI/WidgetLayoutLibrary.h"
#include "Zimble/Enemies/EnemyTestFixture.h"

#include <string>

namespace
{
// The colour of a damage number that is flagged big or totals at least 60. The same values stand
// in the DamageBig row of the style table.
const FLinearColor Gold(1.f, 0.85f, 0.2f, 1.f);
const FText Hello = FText::FromString(TEXT("Bravo"));

// Owns one layer per test, with damage numbers switched on so that the number handler does not
// return empty-handed. The layer is not put in the viewport here: most tests call its handlers and
// tick directly, and only the listening test needs it constructed.
class FloatingTextLayer : public FHudSlotsTest
{
protected:
    void SetUp() override
    {
        FHudSlotsTest::SetUp();
        // Saved before the assertion below can leave SetUp. GoogleTest still runs TearDown after a
        // fatal failure in SetUp, and TearDown writes this value back.
        bSavedDamageNumbers = UJolletUserSettings::Get()->bDamageNumbers;
        UJolletUserSettings::Get()->bDamageNumbers = true;
        Layer = Make<UFloatingTextLayerWidget>();
        ASSERT_NE(Layer, nullptr);
    }

    void TearDown() override
    {
        // The settings object is reached through a static getter rather than owned by the fixture,
        // so the flag is put back before the base class takes its own state down.
        UJolletUserSettings::Get()->bDamageNumbers = bSavedDamageNumbers;
        FHudSlotsTest::TearDown();
    }

    // The rotation's vector has length 1, so Distance is in world units along the view axis, and a
    // negative one lands behind the camera. The camera is read at each call, so the point follows
    // the view of that moment.
    FVector Along(double Distance) const
    {
        const APlayerCameraManager* Camera = Controller->PlayerCameraManager;
        return Camera->GetCameraLocation() + Camera->GetCameraRotation().Vector() * Distance;
    }
    FVector Ahead() const { return Along(1000.0); }
    FVector Behind() const { return Along(-1000.0); }

    // Each bool adds 0 or 1. Only live entries count, not the pool's length, which stays the same
    // whether entries are in use or not.
    int32 CountActive() const
    {
        int32 Count = 0;
        for (const FFloatingTextEntry& Entry : Layer->pool)
        {
            Count += Entry.bActive;
        }
        return Count;
    }

    const FFloatingTextEntry* FirstActive() const
    {
        for (const FFloatingTextEntry& Entry : Layer->pool)
        {
            if (Entry.bActive)
            {
                return &Entry;
            }
        }
        return nullptr;
    }

    // Measures at scale 1, the unscaled size the layer keeps in measuredSize. The pop and the
    // shrink are not part of it: they are applied when the text is drawn.
    static FVector2D Measure(const FFloatingTextEntry& Entry)
    {
        return FVector2D(FSlateApplication::Get().GetRenderer()->GetFontMeasureService()->Measure(Entry.text, Entry.font, 1.f));
    }

    UFloatingTextLayerWidget* Layer = nullptr;
    bool bSavedDamageNumbers = true;
};

// Starts from the bare engine test rather than the HUD fixture, because the case needs the UI
// turned off before the engine starts. It has no ready-made layer, so its test creates one itself.
class FloatingTextLayerWithoutUI : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bUI = false; }
};
} // namespace

TEST_F(FloatingTextLayer, InitializesAClickThroughCanvasAndAPoolOfNinety)
{
    const UWidget* Root = Layer->WidgetTree->RootWidget.Get();
    ASSERT_NE(Root, nullptr);
    EXPECT_TRUE(Root->IsA(UCanvasPanel::StaticClass()));
    EXPECT_EQ(Root->GetFName(), FName(TEXT("Canvas")));
    // HitTestInvisible still paints the layer but lets the pointer through it and its children.
    // Collapsed or Hidden would also let clicks through, but nothing would be drawn.
    EXPECT_EQ(Layer->GetVisibility(), ESlateVisibility::HitTestInvisible);
    EXPECT_EQ(Layer->pool.Num(), 90);
    EXPECT_EQ(CountActive(), 0);
    EXPECT_EQ(Layer->ringCursor, 0);
}

TEST_F(FloatingTextLayer, ListensToTheFeedbackSubsystemOnlyWhileShownAndNeverTwice)
{
    UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    ASSERT_NE(Feedback, nullptr);
    Feedback->FloatingTextDelegate.Broadcast(Ahead(), Hello, EFeedbackTextStyle::Word);
    EXPECT_EQ(CountActive(), 0) << "not constructed yet";

    Layer->AddToViewport();
    // A second construct without a destruct between.
    Layer->NativeConstruct();
    Feedback->FloatingTextDelegate.Broadcast(Ahead(), Hello, EFeedbackTextStyle::Word);
    // Each number broadcast in this test has its own key, 3, 4 and then 5. With a shared key, a
    // call that should not arrive could merge into a live number and leave the count unchanged.
    Feedback->DamageNumberDelegate.Broadcast(Ahead(), 12.f, false, 3);
    EXPECT_EQ(CountActive(), 2);

    Layer->RemoveFromParent();
    Feedback->FloatingTextDelegate.Broadcast(Ahead(), Hello, EFeedbackTextStyle::Word);
    Feedback->DamageNumberDelegate.Broadcast(Ahead(), 12.f, false, 4);
    EXPECT_EQ(CountActive(), 2) << "unbound when removed";

    Layer->AddToViewport();
    Feedback->DamageNumberDelegate.Broadcast(Ahead(), 12.f, false, 5);
    EXPECT_EQ(CountActive(), 3) << "bound again when shown again";
}

TEST_F(FloatingTextLayer, OverwritesAtTheRingCursorOnlyWhileEveryEntryIsAlive)
{
    // Entry 50 is a coin text, shorter-lived than the shouts around it.
    for (int32 Index = 0; Index < 90; ++Index)
    {
        // Each text is its own index, so a later check can tell which entry was overwritten and
        // which still holds its first text. No tick runs in the loop, so all 90 are alive at its
        // end.
        Layer->HandleFloatingText(Ahead(), FText::AsNumber(Index), Index == 50 ? EFeedbackTextStyle::Coin : EFeedbackTextStyle::Shout);
    }
    EXPECT_EQ(CountActive(), 90);
    EXPECT_EQ(Layer->ringCursor, 0) << "free entries do not move the cursor";

    // With no free entry left, the one under the cursor is replaced and the cursor steps on: 0 to
    // 1 here, 1 to 2 for the next text. Entry 2 keeps its "2".
    Layer->HandleFloatingText(Ahead(), FText::FromString(TEXT("91st")), EFeedbackTextStyle::Shout);
    EXPECT_EQ(Layer->pool[0].text, TEXT("91st"));
    EXPECT_EQ(Layer->ringCursor, 1);
    Layer->HandleFloatingText(Ahead(), FText::FromString(TEXT("92nd")), EFeedbackTextStyle::Shout);
    EXPECT_EQ(Layer->pool[1].text, TEXT("92nd"));
    EXPECT_EQ(Layer->pool[2].text, TEXT("2"));

    // One second lies between the coin's lifetime of 0.8 s and the shout's 1.6 s, so exactly one
    // entry comes free. The next text must take entry 50 and leave the cursor at 2.
    Tick(Layer, 1.f);
    ASSERT_FALSE(Layer->pool[50].bActive) << "the coin text ended";
    Layer->HandleFloatingText(Ahead(), FText::FromString(TEXT("freed")), EFeedbackTextStyle::Shout);
    EXPECT_EQ(Layer->pool[50].text, TEXT("freed"));
    EXPECT_EQ(Layer->ringCursor, 2);
    for (int32 Index = 0; Index < 90; ++Index)
    {
        // Distinct keys keep these numbers from merging, so each needs an entry of its own. The
        // pool is full and nothing ages, so 90 overwrites take the cursor from 2 through 89 and 0
        // back to 2, and entry 1 is the last one written.
        Layer->HandleDamageNumber(Ahead(), 5.f, false, 1000 + Index);
    }
    EXPECT_EQ(Layer->ringCursor, 2) << "the cursor cycles through the pool";
    EXPECT_EQ(Layer->pool[1].text, TEXT("5"));
    EXPECT_EQ(Layer->pool.Num(), 90) << "the pool never grows";

    Tick(Layer, 2.f);
    EXPECT_EQ(CountActive(), 0);
    // The cursor still stands at 2, yet entry 0 is taken: the search for a free entry starts at
    // the front of the pool, not at the cursor.
    Layer->HandleFloatingText(Ahead(), Hello, EFeedbackTextStyle::Word);
    EXPECT_TRUE(Layer->pool[0].bActive) << "an emptied pool fills from its start again";
}

TEST_F(FloatingTextLayer, EachStyleSetsItsTimingSizeColourDriftAndTilt)
{
    const FLinearColor White = FLinearColor::White;
    struct FCase
    {
        EFeedbackTextStyle Style;
        // Scripted random values in the order the layer uses them: drift first, then for a Word
        // its colour and its tilt. Drift maps 0 to -25 and 32767 to 25, tilt maps the same ends to
        // -14 and 14 degrees, and 16384 falls close enough to the middle to pass as 0.
        std::vector<int32> Draws;
        float Lifetime;
        float Rise;
        float PopScale;
        int32 FontSize;
        int32 Outline;
        FLinearColor Colour;
        double Drift;
        float Rotation;
    };
    // The Shout row expects no drift although it consumes a draw, so a draw of 32767 there must
    // not show up as 25. Style 42 is outside the named styles used here and pins the fallback
    // values.
    const FCase Cases[] = {
        {EFeedbackTextStyle::Damage, {32767}, 0.65f, 55.f, 1.5f, 19, 2, White, 25.0, 0.f},
        {EFeedbackTextStyle::DamageBig, {0}, 0.85f, 70.f, 1.9f, 28, 2, FLinearColor(1.f, 0.85f, 0.2f, 1.f), -25.0, 0.f},
        {EFeedbackTextStyle::PlayerDamage, {0}, 0.9f, 70.f, 1.8f, 30, 3, FLinearColor(1.f, 0.3f, 0.3f, 1.f), -25.0, 0.f},
        {EFeedbackTextStyle::Heal, {0}, 1.f, 80.f, 1.6f, 26, 2, FLinearColor(0.45f, 1.f, 0.55f, 1.f), -25.0, 0.f},
        {EFeedbackTextStyle::Coin, {0}, 0.8f, 60.f, 1.5f, 22, 2, FLinearColor(1.f, 0.78f, 0.15f, 1.f), -25.0, 0.f},
        // A draw of 32767 gives r = 1, whose colour index is held at the last colour.
        {EFeedbackTextStyle::Word, {32767, 32767, 0}, 1.1f, 50.f, 2.2f, 32, 3, FLinearColor(0.75f, 0.45f, 1.f, 1.f), 25.0, -14.f},
        {EFeedbackTextStyle::Word, {0, 16384, 32767}, 1.1f, 50.f, 2.2f, 32, 3, FLinearColor(1.f, 0.82f, 0.25f, 1.f), -25.0, 14.f},
        {EFeedbackTextStyle::Word, {16384, 0, 16384}, 1.1f, 50.f, 2.2f, 32, 3, FLinearColor(1.f, 0.37f, 0.64f, 1.f), 0.0, 0.f},
        {EFeedbackTextStyle::Shout, {32767}, 1.6f, 40.f, 2.4f, 46, 3, FLinearColor(1.f, 0.82f, 0.25f, 1.f), 0.0, 0.f},
        {EFeedbackTextStyle(42), {0}, 1.f, 60.f, 1.5f, 20, 2, White, -25.0, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        // A new layer per row keeps the entry at index 0 and free of anything an earlier row left
        // behind.
        UFloatingTextLayerWidget* Fresh = Make<UFloatingTextLayerWidget>();
        {
            ZE::FScopedRandomSequence Draws(Case.Draws);
            Fresh->HandleFloatingText(Ahead(), Hello, Case.Style);
            // Checks that the handler consumed the whole script. A draw left over would mean that
            // the values below came from a different order of draws than the table assumes.
            EXPECT_EQ(Draws.NumRemaining(), 0);
        }
        const FFloatingTextEntry& Entry = Fresh->pool[0];
        // The first draw is part of the label because three rows share the Word style; 32767, 0
        // and 16384 tell them apart.
        const std::string Label = std::to_string(int32(Case.Style)) + " draws " + std::to_string(Case.Draws[0]);
        ASSERT_TRUE(Entry.bActive) << Label;
        EXPECT_EQ(Entry.text, TEXT("Bravo")) << Label;
        EXPECT_FLOAT_EQ(Entry.lifetime, Case.Lifetime) << Label;
        // Both lifetimes start equal. A later merge pushes lifetime out, as the merge test shows.
        EXPECT_FLOAT_EQ(Entry.baseLifetime, Case.Lifetime) << Label;
        EXPECT_FLOAT_EQ(Entry.rise, Case.Rise) << Label;
        EXPECT_FLOAT_EQ(Entry.popScale, Case.PopScale) << Label;
        EXPECT_EQ(Entry.font.Size, float(Case.FontSize)) << Label;
        EXPECT_EQ(Entry.font.OutlineSettings.OutlineSize, Case.Outline) << Label;
        EXPECT_EQ(Entry.colour, Case.Colour) << Label;
        EXPECT_NEAR(Entry.drift.X, Case.Drift, 1e-3) << Label;
        EXPECT_EQ(Entry.drift.Y, 0.0) << Label;
        EXPECT_NEAR(Entry.rotation, Case.Rotation, 1e-3) << Label;
        EXPECT_EQ(Entry.measuredSize, Measure(Entry)) << Label;
        EXPECT_GT(Entry.measuredSize.X, 0.0) << Label;
    }
}

TEST_F(FloatingTextLayer, HitsOnOneEnemyMergeWhileTheNumberIsFresh)
{
    // The reference stays good across later spawns because the pool keeps its 90 entries. If the
    // array were resized, it could dangle.
    const FFloatingTextEntry& Number = Layer->pool[0];
    for (int32 Hit = 0; Hit < 3; ++Hit)
    {
        // Hits land at 0, 0.1 and 0.2 s, each well inside the merge window, so one entry collects
        // 10, 20 and then 30.
        Layer->HandleDamageNumber(Ahead(), 10.f, false, 7);
        Tick(Layer, 0.1f);
    }
    EXPECT_EQ(CountActive(), 1);
    EXPECT_EQ(Number.text, TEXT("30"));
    EXPECT_EQ(Number.font.Size, 24.f);
    EXPECT_FLOAT_EQ(Number.popScale, 1.3f) << "a merge pops again, less";
    // The last merge came at age 0.2 s and grants 80 % of the base 0.65 s from there: 0.2 + 0.52 =
    // 0.72 s. Without the extension the number would end at 0.65 s.
    EXPECT_NEAR(Number.lifetime, 0.2f + 0.8f * 0.65f, 1e-5) << "kept alive from the last merge";

    // Brings the first number to age 0.6 s, still short of its 0.72 s end. It is alive and has the
    // right key, so only the 0.4 s since its last merge can keep the new hit out.
    Tick(Layer, 0.3f);
    Layer->HandleDamageNumber(Ahead(), 10.f, false, 7);
    EXPECT_EQ(CountActive(), 2) << "0.4 s after the last hit starts a new number";
    EXPECT_EQ(Layer->pool[1].text, TEXT("10"));

    Layer->HandleDamageNumber(Ahead(), 10.f, false, 0);
    Layer->HandleDamageNumber(Ahead(), 10.f, false, 0);
    EXPECT_EQ(CountActive(), 4) << "key 0 never merges";

    // Entry 0 also carries key 7 but is out of its merge window, so the hit joins entry 1: 10 + 5
    // = 15. The total is far below 60, so the gold comes from the big flag alone.
    Layer->HandleDamageNumber(Ahead(), 5.f, true, 7);
    EXPECT_EQ(Layer->pool[1].text, TEXT("15"));
    EXPECT_FLOAT_EQ(Layer->pool[1].popScale, 1.7f);
    EXPECT_EQ(Layer->pool[1].colour, Gold) << "a big hit turns the total gold";
}

TEST_F(FloatingTextLayer, AnOldNumberIsPassedOverForAFresherOneOfTheSameEnemy)
{
    Layer->HandleDamageNumber(Ahead(), 1.f, false, 9);
    // Steps of 0.3 s stay under the 0.35 s window, and each merge also moves the end out before it
    // is reached. The single entry gets to age 0.9 s with a total of 4.
    for (const float Seconds : {0.3f, 0.3f, 0.3f})
    {
        Tick(Layer, Seconds);
        Layer->HandleDamageNumber(Ahead(), 1.f, false, 9);
    }
    EXPECT_EQ(CountActive(), 1);
    // Age becomes 1.21 s while the last merge is only 0.31 s old. The entry lives until 0.9 + 0.52
    // = 1.42 s, so neither its end nor the merge window explains the refusal: the age limit of 1.2
    // s does.
    Tick(Layer, 0.31f);
    ASSERT_TRUE(Layer->pool[0].bActive);
    EXPECT_LT(Layer->pool[0].timeSinceMerge, 0.35f);
    EXPECT_GE(Layer->pool[0].age, 1.2f);
    Layer->HandleDamageNumber(Ahead(), 1.f, false, 9);
    EXPECT_EQ(CountActive(), 2) << "too old to merge into";
    // Two entries now share key 9. The search must not stop at the old one in front: entry 0 stays
    // at 4 and entry 1 goes from 1 to 2.
    Layer->HandleDamageNumber(Ahead(), 1.f, false, 9);
    EXPECT_EQ(Layer->pool[0].text, TEXT("4"));
    EXPECT_EQ(Layer->pool[1].text, TEXT("2"));
}

TEST_F(FloatingTextLayer, TheAmountSetsTheNumbersTextSizeAndGold)
{
    struct FCase
    {
        float Amount;
        bool bBig;
        const TCHAR* Text;
        int32 Size;
        int32 Outline;
        bool bGold;
    };
    // Amounts are rounded to whole numbers with a floor of 1, so 0 and 0.3 both read 1 and 12.5
    // reads 13. Gold starts between 59 and 60, and 5 turns gold only through its flag. Size grows
    // slowly with the amount: 10 gives 22, 1000 gives 32 and a million 34.
    const FCase Cases[] = {
        {0.3f, false, TEXT("1"), 18, 2, false},        {0.f, false, TEXT("1"), 18, 2, false},  {10.f, false, TEXT("10"), 22, 2, false},
        {59.f, false, TEXT("59"), 26, 2, false},       {60.f, false, TEXT("60"), 26, 2, true}, {1000.f, false, TEXT("1,000"), 32, 3, true},
        {1e6f, false, TEXT("1,000,000"), 34, 3, true}, {5.f, true, TEXT("5"), 20, 2, true},    {12.5f, false, TEXT("13"), 22, 2, false},
    };
    for (const FCase& Case : Cases)
    {
        UFloatingTextLayerWidget* Fresh = Make<UFloatingTextLayerWidget>();
        Fresh->HandleDamageNumber(Ahead(), Case.Amount, Case.bBig, 0);
        const FFloatingTextEntry& Entry = Fresh->pool[0];
        const std::string Label = std::to_string(Case.Amount) + (Case.bBig ? " big" : "");
        EXPECT_EQ(Entry.text, Case.Text) << Label;
        EXPECT_EQ(Entry.font.Size, float(Case.Size)) << Label;
        EXPECT_EQ(Entry.font.OutlineSettings.OutlineSize, Case.Outline) << Label;
        EXPECT_EQ(Entry.colour, Case.bGold ? Gold : FLinearColor::White) << Label;
        // Timing, rise and pop follow the big flag, not the colour: 60 without the flag is gold
        // but keeps the ordinary 0.65 s.
        EXPECT_FLOAT_EQ(Entry.lifetime, Case.bBig ? 0.85f : 0.65f) << Label;
        EXPECT_FLOAT_EQ(Entry.rise, Case.bBig ? 70.f : 55.f) << Label;
        EXPECT_FLOAT_EQ(Entry.popScale, Case.bBig ? 1.9f : 1.5f) << Label;
    }

    // The digits are written as the text system writes whole numbers.
    for (const int32 Amount : {1, 9, 10, 999, 1000, 9999, 12345, 100000, 999999, 1234567, 98765432})
    {
        UFloatingTextLayerWidget* Fresh = Make<UFloatingTextLayerWidget>();
        // The conversion to float must not change the digits. Whole floats are exact up to 2^24,
        // and 98765432 is a multiple of 8, the spacing of floats in its range, so it survives as
        // well.
        Fresh->HandleDamageNumber(Ahead(), float(Amount), false, 0);
        EXPECT_EQ(Fresh->pool[0].text, FText::AsNumber(Amount).ToString()) << Amount;
    }
}

TEST_F(FloatingTextLayer, TheDamageNumberSettingHidesNumbersButNotWords)
{
    UJolletUserSettings::Get()->bDamageNumbers = false;
    Layer->HandleDamageNumber(Ahead(), 10.f, false, 1);
    EXPECT_EQ(CountActive(), 0);
    Layer->HandleFloatingText(Ahead(), Hello, EFeedbackTextStyle::Word);
    EXPECT_EQ(CountActive(), 1);
}

TEST_F(FloatingTextLayerWithoutUI, ShowsNothingWhileTheUIIsNotRunning)
{
    ASSERT_NE(Engine().CreateWorld(), nullptr);
    ASSERT_FALSE(FSlateApplication::IsInitialized());
    UFloatingTextLayerWidget* Layer = CreateWidget<UFloatingTextLayerWidget>(Engine().GetPlayerController());
    ASSERT_NE(Layer, nullptr);
    // Showing a text requires its measured size, and measuring goes through the Slate application,
    // which does not exist here. Both handlers must give up without claiming an entry.
    Layer->HandleFloatingText(FVector::ZeroVector, Hello, EFeedbackTextStyle::Shout);
    Layer->HandleDamageNumber(FVector::ZeroVector, 10.f, false, 1);
    for (const FFloatingTextEntry& Entry : Layer->pool)
    {
        EXPECT_FALSE(Entry.bActive);
    }
}

TEST_F(FloatingTextLayer, TheTickPopsRisesShrinksAndFadesFromTheProjection)
{
    {
        // Fixes the drift at +25 for the first number only, so its sideways movement can be
        // computed below. The second number's drift does not matter, as it is never on screen.
        ZE::FScopedRandomSequence Draws({32767});
        Layer->HandleDamageNumber(Ahead(), 10.f, false, 1);
    }
    // A different key keeps this hit from merging into the first number. It still claims an entry:
    // the place is projected in the tick, not when the number is created.
    Layer->HandleDamageNumber(Behind(), 10.f, false, 2);
    FVector2D Projected;
    ASSERT_TRUE(UWidgetLayoutLibrary::ProjectWorldLocationToWidgetPosition(Controller, Ahead(), Projected, false));
    const FFloatingTextEntry& Seen = Layer->pool[0];
    const FFloatingTextEntry& Unseen = Layer->pool[1];

    Tick(Layer, 0.07f);
    ASSERT_TRUE(Seen.bOnScreen);
    // The rise eases out over the first 1/1.4 of the lifetime. At 0.07 s this gives 1 - 0.849^3,
    // about 0.39, so the text has moved some 9.7 to the right and 21.3 up. Screen Y grows
    // downwards, hence the minus for the rise.
    const float Rise = 1.f - FMath::Pow(1.f - 1.4f * 0.07f / 0.65f, 3.f);
    // Half of the pop's time has passed but only a quarter of its distance: from 1.5 towards 1
    // that leaves 1.375.
    EXPECT_NEAR(Seen.drawScale, 0.25f * (1.f - 1.5f) + 1.5f, 1e-4) << "half way back from the pop";
    EXPECT_EQ(Seen.alpha, 1.f);
    EXPECT_NEAR(Seen.screenPosition.X, Projected.X + Rise * 25.0, 1e-3);
    EXPECT_NEAR(Seen.screenPosition.Y, Projected.Y - Rise * 55.0, 1e-3);
    EXPECT_FALSE(Unseen.bOnScreen) << "behind the camera";
    EXPECT_TRUE(Unseen.bActive);

    // Near its end a number shrinks and fades.
    Tick(Layer, 0.53f);
    // Age is now 0.6 s of 0.65 s, so about 7.7 % of the life is left. That gives a scale near 0.79
    // and an alpha near 0.22. The alpha line reaches 1 with 35 % left, the scale line reaches 1
    // with 25 % left.
    const float Remaining = 0.05f / 0.65f;
    EXPECT_NEAR(Seen.drawScale, 1.2f * Remaining + 0.7f, 1e-3);
    EXPECT_NEAR(Seen.alpha, Remaining / 0.35f, 1e-3);
    // The rise's progress would be 1.4 * 0.6 / 0.65, about 1.29, so it has to be held at 1 or the
    // text would overshoot its 55.
    EXPECT_NEAR(Seen.screenPosition.Y, Projected.Y - 55.0, 1e-3) << "the rise is complete";

    Tick(Layer, 0.05f);
    EXPECT_FALSE(Seen.bActive);
    EXPECT_FALSE(Unseen.bActive) << "an unseen entry still ages out";
}

TEST_F(FloatingTextLayer, PaintsOneTiltedTextElementPerVisibleEntry)
{
    {
        // Middle drift, first colour and full tilt to the right, in the order the layer draws
        // them. The block ends the script before the next text is spawned.
        ZE::FScopedRandomSequence Draws({16384, 0, 32767});
        Layer->HandleFloatingText(Ahead(), Hello, EFeedbackTextStyle::Word);
    }
    Layer->HandleFloatingText(Behind(), Hello, EFeedbackTextStyle::Word);
    Layer->HandleDamageNumber(Ahead(), 10.f, false, 3);
    Tick(Layer, 0.2f);
    FFloatingTextEntry& Word = Layer->pool[0];
    // Written after the tick because the tick computes alpha anew. 0.5 shows that the fade reaches
    // both the fill and the outline, while 0.01 stands for an entry too faint to be worth an
    // element.
    Word.alpha = 0.5f;
    Layer->pool[2].alpha = 0.01f;

    const FSlateWindowElementList Elements = Paint(Layer, FVector2D(1920.0, 1080.0));
    const TArray<const FSlateDrawElement*> Texts = Elements.ZE_Find(Layer, EElementType::ET_Text);
    ASSERT_EQ(Texts.Num(), 1) << "the unseen and the faded entries are not drawn";
    const FSlateDrawElement& Element = *Texts[0];
    EXPECT_EQ(Element.GetLayer(), Elements.ZE_GetMaxLayer());
    EXPECT_EQ(Element.Text, TEXT("Bravo"));
    EXPECT_EQ(Element.Font.Size, 32.f);
    EXPECT_EQ(Element.Font.OutlineSettings.OutlineSize, 3);
    EXPECT_NEAR(Element.Font.OutlineSettings.OutlineColor.A, UiStyle::OutlineColor.A * 0.5f, 1e-5);
    EXPECT_EQ(Element.Tint, FLinearColor(1.f, 0.37f, 0.64f, 0.5f));
    EXPECT_EQ(Element.DrawEffects, ESlateDrawEffect::None);
    EXPECT_EQ(FVector2D(Element.GetLocalSize()), Word.measuredSize);

    // Scaled and tilted about the text's centre, whose bottom middle sits on the anchor.
    const FSlateRenderTransform& Transform = Element.GetRenderTransform();
    const FVector2D Size = Word.measuredSize;
    const FVector2D Centre = FVector2D(Transform.TransformPoint(FVector2f(Size.X * 0.5, Size.Y * 0.5)));
    EXPECT_NEAR(Centre.X, Word.screenPosition.X, 1e-3);
    // The offset is half the unscaled height, so the centre stays put while the text pops or
    // shrinks around it.
    EXPECT_NEAR(Centre.Y, Word.screenPosition.Y - Size.Y * 0.5, 1e-3);
    const FVector2D Corner = FVector2D(Transform.TransformPoint(FVector2f(0.f, 0.f))) - Centre;
    const double Radians = FMath::DegreesToRadians(double(Word.rotation));
    // The vector from the centre to the top left corner, scaled but not yet turned. The two checks
    // below turn it by the tilt; with Y pointing down, a positive angle leans the text clockwise.
    const FVector2D HalfBack = -0.5 * Size * double(Word.drawScale);
    EXPECT_NEAR(Word.rotation, 14.f, 1e-3);
    EXPECT_NEAR(Corner.X, HalfBack.X * FMath::Cos(Radians) - HalfBack.Y * FMath::Sin(Radians), 1e-3);
    EXPECT_NEAR(Corner.Y, HalfBack.X * FMath::Sin(Radians) + HalfBack.Y * FMath::Cos(Radians), 1e-3);
}

// The whole road: a weapon hit on an enemy reaches the shown layer as a number keyed by its id.
using FloatingTextRoad = FEnemyTest;

TEST_F(FloatingTextRoad, AWeaponHitOnAnEnemyBecomesADrawnDamageNumber)
{
    AddHero(0.0, 0.0);
    UFloatingTextLayerWidget* Layer = CreateWidget<UFloatingTextLayerWidget>(Engine().GetPlayerController());
    ASSERT_NE(Layer, nullptr);
    // The layer binds to the feedback delegates when it is constructed in the viewport, so this
    // has to come before the first hit.
    Layer->AddToViewport();
    UEnemyTypeData* Type = MakeType();
    // Two hits of 12 leave 76 of 100, so the enemy survives both and its id stays valid for the
    // merge.
    Type->maxHealth = 100.f;
    const int32 Slot = SpawnArrived(Type, FVector2D(600.0, 0.0));
    ASSERT_GE(Slot, 0);
    // The slot is only a position in the enemy arrays. The number is keyed by the id stored there,
    // so the two must not be swapped.
    const int32 Id = Enemies->ids[Slot];

    EXPECT_FALSE(Enemies->DamageEnemy(Slot, 12.f, EDamageSource::Weapon)) << "not a kill";
    const FFloatingTextEntry& Entry = Layer->pool[0];
    ASSERT_TRUE(Entry.bActive);
    EXPECT_EQ(Entry.mergeKey, Id);
    EXPECT_EQ(Entry.text, TEXT("12"));
    EXPECT_FALSE(Enemies->DamageEnemy(Slot, 12.f, EDamageSource::Weapon)) << "not a kill";
    EXPECT_EQ(Entry.text, TEXT("24")) << "merged by the enemy's id";

    Engine().StepFrame();
    Engine().StepFrame();
    // One match shows that the second hit changed the existing number instead of drawing another
    // over it.
    EXPECT_EQ(ZE::FUITestHooks::GetLastFrameElements().ZE_FindText(TEXT("24")).Num(), 1);
}
