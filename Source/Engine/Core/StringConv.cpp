/*
 * Converts text between UTF-16 and UTF-8 and tests bytes for strict UTF-8. Each converter walks
 * its input once, decodes one code point at a time and re-encodes it, putting U+FFFD where the
 * input is malformed and then carrying on. The checker applies the same limits on length, range
 * and surrogates, but gives up at the first bad sequence. The functions share no mutable state.
 */
#include "Core/StringConv.h"

namespace ZE
{
namespace
{
constexpr char32_t Replacement = 0xFFFD;

// Picks one to four bytes by the size of C. It checks nothing, so callers must pass a value up to
// 0x10FFFF that is not a surrogate. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& Out, char32_t C)
{
    if (C < 0x80)
    {
        Out.push_back(char(C));
    }
    else if (C < 0x800)
    {
        Out.push_back(char(0xC0 | (C >> 6)));
        Out.push_back(char(0x80 | (C & 0x3F)));
    }
    else if (C < 0x10000)
    {
        Out.push_back(char(0xE0 | (C >> 12)));
        Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
        Out.push_back(char(0x80 | (C & 0x3F)));
    }
    else
    {
        Out.push_back(char(0xF0 | (C >> 18)));
        Out.push_back(char(0x80 | ((C >> 12) & 0x3F)));
        Out.push_back(char(0x80 | ((C >> 6) & 0x3F)));
        Out.push_back(char(0x80 | (C & 0x3F)));
    }
}

void AppendUtf16(std::u16string& Out, char32_t C)
{
    if (C < 0x10000)
    {
        Out.push_back(char16_t(C));
    }
    else
    {
        // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, then D83D
        // DE00.
        C -= 0x10000;
        Out.push_back(char16_t(0xD800 | (C >> 10)));
        Out.push_back(char16_t(0xDC00 | (C & 0x3FF)));
    }
}
} // namespace

std::string Utf16ToUtf8(std::u16string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (SIZE_T I = 0; I < Text.size(); ++I)
    {
        const char32_t C = Text[I];
        // The bounds test must come before Text[I + 1] is read. A high surrogate in last place
        // therefore falls through to the replacement branch.
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF)
        {
            AppendUtf8(Out, 0x10000 + ((C - 0xD800) << 10) + (char32_t(Text[I + 1]) - 0xDC00));
            ++I;
        }
        else if (C >= 0xD800 && C <= 0xDFFF)
        {
            AppendUtf8(Out, Replacement);
        }
        else
        {
            AppendUtf8(Out, C);
        }
    }
    return Out;
}

std::u16string Utf8ToUtf16(std::string_view Text)
{
    std::u16string Out;
    // Enough for any input, since each UTF-16 unit written uses up at least one byte.
    Out.reserve(Text.size());
    const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
    const auto* End = P + Text.size();
    while (P < End)
    {
        const unsigned char Lead = *P;
        if (Lead < 0x80)
        {
            Out.push_back(char16_t(Lead));
            ++P;
            continue;
        }
        int32 Extra = 0;
        char32_t C = 0;
        // Smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
        // rejected as overlong.
        char32_t Min = 0;
        if ((Lead & 0xE0) == 0xC0)
        {
            Extra = 1;
            C = Lead & 0x1F;
            Min = 0x80;
        }
        else if ((Lead & 0xF0) == 0xE0)
        {
            Extra = 2;
            C = Lead & 0x0F;
            Min = 0x800;
        }
        else if ((Lead & 0xF8) == 0xF0)
        {
            Extra = 3;
            C = Lead & 0x07;
            Min = 0x10000;
        }
        else
        {
            Out.push_back(char16_t(Replacement));
            ++P;
            continue;
        }
        const unsigned char* Q = P + 1;
        int32 Read = 0;
        // Stops at the end or at the first byte that is not a continuation, leaving Q on the first
        // unread byte.
        while (Read < Extra && Q < End && (*Q & 0xC0) == 0x80)
        {
            C = (C << 6) | (*Q & 0x3F);
            ++Q;
            ++Read;
        }
        // For E2 82 41, Read stops at 2 of 2 only if 41 were a continuation; here E2 takes 82
        // alone, so one U+FFFD is written and 41 still decodes as 'A'.
        if (Read < Extra || C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        {
            // Skip only what was consumed, so the next valid sequence still decodes.
            Out.push_back(char16_t(Replacement));
            P = Q;
            continue;
        }
        AppendUtf16(Out, C);
        P = Q;
    }
    return Out;
}
// Empty input counts as valid, and so does a zero byte.
bool IsUtf8(std::string_view Bytes)
{
    size_t I = 0;
    while (I < Bytes.size())
    {
        const unsigned char C = static_cast<unsigned char>(Bytes[I]);
        int32 Extra = 0;
        uint32 Code = 0;
        if (C < 0x80)
        {
            ++I;
            continue;
        }
        else if ((C & 0xE0) == 0xC0)
        {
            Extra = 1;
            Code = C & 0x1F;
        }
        else if ((C & 0xF0) == 0xE0)
        {
            Extra = 2;
            Code = C & 0x0F;
        }
        else if ((C & 0xF8) == 0xF0)
        {
            Extra = 3;
            Code = C & 0x07;
        }
        else
        {
            return false;
        }
        // The last byte of the sequence sits at I + Extra, so this one test covers every read in
        // the loop below.
        if (I + size_t(Extra) >= Bytes.size())
        {
            return false;
        }
        for (int32 K = 1; K <= Extra; ++K)
        {
            const unsigned char Next = static_cast<unsigned char>(Bytes[I + size_t(K)]);
            if ((Next & 0xC0) != 0x80)
            {
                return false;
            }
            Code = (Code << 6) | (Next & 0x3F);
        }
        static constexpr uint32 MinCode[] = {0, 0x80, 0x800, 0x10000};
        if (Code < MinCode[Extra] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        {
            return false;
        }
        I += size_t(Extra) + 1;
    }
    return true;
}

} // namespace ZE
