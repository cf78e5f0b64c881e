// A hand-edited config file: the input is the data folder's GameUserSettings.ini, read as a new run
// of the program reads it (the engine's settings and the game's profile), then written back.
#include "FuzzSupport.h"

#include "Save/ConfigCacheIni.h"
#include "Save/GameUserSettings.h"

#include <filesystem>

namespace
{
std::string GConfigDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZE::Fuzz::UseProjectAndScratchData();
    GConfigDir = ZE::Fuzz::ScratchDir() + "/data/Config";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The save keeps a file it could not read beside it; each input starts from an empty folder.
    std::filesystem::remove_all(GConfigDir);
    ZE::Fuzz::WriteInput(GConfigDir + "/GameUserSettings.ini", Data, Size);
    ZE::FGameUserSettingsHooks::Reset();
    GConfig->ZE_Reset();
    if (UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings())
    {
        Settings->SaveSettings();
    }
    return 0;
}
