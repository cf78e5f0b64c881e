/*
 * Reads level files into checked descriptions, builds worlds from them and moves the game from one
 * world to the next. A travel request waits as a URL in the game's world context, or in the shared
 * travel state while there is no context, until ProcessPending takes it and calls TravelNow. The
 * new level is read in full before the old world is touched, so a failed read leaves the game
 * where it was. StartLevel then builds and begins the new world, while the old one waits for
 * DestroyLeftWorlds. Requests, failures and loads are recorded with their frame.
 */
#include "GameFramework/LevelLoader.h"

#include "Core/Logging.h"
#include "Core/Paths.h"
#include "GameFramework/Actor.h"
#include "GameFramework/CoreUObjectDelegates.h"
#include "GameFramework/EngineConfig.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"
#include "UObject/PropertyJson.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogLevelLoad, Log, All);

namespace ZE
{
namespace
{
// One instance serves the whole process, so a test has to reset what an earlier one left here.
struct FTravelState
{
    bool bPending = false;
    // Meaningful while bPending is set; a URL in the world context takes precedence over it.
    FString PendingURL;
    // The URL that Request has already recorded, kept so ProcessPending does not record the same
    // request twice.
    FString LastRecordedURL;
    bool bFailNext = false;
    ETravelFailure::Type FailNextKind = ETravelFailure::LoadMapFailure;
    TArray<FTravelRecord> Records;
    // Weak, so a world that goes away by other means before DestroyLeftWorlds is simply skipped
    // there.
    TArray<TWeakObjectPtr<UWorld>> LeftWorlds;
};

// Built on first use, so a request made before the engine exists already finds it constructed.
FTravelState& Travel()
{
    static FTravelState State;
    return State;
}

// The first game or play-in-editor context. Null means no engine or no such context yet, and
// callers then fall back to the URL held in FTravelState.
FWorldContext* FindGameContext()
{
    if (!GEngine)
    {
        return nullptr;
    }
    for (FWorldContext& Context : GEngine->GetWorldContexts())
    {
        if (Context.WorldType == EWorldType::Game || Context.WorldType == EWorldType::PIE)
        {
            return &Context;
        }
    }
    return nullptr;
}

// "L_Cube?Mode=1?Fast" -> "L_Cube", "?Mode=1?Fast": options keep their '?', as game modes read them.
void SplitURL(const FString& URL, FString& OutLevel, FString& OutOptions)
{
    // The first mark splits, so later ones stay inside the options. Without a mark the whole URL
    // is the level and the options are empty.
    const int32 Mark = URL.Find(TEXT("?"));
    OutLevel = Mark == INDEX_NONE ? URL : URL.Left(Mark);
    OutOptions = Mark == INDEX_NONE ? FString() : URL.Mid(Mark);
}

// Failure and Error carry meaning for Failed entries; the other events leave them at their
// defaults.
void Record(ETravelEvent Event, const FString& Level, const FString& Options = FString(),
            ETravelFailure::Type Failure = ETravelFailure::NoLevel, const FString& Error = FString())
{
    FTravelRecord Entry;
    Entry.Event = Event;
    Entry.Level = Level;
    Entry.Options = Options;
    Entry.Failure = Failure;
    Entry.Error = Error;
    Entry.Frame = GFrameCounter;
    Travel().Records.Add(MoveTemp(Entry));
}

// Collects a file's errors so the caller can record them all and report the first.
struct FLevelErrors
{
    FString File;
    TArray<FContentError> Errors;

