// FString: the engine's growable UTF-16 string, used everywhere text is built,
// compared, parsed or printed. Comparisons and searches ignore ASCII case unless
// asked otherwise; Equals is the case-sensitive check.
#pragma once

#include "Core/Array.h"
#include "Core/Char.h"
#include "Core/CoreTypes.h"

#include <compare>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ESearchCase
{
// The enum sits in a namespace, so the type is written ESearchCase::Type while its values read
// ESearchCase::IgnoreCase.
enum Type
{
    CaseSensitive,
    IgnoreCase,
};
}

namespace ESearchDir
{
enum Type
{
    FromStart,
    FromEnd,
};
}

// Declared early because FormatPrintf names FString as its return type; an incomplete type is
// enough for a declaration.
class FString;

namespace ZE
{
// Also declared early. The variadic templates near the end of this header need the full
// definition, which comes after the class because it tests for FString.
struct FPrintfArg;
FString FormatPrintf(const TCHAR* Fmt, const FPrintfArg* Args, int32 NumArgs);
} // namespace ZE

// Wraps a single std::u16string and exposes it through int32 counts and indices. Lengths are in
// UTF-16 code units, so a character stored as a surrogate pair counts as two. Pointer parameters
// may be null in the inline methods that build, assign or append, where null acts as an empty
// string.
class FString
{
public:
    using ElementType = TCHAR;

    FString() = default;
    FString(const FString&) = default;
    // The standard leaves a moved-from string valid but with unspecified contents, so the source
    // is cleared explicitly. Callers can rely on it being empty afterwards.
    FString(FString&& Other) noexcept : Data(std::move(Other.Data)) { Other.Data.clear(); }
    FString& operator=(const FString&) = default;
    FString& operator=(FString&& Other) noexcept
    {
        // Without this test a self-move would reach the clear() below and wipe the string's own
        // text.
        if (this != &Other)
        {
            Data = std::move(Other.Data);
            Other.Data.clear();
        }
        return *this;
    }

    // A std::u16string must not be built from a null pointer, so null is swapped for an empty
    // literal first. The constructor is not explicit, which lets u"" literals be passed wherever
    // an FString is expected.
    FString(const TCHAR* Str) : Data(Str ? Str : u"") {}
    FString(const ANSICHAR* Utf8Str); // UTF-8
    FString(const UTF8CHAR* Utf8Str);
    // Copies exactly Count units, so Str needs no terminator and zeros inside the range are kept:
    // FString(3, u"abcdef") holds "abc". A null Str or a Count of zero or less gives an empty
    // string; the test must come before the cast, since a negative Count would turn into a huge
    // SIZE_T.
    FString(int32 Count, const TCHAR* Str) : Data(Str && Count > 0 ? std::u16string(Str, SIZE_T(Count)) : std::u16string()) {}
    explicit FString(std::u16string_view View) : Data(View) {}
    explicit FString(const std::u16string& Str) : Data(Str) {}
    explicit FString(std::u16string&& Str) : Data(std::move(Str)) {}

    FString& operator=(const TCHAR* Str)
    {
        Data = Str ? Str : u"";
        return *this;
    }

    // Null-terminated; valid until the string changes.
    const TCHAR* operator*() const { return Data.c_str(); }

    TCHAR& operator[](int32 Index)
    {
        // An index equal to Len() is outside the accepted range, so the terminator cannot be
        // reached this way; use operator* for text that has to include it.
        check(IsValidIndex(Index));
        return Data[SIZE_T(Index)];
    }
    const TCHAR& operator[](int32 Index) const
    {
        check(IsValidIndex(Index));
        return Data[SIZE_T(Index)];
    }

    int32 Len() const { return int32(Data.size()); }
    bool IsEmpty() const { return Data.empty(); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }

    // Gives the old buffer up, then optionally reserves a new one. Reset is the counterpart for a
    // string about to be refilled, as it keeps the capacity it has.
    void Empty(int32 Slack = 0)
    {
        // Swapping with a temporary hands the old buffer to that temporary, which frees it at the
        // end of the statement. A plain clear() would keep the capacity.
        std::u16string().swap(Data);
        Reserve(Slack);
    }
    void Reset(int32 NewReservedSize = 0)
    {
        Data.clear();
        Reserve(NewReservedSize);
    }
    void Reserve(int32 CharacterCount)
    {
        // Zero and negative requests are ignored. Cast to SIZE_T, a negative count would become an
        // enormous reservation. Reserving changes capacity, not Len().
        if (CharacterCount > 0)
        {
            Data.reserve(SIZE_T(CharacterCount));
        }
    }
    void Shrink() { Data.shrink_to_fit(); }

