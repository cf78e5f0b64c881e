/*
 * Checks the player's saved profile: its defaults, how it is written to and read from
 * GameUserSettings.ini, and how it copes with a file that was edited by hand or damaged. A test
 * changes the one shared settings object or writes the file itself, then calls Restart to get the
 * profile as the next start of the program would read it. The fields keep the raw values from the
 * file, while the getters bring them into range, so many tests look at both. Other tests pin down
 * which calls save by themselves and which leave that to the caller.
 */
#include "Zimble/Core/ProfileTest.h"

#include "Core/Logging.h"

namespace
{
using JolletUserSettings = ProfileTest;

// A value other than the default in every field.
void FillEveryField(UJolletUserSettings& S)
{
    // Switches that start on are turned off here and the others on, because a field left at its
    // default would pass the round trip even if it was never saved. A new setting needs a line
    // here and a matching one in ExpectEveryFieldFilled.
    S.hudScale = 1.15f;
    S.safeZone = 0.075f;
    S.bCalmHud = false;
    S.bDamageNumbers = false;
    S.bHitDirection = false;
    S.bDashAtFeet = false;
    S.screenShake = 3;
    S.rumble = 0;
    S.bReduceFlashes = true;
    S.bHighReadability = true;
    S.bSoundCues = true;
    S.bWideView = true;
    S.bTvMode = true;
    S.bMotionBlur = true;
    S.masterVolume = 6;
    S.musicVolume = 2;
    S.effectsVolume = 9;
    S.interfaceVolume = 1;
    // Two entries here and one for the gamepad, so that mixing up the two maps would show in their
    // sizes.
    S.keyboardBindings = {{FName("MoveUp"), FKey("Z")}, {FName("Dash"), FKey("LeftShift")}};
    S.gamepadBindings = {{FName("Special"), FKey("Gamepad_FaceButton_Top")}};
    S.selectedCharacter = FName("DA_Character_Chef");
    S.selectedDifficulty = 2;
    S.selectedCandles = 3;
    S.unlockedCandles = 4;
    S.bossesDefeated = 17;
    S.bSpicyVictory = true;
    S.bestCandleVictory = 2;
    S.bPartyMode = true;
    S.partySpeed = 75;
    S.bShuffledCube = false;
    // This and the best run time are fractions that a float holds exactly, so the text form in the
    // file must not lose anything.
    S.afterPartyBestTime = 312.5f;
    S.afterPartyBestCandles = 5;
    S.bPacifistDone = true;
    S.runsPlayed = 42;
    S.victories = 6;
    S.lifetimeKills = 98765;
    S.bGraphicsDetected = true;
    S.bTutorial = false;
    S.tutorialSeen = {FName("Move"), FName("Dash")};
    S.bestRunTime = 1234.25f;
    S.bestRunKills = 4321;
    S.achievements = {FName("FirstBlood"), FName("Pacifist")};
    S.padlockUnlocks = {FName("DA_Character_Mime")};
    S.bEverythingUnlocked = true;
    S.knownUnlocks = {FName("DA_Character_Chef"), FName("DA_Character_Mime")};
    // A badge may be listed twice; both copies must survive.
    S.newBadges = {FName("Candles"), FName("Character.DA_Character_Mime"), FName("Candles")};
}

// The counterpart of FillEveryField, with the same values. It compares the fields directly and not
// through the getters, since those could hide a wrong value by bringing it into range.
void ExpectEveryFieldFilled(const UJolletUserSettings& S)
{
    EXPECT_FLOAT_EQ(S.hudScale, 1.15f);
    EXPECT_FLOAT_EQ(S.safeZone, 0.075f);
    EXPECT_FALSE(S.bCalmHud);
    EXPECT_FALSE(S.bDamageNumbers);
    EXPECT_FALSE(S.bHitDirection);
    EXPECT_FALSE(S.bDashAtFeet);
    EXPECT_EQ(S.screenShake, 3);
    EXPECT_EQ(S.rumble, 0);
    EXPECT_TRUE(S.bReduceFlashes);
    EXPECT_TRUE(S.bHighReadability);
    EXPECT_TRUE(S.bSoundCues);
    EXPECT_TRUE(S.bWideView);
    EXPECT_TRUE(S.bTvMode);
    EXPECT_TRUE(S.bMotionBlur);
    EXPECT_EQ(S.masterVolume, 6);
    EXPECT_EQ(S.musicVolume, 2);
    EXPECT_EQ(S.effectsVolume, 9);
    EXPECT_EQ(S.interfaceVolume, 1);
    // The size is checked first because FindRef answers a missing key with a default value and
    // would not notice an extra entry.
    ASSERT_EQ(S.keyboardBindings.Num(), 2);
    EXPECT_EQ(S.keyboardBindings.FindRef(FName("MoveUp")), FKey("Z"));
    EXPECT_EQ(S.keyboardBindings.FindRef(FName("Dash")), FKey("LeftShift"));
    ASSERT_EQ(S.gamepadBindings.Num(), 1);
    EXPECT_EQ(S.gamepadBindings.FindRef(FName("Special")), FKey("Gamepad_FaceButton_Top"));
    EXPECT_EQ(S.selectedCharacter, FName("DA_Character_Chef"));
    EXPECT_EQ(S.selectedDifficulty, 2);
    EXPECT_EQ(S.selectedCandles, 3);
    EXPECT_EQ(S.unlockedCandles, 4);
    EXPECT_EQ(S.bossesDefeated, 17);
    EXPECT_TRUE(S.bSpicyVictory);
    EXPECT_EQ(S.bestCandleVictory, 2);
    EXPECT_TRUE(S.bPartyMode);
    EXPECT_EQ(S.partySpeed, 75);
    EXPECT_FALSE(S.bShuffledCube);
    EXPECT_FLOAT_EQ(S.afterPartyBestTime, 312.5f);
    EXPECT_EQ(S.afterPartyBestCandles, 5);
    EXPECT_TRUE(S.bPacifistDone);
    EXPECT_EQ(S.runsPlayed, 42);
    EXPECT_EQ(S.victories, 6);
    EXPECT_EQ(S.lifetimeKills, 98765);
    EXPECT_TRUE(S.bGraphicsDetected);
    EXPECT_FALSE(S.bTutorial);
    // Lists have to come back in the same order as well, since arrays are compared element by
    // element.
    EXPECT_EQ(S.tutorialSeen, (TArray<FName>{FName("Move"), FName("Dash")}));
    EXPECT_FLOAT_EQ(S.bestRunTime, 1234.25f);
    EXPECT_EQ(S.bestRunKills, 4321);
    EXPECT_EQ(S.achievements, (TArray<FName>{FName("FirstBlood"), FName("Pacifist")}));
    EXPECT_EQ(S.padlockUnlocks, (TArray<FName>{FName("DA_Character_Mime")}));
    EXPECT_TRUE(S.bEverythingUnlocked);
    EXPECT_EQ(S.knownUnlocks, (TArray<FName>{FName("DA_Character_Chef"), FName("DA_Character_Mime")}));
    EXPECT_EQ(S.newBadges, (TArray<FName>{FName("Candles"), FName("Character.DA_Character_Mime"), FName("Candles")}));
}
} // namespace

