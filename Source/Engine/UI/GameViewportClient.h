// The game viewport: one overlay of widgets sorted by Z (equal Z keeps insertion order). Slate
// content keeps the Z it is added with; UUserWidget::AddToViewport adds at z + 10, so
// user widgets sit above Slate content of the same z. The UI's
// startup hook makes it (GEngine->GameViewport and the game world context's viewport); a level
// load removes every viewport widget.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/SharedPointer.h"
#include "Core/Vector2D.h"
#include "UI/SlateWidgets.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

class UGameInstance;
class ULocalPlayer;
class UUserWidget;
class UWorld;

class UGameViewportClient : public UObject
{
public:
    GENERATED_BODY(UGameViewportClient, UObject)
    UGameViewportClient();

    void AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder = 0);
    void RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent);
    void AddViewportWidgetForPlayer(ULocalPlayer* Player, TSharedRef<SWidget> ViewportContent, const int32 ZOrder);
    void RemoveViewportWidgetForPlayer(ULocalPlayer* Player, TSharedRef<SWidget> ViewportContent);
    // Drops every entry; user widgets among them get NativeDestruct.
    void RemoveAllViewportWidgets();
    // In pixels.
    void GetViewportSize(FVector2D& OutViewportSize) const;
    void SetForceDisableSplitscreen(const bool bDisabled) { bDisableSplitScreenOverride = bDisabled; }
    bool GetForceDisableSplitscreen() const { return bDisableSplitScreenOverride; }
    bool IsSplitscreenForceDisabled() const { return bDisableSplitScreenOverride; }
    UWorld* GetWorld() const override;
    UGameInstance* GetGameInstance() const;

    // ---- ZE ----
    struct FEntry
    {
        TSharedRef<SWidget> Widget;
        int32 ZOrder = 0;
        TWeakObjectPtr<ULocalPlayer> Player;
    };
    // Bottom to top (dead adapter widgets left out).
    TArray<TSharedRef<SWidget>> ZE_GetWidgets() const;
    const TArray<FEntry>& ZE_GetEntries() const { return Entries; }
    int32 ZE_GetZOrder(const SWidget* Widget) const;
    // The root every entry hangs from: it fills the viewport and stacks the entries.
    TSharedRef<SWidget> ZE_GetRootWidget() const;
    bool ZE_Contains(const SWidget* Widget) const;
    // The root geometry: viewport pixels / application scale in local units.
    FGeometry ZE_GetRootGeometry() const;

    void BeginDestroy() override;

private:
    TArray<FEntry> Entries;
    TSharedPtr<SWidget> Root;
    bool bDisableSplitScreenOverride = false;
};
