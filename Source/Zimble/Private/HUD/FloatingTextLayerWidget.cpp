/*
 * Shows short-lived texts and damage numbers that rise from points in the world, using a fixed
 * pool of entries that are painted directly instead of a child widget per text. Delegates of the
 * feedback subsystem, bound while the widget is constructed, start an entry or add a hit to a live
 * number of the same key. Both paths end in SetEntry, which stores text, font, colour and measured
 * size. Each tick then ages the active entries, projects their world positions and works out
 * scale, alpha and screen position, and painting only reads those results. The active count must
 * follow every start and expiry, because the search for a free entry relies on it.
 */
#include "HUD/FloatingTextLayerWidget.h"

#include "Core/JolletUserSettings.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Menus/UiStyle.h"
#include "UI/CanvasPanel.h"
#include "UI/DrawElements.h"
#include "UI/SlateApplication.h"
#include "UI/WidgetLayoutLibrary.h"

#include <cmath>

ZE_BEGIN_REFLECT(UFloatingTextLayerWidget, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
struct FTextStyleRow
{
    // Lifetime is in seconds. Rise is the upward travel on screen over the whole animation, and
    // PopScale is the scale a text starts at before it settles to 1.
    float Lifetime;
    float Rise;
    float PopScale;
    int32 FontSize;
    FLinearColor Colour;
};

// By EFeedbackTextStyle; Word's colour is drawn from WordColours.
const FTextStyleRow StyleRows[] = {
    {0.65f, 55.f, 1.5f, 19, FLinearColor::White},                 // Damage
    {0.85f, 70.f, 1.9f, 28, FLinearColor(1.f, 0.85f, 0.2f, 1.f)}, // DamageBig
    {0.9f, 70.f, 1.8f, 30, FLinearColor(1.f, 0.3f, 0.3f, 1.f)},   // PlayerDamage
    {1.f, 80.f, 1.6f, 26, FLinearColor(0.45f, 1.f, 0.55f, 1.f)},  // Heal
    {0.8f, 60.f, 1.5f, 22, FLinearColor(1.f, 0.78f, 0.15f, 1.f)}, // Coin
    {1.1f, 50.f, 2.2f, 32, FLinearColor::White},                  // Word
    {1.6f, 40.f, 2.4f, 46, FLinearColor(1.f, 0.82f, 0.25f, 1.f)}, // Shout
};
// Used for a style value outside the table, so a new enum value without a row still shows as plain
// white text.
const FTextStyleRow OtherStyleRow = {1.f, 60.f, 1.5f, 20, FLinearColor::White};

const FLinearColor WordColours[] = {
    FLinearColor(1.f, 0.37f, 0.64f, 1.f), FLinearColor(0.35f, 0.65f, 1.f, 1.f), FLinearColor(0.3f, 0.9f, 0.5f, 1.f),
    FLinearColor(1.f, 0.82f, 0.25f, 1.f), FLinearColor(1.f, 0.55f, 0.15f, 1.f), FLinearColor(0.75f, 0.45f, 1.f, 1.f),
};
constexpr int32 NumWordColours = UE_ARRAY_COUNT(WordColours);
constexpr float WordTiltDegrees = 14.f;
constexpr float MaxDrift = 25.f;

// A hit joins the number of its enemy while that number is this fresh.
constexpr float MergeWindow = 0.35f;
// Steady hits would otherwise keep one number alive for good; past this age the next hit starts a
// new one.
constexpr float MergeMaxAge = 1.2f;
// A merge keeps the number alive for this share of its style's lifetime.
constexpr float MergeLifetimeShare = 0.8f;
constexpr float MergePopScale = 1.3f;
constexpr float MergePopScaleBig = 1.7f;
// From this much damage a number turns gold and may grow larger.
constexpr float GoldAmount = 60.f;
const FLinearColor Gold(1.f, 0.85f, 0.2f, 1.f);

constexpr float PopSeconds = 0.14f;
// The rise completes at 1 / 1.4 of the base lifetime.
constexpr float RiseSpeed = 1.4f;
// This and the fade threshold are shares of the base lifetime, not seconds: with 0.65 s a number
// starts fading about 0.23 s before its end and shrinking about 0.16 s before it.
constexpr float ShrinkBelow = 0.25f;
constexpr float FadeBelow = 0.35f;
constexpr float MinPaintedAlpha = 0.01f;

// The rows are indexed by the enum's value, so their order must match it.
const FTextStyleRow& RowOfStyle(EFeedbackTextStyle Style)
{
    const int32 Index = int32(Style);
    return Index >= 0 && Index < int32(UE_ARRAY_COUNT(StyleRows)) ? StyleRows[Index] : OtherStyleRow;
}

float RandomIn(float Min, float Max)
{
    return Min + (Max - Min) * FMath::FRand();
}

// Back to the defaults; copying from an empty text keeps the entry's buffer for the next string.
void ResetEntry(FFloatingTextEntry& Entry)
{
    static const FFloatingTextEntry Defaults;
    Entry = Defaults;
}

// What FText::AsNumber writes for a whole number (groups of three, Decision 6), written into a
// kept buffer so a damage number allocates nothing.
void WriteGroupedNumber(FString& Out, int32 Value)
{
    TCHAR Digits[16];
    int32 NumDigits = 0;
    // Negating in unsigned arithmetic keeps the smallest int32 valid, whose positive counterpart
    // does not fit an int32. The digits, ten at most, are collected lowest first.
    uint32 Rest = Value < 0 ? uint32(0) - uint32(Value) : uint32(Value);
    do
    {
        Digits[NumDigits++] = TCHAR('0' + Rest % 10);
        Rest /= 10;
    } while (Rest > 0);
    Out.Reset();
    if (Value < 0)
    {
        Out.AppendChar(TCHAR('-'));
    }
    for (int32 Index = NumDigits - 1; Index >= 0; --Index)
    {
        Out.AppendChar(Digits[Index]);
        // Index is the count of digits still to come, so a comma falls wherever a multiple of
        // three remains: 1234567 gets one after the 1 (six left) and one after the 4 (three left).
        if (Index > 0 && Index % 3 == 0)
        {
            Out.AppendChar(TCHAR(','));
        }
    }
}
} // namespace