TEST_F(JolletUserSettings, AFreshProfileHasTheDefaultsOfANewPlayer)
{
    const UJolletUserSettings* S = UJolletUserSettings::Get();
    ASSERT_NE(S, nullptr);
    // There is a single profile object, the class default object, so a change made through one
    // pointer is seen by everyone who calls Get.
    EXPECT_EQ(S, UJolletUserSettings::Get());
    EXPECT_TRUE(S->HasAnyFlags(RF_ClassDefaultObject));

    // Put into one list so that a failure shows the four volumes together: master, music, effects
    // and interface.
    EXPECT_EQ((std::vector<int32>{S->masterVolume, S->musicVolume, S->effectsVolume, S->interfaceVolume}),
              (std::vector<int32>{10, 7, 8, 8}));
    EXPECT_TRUE(S->bCalmHud && S->bDamageNumbers && S->bHitDirection && S->bDashAtFeet && S->bTutorial && S->bShuffledCube);
    EXPECT_FALSE(S->bReduceFlashes || S->bHighReadability || S->bSoundCues || S->bWideView || S->bTvMode || S->bMotionBlur ||
                 S->bPartyMode || S->bEverythingUnlocked || S->bGraphicsDetected);
    EXPECT_EQ(S->GetScreenShake(), 10);
    EXPECT_EQ(S->GetRumble(), 7);
    EXPECT_EQ(S->GetHudScale(), 1.0f);
    EXPECT_EQ(S->GetSafeZone(), 0.0f);
    EXPECT_EQ(UJolletUserSettings::GetSelectedDifficulty(), 1);
    EXPECT_EQ(S->selectedCandles, 0);
    EXPECT_EQ(S->unlockedCandles, 0);
    // The stored speed is 85, but it has no effect while party mode is off, so the getter answers
    // 1.0.
    EXPECT_EQ(S->partySpeed, 85);
    EXPECT_EQ(S->GetPartySpeed(), 1.0f);
    // Shuffling waits for the first victory.
    EXPECT_FALSE(S->IsCubeShuffled());
    EXPECT_TRUE(S->selectedCharacter.IsNone());
    EXPECT_FALSE(UJolletUserSettings::HasAnyNewBadge());
}

