/*
 * Tests the life of a Niagara effect from spawn to finish, pool or destruction. Spawns go through
 * the function library, which also records them, and stepping the engine ages the components on
 * game time until their system's duration is over. What happens then depends on how the effect was
 * spawned: it returns to the pool, waits for an explicit release, is destroyed, or simply stays.
 * Durations and step counts are chosen to land clearly on one side of the finish.
 */
#include "RenderTestTypes.h"

#include "GameFramework/GameplayStatics.h"
#include "GameFramework/NiagaraComponent.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "Render/NiagaraSystem.h"

#include <gtest/gtest.h>

namespace
{
class Niagara : public FRenderWorldTest
{
protected:
    // A duration of zero makes a system that runs until it is deactivated; the tests use it
    // wherever an effect must not finish by itself.
    static UNiagaraSystem* MakeSystem(float Duration)
    {
        UNiagaraSystem* System = NewObject<UNiagaraSystem>();
        System->Duration = Duration;
        return System;
    }

    // Auto-destroy is on by default, so a test that reads an unpooled component after it has
    // finished must pass false, or the component may already be freed.
    UNiagaraComponent* SpawnAt(UNiagaraSystem* System, const FVector& Location, ENCPoolMethod Pooling, bool bAutoDestroy = true)
    {
        return UNiagaraFunctionLibrary::SpawnSystemAtLocation(World, System, Location, FRotator::ZeroRotator, FVector(1.0), bAutoDestroy,
                                                              true, Pooling);
    }

    // Has to be called before the step or call that finishes the effect, since the listener hears
    // only what fires after it is bound.
    static URenderTestListener* Listen(UNiagaraComponent* Component)
    {
        URenderTestListener* Listener = NewObject<URenderTestListener>();
        Component->OnSystemFinished.AddDynamic(Listener, &URenderTestListener::HandleFinished);
        return Listener;
    }

