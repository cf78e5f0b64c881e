/*
 * Works out the folders the program reads from and writes to, and offers string helpers for file
 * paths. Each of the two roots is looked up by priority on every call: an override first, then the
 * command line, then the environment, then a fallback. The content, config and screenshot folders
 * are appended to one of these roots, so they follow an override too. One mutex guards the
 * overrides, while the search from the executable runs once and its result is kept.
 */
#include "Core/Paths.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/PlatformMisc.h"
#include "Core/StringConv.h"

#include <climits>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An empty string means no override. The setters store full paths ending in '/', so the lookups
// can return them unchanged.
struct FPathState
{
    std::mutex Mutex;
    FString ProjectDirOverride;
    FString DataDirOverride;
};

FPathState& PathState()
{
    // Allocated once and never freed, so paths can still be asked for while static objects are
    // destroyed at exit.
    static FPathState* State = new FPathState();
    return *State;
}

FString WithTrailingSlash(FString Dir)
{
    FPaths::NormalizeFilename(Dir);
    // An empty path stays empty, since adding '/' would turn it into the root folder.
    if (!Dir.IsEmpty() && !Dir.EndsWith(u"/"))
    {
        Dir.AppendChar(u'/');
    }
    return Dir;
}

FString FullDir(const FString& Dir)
{
    return WithTrailingSlash(FPaths::ConvertRelativePathToFull(Dir));
}

bool IsDir(const std::string& Path)
{
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

FString CurrentDir()
{
    char Buffer[PATH_MAX];
    return ::getcwd(Buffer, sizeof(Buffer)) ? ZE::FromUtf8(Buffer) : FString(u"/");
}

// The search from the executable never changes during a run, so it is done once.
const FString& ProjectDirFromExecutable()
{
    // An empty result is kept as well, so a failed search is not repeated.
    static const FString Found = []
    {
        char Buffer[PATH_MAX];
        // readlink writes no terminating zero, so the string below is built from the returned
        // length.
        const ssize_t N = ::readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
        if (N <= 0)
        {
            return FString();
        }
        std::string Dir(Buffer, SIZE_T(N));
        // Cuts one name off the end per pass: "/opt/game/bin/app" tries "/opt/game/bin",
        // "/opt/game", "/opt" and last "/". An empty Dir stands for the root, which is tested
        // before the loop ends.
        while (!Dir.empty())
        {
            const SIZE_T Slash = Dir.rfind('/');
            if (Slash == std::string::npos)
            {
                break;
            }
            Dir.resize(Slash);
            const std::string Base = Dir.empty() ? std::string("/") : Dir;
            if (IsDir(Base + "/Content") && IsDir(Base + "/Config"))
            {
                return WithTrailingSlash(ZE::FromUtf8(Base));
            }
        }
        return FString();
    }();
    return Found;
}

// Tries HOME, then the user's entry in the password database, then the current directory.
FString HomeDir()
{
    FString Home = FPlatformMisc::GetEnvironmentVariable(u"HOME");
    if (!Home.IsEmpty())
    {
        return Home;
    }
    if (const passwd* Entry = ::getpwuid(::getuid()); Entry && Entry->pw_dir)
    {
        return ZE::FromUtf8(Entry->pw_dir);
    }
    return CurrentDir();
}
} // namespace

FString FPaths::ProjectDir()
{
    {
        // The lock covers only the check and the copy of the override, not the slower lookups
        // below.
        FPathState& S = PathState();
        std::lock_guard<std::mutex> Lock(S.Mutex);
        if (!S.ProjectDirOverride.IsEmpty())
        {
            return S.ProjectDirOverride;
        }
    }
    FString FromCommandLine;
    // Passing false keeps ',' and ')' as part of an unquoted path. An empty value counts as
    // missing and falls through to the next source.
    if (FParse::Value(FCommandLine::Get(), u"ProjectDir=", FromCommandLine, false) && !FromCommandLine.IsEmpty())
    {
        return FullDir(FromCommandLine);
    }
    const FString FromEnvironment = FPlatformMisc::GetEnvironmentVariable(u"ZIMBLE_PROJECT_DIR");
    if (!FromEnvironment.IsEmpty())
    {
        return FullDir(FromEnvironment);
    }
    const FString& FromExecutable = ProjectDirFromExecutable();
    return FromExecutable.IsEmpty() ? FullDir(CurrentDir()) : FromExecutable;
}

