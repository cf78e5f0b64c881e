#include "Core/Name.h"

#include "Core/StringConv.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>

namespace
{
struct FNameTable
{
    std::mutex Mutex;
    std::deque<FString> Spellings; // deque: references stay valid as names are added
    std::unordered_map<std::u16string, uint32> IndexByFolded;

    FNameTable()
    {
        Spellings.emplace_back(u"None");
        IndexByFolded.emplace(u"none", 0u);
    }

    static std::u16string Fold(const TCHAR* Str)
    {
        std::u16string Folded(Str);
        for (TCHAR& C : Folded)
        {
            C = FChar::ToLower(C);
        }
        return Folded;
    }

    uint32 FindOrAdd(const TCHAR* Str, EFindName FindType)
    {
        if (!Str || !*Str)
        {
            return 0;
        }
        std::u16string Folded = Fold(Str);
        std::lock_guard<std::mutex> Lock(Mutex);
        const auto It = IndexByFolded.find(Folded);
        if (It != IndexByFolded.end())
        {
            return It->second;
        }
        if (FindType == FNAME_Find)
        {
            return 0;
        }
        const uint32 NewIndex = uint32(Spellings.size());
        Spellings.emplace_back(Str);
        IndexByFolded.emplace(std::move(Folded), NewIndex);
        return NewIndex;
    }

    FString Get(uint32 Index)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Index < Spellings.size() ? Spellings[Index] : FString(u"None");
    }

    bool IsValidIndex(uint32 Index)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Index < Spellings.size();
    }
};

// Never destroyed: names are read from static destructors too.
FNameTable& Table()
{
    static FNameTable* Instance = new FNameTable();
    return *Instance;
}
} // namespace

FName::FName(const TCHAR* Name, EFindName FindType) : Index(Table().FindOrAdd(Name, FindType)) {}

FName::FName(const ANSICHAR* Utf8Name, EFindName FindType) : FName(UTF8_TO_TCHAR(Utf8Name ? Utf8Name : ""), FindType) {}

FString FName::ToString() const
{
    return Table().Get(Index);
}

bool FName::IsValid() const
{
    return Table().IsValidIndex(Index);
}

bool FName::operator==(const TCHAR* Other) const
{
    if (!Other || !*Other)
    {
        return Index == 0;
    }
    return FCString::Stricmp(*ToString(), Other) == 0;
}

bool FName::operator==(const ANSICHAR* Other) const
{
    return *this == UTF8_TO_TCHAR(Other ? Other : "");
}

int32 FName::Compare(const FName& Other) const
{
    if (Index == Other.Index)
    {
        return 0;
    }
    return FCString::Stricmp(*ToString(), *Other.ToString());
}

std::ostream& operator<<(std::ostream& Out, const FName& Name)
{
    return Out << ZE::ToUtf8(Name.ToString());
}
