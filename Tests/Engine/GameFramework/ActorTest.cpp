/*
 * Follows actors through their life in a world: spawning, beginning play, ending play, destruction
 * and the later purge of their memory. The test actors and components write named entries to an
 * event log shared through the fixture, and the tests compare entries or their positions to prove
 * the order of the steps. Tests that care about a later phase reset the log after spawning.
 * Destroying an actor makes it invalid at once, but its memory stays until the garbage purge, so
 * checks through raw pointers have to come before that purge.
 */
#include "Core/Logging.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/GarbageCollection.h"
#include "WorldTestFixture.h"
#include "WorldTestTypes.h"

namespace WorldTests
{
namespace
{
class Actor : public FWorldFixture
{
protected:
    // Keeps the log's order and leaves out entries of other objects, so the result can be compared
    // with an expected sequence as a whole. Including the dot in the prefix, as in "A.", keeps
    // longer names that begin with A from matching.
    TArray<FString> EventsOf(const TCHAR* Prefix) const
    {
        TArray<FString> Result;
        for (const FString& Event : Events())
        {
            if (Event.StartsWith(Prefix))
            {
                Result.Add(Event);
            }
        }
        return Result;
    }
};

TEST_F(Actor, SpawningIntoAWorldInPlayRunsEveryStepInOrder)
{
    StartWorld();
    AWtLifecycleActor* Actor = Spawn<AWtLifecycleActor>(FVector(1, 2, 3), FName(TEXT("A")));
    // The component's entry falls between the actor's Before and After entries, so components
    // begin play inside the actor's own BeginPlay, after construction is done.
    EXPECT_EQ(Events(), (TArray<FString>{TEXT("A.PostInitializeComponents"), TEXT("A.OnConstruction"), TEXT("A.BeginPlay.Before"),
                                         TEXT("A.Log.BeginPlay"), TEXT("A.BeginPlay.After")}));
    EXPECT_TRUE(Actor->bComponentsRegisteredAtPostInit);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_EQ(Actor->GetActorLocation(), FVector(1, 2, 3));
    EXPECT_EQ(Actor->GetWorld(), World);
}

TEST_F(Actor, ActorsSpawnedBeforeWorldBeginPlayWaitForIt)
{
    // This world exists but has not begun play, so spawning into it stops short of BeginPlay; the
    // world's own BeginPlay then starts the waiting actors.
    MakeWorld();
    Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("A")));
    Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("B")));
    EXPECT_EQ(IndexOfEvent(TEXT("A.BeginPlay.Before")), INDEX_NONE);
    World->BeginPlay();
    EXPECT_TRUE(World->HasBegunPlay());
    // A has finished before B starts, so actors begin play one after another in spawn order.
    EXPECT_LT(IndexOfEvent(TEXT("A.BeginPlay.After")), IndexOfEvent(TEXT("B.BeginPlay.Before")));
}

TEST_F(Actor, ADeferredSpawnBeginsPlayOnlyAtFinishSpawning)
{
    StartWorld();
    AWtLifecycleActor* Actor = World->SpawnActorDeferred<AWtLifecycleActor>(AWtLifecycleActor::StaticClass(), FTransform(FVector(5, 0, 0)));
    ASSERT_NE(Actor, nullptr);
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    // This gap between the deferred spawn and FinishSpawning is the place to set values that
    // BeginPlay reads: 42 is what it sees. The transform given at the finish replaces the earlier
    // one, so X ends at 7 and not 5.
    Actor->Health = 42;
    Actor->FinishSpawning(FTransform(FVector(7, 0, 0)));
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_EQ(Actor->HealthAtBeginPlay, 42);
    EXPECT_EQ(Actor->GetActorLocation(), FVector(7, 0, 0));
}

