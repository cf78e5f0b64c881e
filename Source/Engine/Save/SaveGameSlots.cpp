/*
 * Turns save objects into JSON slot files and back, and decides which file a slot name and user
 * number mean. GetSlotFilePath is the single gate: it returns an empty path for a refused slot,
 * and the save, load, query and delete calls stop on that before touching the disk. Loading checks
 * the file in stages, from bytes to JSON to shape to class, and a failure at one of these stages
 * moves the file aside and returns null. After such a move the slot counts as absent, so a later
 * load finds no file there.
 */
#include "Save/SaveGameSlots.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "GameFramework/GameplayStatics.h"
#include "Save/SaveGame.h"
#include "UObject/AssetRegistry.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/PropertyJson.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

DEFINE_LOG_CATEGORY_STATIC(LogSaveGame, Log, All);

namespace ZE
{
namespace
{
// Path separators are left out, so a slot name stays a single file name inside the save folder;
// even ".." just becomes "...sav".
bool IsSlotChar(TCHAR C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_' || C == u'-' || C == u'.';
}

// Logs why a slot was refused; the disk is never touched for it.
FString CheckedSlotPath(const FString& SlotName, int32 UserIndex)
{
    const FString Path = FSaveGameSlots::GetSlotFilePath(SlotName, UserIndex);
    if (Path.IsEmpty())
    {
        UE_LOG(LogSaveGame, Warning, TEXT("Refused save slot \"%s\" for user %d"), *SlotName, UserIndex);
    }
    return Path;
}

// Keeps the unreadable file for whoever wants to look at it, and makes the slot absent.
void MoveCorruptAside(const FString& Path, const FString& Why)
{
    const FString Aside = FFileUtil::MoveAside(Path);
    // When the move fails the file stays in place, so the slot still exists and the next load
    // meets the same problem.
    if (Aside.IsEmpty())
    {
        UE_LOG(LogSaveGame, Error, TEXT("Save %s cannot be read (%s) and cannot be moved aside"), *Path, *Why);
        return;
    }
    UE_LOG(LogSaveGame, Warning, TEXT("Save %s cannot be read (%s); moved to %s"), *Path, *Why, *Aside);
}
} // namespace

bool FSaveGameSlots::IsValidSlotName(const FString& SlotName)
{
    // Emptiness needs its own test because all_of is true for an empty range.
    return !SlotName.IsEmpty() && std::all_of(SlotName.begin(), SlotName.end(), IsSlotChar);
}

FString FSaveGameSlots::GetSaveGamesDir()
{
    return FPaths::ProjectSavedDir() + TEXT("SaveGames/");
}

FString FSaveGameSlots::GetSlotFilePath(const FString& SlotName, int32 UserIndex)
{
    if (!IsValidSlotName(SlotName) || UserIndex < 0)
    {
        return FString();
    }
    FString File = SlotName;
    // User 0 gets no suffix: "Slot1" is "Slot1.sav" for user 0 and "Slot1.u2.sav" for user 2.
    if (UserIndex != 0)
    {
        File += FString::Printf(TEXT(".u%d"), UserIndex);
    }
    return GetSaveGamesDir() + File + TEXT(".sav");
}

TArray<FString> FSaveGameSlots::FindCorruptCopies(const FString& SlotName, int32 UserIndex)
{
    TArray<FString> Result;
    const FString Path = GetSlotFilePath(SlotName, UserIndex);
    if (Path.IsEmpty())
    {
        return Result;
    }
    const std::string Prefix = ToUtf8(FPaths::GetCleanFilename(Path)) + ".corrupt.";
    TArray<TPair<long, FString>> Found;
    // With an error code the iterator does not throw when the save folder does not exist yet; the
    // range is empty and so is the result.
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(ToUtf8(GetSaveGamesDir()), Error))
    {
        const std::string Name = Entry.path().filename().string();
        // A name that ends right after the prefix is skipped here, since an empty number would
        // pass the digit test below.
        if (Name.rfind(Prefix, 0) != 0 || Name.size() == Prefix.size())
        {
            continue;
        }
        const std::string Number = Name.substr(Prefix.size());
        if (std::all_of(Number.begin(), Number.end(), [](char C) { return C >= '0' && C <= '9'; }))
        {
            Found.Add({std::strtol(Number.c_str(), nullptr, 10), FromUtf8(Entry.path().string())});
        }
    }
    // Directory order is unspecified, and sorting by name would put copy 10 before copy 2, so the
    // parsed numbers are compared.
    Found.Sort([](const TPair<long, FString>& A, const TPair<long, FString>& B) { return A.Key < B.Key; });
    for (const TPair<long, FString>& Copy : Found)
    {
        Result.Add(Copy.Value);
    }
    return Result;
}

