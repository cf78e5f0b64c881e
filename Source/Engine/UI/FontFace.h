// A font face asset (/Game/.../FF_Name): names a font file shipped beside it in content. The UI
// carries it as an identity in font infos and measures text with the fixed metric (every character equally wide); only the
// screenshot renderer reads the file's glyphs.
#pragma once

#include "Core/String.h"
#include "UI/SlateTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

class UFontFace : public UObject
{
public:
    GENERATED_BODY(UFontFace, UObject)
    UFontFace() = default;

    // The file, relative to the asset's folder (or absolute).
    FString SourceFilename;
    EFontHinting Hinting = EFontHinting::Default;
    EFontLoadingPolicy LoadingPolicy = EFontLoadingPolicy::LazyLoad;

    // The font file's path on disk; empty when the asset names none.
    FString ZE_GetFontFilePath() const;
    bool ZE_HasFontFile() const;
};

enum class EFontCacheType : uint8
{
    Offline,
    Runtime,
};

// A font asset holding a composite font (families of faces).
class UFont : public UObject
{
public:
    GENERATED_BODY(UFont, UObject)
    UFont() = default;

    const FCompositeFont* GetCompositeFont() const { return FontCacheType == EFontCacheType::Runtime ? &CompositeFont : nullptr; }

    EFontCacheType FontCacheType = EFontCacheType::Runtime;
    FCompositeFont CompositeFont;
    int32 LegacyFontSize = 24;
    FName LegacyFontName;
};
