#include "Enemies/PickupSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Core/JolletGameMode.h"
#include "Core/MathUtility.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ZE_BEGIN_REFLECT(UPickupSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(feedbackSubsystem)
ZE_PROPERTY(renderer)
ZE_END_REFLECT()

namespace
{
// Sweets are outlined in one colour, coins and cake slices in another.
constexpr uint8 SweetStencil = 2;
constexpr uint8 CoinStencil = 4;

// A launched sweet: sideways and upward speed ranges.
constexpr float SweetThrowMin = 80.f;
constexpr float SweetThrowMax = 220.f;
constexpr float SweetUpMin = 350.f;
constexpr float SweetUpMax = 550.f;
// A coin pile.
constexpr float CoinThrowMin = 150.f;
constexpr float CoinThrowMax = 450.f;
constexpr float CoinUpMin = 500.f;
constexpr float CoinUpMax = 850.f;
constexpr int32 MaxCoinPiles = 6;
constexpr int32 MaxBossCoinPiles = 24;
constexpr float CakeThrowSpeed = 160.f;
constexpr float CakeUpSpeed = 650.f;
// Cake values are thousandths of the hero's maximum health.
constexpr float CakeValueScale = 1000.f;

// Physics.
constexpr float Gravity = 2400.f;
constexpr float Drag = 3.f;
// Pickups keep this far inside the face edge.
constexpr float EdgeMargin = 20.f;
constexpr float BounceBelowSpeed = -120.f;
constexpr float Restitution = 0.45f;
constexpr float StopBelowSpeed = 20.f;
constexpr float RestTolerance = 0.0001f;

const FLinearColor CakePink(1.f, 0.55f, 0.6f, 1.f);
const FLinearColor CoinGold(1.f, 0.78f, 0.15f, 1.f);

// A collection's sparkle over the player, and its ring when RingEnd is above 0; both show only on the top face.
void SparkleAtPlayer(UFeedbackSubsystem* Feedback, const UEnemySubsystem* Enemies, float Height, const FLinearColor& Colour, int32 Count,
                     float RingEnd = 0.f, float RingDuration = 0.f, float RingAlpha = 0.f)
{
    if (!Feedback || !Enemies || !Enemies->HasPlayer())
    {
        return;
    }
    const FFacePoint Player = Enemies->GetPlayerFacePoint();
    Feedback->BurstAt(Player, Height, EBurstStyle::Sparkle, Colour, Count, 1.f);
    if (RingEnd > 0.f)
    {
        Feedback->RingAt(Player, Colour, 20.f, RingEnd, RingDuration, RingAlpha);
    }
}

// Magnet.
constexpr float DefaultMagnetRadius = 250.f;
constexpr float CollectMargin = 30.f;
constexpr float HopSpeed = -250.f;
constexpr float MagnetAcceleration = 3000.f;
constexpr float MaxMagnetSpeed = 2500.f;

// Collect cue: within this much world time the next collection climbs a semitone.
constexpr double PitchLadderWindow = 0.5;
constexpr int32 MaxPitchStep = 12;

// Drawing.
constexpr float BobAmplitude = 6.f;
constexpr float BobRate = 4.f;
constexpr float SweetSpin = 120.f;
constexpr float CoinSpin = 360.f;
constexpr float CakeSpin = 90.f;

// A uniform point of the square [-1, 1]² made a unit vector; zero when it lands on the centre.
FVector2D RandomDirection()
{
    const float X = FMath::FRandRange(-1.f, 1.f);
    const float Y = FMath::FRandRange(-1.f, 1.f);
    return FVector2D(X, Y).GetSafeNormal();
}

// Each row's own phase of bob and spin, as sines and cosines, so that drawing needs no
// trigonometry per pickup: the tick's phase is added through the angle-sum rule.
struct FRowPhases
{
    FRowPhases()
    {
        for (int32 Index = 0; Index < UPickupSubsystem::MaxPickups; ++Index)
        {
            FMath::SinCos(&bobSin[Index], &bobCos[Index], float(Index));
            // Half the yaw: a turn about the face normal is the quaternion (0, 0, sin, cos) of it.
            const float HalfYaw = FMath::DegreesToRadians(float((37 * Index) % 360)) * 0.5f;
            FMath::SinCos(&halfYawSin[Index], &halfYawCos[Index], HalfYaw);
        }
    }

