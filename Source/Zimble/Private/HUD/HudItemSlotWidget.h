// One square of the HUD's item grid: the item's icon (or its initials) in a frame of its rarity
// colour, with the number of copies in the corner; it bounces and wobbles when the count grows.
// The HUD root makes one per held item and calls SetItem on it every tick.
#pragma once

#include "CoreMinimal.h"
#include "UI/UserWidget.h"

class UBorder;
class UImage;
class UItemData;
class UTextBlock;
class UTexture2D;

UCLASS()
class UHudItemSlotWidget : public UUserWidget
{
public:
    GENERATED_BODY(UHudItemSlotWidget, UUserWidget)
    UHudItemSlotWidget() = default;

    // Without an icon the item's own is used; without either, its initials.
    void SetItem(UItemData* item, int32 count, UTexture2D* icon);

    bool Initialize() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

    UPROPERTY()
    TObjectPtr<UBorder> frame;
    UPROPERTY()
    TObjectPtr<UImage> iconImage;
    UPROPERTY()
    TObjectPtr<UTextBlock> initialsText;
    UPROPERTY()
    TObjectPtr<UTextBlock> countText;

    // The count of the previous SetItem: 0 at first, so a new slot bounces once.
    int32 lastCount = 0;
    // 1 at a count rise, down to 0.
    float bounce = 0.f;

private:
    void BuildTree();
    void ShowIcon(UTexture2D* Texture);
    void ShowInitials(const UItemData& Item, const FLinearColor& Colour);
    void ShowCount(int32 Count);
};
