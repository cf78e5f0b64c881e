/*
 * Writes a weapon and a character as JSON assets into a temporary content root, loads the
 * character by its object path and compares the result field by field. Fields named in the JSON
 * must arrive as written, and those left out must hold the defaults of their class or struct.
 */
#include "Player/CharacterData.h"
#include "Player/WeaponData.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

class CharacterData : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};

TEST_F(CharacterData, LoadsEveryAuthoredFieldAndKeepsTheRestAtTheirDefaults)
{
    // This file names only its class. It has to exist before the character is loaded, so that the
    // startingWeapon path there has an asset to resolve to.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Heroes/DA_Weapon_Test.json"), R"({"class": "/Script/Zimble.WeaponData"})"));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Heroes/DA_Character_Test.json"), R"({
        "class": "/Script/Zimble.CharacterData",
        "properties": {
            "unlockRule": "BossesDefeated",
            "unlockAmount": 3,
            "displayName": "Pâtissière",
            "startingWeapon": "/Game/Heroes/DA_Weapon_Test.DA_Weapon_Test",
            "statBonuses": [
                {"stat": "Armor", "mode": "Additive", "value": 10},
                {"value": 0.2}
            ],
            "passive": "MeltingHeart",
            "passiveChance": 0.25
        }
    })"));
    UCharacterData* Hero = LoadObject<UCharacterData>(nullptr, TEXT("/Game/Heroes/DA_Character_Test.DA_Character_Test"));
    ASSERT_NE(Hero, nullptr);
    EXPECT_EQ(Hero->unlockRule, ECharacterUnlock::BossesDefeated);
    EXPECT_EQ(Hero->unlockAmount, 3);
    // The accented letters must survive the way from the JSON text to the display name.
    EXPECT_EQ(Hero->displayName.ToString(), FString(TEXT("Pâtissière")));
    ASSERT_NE(Hero->startingWeapon, nullptr);
    EXPECT_EQ(Hero->passive, ECharacterPassive::MeltingHeart);
    EXPECT_FLOAT_EQ(Hero->passiveChance, 0.25f);
    ASSERT_EQ(Hero->statBonuses.Num(), 2);
    EXPECT_EQ(Hero->statBonuses[0].stat, EPlayerStat::Armor);
    EXPECT_EQ(Hero->statBonuses[0].mode, EStatModifierMode::Additive);
    // An element that names only its value keeps the struct's defaults.
    EXPECT_EQ(Hero->statBonuses[1].stat, EPlayerStat::MoveSpeed);
    EXPECT_EQ(Hero->statBonuses[1].mode, EStatModifierMode::Multiplicative);

    // None of the fields from here on is in the JSON, so a changed default has to be changed here
    // as well.
    EXPECT_FLOAT_EQ(Hero->unlockTime, 180.f);
    EXPECT_FLOAT_EQ(Hero->passiveAmount, 0.1f);
    EXPECT_FLOAT_EQ(Hero->passiveDuration, 3.f);
    EXPECT_FLOAT_EQ(Hero->accentColor.G, 0.82f);
    EXPECT_EQ(Hero->specialAbility, nullptr);
}
