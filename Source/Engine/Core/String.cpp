/*
 * Implements string operations on Data, a UTF-16 std::u16string, along with text-to-value parsing
 * and a printf-style formatter. Searching, replacing and splitting all rest on MatchesAt, and
 * Replace, Reverse, the case changes and the trims copy the string and call their in-place twin.
 * The LexTryParseString overloads tolerate trailing blanks and write their output only on success.
 * FormatPrintf walks the format once, takes arguments in order and echoes a specification it
 * cannot satisfy instead of failing.
 */
#include "Core/String.h"

#include "Core/StringConv.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

FString::FString(const ANSICHAR* Utf8Str)
{
    // Null is accepted and leaves the string empty.
    if (Utf8Str)
    {
        Data = ZE::Utf8ToUtf16(Utf8Str);
    }
}

FString::FString(const UTF8CHAR* Utf8Str)
{
    if (Utf8Str)
    {
        Data = ZE::Utf8ToUtf16(reinterpret_cast<const char*>(Utf8Str));
    }
}

TArray<TCHAR> FString::GetCharArray() const
{
    TArray<TCHAR> Result;
    // An empty string gives an empty array without a terminator, while "ab" gives three entries:
    // a, b and 0. Callers that treat the result as a C string must handle the empty case.
    if (!Data.empty())
    {
        Result.Reserve(Len() + 1);
        for (TCHAR C : Data)
        {
            Result.Add(C);
        }
        Result.Add(TCHAR(0));
    }
    return Result;
}

FString& FString::AppendInt(int32 Value)
{
    return Append(FromInt(Value));
}

void FString::InsertAt(int32 Index, TCHAR Ch)
{
    // Index may equal Len(), which appends.
    check(Index >= 0 && Index <= Len());
    Data.insert(Data.begin() + Index, Ch);
}

void FString::InsertAt(int32 Index, const FString& Str)
{
    check(Index >= 0 && Index <= Len());
    Data.insert(SIZE_T(Index), Str.Data);
}

void FString::RemoveAt(int32 Index, int32 Count)
{
    // The range must lie inside the string; nothing is clamped here, unlike in Mid.
    check(Index >= 0 && Count >= 0 && Index + Count <= Len());
    Data.erase(SIZE_T(Index), SIZE_T(Count));
}

bool FString::RemoveFromStart(const TCHAR* Prefix, ESearchCase::Type SearchCase)
{
    // An empty prefix returns false, so true always means that something was removed.
    if (!Prefix || !*Prefix || !StartsWith(Prefix, SearchCase))
    {
        return false;
    }
    Data.erase(0, SIZE_T(FCString::Strlen(Prefix)));
    return true;
}

bool FString::RemoveFromEnd(const TCHAR* Suffix, ESearchCase::Type SearchCase)
{
    if (!Suffix || !*Suffix || !EndsWith(Suffix, SearchCase))
    {
        return false;
    }
    Data.resize(Data.size() - SIZE_T(FCString::Strlen(Suffix)));
    return true;
}

FString FString::Mid(int32 Start, int32 Count) const
{
    const int64 L = Len();
    int64 Begin = Start;
    // Summed in 64 bits because Start + Count can pass the int32 range: 3 + 2147483647 is a valid
    // way to ask for everything from index 3.
    int64 End = int64(Start) + int64(Count);
    // Both ends are clamped into the string, and End never falls below Begin. With length 5,
    // Mid(-2, 4) gives Begin 0 and End 2, so a negative Start uses up part of Count.
    Begin = Begin < 0 ? 0 : (Begin > L ? L : Begin);
    End = End < Begin ? Begin : (End > L ? L : End);
    return FString(std::u16string_view(Data).substr(SIZE_T(Begin), SIZE_T(End - Begin)));
}

FString FString::Right(int32 Count) const
{
    const int32 L = Len();
    // A negative Count yields an empty string and one past the length yields the whole string. For
    // "Hello", Right(3) becomes Mid(2, 3).
    const int32 N = Count < 0 ? 0 : (Count > L ? L : Count);
    return Mid(L - N, N);
}