    void Add(const FString& Field, const FString& Message) { Errors.Add({File, Field, Message}); }
};

// Goes on after a bad key so that each unknown one is reported: a stray "clas" under
// level.worldSettings becomes "level.worldSettings.clas". The match is exact, including case.
bool HasOnlyKeys(const FJsonValue& Object, std::initializer_list<const char*> Known, const FString& Field, FLevelErrors& Errors)
{
    bool bOk = true;
    for (auto It = Object.begin(); It != Object.end(); ++It)
    {
        if (std::none_of(Known.begin(), Known.end(), [&](const char* K) { return It.key() == K; }))
        {
            Errors.Add(Field + TEXT(".") + FromUtf8(It.key()), TEXT("unknown field"));
            bOk = false;
        }
    }
    return bOk;
}

// Checks the three elements before writing, so Out keeps its earlier value on failure.
// ReadTransform relies on that for its defaults.
bool ReadVector(const FJsonValue& Json, FVector& Out)
{
    if (!Json.is_array() || Json.size() != 3)
    {
        return false;
    }
    for (const FJsonValue& Element : Json)
    {
        if (!Element.is_number() || !std::isfinite(Element.get<double>()))
        {
            return false;
        }
    }
    Out = FVector(Json[0].get<double>(), Json[1].get<double>(), Json[2].get<double>());
    return true;
}

// Each part is optional: a missing one means zero location, zero rotation or unit scale. A bad
// part is reported and the others are still read, so one pass lists every mistake. Out is written
// even then; it is left alone only when Json is not an object.
bool ReadTransform(const FJsonValue& Json, const FString& Field, FTransform& Out, FLevelErrors& Errors)
{
    if (!Json.is_object())
    {
        Errors.Add(Field, TEXT("expected an object with location, rotation and scale"));
        return false;
    }
    bool bOk = HasOnlyKeys(Json, {"location", "rotation", "scale"}, Field, Errors);
    FVector Location = FVector::ZeroVector;
    FVector Rotation = FVector::ZeroVector;
    FVector Scale = FVector::OneVector;
    const struct
    {
        const char* Key;
        FVector* Value;
        const TCHAR* Expected;
    } Parts[] = {
        {"location", &Location, TEXT("expected [x, y, z]")},
        {"rotation", &Rotation, TEXT("expected [pitch, yaw, roll]")},
        {"scale", &Scale, TEXT("expected [x, y, z]")},
    };
    for (const auto& Part : Parts)
    {
        if (Json.contains(Part.Key) && !ReadVector(Json[Part.Key], *Part.Value))
        {
            Errors.Add(Field + TEXT(".") + FromUtf8(Part.Key), Part.Expected);
            bOk = false;
        }
    }
    // The file's order is pitch, yaw, roll, so [0, 90, 0] puts 90 in Rotation.Y and becomes a yaw
    // of 90 degrees.
    Out = FTransform(FRotator(Rotation.X, Rotation.Y, Rotation.Z), Location, Scale);
    return bOk;
}

// Every null return has added exactly one error, so callers can store the result unchecked and let
// the error list decide at the end.
UClass* ReadClass(const FJsonValue& Json, const FString& Field, const UClass* BaseClass, FLevelErrors& Errors)
{
    if (!Json.is_string())
    {
        Errors.Add(Field, TEXT("expected a class path"));
        return nullptr;
    }
    FString Message;
    UClass* Class = ResolveClassPath(JsonToFString(Json), BaseClass, Message);
    if (!Class)
    {
        Errors.Add(Field, Message);
        return nullptr;
    }
    // These classes are meant to be instantiated, and StartLevel checks that its spawns succeed,
    // so an abstract class has to be turned away while it is still a content error.
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        Errors.Add(Field, FString::Printf(TEXT("%s is abstract"), *Class->GetName()));
        return nullptr;
    }
    return Class;
}

// Tries the default subobjects first, then any valid component the actor owns, ignoring case. Null
// when neither matches, which StartLevel reports as a property error.
UObject* FindComponentByName(AActor* Actor, const FString& Name)
{
    if (UObject* Subobject = Actor->GetDefaultSubobjectByName(FName(*Name)))
    {
        return Subobject;
    }
    for (UActorComponent* Component : Actor->ZE_GetOwnedComponents())
    {
        if (IsValid(Component) && Component->GetName().Equals(Name, ESearchCase::IgnoreCase))
        {
            return Component;
        }
    }
    return nullptr;
}

} // namespace

