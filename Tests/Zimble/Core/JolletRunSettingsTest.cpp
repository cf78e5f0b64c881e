/*
 * Checks the rules that turn the saved profile into a run: difficulty and candles, which heroes
 * and weapons are unlocked, which hero is played, and which unlocks earn a badge. The tests write
 * feats and choices into the profile and then ask the run settings object, which reads the profile
 * anew at each question. Some replace the shipped roster with heroes made on the spot, so that
 * order and names can be chosen freely. Where saving matters, a test restarts the profile and
 * looks at what comes back from the file.
 */
#include "RunSettingsTestFixture.h"

#include "Player/WeaponData.h"

using RunSettings = RunSettingsTest;

TEST_F(RunSettings, DifficultyRowsScaleWithTheCandlesThatCount)
{
    struct FCase
    {
        ERunDifficulty Difficulty;
        int32 Candles;
        float Health, Damage, SpawnRate, Coins;
    };
    // Each candle adds a share of the difficulty's base value: 8% health, 6% damage, 5% spawn rate
    // and 5% coins. Spicy with three candles thus gives 1.35 x 1.24 = 1.674 health and 1.4 x 1.18
    // = 1.652 damage. A negative number of candles counts as none, so Calm keeps its base row.
    const FCase Cases[] = {
        {ERunDifficulty::Spicy, 3, 1.674f, 1.652f, 1.4375f, 1.495f},
        {ERunDifficulty::Spicy, 0, 1.35f, 1.4f, 1.25f, 1.3f},
        // Twelve count as the most, ten.
        {ERunDifficulty::Normal, 12, 1.8f, 1.6f, 1.5f, 1.5f},
        {ERunDifficulty::Calm, -4, 0.7f, 0.6f, 0.8f, 0.8f},
        // Any other value is Normal.
        {ERunDifficulty(7), 1, 1.08f, 1.06f, 1.05f, 1.05f},
    };
    for (const FCase& Case : Cases)
    {
        const FRunDifficultyModifiers Row = UJolletRunSettings::Get()->GetModifiers(Case.Difficulty, Case.Candles);
        SCOPED_TRACE(testing::Message() << int(Case.Difficulty) << " with " << Case.Candles << " candles");
        EXPECT_NEAR(Row.health, Case.Health, 1e-5f);
        EXPECT_NEAR(Row.damage, Case.Damage, 1e-5f);
        EXPECT_NEAR(Row.spawnRate, Case.SpawnRate, 1e-5f);
        EXPECT_NEAR(Row.coins, Case.Coins, 1e-5f);
    }
}

TEST_F(RunSettings, TheRunPlaysTheSelectedCandlesOnlyAsFarAsTheyAreUnlocked)
{
    Profile()->selectedDifficulty = 2;
    // Seven are chosen but three unlocked, so the run plays three. Difficulty 2 is Spicy, which
    // explains the same 1.674 health as in the table above.
    Profile()->selectedCandles = 7;
    Profile()->unlockedCandles = 3;
    EXPECT_EQ(UJolletRunSettings::GetSelectedCandles(), 3);
    EXPECT_NEAR(UJolletRunSettings::Get()->GetRunModifiers().health, 1.674f, 1e-5f);

    // Now the unlocked number is no limit any more, and the highest count of ten takes over: 12
    // becomes 10. At the other end -1 becomes 0.
    Profile()->unlockedCandles = 20;
    Profile()->selectedCandles = 12;
    EXPECT_EQ(UJolletRunSettings::GetSelectedCandles(), 10);
    Profile()->selectedCandles = -1;
    EXPECT_EQ(UJolletRunSettings::GetSelectedCandles(), 0);
}

