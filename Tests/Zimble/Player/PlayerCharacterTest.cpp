/*
 * Checks how the hero pawn ties its parts together: bonuses from the hero's data flow through the
 * stats component into movement and health, input turns into walking, aiming and dashing, and
 * death stops all of it. Most tests use SpawnPlayer, which finishes the spawn itself. The weapon
 * tests spawn deferred by hand, because the lists they set have to be in place before
 * FinishSpawning starts the pawn. The hero is taken from the world's run game mode, so UseHero has
 * to come before that point as well.
 */
#include "PlayerTestFixture.h"

#include "Feedback/PlayerFeedbackComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/SpringArmComponent.h"
#include "GameFramework/World.h"
#include "Input/InputAction.h"
#include "Player/CharacterData.h"
#include "Player/DashComponent.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "UObject/UObjectGlobals.h"

using PlayerCharacter = FPlayerTest;

// Expected values follow from the bases: 600 * 1.1 = 660 speed, 100 + 20 = 120 health, and 0 plus
// the bonus for armor and regeneration. Speed is checked twice, once in the stats and once in the
// movement component that has to receive it.
TEST_F(PlayerCharacter, AHerosBonusesReachTheStatsMovementAndHealth)
{
    UCharacterData* Hero = NewObject<UCharacterData>();
    auto Bonus = [](EPlayerStat Stat, EStatModifierMode Mode, float Value)
    {
        FCharacterStatBonus B;
        B.stat = Stat;
        B.mode = Mode;
        B.value = Value;
        return B;
    };
    Hero->statBonuses.Add(Bonus(EPlayerStat::MoveSpeed, EStatModifierMode::Multiplicative, 0.1f));
    Hero->statBonuses.Add(Bonus(EPlayerStat::MaxHealth, EStatModifierMode::Additive, 20.f));
    Hero->statBonuses.Add(Bonus(EPlayerStat::Armor, EStatModifierMode::Additive, 3.f));
    Hero->statBonuses.Add(Bonus(EPlayerStat::HealthRegen, EStatModifierMode::Additive, 0.5f));
    Hero->accentColor = FLinearColor(0.2f, 0.4f, 0.9f, 1.f);
    // Out of range: skipped without a recalculation.
    Hero->statBonuses.Add(Bonus(EPlayerStat::Count, EStatModifierMode::Additive, 99.f));

    ASSERT_NE(SpawnPlayer(0, 0, Hero), nullptr);
    EXPECT_EQ(Player->GetCharacterData(), Hero);
    EXPECT_FLOAT_EQ(Player->statsComponent->GetStat(EPlayerStat::MoveSpeed), 660.f);
    EXPECT_FLOAT_EQ(Player->GetCharacterMovement()->MaxWalkSpeed, 660.f);
    EXPECT_FLOAT_EQ(Player->healthComponent->maxHealth, 120.f);
    EXPECT_FLOAT_EQ(Player->healthComponent->armor, 3.f);
    EXPECT_FLOAT_EQ(Player->healthComponent->regenerationPerSecond, 0.5f);
    EXPECT_EQ(Player->feedbackComponent->GetAccentColor(), Hero->accentColor);
}

TEST_F(PlayerCharacter, ARaisedMaximumKeepsTheHealthRatioExceptWhenDead)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    UHealthComponent* Health = Player->healthComponent;
    Health->SetHealth(60.f);
    // Writing the modifier array changes nothing by itself; RecalculateStats publishes the new
    // maximum, and the health component follows from there.
    Player->statsComponent->additiveModifiers[int32(EPlayerStat::MaxHealth)] += 50.f;
    Player->statsComponent->RecalculateStats();
    EXPECT_FLOAT_EQ(Health->maxHealth, 150.f);
    // 60 of 100 is a ratio of 0.6, and 0.6 * 150 = 90.
    EXPECT_FLOAT_EQ(Health->health, 90.f);

    Health->Kill();
    ASSERT_TRUE(Health->IsDead());
    // Remembered instead of assumed, so the check below states just that a larger maximum gives a
    // dead hero nothing back.
    const float HealthWhenDead = Health->health;
    Player->statsComponent->additiveModifiers[int32(EPlayerStat::MaxHealth)] += 50.f;
    Player->statsComponent->RecalculateStats();
    EXPECT_FLOAT_EQ(Health->maxHealth, 200.f);
    EXPECT_FLOAT_EQ(Health->health, HealthWhenDead);
}

