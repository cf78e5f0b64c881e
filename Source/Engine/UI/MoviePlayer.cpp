/*
 * Runs a loading screen as a blocking wait that draws a widget in place of the normal frame loop.
 * SetupLoadingScreen stores the attributes, PlayMovie marks playback as started, and
 * WaitForMovieToFinish steps time, lays out and paints until the minimum time has passed and a
 * requested manual stop has arrived. It then clears the attributes, so each wait needs a new
 * setup. All access goes through the single object returned by Player, including the hooks that
 * expose its record and pending attributes.
 */
#include "UI/MoviePlayer.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/ViewportHooks.h"
#include "UI/SlateApplication.h"

#include <chrono>
#include <thread>

DEFINE_LOG_CATEGORY_STATIC(LogMoviePlayer, Log, All);

namespace
{
// However long a manual stop keeps it waiting, a wait ends after this much real time.
constexpr double MaxWaitSeconds = 600.0;

class SZETestLoadingScreen final : public SLeafWidget
{
public:
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }
    int32 OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements,
                  int32 LayerId, const FWidgetStyle& InWidgetStyle, bool) const override
    {
        // Multiplying black by the tint leaves it black; only the tint's alpha has an effect, so
        // the screen can still fade.
        FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(),
                                   FCoreStyle::Get().GetBrush(FName(TEXT("WhiteBrush"))), ESlateDrawEffect::None,
                                   FLinearColor::Black * InWidgetStyle.GetColorAndOpacityTint());
        return LayerId;
    }
};

class FZEMoviePlayer final : public IGameMoviePlayer
{
public:
    bool IsInitialized() const override { return bInitialized; }
    void SetupLoadingScreen(const FLoadingScreenAttributes& InLoadingScreenAttributes) override
    {
        Attributes = InLoadingScreenAttributes;
        // Invalid attributes replace the earlier ones too, after which PlayMovie refuses and a
        // wait returns at once.
        bHasAttributes = Attributes.IsValid();
    }
    bool HasEarlyStartupMovie() const override { return false; }
    bool PlayEarlyStartupMovies() override { return false; }
    bool PlayMovie() override
    {
        // A second call during playback changes nothing, so it does not cancel a stop already
        // requested.
        if (!bHasAttributes || bPlaying)
        {
            return false;
        }
        bPlaying = true;
        // A stop requested before playback began is forgotten here.
        bStopRequested = false;
        PlaybackStarted.Broadcast();
        return true;
    }
    // Only sets a flag. The movie counts as playing until WaitForMovieToFinish sees the flag and
    // finishes, or Reset is called.
    void StopMovie() override { bStopRequested = true; }
    void WaitForMovieToFinish(bool bAllowEngineTick) override;
    bool IsLoadingFinished() const override { return !bPlaying; }
    bool IsMovieCurrentlyPlaying() const override { return bPlaying; }
    bool IsStartupMoviePlaying() const override { return false; }
    bool LoadingScreenIsPrepared() const override { return bHasAttributes; }
    bool WillAutoCompleteWhenLoadFinishes() override { return bHasAttributes && Attributes.bAutoCompleteWhenLoadingCompletes; }
    FString GetMovieName() override { return Attributes.MoviePaths.IsEmpty() ? FString() : Attributes.MoviePaths[0]; }
    bool IsLastMovieInPlaylist() override { return true; }
    FOnMoviePlaybackStarted& OnMoviePlaybackStarted() override { return PlaybackStarted; }
    FOnMoviePlaybackFinished& OnMoviePlaybackFinished() override { return PlaybackFinished; }
    FOnPrepareLoadingScreen& OnPrepareLoadingScreen() override { return PrepareLoadingScreen; }
    FOnMovieClipFinished& OnMovieClipFinished() override { return MovieClipFinished; }

    void Initialize()
    {
        bInitialized = true;
        Reset();
    }
    void Shutdown()
    {
        bInitialized = false;
        Reset();
    }
    // Clears state and record but leaves the delegates alone, so bound handlers survive both
    // Initialize and Shutdown.
    void Reset()
    {
        Attributes = FLoadingScreenAttributes();
        bHasAttributes = false;
        bPlaying = false;
        bStopRequested = false;
        Record = ZE::FMoviePlayerRecord();
    }

    FLoadingScreenAttributes Attributes;
    ZE::FMoviePlayerRecord Record;
    bool bHasAttributes = false;

private:
    FOnMoviePlaybackStarted PlaybackStarted;
    FOnMoviePlaybackFinished PlaybackFinished;
    FOnPrepareLoadingScreen PrepareLoadingScreen;
    FOnMovieClipFinished MovieClipFinished;
    bool bInitialized = false;
    bool bPlaying = false;
    bool bStopRequested = false;
};

