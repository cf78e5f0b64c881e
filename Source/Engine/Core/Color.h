// FLinearColor (float, linear light) and FColor (8-bit, sRGB-encoded): colours for materials,
// lights, UI and recorded draw calls. Converting between them goes through the sRGB curve;
// alpha is always linear.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/TypeHash.h"
#include "Core/Vector.h"

// Holds colours as four floats or four bytes and converts between the two. Bytes are decoded
// through a table of 256 values; floats are clamped, encoded by the curve if asked, then rounded
// to bytes. Arithmetic works on the float type, channel by channel and without clamping, so values
// may leave [0, 1] until GetClamped or a conversion to bytes. Hue work reuses the same four floats
// to carry hue, saturation, value and alpha. The conversion bodies come after both types because
// they need FColor to be complete.
struct FLinearColor
{
    float R = 0;
    float G = 0;
    float B = 0;
    // A default colour is therefore fully transparent black, whereas the constructor from three
    // floats sets alpha to 1.
    float A = 0;

    static const FLinearColor White;
    static const FLinearColor Gray;
    static const FLinearColor Black;
    static const FLinearColor Transparent;
    static const FLinearColor Red;
    static const FLinearColor Green;
    static const FLinearColor Blue;
    static const FLinearColor Yellow;

    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
    explicit constexpr FLinearColor(EForceInit) {}
    explicit constexpr FLinearColor(const FVector& V) : R(float(V.X)), G(float(V.Y)), B(float(V.Z)), A(1.0f) {}
    // Decodes the sRGB channels of an 8-bit colour.
    FLinearColor(const FColor& Color);

    static FLinearColor FromSRGBColor(const FColor& Color);

    // To 8 bits: each channel clamped to [0, 1], RGB through the sRGB curve when bSRGB,
    // then x 255 rounded half up.
    FColor ToFColor(bool bSRGB) const;
    FColor ToFColorSRGB() const;
    FColor QuantizeRound() const;

    float& Component(int32 Index)
    {
        check(Index >= 0 && Index < 4);
        return Index == 0 ? R : (Index == 1 ? G : (Index == 2 ? B : A));
    }
    float Component(int32 Index) const
    {
        check(Index >= 0 && Index < 4);
        return Index == 0 ? R : (Index == 1 ? G : (Index == 2 ? B : A));
    }

