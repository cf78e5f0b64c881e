/*
 * Converts between screen pixels and widget units, reads the viewport and cursor, finds slots,
 * creates and looks up widgets, and sets a player's input mode. The functions are static and keep
 * nothing between calls; they ask the Slate application, GEngine's viewport or the ZE hooks each
 * time. Viewport conversions divide pixels by ViewportScale, so they agree with one another, while
 * conversions for one widget go through the FGeometry passed in.
 */
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/ViewportHooks.h"
#include "Input/InputInjection.h"
#include "Render/MaterialInterface.h"
#include "Render/Texture.h"
#include "UI/Border.h"
#include "UI/CanvasPanelSlot.h"
#include "UI/GameViewportClient.h"
#include "UI/GridPanel.h"
#include "UI/HorizontalBoxSlot.h"
#include "UI/OverlaySlot.h"
#include "UI/ScrollBox.h"
#include "UI/SizeBox.h"
#include "UI/SlateApplication.h"
#include "UI/SlateBlueprintLibrary.h"
#include "UI/UniformGridPanel.h"
#include "UI/UserWidget.h"
#include "UI/VerticalBoxSlot.h"
#include "UI/WidgetBlueprintLibrary.h"
#include "UI/WidgetLayoutLibrary.h"
#include "UI/WrapBox.h"
#include "UObject/Class.h"
#include "UObject/UObjectIterator.h"

// The blocks list no properties: they place the three library classes in the /Script/UMG package.
ZE_BEGIN_REFLECT_IN_PACKAGE(UWidgetLayoutLibrary, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USlateBlueprintLibrary, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UWidgetBlueprintLibrary, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
// Pixels per widget unit: callers divide pixels by it to get widget units. The application's own
// scale wins over the computed one.
float ViewportScale()
{
    if (FSlateApplication::IsInitialized())
    {
        return FSlateApplication::Get().GetApplicationScale();
    }
    // Without an application the scale is the shorter side over 1080: 1920x1080 gives 1, 1280x720
    // gives 720 / 1080 = 0.667, and a portrait 1080x1920 still gives 1.
    const FIntPoint Size = ZE::GetViewportSize();
    const int32 ShortSide = FMath::Min(Size.X, Size.Y);
    // A viewport with no size would give 0 and make callers divide by zero, so it counts as scale
    // 1.
    return ShortSide > 0 ? float(ShortSide) / 1080.f : 1.f;
}
} // namespace

// ---- Layout library ----

bool UWidgetLayoutLibrary::ProjectWorldLocationToWidgetPosition(APlayerController* PlayerController, FVector WorldLocation,
                                                                FVector2D& ScreenPosition, bool bPlayerViewportRelative)
{
    FVector2D Pixels = FVector2D::ZeroVector;
    // The controller is tested before it is used. Both failures take the same path, so a caller
    // that ignores the result still reads a zero position.
    if (!PlayerController || !PlayerController->ProjectWorldLocationToScreen(WorldLocation, Pixels, bPlayerViewportRelative))
    {
        ScreenPosition = FVector2D::ZeroVector;
        return false;
    }
    // Projection gives pixels; at scale 1.5 the pixel (960, 540) becomes the widget position (640,
    // 360).
    ScreenPosition = Pixels / double(ViewportScale());
    return true;
}

// The context object is not read: one scale serves the whole application, and the overload below
// gives the same value.
float UWidgetLayoutLibrary::GetViewportScale(const UObject* WorldContextObject)
{
    return ViewportScale();
}

float UWidgetLayoutLibrary::GetViewportScale(const UGameViewportClient* ViewportClient)
{
    return ViewportScale();
}

FVector2D UWidgetLayoutLibrary::GetViewportSize(UObject* WorldContextObject)
{
    const FIntPoint Size = ZE::GetViewportSize();
    return FVector2D(double(Size.X), double(Size.Y));
}

FGeometry UWidgetLayoutLibrary::GetViewportWidgetGeometry(UObject* WorldContextObject)
{
    // The live viewport's root geometry is used when there is one; otherwise a root is computed
    // from the size and scale.
    if (GEngine && GEngine->GameViewport)
    {
        return GEngine->GameViewport->ZE_GetRootGeometry();
    }
    const FVector2D Pixels = GetViewportSize(WorldContextObject);
    const float Scale = ViewportScale();
    // Local size times layout scale must give back the pixels: 2560x1440 at scale 2 becomes a
    // 1280x720 root scaled by 2.
    return FGeometry::MakeRoot(Pixels / double(Scale), FSlateLayoutTransform(Scale));
}

FGeometry UWidgetLayoutLibrary::GetPlayerScreenWidgetGeometry(APlayerController* PlayerController)
{
    // A player has no screen area of its own here and is given the whole viewport.
    return GetViewportWidgetGeometry(PlayerController);
}