TEST_F(Actor, ComponentsEndPlayInsideTheActorsEndPlayWithItsReason)
{
    // One row per way of ending play: bDestroy picks destroying the actor alone, otherwise the
    // whole world goes down with the given reason.
    struct FCase
    {
        const char* Name;
        bool bDestroy;
        EEndPlayReason::Type Reason;
    };
    const TArray<FCase> Cases = {
        {"destroyed", true, EEndPlayReason::Destroyed},
        {"level transition", false, EEndPlayReason::LevelTransition},
        {"quit", false, EEndPlayReason::Quit},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        StartWorld();
        AWtLifecycleActor* Actor = Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("A")));
        // Drops the spawn and begin-play entries, so the comparison below sees the ending alone.
        Events().Reset();
        if (Case.bDestroy)
        {
            Actor->Destroy();
        }
        else
        {
            World->ZE_DestroyWorld(Case.Reason);
        }
        const FString Reason = ReasonName(Case.Reason);
        EXPECT_EQ(EventsOf(TEXT("A.")), (TArray<FString>{TEXT("A.EndPlay(") + Reason + TEXT(").Before"),
                                                         TEXT("A.Log.EndPlay(") + Reason + TEXT(")"), TEXT("A.EndPlay.After")}));
        // The actor's memory is still there because the purge comes at the end of the loop body;
        // moving this check after it would read freed memory.
        EXPECT_FALSE(IsValid(Actor));
        // In the destroyed case the world is still running and has to be taken down before the
        // next round starts a new one.
        if (World)
        {
            World->ZE_DestroyWorld();
        }
        // Cleared ahead of the purge so that the fixture is not left pointing at a freed world.
        World = nullptr;
        ZE::PurgeGarbage();
    }
}

TEST_F(Actor, AnActorDestroyedDuringATickIsInvalidAtOnceAndFreedAtThePurge)
{
    StartWorld();
    AWtTickActor* Killer = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Killer")));
    AWtLifecycleActor* Victim = Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("Victim")));
    // Moves the victim's component to a later tick group than the killer, so it is destroyed in
    // the same frame before its own tick comes up. The missing Victim.Log.Tick entry then proves
    // that a tick still waiting is dropped.
    Victim->Log->SetTickGroup(TG_PostPhysics);
    // Weak pointers can be asked about the objects after the purge, when the raw pointers dangle.
    const TWeakObjectPtr<AWtLifecycleActor> Weak(Victim);
    const TWeakObjectPtr<UWtLogComponent> WeakComponent(Victim->Log);
    bool bValidRightAfter = true;
    int32 GarbageDuringFrame = 0;
    Killer->OnTick = [&](AWtTickActor&)
    {
        // The callback runs again in the frame after the purge; this check keeps it from touching
        // the freed Victim.
        if (Weak.IsValid())
        {
            Victim->Destroy();
            bValidRightAfter = IsValid(Victim);
            GarbageDuringFrame = ZE::GetNumGarbageObjects();
        }
    };
    Events().Reset();
    World->Tick(Step60);

    EXPECT_FALSE(bValidRightAfter);
    EXPECT_GT(GarbageDuringFrame, 0);
    // Reading through Victim still works here because nothing has been purged yet.
    EXPECT_TRUE(Victim->IsActorBeingDestroyed());
    EXPECT_NE(IndexOfEvent(TEXT("Victim.EndPlay(Destroyed).Before")), INDEX_NONE);
    EXPECT_EQ(IndexOfEvent(TEXT("Victim.Log.Tick")), INDEX_NONE);
    EXPECT_FALSE(Weak.IsValid());

    ZE::PurgeGarbage();
    EXPECT_EQ(ZE::GetNumGarbageObjects(), 0);
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(WeakComponent.Get(true), nullptr);
    EXPECT_TRUE(Weak.IsStale());
    // Runs the world once more after the purge, which would expose a tick or actor list that still
    // names the freed actor.
    Step();
    EXPECT_EQ(World->ZE_NumActors(), 2); // the world settings and the killer
}

TEST_F(Actor, DestroyDropsTheActorsTimers)
{
    StartWorld();
    AWtTickActor* Actor = Spawn<AWtTickActor>();
    FTimerHandle Handle;
    // A looping timer does not run out by itself, so the count can fall to zero below only because
    // the actor was destroyed. No frame runs in between, so the removal is immediate.
    Actor->GetWorldTimerManager().SetTimer(Handle, FTimerDelegate::CreateWeakLambda(Actor, [] {}), 1.f, true);
    ASSERT_EQ(World->GetTimerManager().ZE_NumTimers(), 1);
    Actor->Destroy();
    EXPECT_EQ(World->GetTimerManager().ZE_NumTimers(), 0);
}

