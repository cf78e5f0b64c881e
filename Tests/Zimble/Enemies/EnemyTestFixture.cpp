/*
 * Builds the world the enemy tests share and gives them short ways to make kinds, place enemies
 * and a hero, and pass time. SetUp must run first: it spawns the cube, connects both subsystems to
 * it and starts recording floating texts. The helpers then act on those same objects, and the ones
 * that add or remove the player end with a tick so the enemies notice the change.
 */
#include "EnemyTestFixture.h"

#include "Feedback/FeedbackConfig.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>

void FEnemyTest::SetUp()
{
    ZE::FEngineTest::SetUp();
    // GoogleTest skips the test body when a fatal assertion fails in SetUp, so tests can use these
    // pointers without checking them.
    ASSERT_NE(Engine().CreateWorld(), nullptr);
    Cube = GetWorld()->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Cube, nullptr);
    Enemies = GetWorld()->GetSubsystem<UEnemySubsystem>();
    Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    ASSERT_NE(Enemies, nullptr);
    ASSERT_NE(Feedback, nullptr);
    // The cube came after world start; both services find it as they would at begin play.
    Enemies->OnWorldBeginPlay(*GetWorld());
    Feedback->cubeWorld = Cube;
    // The game mode hands the feedback service its tuning; here the defaults do.
    Feedback->config = NewObject<UFeedbackConfig>(Feedback);
    ASSERT_EQ(Enemies->GetCubeWorld(), Cube);
    // Texts gathers over the whole test and is not cleared between steps.
    Feedback->FloatingTextDelegate.AddLambda([this](const FVector&, const FText& Text, EFeedbackTextStyle)
                                             { Texts.push_back(ZE::ToUtf8(Text.ToString())); });
}

UEnemyTypeData* FEnemyTest::MakeType(bool bWithMesh)
{
    UEnemyTypeData* Type = NewObject<UEnemyTypeData>(Enemies);
    if (bWithMesh)
    {
        Type->mesh = NewObject<UStaticMesh>(Type);
    }
    return Type;
}

UEnemyTypeData* FEnemyTest::MakeBoss()
{
    UEnemyTypeData* Boss = MakeType();
    Boss->bIsBoss = true;
    Boss->maxHealth = 1000.f;
    Boss->radius = 120.f;
    return Boss;
}

int32 FEnemyTest::Spawn(UEnemyTypeData* Type, ECubeSide Face, FVector2D Position)
{
    // New enemies are appended, so the count before the spawn is the slot the new one gets: 0 in
    // an empty world.
    const int32 Slot = Enemies->GetEnemySlotCount();
    return Enemies->SpawnEnemy(Type, FFacePoint(Face, Position)) ? Slot : -1;
}

int32 FEnemyTest::SpawnArrived(UEnemyTypeData* Type, FVector2D Position)
{
    const int32 Slot = Spawn(Type, ECubeSide::Top, Position);
    if (Slot >= 0)
    {
        Enemies->appearTimers[Slot] = 0.f;
    }
    return Slot;
}

AHeroTestCharacter* FEnemyTest::AddHero(double X, double Y)
{
    // With a half size of 4000 the hero is placed at Z 4090, 90 above the top face.
    Hero = GetWorld()->SpawnActor<AHeroTestCharacter>(FVector(X, Y, Cube->GetHalfSize() + 90.0), FRotator::ZeroRotator);
    if (APlayerController* Controller = UGameplayStatics::GetPlayerController(GetWorld(), 0))
    {
        Controller->Possess(Hero);
    }
    Tick();
    return Hero;
}

void FEnemyTest::RemovePlayer()
{
    if (APawn* Pawn = UGameplayStatics::GetPlayerPawn(GetWorld(), 0))
    {
        Pawn->Destroy();
    }
    Tick();
}

UHealthComponent* FEnemyTest::AddUnshieldedHero()
{
    AddHero(0, 0);
    Hero->health->shieldSegments = 0;
    return Hero->health;
}

void FEnemyTest::RunFor(float Seconds)
{
    constexpr float Frame = 1.f / 60.f;
    // The small margin stops rounding in the sum from adding a frame: half a second gives 30
    // ticks. A partial frame at the end is run as a whole one.
    for (float Elapsed = 0.f; Elapsed < Seconds - 1e-4f; Elapsed += Frame)
    {
        Enemies->Tick(Frame);
    }
}

bool FEnemyTest::SawText(const char* Text) const
{
    // The whole text has to match, not just a part of it.
    return std::find(Texts.begin(), Texts.end(), std::string(Text)) != Texts.end();
}