// On success Out is complete and the failure outputs are not written. On failure Out is empty,
// OutError holds the first problem and the registry has the details. Nothing is spawned here, so a
// level can be checked without disturbing the running world.
bool FLevelLoader::ReadLevel(const FString& LevelName, FLevelDescription& Out, ETravelFailure::Type& OutFailure, FString& OutError)
{
    FContentRegistry& Registry = FContentRegistry::Get();
    Out = FLevelDescription();
    FString PackageName = Registry.FindLevelFile(LevelName);
    FContentPath Path;
    if (PackageName.IsEmpty() && LevelName.StartsWith(TEXT("/")) && FContentRegistry::ParsePath(LevelName, Path) &&
        FPaths::FileExists(Registry.GetFilenameForPath(Path.PackageName)))
    {
        // Named by path, the file is there but is not a readable level: reading it says why.
        PackageName = Path.PackageName;
    }
    if (PackageName.IsEmpty())
    {
        OutFailure = ETravelFailure::PackageMissing;
        OutError = FString::Printf(TEXT("no level %s"), *LevelName);
        Registry.AddError({LevelName, FString(), OutError});
        return false;
    }
    // Path has been filled only if the fallback above ran; a name the registry found still needs
    // parsing.
    FContentRegistry::ParsePath(PackageName, Path);
    FLevelErrors Errors;
    Errors.File = FContentRegistry::GetRelativeFilename(Path);

    // The registry's list may hold errors from earlier loads. With 3 in it beforehand, the first
    // one from this read is at index 3, and that is the one passed to the caller.
    const int32 ErrorsBefore = Registry.GetErrors().Num();
    FJsonValue Json;
    if (!Registry.ReadLevelFile(PackageName, Json))
    {
        OutFailure = ETravelFailure::LoadMapFailure;
        OutError = Registry.GetErrors().Num() > ErrorsBefore ? Registry.GetErrors()[ErrorsBefore].ToString()
                                                             : FString::Printf(TEXT("cannot read %s"), *Errors.File);
        return false;
    }

    Out.PackageName = PackageName;
    Out.LevelName = Path.GetPackageLeaf();
    Out.File = Errors.File;
    const FJsonValue& Level = Json["level"];

    // A missing or null game mode takes the configured default. One that is present but wrong does
    // not: it adds an error and fails the level.
    if (Level.contains("gameMode") && !Level["gameMode"].is_null())
    {
        Out.GameModeClass = ReadClass(Level["gameMode"], TEXT("level.gameMode"), AGameModeBase::StaticClass(), Errors);
    }
    else
    {
        Out.GameModeClass = GetDefaultGameModeClass();
    }

    if (Level.contains("worldSettings"))
    {
        const FJsonValue& Settings = Level["worldSettings"];
        HasOnlyKeys(Settings, {"class", "properties"}, TEXT("level.worldSettings"), Errors);
        if (Settings.contains("class"))
        {
            Out.WorldSettingsClass = ReadClass(Settings["class"], TEXT("level.worldSettings.class"), AWorldSettings::StaticClass(), Errors);
        }
        if (Settings.contains("properties"))
        {
            if (Settings["properties"].is_object())
            {
                Out.WorldSettingsProperties = Settings["properties"];
            }
            else
            {
                Errors.Add(TEXT("level.worldSettings.properties"), TEXT("expected an object"));
            }
        }
    }

    if (Level.contains("actors"))
    {
        const FJsonValue& Actors = Level["actors"];
        // A bad entry does not end the loop, so errors in later actors are reported in the same
        // load.
        for (size_t Index = 0; Index < Actors.size(); ++Index)
        {
            const FJsonValue& Entry = Actors[Index];
            FLevelDescription::FPlacedActor Actor;
            // The prefix for this actor's errors, here and later in StartLevel: the second entry
            // gives "level.actors[1]", and its class "level.actors[1].class".
            Actor.Field = FString::Printf(TEXT("level.actors[%d]"), int32(Index));
            Actor.Class = ReadClass(Entry["class"], Actor.Field + TEXT(".class"), AActor::StaticClass(), Errors);
            if (Entry.contains("name"))
            {
                const FString Name = JsonToFString(Entry["name"]);
                if (Name.IsEmpty())
                {
                    Errors.Add(Actor.Field + TEXT(".name"), TEXT("expected a name"));
                }
                else if (Out.Actors.ContainsByPredicate([&](const FLevelDescription::FPlacedActor& Other)
                                                        { return Other.Name == FName(*Name); }))
                {
                    // Out.Actors holds just the entries before this one, so of two actors sharing
                    // a name the later one gets the error.
                    Errors.Add(Actor.Field + TEXT(".name"), FString::Printf(TEXT("%s names another actor of this level"), *Name));
                }
                Actor.Name = FName(*Name);
            }
            if (Entry.contains("transform"))
            {
                ReadTransform(Entry["transform"], Actor.Field + TEXT(".transform"), Actor.Transform, Errors);
                // Set even when the transform had errors; those errors discard the whole
                // description below.
                Actor.bHasTransform = true;
            }
            if (Entry.contains("properties"))
            {
                Actor.Properties = Entry["properties"];
            }
            if (Entry.contains("components"))
            {
                // Only the shape is checked here. Whether a component of that name exists is not
                // known until the actor is spawned, so StartLevel reports unknown names, and as
                // warnings rather than as a failed load.
                Actor.Components = Entry["components"];
                for (auto It = Actor.Components.begin(); It != Actor.Components.end(); ++It)
                {
                    if (!It.value().is_object())
                    {
                        Errors.Add(Actor.Field + TEXT(".components.") + FromUtf8(It.key()),
                                   TEXT("expected an object of property overrides"));
                    }
                }
            }
            Out.Actors.Add(MoveTemp(Actor));
        }
    }

    if (!Errors.Errors.IsEmpty())
    {
        for (const FContentError& Error : Errors.Errors)
        {
            Registry.AddError(Error);
        }
        OutFailure = ETravelFailure::LoadMapFailure;
        OutError = Errors.Errors[0].ToString();
        // Drops the partial result, which may hold null classes: a null GameModeClass would stop
        // StartLevel at its first check.
        Out = FLevelDescription();
        return false;
    }
    return true;
}