    // Alpha takes part like the other channels here and in the operators below: adding two opaque
    // colours gives alpha 2.
    constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
    constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
    constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
    constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr FLinearColor operator*(FArg Scalar) const
    {
        const float S = float(Scalar);
        return FLinearColor(R * S, G * S, B * S, A * S);
    }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr FLinearColor operator/(FArg Scalar) const
    {
        const float S = float(Scalar);
        return FLinearColor(R / S, G / S, B / S, A / S);
    }
    FLinearColor& operator+=(const FLinearColor& C) { return *this = *this + C; }
    FLinearColor& operator-=(const FLinearColor& C) { return *this = *this - C; }
    FLinearColor& operator*=(const FLinearColor& C) { return *this = *this * C; }
    FLinearColor& operator/=(const FLinearColor& C) { return *this = *this / C; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> FLinearColor& operator*=(FArg Scalar) { return *this = *this * Scalar; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> FLinearColor& operator/=(FArg Scalar) { return *this = *this / Scalar; }
    // Compares exactly, so a value that went through arithmetic may need Equals instead.
    constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }

    bool Equals(const FLinearColor& C, float Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // The comparison is strict, so a Tolerance of 0 rejects even identical colours.
        return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance &&
               FMath::Abs(A - C.A) < Tolerance;
    }
    FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const
    {
        return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax),
                            FMath::Clamp(A, InMin, InMax));
    }
    constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return FLinearColor(R, G, B, NewOpacity); }
    // The weights add up to 1, so white gives 1 and a grey gives its own level; alpha is ignored.
    // GetLuminance repeats the formula, so a change has to be made in both.
    constexpr float ComputeLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
    constexpr float GetLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
    // Blends toward grey of the same luminance (and alpha 0) by Desaturation.
    FLinearColor Desaturate(float Desaturation) const
    {
        const float Lum = ComputeLuminance();
        // Opaque red has luminance 0.3, so a Desaturation of 0.5 gives (0.65, 0.15, 0.15) with
        // alpha 0.5. The luminance is still 0.3, but the alpha has dropped; a caller that needs
        // the old alpha must put it back.
        return *this + (FLinearColor(Lum, Lum, Lum, 0) - *this) * Desaturation;
    }
    // Alpha is included, so an opaque colour with dim channels gives 1. LinearRGBToHSV takes its
    // maximum from RGB alone.
    constexpr float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
    constexpr float GetMin() const { return FMath::Min(FMath::Min(FMath::Min(R, G), B), A); }
    // Squaring drops the sign, so each channel's size is held below the square root of UE_DELTA.
    // Alpha is not looked at.
    bool IsAlmostBlack() const { return FMath::Square(R) < UE_DELTA && FMath::Square(G) < UE_DELTA && FMath::Square(B) < UE_DELTA; }
    static float Dist(const FLinearColor& V1, const FLinearColor& V2)
    {
        return FMath::Sqrt(FMath::Square(V2.R - V1.R) + FMath::Square(V2.G - V1.G) + FMath::Square(V2.B - V1.B) +
                           FMath::Square(V2.A - V1.A));
    }

    // Returns (H in degrees [0, 360), S, V, A) in (R, G, B, A).
    FLinearColor LinearRGBToHSV() const
    {
        const float RGBMin = FMath::Min3(R, G, B);
        const float RGBMax = FMath::Max3(R, G, B);
        const float RGBRange = RGBMax - RGBMin;
        // The equal case comes first because greys have no range to divide by; they get hue 0.
        // Otherwise the largest channel picks a base of 0, 120 or 240 degrees and the other two
        // shift it by up to 60. Red can shift downwards, hence the added 360: magenta gives -60 +
        // 360 = 300, and yellow 60 + 360 = 420, which wraps to 60.
        const float Hue = RGBMax == RGBMin ? 0.0f
                          : RGBMax == R    ? FMath::Fmod((((G - B) / RGBRange) * 60.0f) + 360.0f, 360.0f)
                          : RGBMax == G    ? (((B - R) / RGBRange) * 60.0f) + 120.0f
                                           : (((R - G) / RGBRange) * 60.0f) + 240.0f;
        // Black would divide by zero, so its saturation is set to 0. The value returned next is
        // the plain maximum and may exceed 1.
        const float Saturation = RGBMax == 0.0f ? 0.0f : RGBRange / RGBMax;
        return FLinearColor(Hue, Saturation, RGBMax, A);
    }
    // Reads (H in degrees, S, V, A) from (R, G, B, A).
    FLinearColor HSVToLinearRGB() const
    {
        const float Hue = R;
        const float Saturation = G;
        const float Value = B;
        const float HDiv60 = Hue / 60.0f;
        const float HDiv60Floor = FMath::FloorToFloat(HDiv60);
        const float HDiv60Fraction = HDiv60 - HDiv60Floor;
        // In order: the largest channel, the smallest, one falling across the 60-degree sector and
        // one rising across it.
        const float RGBValues[4] = {Value, Value * (1.0f - Saturation), Value * (1.0f - (HDiv60Fraction * Saturation)),
                                    Value * (1.0f - ((1.0f - HDiv60Fraction) * Saturation))};
        // Each row is one sector and names which of the four values goes to R, G and B. Hue 90
        // with S and V of 1 is sector 1 at fraction 0.5: the values are {1, 0, 0.5, 0.5}, and row
        // {2, 0, 1} gives (0.5, 1, 0).
        static constexpr int32 RGBSwizzle[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
        // The second modulo brings negative hues into range, since % keeps the sign in C++: -30
        // has floor -1 and lands in sector 5. A hue of 360 wraps to sector 0.
        const int32 SwizzleIndex = ((int32(HDiv60Floor) % 6) + 6) % 6;
        return FLinearColor(RGBValues[RGBSwizzle[SwizzleIndex][0]], RGBValues[RGBSwizzle[SwizzleIndex][1]],
                            RGBValues[RGBSwizzle[SwizzleIndex][2]], A);
    }
    // Blends in HSV, turning the hue the short way round.
    static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
    {
        const FLinearColor FromHSV = From.LinearRGBToHSV();
        const FLinearColor ToHSV = To.LinearRGBToHSV();
        float FromHue = FromHSV.R;
        float ToHue = ToHSV.R;
        // Adding a turn to the smaller hue makes the blend cross 0. From 350 to 10, the target
        // becomes 370, and halfway is 360, which wraps to 0 instead of passing through 180.
        if (FMath::Abs(FromHue - ToHue) > 180.0f)
        {
            if (ToHue > FromHue)
            {
                FromHue += 360.0f;
            }
            else
            {
                ToHue += 360.0f;
            }
        }
        float NewHue = FMath::Fmod(FMath::Lerp(FromHue, ToHue, Progress), 360.0f);
        if (NewHue < 0.0f)
        {
            NewHue += 360.0f;
        }
        FLinearColor Result =
            FLinearColor(NewHue, FMath::Lerp(FromHSV.G, ToHSV.G, Progress), FMath::Lerp(FromHSV.B, ToHSV.B, Progress)).HSVToLinearRGB();
        // The HSV colour above was built without an alpha and so carries 1; the real one is
        // blended from the inputs.
        Result.A = FMath::Lerp(From.A, To.A, Progress);
        return Result;
    }
};

