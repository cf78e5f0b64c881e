/*
 * Builds, compares, formats and inspects FText values. A text points to a shared data block that
 * holds its display string, and a text without a block reads as empty; operations that alter text
 * read that string and build a new block. Format walks a pattern and swaps placeholders for
 * arguments turned into strings. Numbers become a sign, decimal digits and a point position first,
 * and one routine then rounds, pads, groups and signs them.
 */
#include "Core/Text.h"

#include "Core/StringConv.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

namespace ZE
{
// bHasKey records whether a key was given, so a keyed text with an empty key or namespace still
// differs from plain text.
struct FTextData
{
    FString Display;
    FString Namespace;
    FString Key;
    bool bHasKey = false;
    bool bCultureInvariant = false;
};

// Looks nothing up: Source itself becomes the display string, while namespace and key are stored
// for FTextInspector to report.
FText MakeLocalizedText(const FString& Namespace, const FString& Key, const FString& Source)
{
    auto Data = std::make_shared<FTextData>();
    Data->Display = Source;
    Data->Namespace = Namespace;
    Data->Key = Key;
    Data->bHasKey = true;
    return FText(std::move(Data));
}
} // namespace ZE

namespace
{
// Takes the string by rvalue, so a caller that must keep its own passes a copy. The block is
// handed out as const because several texts may share it.
std::shared_ptr<const ZE::FTextData> MakeData(FString&& Display, bool bCultureInvariant)
{
    auto Data = std::make_shared<ZE::FTextData>();
    Data->Display = std::move(Display);
    Data->bCultureInvariant = bCultureInvariant;
    return Data;
}

// Simple case mappings of Latin-1 and Latin Extended-A; ß is handled by the caller.
TCHAR LatinToUpper(TCHAR C)
{
    if (C >= u'a' && C <= u'z')
    {
        return TCHAR(C - 32);
    }
    if (C < 0xB5)
    {
        return C;
    }
    if (C == 0xB5)
    {
        return 0x39C; // micro sign -> capital mu
    }
    // 0xF7 is the division sign, which sits among the lower-case letters and has no case.
    if (C >= 0xE0 && C <= 0xFE && C != 0xF7)
    {
        return TCHAR(C - 32);
    }
    // The capital of this letter lies outside Latin-1, so the offset of 32 does not apply.
    if (C == 0xFF)
    {
        return 0x178;
    }
    if (C < 0x100 || C > 0x17F)
    {
        return C;
    }
    if (C == 0x131)
    {
        return u'I'; // dotless i
    }
    if (C == 0x17F)
    {
        return u'S'; // long s
    }
    // These do not fit the pairing below. Without this test 0x149 would pass for a lower-case half
    // and turn into 0x148.
    if (C == 0x130 || C == 0x138 || C == 0x149 || C == 0x178)
    {
        return C;
    }
    // Pairs are (upper, lower) on even/odd code points, except in the two odd-started runs.
    const bool bOddRun = (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E);
    // 0x101 is odd outside the runs, so it maps to 0x100; 0x13A is even inside one, so it maps to
    // 0x139.
    const bool bIsLower = bOddRun ? (C % 2 == 0) : (C % 2 == 1);
    return bIsLower ? TCHAR(C - 1) : C;
}

// Not an exact inverse of LatinToUpper: dotless i, long s and the micro sign do not come back from
// their capitals.
TCHAR LatinToLower(TCHAR C)
{
    if (C >= u'A' && C <= u'Z')
    {
        return TCHAR(C + 32);
    }
    if (C >= 0xC0 && C <= 0xDE && C != 0xD7)
    {
        return TCHAR(C + 32);
    }
    if (C == 0x178)
    {
        return 0xFF;
    }
    if (C == 0x130)
    {
        return u'i';
    }
    // 0x138 is even and outside the runs, so without this test it would be taken for a capital and
    // become 0x139.
    if (C < 0x100 || C > 0x17F || C == 0x131 || C == 0x138 || C == 0x149 || C == 0x17F)
    {
        return C;
    }
    const bool bOddRun = (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E);
    const bool bIsUpper = bOddRun ? (C % 2 == 1) : (C % 2 == 0);
    return bIsUpper ? TCHAR(C + 1) : C;
}

// The result can be longer than the input, because ß becomes two letters; the reserved length is
// only a starting size. Units above U+017F, surrogates included, pass through unchanged.
FString LatinUpper(const FString& In)
{
    FString Out;
    Out.Reserve(In.Len());
    for (TCHAR C : In)
    {
        if (C == 0xDF)
        {
            Out += u"SS";
        }
        else
        {
            Out.AppendChar(LatinToUpper(C));
        }
    }
    return Out;
}

FString LatinLower(const FString& In)
{
    FString Out;
    Out.Reserve(In.Len());
    for (TCHAR C : In)
    {
        Out.AppendChar(LatinToLower(C));
    }
    return Out;
}

// Folding for case-ignoring comparison: lower case, with ß read as "ss".
FString LatinFold(const FString& In)
{
    // Upper-casing first expands ß and merges letters that share a capital, such as dotless i with
    // i and long s with s. Lower-casing alone would keep them apart.
    return LatinLower(LatinUpper(In));
}

// Gives ToString something to return by reference when a text has no data block.
const FString& EmptyString()
{
    static const FString Empty;
    return Empty;
}
} // namespace

