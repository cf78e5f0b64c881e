// FPaths: where the project's content and config live and where saves, user config
// and screenshots go (the data directory), plus filename helpers. Directories come
// back with a trailing '/'. Tests point both roots elsewhere through ZE::FPathHooks.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

struct FPaths
{
    // -ProjectDir=, else the first folder holding Content/ and Config/ going up from
    // the executable (ZIMBLE_PROJECT_DIR, when set, comes before that search).
    static FString ProjectDir();
    static FString ProjectContentDir();
    static FString ProjectConfigDir();
    // The data directory: -DataDir=, else $XDG_DATA_HOME/zimble, else ~/.local/share/zimble.
    static FString ProjectSavedDir();
    static FString GeneratedConfigDir();
    static FString ScreenShotDir();

    // "a/b/c.txt" -> "c.txt"
    static FString GetCleanFilename(const FString& InPath);
    // "a/b/c.txt" -> "c" (or "a/b/c" without bRemovePath)
    static FString GetBaseFilename(const FString& InPath, bool bRemovePath = true);
    // "a/b/c.txt" -> "txt" (".txt" with bIncludeDot); "" when the last part has no dot
    static FString GetExtension(const FString& InPath, bool bIncludeDot = false);
    // "a/b/c.txt" -> "a/b"
    static FString GetPath(const FString& InPath);
    // "a/b/c/" -> "c"
    static FString GetPathLeaf(const FString& InPath);
    static FString ChangeExtension(const FString& InPath, const FString& InNewExtension);

    static bool FileExists(const FString& InPath);
    static bool DirectoryExists(const FString& InPath);
    static bool IsRelative(const FString& InPath);

    // Backslashes become '/'.
    static void NormalizeFilename(FString& InPath);
    // As NormalizeFilename, and drops a trailing '/'.
    static void NormalizeDirectoryName(FString& InPath);
    // Folds "." and "x/.."; false (path untouched) when ".." would climb above the start.
    static bool CollapseRelativeDirectories(FString& InPath);
    static FString ConvertRelativePathToFull(const FString& InPath);
    static FString ConvertRelativePathToFull(const FString& BasePath, const FString& InPath);

    // Joins with one '/' between parts; empty parts are skipped.
    template <typename... PathTypes> static FString Combine(const PathTypes&... InPaths)
    {
        FString Result;
        (AppendPart(Result, InPaths), ...);
        return Result;
    }

private:
    static void AppendPart(FString& Result, const FString& Part) { Result /= Part; }
    static void AppendPart(FString& Result, const TCHAR* Part) { Result /= Part; }
};

namespace ZE
{
struct FPathHooks
{
    // An empty string clears the override.
    static void SetProjectDir(const FString& Dir);
    static void SetDataDir(const FString& Dir);
    static void Reset();
};
} // namespace ZE
