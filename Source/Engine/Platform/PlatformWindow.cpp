/*
 * Shows the software renderer's picture in an SDL window. Open creates the window, the SDL
 * renderer, the frame renderer and the texture in that order, and Close takes them down.
 * NoteResized only stores the new size; Present compares it with TextureSize and rebuilds the
 * buffers before drawing into the locked texture.
 */
#include "Platform/PlatformWindow.h"

#include "Core/App.h"
#include "Core/StringConv.h"
#include "Render/SoftwareRenderer.h"

#include <SDL.h>

namespace ZE
{
FPlatformWindow::FPlatformWindow() = default;

FPlatformWindow::~FPlatformWindow()
{
    Close();
}

bool FPlatformWindow::Open(const FString& Title, FIntPoint InSize, FString& OutError)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        OutError = UTF8_TO_TCHAR(SDL_GetError());
        return false;
    }
    Window = SDL_CreateWindow(ToUtf8(Title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, InSize.X, InSize.Y,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // The game paces its own frames: no vsync, which would stall a frame behind the fixed step.
    Renderer = Window ? SDL_CreateRenderer(Window, -1, 0) : nullptr;
    if (!Renderer)
    {
        // The message is read before Close, whose own SDL calls could replace it.
        OutError = UTF8_TO_TCHAR(SDL_GetError());
        Close();
        return false;
    }
    int32 Width = InSize.X, Height = InSize.Y;
    // On a high-DPI display the output has more pixels than the window has units: a 1280x720
    // window at a scale of 2 gives 2560x1440.
    SDL_GetRendererOutputSize(Renderer, &Width, &Height);
    Size = FIntPoint(FMath::Max(Width, 1), FMath::Max(Height, 1));
    Frame = MakeUnique<FSoftwareRenderer>(Size);
    if (!MakeTexture(OutError))
    {
        Close();
        return false;
    }
    return true;
}

// The order matters: destroying the renderer frees its textures, so the texture has to go before
// it, and the window last.
void FPlatformWindow::Close()
{
    if (Texture)
    {
        SDL_DestroyTexture(Texture);
        Texture = nullptr;
    }
    if (Renderer)
    {
        SDL_DestroyRenderer(Renderer);
        Renderer = nullptr;
    }
    if (Window)
    {
        SDL_DestroyWindow(Window);
        Window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Frame.Reset();
    TextureSize = FIntPoint(0, 0);
}

// NewSize counts only when there is no renderer or the query fails; otherwise the renderer's size
// in pixels replaces it.
void FPlatformWindow::NoteResized(FIntPoint NewSize)
{
    int32 Width = NewSize.X, Height = NewSize.Y;
    if (Renderer)
    {
        SDL_GetRendererOutputSize(Renderer, &Width, &Height);
    }
    Size = FIntPoint(FMath::Max(Width, 1), FMath::Max(Height, 1));
}

uint32 FPlatformWindow::GetWindowId() const
{
    return Window ? SDL_GetWindowID(Window) : 0;
}

// On failure TextureSize keeps its old value, so Present tries again on the next frame while the
// sizes differ.
bool FPlatformWindow::MakeTexture(FString& OutError)
{
    if (Texture)
    {
        SDL_DestroyTexture(Texture);
    }
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, Size.X, Size.Y);
    if (!Texture)
    {
        OutError = UTF8_TO_TCHAR(SDL_GetError());
        return false;
    }
    TextureSize = Size;
    return true;
}

void FPlatformWindow::Present(const UWorld* World)
{
    if (!Window)
    {
        return;
    }
    // Buffers are remade only when the size changes, so a steady window allocates nothing a frame.
    if (TextureSize != Size)
    {
        FString Error;
        Frame->Resize(Size);
        if (!MakeTexture(Error))
        {
            return;
        }
    }
    void* Pixels = nullptr;
    int32 Pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &Pixels, &Pitch) != 0)
    {
        return;
    }
    // Draws straight into the texture's memory. SDL gives the pitch in bytes and rows may be
    // padded, so the row step is passed in pixels: 5120 bytes make 1280.
    Frame->DrawFrame(FApp::CanEverRender() ? World : nullptr, FApp::CanEverRender(), static_cast<uint32*>(Pixels),
                     Pitch / int32(sizeof(uint32)));
    SDL_UnlockTexture(Texture);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
    ++PresentedFrames;
}
} // namespace ZE
