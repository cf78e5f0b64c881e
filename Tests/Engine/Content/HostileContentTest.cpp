// Content files written to break the loader: each must end in a clear error, never a crash.
#include "Core/Logging.h"
#include "Engine/Content/ContentTestTypes.h"
#include "UObject/PropertyJson.h"

#include <string>

namespace
{
std::string U(const FString& S)
{
    return ZE::ToUtf8(S);
}

// Far deeper than the bound: a recursive walk of it would overflow the stack.
std::string DeepArray()
{
    // The brackets balance, so the text is well-formed JSON and its depth is the only reason to
    // refuse it.
    constexpr size_t Depth = 70000;
    return std::string(Depth, '[') + std::string(Depth, ']');
}

// The first recorded error of File, or null.
const ZE::FContentError* FindError(const char* File)
{
    // The result points at the recorded error itself, not at a copy, so use it before the registry
    // is reset.
    for (const ZE::FContentError& Error : ZE::FContentRegistry::Get().GetErrors())
    {
        if (U(Error.File) == File)
        {
            return &Error;
        }
    }
    return nullptr;
}
} // namespace

// Loads one member of each loop and expects null, an error that spells out the loop, and no
// package left loaded.
TEST_F(Content, ClassAndParentLoopsAreErrorsNamingTheFilesOfTheLoop)
{
    const struct
    {
        const char* Name;
        std::initializer_list<std::pair<const char*, std::string_view>> Files;
        const TCHAR* Path;
        // The files in the order they are reached, with the first repeated at the end: loading
        // BP_A leads to BP_B and back to BP_A.
        const char* Loop;
    } Cases[] = {
        {"a blueprint that is its own parent",
         {{"Data/BP_Self.json", R"({"blueprint": {"parent": "/Game/Data/BP_Self.BP_Self_C"}})"}},
         TEXT("/Game/Data/BP_Self.BP_Self_C"),
         "Data/BP_Self.json -> Data/BP_Self.json"},
        {"two blueprints each the other's parent",
         {{"Data/BP_A.json", R"({"blueprint": {"parent": "/Game/Data/BP_B.BP_B_C"}})"},
          {"Data/BP_B.json", R"({"blueprint": {"parent": "/Game/Data/BP_A.BP_A_C"}})"}},
         TEXT("/Game/Data/BP_A.BP_A_C"),
         "Data/BP_A.json -> Data/BP_B.json -> Data/BP_A.json"},
        {"an asset that names itself as its class",
         {{"Data/DA_Self.json", R"({"class": "/Game/Data/DA_Self.DA_Self"})"}},
         TEXT("/Game/Data/DA_Self.DA_Self"),
         "Data/DA_Self.json -> Data/DA_Self.json"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Starts each case with an empty registry and directory; otherwise errors and files of an
        // earlier case would still be there. The fixture's own TearDown later cleans up after the
        // last SetUp.
        TearDown();
        SetUp();
        for (const auto& [File, Text] : Case.Files)
        {
            Write(File, Text);
        }
        ZE::FLogCapture Log(true);
        EXPECT_EQ(StaticLoadObject(UObject::StaticClass(), nullptr, Case.Path), nullptr);
        EXPECT_TRUE(Registry().HasError(*(TEXT("comes back to this file: ") + ZE::FromUtf8(Case.Loop)))) << U(ErrorText());
        for (const auto& [File, Text] : Case.Files)
        {
            // Dropping the five characters of ".json" turns "Data/BP_A.json" into the package name
            // "/Game/Data/BP_A". Every file of the loop is checked, not just the one that was
            // asked for.
            EXPECT_FALSE(Registry().IsPackageLoaded(TEXT("/Game/") + ZE::FromUtf8(File).LeftChop(5))) << File;
        }
    }
}

// Puts the same deep array into a blueprint's defaults and into a level actor's properties, next
// to one good asset that must still load.
TEST_F(Content, NestingBeyondTheBoundIsAnErrorNamingFileAndFieldWhereverItIs)
{
    const std::string Deep = DeepArray();
    Write("Data/BP_Deep.json", R"({"blueprint": {"parent": "ContentTestData", "defaults": {"Tags": )" + Deep + "}}}");
    Write("Maps/L_Deep.json", R"({"level": {"actors": [{"class": "Actor", "properties": {"Tags": )" + Deep + "}}]}}");
    Write("Data/DA_Fine.json", R"({"class": "ContentTestData", "properties": {"Count": 3}})");

    ZE::FLogCapture Log(true);
    const TArray<ZE::FContentError> Errors = Registry().ValidateAll();
    // One error for each deep file: the levels beyond the bound add none of their own, and DA_Fine
    // adds none.
    EXPECT_EQ(Errors.Num(), 2) << U(ErrorText());
    const struct
    {
        const char* File;
        // Only the start of the path is compared, since the real one goes on with a [0] for each
        // array level; rfind with position 0 matches at the start or not at all.
        const char* FieldStart;
    } Expected[] = {
        {"Data/BP_Deep.json", "blueprint.defaults.Tags[0][0]"},
        {"Maps/L_Deep.json", "level.actors[0].properties.Tags[0]"},
    };
    for (const auto& Case : Expected)
    {
        SCOPED_TRACE(Case.File);
        const ZE::FContentError* Error = FindError(Case.File);
        ASSERT_NE(Error, nullptr) << U(ErrorText());
        EXPECT_EQ(U(Error->Field).rfind(Case.FieldStart, 0), 0u) << U(Error->Field);
        EXPECT_NE(U(Error->Message).find("nested deeper than 256 levels"), std::string::npos) << U(Error->Message);
    }
    EXPECT_TRUE(Registry().IsPackageLoaded(TEXT("/Game/Data/DA_Fine")));
}

TEST(JsonNesting, TheBoundItselfParsesAndOneLevelMoreIsRefused)
{
    for (const int32 Depth : {ZE::MaxJsonNesting, ZE::MaxJsonNesting + 1})
    {
        SCOPED_TRACE(Depth);
        // The outer object is one level itself, so Depth - 1 arrays inside it give exactly Depth.
        // With a bound of 256, 255 arrays parse and 256 are refused.
        const std::string Text = R"({"a": )" + std::string(size_t(Depth - 1), '[') + std::string(size_t(Depth - 1), ']') + "}";
        ZE::FJsonValue Json;
        FString Error;
        FString Field;
        EXPECT_EQ(ZE::ParseJson(Text, Json, Error, &Field), Depth == ZE::MaxJsonNesting) << U(Error);
    }
}

TEST_F(Content, AFileNameThatIsNotUtf8IsAnErrorNamingItsBytes)
{
    // In UTF-8 the byte E9 opens a three-byte sequence, but a plain "t" or "." follows it here, so
    // the name is invalid. Neither character is a hex digit, so each escape ends after E9.
    Write("Data/DA_\xE9t\xE9.json", R"({"class": "ContentTestData"})");
    ZE::FLogCapture Log(true);
    const TArray<ZE::FContentError> Errors = Registry().ValidateAll();
    ASSERT_EQ(Errors.Num(), 1) << U(ErrorText());
    // The doubled backslashes stand for single ones: the error shows each bad byte as the four
    // characters \xE9, which keeps the reported name readable text.
    EXPECT_EQ(U(Errors[0].File), "Data/DA_\\xE9t\\xE9.json");
    EXPECT_NE(U(Errors[0].Message).find("not UTF-8"), std::string::npos);
}
