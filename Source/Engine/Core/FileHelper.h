// FFileHelper: whole-file reads and writes for saves, config and content. Writes are
// atomic (temporary file in the same folder, flushed, renamed over the old one), and
// the folders on the way are created. Text is read and written as UTF-8.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <string>
#include <string_view>

class IFileManager;

struct FFileHelper
{
    enum class EHashOptions
    {
        None = 0,
        EnableVerify = 1 << 0,
        ErrorMissingHash = 1 << 1,
    };

    enum class EEncodingOptions
    {
        AutoDetect,   // UTF-8 without a byte-order mark
        ForceAnsi,    // Latin-1; other characters become '?'
        ForceUnicode, // UTF-16 LE with a byte-order mark
        ForceUTF8,    // with a byte-order mark
        ForceUTF8WithoutBOM,
    };

    static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags = 0);
    // Reads UTF-8 (with or without a byte-order mark) or UTF-16 with one.
    static bool LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags = EHashOptions::None,
                                 uint32 ReadFlags = 0);
    static bool LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename);
    static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename, IFileManager* FileManager = nullptr,
                                uint32 WriteFlags = 0);
    static bool SaveStringToFile(const FString& String, const TCHAR* Filename,
                                 EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect, IFileManager* FileManager = nullptr,
                                 uint32 WriteFlags = 0);
};

namespace ZE
{
struct FFileUtil
{
    // Temporary file beside Path, written, fsync'd and renamed over Path. The old file
    // is intact on any failure.
    static bool WriteAtomically(const FString& Path, std::string_view Bytes);
    // Renames Path to "<Path>.corrupt.<n>" with the first n (from 1) not taken; returns
    // the new path, or an empty string when Path is missing or cannot be moved.
    static FString MoveAside(const FString& Path);
    // Copies Path to the first free "<Path>.corrupt.<n>", leaving Path in place; returns the copy's
    // path, or an empty string when Path cannot be read or the copy cannot be written.
    static FString CopyAside(const FString& Path);
    static bool MakeDirectoryTree(const FString& Dir);
    static bool ReadFile(const FString& Path, std::string& OutBytes);
    // True when the file is gone afterwards (also when it never existed).
    static bool DeleteFile(const FString& Path);

    // Files a run wanted to write and could not (every failed WriteAtomically, and writers with
    // their own path such as screenshots), so the program can report them in its exit code.
    static void NoteFailedWrite(const FString& Path);
    static TArray<FString> GetFailedWrites();
    static void ResetFailedWrites();
};
} // namespace ZE