    float bobSin[UPickupSubsystem::MaxPickups];
    float bobCos[UPickupSubsystem::MaxPickups];
    float halfYawSin[UPickupSubsystem::MaxPickups];
    float halfYawCos[UPickupSubsystem::MaxPickups];
};

const FRowPhases& GetRowPhases()
{
    static const FRowPhases Phases;
    return Phases;
}

// A sweet grows from these values, a coin pile from its own.
constexpr int32 SweetMidValue = 5;
constexpr int32 SweetBigValue = 20;
constexpr float SweetMidScale = 1.3f;
constexpr float SweetBigScale = 1.7f;
constexpr int32 CoinMidValue = 3;
constexpr int32 CoinBigValue = 10;
constexpr float CoinMidScale = 1.2f;
constexpr float CoinBigScale = 1.5f;
// The rows the flight and the magnet step, and the flight's constants for one tick.
struct FFlightRows
{
    FVector2D* positions;
    FVector2D* velocities;
    float* heights;
    float* verticalSpeeds;
};

FFlightRows GetFlightRows(UPickupSubsystem& pickups)
{
    return FFlightRows{pickups.pickupPositions.GetData(), pickups.pickupVelocities.GetData(), pickups.pickupHeights.GetData(),
                       pickups.pickupVerticalSpeeds.GetData()};
}

struct FFlightStep
{
    double limit;
    float deltaTime;
    float velocityKeep;
};

bool IsAtRest(const FFlightRows& rows, int32 index)
{
    const FVector2D& Velocity = rows.velocities[index];
    return rows.heights[index] <= 0.f && rows.verticalSpeeds[index] == 0.f && FMath::Abs(Velocity.X) <= RestTolerance &&
           FMath::Abs(Velocity.Y) <= RestTolerance;
}

// A row not at rest: one step of drag, gravity and the bounce, kept inside the face.
FORCEINLINE void FlyPickup(const FFlightRows& rows, int32 index, const FFlightStep& step)
{
    FVector2D& Velocity = rows.velocities[index];
    float& Height = rows.heights[index];
    float& VerticalSpeed = rows.verticalSpeeds[index];
    FVector2D& Position = rows.positions[index];
    Position += Velocity * step.deltaTime;
    Position.X = FMath::Clamp(Position.X, -step.limit, step.limit);
    Position.Y = FMath::Clamp(Position.Y, -step.limit, step.limit);
    Velocity *= step.velocityKeep;
    VerticalSpeed -= Gravity * step.deltaTime;
    Height += VerticalSpeed * step.deltaTime;
    if (Height <= 0.f)
    {
        Height = 0.f;
        VerticalSpeed = VerticalSpeed < BounceBelowSpeed ? -Restitution * VerticalSpeed : 0.f;
        if (Velocity.SizeSquared() < double(StopBelowSpeed) * double(StopBelowSpeed))
        {
            Velocity = FVector2D::ZeroVector;
        }
    }
}

constexpr int32 RestLanes = 4;

// Bit k set where row index + k is at rest. Most rows lie still, so four are tested at once and
// only the others take the scalar step; each test is the scalar one, NaN included.
uint32 RestingLanes(const FFlightRows& rows, int32 index)
{
#if defined(__SSE2__)
    static_assert(sizeof(FVector2D) == 2 * sizeof(double));
    const __m128 Zero = _mm_setzero_ps();
    const __m128 Grounded =
        _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(rows.heights + index), Zero), _mm_cmpeq_ps(_mm_loadu_ps(rows.verticalSpeeds + index), Zero));
    const __m128d Tolerance = _mm_set1_pd(double(RestTolerance));
    const __m128d SignBit = _mm_set1_pd(-0.0);
    // Two rows' velocities as X and Y pairs, bit k set where row k is still in both.
    auto StillPair = [&](const FVector2D* Pair)
    {
        const __m128d First = _mm_loadu_pd(&Pair[0].X);
        const __m128d Second = _mm_loadu_pd(&Pair[1].X);
        const __m128d AbsX = _mm_andnot_pd(SignBit, _mm_unpacklo_pd(First, Second));
        const __m128d AbsY = _mm_andnot_pd(SignBit, _mm_unpackhi_pd(First, Second));
        return uint32(_mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(AbsX, Tolerance), _mm_cmple_pd(AbsY, Tolerance))));
    };
    const FVector2D* Velocities = rows.velocities + index;
    return uint32(_mm_movemask_ps(Grounded)) & (StillPair(Velocities) | StillPair(Velocities + 2) << 2);
#else
    uint32 Mask = 0;
    for (int32 Lane = 0; Lane < RestLanes; ++Lane)
    {
        Mask |= uint32(IsAtRest(rows, index + Lane)) << Lane;
    }
    return Mask;
#endif
}

// The hero's pull this tick.
struct FMagnetPull
{
    ECubeSide face;
    FVector2D player;
    double radiusSquared;
    double collectDistance;
    float deltaTime;
    float speedGain;
};

// The magnet's step for one row: true when it reached the hero and is to be collected.
bool PullPickup(const FFlightRows& rows, float* magnetSpeeds, const ECubeSide* faces, int32 index, const FMagnetPull& pull)
{
    if (faces[index] != pull.face || rows.verticalSpeeds[index] > 0.f)
    {
        return false;
    }
    const FVector2D Offset = pull.player - rows.positions[index];
    const double DistanceSquared = Offset.SizeSquared();
    float& MagnetSpeed = magnetSpeeds[index];
    if (MagnetSpeed == 0.f)
    {
        if (DistanceSquared > pull.radiusSquared)
        {
            return false;
        }
        MagnetSpeed = HopSpeed;
    }
    const double Distance = std::sqrt(DistanceSquared);
    if (Distance > pull.collectDistance)
    {
        MagnetSpeed = FMath::Min(MagnetSpeed + pull.speedGain, MaxMagnetSpeed);
        // The hop's speed can climb back to exactly 0 (at 24 or 48 frames a second), which would
        // read as not attracted yet and start the hop over, for ever.
        if (MagnetSpeed == 0.f)
        {
            MagnetSpeed = UE_SMALL_NUMBER;
        }
        const double Step = FMath::Min(double(MagnetSpeed) * pull.deltaTime, Distance);
        rows.positions[index] += Offset * (Step / Distance);
        return false;
    }
    return true;
}

constexpr int32 MagnetLanes = 4;

#if defined(__SSE2__)
// Where Mask is set, A; elsewhere B.
__m128 Select(__m128 Mask, __m128 A, __m128 B)
{
    return _mm_or_ps(_mm_and_ps(Mask, A), _mm_andnot_ps(Mask, B));
}

__m128d Select(__m128d Mask, __m128d A, __m128d B)
{
    return _mm_or_pd(_mm_and_pd(Mask, A), _mm_andnot_pd(Mask, B));
}

// Two rows' double masks as the float lanes of a four-row mask, the low pair first.
__m128 PackPairMasks(__m128d Low, __m128d High)
{
    return _mm_shuffle_ps(_mm_castpd_ps(Low), _mm_castpd_ps(High), _MM_SHUFFLE(2, 0, 2, 0));
}

// A four-row float mask as the double masks of its low and high pairs.
__m128d LowPairMask(__m128 Mask)
{
    return _mm_castps_pd(_mm_unpacklo_ps(Mask, Mask));
}

__m128d HighPairMask(__m128 Mask)
{
    return _mm_castps_pd(_mm_unpackhi_ps(Mask, Mask));
}

// Where four rows lie on the hero's face and are not rising.
__m128 OnFaceMask(const FFlightRows& rows, const ECubeSide* faces, int32 index, const FMagnetPull& pull)
{
    int32 Faces = 0;
    std::memcpy(&Faces, faces + index, sizeof(Faces));
    const __m128i SameFace = _mm_cmpeq_epi8(_mm_cvtsi32_si128(Faces), _mm_set1_epi8(char(pull.face)));
    const __m128i Wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(SameFace, SameFace), _mm_unpacklo_epi8(SameFace, SameFace));
    return _mm_and_ps(_mm_castsi128_ps(Wide), _mm_cmpngt_ps(_mm_loadu_ps(rows.verticalSpeeds + index), _mm_setzero_ps()));
}

// Two rows' positions as X and Y pairs, and their offsets to the hero.
struct FPairOffsets
{
    __m128d x;
    __m128d y;
    __m128d offsetX;
    __m128d offsetY;
    __m128d distanceSquared;
};

