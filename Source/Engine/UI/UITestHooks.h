// What tests read and drive in the UI: the viewport tree, widgets by name or class, the last
// frame's recorded elements, the cursor and forced hover, painting one widget alone, and
// booting with the UI off (IsInitialized false) to reach the module's fallbacks.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Optional.h"
#include "Core/SharedPointer.h"
#include "Core/Vector2D.h"
#include "UI/DrawElements.h"
#include "UI/SlateWidgets.h"

class UClass;
class UUserWidget;
class UWidget;

namespace ZE
{
struct FUITestHooks
{
    // Whether the next boot starts the UI (default: yes).
    static void SetUIEnabledAtBoot(bool bEnabled);
    static bool IsUIEnabledAtBoot();

    // ---- The viewport tree ----
    static TArray<TSharedRef<SWidget>> GetViewportRoots();
    // Every UMG widget under the viewport, in tree order.
    static TArray<UWidget*> GetViewportWidgets();
    static UWidget* FindWidgetByName(FName Name);
    static TArray<UWidget*> FindWidgetsByClass(const UClass* Class);
    template <class T> static T* FindWidget()
    {
        TArray<UWidget*> Found = FindWidgetsByClass(T::StaticClass());
        return Found.IsEmpty() ? nullptr : static_cast<T*>(Found[0]);
    }
    // Viewport pixels, from the last layout.
    static FSlateRect GetAbsoluteRect(const UWidget* Widget);
    static FSlateRect GetAbsoluteRect(const SWidget& Widget);

    // ---- Recorded elements of the last frame ----
    static const FSlateWindowElementList& GetLastFrameElements();
    static TArray<const FSlateDrawElement*> FindElements(const UWidget* PaintedBy, TOptional<EElementType> Type = TOptional<EElementType>(),
                                                         TOptional<int32> Layer = TOptional<int32>());
    static TArray<const FSlateDrawElement*> FindElements(const SWidget& PaintedBy, TOptional<EElementType> Type = TOptional<EElementType>(),
                                                         TOptional<int32> Layer = TOptional<int32>());

    // ---- Cursor and hover ----
    // Moves the cursor now (hover updates from the last paint).
    static void SetCursorPosition(FVector2D ViewportPixels);
    static void ForceHover(UWidget* Widget, bool bHovered);
    static void ClearForcedHover(UWidget* Widget);

    // ---- Painting alone ----
    // Lays out and paints the widget at that size (local units, scale 1) into Out; the highest layer.
    static int32 PaintWidget(UWidget* Widget, FVector2D Size, FSlateWindowElementList& Out);
    static int32 PaintWidget(const TSharedRef<SWidget>& Widget, FVector2D Size, FSlateWindowElementList& Out);
};

// Switches the UI off for one fixture's boot.
class FScopedUIDisabled
{
public:
    FScopedUIDisabled() : bWas(FUITestHooks::IsUIEnabledAtBoot()) { FUITestHooks::SetUIEnabledAtBoot(false); }
    ~FScopedUIDisabled() { FUITestHooks::SetUIEnabledAtBoot(bWas); }

private:
    bool bWas;
};
} // namespace ZE
