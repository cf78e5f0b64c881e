/*
 * Drives ULoadingScreenSubsystem through whole level travels and checks what the player would see
 * and hear. A travel runs in stages: a wipe-in card over the viewport, the level opening behind a
 * movie card, a paused hold if assets are still streaming, then a wipe-out that ends with the card
 * removed. The fixture supplies the starting world, the subsystem and the sounds, and its helpers
 * read the current card and count the cues played. A travel replaces the world, so tests fetch it
 * again from the engine afterwards. The last two tests stand outside the fixture: one runs without
 * UI, the other checks how tips are picked.
 */
#include "Audio/AudioDevice.h"
#include "Core/JolletUserSettings.h"
#include "Core/LoadingScreenSubsystem.h"
#include "Core/PlatformTime.h"
#include "Core/Random.h"
#include "Core/SZMLoadingScreen.h"
#include "Core/StringConv.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LevelLoader.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UI/GameViewportClient.h"
#include "UI/MoviePlayer.h"
#include "UObject/GarbageCollection.h"
#include "UObject/StreamableManager.h"

namespace
{
constexpr const TCHAR* NextMap = TEXT("L_EngineSmoke");
constexpr const TCHAR* SoundLibraryPath = TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary");
constexpr const TCHAR* SlowAsset = TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Enemy_Pop.S_Enemy_Pop");

// World is the world a travel starts from, and the helpers compare against it to notice the new
// level. A test that travels twice must therefore update it in between.
class LoadingScreen : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        FEngineTest::SetUp();
        World = Engine().CreateWorld();
        Loading = Engine().GetGameInstance()->GetSubsystem<ULoadingScreenSubsystem>();
        ASSERT_NE(Loading, nullptr);
        GiveSounds(World);
        // Saved before it is forced on, because the cue counts need sound cues enabled and
        // TearDown puts the old value back.
        bSavedSoundCues = UJolletUserSettings::Get()->bSoundCues;
        UJolletUserSettings::Get()->bSoundCues = true;
    }

    void TearDown() override
    {
        UJolletUserSettings::Get()->bSoundCues = bSavedSoundCues;
        FEngineTest::TearDown();
    }

    // Until the game modes hand the library over, a world's feedback has none of its own.
    static void GiveSounds(UWorld* InWorld)
    {
        if (UFeedbackSubsystem* Feedback = InWorld ? InWorld->GetSubsystem<UFeedbackSubsystem>() : nullptr)
        {
            Feedback->soundLibrary = LoadObject<USoundLibrary>(nullptr, SoundLibraryPath);
        }
    }

    // Counts over the whole start history by matching part of the path, so results are running
    // totals: a cue that must play once still has to read 1 at the end of the test.
    static int32 Plays(const TCHAR* SoundName)
    {
        int32 Count = 0;
        for (const ZE::FSoundStartRecord& Record : ZE::GetMainAudioDevice()->ZE_GetStartHistory())
        {
            Count += Record.SoundPath.Contains(SoundName) ? 1 : 0;
        }
        return Count;
    }

    // The raw pointer does not keep the card alive. It is null when no card is shown, and a test
    // that needs the card after its removal must hold the shared pointer instead.
    SZMLoadingScreen* Card() const { return Loading->GetOverlayWidget().Get(); }

    // Looks for the card by address, so with no card nothing matches and the result is false.
    // Being in the viewport is not enough: the card must also sit at Z order 1000.
    bool CardInViewport() const
    {
        for (const TSharedRef<SWidget>& Widget : GEngine->GameViewport->ZE_GetWidgets())
        {
            if (&Widget.Get() == Card())
            {
                return GEngine->GameViewport->ZE_GetZOrder(Card()) == 1000;
            }
        }
        return false;
    }

    // Starts a request that stays pending until the test completes it.
    void HoldAnAssetLoad() { SlowLoad = UAssetManager::GetStreamableManager().RequestAsyncLoad(FSoftObjectPath(SlowAsset)); }

    // Travels and steps until the new level is up.
    void TravelUntilLoaded()
    {
        Loading->TravelWithLoadingScreen(World, NextMap);
        // The 0.6 s wipe-in takes about 36 frames of 1/60 s, so 200 leaves ample room. A failed
        // assertion here returns only from this helper, not from the calling test.
        ASSERT_TRUE(Engine().StepUntil([&] { return Engine().GetWorld() != World; }, 200));
        // The new level has its own feedback subsystem, which needs the library again before the
        // wipe-out cue can play.
        GiveSounds(Engine().GetWorld());
    }

    UWorld* World = nullptr;
    ULoadingScreenSubsystem* Loading = nullptr;
    TSharedPtr<FStreamableHandle> SlowLoad;
    bool bSavedSoundCues = false;
};
} // namespace

