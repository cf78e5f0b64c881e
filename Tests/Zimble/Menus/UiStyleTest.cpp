/*
 * Checks the fonts UiStyle hands out against content folders holding different sets of font faces.
 * Each test writes the face files it wants into a temporary content root and only then asks
 * UiStyle for fonts, so the order of writing and asking decides which faces can be found. The
 * cases run from all three faces, through a missing bold face, to none. Helpers turn a font family
 * back into the face asset behind a typeface name, which the tests compare with the asset they
 * expect.
 */
#include "Menus/UiStyle.h"
#include "Testing/EngineTest.h"
#include "UI/FontFace.h"
#include "UObject/AssetRegistry.h"

namespace
{
// Package path, a dot, then the object's name. The package half matches the file that WriteFace
// makes, with /Game standing for the content root.
constexpr const TCHAR* BoldPath = TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PixelifySans_Bold.FF_PixelifySans_Bold");

// Null means either no entry of that name or an entry without a face asset. The family comes by
// reference, so callers check that CompositeFont is valid first.
const UObject* FaceOf(const FCompositeFont& Family, const TCHAR* Typeface)
{
    const FTypefaceEntry* Entry = Family.DefaultTypeface.ZE_FindFont(FName(Typeface));
    return Entry ? Entry->Font.GetFontFaceAsset() : nullptr;
}

// A null object gives an empty name, so a missing face fails the comparison instead of crashing
// the test.
FString NameOf(const UObject* Object)
{
    return Object ? Object->GetName() : FString();
}

// A content folder holding only the named font assets.
class UiStyleWithFonts : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }

    // A failed write ends this helper but not the calling test, because ASSERT_TRUE returns only
    // from the function it stands in.
    void WriteFace(const char* Name) const
    {
        const std::string Path = std::string("00-Zimble/03-Assets/UI/Fonts/") + Name + ".json";
        ASSERT_TRUE(Fixture->WriteContentFile(FString(UTF8_TO_TCHAR(Path.c_str())),
                                              R"({"class": "/Script/Engine.FontFace", "properties": {"SourceFilename": "Face.ttf"}})"));
    }
};
} // namespace

TEST_F(UiStyleWithFonts, ShippedFacesMakeBothFamiliesOnFirstUse)
{
    WriteFace("FF_PixelifySans_Regular");
    WriteFace("FF_PixelifySans_Bold");
    WriteFace("FF_PressStart2P");
    // Nothing has loaded the bold face yet, so finding it after BoldFont shows that this call
    // loaded it.
    EXPECT_EQ(ZE::FContentRegistry::Get().FindLoadedObject(BoldPath), nullptr);

    // The loading screen may be the first to ask, before any screen exists.
    const FSlateFontInfo Bold = UiStyle::BoldFont(26);
    UObject* BoldFace = ZE::FContentRegistry::Get().FindLoadedObject(BoldPath);
    ASSERT_NE(BoldFace, nullptr);
    // Being rooted keeps the face from garbage collection.
    EXPECT_TRUE(BoldFace->IsRooted());
    ASSERT_TRUE(Bold.CompositeFont.IsValid());
    // Compares pointers: an equal copy of the family would fail.
    EXPECT_EQ(Bold.CompositeFont, UiStyle::GetFontFamily()) << "built once, shared";
    EXPECT_EQ(Bold.TypefaceFontName, FName(TEXT("Bold")));
    EXPECT_FLOAT_EQ(Bold.Size, 26.f);
    EXPECT_EQ(Bold.OutlineSettings.OutlineSize, 0);
    EXPECT_TRUE(NameOf(FaceOf(*Bold.CompositeFont, TEXT("Regular"))).Equals(TEXT("FF_PixelifySans_Regular")));
    EXPECT_EQ(FaceOf(*Bold.CompositeFont, TEXT("Bold")), BoldFace);
    EXPECT_EQ(UiStyle::RegularFont(18).TypefaceFontName, FName(TEXT("Regular")));

    const FSlateFontInfo Outlined = UiStyle::BoldOutlinedFont(22, 2);
    EXPECT_EQ(Outlined.CompositeFont, Bold.CompositeFont);
    EXPECT_EQ(Outlined.OutlineSettings.OutlineSize, 2);
    EXPECT_EQ(Outlined.OutlineSettings.OutlineColor, FLinearColor(0.05f, 0.02f, 0.08f, 1.f));

    const FSlateFontInfo Title = UiStyle::TitleFont(40, 4);
    ASSERT_TRUE(Title.CompositeFont.IsValid());
    EXPECT_NE(Title.CompositeFont, Bold.CompositeFont);
    EXPECT_EQ(Title.TypefaceFontName, FName(TEXT("Regular")));
    EXPECT_EQ(Title.OutlineSettings.OutlineSize, 4);
    EXPECT_EQ(Title.OutlineSettings.OutlineColor, UiStyle::OutlineColor);
    EXPECT_TRUE(NameOf(FaceOf(*Title.CompositeFont, TEXT("Regular"))).Equals(TEXT("FF_PressStart2P")));
    // The title asks for the typeface Regular, so the bold pixel face is listed in the fallback
    // under that name too.
    const TArray<FTypefaceEntry>& Fallback = Title.CompositeFont->FallbackTypeface.Typeface.Fonts;
    ASSERT_EQ(Fallback.Num(), 1);
    EXPECT_EQ(Fallback[0].Name, FName(TEXT("Regular")));
    EXPECT_EQ(Fallback[0].Font.GetFontFaceAsset(), BoldFace);
}

TEST_F(UiStyleWithFonts, WithoutTheBoldFaceThePixelFamilyIsEmptyAndTheTitleHasNoFallback)
{
    WriteFace("FF_PixelifySans_Regular");
    WriteFace("FF_PressStart2P");
    // The regular face was written, yet one missing face is enough to leave the whole family null.
    EXPECT_FALSE(UiStyle::GetFontFamily().IsValid());
    const FSlateFontInfo Bold = UiStyle::BoldOutlinedFont(20, 3);
    EXPECT_FALSE(Bold.HasValidFont()) << "the toolkit's fallback font draws it";
    EXPECT_EQ(Bold.TypefaceFontName, FName(TEXT("Bold")));
    EXPECT_FLOAT_EQ(Bold.Size, 20.f);
    EXPECT_EQ(Bold.OutlineSettings.OutlineSize, 3) << "outline settings still apply";

    const FSlateFontInfo Title = UiStyle::TitleFont(40, 4);
    ASSERT_TRUE(Title.CompositeFont.IsValid());
    EXPECT_TRUE(Title.CompositeFont->FallbackTypeface.Typeface.Fonts.IsEmpty());
}

TEST_F(UiStyleWithFonts, WithNoFacesEveryFontFallsBack)
{
    EXPECT_EQ(UiStyle::LoadFont(BoldPath), nullptr);
    EXPECT_EQ(UiStyle::LoadFont(nullptr), nullptr);
    const FSlateFontInfo Title = UiStyle::TitleFont(40, 4);
    EXPECT_FALSE(Title.HasValidFont());
    EXPECT_EQ(Title.TypefaceFontName, FName(TEXT("Regular")));
    EXPECT_EQ(Title.OutlineSettings.OutlineSize, 4);
    EXPECT_FALSE(UiStyle::RegularFont(12).HasValidFont());
}