TEST_F(RunSettings, EachUnlockRuleReadsItsFeatFromTheProfile)
{
    struct FCase
    {
        const TCHAR* Hero;
        TFunction<void()> EarnIt;
    };
    // Each function earns just the one feat its hero waits for. It asks for the profile when it is
    // called, so it writes to the one that the restart in the loop has made current.
    const FCase Cases[] = {
        {TEXT("Vimmi"), [] { Profile()->bossesDefeated = 3; }},
        {TEXT("Tolbo"), [] { Profile()->bSpicyVictory = true; }},
        {TEXT("Selka"), [] { Profile()->padlockUnlocks.Add(TEXT("DA_Character_Selka")); }},
        {TEXT("Dunmor"), [] { Profile()->bPacifistDone = true; }},
        {TEXT("GiantCake"), [] { Profile()->bestCandleVictory = 1; }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(ZE::ToUtf8(Case.Hero));
        // The feat of the case before was never saved, so the restart drops it and the hero starts
        // out locked.
        Restart();
        const UCharacterData* Hero = Shipped(Case.Hero);
        ASSERT_NE(Hero, nullptr);
        EXPECT_FALSE(IsCharacterUnlocked(Hero));
        Case.EarnIt();
        EXPECT_TRUE(IsCharacterUnlocked(Hero));
    }
    // Tavio has no rule and is open from the start, while a null hero counts as locked.
    EXPECT_TRUE(IsCharacterUnlocked(Shipped(TEXT("Tavio"))));
    EXPECT_FALSE(IsCharacterUnlocked(nullptr));

    Restart();
    // With this flag set no feat is looked at, so the fresh profile above opens the whole roster.
    Profile()->bEverythingUnlocked = true;
    for (const UCharacterData* Hero : UJolletRunSettings::Get()->LoadCharacters())
    {
        EXPECT_TRUE(IsCharacterUnlocked(Hero)) << ZE::ToUtf8(Hero->GetName());
    }
}

TEST_F(RunSettings, ProgressTextsAndBadgeKeys)
{
    const UCharacterData* Vimmi = Shipped(TEXT("Vimmi"));
    Profile()->bossesDefeated = 2;
    EXPECT_EQ(GetUnlockProgressText(Vimmi).ToString(), TEXT("2 / 3"));
    // The count is held at the goal, so five bosses out of three read as 3 / 3 and not 5 / 3.
    Profile()->bossesDefeated = 5;
    EXPECT_EQ(GetUnlockProgressText(Vimmi).ToString(), TEXT("3 / 3"));
    EXPECT_EQ(GetUnlockProgressText(Shipped(TEXT("GiantCake"))).ToString(), TEXT("0 / 1"));
    // Tolbo waits for a yes-or-no feat, which has no steps to count, so the text is empty.
    EXPECT_TRUE(GetUnlockProgressText(Shipped(TEXT("Tolbo"))).IsEmpty());
    EXPECT_TRUE(GetUnlockProgressText(nullptr).IsEmpty());

    // The key is built from the asset name behind a fixed prefix, the form in which badges are
    // stored in the profile.
    EXPECT_EQ(GetCharacterKey(Shipped(TEXT("Selka"))), FName(TEXT("Character.DA_Character_Selka")));
    EXPECT_TRUE(GetCharacterKey(nullptr).IsNone());
}

TEST_F(RunSettings, TheRosterLoadsInOrderLeavingOutWhatIsNoHero)
{
    // This local list hides the helper function of the same name for the rest of the test.
    const TArray<UCharacterData*> Shipped = UJolletRunSettings::Get()->LoadCharacters();
    ASSERT_EQ(Shipped.Num(), 7);
    EXPECT_EQ(Shipped[0]->GetName(), TEXT("DA_Character_Tavio"));
    EXPECT_EQ(Shipped[6]->GetName(), TEXT("DA_Character_GiantCake"));

    UCharacterData* Tavio = Shipped[0];
    // Three of the four entries have to drop out without a gap in the result: an empty pointer, a
    // path with no asset behind it, and an asset of another class. Only the first shipped hero is
    // left, so the list has one element and no nulls.
    Settings()->characters = {
        TSoftObjectPtr<UCharacterData>(),
        TSoftObjectPtr<UCharacterData>(FSoftObjectPath(TEXT("/Game/Nowhere/DA_Character_Ghost.DA_Character_Ghost"))),
        // A weapon, not a hero.
        TSoftObjectPtr<UCharacterData>(
            FSoftObjectPath(TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_Fireball.DA_Weapon_Fireball"))),
        ShippedRoster[0],
    };
    const TArray<UCharacterData*> Loaded = UJolletRunSettings::Get()->LoadCharacters();
    ASSERT_EQ(Loaded.Num(), 1);
    EXPECT_EQ(Loaded[0], Tavio);
}

TEST_F(RunSettings, TheSelectionNamesAnUnlockedHeroOrFallsBackToTheFirst)
{
    // Selka and the giant cake are unlocked first, as a match with a locked hero would fall back
    // to Tavio and look like no match at all.
    Profile()->padlockUnlocks.Add(TEXT("DA_Character_Selka"));
    const UCharacterData* Selka = Shipped(TEXT("Selka"));
    const UCharacterData* Tavio = Shipped(TEXT("Tavio"));
    const UCharacterData* GiantCake = Shipped(TEXT("GiantCake"));
    Profile()->bestCandleVictory = 1;
    struct FCase
    {
        const TCHAR* Selection;
        const UCharacterData* Expected;
    };
    // A hero can be named by the short name, the full asset name or the display name, in any mix
    // of upper and lower case. A name that matches nobody gives the first hero of the roster.
    const FCase Cases[] = {
        {TEXT("Selka"), Selka},
        {TEXT("selka"), Selka},
        {TEXT("da_character_SELKA"), Selka},
        // The display name.
        {TEXT("gâteau Géant"), GiantCake},
        {TEXT("Nobody"), Tavio},
        {TEXT(""), Tavio},
    };
    for (const FCase& Case : Cases)
    {
        Profile()->selectedCharacter = FName(Case.Selection);
        EXPECT_EQ(UJolletRunSettings::Get()->ResolveSelectedCharacter(), Case.Expected) << ZE::ToUtf8(Case.Selection);
    }

    // The name still matches, but the hero is locked again, so the choice falls back to the first
    // hero.
    Profile()->padlockUnlocks.Reset();
    Profile()->selectedCharacter = TEXT("Selka");
    EXPECT_EQ(UJolletRunSettings::Get()->ResolveSelectedCharacter(), Tavio) << "a locked hero";
}

TEST_F(RunSettings, ALockedMatchEndsTheSearchEvenBeforeAnUnlockedOne)
{
    // The name twin fits two heroes: the second by its asset name, which is locked, and the third
    // by its display name, which is open. The search stops at the second and falls back to the
    // first hero, and does not go on to the third.
    UCharacterData* First = MakeHero(TEXT("First"));
    UCharacterData* Locked = MakeHero(TEXT("Twin"), ECharacterUnlock::SpicyVictory);
    UCharacterData* SameName = MakeHero(TEXT("Other"));
    SameName->displayName = FText::FromString(TEXT("Twin"));
    UseRoster({First, Locked, SameName});
    Profile()->selectedCharacter = TEXT("twin");
    EXPECT_EQ(UJolletRunSettings::Get()->ResolveSelectedCharacter(), First);

    // An empty roster has no first hero to fall back to, so callers have to expect null.
    UseRoster({});
    EXPECT_EQ(UJolletRunSettings::Get()->ResolveSelectedCharacter(), nullptr);
}

TEST_F(RunSettings, WeaponsWaitForTheirBossesAndForTheirLockedHero)
{
    // Four weapons cover the rules: one without conditions, one waiting for three bosses, and the
    // starting weapons of an open and of a locked hero. The last one becomes available together
    // with its hero, at five bosses.
    UWeaponData* Plain = NewObject<UWeaponData>();
    UWeaponData* Late = NewObject<UWeaponData>();
    Late->unlockBosses = 3;
    UWeaponData* Signature = NewObject<UWeaponData>();
    UWeaponData* FreeSignature = NewObject<UWeaponData>();
    UCharacterData* Free = MakeHero(TEXT("Free"));
    Free->startingWeapon = FreeSignature;
    UCharacterData* Locked = MakeHero(TEXT("Locked"), ECharacterUnlock::BossesDefeated, 5);
    Locked->startingWeapon = Signature;
    UseRoster({Free, Locked});

    const UJolletRunSettings* Run = UJolletRunSettings::Get();
    EXPECT_FALSE(Run->IsWeaponAvailable(nullptr));
    EXPECT_TRUE(Run->IsWeaponAvailable(Plain));
    EXPECT_TRUE(Run->IsWeaponAvailable(FreeSignature));
    // Going through 2, 3 and 5 bosses shows that the two rules are separate: at 3 the late weapon
    // opens while the locked hero's weapon still waits for 5.
    Profile()->bossesDefeated = 2;
    EXPECT_FALSE(Run->IsWeaponAvailable(Late));
    EXPECT_FALSE(Run->IsWeaponAvailable(Signature));
    Profile()->bossesDefeated = 3;
    EXPECT_TRUE(Run->IsWeaponAvailable(Late));
    EXPECT_FALSE(Run->IsWeaponAvailable(Signature));
    Profile()->bossesDefeated = 5;
    EXPECT_TRUE(Run->IsWeaponAvailable(Signature));

    // The count goes back to zero so that only the flag can be what opens both weapons.
    Profile()->bossesDefeated = 0;
    Profile()->bEverythingUnlocked = true;
    EXPECT_TRUE(Run->IsWeaponAvailable(Late));
    EXPECT_TRUE(Run->IsWeaponAvailable(Signature));
}

TEST_F(RunSettings, UnlockBadgesAreEarnedOnceAndFreeHeroesAreOnlyRecorded)
{
    Profile()->bossesDefeated = 3;
    EXPECT_TRUE(UJolletRunSettings::Get()->RefreshUnlockBadges());
    // The known list takes in the two free heroes as well, in roster order, but only Vimmi was
    // earned and gets a badge. A new player is thus not told about heroes that were there from the
    // start.
    const TArray<FName> Known = {TEXT("DA_Character_Tavio"), TEXT("DA_Character_Rensi"), TEXT("DA_Character_Vimmi")};
    EXPECT_EQ(Profile()->knownUnlocks, Known);
    EXPECT_EQ(Profile()->newBadges, TArray<FName>{TEXT("Character.DA_Character_Vimmi")});

    EXPECT_FALSE(UJolletRunSettings::Get()->RefreshUnlockBadges()) << "nothing new";
    EXPECT_EQ(Profile()->knownUnlocks, Known);

    // A cleared badge never comes back, and the change was saved.
    UJolletUserSettings::ClearNewBadge(TEXT("Character.DA_Character_Vimmi"));
    // Vimmi is still in the known list, and that list, not the badges, decides what counts as new.
    EXPECT_FALSE(UJolletRunSettings::Get()->RefreshUnlockBadges());
    EXPECT_TRUE(Restart()->newBadges.IsEmpty());
    EXPECT_EQ(Profile()->knownUnlocks, Known);
}

TEST_F(RunSettings, UnlockEverythingOpensEveryHeroAndTheCandles)
{
    // Fewer than the ten there are, so opening the rest is news and earns the candle badge.
    Profile()->unlockedCandles = 4;
    EXPECT_TRUE(UJolletRunSettings::Get()->UnlockEverything());
    UJolletUserSettings* Saved = Restart();
    EXPECT_TRUE(Saved->bEverythingUnlocked);
    EXPECT_EQ(Saved->unlockedCandles, 10);
    // Two free heroes and five with a rule make the seven of the roster.
    EXPECT_EQ(Saved->knownUnlocks.Num(), 7);
    // Five heroes with a rule, and the candles.
    EXPECT_EQ(Saved->newBadges.Num(), 6);
    EXPECT_TRUE(Saved->newBadges.Contains(FName(TEXT("Candles"))));

    // All candles already open: no candle badge again.
    Saved->newBadges.Reset();
    // The emptied list is saved before the second call, so a badge given again would show up after
    // the restart.
    Saved->SaveSettings();
    EXPECT_FALSE(UJolletRunSettings::Get()->UnlockEverything());
    EXPECT_TRUE(Restart()->newBadges.IsEmpty());
}

TEST_F(RunSettings, TheProjectConfigCanRetuneTheRun)
{
    // The ClearArray line empties the shipped roster before the next line adds Rensi. Without it
    // Rensi would be added to the shipped heroes and the roster would not shrink to one.
    const std::string Section = "[/Script/Zimble.JolletRunSettings]\n"
                                "maxCandles=4\n"
                                "spicy=(health=2.0,damage=2.0,spawnRate=2.0,coins=2.0)\n"
                                "!characters=ClearArray\n"
                                "+characters=/Game/00-Zimble/02-Blueprints/Characters/Players/Data/DA_Character_Rensi.DA_Character_Rensi\n";
    std::filesystem::create_directories(ConfigDir);
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(ZE::FromUtf8(ConfigDir + "/Game.ini"), Section));
    // The settings as the next start of the program reads them.
    DropRunSettings();
    // The file was written behind the back of the config cache, so both the settings object and
    // the cache have to go before the new values can be read.
    GConfig->ZE_Reset();
    const UJolletRunSettings* Run = UJolletRunSettings::Get();
    EXPECT_EQ(Run->maxCandles, 4);
    // Asked with zero candles, so the row comes back exactly as the file gives it.
    EXPECT_FLOAT_EQ(Run->GetModifiers(ERunDifficulty::Spicy, 0).health, 2.f);
    ASSERT_EQ(Run->LoadCharacters().Num(), 1);
    // Nobody is selected in the profile, so this is the fallback to the first hero, now Rensi.
    EXPECT_EQ(Run->ResolveSelectedCharacter()->GetName(), TEXT("DA_Character_Rensi"));
}
