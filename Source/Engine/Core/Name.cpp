/*
 * Interns identifier text in one process-wide table and turns it into the index and number that an
 * FName holds. Text is folded to lower case for lookup, while the table keeps the spelling that
 * came first for display. A text ending in "_N" can be stored whole or as a plain part with a
 * number; the flag lists and the set of plain parts make equal texts end up in the same form.
 * Constructors go in through FindOrAdd or MakeNumbered, readers turn the pair back into text, and
 * one mutex guards the table.
 */
#include "Core/Name.h"

#include "Core/StringConv.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace
{
// The transparent tag here and in FFoldedEqual lets the containers be searched with a view, so a
// lookup builds no std::u16string. It relies on a view and a string with the same characters
// having the same hash.
struct FFoldedHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view View) const { return std::hash<std::u16string_view>()(View); }
};

struct FFoldedEqual
{
    using is_transparent = void;
    bool operator()(std::u16string_view A, std::u16string_view B) const { return A == B; }
};

// A lower-cased copy for the lookup, on the stack unless the text is long.
class FFoldedText
{
public:
    void Fold(const TCHAR* Str, size_t Length)
    {
        TCHAR* Out = Inline;
        if (Length > InlineLength)
        {
            Heap.resize(Length);
            Out = Heap.data();
        }
        for (size_t Char = 0; Char < Length; ++Char)
        {
            Out[Char] = FChar::ToLower(Str[Char]);
        }
        View = std::u16string_view(Out, Length);
    }

    // The folded text of Plain followed by "_<Suffix>".
    void FoldNumbered(const FString& Plain, int32 Suffix)
    {
        // A uint32 has at most ten decimal digits. They come out lowest first: 305 is stored as 5,
        // 0, 3, and the last loop writes them back to front. The do-while gives suffix 0 its one
        // digit.
        TCHAR Digits[12];
        int32 NumDigits = 0;
        uint32 Rest = uint32(Suffix);
        do
        {
            Digits[NumDigits++] = TCHAR(u'0' + Rest % 10);
            Rest /= 10;
        } while (Rest != 0);
        const size_t PlainLength = size_t(Plain.Len());
        const size_t Length = PlainLength + 1 + size_t(NumDigits);
        TCHAR* Out = Inline;
        if (Length > InlineLength)
        {
            Heap.resize(Length);
            Out = Heap.data();
        }
        const TCHAR* PlainChars = *Plain;
        for (size_t Char = 0; Char < PlainLength; ++Char)
        {
            Out[Char] = FChar::ToLower(PlainChars[Char]);
        }
        Out[PlainLength] = u'_';
        for (int32 Digit = 0; Digit < NumDigits; ++Digit)
        {
            Out[PlainLength + 1 + size_t(Digit)] = Digits[NumDigits - 1 - Digit];
        }
        View = std::u16string_view(Out, Length);
    }

    // Points into Inline or Heap of this same object, so it must not outlive it, and a copied
    // object's View would still point at the original.
    std::u16string_view View;

private:
    static constexpr size_t InlineLength = 256;
    TCHAR Inline[InlineLength];
    std::u16string Heap;
};

// The "_N" at the end of Text, written as the engine writes numbers (no sign, no leading zero).
bool SplitNumber(std::u16string_view Text, std::u16string_view& OutPlain, int32& OutSuffix)
{
    // The last underscore counts: "A_1_2" splits into "A_1" and 2. With nothing before that
    // underscore there is no plain part, so the text stays whole.
    const size_t Underscore = Text.rfind(u'_');
    if (Underscore == std::u16string_view::npos || Underscore == 0)
    {
        return false;
    }
    const std::u16string_view Digits = Text.substr(Underscore + 1);
    // "Foo_0" splits but "Foo_01" does not, because it would be written back as "Foo_1". The
    // ten-digit cap keeps Value well inside int64.
    if (Digits.empty() || Digits.size() > 10 || (Digits.size() > 1 && Digits[0] == u'0'))
    {
        return false;
    }
    int64 Value = 0;
    for (const TCHAR Char : Digits)
    {
        if (Char < u'0' || Char > u'9')
        {
            return false;
        }
        Value = Value * 10 + (Char - u'0');
    }
    // The stored number is the suffix + 1.
    if (Value >= int64(MAX_int32))
    {
        return false;
    }
    // OutPlain is a view into Text. The largest suffix that gets here is 2147483646, whose stored
    // number 2147483647 still fits an int32.
    OutPlain = Text.substr(0, Underscore);
    OutSuffix = int32(Value);
    return true;
}

