// The full-screen, click-through layer of the in-run HUD that draws every floating text and
// damage number: the feedback subsystem's two text delegates feed a fixed pool of entries, which
// pop, rise, drift, fade and shrink in screen space from their projected world position; hits on
// one enemy in quick succession merge into one growing number. Each entry paints as one text
// element. Bound to the subsystem while constructed; ticks on the undilated frame time.
#pragma once

#include "Core/Delegate.h"
#include "CoreMinimal.h"
#include "Shared/FeedbackTextStyle.h"
#include "UI/UserWidget.h"
#include "UObject/WeakObjectPtr.h"

class UFeedbackSubsystem;

struct FFloatingTextEntry
{
    FVector worldPosition = FVector::ZeroVector;
    // Screen offset reached at full rise.
    FVector2D drift = FVector2D::ZeroVector;
    float age = 0.f;
    float lifetime = 1.f;
    // The style's lifetime: the time base of rise and fade, kept when a merge extends lifetime.
    float baseLifetime = 1.f;
    float popTimer = 0.f;
    // Damage numbers only: the enemy id (0: never merged), the damage so far, seconds since the last hit.
    int32 mergeKey = 0;
    float amount = 0.f;
    float timeSinceMerge = 0.f;
    // Upward travel in pixels at full rise.
    float rise = 60.f;
    float popScale = 1.5f;
    // Tilt in degrees.
    float rotation = 0.f;
    FString text;
    FSlateFontInfo font;
    FLinearColor colour = FLinearColor::White;
    // The text in its font at scale 1.
    FVector2D measuredSize = FVector2D::ZeroVector;
    // This frame's anchor (the text's bottom centre), scale and opacity.
    FVector2D screenPosition = FVector2D::ZeroVector;
    float drawScale = 1.f;
    float alpha = 1.f;
    bool bOnScreen = false;
    bool bActive = false;
};

UCLASS()
class UFloatingTextLayerWidget : public UUserWidget
{
public:
    GENERATED_BODY(UFloatingTextLayerWidget, UUserWidget)
    UFloatingTextLayerWidget() = default;

    // Listeners of the feedback subsystem's delegates.
    void HandleFloatingText(const FVector& location, const FText& text, EFeedbackTextStyle style);
    void HandleDamageNumber(const FVector& location, float amount, bool bBig, int32 mergeKey);

    bool Initialize() override;
    void NativeConstruct() override;
    void NativeDestruct() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                      bool bParentEnabled) const override;

    // Exactly PoolSize entries once initialised; never grows.
    static constexpr int32 PoolSize = 90;
    TArray<FFloatingTextEntry> pool;
    // Where the next text goes when every entry is alive.
    int32 ringCursor = 0;

private:
    int32 AcquireEntry();
    // A fresh active entry at the location, drifting sideways by a random amount.
    int32 StartEntry(const FVector& Location);
    bool TryMergeDamage(const FVector& Location, float Amount, bool bBig, int32 MergeKey);
    void SetEntry(int32 index, const FString& text, int32 fontSize, const FLinearColor& colour);
    void SetNumberText(int32 index, bool bBig);
    void AnimateEntry(FFloatingTextEntry& Entry, const FVector2D& Projected) const;

    // Entries of the pool in use.
    int32 activeCount = 0;
    TWeakObjectPtr<UFeedbackSubsystem> boundFeedback;
    FDelegateHandle floatingTextHandle;
    FDelegateHandle damageNumberHandle;
    // The digits of the last damage number, kept so writing one allocates nothing.
    FString numberText;
};