// ----------------------------------------------------------------------------------------
// FText

const FText& FText::GetEmpty()
{
    static const FText Empty;
    return Empty;
}

FText FText::FromString(const FString& String)
{
    return FText(MakeData(FString(String), false));
}
FText FText::FromString(FString&& String)
{
    return FText(MakeData(std::move(String), false));
}
FText FText::FromName(const FName& Name)
{
    return FromString(Name.ToString());
}
FText FText::AsCultureInvariant(const FString& String)
{
    return FText(MakeData(FString(String), true));
}
FText FText::AsCultureInvariant(FString&& String)
{
    return FText(MakeData(std::move(String), true));
}
// Keeps only the display string; a namespace or key on the source text is not carried over.
FText FText::AsCultureInvariant(const FText& Text)
{
    return AsCultureInvariant(Text.ToString());
}

// The reference points into the shared block, so it must not be kept after the last text holding
// that block is gone.
const FString& FText::ToString() const
{
    return Data ? Data->Display : EmptyString();
}

// Also true for empty text, since the loop never runs.
bool FText::IsEmptyOrWhitespace() const
{
    for (TCHAR C : ToString())
    {
        if (!FChar::IsWhitespace(C))
        {
            return false;
        }
    }
    return true;
}

bool FText::IsCultureInvariant() const
{
    return Data && Data->bCultureInvariant;
}

bool FText::EqualTo(const FText& Other, ETextComparisonLevel::Type ComparisonLevel) const
{
    return CompareTo(Other, ComparisonLevel) == 0;
}

// Primary and Secondary compare folded strings, so "STRASSE" equals "straße", but accents still
// count: é and e differ. Other levels compare the strings as they are.
int32 FText::CompareTo(const FText& Other, ETextComparisonLevel::Type ComparisonLevel) const
{
    if (ComparisonLevel == ETextComparisonLevel::Primary || ComparisonLevel == ETextComparisonLevel::Secondary)
    {
        return LatinFold(ToString()).Compare(LatinFold(Other.ToString()), ESearchCase::CaseSensitive);
    }
    return ToString().Compare(Other.ToString(), ESearchCase::CaseSensitive);
}

// The result is a fresh text with neither key nor culture-invariant flag, even if this one had
// them.
FText FText::ToUpper() const
{
    return FromString(LatinUpper(ToString()));
}
FText FText::ToLower() const
{
    return FromString(LatinLower(ToString()));
}

FText FText::TrimPreceding(const FText& Text)
{
    return FromString(Text.ToString().TrimStart());
}
FText FText::TrimTrailing(const FText& Text)
{
    return FromString(Text.ToString().TrimEnd());
}
FText FText::TrimPrecedingAndTrailing(const FText& Text)
{
    return FromString(Text.ToString().TrimStartAndEnd());
}

// The delimiter goes in front of each item but the first, so one item gets none and an empty array
// gives an empty text.
FText FText::Join(const FText& Delimiter, const TArray<FText>& Texts)
{
    FString Out;
    for (int32 I = 0; I < Texts.Num(); ++I)
    {
        if (I > 0)
        {
            Out += Delimiter.ToString();
        }
        Out += Texts[I].ToString();
    }
    return FromString(std::move(Out));
}

