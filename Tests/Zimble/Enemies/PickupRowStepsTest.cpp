// The tick walks the flight and the magnet over several rows at once; here it is held to the
// plain loops it replaced, one row after another, bit for bit.
#include "PickupTestFixture.h"

#include "Core/RandomStream.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"

#include <bit>

namespace
{
// The reference loops carry their own copy of the tuning numbers, so changing one in the pickup
// subsystem breaks the match until it is changed here as well.
constexpr float Gravity = 2400.f;
constexpr float Drag = 3.f;
constexpr float EdgeMargin = 20.f;
constexpr float BounceBelowSpeed = -120.f;
constexpr float Restitution = 0.45f;
constexpr float StopBelowSpeed = 20.f;
constexpr float RestTolerance = 0.0001f;
constexpr float CollectMargin = 30.f;
// Negative, so a caught pickup first backs away from the hero. At 3000 per second squared it takes
// 250 / 3000, about 0.083 s, to turn round.
constexpr float HopSpeed = -250.f;
constexpr float MagnetAcceleration = 3000.f;
constexpr float MaxMagnetSpeed = 2500.f;

// One pickup is one index across the eight arrays, so they must keep equal lengths and be
// reordered together. The three sums start at zero and are filled by ReferenceAttract as rows are
// collected.
struct FRows
{
    TArray<FVector2D> positions;
    TArray<FVector2D> velocities;
    TArray<float> heights;
    TArray<float> verticalSpeeds;
    TArray<float> magnetSpeeds;
    TArray<int32> values;
    TArray<uint8> kinds;
    TArray<ECubeSide> faces;
    int32 experience = 0;
    int32 coins = 0;
    int32 cake = 0;
};

// Steps each row's flight in place, using only that row's own values, so the row order does not
// matter here. It must run before ReferenceAttract, which reads the new positions and vertical
// speeds.
void ReferenceMove(FRows& Rows, float DeltaTime, double Limit)
{
    // At 1/60 s this keeps 1 - 3 / 60 = 0.95 of the velocity. Without the floor at zero, a step
    // longer than 1/3 s would turn the slide backwards.
    const float VelocityKeep = FMath::Max(1.f - Drag * DeltaTime, 0.f);
    for (int32 Index = 0; Index < Rows.kinds.Num(); ++Index)
    {
        FVector2D& Velocity = Rows.velocities[Index];
        float& Height = Rows.heights[Index];
        float& VerticalSpeed = Rows.verticalSpeeds[Index];
        // A resting row is skipped whole, so its bits stay as they were: a velocity of -0.0 or a
        // height of -1 is not tidied to zero.
        if (Height <= 0.f && VerticalSpeed == 0.f && FMath::Abs(Velocity.X) <= RestTolerance && FMath::Abs(Velocity.Y) <= RestTolerance)
        {
            continue;
        }
        FVector2D& Position = Rows.positions[Index];
        // The position moves with the velocity from before the drag, while the height below uses
        // the vertical speed from after gravity. Swapping either order changes the result bits.
        Position += Velocity * DeltaTime;
        Position.X = FMath::Clamp(Position.X, -Limit, Limit);
        Position.Y = FMath::Clamp(Position.Y, -Limit, Limit);
        Velocity *= VelocityKeep;
        // A row sliding on the ground also falls: at 1/24 s it reaches -100, which is not below
        // -120, so the landing code sets it back to zero without a bounce.
        VerticalSpeed -= Gravity * DeltaTime;
        Height += VerticalSpeed * DeltaTime;
        if (Height <= 0.f)
        {
            Height = 0.f;
            // Landing at -200 sends the row up again at 90, while landing at -100 ends the fall.
            VerticalSpeed = VerticalSpeed < BounceBelowSpeed ? -Restitution * VerticalSpeed : 0.f;
            // Checked only on ground contact and after the drag, so a slow row in the air keeps
            // drifting.
            if (Velocity.SizeSquared() < double(StopBelowSpeed) * double(StopBelowSpeed))
            {
                Velocity = FVector2D::ZeroVector;
            }
        }
    }
}

// Pulls, collects and removes rows, adding collected values to the sums in Rows. It walks from the
// last row down because RemoveAtSwap fills the hole with the last row, which this walk has already
// handled; going upwards would skip that row.
void ReferenceAttract(FRows& Rows, float DeltaTime, const FFacePoint& Player, double Radius, double CollectDistance)
{
    const double RadiusSquared = Radius * Radius;
    for (int32 Index = Rows.kinds.Num() - 1; Index >= 0; --Index)
    {
        // A row still rising after the move step is left alone, including one that bounced in this
        // same tick.
        if (Rows.faces[Index] != Player.face || Rows.verticalSpeeds[Index] > 0.f)
        {
            continue;
        }
        const FVector2D Offset = Player.position - Rows.positions[Index];
        const double DistanceSquared = Offset.SizeSquared();
        float& MagnetSpeed = Rows.magnetSpeeds[Index];
        // Zero, of either sign, means the magnet has not caught the row yet. Once the speed is
        // nonzero the radius is no longer checked, so a caught row keeps coming even if the hero
        // walks away.
        if (MagnetSpeed == 0.f)
        {
            if (DistanceSquared > RadiusSquared)
            {
                continue;
            }
            MagnetSpeed = HopSpeed;
        }
        const double Distance = std::sqrt(DistanceSquared);
        if (Distance > CollectDistance)
        {
            MagnetSpeed = FMath::Min(MagnetSpeed + MagnetAcceleration * DeltaTime, MaxMagnetSpeed);
            // A speed of exactly minus one tick's gain adds up to zero, which would read as not
            // caught on the next tick. The tiny value keeps the row caught.
            if (MagnetSpeed == 0.f)
            {
                MagnetSpeed = UE_SMALL_NUMBER;
            }
            // A negative speed gives a negative step, away from the hero. The cap at Distance
            // stops a fast row from overshooting: 2500 at 1/24 s would be a step of about 104.
            const double Step = FMath::Min(double(MagnetSpeed) * DeltaTime, Distance);
            Rows.positions[Index] += Offset * (Step / Distance);
            continue;
        }
        // Any kind other than sweet or coin counts as cake.
        int32& Sum = Rows.kinds[Index] == UPickupSubsystem::KindSweet  ? Rows.experience
                     : Rows.kinds[Index] == UPickupSubsystem::KindCoin ? Rows.coins
                                                                       : Rows.cake;
        Sum += Rows.values[Index];
        // All eight arrays drop the same index in the same way, which keeps the rows aligned and
        // fixes the final order that the test compares.
        Rows.positions.RemoveAtSwap(Index);
        Rows.velocities.RemoveAtSwap(Index);
        Rows.heights.RemoveAtSwap(Index);
        Rows.verticalSpeeds.RemoveAtSwap(Index);
        Rows.magnetSpeeds.RemoveAtSwap(Index);
        Rows.values.RemoveAtSwap(Index);
        Rows.kinds.RemoveAtSwap(Index);
        Rows.faces.RemoveAtSwap(Index);
    }
}

// Comparing bit patterns tells 0.0 from -0.0, which == does not. The float overload keeps a float
// from being widened first.
uint64 Bits(double Value)
{
    return std::bit_cast<uint64>(Value);
}

uint32 Bits(float Value)
{
    return std::bit_cast<uint32>(Value);
}

// The first row where the two differ in any bit, or INDEX_NONE.
template <class T, class FEqual> int32 FirstDifference(const TArray<T>& Actual, const TArray<T>& Expected, FEqual Equal)
{
    // When one array is shorter but the shared part matches, the shorter length is returned: 5
    // rows against 4 gives 4.
    for (int32 Index = 0; Index < FMath::Min(Actual.Num(), Expected.Num()); ++Index)
    {
        if (!Equal(Actual[Index], Expected[Index]))
        {
            return Index;
        }
    }
    return Actual.Num() == Expected.Num() ? INDEX_NONE : FMath::Min(Actual.Num(), Expected.Num());
}

class PickupRowSteps : public FPickupTest
{
protected:
    // The hero has to exist before its health and stats can be looked up. The two lambdas add up
    // what the subsystem pays out, however many broadcasts it uses.
    void SetUp() override
    {
        FPickupTest::SetUp();
        ASSERT_NE(SpawnHero(FVector2D::ZeroVector), nullptr);
        Health = Hero->FindComponentByClass<UHealthComponent>();
        const UPlayerStatsComponent* Stats = Hero->FindComponentByClass<UPlayerStatsComponent>();
        ASSERT_NE(Health, nullptr);
        ASSERT_NE(Stats, nullptr);
        Radius = Stats->GetStat(EPlayerStat::MagnetRadius);
        // Room for every heal the collected slices can bring, so the health shows the cake sum.
        Health->SetMaxHealth(1.e6f);
        Pickups->OnExperienceCollected.AddLambda([this](int32 Amount) { PaidExperience += Amount; });
        Pickups->OnCoinsCollected.AddLambda([this](int32 Amount) { PaidCoins += Amount; });
    }