FVector2D UWidgetLayoutLibrary::GetMousePositionOnViewport(UObject* WorldContextObject)
{
    FVector2D Cursor;
    // The application's cursor comes first; the injector is asked only when there is no
    // application or it has no position set. IsInitialized has to be tested before Get.
    if (FSlateApplication::IsInitialized() && FSlateApplication::Get().ZE_GetCursorPosition().IsSet())
    {
        Cursor = FSlateApplication::Get().ZE_GetCursorPosition().GetValue();
    }
    else if (!ZE::FInputInjector::GetCursorPosition(Cursor))
    {
        // Zero stands for an unknown cursor, and cannot be told from a cursor in the top left
        // corner.
        return FVector2D::ZeroVector;
    }
    return Cursor / double(ViewportScale());
}

bool UWidgetLayoutLibrary::GetMousePositionScaledByDPI(APlayerController* Player, float& LocationX, float& LocationY)
{
    float X = 0.f;
    float Y = 0.f;
    // On failure LocationX and LocationY keep what the caller had in them, so the result must be
    // checked first.
    if (!Player || !Player->GetMousePosition(X, Y))
    {
        return false;
    }
    // Read once so both axes use the same scale: the mouse at pixel (300, 150) and scale 1.5 gives
    // (200, 100).
    const float Scale = ViewportScale();
    LocationX = X / Scale;
    LocationY = Y / Scale;
    return true;
}

FVector2D UWidgetLayoutLibrary::GetMousePositionOnPlatform()
{
    // Starts at zero for the case where the injector has no cursor to write. The result stays in
    // pixels, unlike that of GetMousePositionOnViewport.
    FVector2D Cursor = FVector2D::ZeroVector;
    ZE::FInputInjector::GetCursorPosition(Cursor);
    return Cursor;
}

void UWidgetLayoutLibrary::RemoveAllWidgets(UObject* WorldContextObject)
{
    if (GEngine && GEngine->GameViewport)
    {
        GEngine->GameViewport->RemoveAllViewportWidgets();
    }
}

// Defines one slot getter. Cast gives null when the slot is of another type, so a non-null result
// tells which kind of panel holds the widget. A null widget or one without a slot also gives null.
#define ZE_SLOT_AS(Function, SlotType)                                                                                                     \
    SlotType* UWidgetLayoutLibrary::Function(UWidget* Widget)                                                                              \
    {                                                                                                                                      \
        return Widget ? Cast<SlotType>(Widget->Slot.Get()) : nullptr;                                                                      \
    }

ZE_SLOT_AS(SlotAsCanvasSlot, UCanvasPanelSlot)
ZE_SLOT_AS(SlotAsVerticalBoxSlot, UVerticalBoxSlot)
ZE_SLOT_AS(SlotAsHorizontalBoxSlot, UHorizontalBoxSlot)
ZE_SLOT_AS(SlotAsOverlaySlot, UOverlaySlot)
ZE_SLOT_AS(SlotAsGridSlot, UGridSlot)
ZE_SLOT_AS(SlotAsUniformGridSlot, UUniformGridSlot)
ZE_SLOT_AS(SlotAsSizeBoxSlot, USizeBoxSlot)
ZE_SLOT_AS(SlotAsBorderSlot, UBorderSlot)
ZE_SLOT_AS(SlotAsScrollBoxSlot, UScrollBoxSlot)
ZE_SLOT_AS(SlotAsWrapBoxSlot, UWrapBoxSlot)

#undef ZE_SLOT_AS

// ---- Geometry library ----

float USlateBlueprintLibrary::TransformScalarAbsoluteToLocal(const FGeometry& Geometry, float AbsoluteScalar)
{
    // Scale 0 has no inverse, so the result is 0 instead of a division by zero. At scale 1.5 an
    // absolute 30 is a local 20.
    return Geometry.Scale != 0.f ? AbsoluteScalar / Geometry.Scale : 0.f;
}

float USlateBlueprintLibrary::TransformScalarLocalToAbsolute(const FGeometry& Geometry, float LocalScalar)
{
    return LocalScalar * Geometry.Scale;
}

void USlateBlueprintLibrary::ScreenToWidgetLocal(UObject* WorldContextObject, const FGeometry& Geometry, FVector2D ScreenPosition,
                                                 FVector2D& LocalCoordinate, bool bIncludeWindowPosition)
{
    // The screen position is taken as absolute, as in ScreenToWidgetAbsolute, so the geometry can
    // convert it directly.
    LocalCoordinate = Geometry.AbsoluteToLocal(ScreenPosition);
}

void USlateBlueprintLibrary::ScreenToWidgetAbsolute(UObject* WorldContextObject, FVector2D ScreenPosition, FVector2D& AbsoluteCoordinate,
                                                    bool bIncludeWindowPosition)
{
    // The viewport is the whole window here: screen pixels are absolute pixels.
    AbsoluteCoordinate = ScreenPosition;
}

void USlateBlueprintLibrary::ScreenToViewport(UObject* WorldContextObject, FVector2D ScreenPosition, FVector2D& ViewportPosition)
{
    ViewportPosition = ScreenPosition / double(ViewportScale());
}

