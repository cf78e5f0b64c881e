// Character classification and C-string helpers over TCHAR (and char), used by
// FString, the parsers and every caller that walks raw text. Case folding is ASCII only.
#pragma once

#include "Core/CoreTypes.h"

#include <charconv>
#include <cmath>

// Classifies single characters and works on zero-terminated strings, for both wide and 8-bit text.
// The first template holds stateless constexpr tests, and the second builds on them to compare,
// search, copy and read numbers. The integer readers go through ParseUnsigned, which skips white
// space and splits the sign from the magnitude; its callers then fit the result to 64 or 32 bits.
// Floating-point text takes its own path through ParseDouble and std::from_chars. Nothing is
// allocated, so returned pointers lead into the caller's own buffers.
template <typename CharType> struct TChar
{
    static constexpr bool IsUpper(CharType C) { return C >= 'A' && C <= 'Z'; }
    static constexpr bool IsLower(CharType C) { return C >= 'a' && C <= 'z'; }
    static constexpr CharType ToUpper(CharType C) { return IsLower(C) ? CharType(C - ('a' - 'A')) : C; }
    static constexpr CharType ToLower(CharType C) { return IsUpper(C) ? CharType(C + ('a' - 'A')) : C; }

    // Letters of Latin-1 and Latin Extended-A count too, so French words stay whole.
    static constexpr bool IsAlpha(CharType C)
    {
        // Going through the unsigned type first keeps a negative 8-bit char from widening to a
        // huge value: byte 0xE9 stays 0xE9 instead of becoming 0xFFFFFFE9.
        const uint32 U = uint32(std::make_unsigned_t<CharType>(C));
        // Setting bit 0x20 folds A-Z onto a-z, so one range test serves both cases. 'Q' (0x51)
        // becomes 0x71, while '@' (0x40) and '[' (0x5B) become 0x60 and 0x7B, just outside the
        // range.
        if ((U | 0x20) >= 'a' && (U | 0x20) <= 'z')
        {
            return true;
        }
        if constexpr (sizeof(CharType) > 1)
        {
            // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the Latin-1
            // letters. 0xAA, 0xB5 and 0xBA are the ordinal marks and the micro sign, which lie
            // below the range.
            return (U >= 0xC0 && U <= 0x17F && U != 0xD7 && U != 0xF7) || U == 0xAA || U == 0xB5 || U == 0xBA;
        }
        return false;
    }
    static constexpr bool IsDigit(CharType C) { return C >= '0' && C <= '9'; }
    static constexpr bool IsAlnum(CharType C) { return IsAlpha(C) || IsDigit(C); }
    static constexpr bool IsHexDigit(CharType C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
    static constexpr bool IsOctDigit(CharType C) { return C >= '0' && C <= '7'; }
    static constexpr bool IsUnderscore(CharType C) { return C == '_'; }
    // Digits pass at any position, so a caller that forbids a leading digit must test the first
    // character itself.
    static constexpr bool IsIdentifier(CharType C) { return IsAlnum(C) || IsUnderscore(C); }
    static constexpr bool IsPunct(CharType C)
    {
        return (C >= '!' && C <= '/') || (C >= ':' && C <= '@') || (C >= '[' && C <= '`') || (C >= '{' && C <= '~');
    }
    static constexpr bool IsControl(CharType C) { return uint32(std::make_unsigned_t<CharType>(C)) < 0x20 || C == 0x7F; }
    static constexpr bool IsPrint(CharType C) { return !IsControl(C); }

    // No-break spaces are not white space: they hold French punctuation to its word.
    static constexpr bool IsWhitespace(CharType C)
    {
        if (C == ' ' || (C >= '\t' && C <= '\r'))
        {
            return true;
        }
        if constexpr (sizeof(CharType) > 1)
        {
            const uint32 U = uint32(C);
            // The run from 0x2000 to 0x200A is split to leave out 0x2007, the figure space, which
            // does not break; 0xA0 and 0x202F are absent for the same reason.
            return U == 0x85 || U == 0x1680 || (U >= 0x2000 && U <= 0x2006) || (U >= 0x2008 && U <= 0x200A) || U == 0x2028 || U == 0x2029 ||
                   U == 0x205F || U == 0x3000;
        }
        return false;
    }
    static constexpr bool IsLinebreak(CharType C)
    {
        // Takes in vertical tab and form feed as well as \n and \r. Each half of a \r\n pair
        // passes, so a line counter has to treat the pair as one.
        if (C >= '\n' && C <= '\r')
        {
            return true;
        }
        if constexpr (sizeof(CharType) > 1)
        {
            return uint32(C) == 0x85 || uint32(C) == 0x2028 || uint32(C) == 0x2029;
        }
        return false;
    }
    // Expects a character that passed IsDigit; nothing is checked, and 'a' would give 49.
    static constexpr int32 ConvertCharDigitToInt(CharType C) { return int32(C) - '0'; }
};

using FChar = TChar<TCHAR>;
using FCharAnsi = TChar<ANSICHAR>;

template <typename CharType> struct TCString
{
    using FCharT = TChar<CharType>;

    static int32 Strlen(const CharType* S)
    {
        if (!S)
        {
            return 0;
        }
        const CharType* P = S;
        while (*P)
        {
            ++P;
        }
        return int32(P - S);
    }

    // Returns the difference of the first unequal characters, so callers should rely on its sign
    // and not its size. For "ab" against "abc" it is 0 - 'c', which is -99.
    static int32 Strcmp(const CharType* A, const CharType* B)
    {
        for (;; ++A, ++B)
        {
            if (*A != *B)
            {
                return int32(uint32(*A)) - int32(uint32(*B));
            }
            if (!*A)
            {
                return 0;
            }
        }
    }

    static int32 Strncmp(const CharType* A, const CharType* B, SIZE_T Count)
    {
        for (; Count > 0; --Count, ++A, ++B)
        {
            if (*A != *B)
            {
                return int32(uint32(*A)) - int32(uint32(*B));
            }
            if (!*A)
            {
                return 0;
            }
        }
        return 0;
    }

    // Folding to lower case also decides how symbols between the two alphabets sort: '_' (95)
    // comes before 'A' here, since 'A' counts as 97, but after it in Strcmp.
    static int32 Stricmp(const CharType* A, const CharType* B)
    {
        for (;; ++A, ++B)
        {
            const CharType CA = FCharT::ToLower(*A);
            const CharType CB = FCharT::ToLower(*B);
            if (CA != CB)
            {
                return int32(uint32(CA)) - int32(uint32(CB));
            }
            if (!CA)
            {
                return 0;
            }
        }
    }

    static int32 Strnicmp(const CharType* A, const CharType* B, SIZE_T Count)
    {
        for (; Count > 0; --Count, ++A, ++B)
        {
            const CharType CA = FCharT::ToLower(*A);
            const CharType CB = FCharT::ToLower(*B);
            if (CA != CB)
            {
                return int32(uint32(CA)) - int32(uint32(CB));
            }
            if (!CA)
            {
                return 0;
            }
        }
        return 0;
    }

    static const CharType* Strstr(const CharType* Str, const CharType* Find) { return FindImpl(Str, Find, false); }
    static CharType* Strstr(CharType* Str, const CharType* Find) { return const_cast<CharType*>(FindImpl(Str, Find, false)); }
    static const CharType* Stristr(const CharType* Str, const CharType* Find) { return FindImpl(Str, Find, true); }
    static CharType* Stristr(CharType* Str, const CharType* Find) { return const_cast<CharType*>(FindImpl(Str, Find, true)); }

    static const CharType* Strchr(const CharType* Str, CharType C)
    {
        for (;; ++Str)
        {
            // Tested before the terminator, so searching for 0 returns the end of the string
            // instead of null. Strrchr keeps the same order.
            if (*Str == C)
            {
                return Str;
            }
            if (!*Str)
            {
                return nullptr;
            }
        }
    }

    static const CharType* Strrchr(const CharType* Str, CharType C)
    {
        const CharType* Last = nullptr;
        for (;; ++Str)
        {
            if (*Str == C)
            {
                Last = Str;
            }
            if (!*Str)
            {
                return Last;
            }
        }
    }

    // Copies through the terminator, so Dest needs Strlen(Src) + 1 characters and must not overlap
    // Src.
    static CharType* Strcpy(CharType* Dest, const CharType* Src)
    {
        CharType* D = Dest;
        while ((*D++ = *Src++))
        {
        }
        return Dest;
    }

    // Always terminates inside MaxLen, unlike C's strncpy.
    static CharType* Strncpy(CharType* Dest, const CharType* Src, int32 MaxLen)
    {
        if (MaxLen <= 0)
        {
            return Dest;
        }
        int32 I = 0;
        // One place is held back for the terminator: MaxLen 4 with "abcdef" stores "abc" and a 0.
        for (; I < MaxLen - 1 && Src[I]; ++I)
        {
            Dest[I] = Src[I];
        }
        Dest[I] = 0;
        return Dest;
    }

    // Base 0 reads a 0x or 0 prefix as C does; End points past the last digit used
    // (at Start when no digit was read). Out-of-range values saturate.
    static int64 Strtoi64(const CharType* Start, CharType** End, int32 Base)
    {
        uint64 Magnitude = 0;
        bool bNegative = false;
        const CharType* Stop = ParseUnsigned(Start, Base, Magnitude, bNegative);
        if (End)
        {
            *End = const_cast<CharType*>(Stop);
        }
        if (bNegative)
        {
            // MIN_int64 has a magnitude one above MAX_int64, so that exact value takes the
            // clamping branch and still comes out right. Testing first also avoids negating a
            // value that int64 cannot hold.
            return Magnitude > uint64(MAX_int64) ? MIN_int64 : -int64(Magnitude);
        }
        return Magnitude > uint64(MAX_int64) ? MAX_int64 : int64(Magnitude);
    }

    static uint64 Strtoui64(const CharType* Start, CharType** End, int32 Base)
    {
        uint64 Magnitude = 0;
        bool bNegative = false;
        const CharType* Stop = ParseUnsigned(Start, Base, Magnitude, bNegative);
        if (End)
        {
            *End = const_cast<CharType*>(Stop);
        }
        return bNegative ? uint64(0) - Magnitude : Magnitude;
    }

    // Parses at 64 bits and clamps afterwards, so "3000000000" gives MAX_int32 and End still
    // passes the last digit.
    static int32 Strtoi(const CharType* Start, CharType** End, int32 Base) { return ClampToInt32(Strtoi64(Start, End, Base)); }

    // Text that is not a number reads as 0, as C's atoi.
    static int32 Atoi(const CharType* S) { return S ? ClampToInt32(Strtoi64(S, nullptr, 10)) : 0; }
    static int64 Atoi64(const CharType* S) { return S ? Strtoi64(S, nullptr, 10) : 0; }
    static float Atof(const CharType* S) { return float(Atod(S)); }
    static double Atod(const CharType* S)
    {
        double Value = 0.0;
        ParseDouble(S, Value);
        return Value;
    }

    // Reads a leading floating-point number; returns the characters used (0: none).
    static int32 ParseDouble(const CharType* S, double& OutValue)
    {
        OutValue = 0.0;
        if (!S)
        {
            return 0;
        }
        const CharType* P = S;
        while (FCharT::IsWhitespace(*P))
        {
            ++P;
        }
        char Buffer[128];
        int32 N = 0;
        const CharType* Begin = P;
        // std::from_chars does not accept a leading plus, so it is stepped over here, and Begin
        // moves along to keep the returned count right.
        if (*P == '+')
        {
            ++P;
            ++Begin;
        }
        // Gathers up to 127 plausible ASCII characters as char, because std::from_chars has no
        // wide form; that call then decides where the number really ends. Letters are let in for
        // exponents, which also admits "inf" and "nan".
        while (N < int32(sizeof(Buffer)) - 1 && *P && uint32(*P) < 128 && (FCharT::IsAlnum(*P) || *P == '.' || *P == '+' || *P == '-'))
        {
            Buffer[N++] = char(*P++);
        }
        if (N == 0)
        {
            return 0;
        }
        double Value = 0.0;
        const std::from_chars_result R = std::from_chars(Buffer, Buffer + N, Value, std::chars_format::general);
        if (R.ec == std::errc::result_out_of_range)
        {
            Value = (Buffer[0] == '-') ? -HUGE_VAL : HUGE_VAL;
        }
        else if (R.ec != std::errc())
        {
            return 0;
        }
        OutValue = Value;
        // Begin - S covers the white space and the plus, R.ptr - Buffer the number itself. For "
        // +3.5m" that is 3 + 3 = 6, which leaves the caller at 'm'.
        return int32(Begin - S) + int32(R.ptr - Buffer);
    }

    // An optional sign, digits and at most one '.', nothing else; at least one digit.
    static bool IsNumeric(const CharType* S)
    {
        if (!S)
        {
            return false;
        }
        if (*S == '-' || *S == '+')
        {
            ++S;
        }
        bool bDot = false;
        bool bDigit = false;
        for (; *S; ++S)
        {
            if (*S == '.')
            {
                if (bDot)
                {
                    return false;
                }
                bDot = true;
            }
            else if (FCharT::IsDigit(*S))
            {
                bDigit = true;
            }
            else
            {
                return false;
            }
        }
        // "5." and ".5" pass, while "-" and "." fail for want of a digit.
        return bDigit;
    }

    static bool ToBool(const CharType* S)
    {
        if (!S)
        {
            return false;
        }
        static constexpr const char* TrueWords[] = {"true", "yes", "on"};
        static constexpr const char* FalseWords[] = {"false", "no", "off"};
        for (const char* W : TrueWords)
        {
            if (EqualsAsciiIgnoreCase(S, W))
            {
                return true;
            }
        }
        for (const char* W : FalseWords)
        {
            if (EqualsAsciiIgnoreCase(S, W))
            {
                return false;
            }
        }
        return Atoi(S) != 0;
    }

    static bool EqualsAsciiIgnoreCase(const CharType* S, const char* Ascii)
    {
        // S needs no length check: if it ends first, its 0 differs from the current letter of
        // Ascii and the loop returns.
        for (; *Ascii; ++S, ++Ascii)
        {
            if (FCharT::ToLower(*S) != CharType(TChar<char>::ToLower(*Ascii)))
            {
                return false;
            }
        }
        // S must end here too, so "only" is not taken for "on".
        return *S == 0;
    }

private:
    static int32 ClampToInt32(int64 V) { return V < MIN_int32 ? MIN_int32 : (V > MAX_int32 ? MAX_int32 : int32(V)); }

    static const CharType* FindImpl(const CharType* Str, const CharType* Find, bool bIgnoreCase)
    {
        if (!Str || !Find)
        {
            return nullptr;
        }
        if (!*Find)
        {
            return Str;
        }
        for (; *Str; ++Str)
        {
            const CharType* S = Str;
            const CharType* F = Find;
            // After a mismatch, matching starts afresh one character further on. For "aab" in
            // "aaab" the first try fails at its third character and the second succeeds.
            while (*S && *F && (bIgnoreCase ? FCharT::ToLower(*S) == FCharT::ToLower(*F) : *S == *F))
            {
                ++S;
                ++F;
            }
            if (!*F)
            {
                return Str;
            }
        }
        return nullptr;
    }

    static int32 DigitValue(CharType C)
    {
        if (FCharT::IsDigit(C))
        {
            return int32(C - '0');
        }
        if (C >= 'a' && C <= 'z')
        {
            return int32(C - 'a') + 10;
        }
        if (C >= 'A' && C <= 'Z')
        {
            return int32(C - 'A') + 10;
        }
        // Lies above the largest base, 36, so the digit loop stops on it; the terminator lands
        // here as well.
        return 99;
    }

    static const CharType* ParseUnsigned(const CharType* Start, int32 Base, uint64& OutMagnitude, bool& bOutNegative)
    {
        OutMagnitude = 0;
        bOutNegative = false;
        if (!Start)
        {
            return Start;
        }
        const CharType* P = Start;
        while (FCharT::IsWhitespace(*P))
        {
            ++P;
        }
        if (*P == '-' || *P == '+')
        {
            bOutNegative = (*P == '-');
            ++P;
        }
        // The prefix counts only when a hex digit follows. "0x1F" reads as 31, but "0xg" reads as
        // the single digit 0 and stops at the 'x'. The order of the tests keeps P[1] and P[2] from
        // being read past the terminator.
        if ((Base == 0 || Base == 16) && P[0] == '0' && (P[1] == 'x' || P[1] == 'X') && DigitValue(P[2]) < 16)
        {
            P += 2;
            Base = 16;
        }
        else if (Base == 0)
        {
            // The leading 0 is not skipped, so a lone "0" still has a digit to read; "010" gives
            // 8.
            Base = (P[0] == '0') ? 8 : 10;
        }
        if (Base < 2 || Base > 36)
        {
            return Start;
        }
        const CharType* DigitsStart = P;
        bool bOverflow = false;
        for (; DigitValue(*P) < Base; ++P)
        {
            const uint64 D = uint64(DigitValue(*P));
            // Checks the step before taking it, as the product could wrap. In base 10 with
            // 1844674407370955161 read so far, a 5 still fits and reaches MAX_uint64, while a 6
            // overflows.
            if (OutMagnitude > (MAX_uint64 - D) / uint64(Base))
            {
                // The loop goes on after an overflow so that the returned pointer passes the whole
                // number.
                bOverflow = true;
            }
            else
            {
                OutMagnitude = OutMagnitude * uint64(Base) + D;
            }
        }
        if (P == DigitsStart)
        {
            // Without digits, the white space and sign are given back too: "  -x" returns Start
            // and a positive 0.
            bOutNegative = false;
            return Start;
        }
        if (bOverflow)
        {
            OutMagnitude = MAX_uint64;
        }
        return P;
    }
};

using FCString = TCString<TCHAR>;
using FCStringAnsi = TCString<ANSICHAR>;
