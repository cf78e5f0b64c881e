// Where save slots live: one JSON file per slot and user under <data>/SaveGames/, holding the save
// object's class path and its non-transient properties by name (UGameplayStatics::SaveGameToSlot and
// friends read and write them). Tests use the path and raw-file helpers to look at or break a save.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <string_view>

namespace ZE
{
struct FSaveGameSlots
{
    // Letters, digits, '_', '-' and '.' only, at least one of them.
    static bool IsValidSlotName(const FString& SlotName);
    // "<data>/SaveGames/".
    static FString GetSaveGamesDir();
    // "<slot>.sav" for user 0, "<slot>.u<n>.sav" for user n; empty for a refused name or a negative user.
    static FString GetSlotFilePath(const FString& SlotName, int32 UserIndex);

    // Test helpers: the moved-aside copies of a slot's file ("<file>.corrupt.<n>", by n), and a raw write.
    static TArray<FString> FindCorruptCopies(const FString& SlotName, int32 UserIndex);
    static bool WriteRawSlotFile(const FString& SlotName, int32 UserIndex, std::string_view Bytes);
};
} // namespace ZE