    // Count rows of every kind of motion: lying still (or within the rest tolerance, or just past
    // it), in the air, landing this tick, pressed against the face edge, and on the hero's face
    // around the magnet's radius and the collect distance with every sort of magnet speed.
    FRows MakeRows(FRandomStream& Stream, int32 Count, float DeltaTime, const FFacePoint& Player, double Limit, double CollectDistance)
    {
        FRows Rows;
        // The same float product that the attract step adds, so a magnet speed of -Gain lands on
        // exactly zero.
        const float Gain = MagnetAcceleration * DeltaTime;
        const float Speeds[] = {0.f, 0.f, -Gain, HopSpeed, MaxMagnetSpeed, 1.f, -0.f};
        const double Tolerance = double(RestTolerance);
        // Values on the tolerance still count as rest, and the next double above it must move. The
        // tolerance is widened from the float because the loops compare against that value.
        const double Tiny[] = {0.0, -0.0, Tolerance, -Tolerance, std::nextafter(Tolerance, 1.0), 1e-5};
        for (int32 Row = 0; Row < Count; ++Row)
        {
            const bool bOnHerosFace = Stream.FRand() < 0.6f;
            const ECubeSide Face = bOnHerosFace ? Player.face : static_cast<ECubeSide>(Stream.RandRange(0, NumCubeSides - 1));
            FVector2D Position(Stream.FRandRange(-Limit, Limit), Stream.FRandRange(-Limit, Limit));
            FVector2D Velocity = FVector2D::ZeroVector;
            float Height = 0.f;
            float VerticalSpeed = 0.f;
            // Draws 4 and 5 both fall to the default case, so about a third of the rows start near
            // the hero.
            switch (Stream.RandRange(0, 5))
            {
            case 0:
                Velocity = FVector2D(Tiny[Stream.RandRange(0, 5)], Tiny[Stream.RandRange(0, 5)]);
                Height = Stream.FRand() < 0.2f ? -1.f : 0.f;
                break;
            case 1:
                Velocity = FVector2D(Stream.FRandRange(-400.f, 400.f), Stream.FRandRange(-400.f, 400.f));
                Height = Stream.FRandRange(0.f, 200.f);
                VerticalSpeed = Stream.FRandRange(-900.f, 900.f);
                break;
            case 2:
                // Landing: hard enough to bounce or not, sliding slower or faster than the stop.
                Velocity = FVector2D(Stream.FRandRange(-25.f, 25.f), Stream.FRandRange(-25.f, 25.f));
                Height = Stream.FRandRange(0.01f, 3.f);
                VerticalSpeed = Stream.FRandRange(-400.f, -1.f);
                break;
            case 3:
                // The velocity takes the sign of the position and so points outwards. The second
                // choice starts 5 beyond the edge and has to be pulled back to it.
                Position.X = Stream.FRand() < 0.5f ? Limit : -Limit - 5.0;
                Velocity = FVector2D(Position.X * Stream.FRandRange(0.f, 0.2f), Stream.FRandRange(-50.f, 50.f));
                Height = Stream.FRandRange(0.f, 10.f);
                break;
            default:
            {
                // Near the hero: around the collect distance and the radius, some right on them
                // or on the hero.
                const double Exact[] = {CollectDistance, Radius, 0.0};
                const double Around[] = {Stream.FRandRange(0.0, CollectDistance * 1.5), Stream.FRandRange(0.0, Radius * 1.2)};
                const FVector2D Direction = FVector2D(Stream.FRandRange(-1.f, 1.f), Stream.FRandRange(-1.f, 1.f)).GetSafeNormal();
                const int32 Pick = Stream.RandRange(0, 9);
                // Picks 0 to 2 sit exactly at a listed distance; of the rest, 4, 6 and 8 scatter
                // around the collect distance and 3, 5, 7 and 9 around the radius.
                Position = Player.position + (Pick < 3 ? FVector2D(Exact[Pick], 0.0) : Direction * Around[Pick % 2]);
                // At 1/60 s gravity takes 40 of the 50, so the row still rises and the magnet
                // skips it; at 1/24 s it takes 100 and the row can be pulled.
                VerticalSpeed = Stream.FRand() < 0.15f ? 50.f : 0.f;
                break;
            }
            }
            Rows.positions.Add(Position);
            Rows.velocities.Add(Velocity);
            Rows.heights.Add(Height);
            Rows.verticalSpeeds.Add(VerticalSpeed);
            Rows.magnetSpeeds.Add(Stream.FRand() < 0.5f ? Speeds[Stream.RandRange(0, 6)] : Stream.FRandRange(-250.f, 2500.f));
            Rows.values.Add(Stream.RandRange(1, 3));
            Rows.kinds.Add(uint8(Stream.RandRange(0, 2)));
            Rows.faces.Add(Face);
        }
        return Rows;
    }

