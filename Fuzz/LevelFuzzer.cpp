// A level file: the input is Fuzz/L_Fuzz.json beside the shipped content. It goes through the
// content check as the program's; when that finds nothing, the level opens in a running engine
// and plays a frame, as the program would go on to do.
#include "FuzzSupport.h"

#include "Core/StringConv.h"
#include "Testing/EngineFixture.h"
#include "UObject/AssetRegistry.h"

namespace
{
std::string GInputFile;
// Never torn down: at exit the engine's own statics are gone before a static fixture would go.
ZE::FEngineFixture* GEngineFixture = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZE::Fuzz::UseProjectAndScratchData();
    const std::string Root = ZE::Fuzz::MakeContentRoot();
    GInputFile = Root + "Fuzz/L_Fuzz.json";
    ZE::FEngineFixtureOptions Options;
    Options.ContentRoot = ZE::FromUtf8(Root);
    Options.DataDir = ZE::FromUtf8(ZE::Fuzz::ScratchDir() + "/data");
    Options.bUI = false;
    GEngineFixture = new ZE::FEngineFixture(MoveTemp(Options));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    ZE::Fuzz::WriteInput(GInputFile, Data, Size);
    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    Registry.ClearErrors();
    Registry.ValidateFile(TEXT("Fuzz/L_Fuzz.json"));
    if (Registry.GetErrors().IsEmpty() && GEngineFixture->OpenLevel(TEXT("/Game/Fuzz/L_Fuzz")))
    {
        GEngineFixture->StepFrame();
    }
    Registry.ClearErrors();
    return 0;
}
