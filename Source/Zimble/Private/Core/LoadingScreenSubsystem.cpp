/*
 * Runs a level change as a chain of full-screen cards that share one overlay slot.
 * TravelWithLoadingScreen stores the map and shows a wipe-in; Tick waits for that card to finish,
 * then OpenPendingMap hands the movie player a loading card and opens the level. The post-load
 * event either starts the wipe-out at once or pauses the new world behind a loading card until
 * streaming ends or a time cap is hit. Tick finally removes the finished wipe-out. A non-empty
 * pendingMap is what tells Tick to open a level instead of dropping the finished card.
 */
#include "Core/LoadingScreenSubsystem.h"

#include "Core/SZMLoadingScreen.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/CoreUObjectDelegates.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "UI/GameViewportClient.h"
#include "UI/MoviePlayer.h"
#include "UObject/StreamableManager.h"

ZE_BEGIN_REFLECT(ULoadingScreenSubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
constexpr int32 CardZOrder = 1000;
// Also passed to the loading cards, where it has no visible effect because that mode's progress is
// fixed at 1.
constexpr float WipeInFade = 0.6f;
constexpr float WipeOutFade = 0.7f;
constexpr float WipeOutHold = 0.5f;
// Upper bound on the paused hold, so streaming that goes on for long cannot keep the player behind
// the card.
constexpr float MaxHoldSeconds = 4.f;
constexpr float MovieMinimumSeconds = 3.2f;
constexpr int32 TipCount = 12;
} // namespace

// The table is a function static, so the texts are built on the first call and later calls copy
// one entry out of it.
FText MakeTips()
{
    static const FText Tips[TipCount] = {
        NSLOCTEXT("ZimbleLoading", "TipDash", "Le dash rend invincible un court instant."),
        NSLOCTEXT("ZimbleLoading", "TipSpecial", "Le Souffle d'oriflune repousse tous les ennemis autour de toi."),
        NSLOCTEXT("ZimbleLoading", "TipRibbon", "Après chaque arête franchie, le vent des rubans te donne de la vitesse."),
        NSLOCTEXT("ZimbleLoading", "TipLuck", "La Chance améliore la rareté des coffres."),
        NSLOCTEXT("ZimbleLoading", "TipMap", "Maintiens Tab pour agrandir la mini-carte."),
        NSLOCTEXT("ZimbleLoading", "TipBosses", "Chaque face du cube cache un boss : trouve-les tous !"),
        NSLOCTEXT("ZimbleLoading", "TipSettings", "La taille de l'interface se règle dans Paramètres."),
        NSLOCTEXT("ZimbleLoading", "TipWeapons", "Tu peux porter 3 armes en plus de celle de ton héros : choisis-les bien !"),
        NSLOCTEXT("ZimbleLoading", "TipSelka", "Un cadenas de la sélection cache une agente secrète... insiste un peu, beaucoup !"),
        NSLOCTEXT("ZimbleLoading", "TipDunmor", "Dunmor n'apparaît qu'aux pacifistes : tiens 3 minutes en battant moins de 20 ennemis."),
        NSLOCTEXT("ZimbleLoading", "TipRevive", "La Seconde vie de la tirelire te relève une fois après un coup fatal."),
        NSLOCTEXT("ZimbleLoading", "TipAchievements", "Les succès du menu gardent la trace de tous tes exploits."),
    };
    // FRand can return exactly 1.
    const int32 Index = FMath::Min(FMath::FloorToInt(FMath::FRand() * TipCount), TipCount - 1);
    // A roll of 0.5 gives floor(0.5 * 12) = 6, the settings tip; a roll of exactly 1 gives 12,
    // which the Min above brings back to 11, the last entry.
    return Tips[Index];
}

// The three handles are kept because Deinitialize needs them to unhook from objects that outlive
// this subsystem.
void ULoadingScreenSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    postLoadMapHandle = FCoreUObjectDelegates::PostLoadMapWithWorld.AddUObject(this, &ULoadingScreenSubsystem::HandlePostLoadMap);
    if (GEngine)
    {
        travelFailureHandle = GEngine->OnTravelFailure().AddUObject(this, &ULoadingScreenSubsystem::HandleTravelFailure);
    }
    tickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &ULoadingScreenSubsystem::Tick));
}

