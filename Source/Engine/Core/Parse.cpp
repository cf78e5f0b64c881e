/*
 * Reads switches, Key=Value settings and plain tokens from command-line style text, ignoring case
 * in keys. The Value overloads share one path: FindValueStart locates the key, ReadStringValue
 * cuts out its text, and the numeric ones convert it through ReadInteger or ReadFloating. A
 * missing key returns false and leaves the output as it was, so a default set by the caller
 * survives. Token works apart from this and consumes text by moving the caller's pointer.
 */
#include "Core/Parse.h"

#include <limits>

namespace
{
// Points just past Match, or null.
const TCHAR* FindValueStart(const TCHAR* Stream, const TCHAR* Match)
{
    if (!Stream || !Match || !*Match)
    {
        return nullptr;
    }
    const SIZE_T MatchLen = SIZE_T(FCString::Strlen(Match));
    bool bInQuotes = false;
    for (const TCHAR* P = Stream; *P; ++P)
    {
        // Quoted text is not searched: with Match "X=", the stream Name="X=1" X=2 gives 2.
        if (*P == u'"')
        {
            bInQuotes = !bInQuotes;
            continue;
        }
        // The character before must not belong to an identifier, so "X=" passes over MaxX=5 and
        // finds a later X=7. Match has to bring its own "=", as nothing here looks for one.
        if (!bInQuotes && FCString::Strnicmp(P, Match, MatchLen) == 0 && (P == Stream || !FChar::IsIdentifier(P[-1])))
        {
            return P + MatchLen;
        }
    }
    return nullptr;
}

// A key with nothing after it succeeds with empty text, which ReadInteger then rejects.
bool ReadStringValue(const TCHAR* Stream, const TCHAR* Match, FString& Out, bool bShouldStopOnSeparator)
{
    const TCHAR* Start = FindValueStart(Stream, Match);
    if (!Start)
    {
        return false;
    }
    const TCHAR* End = Start;
    // A quoted value runs to the next quote, or to the end of the stream if there is none, and
    // takes in spaces, commas and brackets. Backslashes are ordinary characters here.
    if (*Start == u'"')
    {
        ++Start;
        End = Start;
        while (*End && *End != u'"')
        {
            ++End;
        }
    }
    else
    {
        // In (X=1,Y=2) the separator flag ends X at the comma and Y at the bracket. Without it X
        // would read as 1,Y=2) up to the next whitespace.
        while (*End && !FChar::IsWhitespace(*End) && !(bShouldStopOnSeparator && (*End == u',' || *End == u')')))
        {
            ++End;
        }
    }
    Out = FString(int32(End - Start), Start);
    return true;
}

template <typename T> bool ReadInteger(const TCHAR* Stream, const TCHAR* Match, T& Out)
{
    FString Text;
    if (!ReadStringValue(Stream, Match, Text, true))
    {
        return false;
    }
    TCHAR* End = nullptr;
    const TCHAR* Start = *Text;
    if constexpr (std::is_signed_v<T>)
    {
        // Read as int64 so the range of T can be tested afterwards: 300 into an int8 gives 127 and
        // -300 gives -128. Trailing text is ignored, so 12abc gives 12.
        const int64 V = FCString::Strtoi64(Start, &End, 10);
        if (End == Start)
        {
            return false;
        }
        Out = V < int64(std::numeric_limits<T>::min())   ? std::numeric_limits<T>::min()
              : V > int64(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                         : T(V);
    }
    else
    {
        // Read wide so a full uint32 seed fits; a negative number wraps as C's strtoul does.
        const uint64 V = FCString::Strtoui64(Start, &End, 10);
        if (End == Start)
        {
            return false;
        }
        Out = T(V);
    }
    return true;
}

template <typename T> bool ReadFloating(const TCHAR* Stream, const TCHAR* Match, T& Out)
{
    FString Text;
    if (!ReadStringValue(Stream, Match, Text, true))
    {
        return false;
    }
    double V = 0.0;
    // A zero result counts as failure and leaves Out unchanged.
    if (FCString::ParseDouble(*Text, V) == 0)
    {
        return false;
    }
    Out = T(V);
    return true;
}
} // namespace

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
    if (!Stream || !Param || !*Param)
    {
        return false;
    }
    const int32 ParamLen = FCString::Strlen(Param);
    const TCHAR* P = Stream;
    while (*P)
    {
        while (*P && FChar::IsWhitespace(*P))
        {
            ++P;
        }
        const TCHAR* TokenStart = P;
        bool bInQuotes = false;
        // Whitespace inside quotes does not end a token, so the -log in -Title="a -log" is not
        // taken for a switch.
        while (*P && (bInQuotes || !FChar::IsWhitespace(*P)))
        {
            bInQuotes ^= (*P == u'"');
            ++P;
        }
        // The length must fit exactly, with one extra character for the dash: -log matches "log",
        // but -logfile and -log=1 do not.
        if (TokenStart[0] == u'-' && P - TokenStart == ParamLen + 1 && FCString::Strnicmp(TokenStart + 1, Param, SIZE_T(ParamLen)) == 0)
        {
            return true;
        }
    }
    return false;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator)
{
    return ReadStringValue(Stream, Match, Value, bShouldStopOnSeparator);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, TCHAR* Value, int32 MaxLen, bool bShouldStopOnSeparator)
{
    FString Text;
    if (!ReadStringValue(Stream, Match, Text, bShouldStopOnSeparator))
    {
        return false;
    }
    FCString::Strncpy(Value, *Text, MaxLen);
    return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FName& Name)
{
    FString Text;
    if (!ReadStringValue(Stream, Match, Text, true))
    {
        return false;
    }
    // Interns the text if it is new; an empty value gives None.
    Name = FName(*Text);
    return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int8& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint8& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int16& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint16& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int64& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint64& Value)
{
    return ReadInteger(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value)
{
    return ReadFloating(Stream, Match, Value);
}
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value)
{
    return ReadFloating(Stream, Match, Value);
}