FText FText::Join(const FText& Delimiter, const FFormatOrderedArguments& Args)
{
    FString Out;
    for (int32 I = 0; I < Args.Num(); ++I)
    {
        if (I > 0)
        {
            Out += Delimiter.ToString();
        }
        Out += Args[I].ToFormattedString();
    }
    return FromString(std::move(Out));
}

// ----------------------------------------------------------------------------------------
// Format

namespace
{
// Resolves one placeholder name; null when the caller gave no such argument.
template <typename LookupType> FText FormatPattern(const FTextFormat& Fmt, LookupType&& Lookup)
{
    const FString& Pattern = Fmt.GetSourceText().ToString();
    const int32 Len = Pattern.Len();
    FString Out;
    Out.Reserve(Len);
    int32 I = 0;
    while (I < Len)
    {
        const TCHAR C = Pattern[I];
        // A backtick escapes only a brace or another backtick; before anything else it is ordinary
        // text. The pattern `{0`} therefore prints {0}.
        if (C == u'`' && I + 1 < Len && (Pattern[I + 1] == u'{' || Pattern[I + 1] == u'}' || Pattern[I + 1] == u'`'))
        {
            Out.AppendChar(Pattern[I + 1]);
            I += 2;
            continue;
        }
        if (C == u'{')
        {
            // Stopping at a second opening brace lets a stray one pass as text: in "{a{0}" the
            // first brace and the a are copied, then {0} is resolved.
            int32 Close = I + 1;
            while (Close < Len && Pattern[Close] != u'}' && Pattern[Close] != u'{')
            {
                ++Close;
            }
            if (Close < Len && Pattern[Close] == u'}')
            {
                const FString Name = Pattern.Mid(I + 1, Close - I - 1);
                // The argument's text goes straight to the output and is not scanned again, so
                // braces inside it stay literal.
                if (const FFormatArgumentValue* Value = Lookup(Name))
                {
                    Out += Value->ToFormattedString();
                }
                else
                {
                    // An unknown name is copied with its braces, so the gap stays visible in the
                    // result.
                    Out += Pattern.Mid(I, Close - I + 1);
                }
                I = Close + 1;
                continue;
            }
        }
        Out.AppendChar(C);
        ++I;
    }
    return FText::FromString(std::move(Out));
}

// Nine digits at most keeps the value within 999999999, which fits int32, so the loop needs no
// overflow test. OutIndex is written only on success.
bool ParseArgumentIndex(const FString& Name, int32& OutIndex)
{
    if (Name.IsEmpty() || Name.Len() > 9)
    {
        return false;
    }
    int32 Value = 0;
    for (TCHAR C : Name)
    {
        if (!FChar::IsDigit(C))
        {
            return false;
        }
        Value = Value * 10 + (C - u'0');
    }
    OutIndex = Value;
    return true;
}
} // namespace

FText FText::Format(const FTextFormat& Fmt, const FFormatOrderedArguments& Arguments)
{
    return FormatPattern(Fmt,
                         [&Arguments](const FString& Name) -> const FFormatArgumentValue*
                         {
                             int32 Index = 0;
                             // A parsed index cannot be negative, so the upper bound is enough.
                             // The pointer refers into the caller's array, which outlives the
                             // call.
                             return ParseArgumentIndex(Name, Index) && Index < Arguments.Num() ? &Arguments[Index] : nullptr;
                         });
}

FText FText::Format(const FTextFormat& Fmt, FFormatOrderedArguments&& Arguments)
{
    // The const reference selects the overload above; nothing is moved out of Arguments.
    const FFormatOrderedArguments& Args = Arguments;
    return Format(Fmt, Args);
}

FText FText::Format(const FTextFormat& Fmt, const FFormatNamedArguments& Arguments)
{
    return FormatPattern(Fmt, [&Arguments](const FString& Name) -> const FFormatArgumentValue* { return Arguments.Find(Name); });
}

FText FText::Format(const FTextFormat& Fmt, FFormatNamedArguments&& Arguments)
{
    const FFormatNamedArguments& Args = Arguments;
    return Format(Fmt, Args);
}

