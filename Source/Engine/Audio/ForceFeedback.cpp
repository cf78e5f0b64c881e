/*
 * Mixes gamepad rumble for each player controller into four motor strengths. Play calls only add,
 * change or remove entries in a process-wide table with one record per controller. Once a frame
 * the engine loop's audio and force feedback step runs Update, which ages the entries, drops the
 * spent ones and writes a fresh output into the record. GetOutput returns that stored result, so a
 * play or stop shows up only after the next update. Dynamic entries hold a constant intensity and
 * are addressed by handle, while effects sample curves and are addressed by asset or tag.
 */
#include "Audio/ForceFeedback.h"

#include "Core/Curves.h"
#include "Core/MathUtility.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_STRUCT(FForceFeedbackCurveKey)
ZE_PROPERTY(Time)
ZE_PROPERTY(Value)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FForceFeedbackChannelDetails)
ZE_PROPERTY(bAffectsLeftLarge)
ZE_PROPERTY(bAffectsLeftSmall)
ZE_PROPERTY(bAffectsRightLarge)
ZE_PROPERTY(bAffectsRightSmall)
ZE_PROPERTY(Curve)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UForceFeedbackEffect, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(ChannelDetails)
ZE_END_REFLECT()

namespace
{
// Sources combine by the strongest, not by sum: 0.4 and 0.7 on the same motor give 0.7. Clamping
// comes first, so a negative value can't lower a motor and an oversized one counts as 1.
void RaiseMotors(FForceFeedbackValues& Values, float Value, bool bLeftLarge, bool bLeftSmall, bool bRightLarge, bool bRightSmall)
{
    const float Clamped = FMath::Clamp(Value, 0.f, 1.f);
    if (bLeftLarge)
    {
        Values.LeftLarge = FMath::Max(Values.LeftLarge, Clamped);
    }
    if (bLeftSmall)
    {
        Values.LeftSmall = FMath::Max(Values.LeftSmall, Clamped);
    }
    if (bRightLarge)
    {
        Values.RightLarge = FMath::Max(Values.RightLarge, Clamped);
    }
    if (bRightSmall)
    {
        Values.RightSmall = FMath::Max(Values.RightSmall, Clamped);
    }
}

struct FForceFeedbackState
{
    TArray<ZE::FControllerForceFeedback> Controllers;
    // Starts at 1 because 0 means "no handle" to PlayDynamic and its callers.
    FDynamicForceFeedbackHandle NextHandle = 1;
};

// Built on first use and never deleted, so it can be reached whatever the order of static
// construction and destruction.
FForceFeedbackState& State()
{
    static FForceFeedbackState* const Instance = new FForceFeedbackState();
    return *Instance;
}

// The pointer goes into the Controllers array, so adding or removing a record invalidates it.
ZE::FControllerForceFeedback* FindRecord(const APlayerController* Controller)
{
    return State().Controllers.FindByPredicate([Controller](const ZE::FControllerForceFeedback& R)
                                               { return R.Controller.Get() == Controller; });
}

ZE::FControllerForceFeedback& FindOrAddRecord(APlayerController* Controller)
{
    if (ZE::FControllerForceFeedback* Found = FindRecord(Controller))
    {
        return *Found;
    }
    ZE::FControllerForceFeedback& Record = State().Controllers.AddDefaulted_GetRef();
    Record.Controller = Controller;
    return Record;
}

// Constructing the global below registers the hooks during static initialisation. Resetting at
// both startup and shutdown keeps one engine run's records out of the next.
struct FForceFeedbackLoopHooks
{
    FForceFeedbackLoopHooks()
    {
        ZE::FEngineLoopHooks::AddFrameHook(ZE::EFrameStep::AudioAndForceFeedback,
                                           [](float DeltaSeconds) { ZE::FForceFeedback::Update(DeltaSeconds); });
        ZE::FEngineLoopHooks::AddStartupHook([]() { ZE::FForceFeedback::Reset(); });
        ZE::FEngineLoopHooks::AddShutdownHook([]() { ZE::FForceFeedback::Reset(); });
    }
};
const FForceFeedbackLoopHooks GForceFeedbackLoopHooks;
} // namespace

// Rebuilds the curve from its keys on each call, so nothing cached has to be refreshed when Curve
// changes.
float FForceFeedbackChannelDetails::Evaluate(float Time) const
{
    ZE::FFloatCurveKeys Keys;
    for (const FForceFeedbackCurveKey& Key : Curve)
    {
        Keys.AddKey(Key.Time, Key.Value);
    }
    return Keys.Eval(Time, 0.f);
}

// The latest key time over all the channels, whatever the key order; 0 when there are no keys. A
// channel with keys up to 0.5 beside one up to 2 gives 2.
float UForceFeedbackEffect::GetDuration() const
{
    float Duration = 0.f;
    for (const FForceFeedbackChannelDetails& Channel : ChannelDetails)
    {
        for (const FForceFeedbackCurveKey& Key : Channel.Curve)
        {
            Duration = FMath::Max(Duration, Key.Time);
        }
    }
    return Duration;
}