bool FParse::Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
    FString Text;
    if (!ReadStringValue(Stream, Match, Text, true))
    {
        return false;
    }
    // False can come from the conversion as well as from a missing key.
    return LexTryParseString(OnOff, *Text);
}

// Leaves Str just past the token, so repeated calls walk through the text. False means that Str
// was null or only whitespace was left; Arg is empty then.
bool FParse::Token(const TCHAR*& Str, FString& Arg, bool UseEscape)
{
    Arg.Reset();
    if (!Str)
    {
        return false;
    }
    while (*Str && FChar::IsWhitespace(*Str))
    {
        ++Str;
    }
    if (!*Str)
    {
        return false;
    }
    // The quotes are dropped and the closing one ends the token, so "a b"c gives a b and then c.
    // An empty pair of quotes returns true with an empty Arg, so loops should test the result, not
    // the text.
    if (*Str == u'"')
    {
        ++Str;
        while (*Str && *Str != u'"')
        {
            // Stepping over the backslash makes the next character plain text, so an escaped quote
            // does not end the token. Reading Str[1] stays in bounds, since *Str is not the
            // terminator.
            if (UseEscape && *Str == u'\\' && (Str[1] == u'"' || Str[1] == u'\\'))
            {
                ++Str;
            }
            Arg.AppendChar(*Str++);
        }
        if (*Str == u'"')
        {
            ++Str;
        }
        return true;
    }
    // Quotes inside a token (-Key="a b") stay, so the token can be read again with Value.
    bool bInQuotes = false;
    while (*Str && (bInQuotes || !FChar::IsWhitespace(*Str)))
    {
        bInQuotes ^= (*Str == u'"');
        Arg.AppendChar(*Str++);
    }
    return true;
}

bool FParse::Token(const TCHAR*& Str, TCHAR* Result, int32 MaxLen, bool UseEscape)
{
    FString Arg;
    const bool bFound = Token(Str, Arg, UseEscape);
    // Copies even when no token was found, so that Result does not keep the previous token.
    FCString::Strncpy(Result, *Arg, MaxLen);
    return bFound;
}

// An empty result may be the end of the text or an empty quoted token; the overloads returning
// bool tell them apart.
FString FParse::Token(const TCHAR*& Str, bool UseEscape)
{
    FString Arg;
    Token(Str, Arg, UseEscape);
    return Arg;
}