TEST_F(LoadingScreen, ATravelWipesInOpensTheLevelBehindTheMovieCardAndWipesOut)
{
    const double Start = FPlatformTime::Seconds();
    Loading->TravelWithLoadingScreen(World, NextMap);
    ASSERT_NE(Card(), nullptr);
    EXPECT_TRUE(CardInViewport());
    EXPECT_EQ(Card()->GetMode(), SZMLoadingScreen::ModeWipeIn);
    EXPECT_FLOAT_EQ(Card()->GetFadeTime(), 0.6f);
    EXPECT_TRUE(Loading->IsTravelling());
    EXPECT_EQ(Plays(TEXT("S_UI_LoadingWipeIn")), 1);
    EXPECT_FALSE(Card()->IsFinished()) << "not painted yet";

    // A second request while this one runs changes nothing.
    const SZMLoadingScreen* WipeIn = Card();
    // Asks for a different map on purpose: the travel record checked further down must still name
    // the first one.
    Loading->TravelWithLoadingScreen(World, TEXT("L_Cube"));
    EXPECT_EQ(Card(), WipeIn);
    EXPECT_EQ(Plays(TEXT("S_UI_LoadingWipeIn")), 1);

    FLoadingScreenAttributes Movie;
    // Copies the attributes as playback starts, because the checks on them run after the load is
    // over. The copy also shares ownership of the movie card's widget.
    const FDelegateHandle Started = GetMoviePlayer()->OnMoviePlaybackStarted().AddLambda(
        [&Movie]
        {
            if (const FLoadingScreenAttributes* Pending = ZE::FMoviePlayerHooks::GetPendingAttributes())
            {
                Movie = *Pending;
            }
        });
    // One frame gives the card its first paint, from which the 0.6 s is measured.
    Engine().StepFrame();
    ASSERT_TRUE(Card()->HasBeenPainted());
    const double FirstPaint = FPlatformTime::Seconds();
    ASSERT_TRUE(Engine().StepUntil([&] { return ZE::FTravel::CountRecords(ZE::ETravelEvent::Requested) > 0; }, 100));
    // The lambda refers to the local Movie, so it is unbound as soon as the load has been seen.
    GetMoviePlayer()->OnMoviePlaybackStarted().Remove(Started);
    // The step that opens the level also sits through the movie wait, so that wait is taken off to
    // find when the opening began. If the clock reads 3.82 s after the first paint and the wait
    // was 3.2 s, the level opened at 0.62 s, inside the allowed 0.6 to 0.633 s.
    const double Opened = FPlatformTime::Seconds() - ZE::FMoviePlayerHooks::GetRecord().LastWaitSeconds;
    EXPECT_GE(Opened - FirstPaint, 0.6 - 1e-6) << "0.6 s of painted time before the level opens";
    EXPECT_LT(Opened - FirstPaint, 0.6 + 2.0 / 60.0);
    EXPECT_TRUE(ZE::FTravel::GetRecords().Last().Level.Contains(NextMap));
    EXPECT_EQ(ZE::FMoviePlayerHooks::GetRecord().WaitCount, 1);
    EXPECT_FLOAT_EQ(Movie.MinimumLoadingScreenDisplayTime, 3.2f);
    EXPECT_TRUE(Movie.bAutoCompleteWhenLoadingCompletes);
    EXPECT_FALSE(Movie.bMoviesAreSkippable);
    EXPECT_FALSE(Movie.bWaitForManualStop);
    const SZMLoadingScreen* MovieCard = static_cast<const SZMLoadingScreen*>(Movie.WidgetLoadingScreen.Get());
    ASSERT_NE(MovieCard, nullptr);
    EXPECT_EQ(MovieCard->GetMode(), SZMLoadingScreen::ModeLoading);
    // Both cards carry the same tip, so the text does not change when one takes over from the
    // other.
    EXPECT_TRUE(MovieCard->GetTip().EqualTo(Loading->GetTip()));

    ASSERT_NE(Engine().GetWorld(), World);
    GiveSounds(Engine().GetWorld());
    EXPECT_GE(ZE::FMoviePlayerHooks::GetRecord().LastWaitSeconds, 3.2 - 1e-6);
    EXPECT_FALSE(Loading->IsTravelling());
    EXPECT_FALSE(Loading->IsWaitingForLoad()) << "nothing was streaming";
    ASSERT_NE(Card(), nullptr);
    EXPECT_TRUE(CardInViewport());
    EXPECT_EQ(Card()->GetMode(), SZMLoadingScreen::ModeWipeOut);
    EXPECT_FLOAT_EQ(Card()->GetHoldTime(), 0.5f);
    EXPECT_FLOAT_EQ(Card()->GetFadeTime(), 0.7f);
    EXPECT_TRUE(Loading->IsFadingOut());

    // IsFadingOut turns false when the hold ends and the reveal cue plays, not when the card is
    // gone. The card stays up for its 0.7 s fade, which the next wait covers.
    ASSERT_TRUE(Engine().StepUntil([&] { return !Loading->IsFadingOut(); }, 100));
    EXPECT_NEAR(Card()->GetElapsed(), 0.5, 1.0 / 60.0 + 1e-6) << "the reveal cue when the hold ends";
    EXPECT_EQ(Plays(TEXT("S_UI_LoadingWipeOut")), 1);
    ASSERT_TRUE(Engine().StepUntil([&] { return Card() == nullptr; }, 100));
    EXPECT_EQ(Plays(TEXT("S_UI_LoadingWipeOut")), 1) << "once";
    EXPECT_EQ(Plays(TEXT("S_UI_LoadingWipeIn")), 1);
    // The stages add up to 5.0 s: 0.6 wipe-in, 3.2 movie card, and 1.2 for the 0.5 hold and 0.7
    // fade of the wipe-out.
    EXPECT_GT(FPlatformTime::Seconds() - Start, 0.6 + 3.2 + 1.2);

    // Idle again: a new travel is taken.
    Loading->TravelWithLoadingScreen(Engine().GetWorld(), NextMap);
    EXPECT_TRUE(Loading->IsTravelling());
}