// The type tag decides which field is read; a tag not listed falls back to TextValue.
FString FFormatArgumentValue::ToFormattedString() const
{
    switch (Type)
    {
    case EFormatArgumentType::Int:
        return FText::AsNumber(IntValue).ToString();
    case EFormatArgumentType::UInt:
        return FText::AsNumber(UIntValue).ToString();
    case EFormatArgumentType::Float:
        return FText::AsNumber(FloatValue).ToString();
    case EFormatArgumentType::Double:
        return FText::AsNumber(DoubleValue).ToString();
    case EFormatArgumentType::Text:
    default:
        return TextValue.ToString();
    }
}

// ----------------------------------------------------------------------------------------
// Numbers: the value is taken as its shortest exact decimal spelling, then rounded in
// decimal, so 2.675 rounds as a person reading "2.675" expects.

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultWithGrouping()
{
    static const FNumberFormattingOptions Options;
    return Options;
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultNoGrouping()
{
    static const FNumberFormattingOptions Options = FNumberFormattingOptions().SetUseGrouping(false);
    return Options;
}

namespace
{
// Value = 0.Digits x 10^IntDigits (so IntDigits digits sit before the point).
struct FDecimal
{
    bool bNegative = false;
    std::string Digits;
    // Can be zero or negative for small values: 123.45 is "12345" with 3, and 0.00123 is "123"
    // with -2.
    int32 IntDigits = 0;
};

// Expects the layout std::to_chars writes: "-1.2345e+02" gives a minus sign, the digits 12345 and
// exponent 2.
FDecimal DecimalFromScientific(const char* Begin, const char* End)
{
    FDecimal D;
    const char* P = Begin;
    if (P < End && *P == '-')
    {
        D.bNegative = true;
        ++P;
    }
    int32 Exponent = 0;
    for (; P < End && *P != 'e'; ++P)
    {
        if (*P >= '0' && *P <= '9')
        {
            D.Digits.push_back(*P);
        }
    }
    if (P < End && *P == 'e')
    {
        // std::from_chars accepts a minus sign but not a plus, so a plus has to be stepped over.
        std::from_chars(P + 1 + (P[1] == '+' ? 1 : 0), End, Exponent);
    }
    // Scientific form has one digit before the point, hence the extra one: exponent 2 means three
    // integral digits.
    D.IntDigits = Exponent + 1;
    return D;
}

// Takes finite values only; FormatFloating filters out the rest. Keeping FloatType matters,
// because 0.1f spells as 1e-01 while the same value widened to double would bring extra digits.
// The shortest spelling fits easily in the buffer.
template <typename FloatType> FDecimal DecimalFromFloat(FloatType Value)
{
    char Buffer[64];
    const std::to_chars_result R = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::scientific);
    return DecimalFromScientific(Buffer, R.ptr);
}

// Decides whether the dropped digits in Rest make the magnitude grow by one unit. The sign is kept
// apart, so "up" here means away from zero.
bool ShouldRoundUp(ERoundingMode Mode, bool bNegative, char LastKept, const std::string& Rest)
{
    bool bAnyNonZero = false;
    for (char C : Rest)
    {
        bAnyNonZero |= (C != '0');
    }
    // Nothing is lost when only zeros are dropped, so no mode may change the value, not even
    // FromZero. This also returns before Rest[0] is read from an empty string.
    if (!bAnyNonZero)
    {
        return false;
    }
    bool bMoreThanHalf = false;
    bool bExactlyHalf = false;
    if (Rest[0] > '5')
    {
        bMoreThanHalf = true;
    }
    else if (Rest[0] == '5')
    {
        bExactlyHalf = true;
        for (SIZE_T I = 1; I < Rest.size(); ++I)
        {
            if (Rest[I] != '0')
            {
                bExactlyHalf = false;
                bMoreThanHalf = true;
                break;
            }
        }
    }
    switch (Mode)
    {
    case ERoundingMode::HalfToEven:
        // On an exact tie only an odd last digit moves: 2.5 gives 2 and 3.5 gives 4.
        return bMoreThanHalf || (bExactlyHalf && ((LastKept - '0') % 2 == 1));
    case ERoundingMode::HalfFromZero:
        return bMoreThanHalf || bExactlyHalf;
    case ERoundingMode::HalfToZero:
        return bMoreThanHalf;
    case ERoundingMode::FromZero:
        return true;
    case ERoundingMode::ToZero:
        return false;
    case ERoundingMode::ToNegativeInfinity:
        // A larger magnitude takes a negative number down, so -1.2 becomes -2 while 1.2 becomes 1.
        return bNegative;
    case ERoundingMode::ToPositiveInfinity:
        return !bNegative;
    }
    return false;
}

FString FormatDecimal(FDecimal D, const FNumberFormattingOptions* InOptions, bool bPercent)
{
    const FNumberFormattingOptions& Options = InOptions ? *InOptions : FNumberFormattingOptions::DefaultWithGrouping();
    if (bPercent)
    {
        // Multiplies by 100 by moving the point, with no floating-point error: 0.125 becomes 12.5.
        D.IntDigits += 2;
    }
    const int32 MinFrac = Options.MinimumFractionalDigits < 0 ? 0 : Options.MinimumFractionalDigits;
    // If the two limits conflict the minimum wins: 3 and 1 give 3.
    const int32 MaxFrac = Options.MaximumFractionalDigits < MinFrac ? MinFrac : Options.MaximumFractionalDigits;

    // Lay the digits out as an integral and a fractional string.
    std::string IntPart;
    std::string FracPart;
    const int32 NumDigits = int32(D.Digits.size());
    // Fills with zeros when the digits run out: "1" with IntDigits 4 gives 1000.
    for (int32 I = 0; I < D.IntDigits; ++I)
    {
        IntPart.push_back(I < NumDigits ? D.Digits[SIZE_T(I)] : '0');
    }
    // Starts below zero for small values to supply the leading zeros: 0.00123 starts at -2 and
    // gives "00123".
    for (int32 I = D.IntDigits; I < NumDigits; ++I)
    {
        FracPart.push_back(I < 0 ? '0' : D.Digits[SIZE_T(I)]);
    }

    if (int32(FracPart.size()) > MaxFrac)
    {
        const std::string Rest = FracPart.substr(SIZE_T(MaxFrac));
        FracPart.resize(SIZE_T(MaxFrac));
        // Joined so that a carry can cross the point. For 9.996 at two places, "999" turns into
        // "000", gains a 1 in front and splits again into "10" and "00".
        std::string Kept = IntPart + FracPart;
        // Nothing is kept when 0.6 is rounded to no places, so the last kept digit counts as an
        // even zero.
        const char LastKept = Kept.empty() ? '0' : Kept.back();
        if (ShouldRoundUp(Options.RoundingMode, D.bNegative, LastKept, Rest))
        {
            int32 K = int32(Kept.size()) - 1;
            while (K >= 0 && Kept[SIZE_T(K)] == '9')
            {
                Kept[SIZE_T(K)] = '0';
                --K;
            }
            if (K >= 0)
            {
                ++Kept[SIZE_T(K)];
            }
            else
            {
                Kept.insert(Kept.begin(), '1');
            }
            // A carry never changes the fraction's length, so any added digit belongs to the
            // integral part.
            const SIZE_T NewIntLen = Kept.size() - FracPart.size();
            IntPart = Kept.substr(0, NewIntLen);
            FracPart = Kept.substr(NewIntLen);
        }
    }
    while (int32(FracPart.size()) > MinFrac && FracPart.back() == '0')
    {
        FracPart.pop_back();
    }
    while (int32(FracPart.size()) < MinFrac)
    {
        FracPart.push_back('0');
    }

    SIZE_T FirstNonZero = IntPart.find_first_not_of('0');
    IntPart = FirstNonZero == std::string::npos ? std::string() : IntPart.substr(FirstNonZero);
    // Must follow rounding, so that -0.001 at two places loses its minus sign, and precede the cut
    // below, which may drop nonzero digits.
    const bool bIsZero = IntPart.empty() && FracPart.find_first_not_of('0') == std::string::npos;
    const int32 MaxInt = Options.MaximumIntegralDigits < 0 ? 0 : Options.MaximumIntegralDigits;
    if (int32(IntPart.size()) > MaxInt)
    {
        // Keeps the lowest digits: 12345 with a maximum of 2 becomes 45.
        IntPart = IntPart.substr(IntPart.size() - SIZE_T(MaxInt));
    }
    while (int32(IntPart.size()) < Options.MinimumIntegralDigits)
    {
        IntPart.insert(IntPart.begin(), '0');
    }
    // Zero with no required digits would otherwise print as nothing.
    if (IntPart.empty() && FracPart.empty())
    {
        IntPart.push_back('0');
    }

    std::string Out;
    if (D.bNegative && !bIsZero)
    {
        Out.push_back('-');
    }
    else if (Options.AlwaysSign)
    {
        // A negative value that rounded to zero also lands here and gets a plus.
        Out.push_back('+');
    }
    for (SIZE_T I = 0; I < IntPart.size(); ++I)
    {
        // Counts the digits still to come, so 1234567 gets commas with six and three left. Padding
        // zeros are grouped too.
        if (Options.UseGrouping && I > 0 && (IntPart.size() - I) % 3 == 0)
        {
            Out.push_back(',');
        }
        Out.push_back(IntPart[I]);
    }
    if (!FracPart.empty())
    {
        Out.push_back('.');
        Out += FracPart;
    }
    if (bPercent)
    {
        Out.push_back('%');
    }
    return FString(Out.c_str());
}

// NaN and infinity leave early because they have no digits to lay out; options and the percent
// sign do not affect them.
template <typename FloatType> FString FormatFloating(FloatType Value, const FNumberFormattingOptions* Options, bool bPercent)
{
    if (std::isnan(Value))
    {
        return FString(u"NaN");
    }
    if (std::isinf(Value))
    {
        return FString(Value < 0 ? u"-∞" : u"∞");
    }
    // Negative zero compares equal as well, so it is treated as plain zero.
    if (Value == FloatType(0))
    {
        return FormatDecimal(FDecimal{false, "0", 1}, Options, bPercent);
    }
    return FormatDecimal(DecimalFromFloat(Value), Options, bPercent);
}

FDecimal DecimalFromUnsigned(uint64 Magnitude, bool bNegative)
{
    FDecimal D;
    D.bNegative = bNegative;
    D.Digits = std::to_string(Magnitude);
    D.IntDigits = int32(D.Digits.size());
    return D;
}
} // namespace

