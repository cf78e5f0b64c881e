/*
 * Keeps the time dilation within its two bounds, caps a frame's dilated step and starts play for
 * the world's actors. Reading the dilation clamps it again, because the public fields can be
 * changed without the setter.
 */
#include "GameFramework/WorldSettings.h"

#include "Core/MathUtility.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(AWorldSettings, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(TimeDilation)
ZE_PROPERTY(MinGlobalTimeDilation)
ZE_PROPERTY(MaxGlobalTimeDilation)
ZE_PROPERTY(MaxUndilatedFrameTime)
ZE_END_REFLECT()

AWorldSettings::AWorldSettings() = default;

float AWorldSettings::SetTimeDilation(float NewTimeDilation)
{
    TimeDilation = FMath::Clamp(NewTimeDilation, MinGlobalTimeDilation, MaxGlobalTimeDilation);
    return TimeDilation;
}

float AWorldSettings::GetEffectiveTimeDilation() const
{
    return FMath::Clamp(TimeDilation, MinGlobalTimeDilation, MaxGlobalTimeDilation);
}

float AWorldSettings::FixupDeltaSeconds(float DeltaSeconds, float RealDeltaSeconds) const
{
    // The ratio recovers the dilation, so the cap applies to undilated time: with the default cap,
    // a real step of 1.0 dilated to 0.5 becomes min(0.5, 0.4 * 0.5) = 0.2. A zero real step can't
    // be divided by.
    const float Dilation = RealDeltaSeconds > 0.f ? DeltaSeconds / RealDeltaSeconds : GetEffectiveTimeDilation();
    return FMath::Min(DeltaSeconds, MaxUndilatedFrameTime * Dilation);
}

void AWorldSettings::NotifyBeginPlay()
{
    UWorld* World = GetWorld();
    if (!World || World->bBegunPlay)
    {
        return;
    }
    // Actors spawned by a BeginPlay join the list and are reached by this same walk.
    for (int32 Index = 0; Index < World->Actors.Num(); ++Index)
    {
        if (AActor* Actor = World->Actors[Index].Get())
        {
            Actor->DispatchBeginPlay();
        }
    }
    World->bBegunPlay = true;
}