FString FString::LeftChop(int32 Count) const
{
    const int32 L = Len();
    // Clamped so that a negative Count chops nothing and an oversized one leaves an empty string.
    const int32 N = Count < 0 ? 0 : (Count > L ? L : Count);
    return Mid(0, L - N);
}

namespace
{
bool MatchesAt(const std::u16string& Data, SIZE_T At, const TCHAR* Sub, SIZE_T SubLen, ESearchCase::Type SearchCase)
{
    // Makes MatchesAt usable at any position up to the end: text that would run past the end is
    // simply no match, so callers need not shorten their loops.
    if (At + SubLen > Data.size())
    {
        return false;
    }
    if (SearchCase == ESearchCase::CaseSensitive)
    {
        return std::char_traits<TCHAR>::compare(Data.data() + At, Sub, SubLen) == 0;
    }
    for (SIZE_T I = 0; I < SubLen; ++I)
    {
        // Both sides are lowered one TCHAR at a time, so matching text always has the same length
        // as Sub.
        if (FChar::ToLower(Data[At + I]) != FChar::ToLower(Sub[I]))
        {
            return false;
        }
    }
    return true;
}
} // namespace

int32 FString::Find(const TCHAR* SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const
{
    if (!SubStr)
    {
        return INDEX_NONE;
    }
    const int32 L = Len();
    const int32 SubLen = FCString::Strlen(SubStr);
    if (SearchDir == ESearchDir::FromStart)
    {
        // INDEX_NONE and other negative positions start at 0, and positions past the end are
        // pulled back to the length. Empty SubStr is then found right at Begin.
        const int32 Begin = StartPosition == INDEX_NONE ? 0 : (StartPosition < 0 ? 0 : (StartPosition > L ? L : StartPosition));
        for (int32 I = Begin; I + SubLen <= L; ++I)
        {
            if (MatchesAt(Data, SIZE_T(I), SubStr, SIZE_T(SubLen), SearchCase))
            {
                return I;
            }
        }
        return INDEX_NONE;
    }
    // From the end, a match has to end at or before StartPosition.
    const int32 EndLimit = (StartPosition == INDEX_NONE || StartPosition > L) ? L : (StartPosition < 0 ? 0 : StartPosition);
    for (int32 I = EndLimit - SubLen; I >= 0; --I)
    {
        if (MatchesAt(Data, SIZE_T(I), SubStr, SIZE_T(SubLen), SearchCase))
        {
            return I;
        }
    }
    return INDEX_NONE;
}

bool FString::FindChar(TCHAR Ch, int32& OutIndex) const
{
    const SIZE_T At = Data.find(Ch);
    OutIndex = At == std::u16string::npos ? INDEX_NONE : int32(At);
    return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(TCHAR Ch, int32& OutIndex) const
{
    const SIZE_T At = Data.rfind(Ch);
    OutIndex = At == std::u16string::npos ? INDEX_NONE : int32(At);
    return OutIndex != INDEX_NONE;
}

bool FString::StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase) const
{
    // Empty text is not a match here, although Find reports it as found.
    if (!Prefix || !*Prefix)
    {
        return false;
    }
    return MatchesAt(Data, 0, Prefix, SIZE_T(FCString::Strlen(Prefix)), SearchCase);
}

bool FString::EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase) const
{
    if (!Suffix || !*Suffix)
    {
        return false;
    }
    const SIZE_T SubLen = SIZE_T(FCString::Strlen(Suffix));
    // The length test must come first: the subtraction is unsigned and would wrap for a suffix
    // longer than the string.
    return SubLen <= Data.size() && MatchesAt(Data, Data.size() - SubLen, Suffix, SubLen, SearchCase);
}

// Splits at a single occurrence of InS, which lands in neither half. "a=b=c" split at "=" gives
// "a" and "b=c" from the start, or "a=b" and "c" from the end. Either output may be null, and both
// are left untouched when false is returned.
bool FString::Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir) const
{
    const int32 At = Find(InS, SearchCase, SearchDir);
    // Find succeeds for empty text, so an empty InS has to be turned down separately.
    if (At == INDEX_NONE || InS.IsEmpty())
    {
        return false;
    }
    // Read both halves before writing, so a caller may split a string into itself.
    FString L = Left(At);
    FString R = Mid(At + InS.Len());
    if (LeftS)
    {
        *LeftS = std::move(L);
    }
    if (RightS)
    {
        *RightS = std::move(R);
    }
    return true;
}

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const
{
    FString Result(*this);
    Result.ReplaceInline(From, To, SearchCase);
    return Result;
}