// Raises what Values already holds instead of clearing it, which lets Update layer several
// effects. The multiplier applies before the clamp: a curve value of 0.8 times 2 ends as 1.
void UForceFeedbackEffect::GetValues(float EvalTime, FForceFeedbackValues& Values, float ValueMultiplier) const
{
    for (const FForceFeedbackChannelDetails& Channel : ChannelDetails)
    {
        RaiseMotors(Values, Channel.Evaluate(EvalTime) * ValueMultiplier, Channel.bAffectsLeftLarge, Channel.bAffectsLeftSmall,
                    Channel.bAffectsRightLarge, Channel.bAffectsRightSmall);
    }
}

namespace ZE
{
FDynamicForceFeedbackHandle FForceFeedback::PlayDynamic(APlayerController* Controller, float Intensity, float Duration,
                                                        bool bAffectsLeftLarge, bool bAffectsLeftSmall, bool bAffectsRightLarge,
                                                        bool bAffectsRightSmall, EDynamicForceFeedbackAction::Type Action,
                                                        FDynamicForceFeedbackHandle ActionHandle)
{
    if (!IsValid(Controller))
    {
        return 0;
    }
    FControllerForceFeedback& Record = FindOrAddRecord(Controller);
    // Handle 0 skips the search, so it can never match a running entry.
    const int32 Index = ActionHandle == 0 ? INDEX_NONE
                                          : Record.DynamicEntries.IndexOfByPredicate([ActionHandle](const FDynamicForceFeedbackEntry& E)
                                                                                     { return E.Handle == ActionHandle; });
    // A stop returns 0 whether or not it found the entry, so a caller that stores the result also
    // clears its handle.
    if (Action == EDynamicForceFeedbackAction::Stop)
    {
        if (Index != INDEX_NONE)
        {
            Record.DynamicEntries.RemoveAt(Index);
        }
        return 0;
    }
    FDynamicForceFeedbackEntry* Entry = Index != INDEX_NONE ? &Record.DynamicEntries[Index] : nullptr;
    if (!Entry)
    {
        // Only Start may create an entry. Any other action whose handle has expired is ignored, so
        // a late change can't revive a finished rumble.
        if (Action != EDynamicForceFeedbackAction::Start)
        {
            return 0;
        }
        Entry = &Record.DynamicEntries.AddDefaulted_GetRef();
        Entry->Handle = State().NextHandle++;
        ++Record.NumStarts;
    }
    // Reached by new and existing entries alike: a known handle has its settings overwritten and
    // its time restarted, without counting as another start.
    Entry->Intensity = Intensity;
    Entry->TimeLeft = Duration;
    // A negative duration runs until a Stop with its handle. A duration of 0 is dropped by the
    // next unpaused update before it reaches the motors.
    Entry->bUntilStopped = Duration < 0.f;
    Entry->bAffectsLeftLarge = bAffectsLeftLarge;
    Entry->bAffectsLeftSmall = bAffectsLeftSmall;
    Entry->bAffectsRightLarge = bAffectsRightLarge;
    Entry->bAffectsRightSmall = bAffectsRightSmall;
    return Entry->Handle;
}

void FForceFeedback::PlayEffect(APlayerController* Controller, UForceFeedbackEffect* Effect, const FForceFeedbackParameters& Parameters)
{
    if (!IsValid(Controller) || !Effect)
    {
        return;
    }
    FControllerForceFeedback& Record = FindOrAddRecord(Controller);
    // A tagged play replaces the running play with the same tag.
    if (!Parameters.Tag.IsNone())
    {
        Record.Effects.RemoveAll([&](const FActiveForceFeedbackEffect& E) { return E.Parameters.Tag == Parameters.Tag; });
    }
    FActiveForceFeedbackEffect& Active = Record.Effects.AddDefaulted_GetRef();
    Active.Effect = Effect;
    Active.Parameters = Parameters;
    ++Record.NumStarts;
}

void FForceFeedback::StopEffect(APlayerController* Controller, UForceFeedbackEffect* Effect, FName Tag)
{
    FControllerForceFeedback* Record = FindRecord(Controller);
    if (!Record)
    {
        return;
    }
    // A null Effect or a None tag acts as a wildcard. With both given, a play must match both;
    // with neither, every effect on the controller goes.
    Record->Effects.RemoveAll([&](const FActiveForceFeedbackEffect& E)
                              { return (!Effect || E.Effect.Get() == Effect) && (Tag.IsNone() || E.Parameters.Tag == Tag); });
}

void FForceFeedback::Update(float DeltaSeconds)
{
    TArray<FControllerForceFeedback>& Controllers = State().Controllers;
    // Must run before the loop, which uses each record's controller without a null check.
    Controllers.RemoveAll([](const FControllerForceFeedback& R) { return !R.Controller.IsValid(); });
    const float Step = FMath::Max(DeltaSeconds, 0.f);
    for (FControllerForceFeedback& Record : Controllers)
    {
        APlayerController* Controller = Record.Controller.Get();
        const ULocalPlayer* Player = Controller->GetLocalPlayer();
        Record.ControllerId = Player ? Player->GetControllerId() : -1;
        const UWorld* World = Controller->GetWorld();
        Record.bPaused = World && World->IsPaused();
        const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
        const float Dilation = Settings ? Settings->GetEffectiveTimeDilation() : 1.f;

        // Starts afresh each update, so a motor falls back once nothing drives it.
        FForceFeedbackValues Output;
        if (!Record.bPaused)
        {
            for (FDynamicForceFeedbackEntry& Entry : Record.DynamicEntries)
            {
                if (!Entry.bUntilStopped)
                {
                    // Dynamic entries count down by the undilated step, and hold their remaining
                    // time while paused. Expiry is tested before mixing: 0.05 s left with a 0.1 s
                    // step adds nothing this frame.
                    Entry.TimeLeft -= Step;
                }
            }
            Record.DynamicEntries.RemoveAll([](const FDynamicForceFeedbackEntry& E) { return !E.bUntilStopped && E.TimeLeft <= 0.f; });
            for (const FDynamicForceFeedbackEntry& Entry : Record.DynamicEntries)
            {
                RaiseMotors(Output, Entry.Intensity, Entry.bAffectsLeftLarge, Entry.bAffectsLeftSmall, Entry.bAffectsRightLarge,
                            Entry.bAffectsRightSmall);
            }
        }
        // The index advances only when an effect stays, because removal slides the next one into
        // the same slot.
        for (int32 Index = 0; Index < Record.Effects.Num();)
        {
            FActiveForceFeedbackEffect& Active = Record.Effects[Index];
            const UForceFeedbackEffect* Effect = Active.Effect.Get();
            if (!Effect)
            {
                Record.Effects.RemoveAt(Index);
                continue;
            }
            if (Record.bPaused && !Active.Parameters.bPlayWhilePaused)
            {
                ++Index;
                continue;
            }
            // Time advances before sampling, so the first sample is one step in. With a step of
            // 0.1 and a dilation of 0.5 the effect moves 0.05, or the full 0.1 if it ignores
            // dilation.
            Active.PlayTime += Active.Parameters.bIgnoreTimeDilation ? Step : Step * Dilation;
            const float Duration = Effect->GetDuration();
            if (Active.PlayTime > Duration)
            {
                // The zero-duration test also ends looping effects without a length, keeping a
                // zero divisor from Fmod.
                if (!Active.Parameters.bLooping || Duration <= 0.f)
                {
                    Record.Effects.RemoveAt(Index);
                    continue;
                }
                // Keeps the overshoot so that loops don't drift: 1.3 in a 1.0 s effect resumes at
                // 0.3.
                Active.PlayTime = FMath::Fmod(Active.PlayTime, Duration);
            }
            Effect->GetValues(Active.PlayTime, Output);
            ++Index;
        }
        // Written while paused too, so only effects allowed to play then still drive the motors.
        Record.Output = Output;
    }
}

// Null until something has been played on the controller. Don't hold the pointer across a play,
// Update or Reset, which can move or remove records.
const FControllerForceFeedback* FForceFeedback::Find(const APlayerController* Controller)
{
    return FindRecord(Controller);
}

FForceFeedbackValues FForceFeedback::GetOutput(const APlayerController* Controller)
{
    const FControllerForceFeedback* Record = FindRecord(Controller);
    return Record ? Record->Output : FForceFeedbackValues();
}

const TArray<FControllerForceFeedback>& FForceFeedback::GetAll()
{
    return State().Controllers;
}

// Leaves NextHandle alone, so a handle kept from before the reset can't match an entry started
// after it.
void FForceFeedback::Reset()
{
    State().Controllers.Reset();
}
} // namespace ZE

