/*
 * Reads and writes layered ini settings. A lookup goes through FImpl::Find, which turns a file
 * name into a category, loads the project and user files into two line-by-line documents on first
 * use, and overlays them into one map of sections that the getters read. Setters edit the user
 * document and rebuild that map, so memory is current at once while the disk waits for Flush;
 * ZE_WriteUserSection writes straight away instead. Documents keep comments and unrecognised text
 * lines as written, so these survive a rewrite of the keys around them.
 */
#include "Save/ConfigCacheIni.h"

#include "Core/Char.h"
#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "UObject/Object.h"
#include "UObject/Property.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogConfig, Log, All);

FString GEngineIni(TEXT("Engine"));
FString GGameIni(TEXT("Game"));
FString GGameUserSettingsIni(TEXT("GameUserSettings"));
FString GInputIni(TEXT("Input"));

// Constant-initialised, so code running before main can already read config.
static FConfigCacheIni GConfigInstance;
// Needs no setup call, since the instance is static. Its destructor writes nothing: changes made
// with Set* reach the disk only through Flush or a section write.
FConfigCacheIni* GConfig = &GConfigInstance;

namespace
{
// How a key line acts on the values collected so far. ClassifyLine picks it from the key's first
// character and ApplyLine carries it out.
enum class EConfigOp : uint8
{
    None, // blank, comment or bad line: kept as written, never applied
    Set,
    AddUnique,
    Add,
    Remove,
    Clear,
};

// One ini line in two forms: Text is what is printed back, while Op, Key and Value are the parsed
// reading that ApplyLine uses. Change them together, as MakeLine does, or the file and the cache
// will disagree.
struct FRawLine
{
    FString Text;
    EConfigOp Op = EConfigOp::None;
    FString Key;
    FString Value;
};

// Name is trimmed and used for matching, Header is the line as written, so "[ Audio ]" matches
// Audio and still prints with its blanks. One document may hold several blocks of the same name.
struct FSectionBlock
{
    FString Name;
    FString Header;
    TArray<FRawLine> Lines;
};

struct FIniDocument
{
    // Lines ahead of the first section header. A key line here belongs to no section, so it is
    // printed back but not applied.
    TArray<FRawLine> Preamble;
    TArray<FSectionBlock> Blocks;
};

bool IsBlank(const FString& Text)
{
    for (TCHAR C : Text)
    {
        if (!FChar::IsWhitespace(C))
        {
            return false;
        }
    }
    return true;
}

// The file's lines; a line that is not UTF-8 (a hand edit in another encoding) becomes a skipped
// line, so the rest of the file still loads.
struct FTextLines
{
    TArray<FString> Lines;
    // Parallel to Lines. The skipped entry stays in place as an empty string, so an index still
    // gives the right line number for warnings.
    TArray<bool> bNotText;
    int32 NumNotText = 0;
};

FTextLines SplitLines(std::string_view Text)
{
    FTextLines Out;
    while (!Text.empty())
    {
        const size_t End = Text.find('\n');
        const std::string_view Line = Text.substr(0, End);
        const bool bText = ZE::IsUtf8(Line);
        Out.Lines.Add(bText ? ZE::FromUtf8(Line) : FString());
        Out.bNotText.Add(!bText);
        Out.NumNotText += bText ? 0 : 1;
        // The last line may lack a line feed, in which case everything left is consumed. "a\n\nb"
        // gives "a", "" and "b"; "a\n" gives just "a", with no empty line after it.
        Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    }
    return Out;
}

// False for a line that is neither a section, a key line, blank nor a comment.
bool ClassifyLine(FRawLine& Line, bool& bOutSection, FString& OutSection)
{
    // Line.Op is set only once a key line has been recognised, so callers pass a fresh FRawLine
    // whose Op is still None.
    bOutSection = false;
    const FString Trimmed = Line.Text.TrimStartAndEnd();
    if (Trimmed.IsEmpty() || Trimmed[0] == u';' || Trimmed[0] == u'#')
    {
        return true;
    }
    if (Trimmed[0] == u'[')
    {
        // "[A]" is the shortest header that passes. "[]" fails here on its length; "[ ]" gets
        // through and fails below, because its trimmed name is empty.
        if (Trimmed.Len() < 3 || Trimmed[Trimmed.Len() - 1] != u']')
        {
            return false;
        }
        OutSection = Trimmed.Mid(1, Trimmed.Len() - 2).TrimStartAndEnd();
        bOutSection = !OutSection.IsEmpty();
        return bOutSection;
    }
    // The first '=' separates key and value, so "Cmd=a=b" gives the key Cmd and the value "a=b".
    // Operator lines need one too, which is why a clear is written "!Key=ClearArray" although its
    // value is ignored.
    int32 Equals = INDEX_NONE;
    if (!Trimmed.FindChar(u'=', Equals))
    {
        return false;
    }
    FString Key = Trimmed.Left(Equals).TrimStartAndEnd();
    EConfigOp Op = EConfigOp::Set;
    if (!Key.IsEmpty())
    {
        switch (Key[0])
        {
        case u'+':
            Op = EConfigOp::AddUnique;
            break;
        case u'.':
            Op = EConfigOp::Add;
            break;
        case u'-':
            Op = EConfigOp::Remove;
            break;
        case u'!':
            Op = EConfigOp::Clear;
            break;
        default:
            break;
        }
        // Strips the operator and any blanks after it: "+Paths = /Game/A" becomes AddUnique with
        // the key "Paths" and the value "/Game/A".
        if (Op != EConfigOp::Set)
        {
            Key = Key.Mid(1).TrimStartAndEnd();
        }
    }
    // Catches "=5" as well as "+=5", whose key is empty once the operator is gone.
    if (Key.IsEmpty())
    {
        return false;
    }
    Line.Op = Op;
    Line.Key = MoveTemp(Key);
    Line.Value = Trimmed.Mid(Equals + 1).TrimStartAndEnd();
    return true;
}

// Lines that are not text are left out: the original file is kept aside before it is rewritten.
FIniDocument ParseDocument(const FTextLines& Text, const FString& PathForWarnings)
{
    FIniDocument Doc;
    for (int32 Index = 0; Index < Text.Lines.Num(); ++Index)
    {
        if (Text.bNotText[Index])
        {
            UE_LOG(LogConfig, Warning, TEXT("%s:%d: skipped a line that is not UTF-8 text"), *PathForWarnings, Index + 1);
            continue;
        }
        FRawLine Line;
        Line.Text = Text.Lines[Index];
        // Lines were split at the line feed, so a CRLF file leaves a carriage return at each end.
        // It is dropped here, and PrintDocument ends lines with a bare line feed.
        Line.Text.RemoveFromEnd(TEXT("\r"), ESearchCase::CaseSensitive);
        bool bSection = false;
        FString SectionName;
        const bool bGood = ClassifyLine(Line, bSection, SectionName);
        if (bSection)
        {
            Doc.Blocks.Add({SectionName, Line.Text, {}});
            continue;
        }
        // A key line with no section above it parses well but has nowhere to go, so its Op is
        // reset as for a bad line. The text is kept either way.
        if (!bGood || (Line.Op != EConfigOp::None && Doc.Blocks.IsEmpty()))
        {
            UE_LOG(LogConfig, Warning, TEXT("%s:%d: skipped line \"%s\""), *PathForWarnings, Index + 1, *Line.Text);
            Line.Op = EConfigOp::None;
        }
        (Doc.Blocks.IsEmpty() ? Doc.Preamble : Doc.Blocks.Last().Lines).Add(MoveTemp(Line));
    }
    return Doc;
}

// The reverse of ParseDocument, built from the raw text alone; Op, Key and Value are not
// consulted.
std::string PrintDocument(const FIniDocument& Doc)
{
    FString Out;
    auto AddLine = [&Out](const FString& Text)
    {
        Out += Text;
        Out += TEXT("\n");
    };
    for (const FRawLine& Line : Doc.Preamble)
    {
        AddLine(Line.Text);
    }
    for (const FSectionBlock& Block : Doc.Blocks)
    {
        AddLine(Block.Header);
        for (const FRawLine& Line : Block.Lines)
        {
            AddLine(Line.Text);
        }
    }
    // Trims blank lines at the end down to a single line feed, so "A=1\n\n\n" is written as
    // "A=1\n" and repeated saves do not grow the file.
    while (Out.EndsWith(TEXT("\n\n"), ESearchCase::CaseSensitive))
    {
        Out.LeftChopInline(1);
    }
    return ZE::ToUtf8(Out);
}

// Applies one line on top of what earlier lines left, so the result depends on order: "+K=A",
// "+K=B", "-K=A" leaves B, while a final "K=C" would leave only C.
void ApplyLine(FConfigSection& Section, const FRawLine& Line)
{
    // Compares values as stored, with any quotes still on: "a" in quotes and a bare a count as two
    // different entries.
    auto Equal = [&Line](const FString& V) { return V.Equals(Line.Value); };
    switch (Line.Op)
    {
    case EConfigOp::None:
        break;
    case EConfigOp::Set:
        Section.Values.FindOrAdd(Line.Key) = {Line.Value};
        break;
    case EConfigOp::AddUnique:
    {
        TArray<FString>& Values = Section.Values.FindOrAdd(Line.Key);
        if (!Values.ContainsByPredicate(Equal))
        {
            Values.Add(Line.Value);
        }
        break;
    }
    case EConfigOp::Add:
        Section.Values.FindOrAdd(Line.Key).Add(Line.Value);
        break;
    case EConfigOp::Remove:
        // Looks up without adding, so removing from an unknown key does not create it.
        if (TArray<FString>* Values = Section.Values.Find(Line.Key))
        {
            Values->RemoveAll(Equal);
        }
        break;
    case EConfigOp::Clear:
        // The key stays in the map with no values. LoadConfigForObject relies on the difference:
        // an empty list empties a container property, while an absent key leaves it alone.
        Section.Values.FindOrAdd(Line.Key).Reset();
        break;
    }
}

// Adds to whatever Sections already holds, which is how one document overlays another. Blocks that
// share a name merge in file order.
void ApplyDocument(TMap<FString, FConfigSection>& Sections, const FIniDocument& Doc)
{
    for (const FSectionBlock& Block : Doc.Blocks)
    {
        FConfigSection& Section = Sections.FindOrAdd(Block.Name);
        for (const FRawLine& Line : Block.Lines)
        {
            ApplyLine(Section, Line);
        }
    }
}

// Parses text built in memory by the same rules as a file line. A section header or bad text
// becomes an inert line, so it cannot open a new block in the cache.
FRawLine MakeLine(const FString& Text)
{
    FRawLine Line;
    Line.Text = Text;
    bool bSection = false;
    FString Ignored;
    if (!ClassifyLine(Line, bSection, Ignored) || bSection)
    {
        Line.Op = EConfigOp::None;
    }
    return Line;
}

// New key lines go after the block's last key line, ahead of the blank lines that separate it from the next.
void AppendLine(FSectionBlock& Block, FRawLine&& Line)
{
    int32 At = Block.Lines.Num();
    // With "A=1" followed by two blank lines, At moves from 3 back to 1 and the new line lands
    // right after "A=1". Several appended lines keep their order.
    while (At > 0 && IsBlank(Block.Lines[At - 1].Text))
    {
        --At;
    }
    Block.Lines.Insert(MoveTemp(Line), At);
}

// Returns the first block of that name. The reference points into Doc.Blocks, so it must not be
// used after blocks are added or removed.
FSectionBlock& FindOrAddBlock(FIniDocument& Doc, const FString& Section)
{
    for (FSectionBlock& Block : Doc.Blocks)
    {
        if (Block.Name == Section)
        {
            return Block;
        }
    }
    // Puts one blank line between the previous block and the new header, unless that block is
    // empty or already ends in one.
    if (!Doc.Blocks.IsEmpty() && !Doc.Blocks.Last().Lines.IsEmpty() && !IsBlank(Doc.Blocks.Last().Lines.Last().Text))
    {
        Doc.Blocks.Last().Lines.Add(MakeLine(FString()));
    }
    Doc.Blocks.Add({Section, TEXT("[") + Section + TEXT("]"), {}});
    return Doc.Blocks.Last();
}

// Goes through every block of that name, since a leftover line in a later block would be applied
// after the new value and override it.
void RemoveKeyLines(FIniDocument& Doc, const FString& Section, const FString& Key)
{
    for (FSectionBlock& Block : Doc.Blocks)
    {
        if (Block.Name == Section)
        {
            Block.Lines.RemoveAll([&Key](const FRawLine& Line) { return Line.Op != EConfigOp::None && Line.Key == Key; });
        }
    }
}

// Tells whether a bare value would change on its way through the file and back.
bool NeedsQuotes(const FString& Value)
{
    // "Key=" already reads back as an empty string; the test also guards the indexing below.
    if (Value.IsEmpty())
    {
        return false;
    }
    // ClassifyLine trims blanks around a value and Unquote takes a leading quote as the start of a
    // quoted string.
    if (FChar::IsWhitespace(Value[0]) || FChar::IsWhitespace(Value[Value.Len() - 1]) || Value[0] == u'"')
    {
        return true;
    }
    // A line break in a bare value would split it into two lines on the next read.
    return Value.Contains(TEXT("\n")) || Value.Contains(TEXT("\r"));
}

FString Unquote(const FString& Value)
{
    if (Value.IsEmpty() || Value[0] != u'"')
    {
        return Value;
    }
    FString Out;
    const TCHAR* End = ZE::ReadQuotedString(*Value, Out);
    // Only blanks may follow the closing quote. Otherwise the value is not one quoted string and
    // comes back as written, quotes included.
    return End && IsBlank(FString(End)) ? Out : Value;
}

enum class EReadResult
{
    Missing,
    Read,
    Unreadable,
};

// A file with NUL bytes is not text at all; OutNumNotText counts the lines skipped for their encoding.
EReadResult ReadIniFile(const FString& Path, FIniDocument& Out, int32& OutNumNotText)
{
    OutNumNotText = 0;
    std::error_code Error;
    // The overload with an error code returns false instead of throwing when the check fails, so
    // that case counts as Missing.
    if (!std::filesystem::exists(std::filesystem::path(ZE::ToUtf8(Path)), Error))
    {
        return EReadResult::Missing;
    }
    std::string Bytes;
    if (!ZE::FFileUtil::ReadFile(Path, Bytes) || Bytes.find('\0') != std::string::npos)
    {
        return EReadResult::Unreadable;
    }
    std::string_view Text(Bytes);
    // Without this a byte order mark would sit in front of the first line, and a "[Section]" there
    // would not be seen as a header.
    if (Text.starts_with("\xEF\xBB\xBF"))
    {
        Text.remove_prefix(3);
    }
    const FTextLines Lines = SplitLines(Text);
    OutNumNotText = Lines.NumNotText;
    Out = ParseDocument(Lines, Path);
    return EReadResult::Read;
}
} // namespace