    // A copy with the null terminator, as the engine's character array holds it.
    TArray<TCHAR> GetCharArray() const;

    // With these four, range-based for loops visit the stored units without the terminator. The
    // pointers go stale once the string reallocates, so don't append while iterating.
    TCHAR* begin() { return Data.data(); }
    TCHAR* end() { return Data.data() + Data.size(); }
    const TCHAR* begin() const { return Data.data(); }
    const TCHAR* end() const { return Data.data() + Data.size(); }

    // Appending.
    FString& operator+=(const TCHAR* Str) { return Append(Str); }
    FString& operator+=(const FString& Str) { return Append(Str); }
    FString& operator+=(TCHAR Ch) { return AppendChar(Ch); }
    // Appends by stored length, so zeros inside Str are carried over. The pointer overload below
    // instead stops at the first zero.
    FString& Append(const FString& Str)
    {
        Data += Str.Data;
        return *this;
    }
    FString& Append(const TCHAR* Str)
    {
        if (Str)
        {
            Data += Str;
        }
        return *this;
    }
    // Takes Count units without looking for a terminator, which suits slices of a larger buffer.
    // The caller must make sure that Str really has that many.
    FString& Append(const TCHAR* Str, int32 Count)
    {
        if (Str && Count > 0)
        {
            Data.append(Str, SIZE_T(Count));
        }
        return *this;
    }
    FString& AppendChars(const TCHAR* Str, int32 Count) { return Append(Str, Count); }
    FString& AppendChar(TCHAR Ch)
    {
        Data.push_back(Ch);
        return *this;
    }
    FString& AppendInt(int32 Value);
    template <typename... ArgTypes> FString& Appendf(const TCHAR* Fmt, ArgTypes&&... Args);

