/*
 * Loads whole files as bytes, text or lines, and saves them so that readers see either the old
 * file or the complete new one. Loading goes through ReadFile, and text is then decoded by its
 * byte order mark. Saving first builds the full byte string, then WriteAtomically writes it to a
 * temporary file in the target's folder and renames it into place. Failures after the path check
 * are recorded in a mutex-guarded list that callers can query and reset. Existing files can also
 * be moved or copied to a numbered name beside the original.
 */
#include "Core/FileHelper.h"

#include "Core/Logging.h"
#include "Core/StringConv.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFileHelper, Log, All);

namespace
{
// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", so the result can always be
// opened as a folder.
std::string ParentDir(const std::string& Path)
{
    const SIZE_T Slash = Path.rfind('/');
    if (Slash == std::string::npos)
    {
        return ".";
    }
    return Slash == 0 ? std::string("/") : Path.substr(0, Slash);
}

// A single write may accept only part of the data, so the loop advances by what was taken until
// nothing is left. An interrupted call is retried; an empty buffer succeeds without writing.
bool WriteAll(int Fd, const char* Data, SIZE_T Size)
{
    while (Size > 0)
    {
        const ssize_t N = ::write(Fd, Data, Size);
        if (N < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        Data += N;
        Size -= SIZE_T(N);
    }
    return true;
}

bool PathExists(const std::string& Path)
{
    struct stat St;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing and its name is not reused.
    return ::lstat(Path.c_str(), &St) == 0;
}

FString DecodeText(const std::string& Bytes)
{
    const auto* B = reinterpret_cast<const unsigned char*>(Bytes.data());
    const SIZE_T N = Bytes.size();
    // The mark also gives the byte order: FF FE 41 00 and FE FF 00 41 both decode to "A".
    if (N >= 2 && ((B[0] == 0xFF && B[1] == 0xFE) || (B[0] == 0xFE && B[1] == 0xFF)))
    {
        const bool bLittle = B[0] == 0xFF;
        std::u16string Text;
        Text.reserve(N / 2);
        // Starts after the mark and stops when no full pair is left, so an odd trailing byte is
        // dropped.
        for (SIZE_T I = 2; I + 1 < N; I += 2)
        {
            Text.push_back(bLittle ? char16_t(B[I] | (B[I + 1] << 8)) : char16_t((B[I] << 8) | B[I + 1]));
        }
        return FString(std::move(Text));
    }
    if (N >= 3 && B[0] == 0xEF && B[1] == 0xBB && B[2] == 0xBF)
    {
        // Skips the three mark bytes, which would otherwise show up as an invisible first
        // character.
        return ZE::FromUtf8(std::string_view(Bytes).substr(3));
    }
    return ZE::FromUtf8(Bytes);
}

struct FFailedWrites
{
    std::mutex Mutex;
    TArray<FString> Paths;
};

// Saves may be written from worker threads.
FFailedWrites& FailedWrites()
{
    static FFailedWrites State;
    return State;
}

std::string AsideName(const std::string& Source, int32 N)
{
    return Source + ".corrupt." + std::to_string(N);
}
} // namespace

// Result is replaced only after a successful read; on failure it keeps its old contents.
bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags)
{
    std::string Bytes;
    if (!ZE::FFileUtil::ReadFile(FString(Filename), Bytes))
    {
        return false;
    }
    Result.Reset();
    Result.Reserve(int32(Bytes.size()));
    for (char C : Bytes)
    {
        Result.Add(uint8(C));
    }
    return true;
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags, uint32 ReadFlags)
{
    std::string Bytes;
    if (!ZE::FFileUtil::ReadFile(FString(Filename), Bytes))
    {
        return false;
    }
    Result = DecodeText(Bytes);
    return true;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
    FString Text;
    if (!LoadFileToString(Text, Filename))
    {
        return false;
    }
    Text.ParseIntoArrayLines(Result, false);
    // A final line break does not start another line.
    if (Result.Num() > 0 && Result[Result.Num() - 1].IsEmpty())
    {
        Result.RemoveAt(Result.Num() - 1);
    }
    return true;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename, IFileManager* FileManager, uint32 WriteFlags)
{
    return ZE::FFileUtil::WriteAtomically(FString(Filename),
                                          std::string_view(reinterpret_cast<const char*>(Array.GetData()), SIZE_T(Array.Num())));
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions,
                                   IFileManager* FileManager, uint32 WriteFlags)
{
    std::string Bytes;
    switch (EncodingOptions)
    {
    case EEncodingOptions::ForceAnsi:
        Bytes.reserve(SIZE_T(String.Len()));
        for (TCHAR C : String)
        {
            // Characters up to 0xFF become one byte each; higher ones cannot be represented and
            // turn into '?'.
            Bytes.push_back(C < 0x100 ? char(C) : '?');
        }
        break;
    case EEncodingOptions::ForceUnicode:
        // Little-endian mark, matching the low-byte-first order of the loop below, so DecodeText
        // reads it back correctly.
        Bytes = "\xFF\xFE";
        for (TCHAR C : String)
        {
            Bytes.push_back(char(C & 0xFF));
            Bytes.push_back(char(C >> 8));
        }
        break;
    case EEncodingOptions::ForceUTF8:
        Bytes = "\xEF\xBB\xBF" + ZE::ToUtf8(String);
        break;
    case EEncodingOptions::AutoDetect:
    case EEncodingOptions::ForceUTF8WithoutBOM:
        Bytes = ZE::ToUtf8(String);
        break;
    }
    return ZE::FFileUtil::WriteAtomically(FString(Filename), Bytes);
}

