// Every level change goes through here: a painted card wipes in, the level opens behind the movie
// player's card, the new level is held paused while its assets still stream in, and a card wipes
// out to reveal it. Lives for the process and runs on the core ticker, so pause and level loads
// do not stop it.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstanceSubsystem.h"
#include "GameFramework/Ticker.h"

class SZMLoadingScreen;
class UWorld;

// One gameplay tip, picked at random.
FText MakeTips();

UCLASS()
class ULoadingScreenSubsystem : public UGameInstanceSubsystem
{
public:
    GENERATED_BODY(ULoadingScreenSubsystem, UGameInstanceSubsystem)
    ULoadingScreenSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Ignored while a travel runs, without a world or without a map name.
    void TravelWithLoadingScreen(const UObject* WorldContextObject, const FString& MapName);
    void HandlePostLoadMap(UWorld* LoadedWorld);
    // A level that fails to open gets no post-load event: the travel ends here instead.
    void HandleTravelFailure(UWorld* World, ETravelFailure::Type FailureType, const FString& ErrorString);
    void StartFadeOut();
    bool Tick(float DeltaTime);
    void ShowLoadingScreen(const TSharedRef<SZMLoadingScreen>& Card);
    void HideLoadingScreen();

    const TSharedPtr<SZMLoadingScreen>& GetOverlayWidget() const { return overlayWidget; }
    bool IsTravelling() const { return bTravelling; }
    bool IsFadingOut() const { return bFadingOut; }
    bool IsWaitingForLoad() const { return bWaitingForLoad; }
    const FText& GetTip() const { return tip; }

private:
    static TSharedRef<SZMLoadingScreen> MakeCard(uint8 Mode, float FadeTime, float HoldTime, const FText& Tip);
    bool IsOwnWorld(const UWorld* World) const;
    void PlayCue(UWorld* World, FName Cue) const;
    void PlayRevealCueWhenHoldEnds();
    void AdvanceHold(float DeltaTime);
    void OpenPendingMap();
    void ClearMovieCard();

    TSharedPtr<SZMLoadingScreen> overlayWidget;
    FTSTicker::FDelegateHandle tickerHandle;
    FString pendingMap;
    TWeakObjectPtr<UWorld> pendingWorld;
    FText tip;
    bool bTravelling = false;
    bool bFadingOut = false;
    bool bWaitingForLoad = false;
    float waitTime = 0.f;
    TWeakObjectPtr<UWorld> loadedWorld;
    // The hold paused the new level; the wipe-out unpauses it on this, whatever the hold lasted.
    bool bPausedLoadedWorld = false;
    FDelegateHandle postLoadMapHandle;
    FDelegateHandle travelFailureHandle;
};