FString FPaths::ProjectContentDir()
{
    return ProjectDir() + u"Content/";
}

FString FPaths::ProjectConfigDir()
{
    return ProjectDir() + u"Config/";
}

FString FPaths::ProjectSavedDir()
{
    {
        FPathState& S = PathState();
        std::lock_guard<std::mutex> Lock(S.Mutex);
        if (!S.DataDirOverride.IsEmpty())
        {
            return S.DataDirOverride;
        }
    }
    FString FromCommandLine;
    if (FParse::Value(FCommandLine::Get(), u"DataDir=", FromCommandLine, false) && !FromCommandLine.IsEmpty())
    {
        return FullDir(FromCommandLine);
    }
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const FString Xdg = FPlatformMisc::GetEnvironmentVariable(u"XDG_DATA_HOME");
    // When this test fails the folder under the home directory is used.
    if (!Xdg.IsEmpty() && !IsRelative(Xdg))
    {
        return WithTrailingSlash(Xdg / u"zimble");
    }
    return WithTrailingSlash(HomeDir() / u".local/share/zimble");
}

FString FPaths::GeneratedConfigDir()
{
    return ProjectSavedDir() + u"Config/";
}

FString FPaths::ScreenShotDir()
{
    return ProjectSavedDir() + u"Screenshots/";
}

FString FPaths::GetCleanFilename(const FString& InPath)
{
    const int32 Slash = InPath.FindLastCharByPredicate([](TCHAR C) { return C == u'/' || C == u'\\'; });
    return Slash == INDEX_NONE ? InPath : InPath.Mid(Slash + 1);
}

FString FPaths::GetBaseFilename(const FString& InPath, bool bRemovePath)
{
    FString Name = bRemovePath ? GetCleanFilename(InPath) : InPath;
    const int32 Slash = Name.FindLastCharByPredicate([](TCHAR C) { return C == u'/' || C == u'\\'; });
    int32 Dot = INDEX_NONE;
    // The dot must come after the last slash, or "a.b/c" with its path kept would be cut to "a".
    // Only the last extension goes: "b.tar.gz" gives "b.tar".
    if (Name.FindLastChar(u'.', Dot) && Dot > Slash)
    {
        Name.LeftInline(Dot);
    }
    return Name;
}

FString FPaths::GetExtension(const FString& InPath, bool bIncludeDot)
{
    const FString Name = GetCleanFilename(InPath);
    int32 Dot = INDEX_NONE;
    if (!Name.FindLastChar(u'.', Dot))
    {
        return FString();
    }
    return Name.Mid(bIncludeDot ? Dot : Dot + 1);
}

// The slash itself is dropped, so both "c.txt" and "/c.txt" give an empty string.
FString FPaths::GetPath(const FString& InPath)
{
    const int32 Slash = InPath.FindLastCharByPredicate([](TCHAR C) { return C == u'/' || C == u'\\'; });
    return Slash == INDEX_NONE ? FString() : InPath.Left(Slash);
}

FString FPaths::GetPathLeaf(const FString& InPath)
{
    FString Path = InPath;
    // Without this a trailing slash would leave an empty last part. A lone "/" still gives an
    // empty string.
    NormalizeDirectoryName(Path);
    return GetCleanFilename(Path);
}

