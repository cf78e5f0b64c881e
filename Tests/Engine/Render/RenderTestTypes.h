// Shared pieces of the render-area tests: an engine with one Game world, an actor with a root at
// a chosen place, and a listener that counts effect completions.
#pragma once

#include "Core/Array.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "GameFramework/Actor.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "Testing/SceneBuilders.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/UObjectGlobals.h"

class UNiagaraComponent;

class URenderTestListener : public UObject
{
public:
    GENERATED_BODY(URenderTestListener, UObject)
    URenderTestListener() = default;

    void HandleFinished(UNiagaraComponent* PSystem);

    TArray<UNiagaraComponent*> Finished;
    // Whether each finished component was still valid when the event came.
    TArray<bool> bValidWhenFinished;
};

class FRenderWorldTest : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        ZE::FEngineTest::SetUp();
        World = Engine().CreateWorld();
        ASSERT_NE(World, nullptr);
    }

    // A plain actor whose root sits at Location / Rotation.
    AActor* SpawnActorAt(const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator, const FVector& Scale = FVector(1.0))
    {
        return ZE::SpawnActorAt(*World, Location, Rotation, Scale);
    }

    template <class T> T* AddComponent(AActor* Actor, const TCHAR* Name) { return ZE::AddComponent<T>(Actor, Name); }

    UWorld* World = nullptr;
};
