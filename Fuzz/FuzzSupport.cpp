/*
 * Gives a fuzz process a temporary folder of its own, made on first use and removed at exit. The
 * engine's data folder is pointed into it while the project folder stays the real one. A failure
 * to make the folder or write an input aborts, so no run goes on with stale bytes.
 */
#include "FuzzSupport.h"

#include "Core/Paths.h"
#include "Core/StringConv.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace ZE::Fuzz
{
namespace
{
void RemoveScratch()
{
    // Errors are swallowed because an exception leaving an exit handler would terminate the
    // process.
    std::error_code Ignored;
    std::filesystem::remove_all(ScratchDir(), Ignored);
}
} // namespace

std::string ProjectDir()
{
    const char* Override = std::getenv("ZIMBLE_PROJECT_DIR");
    return Override && *Override ? std::string(Override) : std::string(ZIMBLE_SOURCE_DIR);
}

std::string ScratchDir()
{
    // Never freed: the exit handler that removes the folder runs after static destructors would.
    static const std::string* const Dir = []
    {
        std::string Template = (std::filesystem::temp_directory_path() / "zimble-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place, so Template holds the real path afterwards.
        if (!::mkdtemp(Template.data()))
        {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit(&RemoveScratch);
        return new std::string(Template);
    }();
    return *Dir;
}

void WriteInput(const std::string& Path, const uint8_t* Data, size_t Size)
{
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    if (!Out)
    {
        std::fprintf(stderr, "fuzz: cannot write %s\n", Path.c_str());
        std::abort();
    }
}

std::string MakeContentRoot()
{
    namespace fs = std::filesystem;
    const fs::path Root = fs::path(ScratchDir()) / "Content";
    fs::create_directories(Root / "Fuzz");
    for (const fs::directory_entry& Entry : fs::directory_iterator(fs::path(ProjectDir()) / "Content"))
    {
        // Call once per process: links left by an earlier call, or a shipped entry named Fuzz,
        // make this throw.
        fs::create_directory_symlink(Entry.path(), Root / Entry.path().filename());
    }
    return Root.string() + "/";
}

void UseProjectAndScratchData()
{
    std::filesystem::create_directories(ScratchDir() + "/data/Config");
    FPathHooks::SetProjectDir(FromUtf8(ProjectDir()));
    FPathHooks::SetDataDir(FromUtf8(ScratchDir() + "/data"));
}
} // namespace ZE::Fuzz
