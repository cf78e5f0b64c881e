// The enemy tick's last stage: every living enemy on a face that changed becomes one instance of
// its kind's mesh, posed by its state (arrival drop, hit squash, ability poses), with four custom
// floats (flash, then the glow's red, green and blue) that the enemy material shows.
#include "Cube/CubeWorld.h"
#include "Enemies/EnemyRules.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"

using namespace EnemyRules;

namespace
{
// Flash strength lost per second, so a full flash of 1 is gone after 0.1 seconds.
constexpr float FlashFade = 10.f;
// Seconds a pulse takes to run from 1 down to 0.
constexpr float PulseTime = 0.22f;
// At mid-pulse an enemy is 1.22 times as wide and 0.78 times as tall as at rest.
constexpr float SquashDepth = 0.22f;
constexpr float DefaultDropHeight = 700.f;
// The arrival is hidden until its last 40 %, then falls from the drop height.
constexpr float DropShare = 0.4f;
constexpr float MovingKnockback = 1.f;

const FLinearColor EnragedGlow(1.f, 0.08f, 0.04f, 1.f);
const FLinearColor EliteGlow(1.f, 0.7f, 0.12f, 1.f);
const FLinearColor HasteGlow(0.25f, 0.2f, 0.05f, 0.25f);
const FLinearColor BurnGlow(1.f, 0.35f, 0.05f, 1.f);
const FLinearColor SlowGlow(0.1575f, 0.3375f, 0.45f, 0.45f);

// Sine and cosine of half an angle in degrees, in float: a pose is drawn in float, and this runs
// for every drawn enemy. An angle of zero (either sign) is its own sine, so most poses, which
// neither pitch nor roll, pay for the yaw alone.
void HalfAngleSinCos(float Degrees, double& OutSin, double& OutCos)
{
    if (Degrees == 0.f)
    {
        // Passing the zero through keeps its sign, as the sine would.
        OutSin = Degrees;
        OutCos = 1.0;
        return;
    }
    // Dropping a full turn shifts the half angle by 180 degrees, which negates both sine and
    // cosine. The quaternion changes sign but stands for the same rotation: 450 degrees is drawn
    // as 90.
    const float Turn = FMath::Abs(Degrees) < 360.f ? Degrees : FMath::Fmod(Degrees, 360.f);
    float Sin, Cos;
    FMath::SinCos(&Sin, &Cos, Turn * (UE_PI / 360.f));
    OutSin = Sin;
    OutCos = Cos;
}

// FRotator(Pitch, Yaw, Roll).Quaternion()'s formula.
FQuat PoseRotation(float Pitch, float Yaw, float Roll)
{
    double SP, CP, SY, CY, SR, CR;
    HalfAngleSinCos(Pitch, SP, CP);
    HalfAngleSinCos(Yaw, SY, CY);
    HalfAngleSinCos(Roll, SR, CR);
    return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
}
} // namespace