TEST_F(PlayerCharacter, MoveInputWalksAlongTheWorldAxesOfTheTopFace)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    const FVector Start = Player->GetActorLocation();
    for (int32 Frame = 0; Frame < 30; ++Frame)
    {
        // The input's Y axis is world +X, and its X axis would be world +Y.
        FInputActionValue North(FVector2D(0.0, 1.0));
        Player->Move(North);
        Engine().StepFrame();
    }
    const FVector Moved = Player->GetActorLocation() - Start;
    // 30 frames are half a second, at most 300 at full speed; the low bound leaves room for
    // acceleration.
    EXPECT_GT(Moved.X, 100.0);
    EXPECT_NEAR(Moved.Y, 0.0, 1e-3);
    EXPECT_NEAR(Moved.Z, 0.0, 1e-3);
}

TEST_F(PlayerCharacter, AimPrefersAStickAboveAQuarterDeflectionElseTheFacing)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    struct FCase
    {
        const char* Name;
        FVector2D Stick;
        FVector Expected;
    };
    // The threshold is strict, so a deflection of exactly 0.25 still yields the facing, which is
    // +X for an unrotated pawn. Stick X maps to world Y and stick Y to world X, and the result has
    // length 1 whatever the deflection: 0.3 to the right gives (0, 1, 0).
    const FCase Cases[] = {
        {"no stick: facing", FVector2D(0.0, 0.0), FVector(1, 0, 0)},
        {"exactly a quarter: facing", FVector2D(0.25, 0.0), FVector(1, 0, 0)},
        {"stick right", FVector2D(0.3, 0.0), FVector(0, 1, 0)},
        {"stick up", FVector2D(0.0, -0.8), FVector(-1, 0, 0)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Player->Aim(FInputActionValue(Case.Stick));
        const FVector Aim = Player->GetAimDirection();
        EXPECT_NEAR(Aim.X, Case.Expected.X, 1e-4);
        EXPECT_NEAR(Aim.Y, Case.Expected.Y, 1e-4);
        EXPECT_EQ(Aim.Z, 0.0);
    }
    Player->StopAim();
    EXPECT_EQ(Player->aimInput, FVector2D::ZeroVector);
}

TEST_F(PlayerCharacter, DashGoesAlongTheMovementElseTheAim)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    // The stick points to world -X, against the facing, so a dash toward -X shows that the aim was
    // used. It stays set for the second half of the test.
    Player->Aim(FInputActionValue(FVector2D(0.0, -1.0)));
    const FVector Start = Player->GetActorLocation();
    Player->Dash();
    ASSERT_TRUE(Player->dashComponent->IsDashing());
    Engine().StepGameTime(0.5);
    EXPECT_LT(Player->GetActorLocation().X - Start.X, -50.0);

    // Input followed by a frame gives the pawn a movement direction before Dash reads it. With the
    // aim still at -X, a dash toward +Y shows that movement takes precedence.
    Player->AddMovementInput(FVector(0, 1, 0), 1.f);
    Engine().StepFrame();
    const FVector Before = Player->GetActorLocation();
    Player->Dash();
    ASSERT_TRUE(Player->dashComponent->IsDashing());
    Engine().StepGameTime(0.3);
    EXPECT_GT(Player->GetActorLocation().Y - Before.Y, 50.0);
}

