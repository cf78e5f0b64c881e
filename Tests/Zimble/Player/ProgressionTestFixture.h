// The level-ups' world: the hero's world with the hero standing on the top face, its
// progression component emptied of pools and weapons, and helpers that make weapons and stat
// cards on the spot and open an offer.
#pragma once

#include "Player/ProgressionComponent.h"
#include "Player/StatUpgradeData.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "PlayerTestFixture.h"

class FProgressionTest : public FPlayerTest
{
protected:
    void SetUp() override;

    // A weapon with that many level rows, described "Row 0", "Row 1", ...
    UWeaponData* MakeWeapon(int32 Rows, const TCHAR* Name = TEXT("Arme")) const;
    UStatUpgradeData* MakeCard(EPlayerStat Stat, EStatModifierMode Mode = EStatModifierMode::Multiplicative, float Value = 0.1f,
                               int32 MaxStacks = 5) const;
    // Exactly enough experience for one more level, which opens an offer.
    void GainLevel();
    // The kinds of the cards on offer, in order.
    TArray<EUpgradeChoiceType> OfferTypes() const;

    UProgressionComponent* Progression = nullptr;
    UWeaponComponent* Weapons = nullptr;
    UPlayerStatsComponent* Stats = nullptr;
};
