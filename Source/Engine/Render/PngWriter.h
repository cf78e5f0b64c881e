// PNG files for the software renderer's screenshots and the render tests' reference images: 8-bit
// RGBA, written and read whole through libpng. Only called when a frame is saved or compared.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

namespace ZE
{
struct FPngImage
{
    int32 Width = 0;
    int32 Height = 0;
    // Rows top to bottom, 4 bytes per pixel (R, G, B, A).
    TArray<uint8> Rgba;
};

struct FPngFile
{
    // Creates the folder when missing; false (with a warning logged) when the file cannot be written.
    static bool Write(const FString& Path, const FPngImage& Image);
    // Any PNG libpng reads, converted to 8-bit RGBA.
    static bool Read(const FString& Path, FPngImage& OutImage);
};
} // namespace ZE
