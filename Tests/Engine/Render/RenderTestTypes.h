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
        AActor* Actor = World->SpawnActor<AActor>();
        USceneComponent* Root = NewObject<USceneComponent>(Actor, FName(TEXT("Root")));
        Actor->SetRootComponent(Root);
        Root->RegisterComponent();
        Root->SetWorldLocationAndRotation(Location, Rotation);
        Root->SetWorldScale3D(Scale);
        return Actor;
    }

    template <class T> T* AddComponent(AActor* Actor, const TCHAR* Name)
    {
        T* Component = NewObject<T>(Actor, FName(Name));
        Component->SetupAttachment(Actor->GetRootComponent());
        Component->RegisterComponent();
        return Component;
    }

    UWorld* World = nullptr;
};