// The callbacks go first, so none of them can reach this object during teardown; the card goes
// before Super so it does not stay in the viewport after its owner.
void ULoadingScreenSubsystem::Deinitialize()
{
    FCoreUObjectDelegates::PostLoadMapWithWorld.Remove(postLoadMapHandle);
    if (GEngine)
    {
        GEngine->OnTravelFailure().Remove(travelFailureHandle);
    }
    FTSTicker::RemoveTicker(tickerHandle);
    HideLoadingScreen();
    Super::Deinitialize();
}

TSharedRef<SZMLoadingScreen> ULoadingScreenSubsystem::MakeCard(uint8 Mode, float FadeTime, float HoldTime, const FText& Tip)
{
    return SNew(SZMLoadingScreen).Mode(Mode).FadeTime(FadeTime).HoldTime(HoldTime).Tip(Tip);
}

// The post-load and travel-failure events are shared by the whole process, which can hold several
// game instances, as in an editor session. This test lets a handler react to its own game's world,
// and a null world fails it.
bool ULoadingScreenSubsystem::IsOwnWorld(const UWorld* World) const
{
    return World && World->GetGameInstance() == GetGameInstance();
}

// Silently does nothing without a world or when the world has no feedback subsystem, so callers
// need no check of their own.
void ULoadingScreenSubsystem::PlayCue(UWorld* World, FName Cue) const
{
    if (UFeedbackSubsystem* Feedback = World ? World->GetSubsystem<UFeedbackSubsystem>() : nullptr)
    {
        Feedback->PlaySound(Cue, 1.f);
    }
}

// Starts the travel without opening anything: the level must wait until the wipe-in covers the
// screen, which Tick finds out from the card.
void ULoadingScreenSubsystem::TravelWithLoadingScreen(const UObject* WorldContextObject, const FString& MapName)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (bTravelling || !World || MapName.IsEmpty())
    {
        return;
    }
    bTravelling = true;
    pendingMap = MapName;
    // Held weakly because the world can be destroyed during the wipe-in; OpenPendingMap checks it
    // again before use.
    pendingWorld = World;
    // Picked once per travel and passed to the cards that follow, so the player reads the same tip
    // from wipe-in to wipe-out.
    tip = MakeTips();
    PlayCue(World, ZimbleCues::UILoadingWipeIn);
    ShowLoadingScreen(MakeCard(SZMLoadingScreen::ModeWipeIn, WipeInFade, 0.f, tip));
}

// Ends the travel and chooses the way out: straight to the wipe-out when nothing is streaming,
// otherwise a hold that AdvanceHold counts down.
void ULoadingScreenSubsystem::HandlePostLoadMap(UWorld* LoadedWorld)
{
    if (!bTravelling || !IsOwnWorld(LoadedWorld))
    {
        return;
    }
    bTravelling = false;
    loadedWorld = LoadedWorld;
    if (!IsAsyncLoading())
    {
        StartFadeOut();
        return;
    }
    bWaitingForLoad = true;
    waitTime = 0.f;
    UGameplayStatics::SetGamePaused(LoadedWorld, true);
    // Recorded so that StartFadeOut lifts a pause made here and leaves alone one set by something
    // else.
    bPausedLoadedWorld = true;
    ShowLoadingScreen(MakeCard(SZMLoadingScreen::ModeLoading, WipeInFade, 0.f, tip));
}

void ULoadingScreenSubsystem::HandleTravelFailure(UWorld* World, ETravelFailure::Type, const FString&)
{
    if (!bTravelling || !IsOwnWorld(World))
    {
        return;
    }
    // Clearing pendingMap matters as much as the flag: a name left behind would make Tick open
    // that map once the card finished.
    bTravelling = false;
    pendingMap.Reset();
    pendingWorld.Reset();
    ClearMovieCard();
    HideLoadingScreen();
}

void ULoadingScreenSubsystem::ClearMovieCard()
{
    // Set up for a load that never came, it would show at some later one.
    if (IsMoviePlayerEnabled() && GetMoviePlayer() && GetMoviePlayer()->IsInitialized())
    {
        GetMoviePlayer()->SetupLoadingScreen(FLoadingScreenAttributes());
    }
}

// Refuses to run during a hold, so AdvanceHold has to clear bWaitingForLoad before calling it. The
// game is unpaused before the card moves, which means the level already runs while it is being
// revealed.
void ULoadingScreenSubsystem::StartFadeOut()
{
    if (bWaitingForLoad)
    {
        return;
    }
    // A world gone meanwhile leaves nothing to unpause, but the card must still go.
    if (bPausedLoadedWorld && loadedWorld.IsValid())
    {
        UGameplayStatics::SetGamePaused(loadedWorld.Get(), false);
    }
    bPausedLoadedWorld = false;
    waitTime = 0.f;
    bFadingOut = true;
    ShowLoadingScreen(MakeCard(SZMLoadingScreen::ModeWipeOut, WipeOutFade, WipeOutHold, tip));
}