void USlateBlueprintLibrary::LocalToViewport(UObject* WorldContextObject, const FGeometry& Geometry, FVector2D LocalCoordinate,
                                             FVector2D& PixelPosition, FVector2D& ViewportPosition)
{
    // The geometry takes the local point to pixels, then the viewport scale takes those to widget
    // units. With a geometry at (100, 50) and both scales 2, local (10, 10) gives pixel (120, 70)
    // and viewport position (60, 35).
    PixelPosition = Geometry.LocalToAbsolute(LocalCoordinate);
    ViewportPosition = PixelPosition / double(ViewportScale());
}

void USlateBlueprintLibrary::AbsoluteToViewport(UObject* WorldContextObject, FVector2D AbsoluteDesktopCoordinate, FVector2D& PixelPosition,
                                                FVector2D& ViewportPosition)
{
    // Absolute coordinates are already viewport pixels, so they pass through unchanged.
    PixelPosition = AbsoluteDesktopCoordinate;
    ViewportPosition = AbsoluteDesktopCoordinate / double(ViewportScale());
}

// ---- Widget library ----

UUserWidget* UWidgetBlueprintLibrary::Create(UObject* WorldContextObject, TSubclassOf<UUserWidget> WidgetType,
                                             APlayerController* OwningPlayer)
{
    if (OwningPlayer)
    {
        return CreateWidget<UUserWidget>(OwningPlayer, WidgetType);
    }
    return ZE::UMGPrivate::ZE_CreateWidgetForObject(WorldContextObject, WidgetType.Get(), NAME_None);
}

void UWidgetBlueprintLibrary::SetInputMode_UIOnlyEx(APlayerController* PlayerController, UWidget* InWidgetToFocus,
                                                    EMouseLockMode InMouseLockMode, const bool bFlushInput)
{
    if (!PlayerController)
    {
        return;
    }
    // The mode object only collects settings; they reach the player through SetInputMode, so the
    // setters must run before it.
    FInputModeUIOnly Mode;
    Mode.SetWidgetToFocus(InWidgetToFocus);
    Mode.SetLockMouseToViewportBehavior(InMouseLockMode);
    PlayerController->SetInputMode(Mode);
}

void UWidgetBlueprintLibrary::SetInputMode_GameAndUIEx(APlayerController* PlayerController, UWidget* InWidgetToFocus,
                                                       EMouseLockMode InMouseLockMode, bool bHideCursorDuringCapture,
                                                       const bool bFlushInput)
{
    if (!PlayerController)
    {
        return;
    }
    FInputModeGameAndUI Mode;
    Mode.SetWidgetToFocus(InWidgetToFocus);
    Mode.SetLockMouseToViewportBehavior(InMouseLockMode);
    Mode.SetHideCursorDuringCapture(bHideCursorDuringCapture);
    PlayerController->SetInputMode(Mode);
}

void UWidgetBlueprintLibrary::SetInputMode_GameOnly(APlayerController* PlayerController, const bool bFlushInput)
{
    if (PlayerController)
    {
        PlayerController->SetInputMode(FInputModeGameOnly());
    }
}

void UWidgetBlueprintLibrary::SetFocusToGameViewport()
{
    if (FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().SetAllUserFocusToGameViewport();
    }
}

void UWidgetBlueprintLibrary::GetAllWidgetsOfClass(UObject* WorldContextObject, TArray<UUserWidget*>& FoundWidgets,
                                                   TSubclassOf<UUserWidget> WidgetClass, bool TopLevelOnly)
{
    // Reset before the class check, so a null class leaves an empty array rather than the caller's
    // old entries.
    FoundWidgets.Reset();
    UClass* Class = WidgetClass.Get();
    if (!Class)
    {
        return;
    }
    // Walks live objects rather than a widget tree, so widgets outside the viewport can be found
    // when TopLevelOnly is false.
    for (TObjectIterator<UUserWidget> It; It; ++It)
    {
        UUserWidget* Widget = *It;
        // Class default objects are templates and would otherwise be returned as widgets. IsA
        // accepts derived classes too.
        if (!Widget->HasAnyFlags(RF_ClassDefaultObject) && Widget->IsA(Class) && (!TopLevelOnly || Widget->IsInViewport()))
        {
            FoundWidgets.Add(Widget);
        }
    }
}

FSlateBrush UWidgetBlueprintLibrary::MakeBrushFromTexture(UTexture2D* Texture, int32 Width, int32 Height)
{
    FSlateBrush Brush;
    if (Texture)
    {
        Brush.SetResourceObject(Texture);
        // Each side falls back on its own: a 256x128 texture with Width 64 and Height 0 gives
        // 64x128.
        Brush.ImageSize = FVector2D(double(Width > 0 ? Width : Texture->GetSizeX()), double(Height > 0 ? Height : Texture->GetSizeY()));
    }
    return Brush;
}

FSlateBrush UWidgetBlueprintLibrary::MakeBrushFromMaterial(UMaterialInterface* Material, int32 Width, int32 Height)
{
    FSlateBrush Brush;
    if (Material)
    {
        Brush.SetResourceObject(Material);
        Brush.ImageSize = FVector2D(double(Width), double(Height));
    }
    return Brush;
}