// Defined out here because the type is still incomplete inside its own body; inline lets several
// source files include the header.
inline constexpr FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
// Half of linear light, not the middle of the byte range: ToFColorSRGB turns it into 188,
// QuantizeRound into 128.
inline constexpr FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
inline constexpr FLinearColor FLinearColor::Black(0.f, 0.f, 0.f);
inline constexpr FLinearColor FLinearColor::Transparent(0.f, 0.f, 0.f, 0.f);
inline constexpr FLinearColor FLinearColor::Red(1.f, 0.f, 0.f);
inline constexpr FLinearColor FLinearColor::Green(0.f, 1.f, 0.f);
inline constexpr FLinearColor FLinearColor::Blue(0.f, 0.f, 1.f);
inline constexpr FLinearColor FLinearColor::Yellow(1.f, 1.f, 0.f);

template <typename FArg>
requires std::is_arithmetic_v<FArg>
constexpr FLinearColor operator*(FArg Scalar, const FLinearColor& Color)
{
    return Color * Scalar;
}

struct FColor
{
    // Stored B, G, R, A so the packed form reads 0xAARRGGBB on little-endian machines.
    uint8 B = 0;
    uint8 G = 0;
    uint8 R = 0;
    uint8 A = 0;

    static const FColor White;
    static const FColor Black;
    static const FColor Transparent;
    static const FColor Red;
    static const FColor Green;
    static const FColor Blue;
    static const FColor Yellow;
    static const FColor Cyan;
    static const FColor Magenta;
    static const FColor Orange;
    static const FColor Purple;
    static const FColor Turquoise;
    static const FColor Silver;
    static const FColor Emerald;

    constexpr FColor() = default;
    // Arguments come in R, G, B, A order, while the initialisers follow the storage order B, G, R,
    // A.
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
    explicit constexpr FColor(EForceInit) {}
    // From 0xAARRGGBB.
    explicit constexpr FColor(uint32 InColor)
        : B(uint8(InColor & 0xFF)), G(uint8((InColor >> 8) & 0xFF)), R(uint8((InColor >> 16) & 0xFF)), A(uint8((InColor >> 24) & 0xFF))
    {
    }

    constexpr bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    constexpr bool operator!=(const FColor& C) const { return !(*this == C); }

    // The name lists the bytes from the highest down, and shifting makes the value the same on any
    // byte order. Orange (243, 156, 18) packs to 0xFFF39C12, which the uint32 constructor turns
    // back into the same colour; the other three layouts do not fit that constructor.
    constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
    constexpr uint32 ToPackedABGR() const { return (uint32(A) << 24) | (uint32(B) << 16) | (uint32(G) << 8) | uint32(R); }
    constexpr uint32 ToPackedRGBA() const { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A); }
    constexpr uint32 ToPackedBGRA() const { return (uint32(B) << 24) | (uint32(G) << 16) | (uint32(R) << 8) | uint32(A); }
    constexpr uint32 DWColor() const { return ToPackedARGB(); }

    constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }

    // Divides by 255 without decoding sRGB.
    constexpr FLinearColor ReinterpretAsLinear() const { return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f); }
};