// Describes a level with no file behind it. PackageName and File stay empty, so StartLevel uses
// LevelName for the URL and for error messages.
FLevelDescription FLevelLoader::DescribeGameModeLevel(UClass* GameModeClass, const FString& LevelName)
{
    FLevelDescription Level;
    Level.LevelName = LevelName;
    Level.GameModeClass = GameModeClass ? GameModeClass : GetDefaultGameModeClass();
    return Level;
}

// Does not return null: a missing or empty setting gives AGameModeBase quietly, and a path that
// does not resolve gives it after a warning.
UClass* FLevelLoader::GetDefaultGameModeClass()
{
    FString Path;
    if (Private::GetEngineConfigString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GlobalDefaultGameMode"), Path) &&
        !Path.IsEmpty())
    {
        FString Message;
        if (UClass* Class = ResolveClassPath(Path, AGameModeBase::StaticClass(), Message))
        {
            return Class;
        }
        UE_LOG(LogLevelLoad, Warning, TEXT("GlobalDefaultGameMode %s: %s"), *Path, *Message);
    }
    return AGameModeBase::StaticClass();
}

// Needs a description with a game mode class, as ReadLevel and DescribeGameModeLevel give. The
// order is fixed: world settings, game mode, placed actors, local players, then BeginPlay, so each
// stage finds the earlier ones in place. Bad property values and failed joins are logged, and the
// level still starts.
UWorld* FLevelLoader::StartLevel(UGameInstance& GameInstance, const FLevelDescription& Level, const FString& Options)
{
    check(Level.GameModeClass);
    UWorld* World = UWorld::ZE_CreateWorld(EWorldType::Game, &GameInstance, FName(*Level.LevelName), Level.WorldSettingsClass);
    check(World);
    // Done before anything is spawned, so code that asks the context for its world during spawning
    // gets the new one.
    if (FWorldContext* Context = GameInstance.GetWorldContext())
    {
        Context->SetCurrentWorld(World);
        // Uses the package path where there is one: "/Game/L_Cube" with "?Fast" gives
        // "/Game/L_Cube?Fast". The players' URL below uses the short level name instead.
        Context->LastURL = (Level.PackageName.IsEmpty() ? Level.LevelName : Level.PackageName) + Options;
    }

    TArray<FContentError> PropertyErrors;
    // One context is shared by the settings, actors and components, so their errors gather in
    // PropertyErrors and are reported together after the last actor.
    FJsonReadContext Read;
    Read.File = Level.File.IsEmpty() ? Level.LevelName : Level.File;
    Read.Errors = &PropertyErrors;

    if (Level.WorldSettingsProperties.is_object())
    {
        JsonToObjectProperties(World->GetWorldSettings(), Level.WorldSettingsProperties, Read, TEXT("level.worldSettings.properties"));
    }

    // Set as the world's authority and given its options before any placed actor exists, so those
    // actors can already reach an initialised game mode.
    AGameModeBase* GameMode = Cast<AGameModeBase>(World->SpawnActor(Level.GameModeClass, nullptr, nullptr, FActorSpawnParameters()));
    check(GameMode);
    World->AuthorityGameMode = GameMode;
    FString GameModeError;
    GameMode->InitGame(Level.LevelName, Options, GameModeError);
    if (!GameModeError.IsEmpty())
    {
        UE_LOG(LogLevelLoad, Warning, TEXT("%s: InitGame: %s"), *Level.LevelName, *GameModeError);
    }

    for (const FLevelDescription::FPlacedActor& Placed : Level.Actors)
    {
        FActorSpawnParameters Params;
        Params.Name = Placed.Name;
        // Leaves the actor half spawned so that the overrides below are written before
        // FinishSpawning completes its construction; otherwise construction would run with class
        // defaults.
        Params.bDeferConstruction = true;
        // An overlap with something already placed must not refuse the spawn, since the check
        // below expects an actor.
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        // Without a transform the root keeps its own relative one (class defaults or overrides).
        AActor* Actor = World->SpawnActor(Placed.Class, Placed.bHasTransform ? &Placed.Transform : nullptr, Params);
        check(Actor);
        if (Placed.Properties.is_object())
        {
            JsonToObjectProperties(Actor, Placed.Properties, Read, Placed.Field + TEXT(".properties"));
        }
        if (Placed.Components.is_object())
        {
            for (auto It = Placed.Components.begin(); It != Placed.Components.end(); ++It)
            {
                const FString Name = FromUtf8(It.key());
                const FString Field = Placed.Field + TEXT(".components.") + Name;
                // The actor is not finished yet, so only components that exist before
                // FinishSpawning can be overridden.
                UObject* Component = FindComponentByName(Actor, Name);
                if (!Component)
                {
                    Read.Error(Field, FString::Printf(TEXT("%s has no component %s"), *Actor->GetClass()->GetName(), *Name));
                    continue;
                }
                JsonToObjectProperties(Component, It.value(), Read, Field);
            }
        }
        // The second argument is true when the file gave no transform, marking Placed.Transform as
        // a mere default.
        Actor->FinishSpawning(Placed.Transform, !Placed.bHasTransform);
    }

    for (const FContentError& Error : PropertyErrors)
    {
        UE_LOG(LogLevelLoad, Warning, TEXT("%s"), *Error.ToString());
        FContentRegistry::Get().AddError(Error);
    }

    const FString URL = Level.LevelName + Options;
    // Players join after the placed actors exist and before BeginPlay, so their actors begin play
    // with the rest of the world.
    for (ULocalPlayer* Player : GameInstance.GetLocalPlayers())
    {
        FString Error;
        if (IsValid(Player) && !Player->SpawnPlayActor(URL, Error, World))
        {
            UE_LOG(LogLevelLoad, Error, TEXT("%s: local player %d could not join: %s"), *Level.LevelName, Player->GetControllerId(),
                   *Error);
        }
    }

    World->BeginPlay();
    // Recorded before the broadcast, and PostLoad after it: a listener that reads the records
    // finds Loaded but not yet PostLoad for this level.
    Record(ETravelEvent::Loaded, Level.LevelName, Options);
    FCoreUObjectDelegates::PostLoadMapWithWorld.Broadcast(World);
    Record(ETravelEvent::PostLoad, Level.LevelName, Options);
    return World;
}