    void InsertAt(int32 Index, TCHAR Ch);
    void InsertAt(int32 Index, const FString& Str);
    void RemoveAt(int32 Index, int32 Count = 1);
    bool RemoveFromStart(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
    // Passes the prefix on as a null-terminated pointer, so one holding an embedded zero is cut
    // short there. The other FString overloads that forward *Str behave the same way.
    bool RemoveFromStart(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase)
    {
        return RemoveFromStart(*Prefix, SearchCase);
    }
    bool RemoveFromEnd(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
    bool RemoveFromEnd(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase)
    {
        return RemoveFromEnd(*Suffix, SearchCase);
    }

    // Comparison: == and ordering ignore ASCII case, as the engine's do.
    bool operator==(const FString& Other) const { return Compare(Other, ESearchCase::IgnoreCase) == 0; }
    // A null Other compares as an empty string, so it equals an empty FString and sorts before any
    // text.
    bool operator==(const TCHAR* Other) const { return FCString::Stricmp(**this, Other ? Other : u"") == 0; }
    // The ordering is weak because strings that compare equivalent can still differ: "Abc" and
    // "aBC" give equivalent without being identical.
    std::weak_ordering operator<=>(const FString& Other) const { return Compare(Other, ESearchCase::IgnoreCase) <=> 0; }
    std::weak_ordering operator<=>(const TCHAR* Other) const { return FCString::Stricmp(**this, Other ? Other : u"") <=> 0; }

    bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
    {
        // The case-sensitive branch compares the whole stored contents, including length and
        // embedded zeros. The other branch goes through Compare, which works on null-terminated
        // text and ends at the first zero.
        return SearchCase == ESearchCase::CaseSensitive ? Data == Other.Data : Compare(Other, SearchCase) == 0;
    }
    // Rely on the sign of the result, not its size. The default here is case-sensitive, unlike the
    // operators above, which pass IgnoreCase explicitly.
    int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
    {
        return SearchCase == ESearchCase::CaseSensitive ? FCString::Strcmp(**this, *Other) : FCString::Stricmp(**this, *Other);
    }

    // Substrings; counts and positions are clamped to the string.
    FString Mid(int32 Start, int32 Count = MAX_int32) const;
    FString Left(int32 Count) const { return Mid(0, Count); }
    FString Right(int32 Count) const;
    FString LeftChop(int32 Count) const;
    // Drops the first Count characters by taking everything from that position on: "abcdef" with 2
    // gives "cdef".
    FString RightChop(int32 Count) const { return Mid(Count); }
    // Builds the substring as a separate string and then moves it in, so pointers taken earlier
    // with operator* must not be used afterwards. The four methods below work the same way.
    void MidInline(int32 Start, int32 Count = MAX_int32) { *this = Mid(Start, Count); }
    void LeftInline(int32 Count) { *this = Left(Count); }
    void RightInline(int32 Count) { *this = Right(Count); }
    void LeftChopInline(int32 Count) { *this = LeftChop(Count); }
    void RightChopInline(int32 Count) { *this = RightChop(Count); }

    // Searching.
    int32 Find(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
               ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
    int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
               ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const
    {
        return Find(*SubStr, SearchCase, SearchDir, StartPosition);
    }
    bool Contains(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
                  ESearchDir::Type SearchDir = ESearchDir::FromStart) const
    {
        // Compares against INDEX_NONE rather than testing for a positive index, because a match at
        // position 0 is a valid hit.
        return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
    }
    bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
                  ESearchDir::Type SearchDir = ESearchDir::FromStart) const
    {
        return Find(*SubStr, SearchCase, SearchDir) != INDEX_NONE;
    }
    bool FindChar(TCHAR Ch, int32& OutIndex) const;
    bool FindLastChar(TCHAR Ch, int32& OutIndex) const;
    // Count is how many leading characters to consider, not a start index, and the scan runs
    // backwards from the last of them. For "a.b.c" and a test for '.', Count 5 looks at indices 4
    // and 3 and returns 3, while Count 3 looks at 2 and 1 and returns 1.
    template <typename Predicate> int32 FindLastCharByPredicate(Predicate Pred, int32 Count) const
    {
        for (int32 I = (Count < Len() ? Count : Len()) - 1; I >= 0; --I)
        {
            if (Pred(Data[SIZE_T(I)]))
            {
                return I;
            }
        }
        return INDEX_NONE;
    }
    template <typename Predicate> int32 FindLastCharByPredicate(Predicate Pred) const { return FindLastCharByPredicate(Pred, Len()); }
    bool StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
    {
        return StartsWith(*Prefix, SearchCase);
    }
    bool EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
    {
        return EndsWith(*Suffix, SearchCase);
    }
    bool Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
               ESearchDir::Type SearchDir = ESearchDir::FromStart) const;

    // Replacing.
    FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
    int32 ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
    // Case-sensitive by default, while Replace and ReplaceInline above ignore case unless told
    // otherwise.
    void ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive);

    // Case (ASCII only) and trimming.
    FString ToUpper() const&;
    // Chosen when the string is a temporary or was passed through std::move; a named string takes
    // the const& overload and is left unchanged. The trimming pairs below follow the same pattern.
    FString ToUpper() &&;
    FString ToLower() const&;
    FString ToLower() &&;
    void ToUpperInline();
    void ToLowerInline();
    FString TrimStart() const&;
    FString TrimEnd() const&;
    FString TrimStartAndEnd() const&;
    FString TrimStart() &&;
    FString TrimEnd() &&;
    FString TrimStartAndEnd() &&;
    void TrimStartInline();
    void TrimEndInline();
    void TrimStartAndEndInline();
    FString TrimQuotes(bool* bQuotesRemoved = nullptr) const;
    void TrimQuotesInline(bool* bQuotesRemoved = nullptr);

    FString LeftPad(int32 ChCount) const;
    FString RightPad(int32 ChCount) const;
    FString Reverse() const;
    void ReverseString();
    // Emptiness is tested first, so an empty string is never numeric whatever the character
    // routine says about it.
    bool IsNumeric() const { return !IsEmpty() && FCString::IsNumeric(**this); }

