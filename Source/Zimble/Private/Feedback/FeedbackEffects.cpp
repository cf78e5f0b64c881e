// The small world effects drawn by the feedback subsystem itself: particle bursts, bolts and
// beams, ground rings, summon circles and warning signs, simulated on the CPU and uploaded as
// instances each tick; and the authored effect spawns of effect cues.
#include "Core/JolletUserSettings.h"
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "Render/NiagaraSystem.h"

namespace
{
// Multiplied by each style's gravity factor: 1.3 pulls a particle down at 3380 units per second
// squared, and -0.04 lifts one at 104.
constexpr float GravityAcceleration = 2600.f;
constexpr float RingLift = 26.f;
// One unit above RingLift, so a summon circle and a ring at the same place do not share a plane.
constexpr float CircleLift = 27.f;
// BuildRingInstances divides by the duration, so Ring and SummonCircle raise it to at least this.
constexpr float MinRingDuration = 0.05f;
// The ReducedFlash factors are applied in BurstAt, BoltAt and RingAt. Calling Burst, BoltArc or
// Ring directly draws at full strength whatever the setting.
constexpr float ReducedFlashCount = 0.55f;
constexpr float ReducedFlashScale = 0.8f;
constexpr float ReducedFlashBolt = 0.6f;
constexpr float ReducedFlashRing = 0.45f;
constexpr float BoltSegmentLength = 45.f;
// AddBolt divides the span by its length, so nearly coincident ends have to be turned away first.
constexpr float MinBoltLength = 1.f;
constexpr float MinDrawnSegment = 0.5f;
// Has to match the number of floats AppendColour writes; otherwise the custom data of one instance
// would run into the next.
constexpr int32 FloatsPerInstance = 4;

// PaletteColour has the number of entries written into its arithmetic, so a change in length here
// needs a change there too.
const FLinearColor BurstPalette[] = {
    FLinearColor(1.f, 0.37f, 0.64f, 1.f), FLinearColor(0.23f, 0.53f, 1.f, 1.f), FLinearColor(0.18f, 0.8f, 0.44f, 1.f),
    FLinearColor(1.f, 0.82f, 0.25f, 1.f), FLinearColor(1.f, 0.48f, 0.f, 1.f),   FLinearColor(0.56f, 0.27f, 0.68f, 1.f),
};

// One draw of the 15-bit generator.
float Uniform(float Low, float High)
{
    return Low + (High - Low) * FMath::FRand();
}

// The spawn ranges of one style. AddParticle draws one value from each low and high pair; speeds
// are in units per second and lives in seconds.
struct FBurstRanges
{
    // Zero: the particle starts at the location without an offset draw.
    float spread;
    // Only the horizontal speed can follow the burst's scale. The vertical speed is used as drawn,
    // so a larger scale widens a burst without throwing it higher.
    float horizontalLow, horizontalHigh;
    float verticalLow, verticalHigh;
    float lifeLow, lifeHigh;
    float sizeLow, sizeHigh;
    // Not drawn from a range: each particle of the style carries this value as the fourth custom
    // float of its instance.
    float glow;
    bool bScaledSpeed;
    // Size follows the square root of the scale while speed follows the scale itself: at scale 4
    // the particles fly four times as fast but are only twice as large.
    bool bScaledSize;
};

// Indexed by EBurstStyle.
constexpr FBurstRanges BurstRanges[] = {
    {0.f, 600.f, 1400.f, 150.f, 600.f, 0.22f, 0.42f, 6.f, 12.f, 8.f, true, true},
    {0.f, 250.f, 700.f, 350.f, 800.f, 0.8f, 1.4f, 7.f, 15.f, 1.3f, true, true},
    {25.f, 60.f, 220.f, 30.f, 110.f, 0.45f, 0.85f, 8.f, 16.f, 0.35f, true, true},
    {0.f, 250.f, 800.f, 500.f, 1000.f, 1.2f, 2.0f, 8.f, 13.f, 1.6f, true, false},
    {30.f, 40.f, 160.f, 120.f, 280.f, 0.4f, 0.8f, 4.f, 8.f, 10.f, false, false},
};

// How a style moves after its spawn; read on each step of SimulateParticles.
struct FBurstMotion
{
    // Fraction of the velocity lost per second, applied linearly per step: drag 4 over 0.1 s keeps
    // 0.6 of it.
    float drag;
    float gravity;
};

// Negative gravity makes Puff and Sparkle float up.
constexpr FBurstMotion BurstMotions[] = {{4.f, 0.8f}, {0.6f, 1.3f}, {3.f, -0.04f}, {2.8f, 0.35f}, {1.5f, -0.1f}};

// The styles that BurstAt thins out and shrinks when the player has asked for reduced flashes.
bool IsFlashy(EBurstStyle Style)
{
    return Style == EBurstStyle::Spark || Style == EBurstStyle::Sparkle;
}

FLinearColor PaletteColour()
{
    // A draw of exactly 1 would give index 6, one past the end, hence the cap at 5.
    return BurstPalette[FMath::Min(int32(FMath::FRand() * 6.f), 5)];
}

// The drawn size of a particle at life fraction T and age Age.
float DrawnSize(EBurstStyle Style, float Size, float T, float Age)
{
    // T falls from 1 at birth to 0 at death, so despite its name this factor shrinks the particle:
    // it stays 1 until T drops to 0.3, then runs down to 0.
    const float Grow = FMath::Min(3.333f * T, 1.f);
    switch (Style)
    {
    case EBurstStyle::Spark:
        return Size * T;
    case EBurstStyle::Shard:
        return Size * Grow;
    case EBurstStyle::Puff:
        // Swells while it ages and collapses over the last 35% of its life: at T 0.5 it is 1.6
        // times its size, and at T 0.175 the 1.99 swell is halved to about its starting size.
        return Size * ((1.f - T) * 1.2f + 1.f) * FMath::Min(2.857f * T, 1.f);
    case EBurstStyle::Confetti:
        return Size * FMath::Min(5.f * T, 1.f);
    case EBurstStyle::Sparkle:
        // Twinkles between 60% and 100% of the size. Taking the absolute value of the sine doubles
        // its rate, giving about eight twinkles a second.
        return Size * (FMath::Abs(FMath::Sin(25.f * Age)) * 0.4f + 0.6f) * Grow;
    }
    return Size;
}

// The colour's own alpha is dropped. Last holds the glow for particles and bolts, and the opacity
// for rings and circles.
void AppendColour(TArray<float>& Floats, const FLinearColor& Colour, float Last)
{
    Floats.Add(Colour.R);
    Floats.Add(Colour.G);
    Floats.Add(Colour.B);
    Floats.Add(Last);
}

// A unit horizontal vector across the direction; world X for a vertical one.
FVector SideOf(const FVector& Direction)
{
    const FVector Side = FVector::CrossProduct(Direction, FVector::UpVector);
    // The cross product shrinks to nothing as the direction nears the vertical, and normalising it
    // there would give no usable side.
    return Side.SizeSquared() < 1e-8 ? FVector::ForwardVector : Side.GetSafeNormal();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Particles

void UFeedbackSubsystem::Burst(FVector location, EBurstStyle style, const FLinearColor& colour, int32 count, float scale)
{
    // Without the mesh nothing could be drawn, so no particles are stored either.
    if (!particleMesh)
    {
        return;
    }
    // A negative scale would make every size not a number.
    const float RootScale = FMath::Sqrt(FMath::Max(scale, 0.f));
    // A full pool drops the rest of the new burst and leaves the living particles alone. A count
    // of zero or less adds nothing.
    for (int32 Index = 0; Index < count && particlePositions.Num() < MaxParticles; ++Index)
    {
        // A colour with no alpha asks for the palette. The pick is made per particle, so such a
        // burst comes out in mixed colours.
        AddParticle(location, style, colour.A > 0.f ? colour : PaletteColour(), scale, RootScale);
    }
    peakParticleCount = FMath::Max(peakParticleCount, particlePositions.Num());
}

// A particle has no struct of its own: it is one index shared by nine parallel arrays. Each array
// must gain exactly one entry here and lose the same one in RemoveParticle, or the values of
// different particles get mixed.
void UFeedbackSubsystem::AddParticle(const FVector& location, EBurstStyle style, const FLinearColor& colour, float scale, float rootScale)
{
    const FBurstRanges& Ranges = BurstRanges[FMath::Clamp(int32(style), 0, int32(UE_ARRAY_COUNT(BurstRanges)) - 1)];
    FVector Direction(Uniform(-1.f, 1.f), Uniform(-1.f, 1.f), 0.0);
    // A draw almost at the centre has no direction. It becomes zero, so that particle gets no
    // sideways speed and moves only vertically.
    Direction = Direction.SizeSquared() <= 1e-8 ? FVector::ZeroVector : Direction.GetSafeNormal();
    FVector Position = location;
    if (Ranges.spread > 0.f)
    {
        // The offset lies along the flight direction, so particles start on a disc around the
        // location and move outwards from it.
        Position += Direction * Uniform(0.f, Ranges.spread) * scale;
    }
    const float Horizontal = Uniform(Ranges.horizontalLow, Ranges.horizontalHigh) * (Ranges.bScaledSpeed ? scale : 1.f);
    const FVector Velocity = Direction * Horizontal + FVector(0.0, 0.0, Uniform(Ranges.verticalLow, Ranges.verticalHigh));
    const float Life = Uniform(Ranges.lifeLow, Ranges.lifeHigh);
    const float Size = Uniform(Ranges.sizeLow, Ranges.sizeHigh) * (Ranges.bScaledSize ? rootScale : 1.f);
    // Degrees per second, so at most two turns a second either way. BuildParticleInstances
    // multiplies them by the age, and no current rotation has to be stored.
    const float PitchSpin = Uniform(-720.f, 720.f);
    const float YawSpin = Uniform(-720.f, 720.f);
    particlePositions.Add(Position);
    particleVelocities.Add(Velocity);
    particleLives.Add(Life);
    // The starting life is kept beside the one counting down, because the life fraction and the
    // age are both derived from the pair.
    particleLifeTotals.Add(Life);
    particleSizes.Add(Size);
    particleColours.Add(colour);
    particleGlows.Add(Ranges.glow);
    particleSpins.Add(FVector2f(PitchSpin, YawSpin));
    particleStyles.Add(style);
}

// Places a burst above a point on a cube face. If FacePointOnTop cannot give a location, nothing
// is drawn. Flash reduction is applied before Burst, which knows nothing of the setting.
void UFeedbackSubsystem::BurstAt(const FFacePoint& point, float height, EBurstStyle style, const FLinearColor& colour, int32 count,
                                 float scale)
{
    FVector Location;
    if (!FacePointOnTop(point, height, Location))
    {
        return;
    }
    if (UJolletUserSettings::Get()->bReduceFlashes && IsFlashy(style))
    {
        // Rounded up so small bursts are not thinned away: 10 particles become 6, and a single one
        // stays.
        count = FMath::Max(1, FMath::CeilToInt(float(count) * ReducedFlashCount));
        scale *= ReducedFlashScale;
    }
    Burst(Location, style, colour, count, scale);
}

// Moves the last particle into the gap in each array, which is cheap but changes the order.
// Indices are therefore not lasting handles, and a loop that removes has to run from the end.
void UFeedbackSubsystem::RemoveParticle(int32 index)
{
    particlePositions.RemoveAtSwap(index);
    particleVelocities.RemoveAtSwap(index);
    particleLives.RemoveAtSwap(index);
    particleLifeTotals.RemoveAtSwap(index);
    particleSizes.RemoveAtSwap(index);
    particleColours.RemoveAtSwap(index);
    particleGlows.RemoveAtSwap(index);
    particleSpins.RemoveAtSwap(index);
    particleStyles.RemoveAtSwap(index);
}

void UFeedbackSubsystem::SimulateParticles(float deltaTime)
{
    // Runs backwards because a removal brings the last particle into this slot, and that one has
    // already been moved this step.
    for (int32 Index = particlePositions.Num() - 1; Index >= 0; --Index)
    {
        particleLives[Index] -= deltaTime;
        // Removing at exactly zero too means BuildParticleInstances sees only particles with life
        // left.
        if (particleLives[Index] <= 0.f)
        {
            RemoveParticle(Index);
            continue;
        }
        const EBurstStyle Style = particleStyles[Index];
        const FBurstMotion& Motion = BurstMotions[int32(Style)];
        // Without the floor at zero a long frame would turn the motion round: drag 4 over 0.3 s
        // gives -0.2, which is cut to 0 and merely stops the particle.
        const double Keep = FMath::Max(1.f - Motion.drag * deltaTime, 0.f);
        FVector& Velocity = particleVelocities[Index];
        Velocity.X *= Keep;
        Velocity.Y *= Keep;
        // Gravity is added before the drag, so the drag also limits the speed it builds up. Puff
        // levels off at roughly 104 / 3, or 35 units per second, upwards.
        Velocity.Z = (Velocity.Z - Motion.gravity * GravityAcceleration * deltaTime) * Keep;
        if (Style == EBurstStyle::Confetti)
        {
            // A sideways flutter along world X. The index shifts the phase so that neighbours do
            // not sway in unison.
            Velocity.X += FMath::Sin(9.f * particleLives[Index] + float(Index)) * 400.f * deltaTime;
        }
        FVector& Position = particlePositions[Index];
        Position += Velocity * deltaTime;
        // Half the spawn size above the ground, so the particle rests on the surface and not with
        // its centre in it. The shrinking drawn size is not used here.
        const double Floor = groundHeight + particleSizes[Index] * 0.5f;
        if (Position.Z < Floor)
        {
            Position.Z = Floor;
            // A particle below the floor that is already rising is only lifted to it and keeps its
            // speed, so a bounce is not cancelled.
            if (Velocity.Z < 0.0)
            {
                // Shards bounce with 40% of their impact speed: falling at 500, they leave at 200.
                // The other styles stop falling.
                Velocity.Z = Style == EBurstStyle::Shard ? -0.4 * Velocity.Z : 0.0;
                Velocity.X *= 0.6;
                Velocity.Y *= 0.6;
            }
        }
    }
}

void UFeedbackSubsystem::BuildParticleInstances()
{
    // Starts the shared particle arrays afresh. BuildBoltInstances appends to the same arrays, so
    // it has to run after this and before the upload.
    particleTransforms.Reset();
    particleFloats.Reset();
    for (int32 Index = 0; Index < particlePositions.Num(); ++Index)
    {
        const EBurstStyle Style = particleStyles[Index];
        const float Total = particleLifeTotals[Index];
        const float T = particleLives[Index] / Total;
        const float Age = Total - particleLives[Index];
        // The 0.01 turns units into mesh scale, with scale 1 standing for 100 units: a size of 12
        // becomes 0.12.
        const float Drawn = DrawnSize(Style, particleSizes[Index], T, Age) * 0.01f;
        // Confetti is squashed to 18% of its height, which makes flat flakes of the shared mesh.
        const float Height = Style == EBurstStyle::Confetti ? 0.18f : 1.f;
        const FVector2f& Spin = particleSpins[Index];
        particleTransforms.Add(
            FTransform(FRotator(Age * Spin.X, Age * Spin.Y, 0.f), particlePositions[Index], FVector(Drawn, Drawn, Drawn * Height)));
        AppendColour(particleFloats, particleColours[Index], particleGlows[Index]);
    }
}

// ---------------------------------------------------------------------------------------------
// Bolts and beams

void UFeedbackSubsystem::AddBolt(const FVector& start, const FVector& end, const FLinearColor& colour, float width, float glow,
                                 float jitter, float life)
{
    const FVector Span = end - start;
    const double Length = Span.Size();
    if (Length < MinBoltLength)
    {
        return;
    }
    const FVector Direction = Span / Length;
    // About one segment per 45 units, held between 3 and 16: a span of 450 gets 10, while one of
    // 1000 gets 16 longer ones.
    const int32 Count = FMath::Clamp(FMath::RoundToInt(float(Length / BoltSegmentLength)), 3, 16);
    const FVector Side = SideOf(Direction);
    // Together with Side this spans the plane across the bolt. The wobble along it is half as wide
    // as the one along Side.
    const FVector Side2 = FVector::CrossProduct(Side, Direction);
    FVector Previous = start;
    // When the segment pool fills up, the bolt is cut short and does not reach its end.
    for (int32 Step = 1; Step <= Count && bolts.Num() < MaxBoltSegments; ++Step)
    {
        // The last step keeps the exact end, so the bolt meets its target however strong the
        // jitter.
        FVector Point = end;
        if (Step < Count)
        {
            const double Along = double(Step) / Count;
            const FVector Offset = Side * Uniform(-1.f, 1.f) + Side2 * Uniform(-0.5f, 0.5f);
            // The sine is zero at both ends and one in the middle, so the wobble grows out of the
            // start and dies away towards the end.
            Point = start + Span * Along + Offset * jitter * FMath::Sin(UE_PI * Along);
        }
        // Life goes in twice, as the time remaining and as the total that BuildBoltInstances
        // divides by.
        bolts.Add({Previous, Point, colour, width, glow, life, life});
        Previous = Point;
    }
}

// Lays a thinner, brighter and shorter-lived white strand over a coloured one. Each has its own
// random path, so they weave around each other. Spans over 160 units also get a side branch.
void UFeedbackSubsystem::BoltArc(FVector from, FVector to, const FLinearColor& colour, float width)
{
    if (!particleMesh)
    {
        return;
    }
    const float Distance = float(FVector::Dist(from, to));
    // The wobble is 9% of the distance and stops growing at 45, which is reached at 500 units.
    const float Jitter = FMath::Min(0.09f * Distance, 45.f);
    AddBolt(from, to, colour, width, 5.f, Jitter, 0.2f);
    AddBolt(from, to, FLinearColor::White, width * 0.4f, 9.f, Jitter * 0.6f, 0.14f);
    // Short arcs end here, which also keeps a zero distance away from the division below.
    if (Distance <= 160.f)
    {
        return;
    }
    const FVector Direction = (to - from) / Distance;
    const FVector BranchStart = from + (to - from) * Uniform(0.3f, 0.6f);
    // A coin toss for the side on which the branch leaves.
    const float Sign = int32(2.f * FMath::FRand()) < 1 ? -1.f : 1.f;
    // For a distance of 500 the branch ends 100 units further along, 90 to one side and 25 lower.
    const FVector BranchEnd =
        BranchStart + Direction * Distance * 0.2f + SideOf(Direction) * Distance * 0.18f * Sign - FVector(0.0, 0.0, Distance * 0.05f);
    AddBolt(BranchStart, BranchEnd, colour, width * 0.55f, 4.f, Jitter * 0.5f, 0.16f);
}

// Draws nothing unless both ends can be placed. The whole arc is given up, not just the failing
// end.
void UFeedbackSubsystem::BoltAt(const FFacePoint& from, float fromHeight, const FFacePoint& to, float toHeight, const FLinearColor& colour,
                                float width)
{
    FVector Start;
    FVector End;
    if (!FacePointOnTop(from, fromHeight, Start) || !FacePointOnTop(to, toHeight, End))
    {
        return;
    }
    FLinearColor Colour = colour;
    if (UJolletUserSettings::Get()->bReduceFlashes)
    {
        Colour = FLinearColor(colour.R * ReducedFlashBolt, colour.G * ReducedFlashBolt, colour.B * ReducedFlashBolt, colour.A);
        // The white strand and the branch take their widths from this one, so they become thinner
        // along with it.
        width *= ReducedFlashBolt;
    }
    BoltArc(Start, End, Colour, width);
}

// A straight counterpart of BoltAt: two AddBolt strands with no jitter. It checks the mesh itself
// because it bypasses BoltArc, where bolts have that check.
void UFeedbackSubsystem::BeamAt(const FFacePoint& from, float fromHeight, const FFacePoint& to, float toHeight, const FLinearColor& colour,
                                float width)
{
    FVector Start;
    FVector End;
    if (!particleMesh || !FacePointOnTop(from, fromHeight, Start) || !FacePointOnTop(to, toHeight, End))
    {
        return;
    }
    AddBolt(Start, End, colour, width, 6.f, 0.f, 0.16f);
    AddBolt(Start, End, FLinearColor::White, width * 0.4f, 10.f, 0.f, 0.12f);
}

void UFeedbackSubsystem::AgeBolts(float deltaTime)
{
    // Backwards for the same reason as the particles: the segment swapped in has already been
    // aged.
    for (int32 Index = bolts.Num() - 1; Index >= 0; --Index)
    {
        bolts[Index].lifeRemaining -= deltaTime;
        if (bolts[Index].lifeRemaining <= 0.f)
        {
            bolts.RemoveAtSwap(Index);
        }
    }
}

// After the particles, on the same mesh.
void UFeedbackSubsystem::BuildBoltInstances()
{
    for (const FEffectBolt& Bolt : bolts)
    {
        const FVector Span = Bolt.end - Bolt.start;
        const double Length = Span.Size();
        // A segment this short has no reliable direction to turn the mesh along.
        if (Length < MinDrawnSegment)
        {
            continue;
        }
        // Runs from 1 down to 0, thinning the bolt to nothing as it dies.
        const float Left = Bolt.lifeRemaining / Bolt.lifeTotal;
        // A fresh thickness every frame makes bolts flicker.
        const float Thickness = Left * Bolt.width * Uniform(0.0065f, 0.0115f);
        // The extra thickness in the length makes neighbouring segments overlap, which closes the
        // gaps at the bends. A fresh segment of width 10 is between 6.5 and 11.5 units thick.
        particleTransforms.Add(
            FTransform(Span.Rotation(), (Bolt.start + Bolt.end) * 0.5, FVector(Length * 0.01 + Thickness, Thickness, Thickness)));
        // The glow fades only to half its value, since the shrinking thickness already makes the
        // bolt disappear.
        AppendColour(particleFloats, Bolt.colour, Bolt.glow * (Left + 1.f) * 0.5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Rings, circles and signs

void UFeedbackSubsystem::Ring(FVector location, const FLinearColor& colour, float startRadius, float endRadius, float duration, float alpha)
{
    // Rings and summon circles share one pool and one limit; a new one is dropped when it is full.
    if (!ringMesh || rings.Num() >= MaxRings)
    {
        return;
    }
    FEffectRing Added;
    // The height of the location is ignored: rings lie just above the ground wherever the effect
    // itself happened.
    Added.position = FVector(location.X, location.Y, groundHeight + RingLift);
    Added.colour = colour;
    Added.startRadius = startRadius;
    Added.endRadius = endRadius;
    Added.duration = FMath::Max(duration, MinRingDuration);
    Added.alpha = alpha;
    rings.Add(Added);
}

void UFeedbackSubsystem::RingAt(const FFacePoint& point, const FLinearColor& colour, float startRadius, float endRadius, float duration,
                                float alpha)
{
    FVector Location;
    if (!FacePointOnTop(point, 0.f, Location))
    {
        return;
    }
    if (UJolletUserSettings::Get()->bReduceFlashes)
    {
        // Only the opacity is lowered, to 45%. Size and duration stay, so the ring still marks the
        // same area for as long.
        alpha *= ReducedFlashRing;
    }
    Ring(Location, colour, startRadius, endRadius, duration, alpha);
}

// Stored as a ring with bCircle set, so it ages with the rings. BuildRingInstances sorts it into
// the circle mesh's arrays.
void UFeedbackSubsystem::SummonCircle(const FFacePoint& point, float radius, float duration, const FLinearColor& colour)
{
    FVector Location;
    if (!circleMesh || rings.Num() >= MaxRings || !FacePointOnTop(point, 0.f, Location))
    {
        return;
    }
    FEffectRing Added;
    Added.position = FVector(Location.X, Location.Y, groundHeight + CircleLift);
    Added.colour = colour;
    Added.startRadius = radius;
    Added.endRadius = radius;
    Added.duration = FMath::Max(duration, MinRingDuration);
    Added.alpha = 0.9f;
    Added.bCircle = true;
    rings.Add(Added);
}

void UFeedbackSubsystem::WarningSign(const FFacePoint& point, float height, float duration)
{
    FVector Location;
    if (!signMesh || warningSigns.Num() >= MaxWarningSigns || !FacePointOnTop(point, height, Location))
    {
        return;
    }
    // A sign keeps two clocks: the time left, which ends it, and its age from zero, which drives
    // the animation.
    warningSigns.Add({Location, duration, 0.f});
}

void UFeedbackSubsystem::AgeRingsAndSigns(float deltaTime)
{
    for (int32 Index = rings.Num() - 1; Index >= 0; --Index)
    {
        rings[Index].elapsed += deltaTime;
        // Written as a negation so that an elapsed time or duration that is not a number also
        // removes the ring; a plain >= would keep it for good.
        if (!(rings[Index].elapsed < rings[Index].duration))
        {
            rings.RemoveAtSwap(Index);
        }
    }
    for (int32 Index = warningSigns.Num() - 1; Index >= 0; --Index)
    {
        FWarningSign& Sign = warningSigns[Index];
        Sign.age += deltaTime;
        Sign.remaining -= deltaTime;
        if (Sign.remaining <= 0.f)
        {
            warningSigns.RemoveAtSwap(Index);
        }
    }
}

void UFeedbackSubsystem::BuildRingInstances()
{
    ringTransforms.Reset();
    ringFloats.Reset();
    circleTransforms.Reset();
    circleFloats.Reset();
    for (const FEffectRing& Each : rings)
    {
        const float Progress = FMath::Clamp(Each.elapsed / Each.duration, 0.f, 1.f);
        if (Each.bCircle)
        {
            // A scale of 0.02 per unit of radius is the diameter over 100: radius 100 gives about
            // 2. The sine makes it breathe by 5%, and the circle opens during the first 15% of its
            // life.
            const float Across = (FMath::Sin(12.f * Each.elapsed) * 0.001f + 0.02f) * FMath::Min(6.667f * Progress, 1.f) * Each.startRadius;
            circleTransforms.Add(FTransform(FRotator(0.f, Each.elapsed * 90.f, 0.f), Each.position, FVector(Across, Across, 1.0)));
            // Full opacity until the last 12% of the life, then a linear fade.
            AppendColour(circleFloats, Each.colour, Each.alpha * FMath::Min(8.333f * (1.f - Progress), 1.f));
            continue;
        }
        const float Remaining = 1.f - Progress;
        // Fast at first and slowing towards the end: halfway through, 87.5% of the growth is done,
        // so a ring from 50 to 250 is already at 225.
        const float Radius = Each.startRadius + (Each.endRadius - Each.startRadius) * (1.f - Remaining * Remaining * Remaining);
        ringTransforms.Add(FTransform(FRotator::ZeroRotator, Each.position, FVector(Radius * 0.02f, Radius * 0.02f, 1.0)));
        AppendColour(ringFloats, Each.colour, Each.alpha * Remaining);
    }
}

void UFeedbackSubsystem::BuildSignInstances()
{
    signTransforms.Reset();
    for (const FWarningSign& Sign : warningSigns)
    {
        const float Age = Sign.age;
        // Three beats a second; for the last quarter of each beat the sign drops to 85% of its
        // size.
        const float Pulse = FMath::Frac(3.f * Age) >= 0.75f ? 1.36f : 1.6f;
        // Pops up from nothing during the first 0.15 s. There is no matching shrink, so a sign
        // disappears at once when its time is up.
        const float Scale = Pulse * FMath::Min(6.667f * Age, 1.f);
        const FVector Location = Sign.position + FVector(0.0, 0.0, FMath::Sin(6.f * Age) * 15.f);
        signTransforms.Add(FTransform(FRotator(0.f, FMath::Sin(4.f * Age) * 15.f, 0.f), Location, FVector(Scale)));
    }
}

// ---------------------------------------------------------------------------------------------
// Upload and clearing

void UFeedbackSubsystem::SyncInstances(UInstancedStaticMeshComponent* mesh, const TArray<FTransform>& transforms,
                                       const TArray<float>& customFloats, int32 floatsPerInstance)
{
    // The leading :: on the call picks the free function; without it the name would find this
    // member.
    if (mesh)
    {
        ::SyncInstances(*mesh, transforms, customFloats, floatsPerInstance, true, syncScratch);
    }
}

// Sends whatever the Build functions last left in the arrays, so they have to run first. Bolts
// travel with the particle mesh.
void UFeedbackSubsystem::UploadEffectInstances()
{
    SyncInstances(particleMesh, particleTransforms, particleFloats, FloatsPerInstance);
    SyncInstances(ringMesh, ringTransforms, ringFloats, FloatsPerInstance);
    SyncInstances(circleMesh, circleTransforms, circleFloats, FloatsPerInstance);
    SyncInstances(signMesh, signTransforms, noFloats, 0);
}

// Empties the simulated state only. Instances already uploaded stay visible until the arrays are
// rebuilt and sent again. Reset keeps the memory from ReserveEffects.
void UFeedbackSubsystem::ClearAll()
{
    particlePositions.Reset();
    particleVelocities.Reset();
    particleLives.Reset();
    particleLifeTotals.Reset();
    particleSizes.Reset();
    particleColours.Reset();
    particleGlows.Reset();
    particleSpins.Reset();
    particleStyles.Reset();
    rings.Reset();
    warningSigns.Reset();
    bolts.Reset();
}

// Rebuilds and uploads straight after clearing, so the meshes empty now and not at the next tick.
// Bolts need no build of their own: BuildParticleInstances has reset the arrays they share.
void UFeedbackSubsystem::ClearEffectsForRoll()
{
    ClearAll();
    BuildParticleInstances();
    BuildRingInstances();
    BuildSignInstances();
    UploadEffectInstances();
}

// Sizes the arrays for their limits up front, so that adding effects during play does not have to
// allocate.
void UFeedbackSubsystem::ReserveEffects()
{
    particlePositions.Reserve(MaxParticles);
    particleVelocities.Reserve(MaxParticles);
    particleLives.Reserve(MaxParticles);
    particleLifeTotals.Reserve(MaxParticles);
    particleSizes.Reserve(MaxParticles);
    particleColours.Reserve(MaxParticles);
    particleGlows.Reserve(MaxParticles);
    particleSpins.Reserve(MaxParticles);
    particleStyles.Reserve(MaxParticles);
    rings.Reserve(MaxRings);
    bolts.Reserve(MaxBoltSegments);
    warningSigns.Reserve(MaxWarningSigns);
    // Room for both limits, because particles and bolt segments are drawn from the same arrays.
    particleTransforms.Reserve(MaxParticles + MaxBoltSegments);
    particleFloats.Reserve((MaxParticles + MaxBoltSegments) * FloatsPerInstance);
    ringTransforms.Reserve(MaxRings);
    ringFloats.Reserve(MaxRings * FloatsPerInstance);
    // The pool may hold nothing but circles, so the circle arrays need the full ring limit as
    // well.
    circleTransforms.Reserve(MaxRings);
    circleFloats.Reserve(MaxRings * FloatsPerInstance);
    signTransforms.Reserve(MaxWarningSigns);
}

// ---------------------------------------------------------------------------------------------
// Authored effects

void UFeedbackSubsystem::SpawnVfx(FName cue, FVector location, FRotator rotation, float scale)
{
    float EntryScale = 1.f;
    UNiagaraSystem* System = GetVfx(cue, EntryScale);
    if (!System)
    {
        return;
    }
    // AutoRelease hands the component back to the pool once it finishes, which suits a spawn whose
    // caller gets no handle to it.
    UNiagaraFunctionLibrary::SpawnSystemAtLocation(this, System, location, rotation, FVector(EntryScale * scale), true, true,
                                                   ENCPoolMethod::AutoRelease, true);
}

// Returns the component, or null without a parent or an effect for the cue. It is not pooled, so
// the caller may hold on to it; with bAutoDestroy false the caller also has to get rid of it.
UNiagaraComponent* UFeedbackSubsystem::SpawnVfxAttached(FName cue, USceneComponent* parent, FVector offset, FRotator rotation, float scale,
                                                        bool bAutoDestroy)
{
    if (!parent)
    {
        return nullptr;
    }
    float EntryScale = 1.f;
    UNiagaraSystem* System = GetVfx(cue, EntryScale);
    if (!System)
    {
        return nullptr;
    }
    return UNiagaraFunctionLibrary::SpawnSystemAttached(System, parent, NAME_None, offset, rotation, FVector(EntryScale * scale),
                                                        EAttachLocation::KeepRelativeOffset, bAutoDestroy, ENCPoolMethod::None, true, true);
}
