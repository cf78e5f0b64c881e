#include "Player/SpecialAbility_LaserGaze.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"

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
    const int32 Count = bGolden ? FMath::RoundToInt(beams * GoldenBeamScale) : beams;
    const float BeamHalfWidth = FMath::Sqrt(FMath::Max(Reach, 0.f)) * halfWidth;
    const float Damage = EffectiveDamage(Activation, damage);
    const float Start = RandomAngle();
    for (int32 Beam = 0; Beam < Count; ++Beam)
    {
        const float Angle = Start + Beam * 2.f * UE_PI / Count;
        const FVector2D Direction(FMath::Cos(Angle), FMath::Sin(Angle));
        const float BeamLength = ClipToFace(Activation.centre.position, Direction, length * Reach, HalfSize);
        FireBeam(Activation, Direction, BeamLength, BeamHalfWidth, Damage);
    }
    PushAway(Activation, Reach * pushRadius);
    Present(Activation);
    return true;
}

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

void USpecialAbility_LaserGaze::FireBeam(const FActivation& Activation, FVector2D direction, float beamLength, float beamHalfWidth,
                                         float beamDamage)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    // The width is floored for the count only: a zero width must not divide by zero.
    const int32 Segments = FMath::Clamp(FMath::CeilToInt(beamLength / FMath::Max(beamHalfWidth, 1.f)), 1, MaxSegments);
    beamHits.Reset();
    for (int32 Sample = 0; Sample <= Segments; ++Sample)
    {
        const FVector2D Point = Activation.centre.position + direction * (double(Sample) * beamLength / Segments);
        for (const int32 Slot : FindEnemiesWithin(Activation, Point, beamHalfWidth))
        {
            const int32 Id = Enemies.GetEnemyId(Slot);
            if (beamHits.Contains(Id) || !Enemies.IsEnemyAlive(Slot))
            {
                continue;
            }
            beamHits.Add(Id);
            Enemies.DamageEnemy(Slot, beamDamage, EDamageSource::Item);
        }
    }
    // Colour: (1, 0.82, 0.25, 1) when golden, else beamColor.
    // WIRE-IN(feedback beams and bursts): BeamAt from the centre at 150 to the beam's end at 35, colour, 16; BurstAt the end 35 Spark
    // colour 3 x 1.2.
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

void USpecialAbility_LaserGaze::Present(const FActivation& Activation) const
{
    // WIRE-IN(feedback rings and bursts): RingAt colour 40 to a x pushRadius 0.35 s 0.9; BurstAt 150 Spark colour 24 x 1.8.
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "GazeGolden", "REGARD DORÉ !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Gaze", "PEW PEW !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    // WIRE-IN(feedback camera): AddTrauma(0.5 golden, else 0.32).
    // WIRE-IN(feedback hit-stop): when the beams hit n > 0 times, HitStop(min(n, 20) x 0.003 + 0.05, major).
}
