/*
 * Builds the world the player tests run in: a cube at the origin, a hero on its top face, and
 * optionally a run game mode that names the hero. SetUp has to come first, then SpawnPlayer, since
 * Relative and WalkUntil use the pawn it stores.
 */
#include "PlayerTestFixture.h"

#include "Core/JolletGameMode.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/World.h"
#include "Player/CharacterData.h"

void FPlayerTest::SetUp()
{
    ZE::FEngineTest::SetUp();
    ASSERT_NE(Engine().CreateWorld(), nullptr);
    Cube = GetWorld()->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Cube, nullptr);
    // Tests place the hero near edges by fixed coordinates such as 3900, so another cube size has
    // to stop them here.
    ASSERT_FLOAT_EQ(Cube->GetHalfSize(), 4000.f);
}

APlayerCharacter* FPlayerTest::SpawnPlayer(double X, double Y, UCharacterData* Data, UClass* PawnClass)
{
    const FTransform Spawn(FRotator::ZeroRotator, FVector(X, Y, 0.0));
    Player = GetWorld()->SpawnActorDeferred<APlayerCharacter>(PawnClass ? PawnClass : APlayerCharacter::StaticClass(), Spawn);
    if (!Player)
    {
        return nullptr;
    }
    if (Data)
    {
        // Before FinishSpawning, because the pawn looks up its hero while it starts.
        UseHero(Data);
    }
    Player->FinishSpawning(Spawn);
    const double HalfHeight = Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
    // Without a cube the hero stands where the top face would be.
    const double TopZ = Cube ? Cube->GetCubeCenter().Z + Cube->GetHalfSize() : 4000.0;
    // The capsule's height is known once the pawn exists, so it is spawned at height 0 and lifted
    // here: 4000 plus the half height puts its feet on the face.
    Player->SetActorLocation(FVector(X, Y, TopZ + HalfHeight));
    Traversal = Player->GetCubeTraversal();
    Traversal->OnCrossingStarted.AddLambda([this](bool bLeap) { started.Add(bLeap); });
    Traversal->OnCrossingFinished.AddLambda([this](bool bLeap) { finished.Add(bLeap); });
    return Player;
}

void FPlayerTest::UseHero(UCharacterData* Data)
{
    // A run game mode joins the world without its own pawn; its resolved hero is the one played.
    AJolletGameMode* RunMode = GetWorld()->SpawnActor<AJolletGameMode>();
    // An ASSERT leaves just this function; a caller carries on after a failure.
    ASSERT_NE(RunMode, nullptr);
    RunMode->resolvedCharacter = Data;
    GetWorld()->AuthorityGameMode = RunMode;
}

FVector FPlayerTest::Relative() const
{
    return Player->GetActorLocation() - Cube->GetCubeCenter();
}

bool FPlayerTest::WalkUntil(const FVector& Direction, TFunctionRef<bool()> Predicate, int32 MaxFrames)
{
    for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
    {
        // Asked before each step, so a predicate that already holds costs no frame and no input.
        if (Predicate())
        {
            return true;
        }
        Player->AddMovementInput(Direction, 1.f);
        Engine().StepFrame();
    }
    // Covers the state after the last frame, which the loop has not asked about.
    return Predicate();
}
