/*
 * Plays the run game mode in a real test world and checks what it does with kills, time, the saved
 * profile and the local players. A test first sets up the profile, then starts the run, because
 * the mode takes its records and party settings from the profile at that point. Kills are sent
 * through the enemy subsystem's delegate, and the announcements are read back from the feedback
 * subsystem's feed. The later tests follow player 1, the co-pilot, from the start of a level
 * through leaving and restarting it.
 */
#include "Core/JolletGameMode.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "Player/CoPilotController.h"
#include "Player/CoPilotPawn.h"
#include "Player/PlayerCharacter.h"
#include "Player/ProgressionComponent.h"
#include "Player/WeaponData.h"
#include "Render/Texture.h"
#include "RunSettingsTestFixture.h"
#include "Shared/LocalPlayers.h"
#include "UI/GameViewportClient.h"

// A fresh profile and, once StartRun has run, a world under the run game mode.
class RunGameMode : public RunSettingsTest
{
protected:
    // Creates the world and fetches the objects the tests look at. Profile values that the mode
    // reads at the start, such as the best kills and the best time, have to be set before this
    // call. It can be called again within one test, which then goes on with the new world.
    void StartRun()
    {
        World = Engine().CreateWorld<AJolletGameMode>();
        ASSERT_NE(World, nullptr);
        Mode = World->GetAuthGameMode<AJolletGameMode>();
        ASSERT_NE(Mode, nullptr);
        Feedback = World->GetSubsystem<UFeedbackSubsystem>();
        ASSERT_NE(Feedback, nullptr);
    }

    // Sends the kill event straight to its listeners, so no enemy has to exist in the world.
    // Without a type the kill counts as an ordinary one; a type with bIsBoss set makes it a boss
    // kill.
    void Kill(int32 Count, UEnemyTypeData* Type = nullptr)
    {
        UEnemySubsystem* Enemies = World->GetSubsystem<UEnemySubsystem>();
        ASSERT_NE(Enemies, nullptr);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Enemies->OnEnemyKilled.Broadcast(Type, FFacePoint());
        }
    }

    // Gives the feed as plain strings in feed order, so that a test can compare the whole list at
    // once and notice an extra message as well as a missing one.
    TArray<FString> FeedTexts() const
    {
        TArray<FString> Texts;
        for (const FFeedEntry& Entry : Feedback->GetFeed())
        {
            Texts.Add(Entry.text.ToString());
        }
        return Texts;
    }

    // Null until StartRun or a test fills them in. The engine owns the objects, and a new world
    // makes the old pointers out of date.
    UWorld* World = nullptr;
    AJolletGameMode* Mode = nullptr;
    UFeedbackSubsystem* Feedback = nullptr;
};

TEST_F(RunGameMode, TheRunClockStopsUnderPauseFollowsDilationAndFreezesAtTheEnd)
{
    StartRun();
    EXPECT_NEAR(Mode->GetRunTime(), 0.f, 1e-4f);
    // Sixty frames make one second here, so a frame lasts a sixtieth of a second.
    Engine().StepFrames(60);
    EXPECT_NEAR(Mode->GetRunTime(), 1.f, 1e-3f);

    UGameplayStatics::SetGamePaused(World, true);
    Engine().StepFrames(60);
    // A second of frames has gone by under pause, and the clock still has to read 1 and not 2.
    EXPECT_NEAR(Mode->GetRunTime(), 1.f, 1e-3f);
    UGameplayStatics::SetGamePaused(World, false);

    UGameplayStatics::SetGlobalTimeDilation(World, 0.5f);
    // At half speed sixty frames add 0.5 seconds, which takes the clock from 1.0 to 1.5.
    Engine().StepFrames(60);
    const float Dilated = Mode->GetRunTime();
    EXPECT_NEAR(Dilated, 1.5f, 0.02f);

    // The end of the run is set by hand. Thirty more frames at half speed would bring a running
    // clock to about 1.75, so an unchanged value shows that the frozen time is what is being read.
    Mode->frozenRunTime = Dilated;
    Mode->bRunOver = true;
    Engine().StepFrames(30);
    EXPECT_FLOAT_EQ(Mode->GetRunTime(), Dilated);
}