FPairOffsets PairOffsets(const FVector2D* positions, const FMagnetPull& pull)
{
    const __m128d First = _mm_loadu_pd(&positions[0].X);
    const __m128d Second = _mm_loadu_pd(&positions[1].X);
    FPairOffsets Pair;
    Pair.x = _mm_unpacklo_pd(First, Second);
    Pair.y = _mm_unpackhi_pd(First, Second);
    Pair.offsetX = _mm_sub_pd(_mm_set1_pd(pull.player.X), Pair.x);
    Pair.offsetY = _mm_sub_pd(_mm_set1_pd(pull.player.Y), Pair.y);
    Pair.distanceSquared = _mm_add_pd(_mm_mul_pd(Pair.offsetX, Pair.offsetX), _mm_mul_pd(Pair.offsetY, Pair.offsetY));
    return Pair;
}

// The pair's step toward the hero at its new speeds (their low two lanes), written back where
// Moving is set; elsewhere the rows keep their bits.
void StepPair(FVector2D* positions, const FPairOffsets& pair, __m128d distance, __m128 speeds, __m128d moving, const FMagnetPull& pull)
{
    // minpd picks Distance on a tie, as FMath::Min does; they differ only in the sign of a zero
    // step, which only a zero Distance allows, and then the ratio below is NaN either way.
    const __m128d Step = _mm_min_pd(_mm_mul_pd(_mm_cvtps_pd(speeds), _mm_set1_pd(double(pull.deltaTime))), distance);
    const __m128d Scale = _mm_div_pd(Step, distance);
    const __m128d NewX = Select(moving, _mm_add_pd(pair.x, _mm_mul_pd(pair.offsetX, Scale)), pair.x);
    const __m128d NewY = Select(moving, _mm_add_pd(pair.y, _mm_mul_pd(pair.offsetY, Scale)), pair.y);
    _mm_storeu_pd(&positions[0].X, _mm_unpacklo_pd(NewX, NewY));
    _mm_storeu_pd(&positions[1].X, _mm_unpackhi_pd(NewX, NewY));
}
#endif

// The magnet's step for four rows from index on; bit k set where row index + k is to be
// collected. The four rows' tests and speeds are taken at once, and the square roots and
// divisions two at a time (SSE2's are correctly rounded, as the scalar ones): most of a pulled
// row's cost. Every other operation and its order per row is the scalar one, and each test its
// exact form, NaN included.
uint32 PullLanes(const FFlightRows& rows, float* magnetSpeeds, const ECubeSide* faces, int32 index, const FMagnetPull& pull)
{
#if defined(__SSE2__)
    const __m128 OnFace = OnFaceMask(rows, faces, index, pull);
    if (_mm_movemask_ps(OnFace) == 0)
    {
        return 0;
    }
    FVector2D* Positions = rows.positions + index;
    const FPairOffsets Low = PairOffsets(Positions, pull);
    const FPairOffsets High = PairOffsets(Positions + 2, pull);
    const __m128 Speeds = _mm_loadu_ps(magnetSpeeds + index);
    const __m128 Unattracted = _mm_cmpeq_ps(Speeds, _mm_setzero_ps());
    const __m128d RadiusSquared = _mm_set1_pd(pull.radiusSquared);
    const __m128 InRadius =
        PackPairMasks(_mm_cmpngt_pd(Low.distanceSquared, RadiusSquared), _mm_cmpngt_pd(High.distanceSquared, RadiusSquared));
    const __m128 Attracted = _mm_cmpneq_ps(Speeds, _mm_setzero_ps());
    const __m128 Pulled = _mm_and_ps(OnFace, _mm_or_ps(Attracted, InRadius));
    if (_mm_movemask_ps(Pulled) == 0)
    {
        return 0;
    }
    const __m128d LowDistance = _mm_sqrt_pd(Low.distanceSquared);
    const __m128d HighDistance = _mm_sqrt_pd(High.distanceSquared);
    const __m128d CollectDistance = _mm_set1_pd(pull.collectDistance);
    const __m128 Flying = PackPairMasks(_mm_cmpgt_pd(LowDistance, CollectDistance), _mm_cmpgt_pd(HighDistance, CollectDistance));
    const __m128 Moving = _mm_and_ps(Pulled, Flying);
    const __m128 Hopping = Select(Unattracted, _mm_set1_ps(HopSpeed), Speeds);
    // minps picks its second on a tie or a NaN, as FMath::Min does when that second is a number.
    const __m128 Raised = _mm_min_ps(_mm_add_ps(Hopping, _mm_set1_ps(pull.speedGain)), _mm_set1_ps(MaxMagnetSpeed));
    const __m128 NewSpeeds = Select(_mm_cmpeq_ps(Raised, _mm_setzero_ps()), _mm_set1_ps(UE_SMALL_NUMBER), Raised);
    StepPair(Positions, Low, LowDistance, NewSpeeds, LowPairMask(Moving), pull);
    StepPair(Positions + 2, High, HighDistance, _mm_movehl_ps(NewSpeeds, NewSpeeds), HighPairMask(Moving), pull);
    _mm_storeu_ps(magnetSpeeds + index, Select(Moving, NewSpeeds, Speeds));
    return uint32(_mm_movemask_ps(_mm_andnot_ps(Flying, Pulled)));
#else
    uint32 Mask = 0;
    for (int32 Lane = 0; Lane < MagnetLanes; ++Lane)
    {
        Mask |= uint32(PullPickup(rows, magnetSpeeds, faces, index + Lane, pull)) << Lane;
    }
    return Mask;
#endif
}

float SweetScaleFor(int32 value)
{
    return value >= SweetBigValue ? SweetBigScale : value >= SweetMidValue ? SweetMidScale : 1.f;
}

float CoinScaleFor(int32 value)
{
    return value >= CoinBigValue ? CoinBigScale : value >= CoinMidValue ? CoinMidScale : 1.f;
}

// The drawing lists of every kind on every face, and the one of rows not drawn.
constexpr int32 NumDrawLists = 3 * NumCubeSides;
constexpr uint8 NoDrawList = uint8(NumDrawLists);

// This tick's phase of bob and spin (per kind, as half-angle sines and cosines) and the game
// mode's drawing values, read once.
struct FDrawPhase
{
    FDrawPhase(float animTime, float inSweetScale, float inCoinDrawScale, float inSweetHeight)
        : sweetScale(inSweetScale), coinDrawScale(inCoinDrawScale), sweetHeight(inSweetHeight)
    {
        FMath::SinCos(&bobSin, &bobCos, std::fmod(animTime * BobRate, UE_TWO_PI));
        const float Spins[3] = {SweetSpin, CoinSpin, CakeSpin};
        for (int32 Kind = 0; Kind < 3; ++Kind)
        {
            FMath::SinCos(&spinSin[Kind], &spinCos[Kind], FMath::DegreesToRadians(std::fmod(Spins[Kind] * animTime, 360.f)) * 0.5f);
        }
    }