int32 FString::ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase)
{
    if (!From || !*From || Data.empty())
    {
        return 0;
    }
    const SIZE_T FromLen = SIZE_T(FCString::Strlen(From));
    // A null To acts as empty text, which deletes each match.
    const std::u16string_view ToView = To ? std::u16string_view(To) : std::u16string_view();
    // The result is built apart from Data, so inserted text is not searched again and To may point
    // into this string. Matches do not overlap: replacing "aa" with "b" in "aaa" gives "ba" and a
    // count of 1.
    std::u16string Out;
    int32 Count = 0;
    SIZE_T I = 0;
    while (I < Data.size())
    {
        if (MatchesAt(Data, I, From, FromLen, SearchCase))
        {
            Out += ToView;
            I += FromLen;
            ++Count;
        }
        else
        {
            Out.push_back(Data[I++]);
        }
    }
    if (Count > 0)
    {
        Data = std::move(Out);
    }
    return Count;
}

void FString::ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase)
{
    for (TCHAR& C : Data)
    {
        if (C == From || (SearchCase == ESearchCase::IgnoreCase && FChar::ToLower(C) == FChar::ToLower(From)))
        {
            C = To;
        }
    }
}

FString FString::ToUpper() const&
{
    FString R(*this);
    R.ToUpperInline();
    return R;
}
// On a temporary, the change is made in place and the buffer moved out, which saves the copy made
// by the const& version. The rvalue trims below do the same.
FString FString::ToUpper() &&
{
    ToUpperInline();
    return std::move(*this);
}
FString FString::ToLower() const&
{
    FString R(*this);
    R.ToLowerInline();
    return R;
}
FString FString::ToLower() &&
{
    ToLowerInline();
    return std::move(*this);
}
void FString::ToUpperInline()
{
    for (TCHAR& C : Data)
    {
        C = FChar::ToUpper(C);
    }
}
void FString::ToLowerInline()
{
    for (TCHAR& C : Data)
    {
        C = FChar::ToLower(C);
    }
}

void FString::TrimStartInline()
{
    SIZE_T N = 0;
    while (N < Data.size() && FChar::IsWhitespace(Data[N]))
    {
        ++N;
    }
    Data.erase(0, N);
}
void FString::TrimEndInline()
{
    // Text made up of blanks alone brings N down to 0 and leaves an empty string.
    SIZE_T N = Data.size();
    while (N > 0 && FChar::IsWhitespace(Data[N - 1]))
    {
        --N;
    }
    Data.resize(N);
}
void FString::TrimStartAndEndInline()
{
    // With the end trimmed first, the erase at the front has fewer characters to shift.
    TrimEndInline();
    TrimStartInline();
}
FString FString::TrimStart() const&
{
    FString R(*this);
    R.TrimStartInline();
    return R;
}
FString FString::TrimEnd() const&
{
    FString R(*this);
    R.TrimEndInline();
    return R;
}
FString FString::TrimStartAndEnd() const&
{
    FString R(*this);
    R.TrimStartAndEndInline();
    return R;
}
FString FString::TrimStart() &&
{
    TrimStartInline();
    return std::move(*this);
}
FString FString::TrimEnd() &&
{
    TrimEndInline();
    return std::move(*this);
}
FString FString::TrimStartAndEnd() &&
{
    TrimStartAndEndInline();
    return std::move(*this);
}

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
    FString R(*this);
    R.TrimQuotesInline(bQuotesRemoved);
    return R;
}

// Takes at most one quote from each end, and the two ends are independent, so an unpaired quote is
// removed too. The flag is true if either end lost one.
void FString::TrimQuotesInline(bool* bQuotesRemoved)
{
    bool bRemoved = false;
    if (!Data.empty() && Data.back() == u'"')
    {
        Data.pop_back();
        bRemoved = true;
    }
    // Emptiness is tested again because a string consisting of one quote was emptied by the step
    // above.
    if (!Data.empty() && Data.front() == u'"')
    {
        Data.erase(0, 1);
        bRemoved = true;
    }
    if (bQuotesRemoved)
    {
        *bQuotesRemoved = bRemoved;
    }
}

