/*
 * Registers the reflection data of the content test types and implements the fixture the content
 * tests run in. The property lists decide what the property system sees: a member missing from its
 * list, such as PostLoadCount, has no entry here. SetUp points the process-wide registry at a new
 * temporary directory, Write fills that directory, and ErrorText turns the errors the registry
 * recorded into text for failure messages. TearDown resets the loading state, purges what was
 * loaded and deletes the directory.
 */
#include "Engine/Content/ContentTestTypes.h"

#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <fstream>
#include <unistd.h>

// Enumerators are listed by name only; Angry is second in its list but has the value 7 in the
// header.
ZE_ENUM(EContentTestShape, Cube, Sphere, Cone)
ZE_ENUM(EContentTestMood, Calm, Angry)

ZE_BEGIN_REFLECT_STRUCT(FContentTestPoint)
ZE_PROPERTY(Count)
ZE_PROPERTY(Weight)
ZE_PROPERTY(Tag)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FContentTestSlot)
ZE_PROPERTY(Point)
ZE_PROPERTY(Values)
ZE_PROPERTY(Shape)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UContentTestMesh, nullptr, CLASS_None)
ZE_PROPERTY(Size)
ZE_PROPERTY(Color)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UContentTestModifier, nullptr, CLASS_EditInlineNew)
ZE_PROPERTY(Amount)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UContentTestScaledModifier, nullptr, CLASS_EditInlineNew)
ZE_PROPERTY(Scale)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UContentTestData, nullptr, CLASS_None)
ZE_PROPERTY(Count)
ZE_PROPERTY(Small)
ZE_PROPERTY(Speed)
ZE_PROPERTY(Precise)
ZE_PROPERTY(bEnabled)
ZE_PROPERTY(Label)
ZE_PROPERTY(Id)
ZE_PROPERTY(Title)
ZE_PROPERTY(Shape)
ZE_PROPERTY(Mood)
ZE_PROPERTY(Offset)
ZE_PROPERTY(Turn)
ZE_PROPERTY(Tint)
ZE_PROPERTY(Placement)
ZE_PROPERTY(Slot)
ZE_PROPERTY(Slots)
ZE_PROPERTY(Tags)
ZE_PROPERTY(Scores)
ZE_PROPERTY(ByShape)
ZE_PROPERTY(ByOffset)
ZE_PROPERTY(Mesh)
ZE_PROPERTY(LazyMesh)
ZE_PROPERTY(MeshClass)
ZE_PROPERTY(AnyPath)
ZE_PROPERTY_EX(Modifier, CPF_InstancedReference, "")
ZE_PROPERTY_EX(Modifiers, CPF_InstancedReference, "")
ZE_PROPERTY(SharedModifier)
ZE_PROPERTY(Next)
ZE_PROPERTY_EX(Scratch, CPF_Transient, "")
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UContentTestPawn, nullptr, CLASS_None)
ZE_PROPERTY(Health)
ZE_PROPERTY(Lives)
ZE_PROPERTY_EX(Body, CPF_InstancedReference, "")
ZE_END_REFLECT()

void Content::SetUp()
{
    // Process id and counter keep roots apart, both between test processes running at once and
    // between SetUp calls in one process: the first ends in -0, the next in -1.
    static int32 Counter = 0;
    Root = std::filesystem::temp_directory_path() / ("zimble-content-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
    // A finished process with the same id may have left this directory behind, and its files would
    // otherwise count as content.
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root);
    Registry().ResetForTests();
    Registry().SetContentRoot(ZE::FromUtf8(Root.string()));
    ZE::FAsyncLoading::ResetForTests();
}

void Content::TearDown()
{
    ZE::FAsyncLoading::ResetForTests();
    Registry().ResetForTests();
    // Frees what the test loaded, so a dangling reference shows up here rather than later.
    ZE::PurgeGarbage();
    // The registry lets go of Root before the directory is deleted.
    Registry().SetContentRoot(FString());
    std::filesystem::remove_all(Root);
}

void Content::Write(std::string_view Relative, std::string_view Text) const
{
    const std::filesystem::path Path = Root / std::filesystem::path(Relative);
    // Lets a test write "Data/DA_Fine.json" while only Root exists; folders already there are left
    // alone.
    std::filesystem::create_directories(Path.parent_path());
    // Binary mode keeps the bytes exactly as given, and the temporary stream closes at the end of
    // the statement, so the file is complete when Write returns.
    std::ofstream(Path, std::ios::binary) << Text;
}

FString Content::ErrorText()
{
    FString Out;
    for (const ZE::FContentError& Error : Registry().GetErrors())
    {
        Out += Error.ToString();
        Out += TEXT("\n");
    }
    return Out;
}
