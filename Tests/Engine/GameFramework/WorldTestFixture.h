// The small harness these tests drive worlds with: the engine object, one game instance and
// one Game world, with only the subsystem classes a test names. Step runs what a frame runs
// for a world: its tick, the core ticker, then the end-of-frame purge.
#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "Core/UniquePtr.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/Subsystem.h"
#include "GameFramework/Ticker.h"
#include "GameFramework/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace WorldTests
{
// What the test types did, in order ("A.BeginPlay", "A.Comp.Tick", ...).
inline TArray<FString>& Events()
{
    static TArray<FString> Log;
    return Log;
}
inline void Record(const FString& Event)
{
    Events().Add(Event);
}
inline int32 IndexOfEvent(const TCHAR* Event)
{
    return Events().IndexOfByKey(FString(Event));
}

// The test subsystems stay out of other tests' worlds.
inline bool& TestSubsystemsEnabled()
{
    static bool bEnabled = false;
    return bEnabled;
}

inline constexpr float Step60 = 1.f / 60.f;

class FWorldFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Events().Reset();
        if (!GEngine)
        {
            GEngine = NewObject<UEngine>();
            GEngine->AddToRoot();
            bOwnsEngine = true;
        }
        GameInstance = NewObject<UGameInstance>(GEngine);
        GameInstance->AddToRoot();
    }

    void TearDown() override
    {
        if (World)
        {
            World->ZE_DestroyWorld();
            World = nullptr;
        }
        GameInstance->ZE_Shutdown();
        GameInstance->RemoveFromRoot();
        GameInstance->MarkAsGarbage();
        GameInstance = nullptr;
        Filter.Reset();
        TestSubsystemsEnabled() = false;
        ZE::PurgeGarbage();
        if (bOwnsEngine)
        {
            GEngine->RemoveFromRoot();
            GEngine->MarkAsGarbage();
            ZE::PurgeGarbage();
            GEngine = nullptr;
        }
    }

    // Boots the game instance and makes the world; only SubsystemClasses exist as subsystems.
    UWorld* MakeWorld(TArray<UClass*> SubsystemClasses = {}, EWorldType::Type WorldType = EWorldType::Game)
    {
        TestSubsystemsEnabled() = true;
        // Scoped filters restore in reverse order of making: the previous one goes first.
        Filter.Reset();
        Filter = MakeUnique<ZE::FScopedSubsystemFilter>(MoveTemp(SubsystemClasses));
        if (!GameInstance->GetWorldContext())
        {
            GameInstance->ZE_Init(GEngine);
        }
        World = UWorld::ZE_CreateWorld(WorldType, GameInstance, FName(TEXT("L_WorldTest")));
        GameInstance->GetWorldContext()->SetCurrentWorld(World);
        return World;
    }

    UWorld* StartWorld(TArray<UClass*> SubsystemClasses = {})
    {
        MakeWorld(MoveTemp(SubsystemClasses));
        World->BeginPlay();
        return World;
    }

    void Step(float DeltaSeconds = Step60, int32 Frames = 1)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            World->Tick(DeltaSeconds);
            FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
            ZE::PurgeGarbage();
        }
    }

    template <class T> T* Spawn(const FVector& Location = FVector::ZeroVector, FName Name = NAME_None)
    {
        FActorSpawnParameters Params;
        Params.Name = Name;
        return World->SpawnActor<T>(Location, FRotator::ZeroRotator, Params);
    }

    UGameInstance* GameInstance = nullptr;
    UWorld* World = nullptr;

private:
    TUniquePtr<ZE::FScopedSubsystemFilter> Filter;
    bool bOwnsEngine = false;
};
} // namespace WorldTests