FString FString::LeftPad(int32 ChCount) const
{
    // ChCount is the total width, not the number of blanks: padding "ab" to 5 adds 3. Longer
    // strings come back whole, never cut.
    const int32 Pad = ChCount - Len();
    return Pad > 0 ? ChrN(Pad, u' ') + *this : *this;
}

FString FString::RightPad(int32 ChCount) const
{
    const int32 Pad = ChCount - Len();
    return Pad > 0 ? *this + ChrN(Pad, u' ') : *this;
}

FString FString::Reverse() const
{
    FString R(*this);
    R.ReverseString();
    return R;
}

void FString::ReverseString()
{
    std::reverse(Data.begin(), Data.end());
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delim, bool bCullEmpty) const
{
    const TCHAR* Delims[] = {Delim};
    return ParseIntoArray(OutArray, Delims, 1, bCullEmpty);
}

// Cuts the string at each delimiter and returns the number of pieces. "a,,b" with "," gives "a",
// "" and "b", or just "a" and "b" when bCullEmpty is set. Earlier contents of OutArray are
// dropped.
int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* DelimArray, int32 NumDelims, bool bCullEmpty) const
{
    OutArray.Reset();
    SIZE_T PieceStart = 0;
    SIZE_T I = 0;
    auto AddPiece = [&](SIZE_T End)
    {
        if (!bCullEmpty || End > PieceStart)
        {
            OutArray.Add(FString(std::u16string_view(Data).substr(PieceStart, End - PieceStart)));
        }
    };
    while (I < Data.size())
    {
        SIZE_T MatchLen = 0;
        for (int32 D = 0; D < NumDelims; ++D)
        {
            const TCHAR* Delim = DelimArray[D];
            const SIZE_T DelimLen = SIZE_T(FCString::Strlen(Delim));
            // Delimiters are tried in array order and the first match wins, so a longer one must
            // come before any delimiter it begins with. Empty ones are skipped, as a match of
            // length 0 would never advance.
            if (DelimLen > 0 && MatchesAt(Data, I, Delim, DelimLen, ESearchCase::CaseSensitive))
            {
                MatchLen = DelimLen;
                break;
            }
        }
        if (MatchLen > 0)
        {
            AddPiece(I);
            I += MatchLen;
            PieceStart = I;
        }
        else
        {
            ++I;
        }
    }
    // The tail after the last delimiter is a piece as well. Without culling, "a," therefore ends
    // in an empty piece and an empty string yields one empty piece.
    AddPiece(Data.size());
    return OutArray.Num();
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelim, bool bCullEmpty) const
{
    // A missing ExtraDelim is passed as empty text, which the splitter ignores, so the count can
    // stay at 5.
    const TCHAR* Delims[] = {u" ", u"\t", u"\r", u"\n", ExtraDelim ? ExtraDelim : u""};
    return ParseIntoArray(OutArray, Delims, 5, bCullEmpty);
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
    // The two-character ending has to come first; otherwise a Windows line break would count as
    // two breaks and leave an empty line between them.
    const TCHAR* Delims[] = {u"\r\n", u"\r", u"\n"};
    return ParseIntoArray(OutArray, Delims, 3, bCullEmpty);
}

FString FString::FromInt(int32 Num)
{
    return Printf(u"%d", Num);
}

FString FString::SanitizeFloat(double InFloat, int32 InMinFractionalDigits)
{
    // Large enough for any double: the greatest has 309 digits before the point, to which "%f"
    // adds a sign, the point and six decimals.
    char Buffer[400];
    std::snprintf(Buffer, sizeof(Buffer), "%f", InFloat);
    std::string S(Buffer);
    const SIZE_T Dot = S.find('.');
    // Infinity and NaN print without a point and are returned as they are.
    if (Dot == std::string::npos)
    {
        return FString(S.c_str());
    }
    SIZE_T End = S.size();
    // Drops trailing zeros but stops at the point, so "1.500000" becomes "1.5" and "3.000000"
    // becomes "3.".
    while (End > Dot + 1 && S[End - 1] == '0')
    {
        --End;
    }
    S.resize(End);
    const int32 MinDigits = InMinFractionalDigits < 0 ? 0 : InMinFractionalDigits;
    // Puts zeros back up to the requested minimum: 3 with a minimum of 2 becomes "3.00".
    while (int32(S.size() - Dot - 1) < MinDigits)
    {
        S.push_back('0');
    }
    // No decimals are left and none were asked for, so the bare point goes too and "3." becomes
    // "3".
    if (S.size() == Dot + 1)
    {
        S.pop_back();
    }
    return FString(S.c_str());
}