FString FPaths::ChangeExtension(const FString& InPath, const FString& InNewExtension)
{
    const int32 Slash = InPath.FindLastCharByPredicate([](TCHAR C) { return C == u'/' || C == u'\\'; });
    int32 Dot = INDEX_NONE;
    // A dot inside a folder name is not an extension: "a.b/c" with "txt" becomes "a.b/c.txt". The
    // new extension may come with or without its dot, and an empty one just removes the old.
    FString Base = (InPath.FindLastChar(u'.', Dot) && Dot > Slash) ? InPath.Left(Dot) : InPath;
    if (InNewExtension.IsEmpty())
    {
        return Base;
    }
    if (!InNewExtension.StartsWith(u"."))
    {
        Base.AppendChar(u'.');
    }
    return Base + InNewExtension;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder does not.
bool FPaths::FileExists(const FString& InPath)
{
    struct stat St;
    return ::stat(TCHAR_TO_UTF8(*InPath), &St) == 0 && S_ISREG(St.st_mode);
}

bool FPaths::DirectoryExists(const FString& InPath)
{
    return IsDir(ZE::ToUtf8(InPath));
}

// An empty path counts as relative, and so does one that starts with a drive letter.
bool FPaths::IsRelative(const FString& InPath)
{
    return InPath.IsEmpty() || (InPath[0] != u'/' && InPath[0] != u'\\');
}

void FPaths::NormalizeFilename(FString& InPath)
{
    InPath.ReplaceCharInline(u'\\', u'/');
}

void FPaths::NormalizeDirectoryName(FString& InPath)
{
    NormalizeFilename(InPath);
    // Drops repeated slashes at the end, but the length test keeps the root "/" from becoming
    // empty.
    while (InPath.Len() > 1 && InPath.EndsWith(u"/"))
    {
        InPath.LeftChopInline(1);
    }
}

// Keeps a stack of folder names, where ".." removes the latest one: "a/./b/../c/" leaves a and c,
// giving "a/c/". InPath is written only at the end.
bool FPaths::CollapseRelativeDirectories(FString& InPath)
{
    FString Path = InPath;
    NormalizeFilename(Path);
    const bool bAbsolute = Path.StartsWith(u"/");
    const bool bTrailingSlash = Path.Len() > 1 && Path.EndsWith(u"/");
    TArray<FString> Parts;
    Path.ParseIntoArray(Parts, u"/", true);
    TArray<FString> Kept;
    for (const FString& Part : Parts)
    {
        if (Part.Equals(u"."))
        {
            continue;
        }
        if (Part.Equals(u".."))
        {
            if (Kept.Num() == 0 || Kept[Kept.Num() - 1].Equals(u".."))
            {
                return false;
            }
            Kept.RemoveAt(Kept.Num() - 1);
            continue;
        }
        Kept.Add(Part);
    }
    FString Result = bAbsolute ? FString(u"/") : FString();
    Result += FString::Join(Kept, u"/");
    // The check stops a second slash when everything folded away, as in "/a/../", which gives "/".
    if (bTrailingSlash && !Result.EndsWith(u"/"))
    {
        Result.AppendChar(u'/');
    }
    InPath = Result;
    return true;
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
    return ConvertRelativePathToFull(CurrentDir(), InPath);
}

FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& InPath)
{
    FString Full = IsRelative(InPath) ? BasePath / InPath : InPath;
    NormalizeFilename(Full);
    // The result is ignored on purpose of the fallback: a path that climbs too far, such as
    // "/../x", keeps its ".." parts.
    CollapseRelativeDirectories(Full);
    return Full;
}

void ZE::FPathHooks::SetProjectDir(const FString& Dir)
{
    // A relative folder is resolved here, once, so a later change of the current directory does
    // not move the override. It is also done before the lock is taken.
    const FString Value = Dir.IsEmpty() ? FString() : FullDir(Dir);
    FPathState& S = PathState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.ProjectDirOverride = Value;
}

void ZE::FPathHooks::SetDataDir(const FString& Dir)
{
    const FString Value = Dir.IsEmpty() ? FString() : FullDir(Dir);
    FPathState& S = PathState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.DataDirOverride = Value;
}

void ZE::FPathHooks::Reset()
{
    FPathState& S = PathState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.ProjectDirOverride.Reset();
    S.DataDirOverride.Reset();
}