TEST_F(LoadingScreen, StreamingAssetsHoldTheNewLevelPausedUntilTheyFinishOrFourSeconds)
{
    for (const bool bLoadsFinish : {true, false})
    {
        SCOPED_TRACE(bLoadsFinish ? "loads finish" : "loads never finish");
        HoldAnAssetLoad();
        TravelUntilLoaded();
        UWorld* NewWorld = Engine().GetWorld();
        ASSERT_TRUE(Loading->IsWaitingForLoad());
        EXPECT_TRUE(NewWorld->IsPaused());
        ASSERT_NE(Card(), nullptr);
        EXPECT_EQ(Card()->GetMode(), SZMLoadingScreen::ModeLoading);
        // One second is well inside the four-second limit, so the hold must still be on.
        Engine().StepRealTime(1.0);
        EXPECT_TRUE(Loading->IsWaitingForLoad());
        EXPECT_FALSE(Card()->IsFinished()) << "the loading card never finishes";
        if (bLoadsFinish)
        {
            ZE::FAsyncLoading::CompleteAll();
            // The subsystem notices the finished loads on its next tick, hence the extra frame.
            Engine().StepFrame();
        }
        else
        {
            // 400 frames are about 6.7 s, enough for what remains of the four seconds.
            EXPECT_TRUE(Engine().StepUntil([&] { return !Loading->IsWaitingForLoad(); }, 400));
            // The request is still pending, which shows that the time limit ended the hold and not
            // a finished load.
            EXPECT_TRUE(IsAsyncLoading());
        }
        EXPECT_FALSE(Loading->IsWaitingForLoad());
        EXPECT_FALSE(NewWorld->IsPaused());
        EXPECT_EQ(Card()->GetMode(), SZMLoadingScreen::ModeWipeOut);
        // After a timeout the request is still open; completing it keeps it from leaking into what
        // follows.
        ZE::FAsyncLoading::CompleteAll();
        ASSERT_TRUE(Engine().StepUntil([&] { return Card() == nullptr; }, 200));
        // The next pass starts from this level. With the old pointer, TravelUntilLoaded would see
        // a different world at once and return before the travel had happened.
        World = NewWorld;
    }
}