FString FString::ChrN(int32 NumCharacters, TCHAR Ch)
{
    FString R;
    // Zero and negative counts give an empty string; the test also keeps a negative count from
    // turning into a huge unsigned size.
    if (NumCharacters > 0)
    {
        R.Data.assign(SIZE_T(NumCharacters), Ch);
    }
    return R;
}

FString& FString::operator/=(const TCHAR* Str)
{
    if (!Str || !*Str)
    {
        return *this;
    }
    // Joins with exactly one slash at the seam: "a" and "b", "a/" and "b", or "a/" and "/b" all
    // give "a/b". When the left side is empty, Str is added unchanged and keeps a leading slash.
    if (!Data.empty())
    {
        const bool bLeftSlash = Data.back() == u'/';
        const bool bRightSlash = Str[0] == u'/';
        if (bLeftSlash && bRightSlash)
        {
            ++Str;
        }
        else if (!bLeftSlash && !bRightSlash)
        {
            Data.push_back(u'/');
        }
    }
    Data += Str;
    return *this;
}

uint32 GetTypeHash(const FString& Str)
{
    uint32 Hash = 2166136261u;
    for (TCHAR C : Str)
    {
        // Lowered before hashing, so "Abc" and "abc" hash alike. Any container that compares these
        // keys without regard to case depends on this.
        const uint32 L = uint32(FChar::ToLower(C));
        // Each TCHAR is mixed in as two bytes, low byte first; the multiplication wraps in 32 bits
        // by design of unsigned arithmetic.
        Hash = (Hash ^ (L & 0xFF)) * 16777619u;
        Hash = (Hash ^ (L >> 8)) * 16777619u;
    }
    return Hash;
}

std::ostream& operator<<(std::ostream& Out, const FString& Str)
{
    return Out << ZE::ToUtf8(Str);
}

namespace
{
bool IsBlankRest(const TCHAR* P)
{
    while (*P && FChar::IsWhitespace(*P))
    {
        ++P;
    }
    return *P == 0;
}

const TCHAR* SkipBlanks(const TCHAR* P)
{
    while (*P && FChar::IsWhitespace(*P))
    {
        ++P;
    }
    return P;
}
} // namespace

bool LexTryParseString(int64& OutValue, const TCHAR* Str)
{
    if (!Str)
    {
        return false;
    }
    // Blanks are skipped up front so that Start marks the first character of the number, which the
    // End == Start test below needs.
    const TCHAR* Start = SkipBlanks(Str);
    TCHAR* End = nullptr;
    const int64 V = FCString::Strtoi64(Start, &End, 10);
    // Fails if no digits were read or if anything but blanks follows them: "12 " passes, "12x"
    // does not.
    if (End == Start || !IsBlankRest(End))
    {
        return false;
    }
    OutValue = V;
    return true;
}

bool LexTryParseString(uint64& OutValue, const TCHAR* Str)
{
    if (!Str)
    {
        return false;
    }
    const TCHAR* Start = SkipBlanks(Str);
    // C's own unsigned conversions accept a minus sign and wrap the value, so negative text is
    // refused before converting.
    if (*Start == u'-')
    {
        return false;
    }
    TCHAR* End = nullptr;
    const uint64 V = FCString::Strtoui64(Start, &End, 10);
    if (End == Start || !IsBlankRest(End))
    {
        return false;
    }
    OutValue = V;
    return true;
}