    // Replaces all eight arrays directly, leaving the subsystem with its own copy of the rows so
    // that Rows can then go through the reference loops.
    void Load(const FRows& Rows)
    {
        Pickups->pickupPositions = Rows.positions;
        Pickups->pickupVelocities = Rows.velocities;
        Pickups->pickupHeights = Rows.heights;
        Pickups->pickupVerticalSpeeds = Rows.verticalSpeeds;
        Pickups->pickupMagnetSpeeds = Rows.magnetSpeeds;
        Pickups->pickupValues = Rows.values;
        Pickups->pickupKinds = Rows.kinds;
        Pickups->pickupFaces = Rows.faces;
    }

    // Each array is checked on its own, so a failure names the array and shows the first differing
    // row index.
    void ExpectRowsEqual(const FRows& Expected)
    {
        auto SameVector = [](const FVector2D& A, const FVector2D& B) { return Bits(A.X) == Bits(B.X) && Bits(A.Y) == Bits(B.Y); };
        auto SameFloat = [](float A, float B) { return Bits(A) == Bits(B); };
        auto Same = [](auto A, auto B) { return A == B; };
        EXPECT_EQ(FirstDifference(Pickups->pickupPositions, Expected.positions, SameVector), INDEX_NONE) << "positions";
        EXPECT_EQ(FirstDifference(Pickups->pickupVelocities, Expected.velocities, SameVector), INDEX_NONE) << "velocities";
        EXPECT_EQ(FirstDifference(Pickups->pickupHeights, Expected.heights, SameFloat), INDEX_NONE) << "heights";
        EXPECT_EQ(FirstDifference(Pickups->pickupVerticalSpeeds, Expected.verticalSpeeds, SameFloat), INDEX_NONE) << "vertical speeds";
        EXPECT_EQ(FirstDifference(Pickups->pickupMagnetSpeeds, Expected.magnetSpeeds, SameFloat), INDEX_NONE) << "magnet speeds";
        EXPECT_EQ(FirstDifference(Pickups->pickupValues, Expected.values, Same), INDEX_NONE) << "values";
        EXPECT_EQ(FirstDifference(Pickups->pickupKinds, Expected.kinds, Same), INDEX_NONE) << "kinds";
        EXPECT_EQ(FirstDifference(Pickups->pickupFaces, Expected.faces, Same), INDEX_NONE) << "faces";
    }