TEST_F(RunGameMode, AKillRecordIsAnnouncedOnceAndOnlyOverABestOfFifty)
{
    struct FCase
    {
        int32 Best;
        int32 Kills;
        const TCHAR* Announcement;
    };
    // A best of 49 is too low to be worth announcing, however many kills follow. Against a best of
    // 120, the 120th kill only equals it and the 121st beats it. With 300 kills the text still
    // says 121, because the message is made at the moment the record falls and is not repeated.
    const FCase Cases[] = {
        {49, 120, nullptr},
        {120, 120, nullptr},
        {120, 121, TEXT("Nouveau record : 121 ennemis battus !")},
        {120, 300, TEXT("Nouveau record : 121 ennemis battus !")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "best " << Case.Best << ", " << Case.Kills << " kills");
        // The best has to be in the profile before the run starts, and Restart keeps one case from
        // running on with the profile object of the case before.
        Restart()->bestRunKills = Case.Best;
        StartRun();
        Kill(Case.Kills);
        EXPECT_EQ(Mode->GetKillCount(), Case.Kills);
        // Comparing with a complete list also proves that no second message came after the first.
        const TArray<FString> Expected = Case.Announcement ? TArray<FString>{Case.Announcement} : TArray<FString>{};
        EXPECT_EQ(FeedTexts(), Expected);
        if (Case.Announcement)
        {
            EXPECT_EQ(Feedback->GetFeed()[0].colour, FLinearColor(1.f, 0.84f, 0.2f, 1.f));
        }
    }
}

TEST_F(RunGameMode, ASurvivalRecordNeedsABestOfAMinute)
{
    struct FCase
    {
        float Best;
        bool bAnnounced;
    };
    // The two bests lie on either side of the one-minute limit. Both are beaten by the time played
    // below, so only the limit can make the difference.
    for (const FCase& Case : {FCase{59.9f, false}, FCase{60.f, true}})
    {
        SCOPED_TRACE(testing::Message() << "best " << Case.Best);
        Restart()->bestRunTime = Case.Best;
        StartRun();
        // A quarter-second step keeps the long wait short: 60.5 seconds are 242 steps, against
        // 3630 steps of a sixtieth.
        Engine().SetStep(0.25f);
        Engine().StepGameTime(60.5);
        // At 60.5 seconds the best of 60 is already beaten, but the mode compares at intervals and
        // not in every frame, so the message may still be missing. One second later it has to be
        // there.
        EXPECT_TRUE(FeedTexts().IsEmpty()) << "the clock has not passed a whole check beyond the best";
        Engine().StepGameTime(1.0);
        EXPECT_EQ(FeedTexts().Num(), Case.bAnnounced ? 1 : 0);
        EXPECT_EQ(Mode->bTimeRecordAnnounced, Case.bAnnounced);
        if (Case.bAnnounced)
        {
            EXPECT_EQ(FeedTexts()[0], TEXT("Nouveau record de survie !"));
        }
        // The clock is now near 66.5 seconds, long enough for several more checks that could
        // repeat the message.
        Engine().StepGameTime(5.0);
        EXPECT_EQ(FeedTexts().Num(), Case.bAnnounced ? 1 : 0) << "at most once";
    }
}

TEST_F(RunGameMode, PartyModeBeatsNoRecordAndSlowsTheGame)
{
    struct FCase
    {
        bool bPartyMode;
        int32 PartySpeed;
        float SpeedFactor;
    };
    // Party speed is a percentage: 80 gives 0.8, while 40 is raised to the lowest allowed 0.7.
    // With party mode off the stored 80 is ignored and the game runs at full speed.
    const FCase Cases[] = {{true, 80, 0.8f}, {true, 40, 0.7f}, {true, 100, 1.f}, {false, 80, 1.f}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "party " << Case.bPartyMode << " at " << Case.PartySpeed);
        UJolletUserSettings* Saved = Restart();
        Saved->bPartyMode = Case.bPartyMode;
        Saved->partySpeed = Case.PartySpeed;
        Saved->bestRunKills = 60;
        Saved->bestRunTime = 60.f;
        StartRun();
        // The factor has to arrive in two places, the feedback subsystem and the world's time
        // dilation, and both must agree.
        EXPECT_FLOAT_EQ(Feedback->speedFactor, Case.SpeedFactor);
        EXPECT_FLOAT_EQ(World->GetWorldSettings()->TimeDilation, Case.SpeedFactor);
        EXPECT_EQ(Mode->bPartyMode, Case.bPartyMode);
        // A party run gets zero as the record to beat, which stands for no record at all and not
        // for one that the first kill would break.
        EXPECT_EQ(Mode->recordKillsToBeat, Case.bPartyMode ? 0 : 60);
        EXPECT_FLOAT_EQ(Mode->recordTimeToBeat, Case.bPartyMode ? 0.f : 60.f);
        // A hundred kills pass the stored best of 60, so a normal run announces it once and a
        // party run stays silent.
        Kill(100);
        EXPECT_EQ(FeedTexts().Num(), Case.bPartyMode ? 0 : 1);
    }
}