    float bobSin = 0.f;
    float bobCos = 1.f;
    float spinSin[3] = {};
    float spinCos[3] = {};
    float sweetScale = 1.f;
    float coinDrawScale = 1.f;
    float sweetHeight = 0.f;
};

// The rows a shape is made of.
struct FShapeRows
{
    const FRowPhases& phases;
    const uint8* kinds;
    const float* heights;
    const int32* values;
};

int32 SpinOf(uint8 kind)
{
    return kind == UPickupSubsystem::KindCoin ? 1 : kind == UPickupSubsystem::KindCakeSlice ? 2 : 0;
}

FPickupInstanceShape ShapeRow(const FDrawPhase& phase, const FShapeRows& rows, int32 index)
{
    const FRowPhases& Phases = rows.phases;
    const uint8 Kind = rows.kinds[index];
    const float Height = rows.heights[index];
    const int32 Value = rows.values[index];
    const float Waves = BobAmplitude * (phase.bobSin * Phases.bobCos[index] + phase.bobCos * Phases.bobSin[index]);
    const float Bob = Height <= 0.f ? Waves : 0.f;
    const float Scale = Kind == UPickupSubsystem::KindCoin        ? CoinScaleFor(Value) * phase.coinDrawScale
                        : Kind == UPickupSubsystem::KindCakeSlice ? 1.f
                                                                  : SweetScaleFor(Value) * phase.sweetScale;
    const float SpinSin = phase.spinSin[SpinOf(Kind)];
    const float SpinCos = phase.spinCos[SpinOf(Kind)];
    FPickupInstanceShape Shape;
    Shape.halfYawSin = SpinSin * Phases.halfYawCos[index] + SpinCos * Phases.halfYawSin[index];
    Shape.halfYawCos = SpinCos * Phases.halfYawCos[index] - SpinSin * Phases.halfYawSin[index];
    Shape.height = Height + phase.sweetHeight + Bob;
    Shape.scale = Scale;
    return Shape;
}

#if defined(__SSE2__)
// Kinds lie mixed in the rows, so four rows at a time work out every kind's values in the
// same single-precision steps as ShapeRow and pick theirs per lane with compare masks. The
// picks are bitwise, so a lane keeps the exact bits of what it takes: kinds exclude each other,
// and a big value is a mid one too.
__m128 PickByKind(__m128 isCoin, __m128 isCake, __m128 sweet, __m128 coin, __m128 cake)
{
    return _mm_xor_ps(_mm_xor_ps(sweet, _mm_and_ps(isCoin, _mm_xor_ps(coin, sweet))), _mm_and_ps(isCake, _mm_xor_ps(cake, sweet)));
}

__m128 LaneScales(__m128i values, int32 midValue, int32 bigValue, float midScale, float bigScale, float drawScale)
{
    const __m128 IsMid = _mm_castsi128_ps(_mm_cmpgt_epi32(values, _mm_set1_epi32(midValue - 1)));
    const __m128 IsBig = _mm_castsi128_ps(_mm_cmpgt_epi32(values, _mm_set1_epi32(bigValue - 1)));
    const __m128 One = _mm_set1_ps(1.f);
    const __m128 Mid = _mm_set1_ps(midScale);
    const __m128 Factor =
        _mm_xor_ps(_mm_xor_ps(One, _mm_and_ps(IsMid, _mm_xor_ps(Mid, One))), _mm_and_ps(IsBig, _mm_xor_ps(_mm_set1_ps(bigScale), Mid)));
    return _mm_mul_ps(Factor, _mm_set1_ps(drawScale));
}

void ShapeFourRows(const FDrawPhase& phase, const FShapeRows& rows, int32 index, FPickupInstanceShape* out)
{
    const FRowPhases& Phases = rows.phases;
    int32 PackedKinds;
    std::memcpy(&PackedKinds, rows.kinds + index, sizeof(PackedKinds));
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Kinds = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(PackedKinds), Zero), Zero);
    const __m128 IsCoin = _mm_castsi128_ps(_mm_cmpeq_epi32(Kinds, _mm_set1_epi32(UPickupSubsystem::KindCoin)));
    const __m128 IsCake = _mm_castsi128_ps(_mm_cmpeq_epi32(Kinds, _mm_set1_epi32(UPickupSubsystem::KindCakeSlice)));

    const __m128 Height = _mm_loadu_ps(rows.heights + index);
    const __m128 Waves =
        _mm_mul_ps(_mm_set1_ps(BobAmplitude), _mm_add_ps(_mm_mul_ps(_mm_set1_ps(phase.bobSin), _mm_loadu_ps(Phases.bobCos + index)),
                                                         _mm_mul_ps(_mm_set1_ps(phase.bobCos), _mm_loadu_ps(Phases.bobSin + index))));
    const __m128 Bob = _mm_and_ps(_mm_cmple_ps(Height, _mm_setzero_ps()), Waves);
    __m128 Lifted = _mm_add_ps(_mm_add_ps(Height, _mm_set1_ps(phase.sweetHeight)), Bob);

    const __m128i Values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.values + index));
    const __m128 SweetScales = LaneScales(Values, SweetMidValue, SweetBigValue, SweetMidScale, SweetBigScale, phase.sweetScale);
    const __m128 CoinScales = LaneScales(Values, CoinMidValue, CoinBigValue, CoinMidScale, CoinBigScale, phase.coinDrawScale);
    __m128 Scale = PickByKind(IsCoin, IsCake, SweetScales, CoinScales, _mm_set1_ps(1.f));

    const __m128 SpinSin =
        PickByKind(IsCoin, IsCake, _mm_set1_ps(phase.spinSin[0]), _mm_set1_ps(phase.spinSin[1]), _mm_set1_ps(phase.spinSin[2]));
    const __m128 SpinCos =
        PickByKind(IsCoin, IsCake, _mm_set1_ps(phase.spinCos[0]), _mm_set1_ps(phase.spinCos[1]), _mm_set1_ps(phase.spinCos[2]));
    const __m128 YawSin = _mm_loadu_ps(Phases.halfYawSin + index);
    const __m128 YawCos = _mm_loadu_ps(Phases.halfYawCos + index);
    __m128 HalfSin = _mm_add_ps(_mm_mul_ps(SpinSin, YawCos), _mm_mul_ps(SpinCos, YawSin));
    __m128 HalfCos = _mm_sub_ps(_mm_mul_ps(SpinCos, YawCos), _mm_mul_ps(SpinSin, YawSin));

    // Lanes are rows; a shape is a row.
    _MM_TRANSPOSE4_PS(HalfSin, HalfCos, Lifted, Scale);
    static_assert(sizeof(FPickupInstanceShape) == 4 * sizeof(float));
    float* Out = &out[index].halfYawSin;
    _mm_storeu_ps(Out, HalfSin);
    _mm_storeu_ps(Out + 4, HalfCos);
    _mm_storeu_ps(Out + 8, Lifted);
    _mm_storeu_ps(Out + 12, Scale);
}
#endif