inline constexpr FColor FColor::White(255, 255, 255);
inline constexpr FColor FColor::Black(0, 0, 0);
inline constexpr FColor FColor::Transparent(0, 0, 0, 0);
inline constexpr FColor FColor::Red(255, 0, 0);
inline constexpr FColor FColor::Green(0, 255, 0);
inline constexpr FColor FColor::Blue(0, 0, 255);
inline constexpr FColor FColor::Yellow(255, 255, 0);
inline constexpr FColor FColor::Cyan(0, 255, 255);
inline constexpr FColor FColor::Magenta(255, 0, 255);
inline constexpr FColor FColor::Orange(243, 156, 18);
inline constexpr FColor FColor::Purple(169, 7, 228);
inline constexpr FColor FColor::Turquoise(26, 188, 156);
inline constexpr FColor FColor::Silver(189, 195, 199);
inline constexpr FColor FColor::Emerald(46, 204, 113);

// Equal colours give equal hashes, and different colours differ, because the packed value holds
// all four bytes.
inline uint32 GetTypeHash(const FColor& Color)
{
    return Color.ToPackedARGB();
}

namespace ZE::ColorDetail
{
inline float SRGBToLinear(uint8 Channel)
{
    // One entry per byte, built once.
    static const auto Table = []
    {
        struct FTable
        {
            float Values[256];
        } T{};
        for (int32 i = 0; i < 256; ++i)
        {
            const double C = i / 255.0;
            // Near black the curve is a straight line, and above that a power. The sum is done in
            // double and narrowed at the end; byte 188 decodes to about 0.503.
            T.Values[i] = float(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
        }
        return T;
    }();
    return Table.Values[Channel];
}

inline float LinearToSRGB(float V)
{
    // Inverse of the table's formula: the limit 0.0031308 times 12.92 is about 0.04045, where the
    // decoding side switches branch.
    return V <= 0.0031308f ? V * 12.92f : FMath::Pow(V, 1.0f / 2.4f) * 1.055f - 0.055f;
}

inline uint8 QuantizeUnit(float V)
{
    // V must already lie in [0, 1], or the cast wraps: 1.01 would reach 258 and come out as 2. The
    // added 0.5 turns the floor into rounding.
    return uint8(FMath::FloorToInt(V * 255.f + 0.5f));
}
} // namespace ZE::ColorDetail

// Not explicit, so passing an FColor where an FLinearColor is expected decodes it silently. Use
// ReinterpretAsLinear to keep the bytes' proportions.
inline FLinearColor::FLinearColor(const FColor& Color)
    : R(ZE::ColorDetail::SRGBToLinear(Color.R)), G(ZE::ColorDetail::SRGBToLinear(Color.G)), B(ZE::ColorDetail::SRGBToLinear(Color.B)),
      A(Color.A / 255.f)
{
}

inline FLinearColor FLinearColor::FromSRGBColor(const FColor& Color)
{
    return FLinearColor(Color);
}

inline FColor FLinearColor::ToFColor(bool bSRGB) const
{
    using namespace ZE::ColorDetail;
    // Clamping comes first because QuantizeUnit relies on it to stay within a byte.
    float FloatR = FMath::Clamp(R, 0.0f, 1.0f);
    float FloatG = FMath::Clamp(G, 0.0f, 1.0f);
    float FloatB = FMath::Clamp(B, 0.0f, 1.0f);
    const float FloatA = FMath::Clamp(A, 0.0f, 1.0f);
    if (bSRGB)
    {
        FloatR = LinearToSRGB(FloatR);
        FloatG = LinearToSRGB(FloatG);
        FloatB = LinearToSRGB(FloatB);
    }
    return FColor(QuantizeUnit(FloatR), QuantizeUnit(FloatG), QuantizeUnit(FloatB), QuantizeUnit(FloatA));
}

inline FColor FLinearColor::ToFColorSRGB() const
{
    return ToFColor(true);
}

inline FColor FLinearColor::QuantizeRound() const
{
    return ToFColor(false);
}

inline FLinearColor FMath::CInterpTo(const FLinearColor& Current, const FLinearColor& Target, float DeltaTime, float InterpSpeed)
{
    // A speed of zero or less means no smoothing: the target is reached at once.
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    // Each step covers only a fraction of what is left, so this snap is what ends the approach.
    if (FLinearColor::Dist(Target, Current) < UE_KINDA_SMALL_NUMBER)
    {
        return Target;
    }
    // The fraction is capped at 1 so that a long frame cannot overshoot. With DeltaTime 0.1 and
    // speed 5, half the remaining distance is covered, alpha included.
    return Current + (Target - Current) * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
}
