// The hero's status plate, top left of the HUD: a live portrait in a coloured ring, the heart
// badge, the health bar with its damage trail, the shield segments and the coin and kill counters,
// painted with the shape painter in a fixed 480 x 132 panel. The HUD root creates it, binds the
// hero's components and writes the icons, kills, pops, calm opacity and heartbeat; the widget polls
// the components in NativeTick (undilated HUD time) and paints every frame.
#pragma once

#include "CoreMinimal.h"
#include "Shared/ShapePainter.h"
#include "UI/SlateTypes.h"
#include "UI/UserWidget.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class UHealthComponent;
class UImage;
class UMaterialInstanceDynamic;
class USceneCaptureComponent2D;
class USceneComponent;
class UTextureRenderTarget2D;
class UWalletComponent;

UCLASS()
class UHudVitalsWidget : public UUserWidget
{
public:
    GENERATED_BODY(UHudVitalsWidget, UUserWidget)
    UHudVitalsWidget();

    static constexpr float PanelWidth = 480.f;
    static constexpr float PanelHeight = 132.f;
    static constexpr int32 PortraitSize = 192;
    static constexpr float PortraitInterval = 1.f / 12.f;
    static constexpr const TCHAR* PortraitMaterialPath = TEXT("/Game/00-Zimble/03-Assets/Materials/M_HUD_Portrait.M_HUD_Portrait");

    // Once the hero exists: a capture of portraitComponent alone, shown through the portrait
    // material. Nothing when a capture exists or anything it needs is missing.
    void SetupPortrait();
    void ReleasePortrait();

    bool Initialize() override;

    UPROPERTY()
    TObjectPtr<UImage> portraitImage;
    UPROPERTY()
    TObjectPtr<UMaterialInstanceDynamic> portraitMaterial;
    UPROPERTY()
    TObjectPtr<UTextureRenderTarget2D> portraitTarget;
    UPROPERTY()
    TObjectPtr<USceneCaptureComponent2D> portraitCapture;

    TWeakObjectPtr<UHealthComponent> healthComponent;
    TWeakObjectPtr<UWalletComponent> walletComponent;
    TWeakObjectPtr<USceneComponent> portraitComponent;
    FSlateBrush coinIconBrush;
    FSlateBrush killIconBrush;
    bool bHasCoinIcon = false;
    bool bHasKillIcon = false;
    FSlateFontInfo smallFont;
    FSlateFontInfo largeFont;
    FLinearColor accentColor = FLinearColor(1.f, 0.82f, 0.25f, 1.f);
    float healthFraction = 1.f;
    float trailFraction = 1.f;
    float trailHold = 0.f;
    float health = 0.f;
    float maxHealth = 0.f;
    float shake = 0.f;
    float healFlash = 0.f;
    bool bDamagedThisFrame = false;
    bool bHealthSeen = false;
    int32 shieldSegments = 0;
    int32 maxShieldSegments = 0;
    float shieldRefill = 0.f;
    int32 lastShieldSegments = -1;
    TArray<float> segmentFlash;
    float shownCoins = 0.f;
    int32 coins = 0;
    float coinPop = 0.f;
    int32 kills = 0;
    float killPop = 0.f;
    float calmOpacity = 1.f;
    float dangerAmount = 0.f;
    float heartPulse = 0.f;
    float portraitTimer = 0.f;
    float clock = 0.f;

protected:
    void NativeDestruct() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                      bool bParentEnabled) const override;

private:
    struct FPaintValues
    {
        // Inherited opacity.
        float a = 1.f;
        // The heartbeat pulse while in danger, else 0.
        float c = 0.f;
    };

    void PollHealth(float deltaTime);
    void PollShield();
    void FadeFlashes(float deltaTime);
    void PollCoins(float deltaTime);
    void ShakePanel();
    void UpdatePortrait(float deltaTime);
    void PlacePortraitCamera();
    bool IsPortraitShown() const;

    void PaintShieldRow(FShapeBatch& batch, const FPaintValues& values) const;
    void PaintHealthBar(FShapeBatch& batch, const FPaintValues& values) const;
    void PaintHeartBadge(FShapeBatch& batch, const FPaintValues& values) const;
    void PaintHeart(FShapeBatch& batch, const FPaintValues& values) const;
    void PaintPortraitRing(FShapeBatch& batch, const FPaintValues& values) const;
    void PaintCounterShapes(FShapeBatch& batch, const FPaintValues& values, float counterX) const;
    void PaintIconsAndTexts(const FGeometry& geometry, FSlateWindowElementList& elements, int32 layer, const FPaintValues& values,
                            float counterX) const;
    // The text's unscaled box has its top-left at the point; the scale is about the box's centre.
    void DrawText(const FGeometry& geometry, FSlateWindowElementList& elements, int32 layer, const FString& text,
                  const FSlateFontInfo& font, const FVector2f& topLeft, const FLinearColor& color, float scale) const;

    // Kept so each paint reuses the last one's capacity.
    mutable FShapeBatch paintBatch{FSlateRenderTransform()};
    mutable TArray<FVector2f> scratchPoints;
};