// Each row's list: its kind's lead list on its face, none for a kind not drawn.
void FindRowLists(const uint8 (&lists)[3][NumCubeSides], const uint8* kinds, const ECubeSide* faces, int32 numDrawn, uint8* out)
{
    int32 Index = 0;
#if defined(__SSE2__)
    // Sixteen rows at a time, as a kind's lists on the faces follow each other: the first one
    // of the row's kind plus its face, where the kind is drawn.
    __m128i KindFirsts[3];
    __m128i KindsDrawn[3];
    for (int32 Kind = 0; Kind < 3; ++Kind)
    {
        const bool bDrawn = lists[Kind][0] != NoDrawList;
        KindFirsts[Kind] = _mm_set1_epi8(char(bDrawn ? lists[Kind][0] : 0));
        KindsDrawn[Kind] = _mm_set1_epi8(char(bDrawn ? 0xFF : 0));
    }
    for (; Index + 16 <= numDrawn; Index += 16)
    {
        const __m128i Kinds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + Index));
        __m128i First = _mm_setzero_si128();
        __m128i Drawn = _mm_setzero_si128();
        for (int32 Kind = 0; Kind < 3; ++Kind)
        {
            const __m128i IsKind = _mm_cmpeq_epi8(Kinds, _mm_set1_epi8(char(Kind)));
            First = _mm_or_si128(First, _mm_and_si128(IsKind, KindFirsts[Kind]));
            Drawn = _mm_or_si128(Drawn, _mm_and_si128(IsKind, KindsDrawn[Kind]));
        }
        const __m128i OnFace = _mm_add_epi8(First, _mm_loadu_si128(reinterpret_cast<const __m128i*>(faces + Index)));
        const __m128i List = _mm_or_si128(_mm_and_si128(Drawn, OnFace), _mm_andnot_si128(Drawn, _mm_set1_epi8(char(NoDrawList))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + Index), List);
    }
#endif
    for (; Index < numDrawn; ++Index)
    {
        const uint8 Kind = kinds[Index];
        out[Index] = Kind < 3 ? lists[Kind][uint8(faces[Index])] : NoDrawList;
    }
}

// An instance's transform from its shape and position.
void WriteInstance(FInstancedStaticMeshInstanceData& out, const FPickupInstanceShape& shape, const FVector2D& position)
{
#if defined(__SSE2__)
    // In pairs of doubles, straight from the shape's floats: the turn's zero x and y, its sine and
    // cosine, the position, the height and scale, the scale again.
    static_assert(sizeof(FTransform) == 10 * sizeof(double) && offsetof(FTransform, Translation) == 4 * sizeof(double) &&
                  offsetof(FTransform, Scale3D) == 7 * sizeof(double));
    double* Out = &out.Transform.Rotation.X;
    const __m128 Shape = _mm_loadu_ps(&shape.halfYawSin);
    const __m128d HeightAndScale = _mm_cvtps_pd(_mm_movehl_ps(Shape, Shape));
    _mm_storeu_pd(Out, _mm_setzero_pd());
    _mm_storeu_pd(Out + 2, _mm_cvtps_pd(Shape));
    _mm_storeu_pd(Out + 4, _mm_loadu_pd(&position.X));
    _mm_storeu_pd(Out + 6, HeightAndScale);
    _mm_storeu_pd(Out + 8, _mm_unpackhi_pd(HeightAndScale, HeightAndScale));
#else
    out.Transform = FTransform(FQuat(0.0, 0.0, shape.halfYawSin, shape.halfYawCos), FVector(position.X, position.Y, double(shape.height)),
                               FVector(shape.scale));
#endif
}
} // namespace

UPickupSubsystem::UPickupSubsystem() = default;

bool UPickupSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void UPickupSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    enemySubsystem = Collection.InitializeDependency<UEnemySubsystem>();
    feedbackSubsystem = Collection.InitializeDependency<UFeedbackSubsystem>();
    if (enemySubsystem)
    {
        enemyKilledHandle = enemySubsystem->OnEnemyKilled.AddUObject(this, &UPickupSubsystem::HandleEnemyKilled);
    }
    pickupPositions.Reserve(MaxPickups);
    pickupVelocities.Reserve(MaxPickups);
    pickupHeights.Reserve(MaxPickups);
    pickupVerticalSpeeds.Reserve(MaxPickups);
    pickupMagnetSpeeds.Reserve(MaxPickups);
    pickupValues.Reserve(MaxPickups);
    pickupKinds.Reserve(MaxPickups);
    pickupFaces.Reserve(MaxPickups);
    drawLists.SetNum(MaxPickups);
    drawPlaces.SetNum(MaxPickups);
    drawShapes.SetNum(MaxPickups);
    collectedRows.Reserve(MaxPickups);
}

void UPickupSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    cubeWorld = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    if (const AJolletGameMode* RunMode = InWorld.GetAuthGameMode<AJolletGameMode>())
    {
        RegisterVisuals(RunMode->experienceGemMesh, RunMode->experienceGemMaterial, RunMode->coinMesh);
        sweetScale = RunMode->experienceGemScale;
        coinDrawScale = RunMode->coinScale;
        sweetHeight = RunMode->experienceGemHeight;
    }
}

void UPickupSubsystem::Deinitialize()
{
    if (enemySubsystem)
    {
        enemySubsystem->OnEnemyKilled.Remove(enemyKilledHandle);
    }
    enemyKilledHandle.Reset();
    ClearAllPickups();
    renderer.Reset();
    drawCounts.Reset();
    drawTargets.Reset();
    cubeWorld = nullptr;
    enemySubsystem = nullptr;
    feedbackSubsystem = nullptr;
    Super::Deinitialize();
}

void UPickupSubsystem::RegisterVisuals(UStaticMesh* sweetMesh, UMaterialInterface* sweetMaterial, UStaticMesh* coinMesh)
{
    sweetVisual = renderer.RegisterVisual(sweetMesh, sweetMaterial, false, 0, SweetStencil);
    coinVisual = renderer.RegisterVisual(coinMesh, nullptr, false, 0, CoinStencil);
}