TEST_F(RunGameMode, ABossKillAfterTheRunEndedStillReachesTheProfile)
{
    // One boss short of the three that unlock Vimmi, so the single boss kill below is the one that
    // earns the hero.
    Profile()->bossesDefeated = 2;
    StartRun();
    UEnemyTypeData* Boss = NewObject<UEnemyTypeData>();
    Boss->bIsBoss = true;
    // Once the run is over the kill counter stands still, yet a boss still has to be added to the
    // profile.
    Mode->bRunOver = true;
    Kill(1, Boss);
    Kill(1);
    EXPECT_EQ(Mode->GetKillCount(), 0);

    // Saved at once, with the hero it unlocked recorded and badged.
    UJolletUserSettings* Saved = Restart();
    // Read after a restart, so the 3 (2 stored and 1 new) comes from the saved file and not from
    // memory.
    EXPECT_EQ(Saved->bossesDefeated, 3);
    EXPECT_TRUE(Saved->knownUnlocks.Contains(FName(TEXT("DA_Character_Vimmi"))));
    EXPECT_EQ(Saved->newBadges, TArray<FName>{TEXT("Character.DA_Character_Vimmi")});
}

TEST_F(RunGameMode, ABossKillNamesTheWeaponsItBringsIntoTheOffers)
{
    StartRun();
    APlayerCharacter* Hero = Cast<APlayerCharacter>(UGameplayStatics::GetPlayerPawn(World, 0));
    ASSERT_TRUE(Hero && Hero->progressionComponent);
    // A weapon is offered once the profile has counted at least this many defeated bosses.
    const auto MakeWeapon = [](const TCHAR* Name, int32 UnlockBosses)
    {
        UWeaponData* Weapon = NewObject<UWeaponData>();
        Weapon->displayName = FText::FromString(Name);
        Weapon->unlockBosses = UnlockBosses;
        return Weapon;
    };
    // The pool also holds a null entry, which has to be passed over, and a weapon that needs no
    // boss, which was on offer from the start and so is never news.
    Hero->progressionComponent->weaponPool = {MakeWeapon(TEXT("Ballons"), 1), MakeWeapon(TEXT("Marteau"), 2),
                                              MakeWeapon(TEXT("Projecteurs"), 1), nullptr, MakeWeapon(TEXT("Toujours"), 0)};
    UEnemyTypeData* Boss = NewObject<UEnemyTypeData>();
    Boss->bIsBoss = true;
    // The first boss brings the count to 1 and names the two weapons waiting for 1, in pool order.
    // The second brings it to 2 and adds only Marteau; the earlier two are not named again.
    Kill(1, Boss);
    EXPECT_EQ(FeedTexts(),
              (TArray<FString>{TEXT("Nouvelle arme dans les offres : Ballons"), TEXT("Nouvelle arme dans les offres : Projecteurs")}));
    EXPECT_EQ(Feedback->GetFeed()[0].colour, FLinearColor(0.55f, 0.85f, 1.f, 1.f));
    Kill(1, Boss);
    EXPECT_EQ(FeedTexts().Last(), TEXT("Nouvelle arme dans les offres : Marteau"));
}

TEST_F(RunGameMode, TheSelectedHeroIsTheProfilesThenTheGameModesOwn)
{
    // Written in lower case on purpose, since the name has to match the hero without regard to
    // case.
    Profile()->selectedCharacter = TEXT("rensi");
    StartRun();
    UCharacterData* Rensi = Shipped(TEXT("Rensi"));
    EXPECT_EQ(Mode->GetSelectedCharacter(), Rensi);
    Profile()->selectedCharacter = TEXT("Tavio");
    // The first answer is kept for the run, so a change of the profile in the middle of it does
    // not swap the hero.
    EXPECT_EQ(Mode->GetSelectedCharacter(), Rensi) << "resolved once";

    UCharacterData* Own = MakeHero(TEXT("Own"));
    // Clearing the stored answer forces a new lookup. With an empty roster the profile's choice
    // matches nobody, so the mode falls back to its own selectedCharacter and stores that.
    Mode->resolvedCharacter = nullptr;
    Mode->selectedCharacter = Own;
    UseRoster({});
    EXPECT_EQ(Mode->GetSelectedCharacter(), Own);
    EXPECT_EQ(Mode->resolvedCharacter, Own);
}

