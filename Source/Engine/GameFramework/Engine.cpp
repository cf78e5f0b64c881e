/*
 * Keeps the engine's list of world contexts and finds one by its world, its game instance or its
 * address. A new context carries only a type and a handle; its world and game instance are filled
 * in afterwards, and the lookups compare against those fields. Each lookup walks the list from the
 * front and stops at the first match. Resolving an object to its world and announcing travel
 * failures do not touch the list.
 */
#include "GameFramework/Engine.h"

#include "Core/Logging.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

DEFINE_LOG_CATEGORY_STATIC(LogEngine, Log, All);

// Set by FEngineLoop::Init and cleared by its Exit, or by the destructor when this engine is still
// the current one.
UEngine* GEngine = nullptr;

ZE_BEGIN_REFLECT_IN_PACKAGE(UEngine, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

const TCHAR* ETravelFailure::ToString(Type FailureType)
{
    switch (FailureType)
    {
    case NoLevel:
        return TEXT("NoLevel");
    case LoadMapFailure:
        return TEXT("LoadMapFailure");
    case InvalidURL:
        return TEXT("InvalidURL");
    case PackageMissing:
        return TEXT("PackageMissing");
    case PackageVersion:
        return TEXT("PackageVersion");
    case NoDownload:
        return TEXT("NoDownload");
    case TravelFailure:
        return TEXT("TravelFailure");
    case CheatCommands:
        return TEXT("CheatCommands");
    case PendingNetGameCreateFailure:
        return TEXT("PendingNetGameCreateFailure");
    case CloudSaveFailure:
        return TEXT("CloudSaveFailure");
    case ServerTravelFailure:
        return TEXT("ServerTravelFailure");
    case ClientTravelFailure:
        return TEXT("ClientTravelFailure");
    }
    // Reached only by a value outside the enum, since every enumerator returns above.
    return TEXT("Unknown");
}

UEngine::UEngine() = default;

UEngine::~UEngine()
{
    if (GEngine == this)
    {
        GEngine = nullptr;
    }
}

FWorldContext& UEngine::CreateNewWorldContext(EWorldType::Type WorldType)
{
    TUniquePtr<FWorldContext> Context = MakeUnique<FWorldContext>();
    Context->WorldType = WorldType;
    // The counter only goes up, so a removed context's number is not given out again: Context_0,
    // Context_1 and so on.
    Context->ContextHandle = FName(*FString::Printf(TEXT("Context_%d"), NextContextId++));
    // The list holds pointers to the contexts, so this reference survives later additions and ends
    // when the context is removed.
    return WorldList.Add(MoveTemp(Context));
}

void UEngine::DestroyWorldContext(UWorld* InWorld)
{
    for (int32 Index = 0; Index < WorldList.Num(); ++Index)
    {
        // A null InWorld matches the first context that has no world set.
        if (WorldList[Index].World() == InWorld)
        {
            WorldList.RemoveAt(Index);
            return;
        }
    }
}

void UEngine::ZE_DestroyWorldContext(const FWorldContext& Context)
{
    for (int32 Index = 0; Index < WorldList.Num(); ++Index)
    {
        // Compares addresses, so it also finds a context that has no world. The caller's reference
        // is dead after the removal.
        if (&WorldList[Index] == &Context)
        {
            WorldList.RemoveAt(Index);
            return;
        }
    }
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld) const
{
    for (FWorldContext& Context : WorldList)
    {
        if (Context.World() == InWorld)
        {
            return &Context;
        }
    }
    return nullptr;
}

FWorldContext& UEngine::GetWorldContextFromWorldChecked(const UWorld* InWorld) const
{
    FWorldContext* Context = GetWorldContextFromWorld(InWorld);
    checkf(Context, "No world context holds this world");
    return *Context;
}

FWorldContext* UEngine::GetWorldContextFromGameInstance(const UGameInstance* GameInstance) const
{
    for (FWorldContext& Context : WorldList)
    {
        if (Context.OwningGameInstance.Get() == GameInstance)
        {
            return &Context;
        }
    }
    return nullptr;
}

UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
    UWorld* World = Object ? Object->GetWorld() : nullptr;
    if (!World)
    {
        switch (ErrorMode)
        {
        case EGetWorldErrorMode::Assert:
            checkf(false, "No world from the context object");
            break;
        case EGetWorldErrorMode::LogAndReturnNull:
            // Object itself may be null here, so its name is read only when there is one.
            UE_LOG(LogEngine, Warning, TEXT("No world from context object %s"), Object ? *Object->GetName() : TEXT("null"));
            break;
        case EGetWorldErrorMode::ReturnNull:
            break;
        }
    }
    return World;
}

UWorld* UEngine::ZE_GetGameWorld() const
{
    for (const FWorldContext& Context : WorldList)
    {
        // A game context without a world is passed over, and the search goes on to the next one.
        if ((Context.WorldType == EWorldType::Game || Context.WorldType == EWorldType::PIE) && Context.World())
        {
            return Context.World();
        }
    }
    return nullptr;
}

void UEngine::BroadcastTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString)
{
    // Logged first, so the failure leaves a trace even when nothing listens to the event.
    UE_LOG(LogEngine, Warning, TEXT("Travel failure: %s: %s"), ETravelFailure::ToString(FailureType), *ErrorString);
    TravelFailureEvent.Broadcast(InWorld, FailureType, ErrorString);
}
