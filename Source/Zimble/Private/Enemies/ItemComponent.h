// The items the hero holds: one stack per distinct item with its copies, the items' stat
// modifiers applied per copy through the stats component, and the fight's events (weapon hits,
// kills, damage both ways, edge crossings, the frame) forwarded to the items' effects with the
// stack count. Chests, shops, the scrapper, wishes and a resumed run add and remove items; the
// HUD and the run save read them. Ticks every frame on the game clock.
#pragma once

#include "Core/Delegate.h"
#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "Enemies/ItemEffect.h"
#include "GameFramework/ActorComponent.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class AJolletGameMode;
class UCubeTraversalComponent;
class UEnemyTypeData;
class UItemData;
class UTexture2D;

// The item and its new count; not raised for a restored copy.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnItemAdded, UItemData*, int32);

USTRUCT(BlueprintType)
struct FItemStack
{
    GENERATED_BODY(FItemStack)

    // The stage icon of the first effect that reports a stage, else the item's icon.
    static UTexture2D* GetDisplayIcon(const FItemStack& stack);

    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UItemData> item;
    // At least 1 while the stack exists.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 count = 0;
    // One per entry of the item's effects, in the same order.
    TArray<FItemEffectState> states;
};

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UItemComponent : public UActorComponent
{
public:
    GENERATED_BODY(UItemComponent, UActorComponent)
    UItemComponent();

    // ---- Holding items ----
    UFUNCTION(BlueprintCallable)
    bool AddItem(UItemData* item);
    UFUNCTION(BlueprintPure)
    bool CanReceive(UItemData* item) const;
    UFUNCTION(BlueprintPure)
    int32 GetItemCount(UItemData* item) const;
    const TArray<FItemStack>& GetItems() const { return items; }
    // The last copy runs the effects' OnRemoved and closes the gap; nothing is broadcast.
    bool RemoveItem(UItemData* item);
    // AddItem without OnItemAdded, for a resumed run.
    void RestoreItem(UItemData* item);
    // The counts of the stacks whose item has an effect of the class, once per matching effect;
    // outEffect receives the last matching effect.
    int32 CountEffectsOfClass(TSubclassOf<UItemEffect> effectClass, UItemEffect** outEffect = nullptr) const;
    FItemEffectContext BuildEffectContext() const;

    // ---- Event handlers (bound at BeginPlay) ----
    void HandleWeaponHit(int32 enemyIndex, float damage, bool bKilled);
    void HandleEnemyKilled(UEnemyTypeData* enemyType, const FFacePoint& point);
    float ModifyOutgoingDamage(int32 enemyIndex, float damage);
    float ModifyIncomingDamage(float damage);
    void HandlePlayerDamaged(float amount, bool bBlocked);
    void HandleEdgeCrossed(bool bLeap);

    // UActorComponent
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // In order of first acquisition.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TArray<FItemStack> items;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UHealthComponent> healthComponent;
    UPROPERTY(Transient)
    TObjectPtr<UPlayerStatsComponent> playerStats;
    UPROPERTY(Transient)
    TObjectPtr<UWalletComponent> walletComponent;
    UPROPERTY(Transient)
    TObjectPtr<UWeaponComponent> weaponComponent;

    FOnItemAdded OnItemAdded;
    bool bRestoring = false;
    // Hit, kill, damage-taken and tick dispatches in progress: effect damage inside one runs no
    // hit or kill effects.
    int32 dispatchDepth = 0;

private:
    FItemStack* FindStack(const UItemData* item);
    const FItemStack* FindStack(const UItemData* item) const;
    // +1 to apply a copy's modifiers, -1 to take them back.
    void ApplyStatModifiers(const UItemData& item, float sign);
    void BindEvents();
    void UnbindEvents();
    // One effect of one held stack, as the dispatch lists hold it.
    struct FEffectEntry
    {
        const UItemEffect* effect = nullptr;
        int32 stack = 0;
        int32 state = 0;
    };
    // The lists follow the stacks: rebuilt when a stack comes or goes, never per event.
    void RebuildDispatch();
    // Calls Visit(effect, stack index, state index) for the effects that react to Event, in
    // stack and then effect order. Entries are copied and the stack re-checked after each call,
    // since an effect may change the list.
    template <class FVisit> void Dispatch(EItemEffectEvents::Type Event, FVisit&& Visit);
    // False without items, or when none of them reacts to Event: the handler has nothing to do.
    bool HasEffectsFor(EItemEffectEvents::Type Event) const { return dispatchLists[Event].Num() > 0; }

    FDelegateHandle enemyHitHandle;
    FDelegateHandle enemyKilledHandle;
    FDelegateHandle damageTakenHandle;
    FDelegateHandle crossingHandle;
    TArray<FEffectEntry> dispatchLists[EItemEffectEvents::Num];
    UPROPERTY(Transient)
    TObjectPtr<AJolletGameMode> runMode;
    bool bOutgoingFilterBound = false;
    bool bIncomingFilterBound = false;
    TWeakObjectPtr<UCubeTraversalComponent> traversal;
};