TEST_F(LoadingScreen, AHoldEndingOnAZeroStepStillUnpauses)
{
    HoldAnAssetLoad();
    TravelUntilLoaded();
    ASSERT_TRUE(Loading->IsWaitingForLoad());
    UWorld* NewWorld = Engine().GetWorld();
    // The post-load event again, as if the level had only now loaded: the hold restarts at zero.
    Loading->TravelWithLoadingScreen(NewWorld, NextMap);
    Loading->HandlePostLoadMap(NewWorld);
    ASSERT_TRUE(NewWorld->IsPaused());
    ZE::FAsyncLoading::CompleteAll();
    // A zero step adds no time to a hold that has just restarted, so the release must come from
    // the finished loads and must not depend on elapsed time being above zero.
    Loading->Tick(0.f);
    EXPECT_FALSE(Loading->IsWaitingForLoad());
    EXPECT_FALSE(NewWorld->IsPaused());
}

TEST_F(LoadingScreen, AHeldLevelThatGoesAwayStillGetsItsWipeOut)
{
    HoldAnAssetLoad();
    TravelUntilLoaded();
    ASSERT_TRUE(Loading->IsWaitingForLoad());
    // A new world takes the place of the held one before the loads finish, so the hold ends with
    // its paused level no longer current. The wipe-out must still run, and the replacement must
    // not be left paused.
    UWorld* Replacement = Engine().CreateWorld();
    ZE::FAsyncLoading::CompleteAll();
    Engine().StepFrame();
    ASSERT_NE(Card(), nullptr);
    EXPECT_EQ(Card()->GetMode(), SZMLoadingScreen::ModeWipeOut);
    EXPECT_FALSE(Replacement->IsPaused());
    EXPECT_TRUE(Engine().StepUntil([&] { return Card() == nullptr; }, 200)) << "the card does not stay for ever";
}

TEST_F(LoadingScreen, AStartingWorldLostDuringTheWipeInAbandonsTheTravel)
{
    Loading->TravelWithLoadingScreen(World, NextMap);
    Engine().StepFrame();
    // Shared ownership keeps the card readable whether or not the subsystem has let go of it.
    const TSharedPtr<SZMLoadingScreen> WipeIn = Loading->GetOverlayWidget();
    // Gone without another level loading in its place.
    World->ZE_DestroyWorld(EEndPlayReason::LevelTransition);
    // The context drops the destroyed world before the purge so that garbage collection can take
    // it; World is then cleared because it would dangle.
    Engine().GetGameInstance()->GetWorldContext()->SetCurrentWorld(nullptr);
    ZE::PurgeGarbage();
    World = nullptr;
    // The frame in which the wipe-in finishes abandons the travel...
    ASSERT_TRUE(Engine().StepUntil([&] { return !Loading->IsTravelling(); }, 100));
    EXPECT_TRUE(WipeIn->IsFinished());
    EXPECT_EQ(ZE::FTravel::CountRecords(ZE::ETravelEvent::Requested), 0);
    EXPECT_EQ(Card(), WipeIn.Get());
    // ...and the next one removes the finished card.
    Engine().StepFrame();
    EXPECT_EQ(Card(), nullptr);
}

