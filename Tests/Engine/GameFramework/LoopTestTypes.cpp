/*
 * Backs the recording types with one log and one switch, both static, so their contents last from
 * test to test until a fixture resets them. The overrides send an actor's name or a fixed text to
 * Record, which appends it, and tests compare positions from IndexOf to prove an order. The
 * reflection blocks list members such as Health and Marker that level files set by name.
 */
#include "LoopTestTypes.h"

#include "GameFramework/World.h"

namespace LoopTests
{
TArray<FString>& Events()
{
    static TArray<FString> Log;
    return Log;
}

void Record(const FString& Event)
{
    Events().Add(Event);
}

int32 IndexOf(const TCHAR* Event)
{
    // Gives the first match when an event was logged more than once, and INDEX_NONE when it was
    // not logged.
    return Events().IndexOfByKey(FString(Event));
}

bool& SubsystemEnabled()
{
    static bool bEnabled = false;
    return bEnabled;
}
} // namespace LoopTests

ZE_BEGIN_REFLECT(ALtProp, nullptr, CLASS_None)
ZE_PROPERTY(Health)
ZE_PROPERTY(Label)
ZE_PROPERTY(bRecordTicks)
ZE_PROPERTY(Tag)
ZE_END_REFLECT()

ALtProp::ALtProp()
{
    PrimaryActorTick.bCanEverTick = true;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    Tag = CreateDefaultSubobject<USceneComponent>(TEXT("Tag"));
    // Hangs under the root, so the actor's scale and rotation apply to its offset.
    Tag->SetupAttachment(RootComponent);
}

void ALtProp::OnConstruction(const FTransform& Transform)
{
    // Reads 7 for PropA if the level's override came first, and 1 if it came later.
    HealthAtConstruction = Health;
}

void ALtProp::BeginPlay()
{
    Super::BeginPlay();
    LoopTests::Record(GetName() + TEXT(".BeginPlay"));
}

void ALtProp::EndPlay(const EEndPlayReason::Type Reason)
{
    LoopTests::Record(GetName() + (Reason == EEndPlayReason::LevelTransition ? TEXT(".EndPlay(LevelTransition)") : TEXT(".EndPlay")));
    Super::EndPlay(Reason);
}

void ALtProp::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Off by default, as an entry per frame would crowd the log.
    if (bRecordTicks)
    {
        LoopTests::Record(GetName() + TEXT(".Tick"));
    }
}

ZE_BEGIN_REFLECT(ALtPawn, nullptr, CLASS_None)
ZE_END_REFLECT()

void ALtPawn::PossessedBy(AController* NewController)
{
    Super::PossessedBy(NewController);
    LoopTests::Record(TEXT("Pawn.PossessedBy"));
}

void ALtPawn::BeginPlay()
{
    Super::BeginPlay();
    LoopTests::Record(TEXT("Pawn.BeginPlay"));
}

ZE_BEGIN_REFLECT(ALtGameMode, nullptr, CLASS_None)
ZE_END_REFLECT()

ALtGameMode::ALtGameMode()
{
    DefaultPawnClass = ALtPawn::StaticClass();
}

void ALtGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    Super::InitGame(MapName, Options, ErrorMessage);
    InitOptions = Options;
}

void ALtGameMode::StartPlay()
{
    // Logged before the base call, which starts play for the actors, so their BeginPlay entries
    // come after this one.
    LoopTests::Record(TEXT("GameMode.StartPlay"));
    Super::StartPlay();
}

ZE_BEGIN_REFLECT(ALtWorldSettings, nullptr, CLASS_None)
ZE_PROPERTY(Marker)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(ULtWorldSubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()

bool ULtWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return LoopTests::SubsystemEnabled() && Super::ShouldCreateSubsystem(Outer);
}

void ULtWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    LoopTests::Record(TEXT("Subsystem.OnWorldBeginPlay(") + InWorld.GetName() + TEXT(")"));
}

void ULtWorldSubsystem::Deinitialize()
{
    // The world's name is read before the base class shuts the subsystem down.
    LoopTests::Record(TEXT("Subsystem.Deinitialize(") + GetWorld()->GetName() + TEXT(")"));
    Super::Deinitialize();
}

ZE_BEGIN_REFLECT(ULtAsset, nullptr, CLASS_None)
ZE_END_REFLECT()
