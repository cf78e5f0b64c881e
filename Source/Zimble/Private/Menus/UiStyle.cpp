/*
 * Makes the font infos for regular, bold and title text from two composite families, each built
 * from its face assets on first use and kept in its own static cache. A request fetches the
 * family, names a typeface in it and, for outlined text, sets the outline on its own copy of the
 * info. The cache compares the content registry's generation on each request and rebuilds when it
 * differs. When a required face does not load, the family is null and the info is made without
 * one.
 */
#include "Menus/UiStyle.h"

#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

namespace
{
constexpr const TCHAR* RegularFacePath = TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PixelifySans_Regular.FF_PixelifySans_Regular");
constexpr const TCHAR* BoldFacePath = TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PixelifySans_Bold.FF_PixelifySans_Bold");
constexpr const TCHAR* TitleFacePath = TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PressStart2P.FF_PressStart2P");

// These names key both the entries added to a family and the lookups by the font infos, so the two
// sides must keep using the same ones.
const FName RegularName(TEXT("Regular"));
const FName BoldName(TEXT("Bold"));

struct FFamilyCache
{
    TSharedPtr<const FCompositeFont> Family;
    uint32 Generation = 0;
};

// Once per process in the program. Tests forget loaded content between engines (the faces are
// freed), so a family is kept only as long as the content it was built from.
const TSharedPtr<const FCompositeFont>& Cached(FFamilyCache& Cache, TSharedPtr<const FCompositeFont> (*Build)())
{
    const uint32 Generation = ZE::FContentRegistry::Get().ZE_GetGeneration();
    // A null family is stored with its generation too, so a missing face is not loaded again on
    // each request, only after the generation changes.
    if (Cache.Generation != Generation)
    {
        Cache.Family = Build();
        Cache.Generation = Generation;
    }
    return Cache.Family;
}

const TSharedPtr<const FCompositeFont>& TitleFamily()
{
    static FFamilyCache Cache;
    return Cached(Cache, &UiStyle::BuildTitleFamily);
}

FSlateFontInfo Outlined(FSlateFontInfo Font, int32 OutlineSize)
{
    Font.OutlineSettings.OutlineSize = OutlineSize;
    Font.OutlineSettings.OutlineColor = UiStyle::OutlineColor;
    return Font;
}
} // namespace

TSharedPtr<const FCompositeFont> UiStyle::GetFontFamily()
{
    static FFamilyCache Cache;
    return Cached(Cache, &BuildPixelFamily);
}

FSlateFontInfo UiStyle::MakeFontInfo(const TSharedPtr<const FCompositeFont>& Family, FName TypefaceName, int32 Size)
{
    if (!Family)
    {
        return FSlateFontInfo(TypefaceName, float(Size));
    }
    return FSlateFontInfo(Family, float(Size), TypefaceName);
}

FSlateFontInfo UiStyle::RegularFont(int32 Size)
{
    return MakeFontInfo(GetFontFamily(), RegularName, Size);
}

FSlateFontInfo UiStyle::BoldFont(int32 Size)
{
    return MakeFontInfo(GetFontFamily(), BoldName, Size);
}

FSlateFontInfo UiStyle::BoldOutlinedFont(int32 Size, int32 OutlineSize)
{
    return Outlined(BoldFont(Size), OutlineSize);
}

FSlateFontInfo UiStyle::TitleFont(int32 Size, int32 OutlineSize)
{
    return Outlined(MakeFontInfo(TitleFamily(), RegularName, Size), OutlineSize);
}

UObject* UiStyle::LoadFont(const TCHAR* AssetPath)
{
    UObject* Font = AssetPath ? LoadObject<UObject>(nullptr, AssetPath, nullptr, LOAD_NoWarn) : nullptr;
    if (Font)
    {
        // Rooting keeps garbage collection from taking the face while a cached family still points
        // at it.
        Font->AddToRoot();
    }
    return Font;
}

TSharedPtr<FStandaloneCompositeFont> UiStyle::MakeCompositeFont()
{
    return MakeShared<FStandaloneCompositeFont>();
}

void UiStyle::AddTypeface(TArray<FTypefaceEntry>& Typefaces, FName TypefaceName, const UObject* Font)
{
    Typefaces.Emplace(TypefaceName, Font);
}

TSharedPtr<const FCompositeFont> UiStyle::BuildPixelFamily()
{
    UObject* Regular = LoadFont(RegularFacePath);
    UObject* Bold = LoadFont(BoldFacePath);
    // All or nothing: with one face alone, either RegularFont or BoldFont would ask for a typeface
    // the family lacks.
    if (!Regular || !Bold)
    {
        return nullptr;
    }
    TSharedPtr<FStandaloneCompositeFont> Family = MakeCompositeFont();
    AddTypeface(Family->DefaultTypeface.Fonts, RegularName, Regular);
    AddTypeface(Family->DefaultTypeface.Fonts, BoldName, Bold);
    return Family;
}

TSharedPtr<const FCompositeFont> UiStyle::BuildTitleFamily()
{
    UObject* Title = LoadFont(TitleFacePath);
    if (!Title)
    {
        return nullptr;
    }
    TSharedPtr<FStandaloneCompositeFont> Family = MakeCompositeFont();
    AddTypeface(Family->DefaultTypeface.Fonts, RegularName, Title);
    // Optional, unlike the title face. The bold face is entered under the Regular name because
    // that is the typeface TitleFont asks for.
    if (UObject* Bold = LoadFont(BoldFacePath))
    {
        AddTypeface(Family->FallbackTypeface.Typeface.Fonts, RegularName, Bold);
    }
    return Family;
}
