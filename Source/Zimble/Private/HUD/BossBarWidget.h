// The small health bar floating above a boss on the player's face: name, health and a trail that
// lingers where the health was before the last hit, shaking when the boss is hurt. The HUD root
// keeps a pool of these, assigns bosses and writes the public fields each tick; the bar animates
// the trail and the shake in its own tick (undilated frame time).
#pragma once

#include "CoreMinimal.h"
#include "UI/UserWidget.h"

class UOverlay;
class UProgressBar;
class UTextBlock;

UCLASS()
class UBossBarWidget : public UUserWidget
{
public:
    GENERATED_BODY(UBossBarWidget, UUserWidget)
    UBossBarWidget() = default;

    // A bar of that fill stacked over the ones added before it.
    UProgressBar* AddBar(const FLinearColor& fillColour, FName name);

    bool Initialize() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

    UPROPERTY()
    TObjectPtr<UTextBlock> nameText;
    UPROPERTY()
    TObjectPtr<UProgressBar> healthBar;
    UPROPERTY()
    TObjectPtr<UProgressBar> trailBar;

    // Written by the HUD root; a new id brings health and trail to the new boss's fraction.
    int32 enemyId = 0;
    float healthFraction = 1.f;
    float trailFraction = 1.f;
    // Seconds before the trail starts to fall; set on a hit.
    float holdTime = 0.f;
    // 0..1, raised on a hit.
    float shake = 0.f;

private:
    void BuildTree();
    void FollowHealthWithTrail(float DeltaTime);
    void Shake(float DeltaTime);

    UPROPERTY()
    TObjectPtr<UOverlay> barOverlay;
};