FText FText::FormatNumberImpl(int64 Value, const FNumberFormattingOptions* Options)
{
    // Negating in unsigned arithmetic is defined even for the lowest int64, whose magnitude
    // 9223372036854775808 does not fit in int64.
    const uint64 Magnitude = Value < 0 ? uint64(0) - uint64(Value) : uint64(Value);
    return AsCultureInvariant(FormatDecimal(DecimalFromUnsigned(Magnitude, Value < 0), Options, false));
}

FText FText::FormatNumberImpl(uint64 Value, const FNumberFormattingOptions* Options)
{
    return AsCultureInvariant(FormatDecimal(DecimalFromUnsigned(Value, false), Options, false));
}

FText FText::FormatNumberImpl(double Value, const FNumberFormattingOptions* Options)
{
    return AsCultureInvariant(FormatFloating(Value, Options, false));
}

FText FText::FormatNumberImpl(float Value, const FNumberFormattingOptions* Options)
{
    return AsCultureInvariant(FormatFloating(Value, Options, false));
}

FText FText::AsPercent(double Value, const FNumberFormattingOptions* const Options)
{
    return AsCultureInvariant(FormatFloating(Value, Options, true));
}

FText FText::AsPercent(float Value, const FNumberFormattingOptions* const Options)
{
    return AsCultureInvariant(FormatFloating(Value, Options, true));
}

// ----------------------------------------------------------------------------------------

TOptional<FString> FTextInspector::GetNamespace(const FText& Text)
{
    // An unset result means the text has no key. A keyed text with an empty namespace returns a
    // set value holding an empty string.
    if (Text.Data && Text.Data->bHasKey)
    {
        return Text.Data->Namespace;
    }
    return TOptional<FString>();
}

TOptional<FString> FTextInspector::GetKey(const FText& Text)
{
    if (Text.Data && Text.Data->bHasKey)
    {
        return Text.Data->Key;
    }
    return TOptional<FString>();
}

// Never null: a text without data yields the address of the shared empty string. Otherwise the
// pointer lives as long as the text's data block.
const FString* FTextInspector::GetSourceString(const FText& Text)
{
    return &Text.ToString();
}

// Writes UTF-8 bytes, with any unpaired surrogate replaced by U+FFFD.
std::ostream& operator<<(std::ostream& Out, const FText& Text)
{
    return Out << ZE::ToUtf8(Text.ToString());
}