bool UFloatingTextLayerWidget::Initialize()
{
    const bool bFirst = Super::Initialize();
    // The root check makes this setup run once per widget tree. The pool keeps this size
    // afterwards, and the handlers ignore events while it is empty.
    if (WidgetTree && !WidgetTree->RootWidget)
    {
        WidgetTree->RootWidget = WidgetTree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass(), TEXT("Canvas"));
        pool.SetNum(PoolSize);
        SetVisibility(ESlateVisibility::HitTestInvisible);
    }
    return bFirst;
}

void UFloatingTextLayerWidget::NativeConstruct()
{
    Super::NativeConstruct();
    // A second construct without a destruct between must not show every number twice.
    if (floatingTextHandle.IsValid() || damageNumberHandle.IsValid())
    {
        return;
    }
    UWorld* World = GetWorld();
    UFeedbackSubsystem* Feedback = World ? World->GetSubsystem<UFeedbackSubsystem>() : nullptr;
    // The handles stay unset here, so a later construct tries to bind again.
    if (!Feedback)
    {
        return;
    }
    boundFeedback = Feedback;
    floatingTextHandle = Feedback->FloatingTextDelegate.AddUObject(this, &UFloatingTextLayerWidget::HandleFloatingText);
    damageNumberHandle = Feedback->DamageNumberDelegate.AddUObject(this, &UFloatingTextLayerWidget::HandleDamageNumber);
}