// Only stores the request; the load happens when ProcessPending runs. A second request before then
// replaces the first. Options may come with or without the leading mark: "L_Cube" with "Mode=1" is
// stored as "L_Cube?Mode=1".
void FTravel::Request(const FString& LevelName, const FString& Options)
{
    const FString URL = LevelName + (Options.IsEmpty() || Options.StartsWith(TEXT("?")) ? Options : TEXT("?") + Options);
    FTravelState& State = Travel();
    if (FWorldContext* Context = FindGameContext())
    {
        Context->TravelURL = URL;
        Context->TravelType = 0;
    }
    else
    {
        // Before the engine exists (the program's command line): taken by the first travel step.
        State.bPending = true;
        State.PendingURL = URL;
    }
    State.LastRecordedURL = URL;
    Record(ETravelEvent::Requested, LevelName, Options);
}

bool FTravel::HasPendingRequest()
{
    return !GetPendingLevel().IsEmpty();
}

// Looks without consuming, so it can be called repeatedly. Empty when nothing is waiting.
FString FTravel::GetPendingLevel()
{
    FWorldContext* Context = FindGameContext();
    // Same precedence as ProcessPending: the context's URL first, then the one stored before the
    // engine existed.
    const FString URL = Context && !Context->TravelURL.IsEmpty() ? Context->TravelURL : Travel().bPending ? Travel().PendingURL : FString();
    FString Level;
    FString Options;
    SplitURL(URL, Level, Options);
    return Level;
}

