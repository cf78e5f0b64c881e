// Small builders for the scenes tests and benchmarks draw: a plain actor with its root at a place,
// a registered component under that root, and a mesh descriptor made in memory.
#pragma once

#include "Core/Color.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "GameFramework/Actor.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "Render/StaticMesh.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace ZE
{
inline AActor* SpawnActorAt(UWorld& World, const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator,
                            const FVector& Scale = FVector(1.0))
{
    AActor* Actor = World.SpawnActor<AActor>();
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

inline UStaticMesh* MakeMesh(EMeshShape Shape, const FVector& Size, const FLinearColor& Color)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
    Mesh->Shape = Shape;
    Mesh->Size = Size;
    Mesh->Color = Color;
    return Mesh;
}
} // namespace ZE
