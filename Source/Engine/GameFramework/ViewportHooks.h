// Where the game framework learns the viewport's size and the cursor position. Headless, the
// size is 1920x1080 (the engine loop sets it from -ResX/-ResY) and no cursor is known; the UI
// and input areas plug their own answers in when they own the viewport and the mouse.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/Vector2D.h"

class APlayerController;

namespace ZE
{
struct FViewportHooks
{
    static inline FIntPoint HeadlessSize = FIntPoint(1920, 1080);
    // When set, the viewport's size in pixels.
    static inline FIntPoint (*GetSize)() = nullptr;
    // When set, the cursor in viewport pixels for that player; false when none is known.
    static inline bool (*GetMousePosition)(const APlayerController& Controller, FVector2D& OutPosition) = nullptr;
};

inline FIntPoint GetViewportSize()
{
    return FViewportHooks::GetSize ? FViewportHooks::GetSize() : FViewportHooks::HeadlessSize;
}
} // namespace ZE
