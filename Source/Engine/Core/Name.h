// FName: an interned, case-insensitive identifier (asset, property, function and
// socket names). Cheap to copy and compare; the first spelling registered is the one shown.
// A numbered name (the engine's made-up object names) keeps its "_N" beside the interned plain
// part, so making a new one interns nothing; it equals the same text made from one string.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <functional>
#include <iosfwd>

enum EName : uint32
{
    NAME_None = 0,
};

enum EFindName
{
    FNAME_Find, // look up only: an unknown string gives NAME_None
    FNAME_Add,
};

class FName
{
public:
    FName() = default;
    FName(EName N) : Index(uint32(N)) {}
    FName(const TCHAR* Name, EFindName FindType = FNAME_Add);
    FName(const ANSICHAR* Utf8Name, EFindName FindType = FNAME_Add);
    explicit FName(const FString& Name, EFindName FindType = FNAME_Add) : FName(*Name, FindType) {}
    // PlainName followed by "_<InNumber - 1>"; InNumber 0 is PlainName itself.
    FName(FName PlainName, int32 InNumber);

    FString ToString() const;
    void ToString(FString& Out) const { Out = ToString(); }
    void AppendString(FString& Out) const { Out += ToString(); }

    bool IsNone() const { return Index == 0 && Number == 0; }
    bool IsValid() const;

    bool operator==(const FName& Other) const { return Index == Other.Index && Number == Other.Number; }
    bool operator==(EName Other) const { return Index == uint32(Other) && Number == 0; }
    bool operator==(const TCHAR* Other) const;
    bool operator==(const ANSICHAR* Other) const;

    // Orders by text, ignoring case; FastLess orders by registration and is cheaper.
    bool operator<(const FName& Other) const { return LexicalLess(Other); }
    bool LexicalLess(const FName& Other) const { return Compare(Other) < 0; }
    bool FastLess(const FName& Other) const { return Index != Other.Index ? Index < Other.Index : Number < Other.Number; }
    int32 Compare(const FName& Other) const;
    int32 CompareIndexes(const FName& Other) const
    {
        return Index != Other.Index ? int32(Index) - int32(Other.Index) : int32(Number) - int32(Other.Number);
    }

    // The plain part's index; the number stands beside it.
    uint32 GetComparisonIndex() const { return Index; }
    uint32 GetDisplayIndex() const { return Index; }
    // 0 for a name made from a string: the whole string is the name, no "_N" suffix is split off.
    // A numbered name gives N + 1.
    int32 GetNumber() const { return Number; }
    // The interned plain part, without a copy; lives as long as the process.
    const TCHAR* ZE_GetPlainChars() const;

private:
    uint32 Index = 0;
    int32 Number = 0;
};

inline uint32 GetTypeHash(const FName& Name)
{
    uint32 H = (Name.GetComparisonIndex() + uint32(Name.GetNumber()) * 0x85EBCA6Bu) * 0x9E3779B9u;
    return H ^ (H >> 16);
}

inline FString LexToString(const FName& Name)
{
    return Name.ToString();
}
inline void LexFromString(FName& OutName, const TCHAR* Str)
{
    OutName = FName(Str);
}

std::ostream& operator<<(std::ostream& Out, const FName& Name);

template <> struct std::hash<FName>
{
    SIZE_T operator()(const FName& Name) const { return SIZE_T(GetTypeHash(Name)); }
};