struct FConfigCacheIni::FImpl
{
    // One category in memory: the two documents, the overlay made from them and the state of the
    // user file on disk.
    struct FFile
    {
        FString Category;
        FString ProjectPath;
        FString UserPath;
        FIniDocument Project;
        FIniDocument User;
        // Derived from Project and User. Edit the documents and call Rebuild; a change made here
        // directly is lost at the next rebuild and is not written.
        TMap<FString, FConfigSection> Sections;
        bool bDirty = false;
        // False while an unreadable user file could not be moved out of the way.
        bool bUserWritable = true;
        // The user file had lines that are not text, which a rewrite drops: the first write keeps
        // the original aside.
        bool bKeepOriginalOnWrite = false;

        // The user document goes second so that its lines win or extend the project's lists: a
        // project "+Maps=A" with a user "+Maps=B" gives A, B. It empties the map, so section and
        // value pointers fetched earlier are no longer valid.
        void Rebuild()
        {
            Sections.Empty();
            ApplyDocument(Sections, Project);
            ApplyDocument(Sections, User);
        }

        // Writes the whole user document, pending Set* changes included. The original has to be
        // copied aside before the atomic write replaces it.
        bool WriteUser()
        {
            if (!bUserWritable)
            {
                UE_LOG(LogConfig, Warning, TEXT("Not writing %s: the unreadable file there is kept"), *UserPath);
                ZE::FFileUtil::NoteFailedWrite(UserPath);
                return false;
            }
            if (!KeepOriginal())
            {
                return false;
            }
            if (!ZE::FFileUtil::WriteAtomically(UserPath, PrintDocument(User)))
            {
                return false;
            }
            // Cleared only after a successful write, so a file that stays cached is tried again by
            // the next Flush.
            bDirty = false;
            return true;
        }