TEST_F(RunGameMode, LeavingTheLevelDropsTheExtraLocalPlayersAndTheKillBinding)
{
    StartRun();
    UGameInstance* GameInstance = World->GetGameInstance();
    FString Error;
    // The run made player 1, the co-pilot.
    ASSERT_NE(GameInstance->CreateLocalPlayer(2, Error, false), nullptr) << ZE::ToUtf8(Error);
    // The hero's player, the co-pilot and the extra one just created.
    ASSERT_EQ(GameInstance->GetNumLocalPlayers(), 3);
    ULocalPlayer* First = GameInstance->GetLocalPlayerByIndex(0);
    UEnemySubsystem* Enemies = World->GetSubsystem<UEnemySubsystem>();
    // Checked before the mode goes, as otherwise the later check for a missing binding would also
    // pass if there had never been one.
    ASSERT_TRUE(Enemies->OnEnemyKilled.IsBoundToObject(Mode));

    // Destroying the mode ends its play as leaving the level does. The subsystem's delegate
    // outlives this call, so a binding left behind would point at a destroyed mode.
    Mode->Destroy();
    EXPECT_EQ(GameInstance->GetNumLocalPlayers(), 1);
    EXPECT_EQ(GameInstance->GetLocalPlayerByIndex(0), First);
    EXPECT_FALSE(Enemies->OnEnemyKilled.IsBoundToObject(Mode));
    // No check follows: the test asks only that the call with null returns.
    RemoveExtraLocalPlayers(nullptr);
}

TEST_F(RunGameMode, NamedIconsAreLookedUpByName)
{
    StartRun();
    UTexture2D* Skull = NewObject<UTexture2D>();
    Mode->uiIcons.Add(TEXT("Skull"), Skull);
    EXPECT_EQ(Mode->GetUiIcon(TEXT("Skull")), Skull);
    // A name that was never added gives null, so callers need to be ready for a missing icon.
    EXPECT_EQ(Mode->GetUiIcon(TEXT("Reroll")), nullptr);
}

// The shipped cube level under its game mode: the hero, the feedback libraries and the pickups'
// looks all come from it.
TEST_F(RunGameMode, TheCubeLevelPlaysTheProfilesHeroWithTheGameModesContent)
{
    for (const TCHAR* Selection : {TEXT(""), TEXT("rensi")})
    {
        SCOPED_TRACE(ZE::ToUtf8(Selection));
        // Set before the level opens, because the hero is spawned with the profile's choice while
        // it opens.
        Restart()->selectedCharacter = FName(Selection);
        World = Engine().OpenLevel(TEXT("L_Cube"));
        ASSERT_NE(World, nullptr);
        Mode = World->GetAuthGameMode<AJolletGameMode>();
        ASSERT_NE(Mode, nullptr);
        const APlayerCharacter* Hero = Cast<APlayerCharacter>(UGameplayStatics::GetPlayerPawn(World, 0));
        ASSERT_NE(Hero, nullptr);
        ASSERT_NE(Hero->GetCharacterData(), nullptr);
        EXPECT_EQ(Hero->GetCharacterData()->GetName(), *Selection ? TEXT("DA_Character_Rensi") : TEXT("DA_Character_Tavio"));
        // The mode's own choice stays Tavio even when Rensi is played, which shows that the
        // profile overrides it without changing it.
        EXPECT_EQ(Mode->selectedCharacter->GetName(), TEXT("DA_Character_Tavio"));

        const UPickupSubsystem* Pickups = World->GetSubsystem<UPickupSubsystem>();
        ASSERT_NE(Pickups, nullptr);
        ASSERT_NE(Mode->experienceGemMesh, nullptr);
        ASSERT_NE(Mode->coinMesh, nullptr);
        // Compared with the mode's own values and not with fixed numbers, so that retuning the
        // level content does not break the test.
        EXPECT_FLOAT_EQ(Pickups->sweetHeight, Mode->experienceGemHeight);
        EXPECT_FLOAT_EQ(Pickups->sweetScale, Mode->experienceGemScale);
        EXPECT_FLOAT_EQ(Pickups->coinDrawScale, Mode->coinScale);
        // INDEX_NONE would mean that no visual was set up for the pickup.
        EXPECT_NE(Pickups->sweetVisual, INDEX_NONE);
        EXPECT_NE(Pickups->coinVisual, INDEX_NONE);
    }
}

