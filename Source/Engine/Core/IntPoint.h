// FIntPoint and FIntVector: whole-number grid cells, texture sizes and screen pixels. Used as
// map keys by grid code, so both hash through GetTypeHash.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathUtility.h"
#include "Core/TypeHash.h"

struct FIntPoint
{
    int32 X = 0;
    int32 Y = 0;

    // Only declared here because FIntPoint is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const FIntPoint ZeroValue;
    static const FIntPoint NoneValue;

    constexpr FIntPoint() = default;
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
    // Explicit, so a lone integer is not silently taken for a point. FIntPoint(3) gives (3, 3).
    explicit constexpr FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}
    // The argument only selects this overload; the zeros come from the member initialisers.
    explicit constexpr FIntPoint(EForceInit) {}

    // Index 0 is X and 1 is Y; anything else fails the check. The non-const form returns a
    // reference, so P[1] = 5 writes Y.
    int32& operator[](int32 Index)
    {
        check(Index >= 0 && Index < 2);
        return Index == 0 ? X : Y;
    }
    int32 operator[](int32 Index) const
    {
        check(Index >= 0 && Index < 2);
        return Index == 0 ? X : Y;
    }

    constexpr bool operator==(const FIntPoint& Other) const { return X == Other.X && Y == Other.Y; }
    constexpr bool operator!=(const FIntPoint& Other) const { return !(*this == Other); }

    constexpr FIntPoint operator+(const FIntPoint& Other) const { return FIntPoint(X + Other.X, Y + Other.Y); }
    constexpr FIntPoint operator-(const FIntPoint& Other) const { return FIntPoint(X - Other.X, Y - Other.Y); }
    // Component by component, not a dot product: (2, 3) * (4, 5) is (8, 15).
    constexpr FIntPoint operator*(const FIntPoint& Other) const { return FIntPoint(X * Other.X, Y * Other.Y); }
    constexpr FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
    constexpr FIntPoint operator/(const FIntPoint& Other) const { return FIntPoint(X / Other.X, Y / Other.Y); }
    // Integer division drops the fraction toward zero, so (7, -7) / 2 is (3, -3). Divisor must not
    // be zero.
    constexpr FIntPoint operator/(int32 Divisor) const { return FIntPoint(X / Divisor, Y / Divisor); }
    constexpr FIntPoint operator-() const { return FIntPoint(-X, -Y); }
    // The compound operators build the whole result before assigning it, so an operand may be the
    // object itself: P -= P gives (0, 0) rather than reading a half-updated P.
    FIntPoint& operator+=(const FIntPoint& Other) { return *this = *this + Other; }
    FIntPoint& operator-=(const FIntPoint& Other) { return *this = *this - Other; }
    FIntPoint& operator*=(int32 Scale) { return *this = *this * Scale; }
    FIntPoint& operator/=(int32 Divisor) { return *this = *this / Divisor; }

    constexpr int32 GetMax() const { return FMath::Max(X, Y); }
    constexpr int32 GetMin() const { return FMath::Min(X, Y); }
    // Computed in int32, so the sum must fit: (32767, 32767) gives 2147352578, just under the
    // limit of 2147483647. It avoids the square root when lengths are only compared.
    constexpr int32 SizeSquared() const { return X * X + Y * Y; }
    // Widens to int64 before multiplying, since 50000 * 50000 is already 2500000000 and exceeds
    // int32. The root is then truncated: (2, 2) has length 2.83 and returns 2.
    int32 Size() const { return int32(FMath::Sqrt(double(int64(X) * X + int64(Y) * Y))); }
    // Takes each axis separately, so the result may equal neither input: (1, 8) and (4, 2) give
    // (1, 2). With ComponentMax this grows a bounding rectangle.
    constexpr FIntPoint ComponentMin(const FIntPoint& Other) const { return FIntPoint(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y)); }
    constexpr FIntPoint ComponentMax(const FIntPoint& Other) const { return FIntPoint(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y)); }

    // Gives the number of blocks needed to cover a size: (9, 8) in blocks of 4 is (3, 2), the
    // ninth column needing a third block.
    static constexpr FIntPoint DivideAndRoundUp(FIntPoint Lhs, int32 Divisor)
    {
        return FIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor));
    }
    static constexpr FIntPoint DivideAndRoundDown(FIntPoint Lhs, int32 Divisor) { return Lhs / Divisor; }
};

inline constexpr FIntPoint FIntPoint::ZeroValue(0, 0);
inline constexpr FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

// Hashes the same fields that operator== compares, so equal points hash alike, as map lookup
// requires. A field added to one must be added to the other.
inline uint32 GetTypeHash(const FIntPoint& P)
{
    return HashCombine(GetTypeHash(P.X), GetTypeHash(P.Y));
}

// The three-axis counterpart of FIntPoint, with the same truncating division and int32 arithmetic.
// It has scalar multiply and divide but no component-wise forms.
struct FIntVector
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;

    static const FIntVector ZeroValue;
    static const FIntVector NoneValue;

    constexpr FIntVector() = default;
    constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
    explicit constexpr FIntVector(int32 InValue) : X(InValue), Y(InValue), Z(InValue) {}
    explicit constexpr FIntVector(EForceInit) {}

    int32& operator[](int32 Index)
    {
        check(Index >= 0 && Index < 3);
        // The check above leaves only 2 for the last case, so Z needs no test of its own.
        return Index == 0 ? X : (Index == 1 ? Y : Z);
    }
    int32 operator[](int32 Index) const
    {
        check(Index >= 0 && Index < 3);
        return Index == 0 ? X : (Index == 1 ? Y : Z);
    }

    constexpr bool operator==(const FIntVector& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
    constexpr bool operator!=(const FIntVector& Other) const { return !(*this == Other); }

    constexpr FIntVector operator+(const FIntVector& Other) const { return FIntVector(X + Other.X, Y + Other.Y, Z + Other.Z); }
    constexpr FIntVector operator-(const FIntVector& Other) const { return FIntVector(X - Other.X, Y - Other.Y, Z - Other.Z); }
    constexpr FIntVector operator*(int32 Scale) const { return FIntVector(X * Scale, Y * Scale, Z * Scale); }
    constexpr FIntVector operator/(int32 Divisor) const { return FIntVector(X / Divisor, Y / Divisor, Z / Divisor); }
    constexpr FIntVector operator-() const { return FIntVector(-X, -Y, -Z); }
    FIntVector& operator+=(const FIntVector& Other) { return *this = *this + Other; }
    FIntVector& operator-=(const FIntVector& Other) { return *this = *this - Other; }
    FIntVector& operator*=(int32 Scale) { return *this = *this * Scale; }
    FIntVector& operator/=(int32 Divisor) { return *this = *this / Divisor; }

    constexpr int32 GetMax() const { return FMath::Max3(X, Y, Z); }
    constexpr int32 GetMin() const { return FMath::Min3(X, Y, Z); }
    constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
};

inline constexpr FIntVector FIntVector::ZeroValue(0, 0, 0);
inline constexpr FIntVector FIntVector::NoneValue(INDEX_NONE, INDEX_NONE, INDEX_NONE);

// Folds in Z after combining X and Y, covering all the fields that equality compares.
inline uint32 GetTypeHash(const FIntVector& V)
{
    return HashCombine(HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)), GetTypeHash(V.Z));
}