    // Splitting; the output array is emptied first.
    int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delim, bool bCullEmpty = true) const;
    int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* DelimArray, int32 NumDelims, bool bCullEmpty = true) const;
    int32 ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelim = nullptr, bool bCullEmpty = true) const;
    int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;

    // Builders.
    template <typename... ArgTypes> static FString Printf(const TCHAR* Fmt, ArgTypes&&... Args);
    static FString FromInt(int32 Num);
    // "%f" with the trailing zeros cut, keeping at least MinFractionalDigits.
    static FString SanitizeFloat(double InFloat, int32 InMinFractionalDigits = 1);
    // Uses the counted constructor because a lone Ch has no terminator after it; the plain pointer
    // constructor would read past the variable.
    static FString Chr(TCHAR Ch) { return FString(1, &Ch); }
    static FString ChrN(int32 NumCharacters, TCHAR Ch);
    // Works for any range whose elements can be added with +=. An empty range gives an empty
    // string.
    template <typename RangeType> static FString Join(const RangeType& Range, const TCHAR* Separator)
    {
        FString Result;
        bool bFirst = true;
        for (const auto& Element : Range)
        {
            // The separator goes before every element but the first, so none trails at the end.
            // Empty elements still get theirs: "a", "" and "c" joined with "," give "a,,c".
            if (!bFirst)
            {
                Result += Separator;
            }
            bFirst = false;
            Result += Element;
        }
        return Result;
    }

    // Interop with the standard library for layer code (serialisers, OS calls).
    std::u16string_view ZE_View() const { return Data; }
    // Refers to the live buffer rather than a copy, so the result must not outlive this string.
    const std::u16string& ZE_Std() const { return Data; }

    friend FString operator+(const FString& A, const FString& B)
    {
        FString R;
        // Reserving the combined size up front lets the copy of A and the append of B share one
        // allocation.
        R.Data.reserve(A.Data.size() + B.Data.size());
        R.Data = A.Data;
        R.Data += B.Data;
        return R;
    }
    // Picked when the left side is a temporary, so in A + B + C the second step grows the result
    // of the first instead of copying it. The result is returned by value, so it does not refer to
    // the expired temporary.
    friend FString operator+(FString&& A, const FString& B)
    {
        A.Data += B.Data;
        return std::move(A);
    }
    friend FString operator+(const FString& A, const TCHAR* B)
    {
        FString R(A);
        // Append returns an lvalue reference, which would be copied into the return value;
        // std::move turns that into a move.
        return std::move(R.Append(B));
    }
    friend FString operator+(FString&& A, const TCHAR* B)
    {
        A.Append(B);
        return std::move(A);
    }
    friend FString operator+(const TCHAR* A, const FString& B)
    {
        FString R(A);
        R.Data += B.Data;
        return R;
    }
    friend FString operator+(const FString& A, TCHAR B)
    {
        FString R(A);
        return std::move(R.AppendChar(B));
    }
    friend FString operator+(FString&& A, TCHAR B)
    {
        A.AppendChar(B);
        return std::move(A);
    }

    // Path joining: one '/' between the parts.
    FString& operator/=(const TCHAR* Str);
    FString& operator/=(const FString& Str) { return *this /= *Str; }
    friend FString operator/(const FString& A, const TCHAR* B)
    {
        // Joins on a copy so that A stays unchanged. The separator handling is all in operator/=,
        // which the other overloads of operator/ also end up using.
        FString R(A);
        R /= B;
        return R;
    }
    friend FString operator/(const FString& A, const FString& B) { return A / *B; }
    friend FString operator/(FString&& A, const TCHAR* B)
    {
        A /= B;
        return std::move(A);
    }
    friend FString operator/(FString&& A, const FString& B)
    {
        A /= *B;
        return std::move(A);
    }

private:
    // The string's only state. std::u16string keeps a terminator after the last unit, which is
    // what lets operator* return c_str() directly. The terminator is not counted by Len().
    std::u16string Data;
};

// Case-insensitive, so equal strings under == share a hash.
uint32 GetTypeHash(const FString& Str);

// UTF-8 for test failure messages and streams.
std::ostream& operator<<(std::ostream& Out, const FString& Str);

// Lets FString be a key in the standard unordered containers. They compare keys with ==, so "Foo"
// and "foo" name the same entry, and GetTypeHash must keep ignoring case in step with that
// operator.
template <> struct std::hash<FString>
{
    SIZE_T operator()(const FString& Str) const { return SIZE_T(GetTypeHash(Str)); }
};

namespace ZE
{
// One value handed to the printf-style formatter; built from whatever the caller passed.
struct FPrintfArg
{
    // Records which union member below is the live one. Code that reads an argument must look at
    // Kind first, as reading another member gives meaningless data.
    enum class EKind : uint8
    {
        None,
        Signed,
        Unsigned,
        Double,
        WideString,
        NarrowString,
        Pointer,
    };

