/*
 * Fires a ring of straight beams and then shoves back what stands close. Activate works out count,
 * width and damage once, turns a random start angle into evenly spaced directions, and clips each
 * beam at the face border before FireBeam samples enemies along it. The push comes after the
 * beams, so it only moves enemies that survived them. Hits are summed over the beams and handed to
 * Present, which feeds them to the hit stop. beamHits is scratch state that belongs to one beam at
 * a time.
 */
#include "Player/SpecialAbility_LaserGaze.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"

ZE_BEGIN_REFLECT(USpecialAbility_LaserGaze, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(beams)
ZE_PROPERTY(length)
ZE_PROPERTY(halfWidth)
ZE_PROPERTY(damage)
ZE_PROPERTY(pushRadius)
ZE_PROPERTY(beamColor)
ZE_END_REFLECT()

namespace
{
constexpr float GoldenBeamScale = 1.5f;
// The half size assumed without a cube.
constexpr float DefaultHalfSize = 4000.f;
constexpr int32 MaxSegments = 40;
constexpr float PushSpeed = 1400.f;
// A direction component below this never reaches its border.
constexpr double AxisEpsilon = 1e-4;
} // namespace

bool USpecialAbility_LaserGaze::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    PlayCues(Activation, ZimbleCues::PlayerLaser);
    const float Reach = radiusScale * Activation.area;
    const ACubeWorld* Cube = Activation.enemies->GetCubeWorld();
    const float HalfSize = Cube ? Cube->GetHalfSize() : DefaultHalfSize;
    // 16 beams become 24 when golden. A count of 0 skips the loop, so the division by Count below
    // is never reached.
    const int32 Count = bGolden ? FMath::RoundToInt(beams * GoldenBeamScale) : beams;
    // Width grows with the square root of the reach while length grows in step with it: a reach of
    // 4 gives beams four times as long but only twice as wide, 110 instead of 55. The inner Max
    // keeps a negative reach out of the root.
    const float BeamHalfWidth = FMath::Sqrt(FMath::Max(Reach, 0.f)) * halfWidth;
    const float Damage = EffectiveDamage(Activation, damage);
    const float Start = RandomAngle();
    int32 Hits = 0;
    for (int32 Beam = 0; Beam < Count; ++Beam)
    {
        const float Angle = Start + Beam * 2.f * UE_PI / Count;
        const FVector2D Direction(FMath::Cos(Angle), FMath::Sin(Angle));
        const float BeamLength = ClipToFace(Activation.centre.position, Direction, length * Reach, HalfSize);
        Hits += FireBeam(Activation, Direction, BeamLength, BeamHalfWidth, Damage);
    }
    PushAway(Activation, Reach * pushRadius);
    Present(Activation, Reach, Hits);
    return true;
}

// For each axis the distance to the border ahead is divided by the direction's component, and the
// shortest result wins. From X 3500 on a face of half size 4000, a beam along +X of length 1100 is
// cut to 500. A centre already past the border gives 0, not a negative length.
float USpecialAbility_LaserGaze::ClipToFace(FVector2D centre, FVector2D direction, float length, float halfSize)
{
    float Clipped = length;
    for (int32 Axis = 0; Axis < 2; ++Axis)
    {
        const double Component = direction[Axis];
        if (FMath::Abs(Component) > AxisEpsilon)
        {
            const double Border = Component > 0.0 ? halfSize : -halfSize;
            Clipped = FMath::Min(Clipped, float(FMath::Max((Border - centre[Axis]) / Component, 0.0)));
        }
    }
    return Clipped;
}

int32 USpecialAbility_LaserGaze::FireBeam(const FActivation& Activation, FVector2D direction, float beamLength, float beamHalfWidth,
                                          float beamDamage)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    // The width is floored for the count only: a zero width must not divide by zero.
    const int32 Segments = FMath::Clamp(FMath::CeilToInt(beamLength / FMath::Max(beamHalfWidth, 1.f)), 1, MaxSegments);
    // Cleared per beam, so an enemy where two beams overlap is hurt by both and counted twice in
    // the total.
    beamHits.Reset();
    // Both ends are sampled, so there is one sample more than segments: 1100 long and 55 half wide
    // gives 20 segments and 21 samples. Beyond 40 segments the samples move further apart instead.
    for (int32 Sample = 0; Sample <= Segments; ++Sample)
    {
        const FVector2D Point = Activation.centre.position + direction * (double(Sample) * beamLength / Segments);
        for (const int32 Slot : FindEnemiesWithin(Activation, Point, beamHalfWidth))
        {
            const int32 Id = Enemies.GetEnemyId(Slot);
            // Neighbouring samples overlap and find the same enemy again, so its id is checked
            // before it is hurt.
            if (beamHits.Contains(Id) || !Enemies.IsEnemyAlive(Slot))
            {
                continue;
            }
            beamHits.Add(Id);
            Enemies.DamageEnemy(Slot, beamDamage, EDamageSource::Item);
        }
    }
    if (UFeedbackSubsystem* Feedback = Activation.feedback)
    {
        const FFacePoint End(Activation.centre.face, Activation.centre.position + direction * double(beamLength));
        Feedback->BeamAt(Activation.centre, 150.f, End, 35.f, BeamColour(), 16.f);
        Feedback->BurstAt(End, 35.f, EBurstStyle::Spark, BeamColour(), 3, 1.2f);
    }
    return beamHits.Num();
}

void USpecialAbility_LaserGaze::PushAway(const FActivation& Activation, float reach)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const FVector2D Centre = Activation.centre.position;
    for (const int32 Slot : FindEnemiesWithin(Activation, Centre, reach))
    {
        if (Enemies.IsEnemyAlive(Slot))
        {
            Enemies.ApplyKnockback(Slot, DirectionTo(Centre, Enemies.positions[Slot], FVector2D::ZeroVector) * PushSpeed);
        }
    }
}

FLinearColor USpecialAbility_LaserGaze::BeamColour() const
{
    return bGolden ? FLinearColor(1.f, 0.82f, 0.25f, 1.f) : beamColor;
}

void USpecialAbility_LaserGaze::Present(const FActivation& Activation, float reach, int32 hits) const
{
    // The ring ends at the same radius PushAway used, so it shows how far the push reached.
    RingAtCentre(Activation, BeamColour(), 40.f, reach * pushRadius, 0.35f, 0.9f);
    BurstAtCentre(Activation, 150.f, EBurstStyle::Spark, BeamColour(), 24, 1.8f);
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "GazeGolden", "REGARD DORÉ !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Gaze", "PEW PEW !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    Trauma(Activation, bGolden ? 0.5f : 0.32f);
    HitStopFor(Activation, hits, 20, 0.003f, 0.05f);
}
