/*
 * Draws come from one place: Rand first takes values from the live scoped sequences, then falls
 * back to stepping a 32-bit state held in a global. The other helpers reach Rand through FRand, so
 * one seed or one fed list fixes their results. Sequences register themselves when constructed and
 * must be destroyed last in, first out.
 */
#include "Core/Random.h"

#include "Core/Vector.h"

namespace
{
// An unseeded C library starts from 1.
uint32 GRandState = 1;
std::vector<ZE::FScopedRandomSequence*> GSequences;

int32 NextGeneratorValue()
{
    // Unsigned wrap-around is part of the sequence. From state 1 the new state is 2745024, and
    // bits 16 to 30 of it give 41.
    GRandState = GRandState * 214013u + 2531011u;
    return int32((GRandState >> 16) & 0x7FFF);
}
} // namespace

namespace ZE
{
void FRandomHooks::Reseed(uint32 Seed)
{
    GRandState = Seed;
}

uint32 FRandomHooks::GetState()
{
    return GRandState;
}

FScopedRandomSequence::FScopedRandomSequence(std::initializer_list<int32> InValues) : FScopedRandomSequence(std::vector<int32>(InValues)) {}

FScopedRandomSequence::FScopedRandomSequence(std::vector<int32> InValues) : Values(std::move(InValues))
{
    for (const int32 Value : Values)
    {
        checkf(Value >= 0 && Value <= 0x7FFF, "a fed random value must fit in 15 bits");
    }
    // The stack keeps a bare pointer, so the object must stay at its address until its destructor
    // pops it.
    GSequences.push_back(this);
}

FScopedRandomSequence::~FScopedRandomSequence()
{
    checkf(!GSequences.empty() && GSequences.back() == this, "random sequences must end in reverse order");
    GSequences.pop_back();
}
} // namespace ZE

void FMath::RandInit(int32 Seed)
{
    GRandState = uint32(Seed);
}

int32 FMath::Rand()
{
    // Used-up sequences are passed over until their scope ends: outer {5, 6} and inner {7} give 7,
    // 5, 6.
    for (auto It = GSequences.rbegin(); It != GSequences.rend(); ++It)
    {
        ZE::FScopedRandomSequence& Sequence = **It;
        if (Sequence.Next < Sequence.Values.size())
        {
            return Sequence.Values[Sequence.Next++];
        }
    }
    return NextGeneratorValue();
}

float FMath::FRand()
{
    return float(Rand()) / 32767.f;
}

int32 FMath::RandHelper(int32 A)
{
    // FRand can return exactly 1, which would give A itself.
    return A > 0 ? Min(TruncToInt(FRand() * float(A)), A - 1) : 0;
}

int64 FMath::RandHelper64(int64 A)
{
    return A > 0 ? Min(TruncToInt64(double(FRand()) * double(A)), A - 1) : 0;
}

int64 FMath::RandRange(int64 InMin, int64 InMax)
{
    // A reversed pair such as 5 and 3 gives -1, for which RandHelper64 draws nothing and the
    // result is InMin.
    const int64 Range = int64(uint64(InMax) - uint64(InMin) + 1u);
    return InMin + RandHelper64(Range);
}

int32 FMath::RandRange(int32 InMin, int32 InMax)
{
    // Wraps like the two's-complement sum instead of overflowing.
    const int32 Range = int32(uint32(InMax) - uint32(InMin) + 1u);
    return InMin + RandHelper(Range);
}

float FMath::RandRange(float InMin, float InMax)
{
    return FRandRange(InMin, InMax);
}

double FMath::RandRange(double InMin, double InMax)
{
    return FRandRange(InMin, InMax);
}

float FMath::FRandRange(float InMin, float InMax)
{
    return InMin + (InMax - InMin) * FRand();
}

double FMath::FRandRange(double InMin, double InMax)
{
    return InMin + (InMax - InMin) * FRand();
}

bool FMath::RandBool()
{
    return RandRange(0, 1) == 1;
}

FVector FMath::VRand()
{
    FVector Result;
    double L;
    do
    {
        // Rejection sampling in the unit ball keeps the directions uniform.
        Result.X = FRand() * 2.f - 1.f;
        Result.Y = FRand() * 2.f - 1.f;
        Result.Z = FRand() * 2.f - 1.f;
        // Each try costs three draws. Points near the centre are retried too, since a length close
        // to zero cannot be scaled to 1 reliably.
        L = Result.SizeSquared();
    } while (L > 1.0 || L < UE_KINDA_SMALL_NUMBER);
    return Result * (1.0 / Sqrt(L));
}