// Player 1 on pad 1, in the one full view, is the co-pilot's controller with its star; the hero
// stays player 0's.
TEST_F(RunGameMode, TheSecondLocalPlayerIsTheCoPilot)
{
    StartRun();
    UGameInstance* GameInstance = World->GetGameInstance();
    ASSERT_EQ(GameInstance->GetNumLocalPlayers(), 2);
    EXPECT_EQ(GameInstance->GetLocalPlayerByIndex(1)->GetControllerId(), 1);
    EXPECT_TRUE(World->GetGameViewport()->IsSplitscreenForceDisabled());
    APlayerController* CoPilot = UGameplayStatics::GetPlayerController(World, 1);
    // Cast gives null for a null controller too, so this also covers a player 1 without a
    // controller.
    ASSERT_TRUE(Cast<ACoPilotController>(CoPilot));
    EXPECT_TRUE(Cast<ACoPilotPawn>(CoPilot->GetPawn()));
    // The pawn class is chosen per controller: the same mode gives the co-pilot its star and
    // player 0 the hero.
    EXPECT_EQ(Mode->GetDefaultPawnClassForController(CoPilot), ACoPilotPawn::StaticClass());
    APlayerController* First = UGameplayStatics::GetPlayerController(World, 0);
    EXPECT_FALSE(Cast<ACoPilotController>(First));
    EXPECT_TRUE(Cast<APlayerCharacter>(First->GetPawn()));
    EXPECT_EQ(Mode->GetNumPlayers(), 2);
}

TEST_F(RunGameMode, APlayerOneAlreadyThereIsTheCoPilotAndNoThirdIsMade)
{
    FString Error;
    // Player 1 is made before the run starts, so the mode finds one in place and has to use it
    // instead of adding another.
    ASSERT_NE(Engine().GetGameInstance()->CreateLocalPlayer(1, Error, false), nullptr) << ZE::ToUtf8(Error);
    StartRun();
    EXPECT_EQ(World->GetGameInstance()->GetNumLocalPlayers(), 2);
    EXPECT_TRUE(Cast<ACoPilotController>(UGameplayStatics::GetPlayerController(World, 1)));
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 2), nullptr);
}

TEST_F(RunGameMode, WithoutAViewportThereIsNoCoPilot)
{
    FWorldContext* Context = GEngine->GetWorldContextFromGameInstance(Engine().GetGameInstance());
    ASSERT_NE(Context, nullptr);
    // The viewport is taken away before the run starts, since the mode decides about the co-pilot
    // while starting. Only the hero's player is left then.
    Context->GameViewport = nullptr;
    StartRun();
    EXPECT_EQ(World->GetGameInstance()->GetNumLocalPlayers(), 1);
}

TEST_F(RunGameMode, LeavingTheLevelLeavesOnlyTheHerosPlayer)
{
    StartRun();
    ASSERT_EQ(World->GetGameInstance()->GetNumLocalPlayers(), 2);
    // Fetched before the mode goes, because afterwards there is no player 1 left to ask for its
    // pawn.
    APawn* Star = UGameplayStatics::GetPlayerPawn(World, 1);
    Mode->Destroy();
    EXPECT_EQ(World->GetGameInstance()->GetNumLocalPlayers(), 1);
    EXPECT_TRUE(Star->IsActorBeingDestroyed());
}

// A restart leaves the level and opens it again: one co-pilot, in the new world.
TEST_F(RunGameMode, ARestartedLevelHasOneCoPilotAgain)
{
    ASSERT_NE(Engine().OpenLevel(TEXT("L_Cube")), nullptr);
    // Travelling to the same level ends the first mode and starts a second. If the first left its
    // co-pilot behind or the second made none, the count of two or the world of the controller
    // would be wrong.
    ASSERT_TRUE(Engine().TravelTo(TEXT("L_Cube")));
    // The old world is left behind by the travel, so the pointer has to be fetched again.
    World = Engine().GetWorld();
    EXPECT_EQ(World->GetGameInstance()->GetNumLocalPlayers(), 2);
    const APlayerController* CoPilot = UGameplayStatics::GetPlayerController(World, 1);
    ASSERT_TRUE(Cast<ACoPilotController>(CoPilot));
    EXPECT_EQ(CoPilot->GetWorld(), World);
    EXPECT_TRUE(Cast<ACoPilotPawn>(CoPilot->GetPawn()));
}