void UEnemySubsystem::UpdateRendering(float deltaTime)
{
    if (registeredTypes.IsEmpty())
    {
        return;
    }
    const int32 Count = healths.Num();
    for (int32 Slot = 0; Slot < Count; ++Slot)
    {
        const FVector2D& Knockback = knockbacks[Slot];
        // Marked before the values below decay, so the frame in which a flash or pulse reaches
        // zero still redraws the face and leaves the enemy in its resting look.
        if (hitFlashes[Slot] > 0.f || pulses[Slot] > 0.f || appearTimers[Slot] > 0.f || FMath::Abs(Knockback.X) > MovingKnockback ||
            FMath::Abs(Knockback.Y) > MovingKnockback)
        {
            MarkFaceDirty(faces[Slot]);
        }
        hitFlashes[Slot] = FMath::Max(hitFlashes[Slot] - FlashFade * deltaTime, 0.f);
        pulses[Slot] = FMath::Max(pulses[Slot] - deltaTime / PulseTime, 0.f);
    }

    const UFeedbackConfig* Config = feedbackSubsystem ? feedbackSubsystem->GetConfig() : nullptr;
    const float DropHeight = Config ? Config->spawnDropHeight : DefaultDropHeight;
    renderer.ClearInstances();
    for (int32 Slot = 0; Slot < Count; ++Slot)
    {
        const ECubeSide Face = faces[Slot];
        // A clean face adds no instances here; Flush receives faceDirty, which tells such a face
        // from a dirty one whose enemies are all dead.
        if (healths[Slot] <= 0.f || !faceDirty[int32(Face)])
        {
            continue;
        }
        const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
        float Windup = 0.f;
        // PoseOf also fills Windup, so it has to run before the flicker is computed. The transform
        // and the four floats go to the same kind and face in the same order, which keeps instance
        // n matched to floats 4n to 4n + 3.
        renderer.GetBucket(Record.visualIndex, Face).Add(PoseOf(Slot, Record, DropHeight, Windup));
        // Swings between 0 and 0.35 during a windup; the larger of this and the hit flash is
        // shown, so a fresh hit is never dimmed.
        const float Flicker = Windup > 0.f ? (FMath::Sin(ages[Slot] * 30.f) + 1.f) * 0.175f : 0.f;
        const FLinearColor Glow = HasGlow(Slot) ? GetGlowColor(Slot) : FLinearColor(0.f, 0.f, 0.f, 1.f);
        TArray<float>& Data = renderer.GetData(Record.visualIndex, Face);
        const int32 First = Data.AddUninitialized(4);
        // Taken after the array has grown, because growing may move its memory.
        float* Floats = Data.GetData() + First;
        Floats[0] = FMath::Max(hitFlashes[Slot], Flicker);
        Floats[1] = Glow.R;
        Floats[2] = Glow.G;
        Floats[3] = Glow.B;
    }
    renderer.Flush(cubeWorld, faceDirty, cubeWorld->GetHiddenFace());
    // Cleared only once Flush has read them.
    for (bool& bDirty : faceDirty)
    {
        bDirty = false;
    }
}

