// The hero components' world: a running Game world and a bare character carrying the stats,
// health, dash and wallet components under the pawn's names, with a recorder bound to the
// health component's content-bindable events by function name.
#pragma once

#include "GameFramework/Character.h"
#include "Player/DashComponent.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/WalletComponent.h"
#include "Testing/EngineTest.h"

class AHeroTestCharacter : public ACharacter
{
public:
    GENERATED_BODY(AHeroTestCharacter, ACharacter)
    AHeroTestCharacter();

    TObjectPtr<UPlayerStatsComponent> stats;
    TObjectPtr<UHealthComponent> health;
    TObjectPtr<UDashComponent> dash;
    TObjectPtr<UWalletComponent> wallet;
};

class UHealthEventRecorder : public UObject
{
public:
    GENERATED_BODY(UHealthEventRecorder, UObject)

    UFUNCTION()
    void HandleHealthChanged(float health, float maxHealth);
    UFUNCTION()
    void HandleDeath();

    TArray<float> healthChanges;
    int32 deaths = 0;
};

class FHeroTest : public ZE::FEngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Spawns (and so begins play of) a hero; bPartyMode is the profile's when it begins play.
    AHeroTestCharacter* SpawnHero(bool bPartyMode = false);
    // Whole frames covering Seconds of game time.
    void Advance(double Seconds);

    AHeroTestCharacter* Hero = nullptr;
    UHealthEventRecorder* Events = nullptr;
    bool bProfilePartyMode = false;
};
