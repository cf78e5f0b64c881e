#include "Shared/WhiteBrushes.h"

#include "UI/SlateApplication.h"

namespace
{
FSlateRenderer* CurrentRenderer()
{
    return FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetRenderer() : nullptr;
}

FSlateResourceHandle LookUp(FSlateRenderer& Renderer, const TCHAR* BrushName)
{
    const FSlateBrush* Brush = FCoreStyle::Get().GetBrush(FName(BrushName));
    return Brush ? Renderer.GetResourceHandle(*Brush) : FSlateResourceHandle();
}
} // namespace

FSlateResourceHandle GetWhiteBox()
{
    // Kept only for the renderer that gave it: one asked before any renderer, or a later one
    // whose ids start afresh, must not see a stale handle.
    static FSlateResourceHandle Handle;
    static uint32 HandleRenderer = 0;
    FSlateRenderer* Renderer = CurrentRenderer();
    if (!Renderer)
    {
        return FSlateResourceHandle();
    }
    if (!Handle.IsValid() || HandleRenderer != Renderer->ZE_GetSerial())
    {
        Handle = LookUp(*Renderer, TEXT("GenericWhiteBox"));
        HandleRenderer = Renderer->ZE_GetSerial();
    }
    return Handle;
}

FSlateResourceHandle GetWhiteBrush()
{
    FSlateRenderer* Renderer = CurrentRenderer();
    return Renderer ? LookUp(*Renderer, TEXT("WhiteBrush")) : FSlateResourceHandle();
}