// Starts from the resting pose and lets arrival, pulse and ability change it in that order. It
// alters no enemy state; the windup progress goes back through outWindup.
FORCEINLINE FTransform UEnemySubsystem::PoseOf(int32 slot, const FEnemyTypeRecord& record, float dropHeight, float& outWindup) const
{
    const float Size = scales[slot] * record.meshScale;
    const float Age = ages[slot];
    const uint8 State = abilityStates[slot];
    const float Timer = abilityTimers[slot];
    float Height = record.heightOffset;
    float Pitch = 0.f;
    float Yaw = facings[slot];
    float Roll = 0.f;

    float Visible = 1.f;
    const float Appear = appearTimers[slot];
    const float AppearTime = appearDurations[slot];
    if (Appear > 0.f && AppearTime > 0.f)
    {
        // With an arrival of 1 second the enemy has zero scale until 0.4 seconds remain. At 0.2
        // seconds left Fall is 0.5, so it hangs at 0.75 of the drop height, and it speeds up
        // towards the ground.
        if (Appear > DropShare * AppearTime)
        {
            Visible = 0.f;
        }
        else
        {
            const float Fall = 1.f - Appear / (DropShare * AppearTime);
            Height += (1.f - Fall * Fall) * dropHeight;
        }
    }
    // The sine is zero at pulse 1 and at pulse 0, so the squash eases in and out without a jump.
    const float Squash = pulses[slot] > 0.f ? FMath::Sin(pulses[slot] * PI) * SquashDepth : 0.f;
    float Wide = (1.f + Squash) * Size * Visible;
    float Tall = (1.f - Squash) * Size * Visible;
    // Rises from 0 to 1 as the timer falls from abilityWindup to 0; a kind with no windup time
    // stays at 0 instead of dividing by it.
    outWindup = (State == AbilityWindup && record.abilityWindup > 0.f) ? FMath::Clamp(1.f - Timer / record.abilityWindup, 0.f, 1.f) : 0.f;
    const float Windup = outWindup;

    switch (record.ability)
    {
    case EEnemyAbility::Charge:
        if (record.bDiesAfterAbility && State == AbilityActive)
        {
            // A suicide charger dives forward as its charge runs out.
            const float Progress = record.abilityDuration > 0.f ? FMath::Clamp(1.f - Timer / record.abilityDuration, 0.f, 1.f) : 1.f;
            // The tilt reaches its limit of 80 degrees at a progress of about 0.13 and holds
            // there.
            Pitch = -FMath::Min(600.f * Progress, 80.f);
        }
        else if (State == AbilityWindup)
        {
            Pitch = -12.f * Windup;
        }
        else if (State == AbilityActive)
        {
            Pitch = -18.f;
        }
        break;
    case EEnemyAbility::Explode:
    {
        // Size is unchanged at windup 0 and trembles between 1.39 and 1.51 times at full windup.
        const float Swell = 1.f + (0.45f + 0.06f * FMath::Sin(Age * 40.f)) * Windup;
        Wide *= Swell;
        Tall *= Swell;
        break;
    }
    case EEnemyAbility::Burrow:
        if (State != AbilityActive)
        {
            // A flat mound, rising during the windup.
            Wide = 1.35f * Size * Visible;
            // Both sizes are set afresh rather than multiplied, so the pulse squash does not show
            // on a mound, but Visible still hides it during arrival.
            Tall = (0.32f + 0.25f * Windup) * Size * Visible;
        }
        break;
    case EEnemyAbility::Blink:
        if (State == AbilityWindup)
        {
            const float Shrink = FMath::Max(1.f - Windup, 0.15f);
            Wide *= Shrink;
            Tall *= Shrink;
        }
        break;
    case EEnemyAbility::Spin:
        if (State == AbilityActive)
        {
            // Replaces the facing with two and a half turns per second.
            Yaw = FMath::Fmod(Age * 900.f, 360.f);
        }
        else if (State == AbilityRecovery)
        {
            Roll = FMath::Sin(Age * 18.f) * 18.f;
        }
        break;
    default:
        break;
    }
    const FVector2D& Position = positions[slot];
    return FTransform(PoseRotation(Pitch, Yaw, Roll), FVector(Position.X, Position.Y, Height), FVector(Wide, Wide, Tall));
}

// Has to cover every condition GetGlowColor reacts to, since UpdateRendering draws black without
// asking for the colour when this is false.
FORCEINLINE bool UEnemySubsystem::HasGlow(int32 slot) const
{
    return affixes[slot] != 0 || tiers[slot] > 0 || hasteTimers[slot] > 0.f || burnTimers[slot] > 0.f || slowTimers[slot] > 0.f;
}

FLinearColor UEnemySubsystem::GetGlowColor(int32 slot) const
{
    FLinearColor Glow(0.f, 0.f, 0.f, 1.f);
    if (!IsValidSlot(slot))
    {
        return Glow;
    }
    const float Age = ages[slot];
    const uint8 Affixes = affixes[slot];
    // Only one of enraged, other affix or tier sets the base glow, in that order. Haste is added
    // on top, then burn or else slow, so channels can add up to more than 1.
    if (Affixes & AffixEnraged)
    {
        Glow += EnragedGlow * (0.7f + 0.3f * FMath::Sin(Age * 7.f));
    }
    else if (Affixes != 0)
    {
        Glow += EliteGlow * (0.45f + 0.25f * FMath::Sin(Age * 4.f));
    }
    else if (tiers[slot] > 0)
    {
        const float Rate = tiers[slot] == 1 ? 4.5f : 6.f;
        Glow += TierGlow[tiers[slot]] * (0.55f + 0.3f * FMath::Sin(Age * Rate));
    }
    if (hasteTimers[slot] > 0.f)
    {
        Glow += HasteGlow;
    }
    if (burnTimers[slot] > 0.f)
    {
        Glow += BurnGlow * (0.5f + 0.3f * FMath::Sin(Age * 18.f));
    }
    else if (slowTimers[slot] > 0.f)
    {
        Glow += SlowGlow;
    }
    return Glow;
}