TEST_F(PlayerCharacter, DeathFreezesThePawn)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Player->healthComponent->Kill();
    EXPECT_EQ(Player->GetCharacterMovement()->MovementMode, MOVE_None);
    const FVector Where = Player->GetActorLocation();
    for (int32 Frame = 0; Frame < 10; ++Frame)
    {
        // Input keeps arriving after death, so the unchanged location shows that the pawn ignores
        // it and not merely that nobody steered.
        Player->AddMovementInput(FVector(1, 0, 0), 1.f);
        Engine().StepFrame();
    }
    EXPECT_EQ(Player->GetActorLocation(), Where);
    EXPECT_FALSE(Player->dashComponent->TryDash(FVector(1, 0, 0)));
    EXPECT_FALSE(Player->weaponComponent->IsComponentTickEnabled());
}

TEST_F(PlayerCharacter, HandsItsHerosStartingWeaponToTheWeaponsInPlaceOfItsOwn)
{
    UWeaponData* Own = NewObject<UWeaponData>(GetWorld());
    UWeaponData* HeroWeapon = NewObject<UWeaponData>(GetWorld());
    UCharacterData* Hero = NewObject<UCharacterData>(GetWorld());
    Hero->startingWeapon = HeroWeapon;
    const FTransform Spawn(FRotator::ZeroRotator, FVector(0, 0, 4200));
    // Deferred, because the hero and the component's own list must be set before FinishSpawning
    // hands out the starting weapons.
    Player = GetWorld()->SpawnActorDeferred<APlayerCharacter>(APlayerCharacter::StaticClass(), Spawn);
    ASSERT_NE(Player, nullptr);
    EXPECT_EQ(Player->weaponComponent->GetFName(), FName(TEXT("Weapons")));
    UseHero(Hero);
    Player->weaponComponent->startingWeapons = {Own};
    Player->FinishSpawning(Spawn);
    // A count of 1 shows that the hero's weapon replaces the list instead of joining it.
    ASSERT_EQ(Player->weaponComponent->GetWeapons().Num(), 1);
    EXPECT_EQ(Player->weaponComponent->GetWeapons()[0].weapon, HeroWeapon);

    // A hero without a starting weapon keeps the component's own list.
    Hero->startingWeapon = nullptr;
    // The game mode set by UseHero still serves the same hero, now without a weapon, so this
    // second pawn needs no further call.
    APlayerCharacter* Second = GetWorld()->SpawnActorDeferred<APlayerCharacter>(APlayerCharacter::StaticClass(), Spawn);
    ASSERT_NE(Second, nullptr);
    Second->weaponComponent->startingWeapons = {Own};
    Second->FinishSpawning(Spawn);
    ASSERT_EQ(Second->weaponComponent->GetWeapons().Num(), 1);
    EXPECT_EQ(Second->weaponComponent->GetWeapons()[0].weapon, Own);
}

TEST_F(PlayerCharacter, PlaysNoHeroOutsideTheRunGameMode)
{
    UCharacterData* Hero = NewObject<UCharacterData>(GetWorld());
    Hero->startingWeapon = NewObject<UWeaponData>(GetWorld());
    const FTransform Spawn(FRotator::ZeroRotator, FVector(0, 0, 4200));
    Player = GetWorld()->SpawnActorDeferred<APlayerCharacter>(APlayerCharacter::StaticClass(), Spawn);
    ASSERT_NE(Player, nullptr);
    // Set on the pawn directly, with no run game mode in the world; the spawn has to clear it
    // again.
    Player->characterData = Hero;
    Player->FinishSpawning(Spawn);
    EXPECT_EQ(Player->GetCharacterData(), nullptr);
    // Holds for an empty list too: whatever the pawn carries here, it must not be the hero's
    // weapon.
    for (const FWeaponSlot& Slot : Player->weaponComponent->GetWeapons())
    {
        EXPECT_NE(Slot.weapon, Hero->startingWeapon);
    }
}
