// Game feel on the real-time clock: trauma and its noise shake, rumble, camera moments, hit-stops,
// slow motion and the single write of the global time dilation.
#include "Core/JolletUserSettings.h"
#include "Core/PlatformTime.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"

namespace
{
// Weaker amounts add trauma without starting a rumble.
constexpr float MinRumbleAmount = 0.03f;
// A new rumble must be this much stronger to cut a running one.
constexpr float RumbleOvertake = 0.05f;
constexpr float DefaultShakeMaxOffset = 45.f;
constexpr float DefaultShakeMaxRoll = 2.5f;
constexpr float DefaultTraumaDecay = 1.6f;
constexpr float DefaultHitStopDilation = 0.05f;
constexpr float ShakeFrequency = 23.f;
constexpr float RollFrequency = 17.f;
constexpr float MinSlowMotionScale = 0.05f;

// The user's 0..10 setting as a 0..1 factor.
float SettingFactor(int32 Setting)
{
    // A setting of 7 gives 0.7; 12 is held to 10 and gives 1.
    return float(FMath::Clamp(Setting, 0, 10)) * 0.1f;
}

// Fast rise over the first fifth, then a smooth fall.
float MomentEnvelope(float Progress)
{
    if (Progress < 0.2f)
    {
        // At progress 0.1, Rise is 0.5 and the envelope 0.75; it reaches 1 at 0.2, where the fall
        // starts.
        const float Rise = 1.f - 5.f * Progress;
        return 1.f - Rise * Rise;
    }
    const float Fall = (Progress - 0.2f) / 0.8f;
    // Two parabolas that meet at 0.5 when Fall is 0.5, so the curve has no jump there and ends at
    // 0.
    return Fall < 0.5f ? 1.f - 2.f * Fall * Fall : 2.f * (1.f - Fall) * (1.f - Fall);
}
} // namespace

void UFeedbackSubsystem::AddTrauma(float amount)
{
    const UJolletUserSettings* Settings = UJolletUserSettings::Get();
    const float Rumble = SettingFactor(Settings->GetRumble());
    APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    if (Rumble > 0.f && amount >= MinRumbleAmount && Controller)
    {
        const double Now = FPlatformTime::Seconds();
        // The 0.15 floor comes before the user's factor, so a low setting can still go below it.
        // Amount 0.3 at full setting gives 0.75.
        const float Intensity = FMath::Max(FMath::Min(amount * 2.5f, 1.f), 0.15f) * Rumble;
        // A rumble that fails this test is dropped, not queued; its trauma is still added below.
        if (Now >= rumbleUntil || Intensity > lastRumbleIntensity + RumbleOvertake)
        {
            // Amount 0.3 lasts 0.235 s.
            const float Duration = FMath::Clamp(0.45f * amount + 0.1f, 0.1f, 0.5f);
            Controller->PlayDynamicForceFeedback(Intensity, Duration, true, true, true, true, EDynamicForceFeedbackAction::Start);
            lastRumbleIntensity = Intensity;
            rumbleUntil = Now + Duration;
        }
    }
    const float Multiplier = config ? config->shakeMultiplier : 1.f;
    // The clamp to 0..1 also bounds the squared strength in GetCameraShake.
    trauma = FMath::Clamp(trauma + SettingFactor(Settings->GetScreenShake()) * Multiplier * amount, 0.f, 1.f);
}

// Reads the shake without advancing it: DecayShake moves the clock, so repeated reads in between
// agree.
void UFeedbackSubsystem::GetCameraShake(FVector& offset, float& roll) const
{
    const float MaxOffset = config ? config->shakeMaxOffset : DefaultShakeMaxOffset;
    const float MaxRoll = config ? config->shakeMaxRoll : DefaultShakeMaxRoll;
    // Squaring softens small trauma: 0.5 gives a quarter of the full offset.
    const float Strength = trauma * trauma;
    const float Clock = ShakeFrequency * shakeClock;
    offset.X = FMath::PerlinNoise1D(Clock) * MaxOffset * Strength;
    // The added constants read distant stretches of the same noise, so the axes do not move in
    // step.
    offset.Y = FMath::PerlinNoise1D(Clock + 51.7f) * MaxOffset * Strength;
    offset.Z = FMath::PerlinNoise1D(Clock + 97.3f) * MaxOffset * 0.5f * Strength;
    roll = FMath::PerlinNoise1D(RollFrequency * shakeClock + 13.1f) * MaxRoll * Strength;
}