TEST_F(JolletUserSettings, EveryFieldRoundTripsThroughTheConfigFile)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    FillEveryField(*S);
    S->SaveSettings();
    // The whole folder is compared, which also shows that saving leaves no temporary file behind.
    EXPECT_EQ(ConfigListing(), (std::vector<std::string>{"GameUserSettings.ini"}));
    EXPECT_NE(ReadFile(UserFile).find(ProfileSectionHeader), std::string::npos);

    // The pointer from before the restart is not used again; the reopened profile takes its place.
    UJolletUserSettings* Reopened = Restart();
    ExpectEveryFieldFilled(*Reopened);

    // An emptied list or map stays empty rather than falling back to anything.
    Reopened->tutorialSeen.Empty();
    Reopened->keyboardBindings.Empty();
    Reopened->SaveSettings();
    Reopened = Restart();
    EXPECT_TRUE(Reopened->tutorialSeen.IsEmpty());
    EXPECT_TRUE(Reopened->keyboardBindings.IsEmpty());
    // The gamepad map was not emptied and keeps its one entry, so clearing one map does not touch
    // the other.
    EXPECT_EQ(Reopened->gamepadBindings.Num(), 1);
}

TEST_F(JolletUserSettings, AHandEditedFileLoadsWhatItCanAndReadersClamp)
{
    // Mixes values out of range, a word where a number belongs, a key that no field has, a line
    // without an equals sign, a binding to an unknown key and a section that belongs to someone
    // else. Good lines stand between and after the bad ones, to show that reading goes on.
    const std::string Edited = ProfileSectionHeader + "hudScale=2.0\n"
                                                      "safeZone=-0.2\n"
                                                      "screenShake=50\n"
                                                      "rumble=-3\n"
                                                      "bPartyMode=True\n"
                                                      "partySpeed=40\n"
                                                      "selectedDifficulty=7\n"
                                                      "masterVolume=15\n"
                                                      "musicVolume=-2\n"
                                                      "colourBlindMode=True\n"
                                                      "victories=beaucoup\n"
                                                      "this line means nothing\n"
                                                      "bestRunKills=321\n"
                                                      "unlockedCandles=3\n"
                                                      "+achievements=FirstBlood\n"
                                                      "+newBadges=Candles\n"
                                                      "!keyboardBindings=ClearArray\n"
                                                      "+keyboardBindings=(Dash,LeftShift)\n"
                                                      "+keyboardBindings=(MoveUp,NoSuchKey)\n"
                                                      "[/Script/Zimble.SomethingElse]\n"
                                                      "kept=1\n";
    WriteUserFile(Edited);
    // Opened before the restart, because the warnings are written while the file is being read.
    ZE::FLogCapture Log(true);
    UJolletUserSettings* S = Restart();

    struct FCase
    {
        const char* Name;
        float Actual;
        float Expected;
    };
    // The getters hold each value at its nearest limit: HUD scale 2.0 becomes 1.3, a shake of 50
    // becomes 10, difficulty 7 becomes 2. Party speed 40 is raised to 70 percent. A master volume
    // of 15 counts as 10 and so gives full volume.
    const FCase Cases[] = {
        {"hud scale 2.0", S->GetHudScale(), 1.3f},
        {"safe zone -0.2", S->GetSafeZone(), 0.0f},
        {"screen shake 50", float(S->GetScreenShake()), 10.0f},
        {"rumble -3", float(S->GetRumble()), 0.0f},
        {"party speed 40", S->GetPartySpeed(), 0.7f},
        {"difficulty 7", float(UJolletUserSettings::GetSelectedDifficulty()), 2.0f},
        {"master 15", S->GetVolume(EZMSoundCategory::Auto), 1.0f},
        {"music -2", S->GetVolume(EZMSoundCategory::Music), 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(Case.Actual, Case.Expected) << Case.Name;
    }
    // The bad value keeps its default; everything readable is in.
    EXPECT_EQ(S->victories, 0);
    EXPECT_EQ(S->bestRunKills, 321);
    EXPECT_EQ(S->unlockedCandles, 3);
    EXPECT_TRUE(UJolletUserSettings::HasAchievement(FName("FirstBlood")));
    EXPECT_FALSE(UJolletUserSettings::HasAchievement(FName("Pacifist")));
    EXPECT_TRUE(UJolletUserSettings::HasNewBadge(FName("Candles")));
    // Two bindings were listed. The one with the unknown key is dropped by itself and the other
    // one stays.
    EXPECT_EQ(S->keyboardBindings.Num(), 1);
    EXPECT_EQ(S->keyboardBindings.FindRef(FName("Dash")), FKey("LeftShift"));
    EXPECT_GE(Log.Count(ELogVerbosity::Warning), 1);

    // Reading never rewrote the file; a save keeps the edited values as they were written.
    EXPECT_EQ(ReadFile(UserFile), Edited);
    // The badge is there, so clearing it also saves the profile, which is what rewrites the file.
    UJolletUserSettings::ClearNewBadge(FName("Candles"));
    S = Restart();
    // The field still holds 2.0 although the getter answers 1.3: range limits are applied on
    // reading a value and are not written back.
    EXPECT_FLOAT_EQ(S->hudScale, 2.0f);
    EXPECT_EQ(S->screenShake, 50);
    EXPECT_EQ(S->rumble, -3);
    EXPECT_EQ(S->bestRunKills, 321);
    EXPECT_EQ(S->unlockedCandles, 3);
    EXPECT_TRUE(UJolletUserSettings::HasAchievement(FName("FirstBlood")));
    EXPECT_FALSE(UJolletUserSettings::HasAnyNewBadge());
    // The other section is not part of the profile, but a save has to carry it over.
    EXPECT_NE(ReadFile(UserFile).find("[/Script/Zimble.SomethingElse]\nkept=1"), std::string::npos);
}

TEST_F(JolletUserSettings, AnUnreadableFileIsKeptAsideAndNeverOverwritten)
{
    // The zero byte is added as its own string because a zero inside a literal would end the text
    // there when it is converted.
    const std::string Garbage = ProfileSectionHeader + "victories=\xFF\xFE" + std::string(1, '\0') + "\nbestRunKills=900\n";
    WriteUserFile(Garbage);
    ZE::FLogCapture Log(true);
    UJolletUserSettings* S = Restart();
    EXPECT_EQ(S->victories, 0);
    // The line with 900 is readable in itself, but nothing is taken from a file in this state, so
    // the field keeps its default.
    EXPECT_EQ(S->bestRunKills, 0);
    // The file has been renamed and not copied, so the usual name is free for a new profile.
    EXPECT_EQ(ConfigListing(), (std::vector<std::string>{"GameUserSettings.ini.corrupt.1"}));

    // The profile goes on saving beside the kept file, which stays as it was.
    UJolletUserSettings::ResetBindings();
    EXPECT_EQ(ConfigListing(), (std::vector<std::string>{"GameUserSettings.ini", "GameUserSettings.ini.corrupt.1"}));
    // Compared byte for byte, since the kept file is the player's last copy of the old data.
    EXPECT_EQ(ReadFile(ConfigDir + "/GameUserSettings.ini.corrupt.1"), Garbage);
}

TEST_F(JolletUserSettings, ALatin1ByteCostsOnlyItsLineAndTheOriginalIsKeptBeforeTheNextSave)
{
    // The hex escape ends at E9 because the g after it is not a hex digit. This one byte is not
    // valid UTF-8, but it stands in a comment line, with good lines before and after it.
    const std::string Edited = ProfileSectionHeader + "victories=6\n"
                                                      "bestRunKills=4321\n"
                                                      "; mes r\xE9glages\n"
                                                      "+achievements=FirstBlood\n"
                                                      "+knownUnlocks=DA_Character_Mime\n"
                                                      "unlockedCandles=4\n"
                                                      "masterVolume=6\n"
                                                      "musicVolume=2\n";
    WriteUserFile(Edited);
    ZE::FLogCapture Log(true);
    UJolletUserSettings* S = Restart();
    EXPECT_EQ(S->victories, 6);
    EXPECT_EQ(S->bestRunKills, 4321);
    EXPECT_TRUE(UJolletUserSettings::HasAchievement(FName("FirstBlood")));
    EXPECT_EQ(S->knownUnlocks, (TArray<FName>{FName("DA_Character_Mime")}));
    EXPECT_EQ(S->unlockedCandles, 4);
    EXPECT_EQ(S->masterVolume, 6);
    EXPECT_EQ(S->musicVolume, 2);
    EXPECT_TRUE(Log.Contains(TEXT("GameUserSettings.ini:4:")));
    // Reading alone makes no copy. The file is still whole at this point, and a copy is needed
    // only when a save is about to replace it.
    EXPECT_EQ(ConfigListing(), (std::vector<std::string>{"GameUserSettings.ini"}));

    UJolletUserSettings::ResetBindings();
    EXPECT_EQ(ConfigListing(), (std::vector<std::string>{"GameUserSettings.ini", "GameUserSettings.ini.corrupt.1"}));
    // The copy holds the text as it was before the save, with the odd byte still in it.
    EXPECT_EQ(ReadFile(ConfigDir + "/GameUserSettings.ini.corrupt.1"), Edited);
    S = Restart();
    EXPECT_EQ(S->victories, 6);
    EXPECT_EQ(S->musicVolume, 2);
    EXPECT_TRUE(UJolletUserSettings::HasAchievement(FName("FirstBlood")));
}

TEST_F(JolletUserSettings, ClearNewBadgeRemovesEveryCopyAndSavesOnlyWhenOneWasThere)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    // Candles is listed twice, so removing just the first match would leave one behind.
    S->newBadges = {FName("Candles"), FName("Character.DA_Character_Chef"), FName("Candles")};

    // This badge is not in the list, so nothing changes and nothing is written: the config folder
    // stays empty.
    UJolletUserSettings::ClearNewBadge(FName("Character.DA_Character_Mime"));
    EXPECT_TRUE(ConfigListing().empty());
    EXPECT_EQ(S->newBadges.Num(), 3);

    UJolletUserSettings::ClearNewBadge(FName("Candles"));
    EXPECT_FALSE(UJolletUserSettings::HasNewBadge(FName("Candles")));
    // The badge of the chef is left, so clearing one name must not empty the list.
    EXPECT_TRUE(UJolletUserSettings::HasAnyNewBadge());
    S = Restart();
    EXPECT_EQ(S->newBadges, (TArray<FName>{FName("Character.DA_Character_Chef")}));

    UJolletUserSettings::ClearNewBadge(FName("Character.DA_Character_Chef"));
    EXPECT_TRUE(Restart()->newBadges.IsEmpty());
}