bool LexTryParseString(double& OutValue, const TCHAR* Str)
{
    if (!Str)
    {
        return false;
    }
    double V = 0.0;
    const int32 Used = FCString::ParseDouble(Str, V);
    // Used is the number of TCHARs read; the rest of the text must be blank, so "1.5 " passes and
    // "1.5x" fails.
    if (Used == 0 || !IsBlankRest(Str + Used))
    {
        return false;
    }
    OutValue = V;
    return true;
}

bool LexTryParseString(bool& OutValue, const TCHAR* Str)
{
    if (!Str)
    {
        return false;
    }
    // The whole trimmed text must equal one of the words, in any letter case. Other numbers such
    // as "2" are refused, and OutValue then stays as it was.
    const FString Trimmed = FString(Str).TrimStartAndEnd();
    static constexpr const char* TrueWords[] = {"true", "yes", "on", "1"};
    static constexpr const char* FalseWords[] = {"false", "no", "off", "0"};
    for (const char* W : TrueWords)
    {
        if (FCString::EqualsAsciiIgnoreCase(*Trimmed, W))
        {
            OutValue = true;
            return true;
        }
    }
    for (const char* W : FalseWords)
    {
        if (FCString::EqualsAsciiIgnoreCase(*Trimmed, W))
        {
            OutValue = false;
            return true;
        }
    }
    return false;
}

