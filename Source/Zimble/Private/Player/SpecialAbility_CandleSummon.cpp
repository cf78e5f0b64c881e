/*
 * Spawns a ring of candle actors round the hero, evenly spaced from a random starting angle.
 * Activate makes all its checks first, then plays the cues, places the candles and shows the
 * shout. The candles share one tuning, filled from the hero's stats at the moment of the summon,
 * and differ only in their place and first-shot delay.
 */
#include "Player/SpecialAbility_CandleSummon.h"

#include "Cube/CubeWorld.h"
#include "GameFramework/World.h"
#include "Player/CandleSentry.h"
#include "Render/StaticMesh.h"

ZE_BEGIN_REFLECT(USpecialAbility_CandleSummon, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(candleCount)
ZE_PROPERTY(ringRadius)
ZE_PROPERTY(lifetime)
ZE_PROPERTY(fireInterval)
ZE_PROPERTY(flameDamage)
ZE_PROPERTY(range)
ZE_PROPERTY(flameSpeed)
ZE_PROPERTY(candleMesh)
ZE_PROPERTY(candleScale)
ZE_PROPERTY(flameMesh)
ZE_PROPERTY(flameScale)
ZE_END_REFLECT()

namespace
{
constexpr int32 GoldenExtraCandles = 3;
// Candles stay this far inside the face border.
constexpr float BorderMargin = 60.f;
// Before the first candle's first shot; the others follow spread over one interval.
constexpr float FirstShotDelay = 0.4f;
} // namespace

bool USpecialAbility_CandleSummon::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    ACubeWorld* Cube = ACubeWorld::Find(Activation.world);
    // Tested before the cues, so a refused summon makes no sound and costs no cooldown.
    if (!Cube || !candleMesh)
    {
        return false;
    }
    PlayCues(Activation);
    PlaceCandles(Activation, *Cube, radiusScale * Activation.area);
    Present(Activation);
    return true;
}

void USpecialAbility_CandleSummon::PlaceCandles(const FActivation& Activation, ACubeWorld& cube, float reach)
{
    FCandleSentryTuning Tuning;
    Tuning.lifetime = lifetime;
    Tuning.fireInterval = fireInterval;
    Tuning.flameDamage = Activation.damage * damageScale * flameDamage;
    // Here reach is a multiplier, not a distance. Below 1 it shrinks the ring but not the range:
    // 0.8 gives a ring of 208 and leaves the range at 950, while 2 gives 520 and 1900.
    Tuning.range = FMath::Max(reach, 1.f) * range;
    Tuning.flameSpeed = flameSpeed;
    Tuning.candleScale = candleScale;
    Tuning.flameScale = flameScale;
    Tuning.flameMesh = flameMesh;

    const int32 Count = bGolden ? candleCount + GoldenExtraCandles : candleCount;
    // Near an edge the clamp pulls candles back onto the hero's own face, so the ring is flattened
    // there rather than continued on the next face.
    const float Limit = cube.GetHalfSize() - BorderMargin;
    const float Start = RandomAngle();
    FActorSpawnParameters Spawn;
    Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Four candles stand a quarter turn apart. A count of zero or less skips the loop, so the
        // divisions by Count never see zero.
        const float Angle = Start + Index * 2.f * UE_PI / Count;
        const FVector2D Offset = FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)) * (ringRadius * reach);
        const FFacePoint Point(Activation.centre.face, ClampToFace(Activation.centre.position + Offset, Limit));
        if (ACandleSentry* Sentry = Activation.world->SpawnActor<ACandleSentry>(Spawn))
        {
            // The stagger keeps the candles from firing in unison: four at an interval of 0.55 get
            // delays of 0.4, 0.5375, 0.675 and 0.8125 seconds.
            Sentry->PlaceSentry(&cube, Point, candleMesh, Tuning, Index * fireInterval / Count + FirstShotDelay);
        }
    }
}

void USpecialAbility_CandleSummon::Present(const FActivation& Activation) const
{
    RingAtCentre(Activation, FLinearColor(1.f, 0.7f, 0.25f, 1.f), 40.f, 1.3f * radiusScale * Activation.area * ringRadius, 0.5f, 0.9f);
    BurstAtCentre(Activation, 160.f, EBurstStyle::Sparkle, FLinearColor(1.f, 0.8f, 0.35f, 1.f), 24, 1.4f);
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "CandlesGolden", "BOUGIES D'OR !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Candles", "LES BOUGIES !");
    Shout(Activation, 280.f, bGolden ? GoldenText : Text);
    Trauma(Activation, 0.2f);
}
