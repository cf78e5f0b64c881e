/*
 * Finds the owning game instance by casting the outer, giving null for any other outer, and asks
 * it for the world on each call instead of caching it.
 */
#include "GameFramework/GameInstanceSubsystem.h"

#include "GameFramework/GameInstance.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UGameInstanceSubsystem, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
    return Cast<UGameInstance>(GetOuter());
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
    const UGameInstance* GameInstance = GetGameInstance();
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