// Spellings, NumberedBases and WholeNumberedBases run in parallel, one entry per index. Entries
// are only appended, since names hold bare indices. Find and Add do not lock: their callers must
// already hold Mutex, which is not recursive.
struct FNameTable
{
    std::mutex Mutex;
    std::deque<FString> Spellings; // deque: references stay valid as names are added
    // Plain parts numbered names were made with; their "_N" texts are never interned whole.
    std::deque<bool> NumberedBases;
    // Plain parts that some text interned whole splits into ("Foo" of "Foo_3"): only their
    // numbered names need the whole-text lookup.
    std::deque<bool> WholeNumberedBases;
    // Folded plain parts, kept even while the plain part itself is no name yet: if "Foo_3" comes
    // first, a later "Foo" gets its flag from here.
    std::unordered_set<std::u16string, FFoldedHash, FFoldedEqual> WholeNumberedPlains;
    std::unordered_map<std::u16string, uint32, FFoldedHash, FFoldedEqual> IndexByFolded;

    FNameTable()
    {
        // "None" must take index 0, which NAME_None and a default FName use.
        Spellings.emplace_back(u"None");
        NumberedBases.push_back(false);
        WholeNumberedBases.push_back(false);
        IndexByFolded.emplace(u"none", 0u);
    }

    uint32 Find(std::u16string_view Folded) const
    {
        const auto It = IndexByFolded.find(Folded);
        return It != IndexByFolded.end() ? It->second : MAX_uint32;
    }

    uint32 Add(const TCHAR* Str, std::u16string_view Folded)
    {
        const uint32 NewIndex = uint32(Spellings.size());
        Spellings.emplace_back(Str);
        NumberedBases.push_back(false);
        WholeNumberedBases.push_back(WholeNumberedPlains.find(Folded) != WholeNumberedPlains.end());
        IndexByFolded.emplace(std::u16string(Folded), NewIndex);
        std::u16string_view Plain;
        int32 Suffix = 0;
        // Covers the other order, where "Foo" already has an index when "Foo_3" is interned whole.
        if (SplitNumber(Folded, Plain, Suffix))
        {
            WholeNumberedPlains.emplace(Plain);
            if (const uint32 Base = Find(Plain); Base != MAX_uint32)
            {
                WholeNumberedBases[Base] = true;
            }
        }
        return NewIndex;
    }

    // A text is one name whichever way it was made: interned whole when it was first, else the
    // number beside its numbered plain part.
    void FindOrAdd(const TCHAR* Str, EFindName FindType, uint32& OutIndex, int32& OutNumber)
    {
        // Null, empty and, with FNAME_Find, unknown text all leave with this pair, which is None.
        OutIndex = 0;
        OutNumber = 0;
        if (!Str || !*Str)
        {
            return;
        }
        FFoldedText Folded;
        Folded.Fold(Str, std::char_traits<TCHAR>::length(Str));
        std::lock_guard<std::mutex> Lock(Mutex);
        // The whole text goes first: a "Foo_3" interned before "Foo" had numbered names keeps its
        // own index for good.
        if (const uint32 Whole = Find(Folded.View); Whole != MAX_uint32)
        {
            OutIndex = Whole;
            return;
        }
        std::u16string_view Plain;
        int32 Suffix = 0;
        if (SplitNumber(Folded.View, Plain, Suffix))
        {
            // Once "Foo" has numbered names, "Foo_3" becomes Foo's index with number 4. FNAME_Find
            // succeeds here too, even if that number was never made.
            if (const uint32 Base = Find(Plain); Base != MAX_uint32 && NumberedBases[Base])
            {
                OutIndex = Base;
                OutNumber = Suffix + 1;
                return;
            }
        }
        if (FindType == FNAME_Add)
        {
            OutIndex = Add(Str, Folded.View);
        }
    }

