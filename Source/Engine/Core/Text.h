// FText: text shown to the player. There is no translation: the source string is
// displayed, and the namespace and key are kept so tests can check where a text came
// from. Numbers are formatted in one fixed English culture.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/Optional.h"
#include "Core/String.h"

#include <cfloat>
#include <iosfwd>
#include <memory>
#include <type_traits>

namespace ETextComparisonLevel
{
// Keeps player-facing text as immutable data that copies share, and turns numbers and patterns
// into more such text. The variadic Format and FormatNamed wrap their arguments in
// FFormatArgumentValue objects, gather them in an array or a map, and move that into the matching
// non-template Format. AsNumber works in a similar way, choosing a FormatNumberImpl overload from
// the type of its value. The literal macros enter through ZE::MakeLocalizedText or
// AsCultureInvariant. Template bodies stand at the end because they need FFormatArgumentValue and
// FTextFormat to be complete, while FText itself must come before both.
enum Type
{
    Default, // case-sensitive
    Primary, // Primary and Secondary ignore case; accents still count
    Secondary,
    Tertiary,
    Quaternary,
    Quinary,
};
}

// An unscoped enum at global scope: HalfToEven and the other names are visible without a
// qualifier, so another global name must not clash with them.
enum ERoundingMode
{
    HalfToEven,
    HalfFromZero,
    HalfToZero,
    FromZero,
    ToZero,
    ToNegativeInfinity,
    ToPositiveInfinity,
};

// The setters store the value unchanged and return this same object, so calls can be chained. When
// the chain starts from a temporary, the returned reference is good only until the end of the full
// expression, which is long enough to pass its address to AsNumber.
struct FNumberFormattingOptions
{
    bool AlwaysSign = false;
    bool UseGrouping = true;
    ERoundingMode RoundingMode = ERoundingMode::HalfToEven;
    int32 MinimumIntegralDigits = 1;
    // With IEEE doubles this is 308 + 15 + 1 = 324, more than the 309 integral digits of the
    // largest finite double, so the default does not limit any number.
    int32 MaximumIntegralDigits = DBL_MAX_10_EXP + DBL_DIG + 1;
    int32 MinimumFractionalDigits = 0;
    int32 MaximumFractionalDigits = 3;

    FNumberFormattingOptions& SetAlwaysSign(bool bValue)
    {
        AlwaysSign = bValue;
        return *this;
    }
    FNumberFormattingOptions& SetUseGrouping(bool bValue)
    {
        UseGrouping = bValue;
        return *this;
    }
    FNumberFormattingOptions& SetRoundingMode(ERoundingMode Value)
    {
        RoundingMode = Value;
        return *this;
    }
    FNumberFormattingOptions& SetMinimumIntegralDigits(int32 Value)
    {
        MinimumIntegralDigits = Value;
        return *this;
    }
    FNumberFormattingOptions& SetMaximumIntegralDigits(int32 Value)
    {
        MaximumIntegralDigits = Value;
        return *this;
    }
    FNumberFormattingOptions& SetMinimumFractionalDigits(int32 Value)
    {
        MinimumFractionalDigits = Value;
        return *this;
    }
    FNumberFormattingOptions& SetMaximumFractionalDigits(int32 Value)
    {
        MaximumFractionalDigits = Value;
        return *this;
    }

    static const FNumberFormattingOptions& DefaultWithGrouping();
    static const FNumberFormattingOptions& DefaultNoGrouping();
};

// Declared early because the aliases and the FText signatures name these types before their
// definitions. Naming a container of an incomplete type is fine here; using its members has to
// wait until the type is complete.
class FText;
class FTextFormat;
class FFormatArgumentValue;
using FFormatOrderedArguments = TArray<FFormatArgumentValue>;
using FFormatNamedArguments = TMap<FString, FFormatArgumentValue>;