TEST_F(JolletUserSettings, ResetBindingsEmptiesBothMapsAndSaves)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    S->keyboardBindings.Add(FName("Dash"), FKey("LeftShift"));
    S->gamepadBindings.Add(FName("Dash"), FKey("Gamepad_FaceButton_Left"));
    // Saved with the bindings in place, so that empty maps after the restart can only come from
    // the save that ResetBindings makes.
    S->SaveSettings();

    UJolletUserSettings::ResetBindings();
    S = Restart();
    EXPECT_TRUE(S->keyboardBindings.IsEmpty());
    EXPECT_TRUE(S->gamepadBindings.IsEmpty());
}

TEST_F(JolletUserSettings, TvModeSetsItsPresetBothWaysAndLeavesTheSaveToTheCaller)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    // Both values differ from the TV preset and from the defaults, so each check below proves that
    // the value was really written.
    S->hudScale = 0.9f;
    S->safeZone = 0.025f;
    S->SetTvMode(true);
    EXPECT_TRUE(S->bTvMode);
    EXPECT_TRUE(S->bWideView);
    EXPECT_FLOAT_EQ(S->hudScale, 1.2f);
    EXPECT_FLOAT_EQ(S->safeZone, 0.05f);

    // Turning TV mode off does not bring back 0.9 or keep the 1.3 set here. It writes the
    // defaults, 1.0 and 0.0, so a scale chosen by hand is lost on a switch in either direction.
    S->hudScale = 1.3f;
    S->SetTvMode(false);
    EXPECT_FALSE(S->bTvMode);
    EXPECT_FALSE(S->bWideView);
    EXPECT_FLOAT_EQ(S->hudScale, 1.0f);
    EXPECT_FLOAT_EQ(S->safeZone, 0.0f);

    S->SetTvMode(true);
    // The mode was switched three times and still no file exists, so after the restart it is off
    // again. A menu that calls SetTvMode has to save afterwards.
    EXPECT_TRUE(ConfigListing().empty());
    EXPECT_FALSE(Restart()->bTvMode);
}