// The printf-style formatter. Numbers go through the C library so their layout is
// exactly C's; strings and characters are padded here, in TCHARs.
namespace ZE
{
namespace
{
// Rebuilds a C format from its parts and lets snprintf do the layout: Spec "05", Length "ll" and
// Conv 'd' make "%05lld", which turns 42 into "00042". Value is passed as a variable argument, so
// its type must agree exactly with Length and Conv.
std::string FormatNumber(const std::string& Spec, const char* Length, char Conv, auto Value)
{
    const std::string Fmt = "%" + Spec + Length + Conv;
    // The first call only measures. The buffer then gets one extra char for the terminator, which
    // the final resize removes.
    const int N = std::snprintf(nullptr, 0, Fmt.c_str(), Value);
    // Covers both an error and a legitimately empty result, such as 0 printed with "%.0d".
    if (N <= 0)
    {
        return std::string();
    }
    std::string Out(SIZE_T(N) + 1, '\0');
    std::snprintf(Out.data(), Out.size(), Fmt.c_str(), Value);
    Out.resize(SIZE_T(N));
    return Out;
}

void AppendPadded(FString& Out, std::u16string_view Text, int32 Width, bool bLeftAlign)
{
    // Text longer than Width is never cut, and a Width of -1, meaning none was given, leaves Pad
    // negative and adds nothing.
    const int32 Pad = Width - int32(Text.size());
    if (Pad > 0 && !bLeftAlign)
    {
        Out += FString::ChrN(Pad, u' ');
    }
    Out.Append(Text.data(), int32(Text.size()));
    if (Pad > 0 && bLeftAlign)
    {
        Out += FString::ChrN(Pad, u' ');
    }
}

// Reads any argument as an integer. Doubles lose their fraction, unsigned values keep their 64
// bits, and strings fall to the default and give 0, which is why the number cases reject them
// beforehand.
int64 AsSigned(const FPrintfArg& A)
{
    switch (A.Kind)
    {
    case FPrintfArg::EKind::Signed:
        return A.Signed;
    case FPrintfArg::EKind::Unsigned:
        return int64(A.Unsigned);
    case FPrintfArg::EKind::Double:
        return int64(A.Double);
    case FPrintfArg::EKind::Pointer:
        return int64(reinterpret_cast<UPTRINT>(A.Pointer));
    default:
        return 0;
    }
}
} // namespace

FString FormatPrintf(const TCHAR* Fmt, const FPrintfArg* Args, int32 NumArgs)
{
    FString Out;
    if (!Fmt)
    {
        return Out;
    }
    int32 ArgIndex = 0;
    // Returns null once the arguments run out, so a format with too many specifications never
    // reads past Args.
    auto NextArg = [&]() -> const FPrintfArg* { return ArgIndex < NumArgs ? &Args[ArgIndex++] : nullptr; };

    const TCHAR* P = Fmt;
    while (*P)
    {
        if (*P != u'%')
        {
            const TCHAR* Run = P;
            while (*P && *P != u'%')
            {
                ++P;
            }
            Out.Append(Run, int32(P - Run));
            continue;
        }
        // Remembered so that the specification can be copied to the output word for word if it
        // cannot be carried out.
        const TCHAR* SpecStart = P++;
        if (*P == u'%')
        {
            Out.AppendChar(u'%');
            ++P;
            continue;
        }

        std::string Flags;
        while (*P == u'-' || *P == u'+' || *P == u' ' || *P == u'#' || *P == u'0')
        {
            // A leading 0 is consumed here as a flag, so "%05d" yields the flag 0 and width 5.
            Flags.push_back(char(*P++));
        }
        bool bMissing = false;
        int32 Width = -1;
        if (*P == u'*')
        {
            ++P;
            const FPrintfArg* A = NextArg();
            bMissing |= !A;
            Width = A ? int32(AsSigned(*A)) : -1;
            // As in C, a negative '*' width means left alignment with the absolute width: -8 acts
            // like "-8" written in the format.
            if (Width < 0 && A)
            {
                Flags.push_back('-');
                Width = -Width;
            }
        }
        else
        {
            while (FChar::IsDigit(*P))
            {
                // Width starts at -1 for "not given", so the first digit replaces it and later
                // ones shift it: "12" goes -1, 1, 12.
                Width = (Width < 0 ? 0 : Width * 10) + (*P++ - u'0');
            }
        }
        // -1 stands for no precision, while a lone '.' means 0. A negative '*' precision fails the
        // >= 0 tests further down and so counts as not given, as in C.
        int32 Precision = -1;
        if (*P == u'.')
        {
            ++P;
            Precision = 0;
            if (*P == u'*')
            {
                ++P;
                const FPrintfArg* A = NextArg();
                bMissing |= !A;
                Precision = A ? int32(AsSigned(*A)) : 0;
            }
            else
            {
                while (FChar::IsDigit(*P))
                {
                    Precision = Precision * 10 + (*P++ - u'0');
                }
            }
        }
        int32 LongCount = 0;
        int32 ShortCount = 0;
        // Length modifiers are counted and dropped, not passed on: integers are always widened and
        // printed with "ll". The counts matter only to the masking in the unsigned cases.
        while (*P == u'l' || *P == u'h' || *P == u'L' || *P == u'q' || *P == u'j' || *P == u'z' || *P == u't')
        {
            LongCount += (*P == u'l' || *P == u'L' || *P == u'q' || *P == u'j' || *P == u'z' || *P == u't');
            ShortCount += (*P == u'h');
            ++P;
        }
        const TCHAR Conv = *P;
        // The format ended inside a specification. What there is of it is written out and the loop
        // ends, so "100%" prints as "100%".
        if (!Conv)
        {
            Out.Append(SpecStart, int32(P - SpecStart));
            break;
        }
        ++P;

        const bool bLeftAlign = Flags.find('-') != std::string::npos;
        std::string Spec = Flags;
        if (Width >= 0)
        {
            Spec += std::to_string(Width);
        }
        if (Precision >= 0)
        {
            Spec += "." + std::to_string(Precision);
        }

        auto WriteLiteralSpec = [&]() { Out.Append(SpecStart, int32(P - SpecStart)); };
        const FPrintfArg* A = nullptr;
        // This list has to match the cases of the switch below. A letter missing here is echoed
        // without using up an argument, "%n" among them; a letter listed here but not handled
        // there would use one up for nothing.
        if (Conv == u'd' || Conv == u'i' || Conv == u'u' || Conv == u'x' || Conv == u'X' || Conv == u'o' || Conv == u'c' || Conv == u's' ||
            Conv == u'S' || Conv == u'p' || Conv == u'f' || Conv == u'F' || Conv == u'e' || Conv == u'E' || Conv == u'g' || Conv == u'G' ||
            Conv == u'a' || Conv == u'A')
        {
            A = NextArg();
        }
        else
        {
            WriteLiteralSpec();
            continue;
        }
        // With a single argument 7, "%d %d" prints "7 %d".
        if (!A || bMissing)
        {
            WriteLiteralSpec();
            continue;
        }

        switch (Conv)
        {
        case u'd':
        case u'i':
        {
            // A string cannot be shown as a number, so the specification is echoed. Its argument
            // has been consumed all the same, which keeps the later ones lined up.
            if (A->Kind == FPrintfArg::EKind::WideString || A->Kind == FPrintfArg::EKind::NarrowString)
            {
                WriteLiteralSpec();
                break;
            }
            Out += FString(FormatNumber(Spec, "ll", 'd', (long long)AsSigned(*A)).c_str());
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o':
        {
            if (A->Kind == FPrintfArg::EKind::WideString || A->Kind == FPrintfArg::EKind::NarrowString)
            {
                WriteLiteralSpec();
                break;
            }
            uint64 V = uint64(AsSigned(*A));
            // A negative int without "ll" prints as its 32-bit pattern, as in C.
            if (A->Kind == FPrintfArg::EKind::Signed && LongCount < 2 && A->Size <= 4)
            {
                V &= 0xFFFFFFFFull;
            }
            // One h keeps 16 bits and two keep 8, so -1 prints as ffff with "%hx" and as ff with
            // "%hhx".
            if (ShortCount == 1)
            {
                V &= 0xFFFFull;
            }
            else if (ShortCount >= 2)
            {
                V &= 0xFFull;
            }
            Out += FString(FormatNumber(Spec, "ll", char(Conv), (unsigned long long)V).c_str());
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
        {
            if (A->Kind == FPrintfArg::EKind::WideString || A->Kind == FPrintfArg::EKind::NarrowString)
            {
                WriteLiteralSpec();
                break;
            }
            // Unsigned values are converted directly, because going through AsSigned would make
            // those above the int64 maximum negative.
            const double V = A->Kind == FPrintfArg::EKind::Double     ? A->Double
                             : A->Kind == FPrintfArg::EKind::Unsigned ? double(A->Unsigned)
                                                                      : double(AsSigned(*A));
            Out += FString(FormatNumber(Spec, "", char(Conv), V).c_str());
            break;
        }
        case u'c':
        {
            const TCHAR Ch = TCHAR(AsSigned(*A));
            AppendPadded(Out, std::u16string_view(&Ch, 1), Width, bLeftAlign);
            break;
        }
        case u's':
        case u'S':
        {
            // Text is only a view, so converted text is kept in Converted, which must outlive the
            // AppendPadded call below. That is why it is declared outside the inner switch.
            std::u16string Converted;
            std::u16string_view Text;
            switch (A->Kind)
            {
            case FPrintfArg::EKind::WideString:
                Text = A->Wide ? std::u16string_view(A->Wide) : std::u16string_view(u"(null)");
                break;
            case FPrintfArg::EKind::NarrowString:
                Converted = A->Narrow ? Utf8ToUtf16(A->Narrow) : std::u16string(u"(null)");
                Text = Converted;
                break;
            case FPrintfArg::EKind::Pointer:
                // A raw pointer carries no character type, so it is never read as text; only a
                // placeholder is printed.
                Text = A->Pointer ? std::u16string_view(u"(invalid)") : std::u16string_view(u"(null)");
                break;
            case FPrintfArg::EKind::Double:
                Converted = FString::SanitizeFloat(A->Double).ZE_Std();
                Text = Converted;
                break;
            default:
                Converted = LexToString(AsSigned(*A)).ZE_Std();
                Text = Converted;
                break;
            }
            // Precision caps the text in TCHARs and is applied before padding: "%5.3s" with
            // "abcdef" prints two blanks and "abc".
            if (Precision >= 0 && SIZE_T(Precision) < Text.size())
            {
                Text = Text.substr(0, SIZE_T(Precision));
            }
            AppendPadded(Out, Text, Width, bLeftAlign);
            break;
        }
        case u'p':
        {
            // Integers are accepted too and printed as an address; the exact look of "%p" is up to
            // the C library.
            const void* Ptr = A->Kind == FPrintfArg::EKind::Pointer ? A->Pointer : reinterpret_cast<const void*>(UPTRINT(AsSigned(*A)));
            Out += FString(FormatNumber(Spec, "", 'p', Ptr).c_str());
            break;
        }
        default:
            WriteLiteralSpec();
            break;
        }
    }
    return Out;
}
} // namespace ZE