TEST_F(LoadingScreen, ALevelThatFailsToOpenEndsTheTravelAndRemovesTheCard)
{
    ZE::FTravel::FailNextTravel();
    Loading->TravelWithLoadingScreen(World, NextMap);
    // Stepping stops in the frame that records the failure, so the checks below require the
    // clean-up to be done within that same frame.
    ASSERT_TRUE(Engine().StepUntil([&] { return ZE::FTravel::CountRecords(ZE::ETravelEvent::Failed) > 0; }, 100));
    EXPECT_FALSE(Loading->IsTravelling());
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(ZE::FMoviePlayerHooks::GetPendingAttributes(), nullptr) << "no card left for some later load";
    Loading->TravelWithLoadingScreen(World, NextMap);
    EXPECT_TRUE(Loading->IsTravelling()) << "later travels are taken";
}

TEST_F(LoadingScreen, RequestsWithoutAWorldOrAMapAreIgnored)
{
    // A null world and an empty map name are each enough to refuse a request, before any card or
    // sound starts.
    Loading->TravelWithLoadingScreen(nullptr, NextMap);
    Loading->TravelWithLoadingScreen(World, FString());
    EXPECT_FALSE(Loading->IsTravelling());
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(Plays(TEXT("S_UI_LoadingWipeIn")), 0);
}

TEST(LoadingScreenWithoutViewport, ShowsNoCard)
{
    // Builds its own engine because the UI must be switched off before booting. The travel is
    // still accepted; only the card is left out, and two more frames show that none turns up late.
    ZE::FEngineFixtureOptions Options;
    Options.bUI = false;
    ZE::FEngineFixture Engine(MoveTemp(Options));
    UWorld* World = Engine.CreateWorld();
    ULoadingScreenSubsystem* Loading = Engine.GetGameInstance()->GetSubsystem<ULoadingScreenSubsystem>();
    ASSERT_NE(Loading, nullptr);
    Loading->TravelWithLoadingScreen(World, NextMap);
    EXPECT_TRUE(Loading->IsTravelling());
    EXPECT_EQ(Loading->GetOverlayWidget(), nullptr);
    Engine.StepFrames(2);
    EXPECT_EQ(Loading->GetOverlayWidget(), nullptr);
}

TEST(LoadingScreenTips, ThePickNeverPassesTheLastTip)
{
    struct FCase
    {
        int32 RandValue;
        const char* Key;
    };
    // The values sit on the edges of the shares. The step between 2730 and 2731 fits twelve equal
    // shares, as 32767 / 12 is about 2730.6. The largest value, 32767, must land on the last tip
    // together with 32766 and not one past it.
    const FCase Cases[] = {{0, "TipDash"}, {2730, "TipDash"}, {2731, "TipSpecial"}, {32766, "TipAchievements"}, {32767, "TipAchievements"}};
    for (const FCase& Case : Cases)
    {
        // Scoped to one pass, so each case draws its own value and nothing carries over to the
        // next.
        ZE::FScopedRandomSequence Sequence({Case.RandValue});
        const FText Tip = MakeTips();
        // Compares namespace and key instead of the displayed words, so rewording or translating a
        // tip does not break the test.
        EXPECT_TRUE(FTextInspector::GetNamespace(Tip).Get(FString()).Equals(TEXT("ZimbleLoading")));
        EXPECT_TRUE(FTextInspector::GetKey(Tip).Get(FString()).Equals(UTF8_TO_TCHAR(Case.Key))) << Case.RandValue;
    }
}
