// Input-mode and focus helpers, widget creation and lookup, and brush makers.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "UI/SlateTypes.h"
#include "UObject/SubclassOf.h"

class UMaterialInterface;
class UTexture2D;
class UUserWidget;
class UWidget;

// Static functions with no state of their own. The input-mode calls build a mode object and hand
// it to the given controller, and do nothing when it is null.
class UWidgetBlueprintLibrary : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(UWidgetBlueprintLibrary, UBlueprintFunctionLibrary)
    UWidgetBlueprintLibrary() = default;

    // OwningPlayer wins when given; otherwise the widget is created for WorldContextObject, which
    // matters only without a player.
    static UUserWidget* Create(UObject* WorldContextObject, TSubclassOf<UUserWidget> WidgetType, APlayerController* OwningPlayer);
    static void SetInputMode_UIOnlyEx(APlayerController* PlayerController, UWidget* InWidgetToFocus = nullptr,
                                      EMouseLockMode InMouseLockMode = EMouseLockMode::DoNotLock, const bool bFlushInput = false);
    static void SetInputMode_GameAndUIEx(APlayerController* PlayerController, UWidget* InWidgetToFocus = nullptr,
                                         EMouseLockMode InMouseLockMode = EMouseLockMode::DoNotLock, bool bHideCursorDuringCapture = true,
                                         const bool bFlushInput = false);
    static void SetInputMode_GameOnly(APlayerController* PlayerController, const bool bFlushInput = false);
    // Does nothing until the Slate application exists.
    static void SetFocusToGameViewport();
    // User widgets of a class; TopLevelOnly keeps those in the viewport.
    static void GetAllWidgetsOfClass(UObject* WorldContextObject, TArray<UUserWidget*>& FoundWidgets, TSubclassOf<UUserWidget> WidgetClass,
                                     bool TopLevelOnly = true);
    // A Width or Height of 0 or less takes that side from the texture; a null texture gives a
    // default brush.
    static FSlateBrush MakeBrushFromTexture(UTexture2D* Texture, int32 Width = 0, int32 Height = 0);
    // Width and Height are used as given, since a material has no pixel size to fall back on.
    static FSlateBrush MakeBrushFromMaterial(UMaterialInterface* Material, int32 Width = 32, int32 Height = 32);
    static FSlateBrush NoResourceBrush() { return FSlateNoResource(); }
};