        bool KeepOriginal()
        {
            if (!bKeepOriginalOnWrite)
            {
                return true;
            }
            const FString Aside = ZE::FFileUtil::CopyAside(UserPath);
            // An empty result matters only while the file exists. If it has been deleted meanwhile
            // there is nothing to keep, and the write goes ahead.
            if (Aside.IsEmpty() && FPaths::FileExists(UserPath))
            {
                UE_LOG(LogConfig, Error, TEXT("Not writing %s: its skipped lines could not be kept aside"), *UserPath);
                ZE::FFileUtil::NoteFailedWrite(UserPath);
                return false;
            }
            if (!Aside.IsEmpty())
            {
                UE_LOG(LogConfig, Warning, TEXT("%s is rewritten without its skipped lines; the original is kept at %s"), *UserPath,
                       *Aside);
            }
            // One copy is enough: the file written next contains only lines that were read as
            // text.
            bKeepOriginalOnWrite = false;
            return true;
        }
    };

    // Held by pointer so that an FFile keeps its address when the vector grows or another entry is
    // erased.
    std::vector<std::unique_ptr<FFile>> Files;

    // The way in for lookups and edits: returns the cached file of the category, loading it if
    // needed, or null when the name gives no category. Missing files are not an error; they give
    // empty documents.
    FFile* Find(const FString& Filename)
    {
        const FString Category = ZE_GetCategory(Filename);
        if (Category.IsEmpty())
        {
            return nullptr;
        }
        const FString ProjectPath = ZE_GetProjectFilePath(Category);
        const FString UserPath = ZE_GetUserFilePath(Category);
        for (auto It = Files.begin(); It != Files.end(); ++It)
        {
            FFile& File = **It;
            if (File.Category == Category)
            {
                // The paths are worked out anew on each call, so a changed project or data
                // directory shows up as a mismatch and the entry is loaded again from the new
                // place.
                if (File.ProjectPath.Equals(ProjectPath) && File.UserPath.Equals(UserPath))
                {
                    return &File;
                }
                Files.erase(It);
                break;
            }
        }
        auto File = std::make_unique<FFile>();
        File->Category = Category;
        File->ProjectPath = ProjectPath;
        File->UserPath = UserPath;
        int32 NumNotText = 0;
        if (ReadIniFile(ProjectPath, File->Project, NumNotText) == EReadResult::Unreadable)
        {
            UE_LOG(LogConfig, Warning, TEXT("Cannot read %s; its defaults are not applied"), *ProjectPath);
            File->Project = FIniDocument();
        }
        const EReadResult UserRead = ReadIniFile(UserPath, File->User, NumNotText);
        // The count is the user file's, because ReadIniFile resets it on each call. The project
        // file is not rewritten here, so its skipped lines need no copy.
        File->bKeepOriginalOnWrite = NumNotText > 0;
        if (UserRead == EReadResult::Unreadable)
        {
            File->User = FIniDocument();
            const FString Aside = ZE::FFileUtil::MoveAside(UserPath);
            if (Aside.IsEmpty())
            {
                // The bad file is still at UserPath, so writes are refused to avoid replacing it.
                // Set* calls still change the cached values.
                File->bUserWritable = false;
                UE_LOG(LogConfig, Error, TEXT("Cannot read %s nor move it aside; defaults apply and it is left alone"), *UserPath);
            }
            else
            {
                UE_LOG(LogConfig, Warning, TEXT("Cannot read %s; defaults apply and it was moved to %s"), *UserPath, *Aside);
            }
        }
        File->Rebuild();
        Files.push_back(std::move(File));
        return Files.back().get();
    }