    UHealthComponent* Health = nullptr;
    double Radius = 0.0;
    int32 PaidExperience = 0;
    int32 PaidCoins = 0;
};
} // namespace

// Gives the subsystem and the reference loops the same random rows, steps both once, then compares
// the rows, the payouts and the healing.
TEST_F(PickupRowSteps, MatchTheOneRowLoopsBitForBit)
{
    // The small counts leave different remainders for code that takes several rows at a time, and
    // the last one fills the subsystem to its limit.
    const int32 Counts[] = {1, 2, 3, 4, 5, 6, 7, 9, 31, 250, 1533, UPickupSubsystem::MaxPickups};
    const float Steps[] = {1.f / 60.f, 1.f / 48.f, 1.f / 24.f, 1.f / 144.f};
    const double Limit = double(Cube->GetHalfSize() - EdgeMargin);
    const double CollectDistance = double(Enemies->GetPlayerRadius() + CollectMargin);
    // The fixed seed repeats the same cases on each run. An added or removed draw changes every
    // case after it.
    FRandomStream Stream(41);
    int32 Collected = 0;
    for (int32 Round = 0; Round < 3; ++Round)
    {
        for (const int32 Count : Counts)
        {
            const float DeltaTime = Steps[Stream.RandRange(0, 3)];
            const ECubeSide HeroFace = Round == 0 ? ECubeSide::Top : static_cast<ECubeSide>(Stream.RandRange(0, NumCubeSides - 1));
            const FFacePoint Player(HeroFace, FVector2D(Stream.FRandRange(-3000.f, 3000.f), Stream.FRandRange(-3000.f, 3000.f)));
            SCOPED_TRACE(testing::Message() << "round " << Round << ", " << Count << " rows, step " << DeltaTime << ", hero face "
                                            << int32(HeroFace));
            // Only the cached point is set; the pawn itself stays on the top face, whatever face
            // is drawn here.
            Enemies->playerFacePoint = Player;
            FRows Expected = MakeRows(Stream, Count, DeltaTime, Player, Limit, CollectDistance);
            Load(Expected);
            // Starting from 1 with a maximum of a million leaves the whole heal visible.
            Health->SetHealth(1.f);
            PaidExperience = 0;
            PaidCoins = 0;

            Pickups->Tick(DeltaTime);
            ReferenceMove(Expected, DeltaTime, Limit);
            ReferenceAttract(Expected, DeltaTime, Player, Radius, CollectDistance);

            ExpectRowsEqual(Expected);
            EXPECT_EQ(PaidExperience, Expected.experience);
            EXPECT_EQ(PaidCoins, Expected.coins);
            // Each point of cake heals a thousandth of the maximum: a sum of 5 gives 1 + 5000 =
            // 5001. The exact comparison expects one heal computed from the sum.
            const float Healed = Expected.cake > 0 ? 1.f + Health->GetMaxHealth() * float(Expected.cake) / 1000.f : 1.f;
            EXPECT_EQ(Health->GetHealth(), Healed) << "the cake slices' sum";
            Collected += Count - Expected.kinds.Num();
        }
    }
    EXPECT_GT(Collected, 200) << "enough rows reach the hero for the removal order to matter";
}
