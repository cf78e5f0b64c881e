/*
 * Gives tests a static view into the running UI by forwarding to the Slate application singleton.
 * GetViewportWidgets turns the application's Slate widgets into UMG objects, and the searches by
 * name and by class both filter that list, so they share its order. Rectangles come from cached
 * geometry, so they describe an earlier layout rather than starting a new one. Hover and painting
 * go through TakeWidget to reach the Slate widget behind a UMG one.
 */
#include "UI/UITestHooks.h"

#include "UI/Button.h"
#include "UI/SlateApplication.h"
#include "UI/Widget.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

namespace ZE
{
TArray<TSharedRef<SWidget>> FUITestHooks::GetViewportRoots()
{
    return FSlateApplication::Get().ZE_GetViewportRoots();
}

TArray<UWidget*> FUITestHooks::GetViewportWidgets()
{
    // Slate widgets whose object is not a UWidget fail the cast and are left out.
    TArray<UWidget*> Widgets;
    for (const TSharedRef<SWidget>& Widget : FSlateApplication::Get().ZE_GetAllWidgets())
    {
        if (UWidget* Object = Cast<UWidget>(Widget->ZE_GetObject()))
        {
            Widgets.Add(Object);
        }
    }
    return Widgets;
}

// Names may repeat across user widgets; the first match in list order wins, and null means none
// matched.
UWidget* FUITestHooks::FindWidgetByName(FName Name)
{
    for (UWidget* Widget : GetViewportWidgets())
    {
        if (Widget->GetFName() == Name)
        {
            return Widget;
        }
    }
    return nullptr;
}

// IsA also accepts subclasses, so passing UWidget's class returns the whole list.
TArray<UWidget*> FUITestHooks::FindWidgetsByClass(const UClass* Class)
{
    TArray<UWidget*> Found;
    for (UWidget* Widget : GetViewportWidgets())
    {
        if (Widget->IsA(Class))
        {
            Found.Add(Widget);
        }
    }
    return Found;
}

FSlateRect FUITestHooks::GetAbsoluteRect(const UWidget* Widget)
{
    return Widget ? Widget->GetCachedGeometry().GetRenderBoundingRect() : FSlateRect();
}

FSlateRect FUITestHooks::GetAbsoluteRect(const SWidget& Widget)
{
    return Widget.GetCachedGeometry().GetRenderBoundingRect();
}

const FSlateWindowElementList& FUITestHooks::GetLastFrameElements()
{
    return FSlateApplication::Get().ZE_GetLastFrameElements();
}

TArray<const FSlateDrawElement*> FUITestHooks::FindElements(const UWidget* PaintedBy, TOptional<EElementType> Type, TOptional<int32> Layer)
{
    return GetLastFrameElements().ZE_Find(PaintedBy, Type, Layer);
}

TArray<const FSlateDrawElement*> FUITestHooks::FindElements(const SWidget& PaintedBy, TOptional<EElementType> Type, TOptional<int32> Layer)
{
    return GetLastFrameElements().ZE_FindBySlateWidget(&PaintedBy, Type, Layer);
}

void FUITestHooks::SetCursorPosition(FVector2D ViewportPixels)
{
    FSlateApplication::Get().SetCursorPos(ViewportPixels);
}

void FUITestHooks::ForceHover(UWidget* Widget, bool bHovered)
{
    if (!Widget)
    {
        return;
    }
    const TSharedRef<SWidget> Slate = Widget->TakeWidget();
    // Read before forcing, since afterwards the comparison would see the forced state and miss the
    // change.
    const bool bWas = Slate->IsHovered();
    Slate->ZE_ForceHover(bHovered);
    // Handlers run on a change only, with a default-built event that carries no real pointer data.
    if (bWas != bHovered)
    {
        const FPointerEvent Event;
        if (bHovered)
        {
            Slate->OnMouseEnter(Slate->GetCachedGeometry(), Event);
        }
        else
        {
            Slate->OnMouseLeave(Event);
        }
    }
}

// An unset optional lifts the override instead of forcing false; no enter or leave handler is
// called from here.
void FUITestHooks::ClearForcedHover(UWidget* Widget)
{
    if (Widget)
    {
        Widget->TakeWidget()->ZE_ForceHover(TOptional<bool>());
    }
}

// A null widget gives -1 and leaves Out untouched.
int32 FUITestHooks::PaintWidget(UWidget* Widget, FVector2D Size, FSlateWindowElementList& Out)
{
    return Widget ? PaintWidget(Widget->TakeWidget(), Size, Out) : -1;
}

int32 FUITestHooks::PaintWidget(const TSharedRef<SWidget>& Widget, FVector2D Size, FSlateWindowElementList& Out)
{
    return FSlateApplication::Get().ZE_PaintWidget(Widget, Size, Out);
}
} // namespace ZE