    // The result points into Sections and lasts only until the next Rebuild or until the file
    // leaves the cache.
    FConfigSection* FindSection(const TCHAR* Section, const FString& Filename)
    {
        FFile* File = Find(Filename);
        return File && Section ? File->Sections.Find(FString(Section)) : nullptr;
    }

    const TArray<FString>* FindValues(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
    {
        FConfigSection* Found = FindSection(Section, Filename);
        return Found && Key ? Found->Find(FString(Key)) : nullptr;
    }

    // Replaces all the user file's lines for one key with the given lines, then rebuilds so that
    // getters see the change at once. The project document is untouched, so a list must start with
    // a clear line to override its entries.
    void SetLines(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Lines, const FString& Filename)
    {
        FFile* File = Find(Filename);
        if (!File || !Section || !Key || !*Section || !*Key)
        {
            UE_LOG(LogConfig, Warning, TEXT("Ignored a config write to [%s] %s of \"%s\""), Section ? Section : TEXT(""),
                   Key ? Key : TEXT(""), *Filename);
            return;
        }
        RemoveKeyLines(File->User, FString(Section), FString(Key));
        FSectionBlock& Block = FindOrAddBlock(File->User, FString(Section));
        for (const FString& Line : Lines)
        {
            AppendLine(Block, MakeLine(Line));
        }
        File->bDirty = true;
        File->Rebuild();
    }
};

// Defined here because unique_ptr needs the complete FImpl to destroy it, and the header only
// declares that type.
FConfigCacheIni::~FConfigCacheIni() = default;

// Creates the state on first use, which lets the constructor stay constexpr.
FConfigCacheIni::FImpl& FConfigCacheIni::GetImpl()
{
    if (!Impl)
    {
        Impl = std::make_unique<FImpl>();
    }
    return *Impl;
}

// Returns the first value only. When the key is absent or its list is empty, Value is left as it
// was, so callers can preset a default.
bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
    const TArray<FString>* Values = GetImpl().FindValues(Section, Key, Filename);
    if (!Values || Values->IsEmpty())
    {
        return false;
    }
    Value = Unquote((*Values)[0]);
    return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename))
    {
        return false;
    }
    Value = FCString::ToBool(*Text);
    return true;
}