namespace ZE
{
// Can stay incomplete for users of this header: a shared_ptr remembers how to delete its object
// when it is created, so copying and destroying an FText needs no definition.
struct FTextData;
FText MakeLocalizedText(const FString& Namespace, const FString& Key, const FString& Source);
} // namespace ZE

class FText
{
public:
    // Leaves Data null. Two default texts are therefore IdenticalTo each other, since two null
    // pointers compare equal.
    FText() = default;

    static const FText& GetEmpty();
    static FText FromString(const FString& String);
    static FText FromString(FString&& String);
    static FText FromName(const FName& Name);
    static FText AsCultureInvariant(const FString& String);
    static FText AsCultureInvariant(FString&& String);
    static FText AsCultureInvariant(const FText& Text);

    // BuildSourceString, IsEmpty, IsNumeric, LexToString and FTextInspector::GetDisplayString all
    // read through this, so a change here reaches them together.
    const FString& ToString() const;
    FString BuildSourceString() const { return ToString(); }

    bool IsEmpty() const { return ToString().IsEmpty(); }
    bool IsEmptyOrWhitespace() const;
    bool IsNumeric() const { return ToString().IsNumeric(); }
    // A fixed answer that looks at no state, so callers take the false branch even for texts made
    // with FromString.
    bool IsTransient() const { return false; }
    bool IsCultureInvariant() const;
    bool IsFromStringTable() const { return false; }

    bool EqualTo(const FText& Other, ETextComparisonLevel::Type ComparisonLevel = ETextComparisonLevel::Default) const;
    bool EqualToCaseIgnored(const FText& Other) const { return EqualTo(Other, ETextComparisonLevel::Primary); }
    int32 CompareTo(const FText& Other, ETextComparisonLevel::Type ComparisonLevel = ETextComparisonLevel::Default) const;
    int32 CompareToCaseIgnored(const FText& Other) const { return CompareTo(Other, ETextComparisonLevel::Primary); }
    // The same text object, not merely the same characters.
    bool IdenticalTo(const FText& Other) const { return Data == Other.Data; }

    // Latin-1 and Latin Extended-A letters are mapped (é→É, œ→Œ, ß→SS).
    FText ToUpper() const;
    FText ToLower() const;

    static FText TrimPreceding(const FText& Text);
    static FText TrimTrailing(const FText& Text);
    static FText TrimPrecedingAndTrailing(const FText& Text);

    static FText Join(const FText& Delimiter, const TArray<FText>& Texts);
    static FText Join(const FText& Delimiter, const FFormatOrderedArguments& Args);

    // "{0}".."{n}" or "{Name}"; an argument that is not given leaves its placeholder as
    // written. A backtick escapes the next brace or backtick.
    static FText Format(const FTextFormat& Fmt, const FFormatOrderedArguments& Arguments);
    static FText Format(const FTextFormat& Fmt, FFormatOrderedArguments&& Arguments);
    static FText Format(const FTextFormat& Fmt, const FFormatNamedArguments& Arguments);
    static FText Format(const FTextFormat& Fmt, FFormatNamedArguments&& Arguments);
    // The constraint keeps this template away from calls that pass an array or map of arguments:
    // no FFormatArgumentValue can be built from those, so the overloads above are chosen. It also
    // turns away FString and bool, so a string has to be wrapped in an FText first.
    template <typename... ArgTypes>
    requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes>&&...) static FText Format(const FTextFormat& Fmt, ArgTypes&&... Args);
    template <typename... ArgTypes>
    requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes>&&...) static FText
        FormatOrdered(const FTextFormat& Fmt, ArgTypes&&... Args);
    template <typename... ArgTypes> static FText FormatNamed(const FTextFormat& Fmt, ArgTypes&&... Args);

    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) static FText
        AsNumber(T Value, const FNumberFormattingOptions* const Options = nullptr);
    // 0.5 shows as "50%".
    static FText AsPercent(double Value, const FNumberFormattingOptions* const Options = nullptr);
    // With both a double and a float overload, an integer argument is ambiguous and does not
    // compile; pass 1.0 or 1.f, not 1.
    static FText AsPercent(float Value, const FNumberFormattingOptions* const Options = nullptr);