// ---------------------------------------------------------------------------------------------
// Drops

void UPickupSubsystem::AddPickup(uint8 kind, FFacePoint point, int32 value, FVector2D velocity, float upwardSpeed)
{
    if (pickupKinds.Num() >= MaxPickups)
    {
        const int32 Target = FindMergeTarget(kind, point);
        if (Target != INDEX_NONE)
        {
            pickupValues[Target] += value;
        }
        return;
    }
    pickupPositions.Add(point.position);
    pickupVelocities.Add(velocity);
    pickupHeights.Add(upwardSpeed > 0.f ? 1.f : 0.f);
    pickupVerticalSpeeds.Add(upwardSpeed);
    pickupMagnetSpeeds.Add(0.f);
    pickupValues.Add(value);
    pickupKinds.Add(kind);
    pickupFaces.Add(point.face);
}

int32 UPickupSubsystem::FindMergeTarget(uint8 kind, const FFacePoint& point) const
{
    int32 Nearest = INDEX_NONE;
    int32 FirstOfKind = INDEX_NONE;
    double NearestDistanceSquared = 0.0;
    for (int32 Index = 0; Index < pickupKinds.Num(); ++Index)
    {
        if (pickupKinds[Index] != kind)
        {
            continue;
        }
        if (FirstOfKind == INDEX_NONE)
        {
            FirstOfKind = Index;
        }
        if (pickupFaces[Index] != point.face)
        {
            continue;
        }
        const double DistanceSquared = FVector2D::DistSquared(pickupPositions[Index], point.position);
        if (Nearest == INDEX_NONE || DistanceSquared < NearestDistanceSquared)
        {
            Nearest = Index;
            NearestDistanceSquared = DistanceSquared;
        }
    }
    return Nearest != INDEX_NONE ? Nearest : FirstOfKind;
}

void UPickupSubsystem::DropExperience(FFacePoint point, int32 value, bool bLaunched)
{
    if (value < 1)
    {
        return;
    }
    FVector2D Velocity = FVector2D::ZeroVector;
    float UpwardSpeed = 0.f;
    if (bLaunched)
    {
        const FVector2D Direction = RandomDirection();
        Velocity = Direction * FMath::FRandRange(SweetThrowMin, SweetThrowMax);
        UpwardSpeed = FMath::FRandRange(SweetUpMin, SweetUpMax);
    }
    AddPickup(KindSweet, point, value, Velocity, UpwardSpeed);
}

void UPickupSubsystem::DropCakeSlice(const FFacePoint& point, float fraction, UStaticMesh* mesh)
{
    if (cakeVisual == INDEX_NONE && mesh)
    {
        cakeVisual = renderer.RegisterVisual(mesh, nullptr, false, 0, CoinStencil);
    }
    const int32 Value = FMath::Max(FMath::RoundToInt(fraction * CakeValueScale), 1);
    AddPickup(KindCakeSlice, point, Value, RandomDirection() * CakeThrowSpeed, CakeUpSpeed);
    if (feedbackSubsystem)
    {
        feedbackSubsystem->BurstAt(point, 60.f, EBurstStyle::Sparkle, CakePink, 6, 1.f);
    }
}