namespace ZE
{
// Returns true only once the data has been flushed and renamed onto the target. Until the rename,
// an existing target is untouched.
bool FFileUtil::WriteAtomically(const FString& Path, std::string_view Bytes)
{
    const std::string Target = ToUtf8(Path);
    if (Target.empty())
    {
        return false;
    }
    const std::string Dir = ParentDir(Target);
    if (!MakeDirectoryTree(FromUtf8(Dir)))
    {
        UE_LOG(LogFileHelper, Warning, TEXT("Cannot create folder %s"), *FromUtf8(Dir));
        NoteFailedWrite(Path);
        return false;
    }
    // Hidden and uniquely named, so it never passes for a real file of that folder.
    static std::atomic<uint32> Counter{0};
    const SIZE_T Slash = Target.rfind('/');
    const std::string Name = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // Process id and counter keep writers apart: "/s/a.sav" in process 42 first becomes
    // "/s/.a.sav.42.0.tmp".
    const std::string Temp = (Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1)) + "." + Name + "." +
                             std::to_string(::getpid()) + "." + std::to_string(Counter.fetch_add(1)) + ".tmp";

    // O_EXCL refuses a name that already exists, so a leftover or foreign file is not overwritten.
    const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0)
    {
        UE_LOG(LogFileHelper, Warning, TEXT("Cannot write %s: %s"), *Path, std::strerror(errno));
        NoteFailedWrite(Path);
        return false;
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the new
    // name pointing at incomplete contents.
    const bool bWritten = WriteAll(Fd, Bytes.data(), Bytes.size()) && ::fsync(Fd) == 0;
    // Closed even when writing failed, and its result counts, because some file systems report
    // write errors only at close.
    const bool bClosed = ::close(Fd) == 0;
    if (!bWritten || !bClosed || ::rename(Temp.c_str(), Target.c_str()) != 0)
    {
        UE_LOG(LogFileHelper, Warning, TEXT("Cannot write %s: %s"), *Path, std::strerror(errno));
        ::unlink(Temp.c_str());
        NoteFailedWrite(Path);
        return false;
    }
    // Make the rename itself durable; a failure here leaves a correct file, so it is ignored.
    const int DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd >= 0)
    {
        ::fsync(DirFd);
        ::close(DirFd);
    }
    return true;
}

// Renames the file to the first free numbered name and returns that name, or an empty string if
// the file is missing or cannot be moved.
FString FFileUtil::MoveAside(const FString& Path)
{
    const std::string Source = ToUtf8(Path);
    if (Source.empty() || !PathExists(Source))
    {
        return FString();
    }
    for (int32 N = 1; N < 100000; ++N)
    {
        const std::string Candidate = AsideName(Source, N);
        // The no-replace rename tests and claims the name in one step, so an aside file created
        // meanwhile by someone else is kept.
        if (::renameat2(AT_FDCWD, Source.c_str(), AT_FDCWD, Candidate.c_str(), RENAME_NOREPLACE) == 0)
        {
            return FromUtf8(Candidate);
        }
        if (errno == EEXIST)
        {
            continue;
        }
        // File systems without no-replace renames: check, then rename.
        if ((errno == EINVAL || errno == ENOSYS) && !PathExists(Candidate) && ::rename(Source.c_str(), Candidate.c_str()) == 0)
        {
            return FromUtf8(Candidate);
        }
        // With EINVAL or ENOSYS still set, the candidate already existed, so the next number is
        // tried. Other errors, including one from the plain rename, end the search.
        if (errno != EINVAL && errno != ENOSYS)
        {
            break;
        }
    }
    UE_LOG(LogFileHelper, Warning, TEXT("Cannot move aside %s: %s"), *Path, std::strerror(errno));
    return FString();
}

