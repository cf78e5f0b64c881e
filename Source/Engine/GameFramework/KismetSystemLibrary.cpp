/*
 * Turns a quit call from game code into an exit request tagged with its call site, and registers
 * the class and its quit enum for reflection.
 */
#include "GameFramework/KismetSystemLibrary.h"

#include "Core/PlatformMisc.h"
#include "UObject/Class.h"

ZE_ENUM(EQuitPreference::Type, Quit, Background)

ZE_BEGIN_REFLECT_IN_PACKAGE(UKismetSystemLibrary, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

void UKismetSystemLibrary::QuitGame(const UObject* WorldContextObject, APlayerController* SpecificPlayer,
                                    EQuitPreference::Type QuitPreference, bool bIgnorePlatformRestrictions)
{
    FPlatformMisc::RequestExit(false, TEXT("UKismetSystemLibrary::QuitGame"));
}
