// Viewport and layout helpers the module calls from widget code: projecting world points into
// widget space (screen position / application scale), the viewport's size and scale, and slot
// casts.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "UI/Geometry.h"

class APlayerController;
class UCanvasPanelSlot;
class UGameViewportClient;
class UGridSlot;
class UHorizontalBoxSlot;
class UOverlaySlot;
class UScrollBoxSlot;
class USizeBoxSlot;
class UBorderSlot;
class UUniformGridSlot;
class UVerticalBoxSlot;
class UWidget;
class UWrapBoxSlot;

class UWidgetLayoutLibrary : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(UWidgetLayoutLibrary, UBlueprintFunctionLibrary)
    UWidgetLayoutLibrary() = default;

    // False when the point is behind the camera (or there is no controller).
    static bool ProjectWorldLocationToWidgetPosition(APlayerController* PlayerController, FVector WorldLocation, FVector2D& ScreenPosition,
                                                     bool bPlayerViewportRelative);
    static float GetViewportScale(const UObject* WorldContextObject);
    static float GetViewportScale(const UGameViewportClient* ViewportClient);
    // In pixels.
    static FVector2D GetViewportSize(UObject* WorldContextObject);
    static FGeometry GetViewportWidgetGeometry(UObject* WorldContextObject);
    static FGeometry GetPlayerScreenWidgetGeometry(APlayerController* PlayerController);
    // In widget units (pixels / scale); zero when no cursor is known.
    static FVector2D GetMousePositionOnViewport(UObject* WorldContextObject);
    static bool GetMousePositionScaledByDPI(APlayerController* Player, float& LocationX, float& LocationY);
    static FVector2D GetMousePositionOnPlatform();
    static void RemoveAllWidgets(UObject* WorldContextObject);

    static UCanvasPanelSlot* SlotAsCanvasSlot(UWidget* Widget);
    static UVerticalBoxSlot* SlotAsVerticalBoxSlot(UWidget* Widget);
    static UHorizontalBoxSlot* SlotAsHorizontalBoxSlot(UWidget* Widget);
    static UOverlaySlot* SlotAsOverlaySlot(UWidget* Widget);
    static UGridSlot* SlotAsGridSlot(UWidget* Widget);
    static UUniformGridSlot* SlotAsUniformGridSlot(UWidget* Widget);
    static USizeBoxSlot* SlotAsSizeBoxSlot(UWidget* Widget);
    static UBorderSlot* SlotAsBorderSlot(UWidget* Widget);
    static UScrollBoxSlot* SlotAsScrollBoxSlot(UWidget* Widget);
    static UWrapBoxSlot* SlotAsWrapBoxSlot(UWidget* Widget);
};