    EKind Kind = EKind::None;
    // Integers are widened to 64 bits, which hides their original width: an int32 of -1 is stored
    // as a 64-bit -1, and only the 4 kept here tells them apart. Stays 0 for kinds that are not
    // integers.
    uint8 Size = 0; // bytes of the integer the caller passed
    union
    {
        int64 Signed;
        uint64 Unsigned;
        double Double;
        const TCHAR* Wide;
        const char* Narrow;
        const void* Pointer;
    };

    // Leaves Kind at None. Printf uses this constructor for the extra entry at the end of its
    // array.
    FPrintfArg() : Signed(0) {}

    // Selects the kind at compile time from the decayed type. A literal such as u"abc" arrives as
    // an array and decays to TCHAR*, which is why the non-const pointer types are tested too.
    // String pointers must be matched before the general pointer branch, or text would be treated
    // as an address.
    template <typename T> FPrintfArg(const T& Value) : Signed(0)
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, FString>)
        {
            Kind = EKind::WideString;
            // Borrows the string's buffer without copying, so the FString has to stay alive and
            // unchanged until formatting is done.
            Wide = *Value;
        }
        else if constexpr (std::is_same_v<D, const TCHAR*> || std::is_same_v<D, TCHAR*>)
        {
            Kind = EKind::WideString;
            Wide = Value;
        }
        else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
        {
            Kind = EKind::NarrowString;
            Narrow = Value;
        }
        else if constexpr (std::is_same_v<D, const char8_t*> || std::is_same_v<D, char8_t*>)
        {
            Kind = EKind::NarrowString;
            // char8_t text shares the narrow kind with char. Reading it through a char pointer is
            // allowed by the aliasing rules.
            Narrow = reinterpret_cast<const char*>(Value);
        }
        else if constexpr (std::is_same_v<D, std::nullptr_t>)
        {
            // std::nullptr_t does not count as a pointer type for std::is_pointer_v, so a literal
            // nullptr needs a branch of its own.
            Kind = EKind::Pointer;
            Pointer = nullptr;
        }
        else if constexpr (std::is_pointer_v<D>)
        {
            Kind = EKind::Pointer;
            Pointer = static_cast<const void*>(Value);
        }
        else if constexpr (std::is_enum_v<D>)
        {
            // The explicit cast accepts scoped enums as well, so callers can pass an enum class
            // value without converting it.
            Kind = EKind::Signed;
            Size = uint8(sizeof(D));
            Signed = int64(Value);
        }
        else if constexpr (std::is_floating_point_v<D>)
        {
            Kind = EKind::Double;
            Double = double(Value);
        }
        else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
        {
            Kind = EKind::Signed;
            Size = uint8(sizeof(D));
            Signed = int64(Value);
        }
        else if constexpr (std::is_integral_v<D>)
        {
            // Unsigned integers end up here, and so do bool and TCHAR, which are integral and not
            // signed: a TCHAR is stored as its code unit value with Size 2.
            Kind = EKind::Unsigned;
            Size = uint8(sizeof(D));
            Unsigned = uint64(Value);
        }
        else
        {
            // The condition depends on D, so it is evaluated only when a type has matched none of
            // the branches above. A plain false could be rejected even when this branch is not
            // used.
            static_assert(sizeof(D) == 0, "Printf takes numbers, characters, enums, pointers and TCHAR strings (use *Str)");
        }
    }
};
} // namespace ZE

template <typename... ArgTypes> FString FString::Printf(const TCHAR* Fmt, ArgTypes&&... Args)
{
    // The extra empty entry keeps the array from having zero length when there are no arguments,
    // and it is left out of the count: Printf(u"%d %d", 5, 7) builds three entries and passes 2.
    // Pointers stored in the entries stay valid because temporaries in the caller's arguments live
    // until the whole call expression ends.
    const ZE::FPrintfArg Packed[] = {ZE::FPrintfArg(Args)..., ZE::FPrintfArg()};
    return ZE::FormatPrintf(Fmt, Packed, int32(sizeof...(Args)));
}

template <typename... ArgTypes> FString& FString::Appendf(const TCHAR* Fmt, ArgTypes&&... Args)
{
    // Printf finishes its own string before Append changes this one, so an argument may point into
    // this string's text, as in S.Appendf(u"%s", *S).
    return Append(Printf(Fmt, std::forward<ArgTypes>(Args)...));
}