    // Counts the components waiting for reuse; one that has been handed out again is not included.
    int32 PoolCount(const UNiagaraSystem* System) const { return ZE::FNiagaraTestHooks::GetPoolFreeCount(World, System); }
};

TEST_F(Niagara, SpawnAtLocationIsRecordedWithItsUserParameters)
{
    // Moves game time off zero, so the recorded spawn time is compared with a real value and not
    // with a default.
    Engine().StepFrames(3);
    UNiagaraSystem* Sparks = MakeSystem(1.f);
    UNiagaraComponent* Effect = UNiagaraFunctionLibrary::SpawnSystemAtLocation(
        World, Sparks, FVector(10.0, 20.0, 30.0), FRotator(0.0, 90.0, 0.0), FVector(2.0), true, true, ENCPoolMethod::None, false);
    ASSERT_NE(Effect, nullptr);
    // Both parameters are set after the spawn call has returned, and the record must still show
    // them.
    Effect->SetVariableFloat(TEXT("Scale"), 1.5f);
    Effect->SetVariableLinearColor(TEXT("Tint"), FLinearColor::Red);

    EXPECT_TRUE(Effect->IsActive());
    EXPECT_EQ(Effect->GetAsset(), Sparks);
    EXPECT_TRUE(ZE::FNiagaraTestHooks::GetLiveComponents(World).Contains(Effect));
    const TArray<ZE::FNiagaraSpawnRecord>& Spawns = ZE::FNiagaraTestHooks::GetSpawns();
    ASSERT_EQ(Spawns.Num(), 1);
    const ZE::FNiagaraSpawnRecord& Spawn = Spawns[0];
    EXPECT_EQ(Spawn.System.Get(), Sparks);
    EXPECT_EQ(Spawn.Component.Get(), Effect);
    EXPECT_EQ(Spawn.AttachParent.Get(), nullptr);
    EXPECT_TRUE(Spawn.Transform.GetLocation().Equals(FVector(10.0, 20.0, 30.0), 1e-6));
    EXPECT_NEAR(Spawn.Transform.Rotator().Yaw, 90.0, 1e-4);
    EXPECT_TRUE(Spawn.Transform.GetScale3D().Equals(FVector(2.0), 1e-6));
    EXPECT_TRUE(Spawn.bAutoDestroy);
    EXPECT_FALSE(Spawn.bPreCullCheck);
    EXPECT_EQ(Spawn.PoolingMethod, ENCPoolMethod::None);
    EXPECT_DOUBLE_EQ(Spawn.GameTime, World->GetTimeSeconds());
    EXPECT_GT(Spawn.GameTime, 0.0);
    ASSERT_TRUE(Spawn.Parameters.Contains(TEXT("Scale")));
    EXPECT_FLOAT_EQ(Spawn.Parameters[TEXT("Scale")].GetFloat(), 1.5f);
    EXPECT_EQ(Spawn.Parameters[TEXT("Tint")].GetColor(), FLinearColor::Red);
}

TEST_F(Niagara, NothingSpawnsWithoutASystemOrAPlace)
{
    UNiagaraSystem* Sparks = MakeSystem(1.f);
    AActor* Owner = SpawnActorAt(FVector::ZeroVector);
    // Each call lacks one thing: the system, the world, the system again, and the parent to attach
    // to. Every one must return null.
    EXPECT_EQ(UNiagaraFunctionLibrary::SpawnSystemAtLocation(World, nullptr, FVector::ZeroVector), nullptr);
    EXPECT_EQ(UNiagaraFunctionLibrary::SpawnSystemAtLocation(nullptr, Sparks, FVector::ZeroVector), nullptr);
    EXPECT_EQ(UNiagaraFunctionLibrary::SpawnSystemAttached(nullptr, Owner->GetRootComponent(), NAME_None, FVector::ZeroVector,
                                                           FRotator::ZeroRotator, EAttachLocation::KeepRelativeOffset, true),
              nullptr);
    EXPECT_EQ(UNiagaraFunctionLibrary::SpawnSystemAttached(Sparks, nullptr, NAME_None, FVector::ZeroVector, FRotator::ZeroRotator,
                                                           EAttachLocation::KeepRelativeOffset, true),
              nullptr);
    // A refused spawn must not leave a record either.
    EXPECT_TRUE(ZE::FNiagaraTestHooks::GetSpawns().IsEmpty());
}

TEST_F(Niagara, AutoReleaseGoesBackToThePoolAndIsReused)
{
    UNiagaraSystem* Burst = MakeSystem(0.5f);
    UNiagaraComponent* First = SpawnAt(Burst, FVector(1.0, 0.0, 0.0), ENCPoolMethod::AutoRelease);
    First->SetVariableFloat(TEXT("Size"), 4.f);
    // 0.6 s takes the 0.5 s system past its end, and finishing is all it needs to enter the pool.
    Engine().StepGameTime(0.6);

    EXPECT_FALSE(First->IsActive());
    // The helper asked for auto-destroy by default, so this shows that the pooling method wins
    // over that flag.
    EXPECT_TRUE(IsValid(First)) << "pooled spawns never auto-destroy";
    EXPECT_TRUE(First->ZE_IsInPool());
    EXPECT_EQ(PoolCount(Burst), 1);

    UNiagaraComponent* Again = SpawnAt(Burst, FVector(5.0, 0.0, 0.0), ENCPoolMethod::AutoRelease);
    // The same object comes back, so the checks after this one make sure that nothing of its first
    // run is left: age, parameters and location all start afresh.
    EXPECT_EQ(Again, First);
    EXPECT_EQ(PoolCount(Burst), 0);
    EXPECT_TRUE(Again->IsActive());
    EXPECT_FLOAT_EQ(Again->ZE_GetAge(), 0.f);
    EXPECT_TRUE(Again->ZE_GetParameters().IsEmpty()) << "a reused component starts from the defaults";
    EXPECT_TRUE(Again->GetComponentLocation().Equals(FVector(5.0, 0.0, 0.0), 1e-6));
    EXPECT_TRUE(ZE::FNiagaraTestHooks::GetSpawns().Last().bReusedFromPool);

    UNiagaraComponent* OtherSystem = SpawnAt(MakeSystem(0.5f), FVector::ZeroVector, ENCPoolMethod::AutoRelease);
    EXPECT_NE(OtherSystem, First) << "the pool hands out components of the same system only";
}

TEST_F(Niagara, ManualReleaseIsKeptUntilReleaseToPool)
{
    UNiagaraSystem* Impact = MakeSystem(0.5f);
    UNiagaraComponent* Finished = SpawnAt(Impact, FVector::ZeroVector, ENCPoolMethod::ManualRelease);
    // Finishing alone does not return a manually released component. It stays out of the pool,
    // inactive, until its owner releases it.
    Engine().StepGameTime(0.6);
    EXPECT_FALSE(Finished->IsActive());
    EXPECT_FALSE(Finished->ZE_IsInPool());
    Finished->ReleaseToPool();
    EXPECT_TRUE(Finished->ZE_IsInPool());
    EXPECT_EQ(PoolCount(Impact), 1);

    // Released while still running (a trail fading out): it goes back once it completes.
    UNiagaraSystem* Trail = MakeSystem(0.f);
    UNiagaraComponent* Running = SpawnAt(Trail, FVector::ZeroVector, ENCPoolMethod::ManualRelease, false);
    // Only requests the end, so the component is still active when it is released on the next
    // line. The release has to be remembered until the effect completes.
    Running->Deactivate();
    Running->ReleaseToPool();
    EXPECT_TRUE(Running->IsActive());
    EXPECT_EQ(PoolCount(Trail), 0);
    // This tick completes the effect, and only then does the pending release put it in the pool.
    Engine().StepFrame();
    EXPECT_FALSE(Running->IsActive());
    EXPECT_EQ(PoolCount(Trail), 1);

    // Not a pooled spawn: nothing happens.
    UNiagaraComponent* Plain = SpawnAt(Trail, FVector::ZeroVector, ENCPoolMethod::None, false);
    Plain->ReleaseToPool();
    EXPECT_FALSE(Plain->ZE_IsInPool());
    EXPECT_TRUE(Plain->IsActive());
}

TEST_F(Niagara, AutoDestroyFreesTheComponentOnlyAtTheEndOfTheFrame)
{
    UNiagaraSystem* Puff = MakeSystem(0.1f);
    UNiagaraComponent* Effect = SpawnAt(Puff, FVector::ZeroVector, ENCPoolMethod::None);
    URenderTestListener* Listener = Listen(Effect);
    // The effect is auto-destroyed during the step below, after which the raw pointer must not be
    // used; the weak one can still be asked.
    const TWeakObjectPtr<UNiagaraComponent> Weak(Effect);
    Engine().StepGameTime(0.15);
    ASSERT_EQ(Listener->Finished.Num(), 1);
    // The listener noted the component's validity inside the callback, which is the only moment
    // the order of the two events can be seen.
    EXPECT_TRUE(Listener->bValidWhenFinished[0]) << "the finished event comes before the destruction";
    EXPECT_FALSE(Weak.IsValid());

    // Destroyed at once, freed by the end-of-frame purge.
    UNiagaraComponent* Immediate = SpawnAt(Puff, FVector::ZeroVector, ENCPoolMethod::None);
    Immediate->DeactivateImmediate();
    EXPECT_FALSE(IsValid(Immediate));
    EXPECT_TRUE(Immediate->IsBeingDestroyed());
    // Reading through the raw pointer works only because no frame has ended since the destruction.
    // After the next step the object is gone.
    EXPECT_EQ(Immediate->GetAsset(), Puff) << "still in memory until the purge";

    UNiagaraComponent* Kept = SpawnAt(Puff, FVector::ZeroVector, ENCPoolMethod::None, false);
    Engine().StepGameTime(0.15);
    EXPECT_TRUE(IsValid(Kept)) << "without auto-destroy a finished effect stays";
    EXPECT_FALSE(Kept->IsActive());
}

TEST_F(Niagara, AgesOnGameTimeAndStandsStillWhilePaused)
{
    UNiagaraComponent* Loop = SpawnAt(MakeSystem(0.f), FVector::ZeroVector, ENCPoolMethod::None);
    Engine().StepFrames(30);
    // 30 frames make half a second, so each frame is 1/60 s of game time at normal speed.
    EXPECT_NEAR(Loop->ZE_GetAge(), 0.5f, 1e-4);

    UGameplayStatics::SetGlobalTimeDilation(World, 0.5f);
    Engine().StepFrames(30);
    // At half speed the next 30 frames add only 0.25 s to the 0.5 s already counted.
    EXPECT_NEAR(Loop->ZE_GetAge(), 0.75f, 1e-4);

    UGameplayStatics::SetGamePaused(World, true);
    Engine().StepFrames(10);
    EXPECT_NEAR(Loop->ZE_GetAge(), 0.75f, 1e-4);
    EXPECT_TRUE(Loop->IsActive()) << "a looping system never completes on its own";

    // Its duration is game time too: a 0.5 s system at half speed lasts a second of frames.
    UGameplayStatics::SetGamePaused(World, false);
    UNiagaraComponent* Short = SpawnAt(MakeSystem(0.5f), FVector::ZeroVector, ENCPoolMethod::None, false);
    // At half speed a frame is worth 1/120 s: 50 frames give about 0.42 s, short of the 0.5 s
    // duration, and 65 give about 0.54 s, just past it.
    Engine().StepFrames(50);
    EXPECT_TRUE(Short->IsActive());
    Engine().StepFrames(15);
    EXPECT_FALSE(Short->IsActive());
}

TEST_F(Niagara, DeactivateCompletesAtTheNextTickAndFiresFinishedOnce)
{
    // Auto-destroy is off so that the same component can be started again further down.
    UNiagaraComponent* Loop = SpawnAt(MakeSystem(0.f), FVector::ZeroVector, ENCPoolMethod::None, false);
    URenderTestListener* Listener = Listen(Loop);
    Engine().StepFrame();

    // Deactivating does not finish the effect on the spot: it stays active and silent until the
    // next tick, which ends it and fires the event.
    Loop->Deactivate();
    EXPECT_TRUE(Loop->IsActive());
    EXPECT_TRUE(Listener->Finished.IsEmpty());
    Engine().StepFrame();
    EXPECT_FALSE(Loop->IsActive());
    EXPECT_EQ(Listener->Finished.Num(), 1);
    // Further frames must not fire the event again for an effect that is already inactive.
    Engine().StepFrames(3);
    EXPECT_EQ(Listener->Finished.Num(), 1);

    // A finished component can be restarted; its age goes back to zero and it can finish once
    // more.
    Loop->Activate(false);
    EXPECT_TRUE(Loop->IsActive());
    EXPECT_FLOAT_EQ(Loop->ZE_GetAge(), 0.f);
    Loop->DeactivateImmediate();
    EXPECT_FALSE(Loop->IsActive());
    // The immediate form fires the event within the call, with no tick in between, which brings
    // the total to two.
    EXPECT_EQ(Listener->Finished.Num(), 2);
}

TEST_F(Niagara, SpawnAttachedFollowsItsParent)
{
    UNiagaraSystem* Aura = MakeSystem(0.f);
    AActor* Hero = SpawnActorAt(FVector(100.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0));
    USceneComponent* Root = Hero->GetRootComponent();

    UNiagaraComponent* Relative = UNiagaraFunctionLibrary::SpawnSystemAttached(
        Aura, Root, NAME_None, FVector(10.0, 0.0, 0.0), FRotator::ZeroRotator, EAttachLocation::KeepRelativeOffset, false);
    ASSERT_NE(Relative, nullptr);
    EXPECT_EQ(Relative->GetAttachParent(), Root);
    EXPECT_EQ(Relative->GetOwner(), Hero);
    // The offset is in the parent's space: with a yaw of 90 degrees, 10 along X becomes 10 along
    // world Y, added to the parent's (100, 0, 0).
    EXPECT_TRUE(Relative->GetComponentLocation().Equals(FVector(100.0, 10.0, 0.0), 1e-6));
    const ZE::FNiagaraSpawnRecord& Spawn = ZE::FNiagaraTestHooks::GetSpawns().Last();
    EXPECT_EQ(Spawn.AttachParent.Get(), Root);
    EXPECT_EQ(Spawn.LocationType, EAttachLocation::KeepRelativeOffset);

    // Moves only the parent; the effect must keep its offset and end up at (0, 10, 0).
    Root->SetWorldLocation(FVector::ZeroVector);
    EXPECT_TRUE(Relative->GetComponentLocation().Equals(FVector(0.0, 10.0, 0.0), 1e-6));

    UNiagaraComponent* AtWorld =
        UNiagaraFunctionLibrary::SpawnSystemAttached(Aura, Root, NAME_None, FVector(5.0, 5.0, 5.0), FRotator::ZeroRotator, FVector(3.0),
                                                     EAttachLocation::KeepWorldPosition, false, ENCPoolMethod::None);
    // Here the location is taken as a world position. Read as an offset from the turned parent,
    // now at the origin, it would have come out at (-5, 5, 5).
    EXPECT_TRUE(AtWorld->GetComponentLocation().Equals(FVector(5.0, 5.0, 5.0), 1e-6));
    EXPECT_TRUE(AtWorld->GetComponentScale().Equals(FVector(3.0), 1e-6));
}
} // namespace