FZEMoviePlayer& Player()
{
    // Created on the first call and shared from then on, so the pointers and references handed out
    // below refer to the same object.
    static FZEMoviePlayer MoviePlayer;
    return MoviePlayer;
}

void FZEMoviePlayer::WaitForMovieToFinish(bool bAllowEngineTick)
{
    if (!bHasAttributes)
    {
        return;
    }
    // Does nothing if the movie is already playing, so callers may start it themselves or go
    // straight to the wait.
    PlayMovie();
    // Handlers run before the attributes are read, so one that calls SetupLoadingScreen changes
    // what this wait shows.
    PrepareLoadingScreen.Broadcast();
    // This copy keeps the widget alive through the loop even if the attributes are replaced
    // meanwhile.
    const TSharedPtr<SWidget> Widget = Attributes.WidgetLoadingScreen;
    const FEngineLoop* Loop = FEngineLoop::ZE_Get();
    // Without an engine loop, steps are a sixtieth of a second.
    const float Step = Loop ? Loop->ZE_GetStep() : 1.f / 60.f;
    const double MinimumTime = FMath::Max(double(Attributes.MinimumLoadingScreenDisplayTime), 0.0);
    const FIntPoint Pixels = ZE::GetViewportSize();
    const float Scale = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetApplicationScale() : 1.f;
    // Layout works in unscaled units: 1920 by 1080 pixels at a scale of 1.5 become 1280 by 720.
    const FVector2D LocalSize(double(Pixels.X) / Scale, double(Pixels.Y) / Scale);

    const double Start = FPlatformTime::Seconds();
    int32 Steps = 0;
    double Elapsed = 0.0;
    // The body runs at least once, so even a minimum time of zero gives one step and, with a
    // widget and Slate running, one frame.
    do
    {
        // Real time moves on through the wait: a manual clock by one step per step.
        if (ZE::FClockHooks::IsManual())
        {
            ZE::FClockHooks::Advance(Step);
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(Step));
        }
        if (Widget && FSlateApplication::IsInitialized())
        {
            FSlateApplication& App = FSlateApplication::Get();
            // Layout comes before painting, which needs the geometry it produces. The finished
            // elements and hit-test grid are then handed to the application as its last frame.
            App.ZE_LayoutAndTick(Widget.ToSharedRef(), LocalSize, Scale, Step);
            FSlateWindowElementList Elements;
            ZE::FHitTestGrid Grid;
            App.ZE_PaintWidget(Widget.ToSharedRef(), LocalSize, Elements, 0, Scale, &Grid);
            App.ZE_SetLastFrame(MoveTemp(Elements), MoveTemp(Grid));
        }
        ++Steps;
        Elapsed = FPlatformTime::Seconds() - Start;
    } while ((Elapsed < MinimumTime - 1e-9 || (Attributes.bWaitForManualStop && !bStopRequested)) && Elapsed < MaxWaitSeconds);
    if (Elapsed >= MaxWaitSeconds)
    {
        UE_LOG(LogMoviePlayer, Warning, TEXT("the loading screen waited %.0f s for a manual stop that never came"), MaxWaitSeconds);
    }

    // The record is filled in before the finished event, so handlers can already read this wait's
    // figures.
    Record.LastWaitSteps = Steps;
    Record.LastWaitSeconds = Elapsed;
    ++Record.WaitCount;
    bPlaying = false;
    bHasAttributes = false;
    Attributes = FLoadingScreenAttributes();
    // Broadcast last, after the state is cleared, so a handler can set up the next loading screen
    // without having it wiped.
    PlaybackFinished.Broadcast();
}
} // namespace

TSharedRef<SWidget> FLoadingScreenAttributes::NewTestLoadingScreenWidget()
{
    return MakeShared<SZETestLoadingScreen>();
}

IGameMoviePlayer* GetMoviePlayer()
{
    return &Player();
}

IGameMoviePlayer& GetMoviePlayerRef()
{
    return Player();
}

bool IsMoviePlayerEnabled()
{
    // Depends on the Slate application alone, not on whether the player itself was initialized.
    return FSlateApplication::IsInitialized();
}

namespace ZE
{
const FMoviePlayerRecord& FMoviePlayerHooks::GetRecord()
{
    return Player().Record;
}

const FLoadingScreenAttributes* FMoviePlayerHooks::GetPendingAttributes()
{
    // Points at the player's live attributes, not a copy: a new setup or the end of a wait changes
    // what it refers to. Null when nothing valid is pending.
    return Player().bHasAttributes ? &Player().Attributes : nullptr;
}

void FMoviePlayerHooks::Initialize()
{
    Player().Initialize();
}

void FMoviePlayerHooks::Shutdown()
{
    Player().Shutdown();
}
} // namespace ZE