// Takes the waiting request, if any, and travels at once. The request is cleared before TravelNow
// runs, so one made while the new level loads, from BeginPlay for instance, is kept for the next
// call.
void FTravel::ProcessPending(UGameInstance& GameInstance)
{
    FTravelState& State = Travel();
    FString URL;
    if (FWorldContext* Context = GameInstance.GetWorldContext(); Context && !Context->TravelURL.IsEmpty())
    {
        URL = MoveTemp(Context->TravelURL);
        // Emptied explicitly rather than relying on the move, because leftover text would start
        // the same travel again on the next call.
        Context->TravelURL.Reset();
    }
    else if (State.bPending)
    {
        URL = MoveTemp(State.PendingURL);
    }
    // Cleared even when the context's URL was used, so an older request from before the engine
    // existed cannot run later.
    State.bPending = false;
    State.PendingURL.Reset();
    if (URL.IsEmpty())
    {
        return;
    }
    FString Level;
    FString Options;
    SplitURL(URL, Level, Options);
    // After Request("L_Cube", "Fast") both sides are "L_Cube?Fast", so nothing is added a second
    // time.
    if (URL != State.LastRecordedURL)
    {
        // Written straight into the world context (OpenLevel): recorded when seen.
        Record(ETravelEvent::Requested, Level, Options);
    }
    // Forgotten once used, so the same URL written straight into the context later is recorded
    // again.
    State.LastRecordedURL.Reset();
    TravelNow(GameInstance, Level, Options);
}