// Like MoveAside, but leaves the original in place. The source is read completely before any new
// file is created.
FString FFileUtil::CopyAside(const FString& Path)
{
    std::string Bytes;
    if (!ReadFile(Path, Bytes))
    {
        return FString();
    }
    const std::string Source = ToUtf8(Path);
    for (int32 N = 1; N < 100000; ++N)
    {
        const std::string Candidate = AsideName(Source, N);
        const int Fd = ::open(Candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (Fd < 0 && errno == EEXIST)
        {
            continue;
        }
        if (Fd < 0)
        {
            break;
        }
        const bool bWritten = WriteAll(Fd, Bytes.data(), Bytes.size()) && ::fsync(Fd) == 0;
        // close comes first in the condition so that the descriptor is released even after a
        // failed write. An incomplete copy is then deleted below.
        if (::close(Fd) == 0 && bWritten)
        {
            return FromUtf8(Candidate);
        }
        ::unlink(Candidate.c_str());
        break;
    }
    UE_LOG(LogFileHelper, Warning, TEXT("Cannot copy aside %s: %s"), *Path, std::strerror(errno));
    return FString();
}

void FFileUtil::NoteFailedWrite(const FString& Path)
{
    FFailedWrites& State = FailedWrites();
    std::lock_guard<std::mutex> Lock(State.Mutex);
    State.Paths.Add(Path);
}

TArray<FString> FFileUtil::GetFailedWrites()
{
    FFailedWrites& State = FailedWrites();
    std::lock_guard<std::mutex> Lock(State.Mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads add
    // entries.
    return State.Paths;
}

void FFileUtil::ResetFailedWrites()
{
    FFailedWrites& State = FailedWrites();
    std::lock_guard<std::mutex> Lock(State.Mutex);
    State.Paths.Empty();
}

bool FFileUtil::MakeDirectoryTree(const FString& Dir)
{
    const std::string Path = ToUtf8(Dir);
    if (Path.empty())
    {
        return false;
    }
    SIZE_T Pos = 0;
    while (Pos != std::string::npos)
    {
        // Searching from Pos + 1 steps over a leading slash: "/a/b" creates "/a", then "/a/b" once
        // no slash is left. Existing folders along the way are accepted.
        Pos = Path.find('/', Pos + 1);
        const std::string Part = Path.substr(0, Pos);
        if (!Part.empty() && ::mkdir(Part.c_str(), 0755) != 0 && errno != EEXIST)
        {
            return false;
        }
    }
    struct stat St;
    // mkdir reports EEXIST for an ordinary file too, so the final check makes sure the path really
    // is a folder, or a link to one.
    return ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// OutBytes is cleared first and again after a read error, so a failed call never leaves partial
// contents in it.
bool FFileUtil::ReadFile(const FString& Path, std::string& OutBytes)
{
    OutBytes.clear();
    const std::string Source = ToUtf8(Path);
    const int Fd = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
    {
        return false;
    }
    struct stat St;
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))
    {
        ::close(Fd);
        return false;
    }
    // The size is only a hint for the allocation. Reading continues until end of file, so a file
    // that grows or shrinks meanwhile is still handled.
    OutBytes.reserve(SIZE_T(St.st_size));
    char Buffer[65536];
    for (;;)
    {
        const ssize_t N = ::read(Fd, Buffer, sizeof(Buffer));
        if (N < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            ::close(Fd);
            OutBytes.clear();
            return false;
        }
        if (N == 0)
        {
            break;
        }
        OutBytes.append(Buffer, SIZE_T(N));
    }
    ::close(Fd);
    return true;
}

bool FFileUtil::DeleteFile(const FString& Path)
{
    const std::string Target = ToUtf8(Path);
    // A file that is already missing counts as deleted, so repeating the call is harmless.
    return ::unlink(Target.c_str()) == 0 || errno == ENOENT;
}
} // namespace ZE
