/*
 * Builds the world the hero component tests run in and spawns their test characters. SetUp notes
 * the profile's party mode, creates a world and spawns the first hero, and TearDown puts the
 * setting back. Each spawn binds a new recorder to that hero's health events.
 */
#include "HeroTestFixture.h"

#include "Core/JolletUserSettings.h"
#include "GameFramework/World.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT(AHeroTestCharacter, nullptr, CLASS_None)
ZE_PROPERTY(stats)
ZE_PROPERTY(health)
ZE_PROPERTY(dash)
ZE_PROPERTY(wallet)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UHealthEventRecorder, nullptr, CLASS_None)
ZE_FUNCTION(HandleHealthChanged)
ZE_FUNCTION(HandleDeath)
ZE_END_REFLECT()

AHeroTestCharacter::AHeroTestCharacter()
{
    stats = CreateDefaultSubobject<UPlayerStatsComponent>(TEXT("Stats"));
    health = CreateDefaultSubobject<UHealthComponent>(TEXT("Health"));
    dash = CreateDefaultSubobject<UDashComponent>(TEXT("Dash"));
    wallet = CreateDefaultSubobject<UWalletComponent>(TEXT("Wallet"));
}

void UHealthEventRecorder::HandleHealthChanged(float health, float maxHealth)
{
    healthChanges.Add(health);
}

void UHealthEventRecorder::HandleDeath()
{
    ++deaths;
}

void FHeroTest::SetUp()
{
    ZE::FEngineTest::SetUp();
    // Read before the first spawn, because SpawnHero and TearDown both restore the setting from
    // this copy.
    bProfilePartyMode = UJolletUserSettings::Get()->bPartyMode;
    ASSERT_NE(Engine().CreateWorld(), nullptr);
    Hero = SpawnHero();
    ASSERT_NE(Hero, nullptr);
}

void FHeroTest::TearDown()
{
    UJolletUserSettings::Get()->bPartyMode = bProfilePartyMode;
    ZE::FEngineTest::TearDown();
}

AHeroTestCharacter* FHeroTest::SpawnHero(bool bPartyMode)
{
    // The hero takes its party mode from the settings as it begins play, so the value is swapped
    // in just for the spawn and restored even when the spawn fails.
    UJolletUserSettings::Get()->bPartyMode = bPartyMode;
    AHeroTestCharacter* Spawned = GetWorld()->SpawnActor<AHeroTestCharacter>(FVector(0, 0, 100), FRotator::ZeroRotator);
    UJolletUserSettings::Get()->bPartyMode = bProfilePartyMode;
    if (Spawned)
    {
        // Events now follows the newest hero; a test that spawns another one no longer sees the
        // earlier hero's deaths through it.
        Events = NewObject<UHealthEventRecorder>(Spawned);
        Spawned->health->onHealthChanged.AddDynamic(Events, &UHealthEventRecorder::HandleHealthChanged);
        Spawned->health->onDeath.AddDynamic(Events, &UHealthEventRecorder::HandleDeath);
    }
    return Spawned;
}

void FHeroTest::Advance(double Seconds)
{
    Engine().StepGameTime(Seconds);
}