// True means the key has a value, not that the text was a valid number; the conversion reports no
// failure.
bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename))
    {
        return false;
    }
    Value = FCString::Atoi(*Text);
    return true;
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename))
    {
        return false;
    }
    Value = FCString::Atof(*Text);
    return true;
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename))
    {
        return false;
    }
    Value = FCString::Atod(*Text);
    return true;
}

int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& OutArray, const FString& Filename)
{
    // Emptied first, so an unknown key gives an empty array and 0 and not the caller's old
    // contents.
    OutArray.Reset();
    if (const TArray<FString>* Values = GetImpl().FindValues(Section, Key, Filename))
    {
        for (const FString& Value : *Values)
        {
            OutArray.Add(Unquote(Value));
        }
    }
    return OutArray.Num();
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
    const FString Text(Value);
    const FString Stored = NeedsQuotes(Text) ? ZE::QuoteString(Text) : Text;
    GetImpl().SetLines(Section, Key, {FString(Key) + TEXT("=") + Stored}, Filename);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
    SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
    SetString(Section, Key, *FString::FromInt(Value), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
    SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
    SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value, const FString& Filename)
{
    const FString KeyText(Key);
    TArray<FString> Lines;
    // Starts from an empty list so the project's entries do not remain. {A, B, A} is written as
    // "!Key=ClearArray", "+Key=A", "+Key=B", ".Key=A"; an empty array writes only the clear line.
    Lines.Add(TEXT("!") + KeyText + TEXT("=ClearArray"));
    for (int32 Index = 0; Index < Value.Num(); ++Index)
    {
        // '+' would drop a repeat of an earlier entry.
        bool bRepeat = false;
        for (int32 Earlier = 0; Earlier < Index && !bRepeat; ++Earlier)
        {
            bRepeat = Value[Earlier].Equals(Value[Index]);
        }
        const FString Stored = NeedsQuotes(Value[Index]) ? ZE::QuoteString(Value[Index]) : Value[Index];
        Lines.Add((bRepeat ? TEXT(".") : TEXT("+")) + KeyText + TEXT("=") + Stored);
    }
    GetImpl().SetLines(Section, Key, Lines, Filename);
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename)
{
    const FConfigSection* Found = GetImpl().FindSection(Section, Filename);
    if (!Found)
    {
        return false;
    }
    // A section found in the map may hold nothing but cleared keys, as after EmptySection, so the
    // values themselves have to be checked.
    for (const auto& Pair : Found->Values)
    {
        if (!Pair.Value.IsEmpty())
        {
            return true;
        }
    }
    return false;
}

void FConfigCacheIni::EmptySection(const TCHAR* Section, const FString& Filename)
{
    FImpl::FFile* File = GetImpl().Find(Filename);
    if (!File || !Section || !*Section)
    {
        return;
    }
    const FString Name(Section);
    File->User.Blocks.RemoveAll([&Name](const FSectionBlock& Block) { return Block.Name == Name; });
    // The project file cannot be changed, so its keys are cleared from the user file.
    TMap<FString, FConfigSection> ProjectOnly;
    ApplyDocument(ProjectOnly, File->Project);
    // With a project "Volume=1", the user file gets "!Volume=ClearArray". Without such lines the
    // next rebuild would bring the defaults back.
    if (const FConfigSection* Defaults = ProjectOnly.Find(Name); Defaults && !Defaults->Values.IsEmpty())
    {
        FSectionBlock& Block = FindOrAddBlock(File->User, Name);
        for (const auto& Pair : Defaults->Values)
        {
            AppendLine(Block, MakeLine(TEXT("!") + Pair.Key + TEXT("=ClearArray")));
        }
    }
    File->bDirty = true;
    File->Rebuild();
}

void FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
    FImpl& State = GetImpl();
    // An empty Filename selects every cached file. A name is reduced to its category first, so
    // "Game" and "DefaultGame.ini" select the same entry.
    const FString Category = Filename.IsEmpty() ? FString() : ZE_GetCategory(Filename);
    for (auto It = State.Files.begin(); It != State.Files.end();)
    {
        FImpl::FFile& File = **It;
        if (!Filename.IsEmpty() && File.Category != Category)
        {
            ++It;
            continue;
        }
        if (File.bDirty)
        {
            File.WriteUser();
        }
        It = bRemoveFromCache ? State.Files.erase(It) : It + 1;
    }
}

