// Opening levels: a level file from content becomes a running Game world, and level travel
// requested with OpenLevel runs at the start of the next frame (the engine loop's travel step).
// The engine loop opens the first map through it; the engine fixture opens test levels.
//
// A level file (Content/<path>/L_Name.json):
//   {"level": {
//     "gameMode": "/Script/Zimble.MyGameMode" | ".../BP_Mode.BP_Mode_C",        (optional)
//     "worldSettings": {"class": "<AWorldSettings subclass>", "properties": {...}},   (both optional)
//     "actors": [{"class": "<actor class>", "name": "Spawner",                   (name optional)
//                 "transform": {"location": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z]},
//                 "properties": {...},                        (the actor's reflected names)
//                 "components": {"<subobject name>": {...}}}]}}  (each a component's reflected names)
// Every transform part is optional (zero location and rotation, unit scale). A missing file is
// PackageMissing; a file that does not parse, has the wrong shape or names an unknown class is
// LoadMapFailure, and nothing changes. A property that cannot be set is recorded in the content
// registry's errors and logged; the level still opens.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/Transform.h"
#include "GameFramework/Engine.h"
#include "UObject/AssetRegistry.h"

#include <nlohmann/json.hpp>

class UClass;
class UGameInstance;
class UWorld;

namespace ZE
{
// A level file read and checked, its classes resolved; nothing made yet.
struct FLevelDescription
{
    struct FPlacedActor
    {
        UClass* Class = nullptr;
        FName Name;
        FTransform Transform;
        bool bHasTransform = false;
        // Objects (or null) as the file gives them.
        FJsonValue Properties;
        FJsonValue Components;
        FString Field;
    };

    // "/Game/Maps/L_Cube"; empty for a world made from a game mode class.
    FString PackageName;
    // "L_Cube": the world's name.
    FString LevelName;
    // "Maps/L_Cube.json", for errors.
    FString File;
    UClass* GameModeClass = nullptr;
    UClass* WorldSettingsClass = nullptr;
    FJsonValue WorldSettingsProperties;
    TArray<FPlacedActor> Actors;
};

struct FLevelLoader
{
    // Finds ("L_Cube" or its full /Game/ path) and reads a level. False with the failure kind and a message
    // (also recorded in the content registry's errors).
    static bool ReadLevel(const FString& LevelName, FLevelDescription& Out, ETravelFailure::Type& OutFailure, FString& OutError);
    // A level with only a game mode (null: the default game mode) and no placed actors.
    static FLevelDescription DescribeGameModeLevel(UClass* GameModeClass, const FString& LevelName);

    // Makes the world current for the game instance and starts it: world subsystems, game mode,
    // world settings overrides, placed actors (deferred spawns, overrides applied before they
    // finish), local players' login, then world BeginPlay, then PostLoadMapWithWorld. There must
    // be no current world in play.
    static UWorld* StartLevel(UGameInstance& GameInstance, const FLevelDescription& Level, const FString& Options = FString());

    // The game mode a level without one gets: GlobalDefaultGameMode from the engine config, else AGameModeBase.
    static UClass* GetDefaultGameModeClass();
};

enum class ETravelEvent : uint8
{
    // OpenLevel (or FTravel::Request) recorded a travel.
    Requested,
    // The new world has begun play.
    Loaded,
    // PostLoadMapWithWorld was broadcast.
    PostLoad,
    // OnTravelFailure was broadcast; the current world runs on.
    Failed,
};

struct FTravelRecord
{
    ETravelEvent Event = ETravelEvent::Requested;
    // As requested, or the level's name once loaded.
    FString Level;
    FString Options;
    ETravelFailure::Type Failure = ETravelFailure::NoLevel;
    FString Error;
    uint64 Frame = 0;
};

// Level travel: one pending request (a later one replaces it), kept as the game world context's
// TravelURL ("L_Cube" or "L_Cube?Options", as UGameplayStatics::OpenLevel writes it) and executed
// at the start of the next frame, never inside the call. Travel replaces the game instance's world: PreLoadMap, EndPlay(LevelTransition)
// for every actor, world subsystems deinitialise and timers go, the level-transition hooks run,
// the new world starts (StartLevel), and the old world is freed at the end of that frame.
struct FTravel
{
    // What OpenLevel does; Options with or without their leading '?'.
    static void Request(const FString& LevelName, const FString& Options = FString());
    static bool HasPendingRequest();
    static FString GetPendingLevel();

    // The engine loop's travel step.
    static void ProcessPending(UGameInstance& GameInstance);
    // Loads a level in place of the game instance's current world, now. False (the current world
    // kept, OnTravelFailure broadcast) when the level cannot be opened.
    static bool TravelNow(UGameInstance& GameInstance, const FString& LevelName, const FString& Options = FString(),
                          FString* OutError = nullptr);
    // Worlds left by travel this frame: the engine loop destroys them before the purge.
    static void DestroyLeftWorlds();

    // ---- Tests ----
    // The next travel fails with that kind, whatever the level.
    static void FailNextTravel(ETravelFailure::Type Failure = ETravelFailure::LoadMapFailure);
    static const TArray<FTravelRecord>& GetRecords();
    static int32 CountRecords(ETravelEvent Event);
    static void ClearRecords();
    // Drops the pending request, the failure switch and the records.
    static void ResetForTests();
};
} // namespace ZE