    void MakeNumbered(uint32 PlainIndex, int32 Number, uint32& OutIndex, int32& OutNumber)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        // Set before the early return, so that a later "Foo_3" string takes the numbered form and
        // is not interned whole.
        NumberedBases[PlainIndex] = true;
        OutIndex = PlainIndex;
        OutNumber = Number;
        if (!WholeNumberedBases[PlainIndex])
        {
            return;
        }
        // For "Foo" and Number 4 this looks up "foo_3". If that was interned whole, its index with
        // number 0 is used, because operator== compares only the pair.
        FFoldedText Folded;
        Folded.FoldNumbered(Spellings[PlainIndex], Number - 1);
        if (const uint32 Whole = Find(Folded.View); Whole != MAX_uint32)
        {
            OutIndex = Whole;
            OutNumber = 0;
        }
    }

    FString Get(uint32 Index, int32 Number)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        if (Index >= Spellings.size())
        {
            return FString(u"None");
        }
        if (Number == 0)
        {
            return Spellings[Index];
        }
        return Spellings[Index] + TEXT("_") + FString::FromInt(Number - 1);
    }

    // The pointer stays good after the lock is released: deque entries do not move when others are
    // appended, and no spelling is changed or removed.
    const TCHAR* GetPlain(uint32 Index)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Index < Spellings.size() ? *Spellings[Index] : u"None";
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

FName::FName(const TCHAR* Name, EFindName FindType)
{
    Table().FindOrAdd(Name, FindType, Index, Number);
}

FName::FName(const ANSICHAR* Utf8Name, EFindName FindType) : FName(UTF8_TO_TCHAR(Utf8Name ? Utf8Name : ""), FindType) {}

FName::FName(FName PlainName, int32 InNumber)
{
    // None stays None whatever the number, and a negative number adds no suffix, just like zero.
    if (InNumber <= 0 || PlainName.IsNone())
    {
        *this = PlainName;
        return;
    }
    // A name has room for one number, so "Foo_3" held as a numbered name and given InNumber 6 is
    // rebuilt from the text "Foo_3_5".
    if (PlainName.Number != 0)
    {
        // Rare: the suffix goes after the whole numbered text.
        *this = FName(*(PlainName.ToString() + TEXT("_") + FString::FromInt(InNumber - 1)));
        return;
    }
    Table().MakeNumbered(PlainName.Index, InNumber, Index, Number);
}

FString FName::ToString() const
{
    return Table().Get(Index, Number);
}

const TCHAR* FName::ZE_GetPlainChars() const
{
    return Table().GetPlain(Index);
}

bool FName::IsValid() const
{
    return Table().IsValidIndex(Index);
}

bool FName::operator==(const TCHAR* Other) const
{
    // Null and empty text match None, as they do in the constructors.
    if (!Other || !*Other)
    {
        return IsNone();
    }
    // Compares text rather than building an FName, so a test against an unknown string adds
    // nothing to the table.
    return FCString::Stricmp(*ToString(), Other) == 0;
}

bool FName::operator==(const ANSICHAR* Other) const
{
    return *this == UTF8_TO_TCHAR(Other ? Other : "");
}

int32 FName::Compare(const FName& Other) const
{
    // Equal pairs return before either text is copied out of the table.
    if (*this == Other)
    {
        return 0;
    }
    return FCString::Stricmp(*ToString(), *Other.ToString());
}

std::ostream& operator<<(std::ostream& Out, const FName& Name)
{
    return Out << ZE::ToUtf8(Name.ToString());
}