void UFeedbackSubsystem::CameraMoment(float zoom, float pitch, float roll, float duration)
{
    // The duration becomes a divisor in GetCameraMoments, so it must be above 0; the negated test
    // also turns away NaN. A full list drops the new moment.
    if (!(duration > 0.f) || cameraMoments.Num() >= MaxCameraMoments)
    {
        return;
    }
    const float Multiplier = config ? config->cameraMomentMultiplier : 1.f;
    const float Scale = SettingFactor(UJolletUserSettings::Get()->GetScreenShake()) * Multiplier;
    cameraMoments.Add({Scale * zoom, Scale * pitch, Scale * roll, duration, 0.f});
}

void UFeedbackSubsystem::GetCameraMoments(float& zoom, float& pitch, float& roll) const
{
    zoom = 0.f;
    pitch = 0.f;
    roll = 0.f;
    for (const FCameraMoment& Moment : cameraMoments)
    {
        // A 0.6 s moment that is 0.36 s old has progress 0.6 and counts half.
        const float Envelope = MomentEnvelope(FMath::Clamp(Moment.elapsed / Moment.duration, 0.f, 1.f));
        zoom += Envelope * Moment.zoom;
        pitch += Envelope * Moment.pitch;
        roll += Envelope * Moment.roll;
    }
    zoom = FMath::Clamp(zoom, -0.35f, 0.5f);
    pitch = FMath::Clamp(pitch, -15.f, 15.f);
    roll = FMath::Clamp(roll, -8.f, 8.f);
}

void UFeedbackSubsystem::HitStop(float duration, bool bMajor)
{
    const float Multiplier = config ? config->hitStopMultiplier : 1.f;
    const float Scaled = duration * Multiplier;
    const UWorld* World = GetWorld();
    if (!(Scaled > 0.f) || !World || World->IsPaused())
    {
        return;
    }
    // The unscaled duration is compared, so the multiplier does not change which hits are major.
    // Without a config no hit is pooled.
    if (bMajor || !config || duration >= config->hitStopMajorDuration)
    {
        PlayHitStop(Scaled);
        return;
    }
    // Small hits pool into one group stop; a half-life of 0 or below keeps no carry-over.
    const double Now = FPlatformTime::Seconds();
    const float HalfLife = config->hitStopChargeHalfLife;
    // With a half-life of 0.2 s, a charge of 0.04 is worth 0.02 after 0.2 s.
    const float Carried = HalfLife > 0.f ? hitStopCharge * float(FMath::Pow(0.5, (Now - lastChargeTime) / HalfLife)) : 0.f;
    hitStopCharge = Carried + Scaled;
    lastChargeTime = Now;
    // Charge and trigger both carry Multiplier, so it does not change how many hits are needed.
    // The cooldown runs from the last stop played, major ones included, and the charge keeps
    // building meanwhile.
    if (hitStopCharge >= Multiplier * config->hitStopGroupTrigger && Now - lastHitStopTime >= config->hitStopCooldown)
    {
        PlayHitStop(FMath::Min(hitStopCharge * config->hitStopGroupScale, Multiplier * config->hitStopGroupMax));
        hitStopCharge = 0.f;
    }
}

void UFeedbackSubsystem::PlayHitStop(float duration)
{
    const double Now = FPlatformTime::Seconds();
    lastHitStopTime = Now;
    // A short stop never cuts a longer one that is still running.
    hitStopUntil = FMath::Max(Now + double(duration), hitStopUntil);
    ++hitStopCount;
    RefreshTimeDilation();
}

