// A save slot: the input is a slot file, loaded as the game loads its saves. What loads is saved
// again and read back, and that second read must take every value the writer wrote.
#include "FuzzSupport.h"

#include "Core/Logging.h"
#include "Core/StringConv.h"
#include "GameFramework/GameplayStatics.h"
#include "Save/SaveGame.h"
#include "Save/SaveGameSlots.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
std::string GSaveDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZE::Fuzz::UseProjectAndScratchData();
    GSaveDir = ZE::Fuzz::ScratchDir() + "/data/SaveGames";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // A slot that does not read is moved aside; each input starts from an empty folder.
    std::filesystem::remove_all(GSaveDir);
    ZE::Fuzz::WriteInput(ZE::ToUtf8(ZE::FSaveGameSlots::GetSlotFilePath(TEXT("Fuzz"), 0)), Data, Size);
    USaveGame* Loaded = UGameplayStatics::LoadGameFromSlot(TEXT("Fuzz"), 0);
    if (!Loaded || !UGameplayStatics::SaveGameToSlot(Loaded, TEXT("Again"), 0))
    {
        return 0;
    }
    ZE::FLogCapture Log(true);
    USaveGame* Again = UGameplayStatics::LoadGameFromSlot(TEXT("Again"), 0);
    if (!Again || Log.NumWarningsOrWorse() > 0)
    {
        std::fprintf(stderr, "fuzz: the save written from a loaded slot does not read back cleanly\n");
        for (const ZE::FLogLine& Line : Log.GetLines())
        {
            std::fprintf(stderr, "  %s\n", ZE::ToUtf8(Line.Message).c_str());
        }
        std::abort();
    }
    return 0;
}