// Keep the returned handle and pass it as ActionHandle to change or stop this rumble later.
FDynamicForceFeedbackHandle APlayerController::PlayDynamicForceFeedback(float Intensity, float Duration, bool bAffectsLeftLarge,
                                                                        bool bAffectsLeftSmall, bool bAffectsRightLarge,
                                                                        bool bAffectsRightSmall, EDynamicForceFeedbackAction::Type Action,
                                                                        FDynamicForceFeedbackHandle ActionHandle)
{
    return ZE::FForceFeedback::PlayDynamic(this, Intensity, Duration, bAffectsLeftLarge, bAffectsLeftSmall, bAffectsRightLarge,
                                           bAffectsRightSmall, Action, ActionHandle);
}

void APlayerController::ClientPlayForceFeedback(UForceFeedbackEffect* ForceFeedbackEffect, FForceFeedbackParameters Params)
{
    ZE::FForceFeedback::PlayEffect(this, ForceFeedbackEffect, Params);
}

// Affects curve effects only; dynamic rumbles keep running until their time or handle ends them.
void APlayerController::ClientStopForceFeedback(UForceFeedbackEffect* ForceFeedbackEffect, FName Tag)
{
    ZE::FForceFeedback::StopEffect(this, ForceFeedbackEffect, Tag);
}