FString FConfigCacheIni::ZE_GetCategory(const FString& Filename)
{
    FString Name = FPaths::GetCleanFilename(Filename);
    Name.RemoveFromEnd(TEXT(".ini"));
    // The length test keeps a file called just "Default.ini" as the category "Default" instead of
    // an empty name. ".../DefaultGame.ini" becomes "Game".
    if (Name.Len() > 7 && Name.StartsWith(TEXT("Default"), ESearchCase::CaseSensitive))
    {
        Name.RightChopInline(7);
    }
    return Name;
}

FString FConfigCacheIni::ZE_GetProjectFilePath(const FString& Filename)
{
    const FString Category = ZE_GetCategory(Filename);
    return Category.IsEmpty() ? FString() : FPaths::ProjectConfigDir() + TEXT("Default") + Category + TEXT(".ini");
}

FString FConfigCacheIni::ZE_GetUserFilePath(const FString& Filename)
{
    const FString Category = ZE_GetCategory(Filename);
    return Category.IsEmpty() ? FString() : FPaths::GeneratedConfigDir() + Category + TEXT(".ini");
}

const FConfigSection* FConfigCacheIni::ZE_FindSection(const FString& Section, const FString& Filename)
{
    return GetImpl().FindSection(*Section, Filename);
}

bool FConfigCacheIni::ZE_WriteUserSection(const FString& Section, const TArray<FString>& Lines, const FString& Filename)
{
    FImpl::FFile* File = GetImpl().Find(Filename);
    if (!File || Section.IsEmpty())
    {
        return false;
    }
    // Checked before the document is edited, so a refused write leaves the cached section
    // unchanged.
    if (!File->bUserWritable)
    {
        UE_LOG(LogConfig, Warning, TEXT("Not writing %s: the unreadable file there is kept"), *File->UserPath);
        ZE::FFileUtil::NoteFailedWrite(File->UserPath);
        return false;
    }
    // Taken before the removal. It is the first match, so no block ahead of it goes away and the
    // index still marks the old position afterwards.
    const int32 At = File->User.Blocks.IndexOfByPredicate([&Section](const FSectionBlock& Block) { return Block.Name == Section; });
    File->User.Blocks.RemoveAll([&Section](const FSectionBlock& Block) { return Block.Name == Section; });
    FSectionBlock Block{Section, TEXT("[") + Section + TEXT("]"), {}};
    for (const FString& Line : Lines)
    {
        Block.Lines.Add(MakeLine(Line));
    }
    // Reached when the section is new, or when nothing is left behind its old position; both mean
    // adding at the end.
    if (At == INDEX_NONE || At >= File->User.Blocks.Num())
    {
        if (!File->User.Blocks.IsEmpty() && !File->User.Blocks.Last().Lines.IsEmpty() &&
            !IsBlank(File->User.Blocks.Last().Lines.Last().Text))
        {
            File->User.Blocks.Last().Lines.Add(MakeLine(FString()));
        }
        File->User.Blocks.Add(MoveTemp(Block));
    }
    else
    {
        // The old block took its trailing blank line with it, so a new one separates this block
        // from the next header.
        Block.Lines.Add(MakeLine(FString()));
        File->User.Blocks.Insert(MoveTemp(Block), At);
    }
    // Runs before the write, so the cache holds the new section even if the write fails.
    File->Rebuild();
    return File->WriteUser();
}

void FConfigCacheIni::ZE_Reset()
{
    GetImpl().Files.clear();
}
