// The pickups' world: a running Game world with a cube of half size 4000 at the origin, the
// pickup subsystem and the enemy subsystem it stands on, no pawn, and on demand the hero pawn on
// the top face, possessed by player 0 so the enemy subsystem's player cache finds it.
#pragma once

#include "Audio/AudioDevice.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
#include "Testing/EngineTest.h"

class FPickupTest : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        FEngineTest::SetUp();
        ASSERT_NE(Engine().CreateWorld(), nullptr);
        Cube = GetWorld()->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Cube, nullptr);
        Pickups = GetWorld()->GetSubsystem<UPickupSubsystem>();
        Enemies = GetWorld()->GetSubsystem<UEnemySubsystem>();
        Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
        ASSERT_NE(Pickups, nullptr);
        ASSERT_NE(Enemies, nullptr);
        ASSERT_NE(Feedback, nullptr);
        // The cube came after world start, where the enemy subsystem takes it.
        Enemies->cubeWorld = Cube;
        if (APlayerController* Controller = GetWorld()->GetFirstPlayerController())
        {
            if (APawn* DefaultPawn = Controller->GetPawn())
            {
                DefaultPawn->Destroy();
            }
        }
    }

    // The hero standing on the top face at Position.
    APlayerCharacter* SpawnHero(const FVector2D& Position)
    {
        Hero = GetWorld()->SpawnActor<APlayerCharacter>(FVector(Position.X, Position.Y, 0.0), FRotator::ZeroRotator);
        if (!Hero)
        {
            return nullptr;
        }
        if (APlayerController* Controller = GetWorld()->GetFirstPlayerController())
        {
            Controller->Possess(Hero);
        }
        MoveHero(Position);
        return Hero;
    }

    // The hero and the enemy subsystem's player cache, at once.
    void MoveHero(const FVector2D& Position)
    {
        const double HalfHeight = Hero->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
        Hero->SetActorLocation(FVector(Position.X, Position.Y, Cube->GetHalfSize() + HalfHeight));
        Enemies->playerPawn = Hero;
        Enemies->bHasPlayer = true;
        Enemies->playerFacePoint = FFacePoint(ECubeSide::Top, Position);
    }

    // The three collect cues over a shipped tone, with no gate and no pitch variance.
    void AddCollectCues()
    {
        USoundLibrary* Library = NewObject<USoundLibrary>(Feedback);
        for (const FName& Cue : {ZimbleCues::PickupCandy, ZimbleCues::PickupCoin, ZimbleCues::PickupCakeSlice})
        {
            Library->sounds.Add(Cue).sound = FSoftObjectPath(TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Pickup_Candy.S_Pickup_Candy"));
        }
        Feedback->soundLibrary = Library;
    }

    static FFacePoint Top(double X, double Y) { return FFacePoint(ECubeSide::Top, FVector2D(X, Y)); }

    // A pickup lying still.
    void Place(uint8 Kind, const FFacePoint& Point, int32 Value = 1) { Pickups->AddPickup(Kind, Point, Value, FVector2D::ZeroVector, 0.f); }

    ACubeWorld* Cube = nullptr;
    UPickupSubsystem* Pickups = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UFeedbackSubsystem* Feedback = nullptr;
    APlayerCharacter* Hero = nullptr;
};
