/*
 * Resolves a subsystem's player from its outer object and its world through that player, giving
 * null when the outer is not a local player.
 */
#include "GameFramework/LocalPlayerSubsystem.h"

#include "GameFramework/LocalPlayer.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(ULocalPlayerSubsystem, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

ULocalPlayer* ULocalPlayerSubsystem::ZE_GetLocalPlayerObject() const
{
    return Cast<ULocalPlayer>(GetOuter());
}

UWorld* ULocalPlayerSubsystem::GetWorld() const
{
    const ULocalPlayer* Player = ZE_GetLocalPlayerObject();
    return Player ? Player->GetWorld() : nullptr;
}