void UPickupSubsystem::HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point)
{
    if (!type)
    {
        return;
    }
    if (type->experienceReward > 0)
    {
        DropExperience(point, type->experienceReward, true);
    }
    if (type->coinDropAmountMax < 1 || FMath::FRand() >= type->coinDropChance)
    {
        return;
    }
    const int32 Total = FMath::RandRange(FMath::Max(type->coinDropAmountMin, 1), FMath::Max(type->coinDropAmountMax, 1));
    const int32 Piles = FMath::Max(FMath::Min(Total, type->bIsBoss ? MaxBossCoinPiles : MaxCoinPiles), 1);
    const int32 PerPile = FMath::Max(Total / Piles, 1);
    for (int32 Pile = 0; Pile < Piles; ++Pile)
    {
        const int32 Value = Pile + 1 < Piles ? PerPile : Total - PerPile * (Piles - 1);
        const FVector2D Direction = RandomDirection();
        const FVector2D Velocity = Direction * FMath::FRandRange(CoinThrowMin, CoinThrowMax);
        AddPickup(KindCoin, point, Value, Velocity, FMath::FRandRange(CoinUpMin, CoinUpMax));
    }
    if (Total > 4 && feedbackSubsystem)
    {
        feedbackSubsystem->BurstAt(point, 80.f, EBurstStyle::Sparkle, CoinGold, 8, 1.f);
        feedbackSubsystem->RingAt(point, CoinGold, 30.f, 180.f, 0.35f, 0.7f);
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

void UPickupSubsystem::ClearAllPickups()
{
    pickupPositions.Reset();
    pickupVelocities.Reset();
    pickupHeights.Reset();
    pickupVerticalSpeeds.Reset();
    pickupMagnetSpeeds.Reset();
    pickupValues.Reset();
    pickupKinds.Reset();
    pickupFaces.Reset();
}

void UPickupSubsystem::RemovePickupAt(int32 index)
{
    if (!pickupKinds.IsValidIndex(index))
    {
        return;
    }
    pickupPositions.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupVelocities.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupHeights.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupVerticalSpeeds.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupMagnetSpeeds.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupValues.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupKinds.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupFaces.RemoveAtSwap(index, 1, EAllowShrinking::No);
}

bool UPickupSubsystem::FindNearestPickup(uint8 kind, ECubeSide face, FVector2D point, float radius, FVector2D& outPosition) const
{
    double BestDistanceSquared = double(radius) * double(radius);
    int32 Best = INDEX_NONE;
    for (int32 Index = 0; Index < pickupKinds.Num(); ++Index)
    {
        if (pickupKinds[Index] != kind || pickupFaces[Index] != face || pickupMagnetSpeeds[Index] != 0.f)
        {
            continue;
        }
        const double DistanceSquared = FVector2D::DistSquared(pickupPositions[Index], point);
        if (DistanceSquared < BestDistanceSquared)
        {
            BestDistanceSquared = DistanceSquared;
            Best = Index;
        }
    }
    if (Best == INDEX_NONE)
    {
        return false;
    }
    outPosition = pickupPositions[Best];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tick

void UPickupSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    if (!RefreshCube())
    {
        return;
    }
    HideFaceOnNewTop();
    animTime += DeltaTime;
    MovePickups(DeltaTime);
    const FCollectedSums Sums = AttractAndCollect(DeltaTime);
    PayExperience(Sums.experience);
    PayCake(Sums.cake);
    PayCoins(Sums.coins);
    DrawPickups();
}

bool UPickupSubsystem::RefreshCube()
{
    if (!cubeWorld && enemySubsystem)
    {
        cubeWorld = enemySubsystem->GetCubeWorld();
    }
    return cubeWorld && !cubeWorld->IsRotating();
}

void UPickupSubsystem::HideFaceOnNewTop()
{
    const ECubeSide TopFace = cubeWorld->GetTopFace();
    if (TopFace != lastTopFace)
    {
        lastTopFace = TopFace;
        renderer.HideFace(cubeWorld->GetHiddenFace());
    }
}

void UPickupSubsystem::MovePickups(float DeltaTime)
{
    const FFlightStep Step{double(cubeWorld->GetHalfSize() - EdgeMargin), DeltaTime, FMath::Max(1.f - Drag * DeltaTime, 0.f)};
    const FFlightRows Rows = GetFlightRows(*this);
    const int32 NumRows = pickupKinds.Num();
    int32 Index = 0;
    for (; Index + RestLanes <= NumRows; Index += RestLanes)
    {
        for (uint32 Moving = ~RestingLanes(Rows, Index) & ((1u << RestLanes) - 1u); Moving != 0; Moving &= Moving - 1u)
        {
            FlyPickup(Rows, Index + std::countr_zero(Moving), Step);
        }
    }
    for (; Index < NumRows; ++Index)
    {
        if (!IsAtRest(Rows, Index))
        {
            FlyPickup(Rows, Index, Step);
        }
    }
}

float UPickupSubsystem::GetMagnetRadius()
{
    if (!playerStats.IsValid())
    {
        const APawn* Pawn = enemySubsystem->playerPawn.Get();
        playerStats = Pawn ? Pawn->FindComponentByClass<UPlayerStatsComponent>() : nullptr;
    }
    const UPlayerStatsComponent* Stats = playerStats.Get();
    return Stats ? Stats->GetStat(EPlayerStat::MagnetRadius) : DefaultMagnetRadius;
}

UPickupSubsystem::FCollectedSums UPickupSubsystem::AttractAndCollect(float DeltaTime)
{
    if (!enemySubsystem || !enemySubsystem->HasPlayer())
    {
        return FCollectedSums();
    }
    const FFacePoint Player = enemySubsystem->GetPlayerFacePoint();
    const double Radius = GetMagnetRadius();
    const FMagnetPull Pull{Player.face,     Player.position,
                           Radius * Radius, double(enemySubsystem->GetPlayerRadius() + CollectMargin),
                           DeltaTime,       MagnetAcceleration * DeltaTime};
    const FFlightRows Rows = GetFlightRows(*this);
    float* MagnetSpeeds = pickupMagnetSpeeds.GetData();
    const ECubeSide* Faces = pickupFaces.GetData();
    const int32 NumRows = pickupKinds.Num();
    collectedRows.Reset();
    int32 Index = 0;
    for (; Index + MagnetLanes <= NumRows; Index += MagnetLanes)
    {
        for (uint32 Collected = PullLanes(Rows, MagnetSpeeds, Faces, Index, Pull); Collected != 0; Collected &= Collected - 1u)
        {
            collectedRows.Add(Index + std::countr_zero(Collected));
        }
    }
    for (; Index < NumRows; ++Index)
    {
        if (PullPickup(Rows, MagnetSpeeds, Faces, Index, Pull))
        {
            collectedRows.Add(Index);
        }
    }
    return RemoveCollectedRows();
}

UPickupSubsystem::FCollectedSums UPickupSubsystem::RemoveCollectedRows()
{
    FCollectedSums Sums;
    // Backward, so a swap-removal only moves a row already gone past: each row's pull is its own,
    // and this is the order the rows always were removed in.
    for (int32 Listed = collectedRows.Num() - 1; Listed >= 0; --Listed)
    {
        const int32 Index = collectedRows[Listed];
        int32& Sum = pickupKinds[Index] == KindSweet ? Sums.experience : pickupKinds[Index] == KindCoin ? Sums.coins : Sums.cake;
        Sum += pickupValues[Index];
        RemovePickupAt(Index);
    }
    return Sums;
}

void UPickupSubsystem::PayExperience(int32 amount)
{
    if (amount < 1)
    {
        return;
    }
    OnExperienceCollected.Broadcast(amount);
    SparkleAtPlayer(feedbackSubsystem, enemySubsystem, 60.f, FLinearColor(0.35f, 0.7f, 1.f, 1.f), 2);
    const double Now = GetWorld()->GetTimeSeconds();
    pitchStep = Now - lastCollectTime < PitchLadderWindow ? FMath::Min(pitchStep + 1, MaxPitchStep) : 0;
    lastCollectTime = Now;
    if (!feedbackSubsystem)
    {
        return;
    }
    if (UAudioComponent* Audio = feedbackSubsystem->PlaySound(ZimbleCues::PickupCandy, 1.f, false))
    {
        Audio->SetPitchMultiplier(Audio->PitchMultiplier * std::exp2(float(pitchStep) / 12.f));
    }
}

void UPickupSubsystem::PayCake(int32 thousandths)
{
    if (thousandths < 1)
    {
        return;
    }
    const APawn* Pawn = enemySubsystem->playerPawn.Get();
    if (UHealthComponent* Health = Pawn ? Pawn->FindComponentByClass<UHealthComponent>() : nullptr)
    {
        Health->Heal(Health->GetMaxHealth() * float(thousandths) / CakeValueScale);
    }
    SparkleAtPlayer(feedbackSubsystem, enemySubsystem, 80.f, CakePink, 10, 120.f, 0.3f, 0.7f);
    if (feedbackSubsystem)
    {
        feedbackSubsystem->PlaySound(ZimbleCues::PickupCakeSlice, 1.f, false);
    }
}

void UPickupSubsystem::PayCoins(int32 amount)
{
    if (amount < 1)
    {
        return;
    }
    OnCoinsCollected.Broadcast(amount);
    SparkleAtPlayer(feedbackSubsystem, enemySubsystem, 70.f, CoinGold, 5, 90.f, 0.25f, 0.6f);
    if (feedbackSubsystem)
    {
        feedbackSubsystem->PlaySound(ZimbleCues::PickupCoin, 1.f, false);
    }
}

int32 UPickupSubsystem::GetVisualOf(uint8 kind) const
{
    return kind == KindSweet ? sweetVisual : kind == KindCoin ? coinVisual : kind == KindCakeSlice ? cakeVisual : INDEX_NONE;
}

void UPickupSubsystem::GetDrawSlots(int32 (&outSlots)[3][NumCubeSides]) const
{
    for (uint8 Kind = 0; Kind < 3; ++Kind)
    {
        const int32 Visual = GetVisualOf(Kind);
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            outSlots[Kind][Face] = Visual == INDEX_NONE ? INDEX_NONE : Visual * NumCubeSides + Face;
        }
    }
}

void UPickupSubsystem::GetDrawLists(uint8 (&outLists)[3][NumCubeSides]) const
{
    for (uint8 Kind = 0; Kind < 3; ++Kind)
    {
        const int32 Visual = GetVisualOf(Kind);
        // The first kind of the visual leads its lists.
        uint8 Lead = 0;
        while (GetVisualOf(Lead) != Visual)
        {
            ++Lead;
        }
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            outLists[Kind][Face] = Visual == INDEX_NONE ? NoDrawList : uint8(Lead * NumCubeSides + Face);
        }
    }
}