void UFloatingTextLayerWidget::NativeDestruct()
{
    // Unbinds from the subsystem that was bound, not from whatever the world returns now; if it no
    // longer exists, only the handles need clearing.
    if (UFeedbackSubsystem* Feedback = boundFeedback.Get())
    {
        Feedback->FloatingTextDelegate.Remove(floatingTextHandle);
        Feedback->DamageNumberDelegate.Remove(damageNumberHandle);
    }
    boundFeedback.Reset();
    // NativeConstruct returns early while either handle is valid, so without these resets a widget
    // added again would receive no events.
    floatingTextHandle.Reset();
    damageNumberHandle.Reset();
    Super::NativeDestruct();
}

// Returns a free entry, or when all are active the one at the ring cursor, whose text is cut
// short. The cursor moves only on such a takeover, so successive ones hit different entries,
// though not necessarily the oldest. The pool must not be empty, since its size is the divisor.
int32 UFloatingTextLayerWidget::AcquireEntry()
{
    // In a crowd the pool stays full: no need to look for a free entry there is not.
    for (int32 Index = 0; activeCount < pool.Num() && Index < pool.Num(); ++Index)
    {
        if (!pool[Index].bActive)
        {
            return Index;
        }
    }
    const int32 Index = ringCursor % pool.Num();
    ringCursor = (Index + 1) % pool.Num();
    return Index;
}

int32 UFloatingTextLayerWidget::StartEntry(const FVector& Location)
{
    const int32 Index = AcquireEntry();
    FFloatingTextEntry& Entry = pool[Index];
    // Must come before the reset, which overwrites the old flag. An entry taken over while active
    // is already counted and adds nothing.
    activeCount += Entry.bActive ? 0 : 1;
    ResetEntry(Entry);
    Entry.bActive = true;
    Entry.worldPosition = Location;
    Entry.drift = FVector2D(RandomIn(-MaxDrift, MaxDrift), 0.0);
    return Index;
}

void UFloatingTextLayerWidget::HandleFloatingText(const FVector& location, const FText& text, EFeedbackTextStyle style)
{
    // SetEntry needs the Slate application for measuring, and AcquireEntry needs a pool that is
    // not empty.
    if (pool.IsEmpty() || !FSlateApplication::IsInitialized())
    {
        return;
    }
    const int32 Index = StartEntry(location);
    FFloatingTextEntry& Entry = pool[Index];
    const FTextStyleRow& Row = RowOfStyle(style);
    Entry.lifetime = Row.Lifetime;
    Entry.rise = Row.Rise;
    Entry.popScale = Row.PopScale;
    FLinearColor Colour = Row.Colour;
    if (style == EFeedbackTextStyle::Shout)
    {
        Entry.drift = FVector2D::ZeroVector;
    }
    else if (style == EFeedbackTextStyle::Word)
    {
        // A draw of exactly 1 would index past the table.
        Colour = WordColours[FMath::Min(int32(FMath::FRand() * NumWordColours), NumWordColours - 1)];
        Entry.rotation = RandomIn(-WordTiltDegrees, WordTiltDegrees);
    }
    // AnimateEntry divides by the base lifetime, so each handler has to set it. It stays fixed
    // while merges extend the lifetime itself.
    Entry.baseLifetime = Entry.lifetime;
    SetEntry(Index, text.ToString(), Row.FontSize, Colour);
}

void UFloatingTextLayerWidget::HandleDamageNumber(const FVector& location, float amount, bool bBig, int32 mergeKey)
{
    if (pool.IsEmpty() || !FSlateApplication::IsInitialized() || !UJolletUserSettings::Get()->bDamageNumbers)
    {
        return;
    }
    // Key 0 means the hit belongs to no group and always gets its own number.
    if (mergeKey != 0 && TryMergeDamage(location, amount, bBig, mergeKey))
    {
        return;
    }
    const int32 Index = StartEntry(location);
    FFloatingTextEntry& Entry = pool[Index];
    const FTextStyleRow& Row = RowOfStyle(bBig ? EFeedbackTextStyle::DamageBig : EFeedbackTextStyle::Damage);
    Entry.rise = Row.Rise;
    Entry.lifetime = Row.Lifetime;
    Entry.popScale = Row.PopScale;
    Entry.baseLifetime = Entry.lifetime;
    Entry.amount = amount;
    Entry.mergeKey = mergeKey;
    SetNumberText(Index, bBig);
}

