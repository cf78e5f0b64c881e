// FParse: reads flags and Key=Value pairs out of a command line or a config value.
// Used at start-up (-Seed=, -DataDir=, ...), by the module's own flags and by the
// config text readers. Keys and flags match ignoring case.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"

struct FParse
{
    // True for a whole "-Param" token: "-Param=1" or "-ParamX" do not match.
    static bool Param(const TCHAR* Stream, const TCHAR* Param);

    // Finds Match (such as "Seed=") outside quotes and not inside a longer word. A
    // quoted value keeps its spaces; otherwise the value stops at white space and,
    // with bShouldStopOnSeparator, at ',' or ')'.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator = true);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, TCHAR* Value, int32 MaxLen, bool bShouldStopOnSeparator = true);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, FName& Name);
    // Numbers: false (and Value untouched) when the key is missing or not followed by a number.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int8& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, uint8& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int16& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, uint16& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int64& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, uint64& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);
    // true/false, yes/no, on/off, 1/0.
    static bool Value(const TCHAR* Stream, const TCHAR* Match, bool& OnOff) { return Bool(Stream, Match, OnOff); }
    static bool Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);

    // Reads the next white-space separated token and moves Str past it. A token that
    // starts with a quote runs to the closing quote, which is dropped.
    static bool Token(const TCHAR*& Str, FString& Arg, bool UseEscape);
    static bool Token(const TCHAR*& Str, TCHAR* Result, int32 MaxLen, bool UseEscape);
    static FString Token(const TCHAR*& Str, bool UseEscape);
};