TEST_F(JolletUserSettings, VolumesAreQuadraticPerCategory)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    // A step from 0 to 10 becomes a gain by dividing by ten and squaring: 5 gives 0.25, 8 gives
    // 0.64 and 7 gives 0.49. The categories do not include the master volume, as effects would
    // otherwise be 0.16. Auto answers with the master volume, and so does a category outside the
    // enum.
    S->masterVolume = 5;
    S->effectsVolume = 8;
    S->interfaceVolume = 0;
    S->musicVolume = 7;
    struct FCase
    {
        EZMSoundCategory Category;
        float Expected;
    };
    const FCase Cases[] = {
        {EZMSoundCategory::Auto, 0.25f},  {EZMSoundCategory::Effects, 0.64f}, {EZMSoundCategory::Interface, 0.0f},
        {EZMSoundCategory::Music, 0.49f}, {EZMSoundCategory(9), 0.25f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(S->GetVolume(Case.Category), Case.Expected) << int(Case.Category);
    }
}

TEST_F(JolletUserSettings, PartySpeedAndShuffleFollowTheirSwitches)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    struct FCase
    {
        bool bPartyMode;
        int32 PartySpeed;
        float Expected;
    };
    // With the switch off the stored 40 does not matter and the speed is 1.0. With it on the
    // percentage is held between 70 and 100, so 40 gives 0.7, 85 gives 0.85 and 130 gives 1.0.
    const FCase Cases[] = {{false, 40, 1.0f}, {true, 40, 0.7f}, {true, 85, 0.85f}, {true, 130, 1.0f}};
    for (const FCase& Case : Cases)
    {
        S->bPartyMode = Case.bPartyMode;
        S->partySpeed = Case.PartySpeed;
        EXPECT_FLOAT_EQ(S->GetPartySpeed(), Case.Expected) << Case.bPartyMode << " " << Case.PartySpeed;
        EXPECT_EQ(S->IsPartyMode(), Case.bPartyMode);
    }

    // Shuffling needs a victory and the switch together. The switch is on by default, so the first
    // victory is enough until it is turned off.
    S->victories = 1;
    EXPECT_TRUE(S->IsCubeShuffled());
    S->bShuffledCube = false;
    EXPECT_FALSE(S->IsCubeShuffled());
}