// Adds the hit to the first live number with this key that is fresh enough, moves it to the new
// location and restarts its pop. Returns false when there is none, and the caller then starts a
// new entry.
bool UFloatingTextLayerWidget::TryMergeDamage(const FVector& Location, float Amount, bool bBig, int32 MergeKey)
{
    for (int32 Index = 0; Index < pool.Num(); ++Index)
    {
        FFloatingTextEntry& Entry = pool[Index];
        if (Entry.mergeKey != MergeKey || !Entry.bActive || Entry.timeSinceMerge >= MergeWindow || Entry.age >= MergeMaxAge)
        {
            continue;
        }
        Entry.amount += Amount;
        Entry.worldPosition = Location;
        Entry.timeSinceMerge = 0.f;
        Entry.popTimer = 0.f;
        Entry.popScale = bBig ? MergePopScaleBig : MergePopScale;
        // The larger value wins, so a merge never shortens a number's life. With a base of 0.65 s,
        // a hit at age 0.5 extends the end to 0.5 + 0.52 = 1.02 s, while one at age 0.1 would give
        // 0.62 and leaves 0.65.
        Entry.lifetime = FMath::Max(Entry.age + MergeLifetimeShare * Entry.baseLifetime, Entry.lifetime);
        SetNumberText(Index, bBig);
        return true;
    }
    return false;
}

void UFloatingTextLayerWidget::SetNumberText(int32 index, bool bBig)
{
    FFloatingTextEntry& Entry = pool[index];
    // Decided anew on every merge from this hit's flag and the running total: a big hit's gold
    // turns white again if a normal hit follows and the total is still below 60.
    const bool bGold = bBig || Entry.amount >= GoldAmount;
    const int32 Shown = FMath::Max(FMath::RoundToInt(Entry.amount), 1);
    // Five points per factor of ten: 10 gives 22, 100 gives 27, 1000 gives 32. The floor of 1
    // keeps the logarithm from going negative.
    const int32 Size = FMath::RoundToInt(17.f + 5.f * std::log10(FMath::Max(Entry.amount, 1.f)));
    const int32 FontSize = FMath::Clamp(Size, 18, bGold ? 34 : 26);
    WriteGroupedNumber(numberText, Shown);
    SetEntry(index, numberText, FontSize, bGold ? Gold : FLinearColor::White);
}

void UFloatingTextLayerWidget::SetEntry(int32 index, const FString& text, int32 fontSize, const FLinearColor& colour)
{
    FFloatingTextEntry& Entry = pool[index];
    Entry.text = text;
    const int32 Outline = fontSize > 29 ? 3 : 2;
    // Most numbers keep their size through a merge; the font is only remade when it changes.
    if (!Entry.font.HasValidFont() || Entry.font.Size != float(fontSize) || Entry.font.OutlineSettings.OutlineSize != Outline)
    {
        Entry.font = UiStyle::BoldOutlinedFont(fontSize, Outline);
    }
    Entry.colour = colour;
    const FSlateRenderer* Renderer = FSlateApplication::Get().GetRenderer();
    // Measured once per text change at scale 1, so painting can centre the text without measuring;
    // the pop is applied later as a render transform.
    Entry.measuredSize =
        Renderer ? FVector2D(Renderer->GetFontMeasureService()->Measure(Entry.text, Entry.font, 1.f)) : FVector2D::ZeroVector;
}

void UFloatingTextLayerWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    APlayerController* Player = GetOwningPlayer();
    for (FFloatingTextEntry& Entry : pool)
    {
        if (!Entry.bActive)
        {
            continue;
        }
        // Set again only by AnimateEntry, so an entry whose projection fails is not painted this
        // frame but still ages and expires.
        Entry.bOnScreen = false;
        Entry.popTimer += InDeltaTime;
        Entry.timeSinceMerge += InDeltaTime;
        Entry.age += InDeltaTime;
        if (Entry.age >= Entry.lifetime)
        {
            Entry.bActive = false;
            --activeCount;
            continue;
        }
        FVector2D Projected;
        if (Player && UWidgetLayoutLibrary::ProjectWorldLocationToWidgetPosition(Player, Entry.worldPosition, Projected, false))
        {
            AnimateEntry(Entry, Projected);
        }
    }
}

void UFloatingTextLayerWidget::AnimateEntry(FFloatingTextEntry& Entry, const FVector2D& Projected) const
{
    // Above 1 after merges that extended the lifetime.
    const float Remaining = (Entry.lifetime - Entry.age) / Entry.baseLifetime;
    const float RiseLeft = 1.f - FMath::Min(RiseSpeed * Entry.age / Entry.baseLifetime, 1.f);
    // A cubic ease-out, fast at first: halfway through the base lifetime RiseLeft is 0.3 and the
    // rise is already 97 percent done.
    const float Rise = 1.f - RiseLeft * RiseLeft * RiseLeft;
    const float Pop = FMath::Min(Entry.popTimer / PopSeconds, 1.f);
    // Falls from popScale to 1, slowly at first: from 1.5, half the pop time gives 1.375.
    Entry.drawScale = Pop * Pop * (1.f - Entry.popScale) + Entry.popScale;
    if (Remaining < ShrinkBelow)
    {
        // The factor is exactly 1 at the threshold of 0.25, so the size does not jump, and nears
        // 0.7 at the end.
        Entry.drawScale *= 1.2f * Remaining + 0.7f;
    }
    Entry.alpha = Remaining < FadeBelow ? Remaining / FadeBelow : 1.f;
    // Screen Y grows downward, so the rise is subtracted.
    Entry.screenPosition = Projected + Rise * Entry.drift - FVector2D(0.0, Rise * Entry.rise);
    Entry.bOnScreen = true;
}

int32 UFloatingTextLayerWidget::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                            FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                            bool bParentEnabled) const
{
    const int32 TextLayer =
        Super::NativePaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled) + 1;
    // Render opacity reaches custom paint through the style (the HUD fades during slow motion).
    const float LayerAlpha = InWidgetStyle.GetColorAndOpacityTint().A;
    for (const FFloatingTextEntry& Entry : pool)
    {
        if (!Entry.bActive || !Entry.bOnScreen || Entry.alpha <= MinPaintedAlpha)
        {
            continue;
        }
        // The projected point is the bottom centre of the unscaled text, while scale and tilt turn
        // about its middle.
        const FVector2D TopLeft = Entry.screenPosition - FVector2D(Entry.measuredSize.X * 0.5, Entry.measuredSize.Y);
        // Damage numbers are never tilted: their turn would only cost a sine and a cosine.
        const FSlateRenderTransform Scale{FScale2D(Entry.drawScale)};
        const FSlateRenderTransform ScaleAndTilt =
            Entry.rotation == 0.f ? Scale : Concatenate(Scale, FSlateRenderTransform(FQuat2D(FMath::DegreesToRadians(Entry.rotation))));
        const FPaintGeometry Geometry =
            AllottedGeometry.ToPaintGeometry(Entry.measuredSize, FSlateLayoutTransform(TopLeft), ScaleAndTilt, FVector2f(0.5f, 0.5f));
        const float Alpha = Entry.alpha * LayerAlpha;
        FSlateFontInfo Font = Entry.font;
        // The outline has its own colour, so it must be faded along with the fill or it would
        // remain as an empty contour.
        Font.OutlineSettings.OutlineColor.A *= Alpha;
        FLinearColor Colour = Entry.colour;
        Colour.A *= Alpha;
        FSlateDrawElement::MakeText(OutDrawElements, uint32(TextLayer), Geometry, Entry.text, Font, ESlateDrawEffect::None, Colour);
    }
    return TextLayer;
}