// Travels immediately and returns false, with the old world still current and playing, when the
// level cannot be read. By the time it returns true the new world has begun play; the old one has
// ended play but still awaits destruction.
bool FTravel::TravelNow(UGameInstance& GameInstance, const FString& LevelName, const FString& Options, FString* OutError)
{
    FTravelState& State = Travel();
    UWorld* OldWorld = GameInstance.GetWorld();

    FLevelDescription Level;
    ETravelFailure::Type Failure = ETravelFailure::LoadMapFailure;
    FString Error;
    bool bReadable = false;
    if (State.bFailNext)
    {
        // Good for one travel: cleared before the failure is reported, so a handler that travels
        // again gets a real attempt.
        State.bFailNext = false;
        Failure = State.FailNextKind;
        Error = FString::Printf(TEXT("travel to %s made to fail"), *LevelName);
    }
    else
    {
        bReadable = FLevelLoader::ReadLevel(LevelName, Level, Failure, Error);
    }
    if (!bReadable)
    {
        Record(ETravelEvent::Failed, LevelName, Options, Failure, Error);
        if (OutError)
        {
            *OutError = Error;
        }
        if (GEngine)
        {
            // Listeners may get a null world, as when the very first level fails to load.
            GEngine->BroadcastTravelFailure(IsValid(OldWorld) ? OldWorld : nullptr, Failure, Error);
        }
        return false;
    }

    // Sent only once the level is known to be readable and while the old world is still current,
    // so a failed travel does not announce a load.
    FCoreUObjectDelegates::PreLoadMap.Broadcast(Level.PackageName);
    if (IsValid(OldWorld))
    {
        // Play ends first, so the level-transition hooks run on a world that has stopped playing
        // but still exists.
        OldWorld->ZE_EndPlay(EEndPlayReason::LevelTransition);
        FEngineLoopHooks::RunLevelTransition(*OldWorld);
        for (ULocalPlayer* Player : GameInstance.GetLocalPlayers())
        {
            if (IsValid(Player))
            {
                // The controller belongs to the world being left; the player must not keep it when
                // StartLevel has the player join the new world.
                Player->PlayerController = nullptr;
            }
        }
        // Ending play and destroying are separate steps: the world stays alive until
        // DestroyLeftWorlds, so code still running in it can return.
        State.LeftWorlds.Add(OldWorld);
    }
    if (FWorldContext* Context = GameInstance.GetWorldContext())
    {
        // Between the two worlds the context has none; StartLevel sets the new one.
        Context->SetCurrentWorld(nullptr);
    }
    FLevelLoader::StartLevel(GameInstance, Level, Options);
    return true;
}

// Call it when no code of a left world is still running. With nothing left behind it does nothing.
void FTravel::DestroyLeftWorlds()
{
    FTravelState& State = Travel();
    // Moved out before the loop, so a world left during the destruction goes into the emptied list
    // for the next call instead of changing the one being walked.
    TArray<TWeakObjectPtr<UWorld>> Left = MoveTemp(State.LeftWorlds);
    State.LeftWorlds.Reset();
    for (const TWeakObjectPtr<UWorld>& World : Left)
    {
        if (UWorld* Ending = World.Get())
        {
            Ending->ZE_DestroyWorld(EEndPlayReason::LevelTransition);
        }
    }
}

// Makes the next TravelNow fail with this kind, whatever the level, without reading its file.
// Direct calls to ReadLevel are not affected.
void FTravel::FailNextTravel(ETravelFailure::Type Failure)
{
    Travel().bFailNext = true;
    Travel().FailNextKind = Failure;
}

// A reference to the live list: later travel adds to it and ClearRecords empties it, so copy it to
// compare before and after.
const TArray<FTravelRecord>& FTravel::GetRecords()
{
    return Travel().Records;
}

int32 FTravel::CountRecords(ETravelEvent Event)
{
    int32 Count = 0;
    for (const FTravelRecord& Entry : Travel().Records)
    {
        Count += Entry.Event == Event ? 1 : 0;
    }
    return Count;
}

// Clears the history only; a waiting request and a forced failure remain.
void FTravel::ClearRecords()
{
    Travel().Records.Reset();
}

// LeftWorlds is kept, so worlds already left can still be destroyed. FailNextKind needs no reset,
// as it is read only after FailNextTravel has set it.
void FTravel::ResetForTests()
{
    FTravelState& State = Travel();
    State.bPending = false;
    State.PendingURL.Reset();
    State.LastRecordedURL.Reset();
    State.bFailNext = false;
    State.Records.Reset();
}
} // namespace ZE
