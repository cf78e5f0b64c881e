// The loading-screen movie player. Attributes set before a level travel apply to that load: once
// the new level has loaded (post-load-map), their widget alone is ticked, painted and recorded
// each step on the real-time clock until the minimum display time has passed (and a manual stop
// came, when asked for); a manual clock is advanced through the wait and the world does not tick
// meanwhile. Then the attributes clear and OnMoviePlaybackFinished fires.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/MulticastDelegate.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "UI/SlateWidgets.h"

DECLARE_MULTICAST_DELEGATE(FOnMoviePlaybackStarted);
DECLARE_MULTICAST_DELEGATE(FOnMoviePlaybackFinished);
DECLARE_MULTICAST_DELEGATE(FOnPrepareLoadingScreen);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnMovieClipFinished, const FString&);

enum EMoviePlaybackType : uint8
{
    MT_Normal,
    MT_Looped,
    MT_LoadingLoop,
    MT_MAX,
};

struct FLoadingScreenAttributes
{
    FLoadingScreenAttributes() = default;

    // A widget or movies are set.
    bool IsValid() const { return WidgetLoadingScreen.IsValid() || !MoviePaths.IsEmpty(); }
    static TSharedRef<SWidget> NewTestLoadingScreenWidget();

    TSharedPtr<SWidget> WidgetLoadingScreen;
    TArray<FString> MoviePaths;
    float MinimumLoadingScreenDisplayTime = -1.f;
    bool bAutoCompleteWhenLoadingCompletes = true;
    bool bMoviesAreSkippable = true;
    bool bWaitForManualStop = false;
    bool bAllowInEarlyStartup = false;
    bool bAllowEngineTick = false;
    EMoviePlaybackType PlaybackType = MT_Normal;
};

class IGameMoviePlayer
{
public:
    virtual ~IGameMoviePlayer() = default;

    virtual bool IsInitialized() const = 0;
    virtual void SetupLoadingScreen(const FLoadingScreenAttributes& InLoadingScreenAttributes) = 0;
    virtual bool HasEarlyStartupMovie() const = 0;
    virtual bool PlayEarlyStartupMovies() = 0;
    // Starts showing the attributes' widget now (a level load does it by itself).
    virtual bool PlayMovie() = 0;
    virtual void StopMovie() = 0;
    // Runs the wait described above.
    virtual void WaitForMovieToFinish(bool bAllowEngineTick = false) = 0;
    virtual bool IsLoadingFinished() const = 0;
    virtual bool IsMovieCurrentlyPlaying() const = 0;
    virtual bool IsStartupMoviePlaying() const = 0;
    virtual bool LoadingScreenIsPrepared() const = 0;
    virtual bool WillAutoCompleteWhenLoadFinishes() = 0;
    virtual FString GetMovieName() = 0;
    virtual bool IsLastMovieInPlaylist() = 0;
    virtual FOnMoviePlaybackStarted& OnMoviePlaybackStarted() = 0;
    virtual FOnMoviePlaybackFinished& OnMoviePlaybackFinished() = 0;
    virtual FOnPrepareLoadingScreen& OnPrepareLoadingScreen() = 0;
    virtual FOnMovieClipFinished& OnMovieClipFinished() = 0;
};

IGameMoviePlayer* GetMoviePlayer();
IGameMoviePlayer& GetMoviePlayerRef();
// True when the UI runs (the movie player draws through it).
bool IsMoviePlayerEnabled();

namespace ZE
{
struct FMoviePlayerRecord
{
    // Steps the widget was ticked and painted for during the last wait.
    int32 LastWaitSteps = 0;
    // Real seconds the last wait lasted.
    double LastWaitSeconds = 0.0;
    // How many waits ran (one per level load with attributes set).
    int32 WaitCount = 0;
};
struct FMoviePlayerHooks
{
    static const FMoviePlayerRecord& GetRecord();
    // The attributes set for the next load (unset: none).
    static const FLoadingScreenAttributes* GetPendingAttributes();
    // Boot and shutdown (the UI's engine-loop hooks).
    static void Initialize();
    static void Shutdown();
};
} // namespace ZE