TEST_F(Actor, IteratorsFollowTheActorListAndSkipDestroyedActors)
{
    StartWorld();
    AWtTickActor* A = Spawn<AWtTickActor>();
    AWtLifecycleActor* B = Spawn<AWtLifecycleActor>();
    AWtTickActor* C = Spawn<AWtTickActor>();
    AWtTickActor* D = Spawn<AWtTickActor>();
    // C matches the class filter below but is destroyed first, so its absence comes from the
    // destruction and not from its type.
    C->Destroy();

    TArray<AActor*> Ticking;
    for (TActorIterator<AWtTickActor> It(World); It; ++It)
    {
        Ticking.Add(*It);
    }
    EXPECT_EQ(Ticking, (TArray<AActor*>{A, D}));

    TArray<AActor*> All;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        All.Add(Actor);
    }
    // The list starts with the world settings, which the world has of its own, and then keeps
    // spawn order.
    EXPECT_EQ(All, (TArray<AActor*>{World->GetWorldSettings(), A, B, D}));
}

TEST_F(Actor, TransformsGoThroughTheRootAndFailWithoutOne)
{
    StartWorld();
    // A plain AActor has no root component to hold a transform, so the setters return false and
    // the location reads as zero.
    AActor* Bare = World->SpawnActor<AActor>();
    EXPECT_FALSE(Bare->SetActorLocation(FVector(1, 0, 0)));
    EXPECT_FALSE(Bare->SetActorRotation(FRotator(0, 90, 0)));
    EXPECT_EQ(Bare->GetActorLocation(), FVector::ZeroVector);

    AWtLifecycleActor* Rooted = Spawn<AWtLifecycleActor>();
    EXPECT_TRUE(Rooted->SetActorLocation(FVector(1, 2, 3)));
    Rooted->AddActorWorldOffset(FVector(1, 0, 0));
    EXPECT_EQ(Rooted->GetActorLocation(), FVector(2, 2, 3));
    EXPECT_TRUE(Rooted->SetActorRotation(FRotator(0, 90, 0)));
    // A yaw of 90 turns the forward axis from +X to +Y; the tolerance absorbs the error of sine
    // and cosine.
    EXPECT_TRUE(Rooted->GetActorForwardVector().Equals(FVector(0, 1, 0), 1e-6));
}

TEST_F(Actor, AComponentRegisteredOnAnActorInPlayBeginsPlayAtOnce)
{
    StartWorld();
    AWtLifecycleActor* Actor = Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("A")));
    // Creating the component with an outer does not start it; registration does, and as the owner
    // is already in play, BeginPlay follows at once.
    UWtLogComponent* Added = NewObject<UWtLogComponent>(Actor, FName(TEXT("Added")));
    EXPECT_FALSE(Added->HasBegunPlay());
    Added->RegisterComponent();
    EXPECT_TRUE(Added->HasBegunPlay());
    // With two components of the class present, the search returns the one that was there first.
    EXPECT_EQ(Actor->FindComponentByClass<UWtLogComponent>(), Actor->Log);

    TArray<UWtLogComponent*> Logs;
    Actor->GetComponents(Logs);
    EXPECT_EQ(Logs, (TArray<UWtLogComponent*>{Actor->Log, Added}));

    Added->DestroyComponent();
    EXPECT_NE(IndexOfEvent(TEXT("A.Added.EndPlay(Destroyed)")), INDEX_NONE);
    EXPECT_FALSE(IsValid(Added));
    // Logs still holds two entries from the earlier call, so a count of one shows that
    // GetComponents empties the array before filling it.
    Actor->GetComponents(Logs);
    EXPECT_EQ(Logs.Num(), 1);
}

TEST_F(Actor, SpawnNamesAreKeptWhenFreeAndMadeUniqueWhenTaken)
{
    StartWorld();
    AActor* First = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Named")));
    EXPECT_EQ(First->GetFName(), FName(TEXT("Named")));
    // Lives to the end of the test, so it covers both the name clash and the spawn without a
    // class.
    ZE::FLogCapture Quiet(true);
    AActor* Second = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Named")));
    EXPECT_NE(Second->GetFName(), First->GetFName());
    EXPECT_EQ(World->SpawnActor(nullptr, nullptr, nullptr), nullptr);
}
} // namespace
} // namespace WorldTests
