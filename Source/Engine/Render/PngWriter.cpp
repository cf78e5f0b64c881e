/*
 * Writes and reads whole RGBA images through libpng's simplified API, which works on one png_image
 * structure that is zeroed and given its version before the first call. A failed call reports
 * false and leaves no libpng state allocated.
 */
#include "Render/PngWriter.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"

#include <png.h>

#include <cstring>

namespace ZE
{
bool FPngFile::Write(const FString& Path, const FPngImage& Image)
{
    // The buffer must hold exactly four bytes per pixel, since libpng reads Width x Height pixels
    // from it unasked: a 2 x 3 image needs 24 bytes.
    if (Image.Width <= 0 || Image.Height <= 0 || Image.Rgba.Num() != Image.Width * Image.Height * 4)
    {
        return false;
    }
    const FString Dir = FPaths::GetPath(Path);
    if (!Dir.IsEmpty())
    {
        FFileUtil::MakeDirectoryTree(Dir);
    }
    png_image Png;
    std::memset(&Png, 0, sizeof(Png));
    Png.version = PNG_IMAGE_VERSION;
    Png.width = png_uint_32(Image.Width);
    Png.height = png_uint_32(Image.Height);
    Png.format = PNG_FORMAT_RGBA;
    const std::string File = ToUtf8(Path);
    if (!png_image_write_to_file(&Png, File.c_str(), 0, Image.Rgba.GetData(), 0, nullptr))
    {
        UE_LOG(LogTemp, Warning, TEXT("png: cannot write %s (%s)"), *Path, UTF8_TO_TCHAR(Png.message));
        png_image_free(&Png);
        return false;
    }
    return true;
}

bool FPngFile::Read(const FString& Path, FPngImage& OutImage)
{
    png_image Png;
    std::memset(&Png, 0, sizeof(Png));
    Png.version = PNG_IMAGE_VERSION;
    const std::string File = ToUtf8(Path);
    if (!png_image_begin_read_from_file(&Png, File.c_str()))
    {
        return false;
    }
    // Set after the header is read, which fills in the file's own format. Asking for RGBA here
    // makes libpng convert, and the buffer size below depends on it.
    Png.format = PNG_FORMAT_RGBA;
    OutImage.Width = int32(Png.width);
    OutImage.Height = int32(Png.height);
    OutImage.Rgba.SetNumZeroed(int32(PNG_IMAGE_SIZE(Png)));
    if (!png_image_finish_read(&Png, nullptr, OutImage.Rgba.GetData(), 0, nullptr))
    {
        png_image_free(&Png);
        // Drops the partly filled buffer, so a failed decode hands back an empty image.
        OutImage = FPngImage();
        return false;
    }
    return true;
}
} // namespace ZE
