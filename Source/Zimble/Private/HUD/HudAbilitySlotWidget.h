// One diamond slot of the HUD (the dash, the special, the ultimate, the ribbon, each weapon): icon
// or initials, a veil that drains as the ability recharges, a key badge, level pips and a level
// number; it pulses when it becomes ready or gains a level and can glow. The HUD root configures
// it and feeds charge, level and glow every tick (and writes the dash slot's pips directly); the
// slot only builds its tree and animates, on the undilated frame time.
#pragma once

#include "CoreMinimal.h"
#include "Input/Keys.h"
#include "UI/UserWidget.h"

class UBorder;
class UHorizontalBox;
class UImage;
class UProgressBar;
class USizeBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

UCLASS()
class UHudAbilitySlotWidget : public UUserWidget
{
public:
    GENERATED_BODY(UHudAbilitySlotWidget, UUserWidget)
    UHudAbilitySlotWidget() = default;

    // A live slot; without an icon the name's initials stand in, and an empty label hides the badge.
    void SetupIcon(UTexture2D* icon, const FText& name, const FText& keyLabel, const FLinearColor& colour, float size);
    // A slot with nothing in it yet: a faint "+".
    void SetEmpty(const FLinearColor& colour, float size);
    void SetKey(const FKey& key);
    void SetLevel(int32 count, int32 maximum);
    void SetReadyFraction(float fraction);
    // Once: badge and pips move under the diamond.
    void SetLayout();
    // The HUD root writes glowColor first.
    void SetGlow(bool bOn);

    bool Initialize() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

    UPROPERTY()
    TObjectPtr<UVerticalBox> rootColumn;
    UPROPERTY()
    TObjectPtr<UHorizontalBox> diamondRow;
    UPROPERTY()
    TObjectPtr<USizeBox> diamondSizeBox;
    UPROPERTY()
    TObjectPtr<UBorder> diamond;
    UPROPERTY()
    TObjectPtr<UProgressBar> veil;
    UPROPERTY()
    TObjectPtr<UImage> iconImage;
    UPROPERTY()
    TObjectPtr<UTextBlock> initialsText;
    UPROPERTY()
    TObjectPtr<UTextBlock> levelText;
    UPROPERTY()
    TObjectPtr<UVerticalBox> sideColumn;
    UPROPERTY()
    TObjectPtr<UBorder> keyBadge;
    UPROPERTY()
    TObjectPtr<UTextBlock> keyText;
    UPROPERTY()
    TObjectPtr<UHorizontalBox> pipsBox;
    // Always ten; a maximum above ten shows ten.
    UPROPERTY()
    TArray<TObjectPtr<UProgressBar>> pips;

    FKey currentKey;
    int32 levelCount = 0;
    int32 levelMax = 0;
    bool bStackedLayout = false;
    // Pips, outline and initials.
    FLinearColor slotColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
    float readyFraction = 1.f;
    // 1 when a pulse starts, down to 0.
    float readyPulse = 0.f;
    FLinearColor glowColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
    bool bGlow = false;
    // Seconds since the glow was switched on.
    float glowClock = 0.f;

private:
    void BuildTree();
    void BuildDiamond();
    void BuildSide();
    void SetDiamondSize(float Size);
    void ShowLevelInPips(bool bFull);
    void AnimatePulse(float DeltaTime);
    void AnimateGlow(float DeltaTime);
    void ShowDiamondAtRest();
};
