// An -Input script: the input is the script file, read by the program's own reader. The program's
// source is compiled in here with its entry point renamed, so every line kind it learns is fuzzed too.
#define main ZimbleProgramMain
#include "../Source/Game/Main.cpp"
#undef main

#include "FuzzSupport.h"

namespace
{
FString GCommandLine;
std::string GScript;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GScript = ZE::Fuzz::ScratchDir() + "/Fuzz.input";
    GCommandLine = ZE::FromUtf8("-Input=" + GScript);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    ZE::Fuzz::WriteInput(GScript, Data, Size);
    TArray<FScriptedInput> Events;
    ReadInputScript(*GCommandLine, Events);
    return 0;
}
