// A content asset file: the input is Fuzz/DA_Fuzz.json beside the shipped content, checked as the
// program's content check checks each file (its class, parent and references load from the shipped
// files). The input's own package is discarded after each run.
#include "FuzzSupport.h"

#include "Core/StringConv.h"
#include "Render/EngineAssets.h"
#include "UObject/AssetRegistry.h"
#include "UObject/GarbageCollection.h"

namespace
{
std::string GInputFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZE::Fuzz::UseProjectAndScratchData();
    const std::string Root = ZE::Fuzz::MakeContentRoot();
    ZE::FContentRegistry::Get().SetContentRoot(ZE::FromUtf8(Root));
    // Content may name the built-in shapes, as in the program.
    ZE::FEngineAssets::Register();
    GInputFile = Root + "Fuzz/DA_Fuzz.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    ZE::Fuzz::WriteInput(GInputFile, Data, Size);
    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    Registry.ValidateFile(TEXT("Fuzz/DA_Fuzz.json"));
    // The shipped files it pulled in stay loaded for the next input, as they would in the program.
    Registry.UnloadPackageForTests(TEXT("/Game/Fuzz/DA_Fuzz"));
    Registry.ClearErrors();
    static int32 Inputs = 0;
    if (++Inputs % 64 == 0)
    {
        CollectGarbage();
    }
    return 0;
}
