// The zimble program: reads the engine's command line, seeds the game's random
// generator, finds the project and data folders, then checks every content file.
// Worlds and play are added to this loop as the engine layer grows.
#include "CoreMinimal.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "UObject/AssetRegistry.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const Usage = R"(usage: zimble [MAP] [-Flag] [-Key=Value] ...

  MAP               the level to open (L_Cube, L_MainMenu); default: Config's GameDefaultMap
  -Seconds=N        headless run: N seconds of game time, then exit with the summary
  -Seed=S           seed of the game's 15-bit random generator (printed at start)
  -DataDir=DIR      where saves, config and screenshots go (default: $XDG_DATA_HOME/zimble)
  -ProjectDir=DIR   where Content/ and Config/ are (default: found from the executable)
  -help, --help     this text
)";

bool WantsHelp(int ArgC, char** ArgV)
{
    for (int i = 1; i < ArgC; ++i)
    {
        if (std::strcmp(ArgV[i], "--help") == 0 || std::strcmp(ArgV[i], "-help") == 0 || std::strcmp(ArgV[i], "-h") == 0)
        {
            return true;
        }
    }
    return false;
}

void PrintLine(const FString& Line) { std::printf("%s\n", ZE::ToUtf8(Line).c_str()); }
} // namespace

int main(int ArgC, char** ArgV)
{
    if (WantsHelp(ArgC, ArgV))
    {
        std::fputs(Usage, stdout);
        return 0;
    }

    FCommandLine::Set(*FCommandLine::BuildFromArgV(nullptr, ArgC, ArgV, nullptr));
    const TCHAR* Cmd = FCommandLine::Get();

    uint32 Seed = 1;
    FString SeedText;
    if (FParse::Value(Cmd, TEXT("Seed="), SeedText))
    {
        if (!SeedText.IsNumeric() || SeedText.StartsWith(TEXT("-")) || !FParse::Value(Cmd, TEXT("Seed="), Seed))
        {
            std::fprintf(stderr, "zimble: -Seed= takes a whole number from 0 to 4294967295, not '%s'\n", ZE::ToUtf8(SeedText).c_str());
            return 2;
        }
    }
    FMath::RandInit(static_cast<int32>(Seed));
    PrintLine(FString::Printf(TEXT("seed=%u"), Seed));

    const FString ProjectDir = FPaths::ProjectDir();
    if (ProjectDir.IsEmpty() || !FPaths::DirectoryExists(FPaths::ProjectContentDir()))
    {
        std::fprintf(stderr, "zimble: no project found (a folder with Content/ and Config/); pass -ProjectDir=DIR\n");
        return 2;
    }
    PrintLine(FString::Printf(TEXT("project=%s"), *ProjectDir));
    PrintLine(FString::Printf(TEXT("data=%s"), *FPaths::ProjectSavedDir()));

    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    const TArray<ZE::FContentError> Errors = Registry.ValidateAll();
    for (const ZE::FContentError& Error : Errors)
    {
        std::fprintf(stderr, "content error: %s\n", ZE::ToUtf8(Error.ToString()).c_str());
    }
    const int32 Levels = Registry.GetLevelPackages().Num();
    PrintLine(FString::Printf(TEXT("summary: content=ok levels=%d errors=%d"), Levels, Errors.Num()));
    return Errors.IsEmpty() ? 0 : 1;
}
