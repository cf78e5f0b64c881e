// The game's one window, through SDL: after the frame's screenshot step the software renderer
// draws player 0's view and the viewport's widgets at the window's size, and the frame goes to
// the screen through a streaming texture. The window can be resized; its size is the viewport
// size the UI lays out against from the next frame on.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/String.h"
#include "Core/UniquePtr.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
class UWorld;

namespace ZE
{
class FSoftwareRenderer;

class FPlatformWindow
{
public:
    FPlatformWindow();
    ~FPlatformWindow();

    // False, with OutError, when no window can be opened (no display).
    bool Open(const FString& Title, FIntPoint Size, FString& OutError);
    void Close();
    bool IsOpen() const { return Window != nullptr; }
    // Draws World (null: the background) and, when the UI is up, its last frame's elements, then shows them.
    void Present(const UWorld* World);
    // The window's drawable size changed (SDL's resize event).
    void NoteResized(FIntPoint NewSize);

    FIntPoint GetSize() const { return Size; }
    int64 GetPresentedFrames() const { return PresentedFrames; }
    uint32 GetWindowId() const;

private:
    bool MakeTexture(FString& OutError);

    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    FIntPoint Size = FIntPoint(1, 1);
    FIntPoint TextureSize = FIntPoint(0, 0);
    TUniquePtr<FSoftwareRenderer> Frame;
    int64 PresentedFrames = 0;
};
} // namespace ZE
