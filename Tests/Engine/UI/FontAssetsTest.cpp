/*
 * Loads the shipped font face assets by object path, checks that each one names a .ttf file, and
 * gathers them into one composite font that a font info then refers to.
 */
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "Testing/EngineTest.h"
#include "UI/FontFace.h"
#include "UI/FontMeasure.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using FontAssets = ZE::FEngineTest;

TEST_F(FontAssets, ShippedFaceAssetsLoadAndNameTheirFontFiles)
{
    const TCHAR* const Paths[] = {
        TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PixelifySans_Regular.FF_PixelifySans_Regular"),
        TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PixelifySans_Bold.FF_PixelifySans_Bold"),
        TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PressStart2P.FF_PressStart2P"),
    };
    TSharedRef<FStandaloneCompositeFont> Family = MakeShared<FStandaloneCompositeFont>();
    for (const TCHAR* Path : Paths)
    {
        // The object path repeats the asset name after the dot: package first, then the object
        // inside it.
        UFontFace* Face = LoadObject<UFontFace>(nullptr, Path);
        // Stops the test at the first face that fails to load, since the next lines dereference
        // it.
        ASSERT_NE(Face, nullptr) << ZE::ToUtf8(FString(Path));
        EXPECT_TRUE(Face->ZE_HasFontFile()) << ZE::ToUtf8(Face->ZE_GetFontFilePath());
        EXPECT_TRUE(Face->ZE_GetFontFilePath().EndsWith(TEXT(".ttf")));
        Family->DefaultTypeface.Fonts.Emplace(Face->GetFName(), Face);
        EXPECT_EQ(Family->DefaultTypeface.Fonts.Last().Font.GetFontFilename(), Face->ZE_GetFontFilePath());
    }

    // A font info of the family is an identity: measuring ignores the faces.
    const FSlateFontInfo Font(TSharedPtr<const FCompositeFont>(Family), 20.f, FName(TEXT("FF_PixelifySans_Bold")));
    EXPECT_TRUE(Font.HasValidFont());
    EXPECT_EQ(Font.GetCompositeFont(), &Family.Get());
    // Three characters at 0.6 x 20 make 36 wide, and one line at 1.2 x 20 makes 24 high.
    EXPECT_EQ(FVector2D(FSlateFontMeasure().Measure(FString(TEXT("abc")), Font)), FVector2D(36.0, 24.0));
}
