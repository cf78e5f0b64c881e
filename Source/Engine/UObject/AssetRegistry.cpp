/*
 * Maps content paths to objects and files, and checks the JSON files under the content root.
 * Lookups, registrations and level reads parse their path first and work with the normalised
 * result, so different spellings of one object meet at the same key. A lookup goes through engine
 * objects, then registered objects, then loaded packages. The level index is built on first use
 * and dropped when the content root changes. Problems found in files gather in Errors, which
 * HasError and ValidateAll read.
 */
#include "UObject/AssetRegistry.h"

#include "Core/Algo.h"
#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/PropertyJson.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ZE
{
namespace
{
// Both roots end in a slash, so "/GameX/" does not match and the text after the root starts with
// the first segment.
const TCHAR* const GameRoot = TEXT("/Game/");
const TCHAR* const ScriptRoot = TEXT("/Script/");

// True when Segment cannot be part of a path. OutReason is untouched for a good segment, and
// callers use an empty reason to pick their own message.
bool IsBadSegment(const FString& Segment, FString& OutReason)
{
    if (Segment.IsEmpty())
    {
        OutReason = TEXT("empty segment");
        return true;
    }
    // Dot segments would make the file name built from a path point into another folder.
    if (Segment.Equals(TEXT(".")) || Segment.Equals(TEXT("..")))
    {
        OutReason = TEXT("'") + Segment + TEXT("' segment");
        return true;
    }
    for (TCHAR C : Segment)
    {
        if (C < 0x20 || C == 0x7F)
        {
            OutReason = TEXT("control character");
            return true;
        }
    }
    return false;
}

// Splits on Delim keeping empty parts, so "a//b" shows its empty segment.
TArray<FString> SplitKeepEmpty(const FString& Text, TCHAR Delim)
{
    TArray<FString> Parts;
    FString Current;
    for (TCHAR C : Text)
    {
        if (C == Delim)
        {
            Parts.Add(Current);
            Current.Reset();
        }
        else
        {
            Current.AppendChar(C);
        }
    }
    // The last part is added even when empty: "a/" gives "a" and "", and empty text gives one
    // empty part.
    Parts.Add(Current);
    return Parts;
}

// Kept apart from the roots above because ParsePath refuses "/Engine/" paths; these objects have
// their own map, EngineObjects.
const TCHAR* const EngineRoot = TEXT("/Engine/");

// "/Engine/A/B" or "/Engine/A/B.B" -> "/Engine/A/B.B"; false for any other shape.
bool NormaliseEnginePath(const FString& InPath, FString& Out)
{
    const FString Path = InPath.TrimStartAndEnd();
    if (!Path.StartsWith(EngineRoot, ESearchCase::CaseSensitive) || Path.Contains(TEXT("\\")) || Path.Contains(TEXT(":")))
    {
        return false;
    }
    TArray<FString> Segments = SplitKeepEmpty(Path.RightChop(FCString::Strlen(EngineRoot)), TEXT('/'));
    FString Leaf = Segments.Pop();
    FString ObjectName;
    const int32 Dot = Leaf.Find(TEXT("."), ESearchCase::CaseSensitive);
    if (Dot != INDEX_NONE)
    {
        ObjectName = Leaf.RightChop(Dot + 1);
        Leaf = Leaf.Left(Dot);
        // A dot must be followed by exactly one object name: "B." and "B.C.D" are refused.
        if (ObjectName.IsEmpty() || ObjectName.Contains(TEXT(".")))
        {
            return false;
        }
    }
    Segments.Add(Leaf);
    FString Reason;
    for (const FString& Segment : Segments)
    {
        // The leaf has already lost its dot, so a dot found here is in a folder name.
        if (IsBadSegment(Segment, Reason) || Segment.Contains(TEXT(".")))
        {
            return false;
        }
    }
    // Without an object name the leaf is repeated, so both accepted spellings give the same map
    // key.
    Out = FString(EngineRoot) + FString::Join(Segments, TEXT("/")) + TEXT(".") + (ObjectName.IsEmpty() ? Leaf : ObjectName);
    return true;
}

std::filesystem::path ToFsPath(const FString& Path)
{
    return std::filesystem::path(ToUtf8(Path));
}
} // namespace

FString FContentError::ToString() const
{
    // Gives "File: Field: Message", or "File: Message" when no field is known. HasError searches
    // this text, so its form matters there.
    FString Out = File;
    if (!Field.IsEmpty())
    {
        Out += TEXT(": ");
        Out += Field;
    }
    Out += TEXT(": ");
    Out += Message;
    return Out;
}

FString FContentPath::GetPackageLeaf() const
{
    int32 Slash = INDEX_NONE;
    // With no slash, Slash stays at INDEX_NONE, which is -1, and the whole name is returned.
    // "/Game/Maps/Arena" gives "Arena".
    PackageName.FindLastChar(TEXT('/'), Slash);
    return PackageName.Mid(Slash + 1);
}

FString FContentPath::ToString() const
{
    FString Out = GetObjectPath();
    if (!SubPath.IsEmpty())
    {
        Out += TEXT(":");
        Out += SubPath;
    }
    return Out;
}

FContentRegistry& FContentRegistry::Get()
{
    static FContentRegistry Registry;
    return Registry;
}

void FContentRegistry::SetContentRoot(const FString& Dir)
{
    // An empty Dir goes back to the project's content folder, see GetContentRoot. The trailing
    // slash is needed because file names are appended to the root as plain text.
    ContentRootOverride = Dir;
    if (!ContentRootOverride.IsEmpty() && !ContentRootOverride.EndsWith(TEXT("/")))
    {
        ContentRootOverride += TEXT("/");
    }
    // The level list belongs to the old root, so the next use has to scan again. Loaded packages
    // and registrations stay.
    bLevelIndexBuilt = false;
    LevelPackages.Reset();
}

FString FContentRegistry::GetContentRoot() const
{
    return ContentRootOverride.IsEmpty() ? FPaths::ProjectContentDir() : ContentRootOverride;
}

// Splits a path into kind, package, object and subobject. "/Game/A/B.C:D.E" gives package
// "/Game/A/B", object "C" and subpath "D.E"; "/Game/A/B" gives object "B". Out is written only at
// the end, so a refused path leaves it as it was.
bool FContentRegistry::ParsePath(const FString& InPath, FContentPath& Out, FString* OutReason)
{
    FString Reason;
    auto Refuse = [&](const FString& Why)
    {
        if (OutReason)
        {
            *OutReason = Why;
        }
        return false;
    };

    FString Path = InPath.TrimStartAndEnd();
    if (Path.IsEmpty())
    {
        return Refuse(TEXT("empty path"));
    }
    if (Path.Contains(TEXT("\\")))
    {
        return Refuse(TEXT("backslash in path"));
    }
    EContentPathKind Kind;
    FString Rest;
    if (Path.StartsWith(GameRoot, ESearchCase::CaseSensitive))
    {
        Kind = EContentPathKind::Game;
        Rest = Path.RightChop(FCString::Strlen(GameRoot));
    }
    else if (Path.StartsWith(ScriptRoot, ESearchCase::CaseSensitive))
    {
        Kind = EContentPathKind::Script;
        Rest = Path.RightChop(FCString::Strlen(ScriptRoot));
    }
    else
    {
        return Refuse(TEXT("outside /Game/ and /Script/"));
    }

    FString ObjectPart = Rest;
    FString SubPath;
    // The colon is split off first, because dots after it separate subobjects and must not be
    // taken for the dot before the object name.
    int32 Colon = Rest.Find(TEXT(":"), ESearchCase::CaseSensitive);
    if (Colon != INDEX_NONE)
    {
        ObjectPart = Rest.Left(Colon);
        SubPath = Rest.RightChop(Colon + 1);
        for (const FString& Part : SplitKeepEmpty(SubPath, TEXT('.')))
        {
            // IsBadSegment fills Reason, but the slash and colon tests do not, hence the general
            // message below.
            if (IsBadSegment(Part, Reason) || Part.Contains(TEXT("/")) || Part.Contains(TEXT(":")))
            {
                return Refuse(Reason.IsEmpty() ? FString(TEXT("bad subobject path")) : Reason);
            }
        }
    }

    TArray<FString> Segments = SplitKeepEmpty(ObjectPart, TEXT('/'));
    // The leaf is taken off so its dots can be read as object separators; the part before the
    // first dot goes back before the segments are checked.
    FString Leaf = Segments.Pop();
    FString PackageLeaf = Leaf;
    FString ObjectName;
    FString ExtraSub;
    int32 Dot = Leaf.Find(TEXT("."), ESearchCase::CaseSensitive);
    if (Dot != INDEX_NONE)
    {
        PackageLeaf = Leaf.Left(Dot);
        ObjectName = Leaf.RightChop(Dot + 1);
        // "Pkg.Obj.Sub" is the older spelling of "Pkg.Obj:Sub".
        int32 SecondDot = ObjectName.Find(TEXT("."), ESearchCase::CaseSensitive);
        if (SecondDot != INDEX_NONE)
        {
            ExtraSub = ObjectName.RightChop(SecondDot + 1);
            ObjectName = ObjectName.Left(SecondDot);
        }
        if (ObjectName.IsEmpty())
        {
            return Refuse(TEXT("empty object name"));
        }
        // Splitting empty text gives one empty part, so the test on ExtraSub keeps paths without a
        // third name from being refused.
        for (const FString& Part : SplitKeepEmpty(ExtraSub, TEXT('.')))
        {
            if (!ExtraSub.IsEmpty() && IsBadSegment(Part, Reason))
            {
                return Refuse(Reason);
            }
        }
    }
    Segments.Add(PackageLeaf);
    for (const FString& Segment : Segments)
    {
        if (IsBadSegment(Segment, Reason))
        {
            return Refuse(Reason);
        }
        if (Segment.Contains(TEXT(".")))
        {
            return Refuse(TEXT("'.' inside a folder name"));
        }
    }
    if (Kind == EContentPathKind::Script)
    {
        // "/Script/Engine.Actor" passes: one segment and a type name. The name has no default
        // here, unlike under "/Game/".
        if (Segments.Num() != 1)
        {
            return Refuse(TEXT("a /Script/ path is /Script/<Module>.<Name>"));
        }
        if (ObjectName.IsEmpty())
        {
            return Refuse(TEXT("a /Script/ path needs a type name"));
        }
    }

    Out.Kind = Kind;
    Out.PackageName = FString(Kind == EContentPathKind::Game ? GameRoot : ScriptRoot) + FString::Join(Segments, TEXT("/"));
    Out.ObjectName = ObjectName.IsEmpty() ? PackageLeaf : ObjectName;
    Out.SubPath = ExtraSub;
    if (!SubPath.IsEmpty())
    {
        // Both spellings can occur at once: "Pkg.Obj.Sub:Part" gives the subpath "Sub.Part".
        Out.SubPath = Out.SubPath.IsEmpty() ? SubPath : Out.SubPath + TEXT(".") + SubPath;
    }
    return true;
}

FString FContentRegistry::GetRelativeFilename(const FContentPath& Path)
{
    if (Path.Kind != EContentPathKind::Game)
    {
        return FString();
    }
    // "/Game/Maps/Arena" becomes "Maps/Arena.json". Object name and subpath play no part, so one
    // file serves the whole package.
    return Path.PackageName.RightChop(FCString::Strlen(GameRoot)) + TEXT(".json");
}

FString FContentRegistry::GetFilenameForPath(const FString& Path) const
{
    FContentPath Parsed;
    if (!ParsePath(Path, Parsed) || Parsed.Kind != EContentPathKind::Game)
    {
        return FString();
    }
    return GetContentRoot() + GetRelativeFilename(Parsed);
}

void FContentRegistry::RegisterObjectAtPath(const FString& Path, UObject* Object)
{
    FString EnginePath;
    // Engine paths are tried first because ParsePath refuses them, and the checks below would then
    // fail.
    if (NormaliseEnginePath(Path, EnginePath))
    {
        // The pointers are weak: registering does not keep the object alive, and a lookup may find
        // an entry whose object is gone.
        EngineObjects.Add(EnginePath, FWeakObjectPtr(Object));
        return;
    }
    FContentPath Parsed;
    FString Reason;
    checkf(ParsePath(Path, Parsed, &Reason), "RegisterObjectAtPath: refused path");
    checkf(Parsed.SubPath.IsEmpty(), "RegisterObjectAtPath: register the asset, not a subobject");
    Registered.Add(Parsed.GetObjectPath(), FWeakObjectPtr(Object));
}

void FContentRegistry::UnregisterPath(const FString& Path)
{
    FString EnginePath;
    if (NormaliseEnginePath(Path, EnginePath))
    {
        EngineObjects.Remove(EnginePath);
        return;
    }
    FContentPath Parsed;
    // A refused path cannot be in the map, so it is ignored here, while registering one is a
    // failed check.
    if (ParsePath(Path, Parsed))
    {
        Registered.Remove(Parsed.GetObjectPath());
    }
}

UObject* FContentRegistry::ZE_FindRegistered(const FContentPath& Path, bool& bOutFoundPackage) const
{
    bOutFoundPackage = false;
    const FWeakObjectPtr* Found = Registered.Find(Path.GetObjectPath());
    if (!Found)
    {
        return nullptr;
    }
    // Found means the path is registered, even when the weak pointer gives null. The caller needs
    // both results to tell a dead object from an unknown path.
    bOutFoundPackage = true;
    return Found->Get();
}

UObject* FContentRegistry::ZE_FindEngineObject(const FString& Path, bool& bOutFound) const
{
    bOutFound = false;
    FString EnginePath;
    if (!NormaliseEnginePath(Path, EnginePath))
    {
        return nullptr;
    }
    const FWeakObjectPtr* Found = EngineObjects.Find(EnginePath);
    if (!Found)
    {
        return nullptr;
    }
    bOutFound = true;
    return Found->Get();
}

// Finds an object that is already in memory and loads nothing. An entry in EngineObjects or
// Registered decides the result even when its object is dead; a loaded package is not used in its
// place.
UObject* FContentRegistry::FindLoadedObject(const FString& Path) const
{
    bool bEngineObject = false;
    if (UObject* EngineObject = ZE_FindEngineObject(Path, bEngineObject); bEngineObject)
    {
        return IsValid(EngineObject) ? EngineObject : nullptr;
    }
    FContentPath Parsed;
    if (!ParsePath(Path, Parsed))
    {
        return nullptr;
    }
    UObject* Object = nullptr;
    bool bRegistered = false;
    Object = ZE_FindRegistered(Parsed, bRegistered);
    if (!bRegistered)
    {
        if (Parsed.Kind == EContentPathKind::Script)
        {
            // Script types have no content file and are not looked up in Loaded; the full path
            // finds them among the live objects.
            return StaticFindObject(UObject::StaticClass(), nullptr, *Parsed.ToString());
        }
        const FLoadedPackage* Package = Loaded.Find(Parsed.PackageName);
        if (!Package || !Package->Asset)
        {
            return nullptr;
        }
        const FString Leaf = Parsed.GetPackageLeaf();
        // A blueprint's asset is its class, whose name may differ from the package leaf, so both
        // names are accepted. In a plain package only the asset's own name counts.
        const bool bNamesAsset = Parsed.ObjectName.Equals(Package->Asset->GetName(), ESearchCase::IgnoreCase) ||
                                 (Package->bBlueprint && Parsed.ObjectName.Equals(Leaf, ESearchCase::IgnoreCase));
        Object = bNamesAsset ? Package->Asset : nullptr;
    }
    if (Object && !Parsed.SubPath.IsEmpty())
    {
        Object = StaticFindObject(UObject::StaticClass(), Object, *Parsed.SubPath);
    }
    return IsValid(Object) ? Object : nullptr;
}

bool FContentRegistry::IsPackageLoaded(const FString& PackageName) const
{
    // Takes the package name alone, without an object; registered objects do not count as loaded.
    return Loaded.Contains(PackageName);
}

bool FContentRegistry::HasError(const TCHAR* Text) const
{
    for (const FContentError& Error : Errors)
    {
        if (Error.ToString().Contains(Text))
        {
            return true;
        }
    }
    return false;
}

void FContentRegistry::ZE_CommitPackage(const FString& PackageName, const FLoadedPackage& Package)
{
    Loaded.Add(PackageName, Package);
}

bool FContentRegistry::ZE_ReadJsonFile(const FContentPath& Path, FJsonValue& Out, bool& bOutMissing, TArray<FContentError>& OutErrors) const
{
    bOutMissing = false;
    const FString Relative = GetRelativeFilename(Path);
    const FString Filename = GetContentRoot() + Relative;
    std::string Bytes;
    // A file that exists but cannot be read counts as missing too. Nothing goes to OutErrors then:
    // the caller decides whether a missing file is an error.
    if (!FPaths::FileExists(Filename) || !FFileUtil::ReadFile(Filename, Bytes))
    {
        bOutMissing = true;
        return false;
    }
    FString ParseError;
    FString Field;
    if (!ParseJson(Bytes, Out, ParseError, &Field))
    {
        // An empty Field means the problem has no field to point to, so the message gets the
        // prefix; otherwise ParseError stands by itself next to its field.
        OutErrors.Add({Relative, Field, Field.IsEmpty() ? TEXT("malformed JSON: ") + ParseError : ParseError});
        return false;
    }
    return true;
}

namespace
{
// A name that is not UTF-8, byte by byte: its ASCII as it is, every other byte as \xNN.
FString EscapedFileName(const std::string& Bytes)
{
    std::string Shown;
    for (const char C : Bytes)
    {
        const unsigned char Byte = static_cast<unsigned char>(C);
        // The backslash is escaped as well, so a real one cannot be taken for the start of an
        // escape. The bytes 0x61 0xE9 show as "a\xE9".
        if (Byte >= 0x20 && Byte < 0x7F && Byte != '\\')
        {
            Shown += C;
        }
        else
        {
            char Escape[8];
            std::snprintf(Escape, sizeof(Escape), "\\x%02X", unsigned(Byte));
            Shown += Escape;
        }
    }
    return FromUtf8(Shown);
}
} // namespace

void FContentRegistry::CollectJsonFiles(TArray<FString>& OutRelative, TArray<FString>* OutNotText) const
{
    namespace fs = std::filesystem;
    const fs::path Root = ToFsPath(GetContentRoot());
    std::error_code Ec;
    if (!fs::is_directory(Root, Ec))
    {
        return;
    }
    std::vector<std::string> Found;
    // The error_code overloads report failures without throwing; an error while moving on ends the
    // walk with the files found so far.
    for (fs::recursive_directory_iterator It(Root, fs::directory_options::skip_permission_denied, Ec), End; !Ec && It != End;
         It.increment(Ec))
    {
        if (It->is_regular_file(Ec) && It->path().extension() == ".json")
        {
            // generic_string separates folders with forward slashes, as content paths do.
            Found.push_back(fs::relative(It->path(), Root, Ec).generic_string());
        }
    }
    // Directory order is not specified, so sorting makes the order of the index and of reported
    // errors repeatable.
    std::sort(Found.begin(), Found.end());
    for (const std::string& Relative : Found)
    {
        if (IsUtf8(Relative))
        {
            OutRelative.Add(FromUtf8(Relative));
        }
        else if (OutNotText)
        {
            OutNotText->Add(EscapedFileName(Relative));
        }
    }
}

void FContentRegistry::BuildLevelIndex()
{
    if (bLevelIndexBuilt)
    {
        return;
    }
    bLevelIndexBuilt = true;
    LevelPackages.Reset();
    TArray<FString> Files;
    CollectJsonFiles(Files);
    for (const FString& Relative : Files)
    {
        std::string Bytes;
        // A cheap text search spares files without the word a full parse. It can match inside a
        // value or a nested object, so the parse below confirms that it is a top-level key.
        if (!FFileUtil::ReadFile(GetContentRoot() + Relative, Bytes) || Bytes.find("\"level\"") == std::string::npos)
        {
            continue;
        }
        FJsonValue Json;
        FString Ignored;
        if (ParseJson(Bytes, Json, Ignored) && Json.is_object() && Json.contains("level"))
        {
            // 5 is the length of ".json": "Maps/Arena.json" becomes "/Game/Maps/Arena".
            LevelPackages.Add(FString(GameRoot) + Relative.LeftChop(5));
        }
    }
}

TArray<FString> FContentRegistry::GetLevelPackages()
{
    BuildLevelIndex();
    return LevelPackages;
}

// Takes a name such as "Arena" or "/Game/Maps/Arena", ignoring the case of the level's name, and
// returns the package name. The result is empty when there is no match or more than one.
FString FContentRegistry::FindLevelFile(const FString& ShortOrLongName)
{
    FString Match;
    bool bAmbiguous = false;
    auto Search = [&]()
    {
        BuildLevelIndex();
        Match.Reset();
        bAmbiguous = false;
        const bool bLong = ShortOrLongName.StartsWith(TEXT("/"));
        FContentPath Parsed;
        if (bLong && (!ParsePath(ShortOrLongName, Parsed) || Parsed.Kind != EContentPathKind::Game))
        {
            return;
        }
        for (const FString& Level : LevelPackages)
        {
            const bool bMatches = bLong ? Level.Equals(Parsed.PackageName, ESearchCase::IgnoreCase)
                                        : FPaths::GetCleanFilename(Level).Equals(ShortOrLongName, ESearchCase::IgnoreCase);
            // A second hit ends the search with no result, as picking the first would depend on
            // file order.
            if (bMatches && !Match.IsEmpty())
            {
                bAmbiguous = true;
                UE_LOG(LogTemp, Warning, TEXT("Level name %s is ambiguous: %s and %s"), *ShortOrLongName, *Match, *Level);
                Match.Reset();
                return;
            }
            if (bMatches)
            {
                Match = Level;
            }
        }
    };
    Search();
    // An ambiguous name skips the second search, which would repeat the scan and the warning.
    if (Match.IsEmpty() && !bAmbiguous)
    {
        // The index may predate a file written since (tests write levels as they go).
        bLevelIndexBuilt = false;
        Search();
    }
    return Match;
}

bool FContentRegistry::ReadLevelFile(const FString& PackageName, FJsonValue& Out)
{
    FContentPath Parsed;
    FString Reason;
    // A "/Script/" path parses without a reason, so an empty Reason gets its own message below.
    if (!ParsePath(PackageName, Parsed, &Reason) || Parsed.Kind != EContentPathKind::Game)
    {
        Errors.Add({PackageName, FString(), TEXT("refused path: ") + (Reason.IsEmpty() ? FString(TEXT("not a /Game/ path")) : Reason)});
        return false;
    }
    bool bMissing = false;
    TArray<FContentError> FileErrors;
    const FString Relative = GetRelativeFilename(Parsed);
    if (!ZE_ReadJsonFile(Parsed, Out, bMissing, FileErrors))
    {
        // ZE_ReadJsonFile adds no error for a missing file, so it is added here, where the level
        // is required.
        if (bMissing)
        {
            FileErrors.Add({Relative, FString(), TEXT("no level ") + Parsed.PackageName});
        }
        Errors.Append(FileErrors);
        return false;
    }
    if (!ValidateLevelJson(Out, Relative, FileErrors))
    {
        Errors.Append(FileErrors);
        return false;
    }
    return true;
}

void FContentRegistry::ValidateFile(const FString& Relative)
{
    const FString PackageName = FString(GameRoot) + Relative.LeftChop(5);
    FContentPath Parsed;
    FString Reason;
    // The parsed package must equal the name it came from. "A.B.json" gives "/Game/A.B", which
    // parses as package "/Game/A" with object "B", so no path would lead back to this file.
    if (!ParsePath(PackageName, Parsed, &Reason) || !Parsed.PackageName.Equals(PackageName))
    {
        Errors.Add({Relative, FString(),
                    TEXT("file name is not a content path: ") + (Reason.IsEmpty() ? FString(TEXT("'.' in the name")) : Reason)});
        return;
    }
    FString Message;
    FJsonValue Json;
    bool bMissing = false;
    TArray<FContentError> ReadErrors;
    if (!ZE_ReadJsonFile(Parsed, Json, bMissing, ReadErrors))
    {
        Errors.Append(ReadErrors);
        return;
    }
    if (Json.is_object() && Json.contains("level"))
    {
        FJsonValue Level;
        // Reads the file again and records its own errors, so the result is not needed here.
        ReadLevelFile(PackageName, Level);
        return;
    }
    // A blueprint file defines its class; everything else its asset.
    const bool bBlueprint = Json.is_object() && Json.contains("blueprint");
    // "Hero.json" resolves as "/Game/Hero.Hero_C" for a blueprint and as "/Game/Hero.Hero"
    // otherwise.
    const FString ObjectPath = PackageName + TEXT(".") + Parsed.GetPackageLeaf() + (bBlueprint ? TEXT("_C") : TEXT(""));
    const int32 Before = Errors.Num();
    // Message is added only if resolving left nothing in Errors itself, so one problem is not
    // listed twice.
    if (!ResolveContentPath(ObjectPath, UObject::StaticClass(), Message) && Errors.Num() == Before)
    {
        Errors.Add({Relative, FString(), Message});
    }
}

TArray<FContentError> FContentRegistry::ValidateAll()
{
    // Errors may hold earlier entries; those from FirstError on belong to this run and are the
    // ones returned.
    const int32 FirstError = Errors.Num();
    // Forces a fresh scan, as files may have changed since the last one.
    bLevelIndexBuilt = false;
    BuildLevelIndex();
    TArray<FString> Files;
    TArray<FString> NotText;
    CollectJsonFiles(Files, &NotText);
    for (const FString& Name : NotText)
    {
        Errors.Add({Name, FString(), TEXT("the file name is not UTF-8 text, so no content path can name it")});
    }
    for (const FString& Relative : Files)
    {
        ValidateFile(Relative);
    }
    TArray<FContentError> Found;
    for (int32 I = FirstError; I < Errors.Num(); ++I)
    {
        Found.Add(Errors[I]);
    }
    return Found;
}

void FContentRegistry::ZE_DiscardPackage(const FLoadedPackage& Loaded)
{
    static int32 Counter = 0;
    if (UObject* Asset = Loaded.Asset)
    {
        if (Loaded.bBlueprint)
        {
            // Objects of a freed class would keep a dangling class pointer.
            TArray<UObject*> Instances;
            // Instances are gathered first and marked afterwards, so the iterator is done before
            // any object changes.
            for (FObjectIterator It(static_cast<UClass*>(Asset)); It; ++It)
            {
                Instances.Add(*It);
            }
            for (UObject* Instance : Instances)
            {
                Instance->RemoveFromRoot();
                Instance->MarkAsGarbage();
            }
        }
        // The root set keeps an object alive, so it is taken out before being marked for
        // collection.
        Asset->RemoveFromRoot();
        Asset->MarkAsGarbage();
    }
    if (UPackage* Package = Loaded.Package; IsValid(Package))
    {
        Package->RemoveFromRoot();
        // Renaming frees the old name for a later load of the same package while this one waits to
        // be collected. The static counter gives each discarded package a name of its own.
        Package->Rename(*FString::Printf(TEXT("/Temp/ZE_Discarded_%d"), Counter++), nullptr);
        Package->MarkAsGarbage();
    }
}

void FContentRegistry::ResetForTests()
{
    // Blueprints derive from what loaded before them, so the newest go first.
    TArray<FLoadedPackage> Packages;
    for (auto& Pair : Loaded)
    {
        Packages.Add(Pair.Value);
    }
    for (int32 I = Packages.Num() - 1; I >= 0; --I)
    {
        ZE_DiscardPackage(Packages[I]);
    }
    Loaded.Empty();
    Registered.Empty();
    Errors.Empty();
    bLevelIndexBuilt = false;
    LevelPackages.Empty();
    // Goes up even when nothing was loaded. EngineObjects and the content root override are left
    // as they are.
    ++Generation;
}

void FContentRegistry::UnloadPackageForTests(const FString& PackageName)
{
    if (const FLoadedPackage* Package = Loaded.Find(PackageName))
    {
        // Discard comes before Remove, because Package points into Loaded and would dangle
        // afterwards.
        ZE_DiscardPackage(*Package);
        Loaded.Remove(PackageName);
        ++Generation;
    }
}

// Checks the shape of a level file: known fields and their JSON types, not whether class paths
// resolve. It goes on after an error where it can, so one run may list several.
bool ValidateLevelJson(const FJsonValue& Json, const FString& File, TArray<FContentError>& OutErrors)
{
    // Success is judged by growth, so errors already in OutErrors do not count.
    const int32 Before = OutErrors.Num();
    auto Fail = [&](const FString& Field, const FString& Message) { OutErrors.Add({File, Field, Message}); };
    auto CheckKeys = [&](const FJsonValue& Object, const FString& Field, std::initializer_list<const char*> Known)
    {
        // Object must be a JSON object, since key() throws for an array. An unknown key "foo" in
        // the first actor is reported as "level.actors[0].foo".
        for (auto It = Object.begin(); It != Object.end(); ++It)
        {
            if (std::none_of(Known.begin(), Known.end(), [&](const char* K) { return It.key() == K; }))
            {
                Fail(Field.IsEmpty() ? FromUtf8(It.key()) : Field + TEXT(".") + FromUtf8(It.key()), TEXT("unknown field"));
            }
        }
    };
    if (!Json.is_object())
    {
        Fail(FString(), TEXT("expected an object"));
        return false;
    }
    CheckKeys(Json, FString(), {"level"});
    // Here and below, contains comes before [], because on a const JSON object [] needs the key to
    // exist.
    const FJsonValue* Level = Json.contains("level") ? &Json["level"] : nullptr;
    if (!Level || !Level->is_object())
    {
        Fail(TEXT("level"), TEXT("expected an object"));
        return false;
    }
    CheckKeys(*Level, TEXT("level"), {"gameMode", "worldSettings", "actors"});
    // A null gameMode is accepted, while worldSettings must be an object when present.
    if (Level->contains("gameMode") && !(*Level)["gameMode"].is_string() && !(*Level)["gameMode"].is_null())
    {
        Fail(TEXT("level.gameMode"), TEXT("expected a class path"));
    }
    if (Level->contains("worldSettings") && !(*Level)["worldSettings"].is_object())
    {
        Fail(TEXT("level.worldSettings"), TEXT("expected an object"));
    }
    if (Level->contains("actors"))
    {
        const FJsonValue& Actors = (*Level)["actors"];
        if (!Actors.is_array())
        {
            Fail(TEXT("level.actors"), TEXT("expected an array"));
        }
        else
        {
            for (size_t I = 0; I < Actors.size(); ++I)
            {
                const FString Field = FString::Printf(TEXT("level.actors[%d]"), int32(I));
                const FJsonValue& Actor = Actors[I];
                if (!Actor.is_object())
                {
                    Fail(Field, TEXT("expected an object"));
                    // The checks below need an object, so this entry is skipped and the next one
                    // is still checked.
                    continue;
                }
                CheckKeys(Actor, Field, {"class", "name", "transform", "properties", "components"});
                // The class is the one required field of an actor; the others are checked only
                // when present.
                if (!Actor.contains("class") || !Actor["class"].is_string())
                {
                    Fail(Field + TEXT(".class"), TEXT("expected a class path"));
                }
                if (Actor.contains("name") && !Actor["name"].is_string())
                {
                    Fail(Field + TEXT(".name"), TEXT("expected a string"));
                }
                if (Actor.contains("transform") && !Actor["transform"].is_object())
                {
                    Fail(Field + TEXT(".transform"), TEXT("expected an object"));
                }
                for (const char* Key : {"properties", "components"})
                {
                    if (Actor.contains(Key) && !Actor[Key].is_object())
                    {
                        Fail(Field + TEXT(".") + FromUtf8(Key), TEXT("expected an object"));
                    }
                }
            }
        }
    }
    return OutErrors.Num() == Before;
}
} // namespace ZE