// Returns true on every path because a false result would take the delegate off the core ticker.
// The hold is handled before the finished test since a loading card never reports itself finished.
bool ULoadingScreenSubsystem::Tick(float DeltaTime)
{
    PlayRevealCueWhenHoldEnds();
    if (bWaitingForLoad)
    {
        AdvanceHold(DeltaTime);
        return true;
    }
    if (!overlayWidget || !overlayWidget->IsFinished())
    {
        return true;
    }
    if (pendingMap.IsEmpty())
    {
        // The wipe-out, or an abandoned wipe-in, is over.
        HideLoadingScreen();
        return true;
    }
    OpenPendingMap();
    return true;
}

// Plays the sound when the card starts to move, 0.5 s after its first paint, and not when it is
// created. The paint test is needed because elapsed time reads 0 before it, which would already
// satisfy a hold of 0. Clearing bFadingOut makes it play once per wipe-out.
void ULoadingScreenSubsystem::PlayRevealCueWhenHoldEnds()
{
    if (bFadingOut && overlayWidget && overlayWidget->HasBeenPainted() && overlayWidget->GetElapsed() >= overlayWidget->GetHoldTime())
    {
        bFadingOut = false;
        PlayCue(GetWorld(), ZimbleCues::UILoadingWipeOut);
    }
}

// Ends the hold on whichever comes first, streaming done or 4 s of accumulated ticks. The time
// comes from the core ticker, so the pause on the level does not stop the count.
void ULoadingScreenSubsystem::AdvanceHold(float DeltaTime)
{
    waitTime += DeltaTime;
    if (!IsAsyncLoading() || waitTime >= MaxHoldSeconds)
    {
        bWaitingForLoad = false;
        StartFadeOut();
    }
}

void ULoadingScreenSubsystem::OpenPendingMap()
{
    // Emptied before the level opens, so a later Tick cannot open the same map twice.
    const FString MapName = MoveTemp(pendingMap);
    pendingMap.Reset();
    // Must be set up before OpenLevel, since the movie player shows what it was last given when
    // the load begins. It gets a card of its own, separate from the viewport overlay.
    if (IsMoviePlayerEnabled() && GetMoviePlayer() && GetMoviePlayer()->IsInitialized())
    {
        FLoadingScreenAttributes Attributes;
        Attributes.WidgetLoadingScreen = MakeCard(SZMLoadingScreen::ModeLoading, WipeInFade, 0.f, tip);
        // A very quick load still shows the card this long, enough to read the tip instead of
        // seeing a flash.
        Attributes.MinimumLoadingScreenDisplayTime = MovieMinimumSeconds;
        Attributes.bAutoCompleteWhenLoadingCompletes = true;
        Attributes.bMoviesAreSkippable = false;
        Attributes.bWaitForManualStop = false;
        GetMoviePlayer()->SetupLoadingScreen(Attributes);
    }
    if (UWorld* World = pendingWorld.Get())
    {
        UGameplayStatics::OpenLevel(World, FName(*MapName), true);
    }
    else
    {
        // The world died during the wipe-in, so no post-load event will end this travel. The
        // finished wipe-in is still up; the next Tick finds pendingMap empty and removes it.
        bTravelling = false;
        ClearMovieCard();
    }
}

// Takes down the previous card first, so the viewport holds at most one from here and
// overlayWidget is the one Tick watches.
void ULoadingScreenSubsystem::ShowLoadingScreen(const TSharedRef<SZMLoadingScreen>& Card)
{
    HideLoadingScreen();
    UGameViewportClient* Viewport = GetGameInstance() ? GetGameInstance()->GetGameViewportClient() : nullptr;
    if (!Viewport)
    {
        return;
    }
    overlayWidget = Card;
    Viewport->AddViewportWidgetContent(Card, CardZOrder);
}

void ULoadingScreenSubsystem::HideLoadingScreen()
{
    if (!overlayWidget)
    {
        return;
    }
    if (UGameViewportClient* Viewport = GetGameInstance() ? GetGameInstance()->GetGameViewportClient() : nullptr)
    {
        // Needs the same widget that was added, so the pointer is reset after the removal and not
        // before.
        Viewport->RemoveViewportWidgetContent(overlayWidget.ToSharedRef());
    }
    overlayWidget.Reset();
}
