/*
 * Registers the two font asset classes for reflection and turns a face's source filename into a
 * path on disk.
 */
#include "UI/FontFace.h"

#include "Core/Paths.h"
#include "UObject/AssetRegistry.h"
#include "UObject/Class.h"

ZE_ENUM(EFontCacheType, Offline, Runtime)

ZE_BEGIN_REFLECT_IN_PACKAGE(UFontFace, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(SourceFilename)
ZE_PROPERTY(Hinting)
ZE_PROPERTY(LoadingPolicy)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UFont, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(FontCacheType)
ZE_PROPERTY(LegacyFontSize)
ZE_PROPERTY(LegacyFontName)
ZE_END_REFLECT()

FString UFontFace::ZE_GetFontFilePath() const
{
    if (SourceFilename.IsEmpty())
    {
        return FString();
    }
    // A leading slash alone is not enough: a slashed name with no file behind it is resolved
    // against the asset's folder too.
    if (SourceFilename.StartsWith(TEXT("/")) && FPaths::FileExists(SourceFilename))
    {
        return SourceFilename;
    }
    // Content-relative: next to the asset's own file.
    const FString AssetFile = ZE::FContentRegistry::Get().GetFilenameForPath(GetPathName());
    // An asset the registry has no file for gets its name back unchanged, so a non-empty result
    // may still not exist.
    return AssetFile.IsEmpty() ? SourceFilename : FPaths::Combine(FPaths::GetPath(AssetFile), SourceFilename);
}

bool UFontFace::ZE_HasFontFile() const
{
    const FString Path = ZE_GetFontFilePath();
    return !Path.IsEmpty() && FPaths::FileExists(Path);
}