void UPickupSubsystem::DrawPickups()
{
    // Without a visual there is nothing to draw and no component to empty.
    if (renderer.visualMeshes.IsEmpty())
    {
        return;
    }
    // The phase table covers the cap; rows appended past it by hand are not drawn.
    const int32 NumDrawn = FMath::Min(pickupKinds.Num(), MaxPickups);
    CountAndShapeInstances(NumDrawn);
    OpenInstanceLists();
    WriteInstances(NumDrawn);
    for (int32 Slot = 0; Slot < drawCounts.Num(); ++Slot)
    {
        if (drawTargets[Slot] && drawCounts[Slot] > 0)
        {
            renderer.GetComponent(Slot / NumCubeSides, static_cast<ECubeSide>(Slot % NumCubeSides))->MarkRenderStateDirty();
        }
    }
}

void UPickupSubsystem::CountAndShapeInstances(int32 numDrawn)
{
    uint8 Lists[3][NumCubeSides];
    GetDrawLists(Lists);
    // Counted on the stack, where the row stores cannot reach; rows not drawn count in the spare.
    int32 ListCounts[NumDrawLists + 1] = {};
    uint8* RowLists = drawLists.GetData();
    uint16* RowPlaces = drawPlaces.GetData();
    const uint8* Kinds = pickupKinds.GetData();
    const ECubeSide* Faces = pickupFaces.GetData();
    FindRowLists(Lists, Kinds, Faces, numDrawn, RowLists);
    auto PlaceRow = [&](int32 Index) { RowPlaces[Index] = uint16(ListCounts[RowLists[Index]]++); };
    const FDrawPhase Phase(animTime, sweetScale, coinDrawScale, sweetHeight);
    const FShapeRows Rows{GetRowPhases(), Kinds, pickupHeights.GetData(), pickupValues.GetData()};
    FPickupInstanceShape* Shapes = drawShapes.GetData();
    int32 Index = 0;
#if defined(__SSE2__)
    for (; Index + 4 <= numDrawn; Index += 4)
    {
        ShapeFourRows(Phase, Rows, Index, Shapes);
        PlaceRow(Index);
        PlaceRow(Index + 1);
        PlaceRow(Index + 2);
        PlaceRow(Index + 3);
    }
#endif
    for (; Index < numDrawn; ++Index)
    {
        Shapes[Index] = ShapeRow(Phase, Rows, Index);
        PlaceRow(Index);
    }
    SetDrawCounts(Lists, ListCounts);
}

void UPickupSubsystem::SetDrawCounts(const uint8 (&lists)[3][NumCubeSides], const int32* listCounts)
{
    drawCounts.SetNum(renderer.visualMeshes.Num() * NumCubeSides);
    for (int32& Count : drawCounts)
    {
        Count = 0;
    }
    int32 Slots[3][NumCubeSides];
    GetDrawSlots(Slots);
    for (int32 Kind = 0; Kind < 3; ++Kind)
    {
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            if (Slots[Kind][Face] != INDEX_NONE)
            {
                drawCounts[Slots[Kind][Face]] = listCounts[lists[Kind][Face]];
            }
        }
    }
}

void UPickupSubsystem::OpenInstanceLists()
{
    drawTargets.SetNum(drawCounts.Num());
    const ECubeSide HiddenFace = cubeWorld->GetHiddenFace();
    for (int32 Slot = 0; Slot < drawCounts.Num(); ++Slot)
    {
        drawTargets[Slot] = nullptr;
        const int32 Visual = Slot / NumCubeSides;
        const ECubeSide Face = static_cast<ECubeSide>(Slot % NumCubeSides);
        // The hidden face keeps whatever instances it had.
        if (Face == HiddenFace)
        {
            continue;
        }
        UInstancedStaticMeshComponent* Component = renderer.GetComponent(Visual, Face);
        if (!Component && drawCounts[Slot] > 0)
        {
            Component = renderer.GetOrCreateComponent(cubeWorld, Visual, Face, HiddenFace);
        }
        if (Component)
        {
            drawTargets[Slot] = Component->ZE_RewriteAllInstances(drawCounts[Slot]);
        }
    }
}

void UPickupSubsystem::WriteInstances(int32 numDrawn)
{
    // Each list's start, null where it is not written (the hidden face, the none list).
    FInstancedStaticMeshInstanceData* ListStarts[NumDrawLists + 1] = {};
    uint8 Lists[3][NumCubeSides];
    GetDrawLists(Lists);
    int32 Slots[3][NumCubeSides];
    GetDrawSlots(Slots);
    for (int32 Kind = 0; Kind < 3; ++Kind)
    {
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            if (Slots[Kind][Face] != INDEX_NONE)
            {
                ListStarts[Lists[Kind][Face]] = drawTargets[Slots[Kind][Face]];
            }
        }
    }
    const uint8* RowLists = drawLists.GetData();
    const uint16* RowPlaces = drawPlaces.GetData();
    const FPickupInstanceShape* Shapes = drawShapes.GetData();
    const FVector2D* Positions = pickupPositions.GetData();
    for (int32 Index = 0; Index < numDrawn; ++Index)
    {
        FInstancedStaticMeshInstanceData* Start = ListStarts[RowLists[Index]];
        if (!Start)
        {
            continue;
        }
        WriteInstance(Start[RowPlaces[Index]], Shapes[Index], Positions[Index]);
    }
}