void UFeedbackSubsystem::SlowMotion(float scale, float duration)
{
    const UWorld* World = GetWorld();
    if (!(duration > 0.f) || !World || World->IsPaused())
    {
        return;
    }
    const double Now = FPlatformTime::Seconds();
    // An overlapping slow motion keeps the slower scale; none ever speeds the game up.
    const float Wanted = slowMotionUntil > Now ? FMath::Min(slowMotionScale, scale) : scale;
    slowMotionScale = FMath::Clamp(Wanted, MinSlowMotionScale, 1.f);
    // The later end wins: a 0.8 request during a 0.3 slow motion can lengthen it but not lift its
    // scale.
    slowMotionUntil = FMath::Max(Now + double(duration), slowMotionUntil);
    RefreshTimeDilation();
}

// Works out the dilation from the current state. A hit-stop goes before slow motion, whose scale
// returns if it is still running when the stop ends.
void UFeedbackSubsystem::RefreshTimeDilation()
{
    const double Now = FPlatformTime::Seconds();
    if (hitStopUntil > 0.0 && hitStopUntil <= Now)
    {
        hitStopUntil = 0.0;
    }
    if (slowMotionUntil > 0.0 && slowMotionUntil <= Now)
    {
        slowMotionUntil = 0.0;
    }
    float Dilation = 1.f;
    if (hitStopUntil > 0.0)
    {
        Dilation = config ? config->hitStopTimeDilation : DefaultHitStopDilation;
    }
    else if (slowMotionUntil > 0.0)
    {
        Dilation = slowMotionScale;
    }
    // The death and victory slow motion replaces every other dilation.
    if (externalTimeDilation < 1.f)
    {
        Dilation = externalTimeDilation;
    }
    const bool bDilated = Dilation < 1.f;
    // bTimeDilated still holds the previous result here, so the first refresh after a dilation
    // ends writes the normal speed back.
    if (bDilated || bTimeDilated || speedFactor < 1.f)
    {
        UGameplayStatics::SetGlobalTimeDilation(GetWorld(), Dilation * speedFactor);
    }
    bTimeDilated = bDilated;
}

void UFeedbackSubsystem::RefreshWhenStopsEnd()
{
    const double Now = FPlatformTime::Seconds();
    // The refresh zeroes an end time that has passed, so each end triggers it once.
    if ((hitStopUntil > 0.0 && hitStopUntil <= Now) || (slowMotionUntil > 0.0 && slowMotionUntil <= Now))
    {
        RefreshTimeDilation();
    }
}

void UFeedbackSubsystem::DecayShake(float realDeltaTime)
{
    const float Decay = config ? config->traumaDecay : DefaultTraumaDecay;
    trauma = FMath::Max(trauma - Decay * realDeltaTime, 0.f);
    shakeClock += realDeltaTime;
    // Backwards, because RemoveAtSwap fills the gap with the last moment, which has already been
    // aged.
    for (int32 Index = cameraMoments.Num() - 1; Index >= 0; --Index)
    {
        FCameraMoment& Moment = cameraMoments[Index];
        Moment.elapsed += realDeltaTime;
        if (!(Moment.elapsed < Moment.duration))
        {
            cameraMoments.RemoveAtSwap(Index);
        }
    }
}

void UFeedbackSubsystem::RestoreTimeDilation()
{
    // Writes a plain 1, without speedFactor, and only if a stop, a slow motion or an earlier
    // dilation is on record.
    if (hitStopUntil > 0.0 || slowMotionUntil > 0.0 || bTimeDilated)
    {
        UGameplayStatics::SetGlobalTimeDilation(GetWorld(), 1.f);
    }
    hitStopUntil = 0.0;
    slowMotionUntil = 0.0;
    bTimeDilated = false;
}