bool FSaveGameSlots::WriteRawSlotFile(const FString& SlotName, int32 UserIndex, std::string_view Bytes)
{
    const FString Path = GetSlotFilePath(SlotName, UserIndex);
    return !Path.IsEmpty() && FFileUtil::WriteAtomically(Path, Bytes);
}
} // namespace ZE

USaveGame* UGameplayStatics::CreateSaveGameObject(TSubclassOf<USaveGame> SaveGameClass)
{
    UClass* Class = SaveGameClass.Get();
    // The base class is refused as well as abstract subclasses, because a save needs a concrete
    // class to be made again on load.
    if (!Class || Class == USaveGame::StaticClass() || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    return NewObject<USaveGame>(GetTransientPackage(), Class);
}

bool UGameplayStatics::SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, const int32 UserIndex)
{
    // Checked before the path, so an invalid object returns false without logging a refused slot.
    if (!IsValid(SaveGameObject))
    {
        return false;
    }
    const FString Path = ZE::CheckedSlotPath(SlotName, UserIndex);
    if (Path.IsEmpty())
    {
        return false;
    }
    return ZE::FFileUtil::WriteAtomically(Path, ZE::PrintJson(ZE::ObjectToJson(SaveGameObject)));
}

USaveGame* UGameplayStatics::LoadGameFromSlot(const FString& SlotName, const int32 UserIndex)
{
    const FString Path = ZE::CheckedSlotPath(SlotName, UserIndex);
    // A missing file is the ordinary case of an empty slot: null comes back and nothing is moved
    // aside.
    if (Path.IsEmpty() || !std::filesystem::exists(std::filesystem::path(ZE::ToUtf8(Path))))
    {
        return nullptr;
    }
    std::string Bytes;
    if (!ZE::FFileUtil::ReadFile(Path, Bytes))
    {
        ZE::MoveCorruptAside(Path, TEXT("read error"));
        return nullptr;
    }
    ZE::FJsonValue Json;
    FString ParseError;
    if (!ZE::ParseJson(Bytes, Json, ParseError))
    {
        ZE::MoveCorruptAside(Path, ParseError);
        return nullptr;
    }
    // "class" is required, while "properties" may be left out, which gives an object holding its
    // class defaults. If present it must be an object, as the property reader below expects.
    if (!Json.is_object() || !Json.contains("class") || !Json["class"].is_string() ||
        (Json.contains("properties") && !Json["properties"].is_object()))
    {
        ZE::MoveCorruptAside(Path, TEXT("expected {\"class\", \"properties\"}"));
        return nullptr;
    }
    FString ClassError;
    // USaveGame is passed as the required base, so the path in the file has to name a save class.
    UClass* Class = ZE::ResolveClassPath(ZE::JsonToFString(Json["class"]), USaveGame::StaticClass(), ClassError);
    if (!Class || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        // ClassError explains a class that did not resolve; an abstract one did resolve, so its
        // message is built here.
        ZE::MoveCorruptAside(Path, Class ? Class->GetPathName() + TEXT(" is abstract") : ClassError);
        return nullptr;
    }

    USaveGame* SaveGame = NewObject<USaveGame>(GetTransientPackage(), Class);
    if (Json.contains("properties"))
    {
        // A field that no longer fits keeps its default rather than costing the player the whole save.
        ZE::FJsonReadContext Context;
        Context.File = Path;
        // Lets a save written before a property was removed or renamed still load; the stale entry
        // is skipped.
        Context.bIgnoreUnknownProperties = true;
        ZE::JsonToObjectProperties(SaveGame, Json["properties"], Context);
    }
    return SaveGame;
}

bool UGameplayStatics::DoesSaveGameExist(const FString& SlotName, const int32 UserIndex)
{
    // Takes the path directly rather than through CheckedSlotPath, so merely asking about a
    // refused name logs no warning.
    const FString Path = ZE::FSaveGameSlots::GetSlotFilePath(SlotName, UserIndex);
    return !Path.IsEmpty() && FPaths::FileExists(Path);
}

bool UGameplayStatics::DeleteGameInSlot(const FString& SlotName, const int32 UserIndex)
{
    const FString Path = ZE::CheckedSlotPath(SlotName, UserIndex);
    // Returns false when there was no file to delete. Copies moved aside earlier have other names
    // and stay on disk.
    return !Path.IsEmpty() && FPaths::FileExists(Path) && ZE::FFileUtil::DeleteFile(Path);
}