// Lex: the engine's generic to/from string conversions.
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, TCHAR>) FString LexToString(T Value)
{
    // Widening to 64 bits lets one format serve all sizes: an int8 of -5 is passed as a long long
    // -5. Unsigned types need their own format, since the upper half of the uint64 range does not
    // fit a signed value.
    if constexpr (std::is_signed_v<T>)
    {
        return FString::Printf(u"%lld", (long long)Value);
    }
    else
    {
        return FString::Printf(u"%llu", (unsigned long long)Value);
    }
}
inline FString LexToString(bool Value)
{
    return Value ? FString(u"true") : FString(u"false");
}
inline FString LexToString(float Value)
{
    return FString::Printf(u"%f", Value);
}
inline FString LexToString(double Value)
{
    return FString::Printf(u"%f", Value);
}
inline FString LexToString(const TCHAR* Value)
{
    return FString(Value);
}
// Hands back the caller's own string without a copy. The overload below takes temporaries and
// returns by value, because a reference to one would dangle after the full expression.
inline const FString& LexToString(const FString& Value)
{
    return Value;
}
inline FString LexToString(FString&& Value)
{
    return std::move(Value);
}
// Cuts trailing zeros through SanitizeFloat, whereas LexToString for a double returns the "%f"
// text as it is.
inline FString LexToSanitizedString(double Value)
{
    return FString::SanitizeFloat(Value);
}

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void LexFromString(T& OutValue, const TCHAR* Str)
{
    // Parses in base 10 at 64 bits and then casts to T, with no range check and no way to report
    // failure: "300" read into a uint8 becomes 44. Use LexTryParseString when the input may be out
    // of range.
    if constexpr (std::is_signed_v<T>)
    {
        OutValue = T(FCString::Strtoi64(Str, nullptr, 10));
    }
    else
    {
        OutValue = T(FCString::Strtoui64(Str, nullptr, 10));
    }
}
inline void LexFromString(float& OutValue, const TCHAR* Str)
{
    OutValue = FCString::Atof(Str);
}
inline void LexFromString(double& OutValue, const TCHAR* Str)
{
    OutValue = FCString::Atod(Str);
}
inline void LexFromString(bool& OutValue, const TCHAR* Str)
{
    OutValue = FCString::ToBool(Str);
}
inline void LexFromString(FString& OutValue, const TCHAR* Str)
{
    // Goes through the pointer assignment operator, so a null Str empties OutValue.
    OutValue = Str;
}

// Succeeds only when the whole string is the value (surrounding white space allowed).
bool LexTryParseString(int64& OutValue, const TCHAR* Str);
bool LexTryParseString(uint64& OutValue, const TCHAR* Str);
bool LexTryParseString(double& OutValue, const TCHAR* Str);
bool LexTryParseString(bool& OutValue, const TCHAR* Str);
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int64> &&
         !std::is_same_v<T, uint64>) bool LexTryParseString(T& OutValue, const TCHAR* Str)
{
    if constexpr (std::is_signed_v<T>)
    {
        int64 V = 0;
        // The 64-bit overload does the parsing and the limits of T are checked before narrowing.
        // For an int8, "127" is accepted, while "200" parses but exceeds 127 and returns false.
        // OutValue is not written on failure, so a default set by the caller survives.
        if (!LexTryParseString(V, Str) || V < int64(std::numeric_limits<T>::min()) || V > int64(std::numeric_limits<T>::max()))
        {
            return false;
        }
        OutValue = T(V);
    }
    else
    {
        uint64 V = 0;
        // An unsigned value has no lower limit to test, so the upper one is enough: for a uint8,
        // "255" passes and "256" is refused.
        if (!LexTryParseString(V, Str) || V > uint64(std::numeric_limits<T>::max()))
        {
            return false;
        }
        OutValue = T(V);
    }
    return true;
}
inline bool LexTryParseString(float& OutValue, const TCHAR* Str)
{
    // Parses into a local double first, so OutValue keeps its old value when the text is rejected.
    // On success the result is narrowed to float and may lose precision.
    double V = 0.0;
    if (!LexTryParseString(V, Str))
    {
        return false;
    }
    OutValue = float(V);
    return true;
}
