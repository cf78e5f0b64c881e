// The engine object (GEngine): the list of world contexts, the local player class and the
// travel-failure event. The engine loop or the test fixture makes it at start-up; there is
// one game world context, owned by the game instance.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/MulticastDelegate.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/UniquePtr.h"
#include "GameFramework/EngineTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class FAudioDevice;
class UGameInstance;
class UGameViewportClient;
class ULocalPlayer;
class UWorld;

namespace ETravelFailure
{
enum Type : uint8
{
    NoLevel,
    LoadMapFailure,
    InvalidURL,
    PackageMissing,
    PackageVersion,
    NoDownload,
    TravelFailure,
    CheatCommands,
    PendingNetGameCreateFailure,
    CloudSaveFailure,
    ServerTravelFailure,
    ClientTravelFailure,
};
const TCHAR* ToString(Type FailureType);
} // namespace ETravelFailure

enum class EGetWorldErrorMode : uint8
{
    ReturnNull,
    LogAndReturnNull,
    Assert,
};

struct FWorldContext
{
    EWorldType::Type WorldType = EWorldType::None;
    FName ContextHandle;
    TObjectPtr<UGameInstance> OwningGameInstance;
    TObjectPtr<UGameViewportClient> GameViewport;
    // A pending travel, for the level loader.
    FString TravelURL;
    uint8 TravelType = 0;
    FString LastURL;

    UWorld* World() const { return ThisCurrentWorld; }
    void SetCurrentWorld(UWorld* World) { ThisCurrentWorld = World; }

private:
    UWorld* ThisCurrentWorld = nullptr;
};

// An array of owned elements that iterates by reference (for (const FWorldContext& C : ...)).
template <class T> class TIndirectArray
{
public:
    int32 Num() const { return Items.Num(); }
    bool IsEmpty() const { return Items.IsEmpty(); }
    T& operator[](int32 Index) const { return *Items[Index]; }
    T& Add(TUniquePtr<T>&& Item)
    {
        T* Raw = Item.Get();
        Items.Add(MoveTemp(Item));
        return *Raw;
    }
    void RemoveAt(int32 Index) { Items.RemoveAt(Index); }
    void Empty() { Items.Empty(); }

    struct FIterator
    {
        const TUniquePtr<T>* Ptr;
        T& operator*() const { return **Ptr; }
        T* operator->() const { return Ptr->Get(); }
        FIterator& operator++()
        {
            ++Ptr;
            return *this;
        }
        bool operator!=(const FIterator& Other) const { return Ptr != Other.Ptr; }
    };
    FIterator begin() const { return FIterator{Items.GetData()}; }
    FIterator end() const { return FIterator{Items.GetData() + Items.Num()}; }

private:
    TArray<TUniquePtr<T>> Items;
};

DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnTravelFailure, UWorld*, ETravelFailure::Type, const FString&);

class UEngine : public UObject
{
public:
    GENERATED_BODY(UEngine, UObject)
    UEngine();
    ~UEngine() override;

    FWorldContext& CreateNewWorldContext(EWorldType::Type WorldType);
    void DestroyWorldContext(UWorld* InWorld);
    void ZE_DestroyWorldContext(const FWorldContext& Context);
    const TIndirectArray<FWorldContext>& GetWorldContexts() const { return WorldList; }
    FWorldContext* GetWorldContextFromWorld(const UWorld* InWorld) const;
    FWorldContext& GetWorldContextFromWorldChecked(const UWorld* InWorld) const;
    FWorldContext* GetWorldContextFromGameInstance(const UGameInstance* GameInstance) const;

    // The world the object lives in (the object itself when it is a world).
    UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const;
    UWorld* GetWorldFromContextObjectChecked(const UObject* Object) const
    {
        return GetWorldFromContextObject(Object, EGetWorldErrorMode::Assert);
    }
    // The current world of the first game context.
    UWorld* ZE_GetGameWorld() const;

    // The headless audio device (the audio area defines these).
    FAudioDevice* GetMainAudioDevice() const;
    FAudioDevice* GetMainAudioDeviceRaw() const { return GetMainAudioDevice(); }

    FOnTravelFailure& OnTravelFailure() { return TravelFailureEvent; }
    void BroadcastTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString = FString());

    // The class CreateLocalPlayer makes (ULocalPlayer when null).
    UClass* LocalPlayerClass = nullptr;
    TObjectPtr<UGameViewportClient> GameViewport;

private:
    TIndirectArray<FWorldContext> WorldList;
    FOnTravelFailure TravelFailureEvent;
    int32 NextContextId = 0;
};

// Exists once the engine loop or the test fixture has booted.
extern UEngine* GEngine;