private:
    friend class FTextInspector;
    friend FText ZE::MakeLocalizedText(const FString&, const FString&, const FString&);

    // AsNumber casts to exactly one of these four parameter types before calling, so overload
    // resolution is never ambiguous for the narrower integers.
    static FText FormatNumberImpl(int64 Value, const FNumberFormattingOptions* Options);
    static FText FormatNumberImpl(uint64 Value, const FNumberFormattingOptions* Options);
    static FText FormatNumberImpl(double Value, const FNumberFormattingOptions* Options);
    static FText FormatNumberImpl(float Value, const FNumberFormattingOptions* Options);

    // Private, so only members and the friends above can wrap a data object. The pointer is to
    // const, so a text cannot be altered through the FText objects sharing it.
    explicit FText(std::shared_ptr<const ZE::FTextData> InData) : Data(std::move(InData)) {}

    // Shared and immutable, so copies are cheap.
    std::shared_ptr<const ZE::FTextData> Data;
};

namespace EFormatArgumentType
{
enum Type
{
    Int,
    UInt,
    Float,
    Double,
    Text,
};
}

// A tagged value with one plain field per kind. The getters do not check Type: GetIntValue on an
// argument built from an unsigned 7 returns the default 0, because the 7 went to UIntValue. Check
// GetType first.
class FFormatArgumentValue
{
public:
    // A default argument counts as text and holds a default FText, not the number zero.
    FFormatArgumentValue() : Type(EFormatArgumentType::Text) {}
    FFormatArgumentValue(const FText& Value) : Type(EFormatArgumentType::Text), TextValue(Value) {}
    FFormatArgumentValue(FText&& Value) : Type(EFormatArgumentType::Text), TextValue(std::move(Value)) {}
    FFormatArgumentValue(float Value) : Type(EFormatArgumentType::Float), FloatValue(Value) {}
    FFormatArgumentValue(double Value) : Type(EFormatArgumentType::Double), DoubleValue(Value) {}
    // Accepts integral types of any width, character types included, so a character is stored as
    // its code number. With bool excluded here, a bool would have to convert to float or double
    // equally well, which is ambiguous and so rejected.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) FFormatArgumentValue(T Value)
    {
        if constexpr (std::is_signed_v<T>)
        {
            Type = EFormatArgumentType::Int;
            IntValue = int64(Value);
        }
        else
        {
            Type = EFormatArgumentType::UInt;
            UIntValue = uint64(Value);
        }
    }

    EFormatArgumentType::Type GetType() const { return Type; }
    int64 GetIntValue() const { return IntValue; }
    uint64 GetUIntValue() const { return UIntValue; }
    float GetFloatValue() const { return FloatValue; }
    double GetDoubleValue() const { return DoubleValue; }
    const FText& GetTextValue() const { return TextValue; }

    // Numbers through FText::AsNumber with default options.
    FString ToFormattedString() const;

private:
    // Has no initialiser, so each constructor must set it; the integral one does so in both of its
    // branches.
    EFormatArgumentType::Type Type;
    int64 IntValue = 0;
    uint64 UIntValue = 0;
    float FloatValue = 0.f;
    double DoubleValue = 0.0;
    FText TextValue;
};

class FTextFormat
{
public:
    FTextFormat() = default;
    // Not explicit, so an FText can be passed directly where Format expects a pattern. The text is
    // stored as given and nothing is parsed or checked at this point.
    FTextFormat(const FText& InText) : Pattern(InText) {}
    static FTextFormat FromString(const FString& InString) { return FTextFormat(FText::FromString(InString)); }

    const FText& GetSourceText() const { return Pattern; }

private:
    FText Pattern;
};