// A number its field cannot hold (too big for it, or a fraction for a whole number) keeps the field's
// value, with a warning naming the file, the key and the value.
TEST_F(JolletUserSettings, ANumberItsFieldCannotHoldKeepsTheFieldAndIsNamedInAWarning)
{
    // 4294967297 is 2 to the power of 32 plus 1 and would turn into 1 if cut to 32 bits; 257 would
    // do the same in 8 bits. The third number is too big even for 64 bits. 3.9 must not be rounded
    // or cut to a whole number. The last line is good and has to be read in spite of the others.
    WriteUserFile(ProfileSectionHeader + "victories=4294967297\n"
                                         "selectedDifficulty=257\n"
                                         "bestRunKills=99999999999999999999\n"
                                         "rumble=3.9\n"
                                         "unlockedCandles=2\n");
    ZE::FLogCapture Log(true);
    UJolletUserSettings* S = Restart();
    EXPECT_EQ(S->victories, 0);
    // The default is 1 as well, the very value a cut-off 257 would give, so only the warning
    // checked below proves that the line was skipped.
    EXPECT_EQ(S->selectedDifficulty, 1);
    EXPECT_EQ(S->bestRunKills, 0);
    EXPECT_EQ(S->rumble, 7);
    EXPECT_EQ(S->unlockedCandles, 2);
    // The value is quoted as it stands in the file, so that the player can find the line again.
    for (const char* Line : {"victories: skipped \"4294967297\"", "selectedDifficulty: skipped \"257\"",
                             "bestRunKills: skipped \"99999999999999999999\"", "rumble: skipped \"3.9\""})
    {
        EXPECT_TRUE(
            Log.Contains(ELogVerbosity::Warning, *(TEXT("GameUserSettings.ini [/Script/Zimble.JolletUserSettings] ") + ZE::FromUtf8(Line))))
            << Line;
    }
}
