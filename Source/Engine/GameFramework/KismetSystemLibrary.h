// System calls for game code: quitting the game records an exit request, which the engine loop
// honours at the end of the frame.
#pragma once

#include "Core/CoreTypes.h"
#include "GameFramework/BlueprintFunctionLibrary.h"

class APlayerController;

namespace EQuitPreference
{
enum Type : uint8
{
    Quit,
    Background,
};
}

class UKismetSystemLibrary : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(UKismetSystemLibrary, UBlueprintFunctionLibrary)

    // Both preferences quit (there is no background mode here); goes through
    // FPlatformMisc::RequestExit so the request and its call site can be read back.
    static void QuitGame(const UObject* WorldContextObject, APlayerController* SpecificPlayer, EQuitPreference::Type QuitPreference,
                         bool bIgnorePlatformRestrictions);
};