class FTextInspector
{
public:
    // Unset for texts that were not made by NSLOCTEXT / LOCTEXT (or loaded with a key).
    static TOptional<FString> GetNamespace(const FText& Text);
    static TOptional<FString> GetKey(const FText& Text);
    static const FString* GetSourceString(const FText& Text);
    static const FString& GetDisplayString(const FText& Text) { return Text.ToString(); }
};

inline FString LexToString(const FText& Text)
{
    return Text.ToString();
}

std::ostream& operator<<(std::ostream& Out, const FText& Text);

#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) ::ZE::MakeLocalizedText(TEXT(InNamespace), TEXT(InKey), TEXT(InTextLiteral))
// LOCTEXT_NAMESPACE is looked up where LOCTEXT is used, not here, so the using file must define it
// first. Redefining it affects later uses only.
#define LOCTEXT(InKey, InTextLiteral) ::ZE::MakeLocalizedText(TEXT(LOCTEXT_NAMESPACE), TEXT(InKey), TEXT(InTextLiteral))
#define INVTEXT(InTextLiteral) ::FText::AsCultureInvariant(FString(TEXT(InTextLiteral)))

template <typename... ArgTypes>
requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes>&&...) FText FText::Format(const FTextFormat& Fmt, ArgTypes&&... Args)
{
    // The comma fold below runs left to right, so position in the call becomes the index:
    // Format(Fmt, Name, 3) puts Name at {0} and 3 at {1}. With no arguments the array stays empty.
    FFormatOrderedArguments Arguments;
    (Arguments.Add(FFormatArgumentValue(std::forward<ArgTypes>(Args))), ...);
    return Format(Fmt, std::move(Arguments));
}

template <typename... ArgTypes>
requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes>&&...) FText FText::FormatOrdered(const FTextFormat& Fmt,
                                                                                                  ArgTypes&&... Args)
{
    return Format(Fmt, std::forward<ArgTypes>(Args)...);
}

namespace ZE
{
// Ends the recursion below. It must be declared before the template, because argument-dependent
// lookup on the map type would not search this namespace for it.
inline void AddNamedArguments(FFormatNamedArguments&) {}
template <typename NameType, typename ValueType, typename... Rest>
void AddNamedArguments(FFormatNamedArguments& Out, NameType&& Name, ValueType&& Value, Rest&&... More)
{
    // Takes one pair and recurses on the rest: ("Name", A, "Count", 3) adds Name, then Count, then
    // reaches the empty overload.
    Out.Add(FString(std::forward<NameType>(Name)), FFormatArgumentValue(std::forward<ValueType>(Value)));
    AddNamedArguments(Out, std::forward<Rest>(More)...);
}
} // namespace ZE

template <typename... ArgTypes> FText FText::FormatNamed(const FTextFormat& Fmt, ArgTypes&&... Args)
{
    // Without this, an odd count would fail deep in AddNamedArguments, where a lone name matches
    // no overload.
    static_assert(sizeof...(ArgTypes) % 2 == 0, "FormatNamed takes name, value pairs");
    FFormatNamedArguments Arguments;
    ZE::AddNamedArguments(Arguments, std::forward<ArgTypes>(Args)...);
    return Format(Fmt, std::move(Arguments));
}

template <typename T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) FText FText::AsNumber(T Value, const FNumberFormattingOptions* const Options)
{
    // Kept apart from double so the value is not widened before formatting: 0.1f as a double is
    // about 0.100000001490116, which would bring in digits the float does not carry.
    if constexpr (std::is_same_v<T, float>)
    {
        return FormatNumberImpl(Value, Options);
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        return FormatNumberImpl(double(Value), Options);
    }
    else if constexpr (std::is_signed_v<T>)
    {
        return FormatNumberImpl(int64(Value), Options);
    }
    else
    {
        // Unsigned values must not go through int64: the largest uint64, 18446744073709551615,
        // would turn into -1.
        return FormatNumberImpl(uint64(Value), Options);
    }
}
