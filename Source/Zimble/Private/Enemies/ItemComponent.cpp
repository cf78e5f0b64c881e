/*
 * Holds item stacks and passes game events on to the effects of the held items. Adding or removing
 * copies changes a stack's count and the stat modifiers; when a stack appears or vanishes, the
 * effects are sorted anew into one list per event. BeginPlay finds the neighbouring components and
 * binds the handlers to their delegates, and EndPlay lets them go. A handler leaves early if no
 * held effect listens, else it builds a context and runs its list through Dispatch. The handlers
 * share dispatchDepth, which keeps effects from setting off further hit and kill effects.
 */
#include "Enemies/ItemComponent.h"

#include "Core/JolletGameMode.h"
#include "Cube/CubeTraversalComponent.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/ItemData.h"
#include "GameFramework/Actor.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/WalletComponent.h"
#include "Player/WeaponComponent.h"
#include "Render/Texture.h"

ZE_BEGIN_REFLECT_STRUCT(FItemStack)
ZE_PROPERTY(item)
ZE_PROPERTY(count)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemComponent, nullptr, CLASS_None)
ZE_PROPERTY(items)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(healthComponent)
ZE_PROPERTY(playerStats)
ZE_PROPERTY(walletComponent)
ZE_PROPERTY(weaponComponent)
ZE_FUNCTION(AddItem)
ZE_FUNCTION(CanReceive)
ZE_FUNCTION(GetItemCount)
ZE_END_REFLECT()

UTexture2D* FItemStack::GetDisplayIcon(const FItemStack& stack)
{
    const UItemData* Item = stack.item;
    if (!Item)
    {
        return nullptr;
    }
    const int32 NumStageIcons = Item->stageIcons.Num();
    if (NumStageIcons == 0)
    {
        return Item->icon;
    }
    // States pair with effects by index. The first effect that reports a stage other than -1
    // decides; the clamp lets a late stage keep the last icon, so stage 5 with three icons shows
    // icon 2.
    for (int32 Index = 0; Index < Item->effects.Num() && Index < stack.states.Num(); ++Index)
    {
        const UItemEffect* Effect = Item->effects[Index];
        const int32 Stage = Effect ? Effect->GetStage(stack.states[Index]) : -1;
        if (Stage != -1)
        {
            return Item->stageIcons[FMath::Clamp(Stage, 0, NumStageIcons - 1)];
        }
    }
    return Item->icon;
}

UItemComponent::UItemComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

// ---------------------------------------------------------------------------------------------
// Holding items
// ---------------------------------------------------------------------------------------------

bool UItemComponent::AddItem(UItemData* item)
{
    // Tested before anything changes, so a refused item leaves stacks, stats and listeners
    // untouched.
    if (!CanReceive(item))
    {
        return false;
    }
    FItemStack* Stack = FindStack(item);
    if (!Stack)
    {
        Stack = &items.AddDefaulted_GetRef();
        Stack->item = item;
        // One state per effect slot, null effects included, so that an effect's index is also the
        // index of its state.
        Stack->states.SetNum(item->effects.Num());
        // Needed only for a new stack: the lists store indices and the handlers read the count at
        // call time, so a further copy changes nothing in them.
        RebuildDispatch();
    }
    const int32 NewCount = ++Stack->count;
    // Applied once per copy, not per stack; RemoveItem takes back one copy's worth in the same
    // way.
    ApplyStatModifiers(*item, 1.f);
    if (!bRestoring)
    {
        OnItemAdded.Broadcast(item, NewCount);
    }
    return true;
}

bool UItemComponent::CanReceive(UItemData* item) const
{
    if (!item)
    {
        return false;
    }
    const FItemStack* Stack = FindStack(item);
    // A maxStacks of 0 or less means no limit. With a limit of 3, a stack of 2 still accepts a
    // copy and a stack of 3 does not.
    return item->maxStacks <= 0 || !Stack || Stack->count < item->maxStacks;
}

int32 UItemComponent::GetItemCount(UItemData* item) const
{
    const FItemStack* Stack = FindStack(item);
    return Stack ? Stack->count : 0;
}

bool UItemComponent::RemoveItem(UItemData* item)
{
    const int32 StackIndex = items.IndexOfByPredicate([item](const FItemStack& Stack) { return Stack.item == item; });
    // The null test matters even after a successful search, since a null item would match a stack
    // whose item is null and is dereferenced below.
    if (!item || StackIndex == INDEX_NONE)
    {
        return false;
    }
    --items[StackIndex].count;
    ApplyStatModifiers(*item, -1.f);
    if (items[StackIndex].count > 0)
    {
        // While copies remain, the stack keeps its place and its effect states, so neither a
        // rebuild nor OnRemoved is due.
        return true;
    }
    // The states leave with the stack, so the effects get them as a copy and nothing is held
    // into the list while they run.
    TArray<FItemEffectState> States = MoveTemp(items[StackIndex].states);
    items.RemoveAt(StackIndex);
    // RemoveAt moves the later stacks down by one, which leaves the stored stack indices wrong.
    // The rebuild has to come before OnRemoved, which may run code that dispatches events.
    RebuildDispatch();
    const FItemEffectContext Context = BuildEffectContext();
    for (int32 Index = 0; Index < item->effects.Num() && Index < States.Num(); ++Index)
    {
        if (const UItemEffect* Effect = item->effects[Index])
        {
            Effect->OnRemoved(Context, States[Index]);
        }
    }
    return true;
}

void UItemComponent::RestoreItem(UItemData* item)
{
    // The flag only silences OnItemAdded; the stack limit, the stat modifiers and the dispatch
    // lists are handled as for any other item.
    bRestoring = true;
    AddItem(item);
    bRestoring = false;
}

// Sums copies, not stacks: 3 copies of an item with two matching effects count as 6. outEffect
// ends up with the last match and is left unwritten when there is none, so the caller should set
// it beforehand.
int32 UItemComponent::CountEffectsOfClass(TSubclassOf<UItemEffect> effectClass, UItemEffect** outEffect) const
{
    int32 Sum = 0;
    for (const FItemStack& Stack : items)
    {
        if (!Stack.item)
        {
            continue;
        }
        for (UItemEffect* Effect : Stack.item->effects)
        {
            if (Effect && effectClass && Effect->IsA(effectClass))
            {
                Sum += Stack.count;
                if (outEffect)
                {
                    *outEffect = Effect;
                }
            }
        }
    }
    return Sum;
}

// Built once per event, so all effects of one dispatch get the same player point and run time.
// Without an enemy subsystem the point is the zero point of the top face, and without a run mode
// the time is 0.
FItemEffectContext UItemComponent::BuildEffectContext() const
{
    FItemEffectContext Context;
    Context.enemySubsystem = enemySubsystem;
    Context.healthComponent = healthComponent;
    Context.playerStats = playerStats;
    Context.playerPoint = enemySubsystem ? enemySubsystem->GetPlayerFacePoint() : FFacePoint(ECubeSide::Top, FVector2D::ZeroVector);
    Context.owner = GetOwner();
    Context.walletComponent = walletComponent;
    Context.weaponComponent = weaponComponent;
    Context.runTime = runMode ? runMode->GetRunTime() : 0.f;
    return Context;
}

// ---------------------------------------------------------------------------------------------
// Event handlers
// ---------------------------------------------------------------------------------------------

template <class FVisit> void UItemComponent::Dispatch(EItemEffectEvents::Type Event, FVisit&& Visit)
{
    const TArray<FEffectEntry>& List = dispatchLists[Event];
    for (int32 Index = 0; Index < List.Num(); ++Index)
    {
        // Copied, and the list length read again on each pass, because an effect may add or remove
        // items and so rebuild this very list during the visit.
        const FEffectEntry Entry = List[Index];
        // The visitors index items and states without a test of their own and rely on this one.
        if (items.IsValidIndex(Entry.stack) && items[Entry.stack].states.IsValidIndex(Entry.state))
        {
            Visit(*Entry.effect, Entry.stack, Entry.state);
        }
    }
}

void UItemComponent::HandleWeaponHit(int32 enemyIndex, float damage, bool bKilled)
{
    // If an effect's own damage raises this event again, the depth test ends the chain there
    // instead of letting hit effects trigger each other without end.
    if (dispatchDepth >= 1 || !HasEffectsFor(EItemEffectEvents::Hit))
    {
        return;
    }
    ++dispatchDepth;
    const FItemEffectContext Context = BuildEffectContext();
    Dispatch(EItemEffectEvents::Hit, [&](const UItemEffect& Effect, int32 StackIndex, int32)
             { Effect.OnHit(Context, items[StackIndex].count, enemyIndex, damage); });
    --dispatchDepth;
}

void UItemComponent::HandleEnemyKilled(UEnemyTypeData* enemyType, const FFacePoint& point)
{
    // The same counter as for hits, so a kill that happens while hit, tick or damage-taken effects
    // are running sets off no kill effects.
    if (dispatchDepth >= 1 || !HasEffectsFor(EItemEffectEvents::Kill))
    {
        return;
    }
    ++dispatchDepth;
    const FItemEffectContext Context = BuildEffectContext();
    // A copy: the kill point may live in a list that the effects' kills change.
    const FFacePoint KillPoint = point;
    Dispatch(EItemEffectEvents::Kill,
             [&](const UItemEffect& Effect, int32 StackIndex, int32) { Effect.OnKill(Context, items[StackIndex].count, KillPoint); });
    --dispatchDepth;
}

// A chain in which each effect receives the result of the one before, so order counts: from 10,
// adding 5 and then doubling gives 30, the reverse 25. There is no depth test, so the filter also
// applies to damage dealt from inside another dispatch.
float UItemComponent::ModifyOutgoingDamage(int32 enemyIndex, float damage)
{
    if (!HasEffectsFor(EItemEffectEvents::OutgoingDamage))
    {
        return damage;
    }
    const FItemEffectContext Context = BuildEffectContext();
    Dispatch(EItemEffectEvents::OutgoingDamage, [&](const UItemEffect& Effect, int32 StackIndex, int32)
             { damage = Effect.ModifyOutgoingDamage(Context, items[StackIndex].count, enemyIndex, damage); });
    return damage;
}

float UItemComponent::ModifyIncomingDamage(float damage)
{
    if (!HasEffectsFor(EItemEffectEvents::IncomingDamage))
    {
        return damage;
    }
    const FItemEffectContext Context = BuildEffectContext();
    // The lambda captures damage by reference, which is how one effect's result becomes the next
    // one's input and finally the return value.
    Dispatch(EItemEffectEvents::IncomingDamage, [&](const UItemEffect& Effect, int32 StackIndex, int32)
             { damage = Effect.ModifyIncomingDamage(Context, items[StackIndex].count, damage); });
    return damage;
}

void UItemComponent::HandlePlayerDamaged(float amount, bool bBlocked)
{
    if (!HasEffectsFor(EItemEffectEvents::OwnerDamaged))
    {
        return;
    }
    // Raised but not tested: damage taken during another dispatch still reaches these effects,
    // while hits and kills they cause set off no further effects.
    ++dispatchDepth;
    const FItemEffectContext Context = BuildEffectContext();
    Dispatch(EItemEffectEvents::OwnerDamaged,
             [&](const UItemEffect& Effect, int32 StackIndex, int32) { Effect.OnOwnerDamaged(Context, items[StackIndex].count, amount); });
    --dispatchDepth;
}

void UItemComponent::HandleEdgeCrossed(bool bLeap)
{
    if (!HasEffectsFor(EItemEffectEvents::EdgeCrossed))
    {
        return;
    }
    // The depth is not raised here, so hits and kills caused by these effects do reach the hit and
    // kill effects, unless another dispatch is already under way.
    const FItemEffectContext Context = BuildEffectContext();
    Dispatch(EItemEffectEvents::EdgeCrossed,
             [&](const UItemEffect& Effect, int32 StackIndex, int32) { Effect.OnEdgeCrossed(Context, items[StackIndex].count); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void UItemComponent::BeginPlay()
{
    Super::BeginPlay();
    AActor* Owner = GetOwner();
    enemySubsystem = UWorld::GetSubsystem<UEnemySubsystem>(GetWorld());
    healthComponent = Owner ? Owner->FindComponentByClass<UHealthComponent>() : nullptr;
    playerStats = Owner ? Owner->FindComponentByClass<UPlayerStatsComponent>() : nullptr;
    walletComponent = Owner ? Owner->FindComponentByClass<UWalletComponent>() : nullptr;
    weaponComponent = Owner ? Owner->FindComponentByClass<UWeaponComponent>() : nullptr;
    traversal = Owner ? Owner->FindComponentByClass<UCubeTraversalComponent>() : nullptr;
    runMode = GetWorld() ? GetWorld()->GetAuthGameMode<AJolletGameMode>() : nullptr;
    // Must follow the lookups, as BindEvents skips every source that is still null.
    BindEvents();
}

void UItemComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The delegates belong to other objects, which may go on broadcasting after this component has
    // ended play.
    UnbindEvents();
    Super::EndPlay(EndPlayReason);
}

void UItemComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Tick effects stand still while the enemy subsystem has no player; their states are kept
    // unchanged.
    if (!HasEffectsFor(EItemEffectEvents::Tick) || !enemySubsystem || !enemySubsystem->HasPlayer())
    {
        return;
    }
    // Keeps hits and kills made by tick effects from setting off hit and kill effects.
    ++dispatchDepth;
    const FItemEffectContext Context = BuildEffectContext();
    Dispatch(EItemEffectEvents::Tick,
             [&](const UItemEffect& Effect, int32 StackIndex, int32 EffectIndex)
             {
                 // The state is worked on as a copy and written back only if its stack is still there.
                 FItemEffectState State = items[StackIndex].states[EffectIndex];
                 Effect.TickEffect(Context, items[StackIndex].count, DeltaTime, State);
                 if (items.IsValidIndex(StackIndex) && items[StackIndex].states.IsValidIndex(EffectIndex))
                 {
                     items[StackIndex].states[EffectIndex] = State;
                 }
             });
    --dispatchDepth;
}

void UItemComponent::BindEvents()
{
    if (enemySubsystem)
    {
        enemyHitHandle = enemySubsystem->OnEnemyHit.AddUObject(this, &UItemComponent::HandleWeaponHit);
        enemyKilledHandle = enemySubsystem->OnEnemyKilled.AddUObject(this, &UItemComponent::HandleEnemyKilled);
        // Unlike the two events above, the filter has room for a single handler, so binding
        // replaces any earlier one.
        enemySubsystem->OutgoingDamageFilter.BindUObject(this, &UItemComponent::ModifyOutgoingDamage);
        bOutgoingFilterBound = true;
    }
    if (healthComponent)
    {
        healthComponent->IncomingDamageFilter.BindUObject(this, &UItemComponent::ModifyIncomingDamage);
        bIncomingFilterBound = true;
        damageTakenHandle = healthComponent->OnDamageTaken.AddUObject(this, &UItemComponent::HandlePlayerDamaged);
    }
    if (UCubeTraversalComponent* Traversal = traversal.Get())
    {
        crossingHandle = Traversal->OnCrossingFinished.AddUObject(this, &UItemComponent::HandleEdgeCrossed);
    }
}

void UItemComponent::UnbindEvents()
{
    if (enemySubsystem)
    {
        enemySubsystem->OnEnemyHit.Remove(enemyHitHandle);
        enemySubsystem->OnEnemyKilled.Remove(enemyKilledHandle);
        // Unbind would clear whatever is bound, so a filter that another object has taken over
        // since is left alone.
        if (bOutgoingFilterBound && enemySubsystem->OutgoingDamageFilter.IsBoundToObject(this))
        {
            enemySubsystem->OutgoingDamageFilter.Unbind();
        }
    }
    if (healthComponent)
    {
        if (bIncomingFilterBound && healthComponent->IncomingDamageFilter.IsBoundToObject(this))
        {
            healthComponent->IncomingDamageFilter.Unbind();
        }
        healthComponent->OnDamageTaken.Remove(damageTakenHandle);
    }
    if (UCubeTraversalComponent* Traversal = traversal.Get())
    {
        Traversal->OnCrossingFinished.Remove(crossingHandle);
    }
    // With handles and flags cleared, a second call finds nothing of this component left to
    // remove, and BindEvents can start afresh.
    enemyHitHandle.Reset();
    enemyKilledHandle.Reset();
    damageTakenHandle.Reset();
    crossingHandle.Reset();
    bOutgoingFilterBound = false;
    bIncomingFilterBound = false;
}

// ---------------------------------------------------------------------------------------------
// Private
// ---------------------------------------------------------------------------------------------

void UItemComponent::RebuildDispatch()
{
    // Entries refer to stacks by position, so this has to run after every change to the length or
    // order of items.
    for (TArray<FEffectEntry>& List : dispatchLists)
    {
        List.Reset();
    }
    for (int32 StackIndex = 0; StackIndex < items.Num(); ++StackIndex)
    {
        const UItemData* Item = items[StackIndex].item;
        for (int32 EffectIndex = 0; Item && EffectIndex < Item->effects.Num(); ++EffectIndex)
        {
            const UItemEffect* Effect = Item->effects[EffectIndex];
            // A null effect gets an empty mask and joins no list, yet still uses up its index,
            // which keeps EffectIndex in step with the states.
            const uint8 Events = Effect ? Effect->GetEvents() : 0;
            for (int32 Event = 0; Event < EItemEffectEvents::Num; ++Event)
            {
                if (Events & EItemEffectEvents::Bit(EItemEffectEvents::Type(Event)))
                {
                    // An effect that listens to several events is entered in each of their lists.
                    // Entries follow stack order, then effect order, and that is the order in
                    // which the damage filters chain.
                    dispatchLists[Event].Add({Effect, StackIndex, EffectIndex});
                }
            }
        }
    }
}

// The result points into items and holds only until the array next grows or shrinks.
FItemStack* UItemComponent::FindStack(const UItemData* item)
{
    return items.FindByPredicate([item](const FItemStack& Stack) { return Stack.item == item; });
}

const FItemStack* UItemComponent::FindStack(const UItemData* item) const
{
    return items.FindByPredicate([item](const FItemStack& Stack) { return Stack.item == item; });
}

void UItemComponent::ApplyStatModifiers(const UItemData& item, float sign)
{
    if (!playerStats)
    {
        return;
    }
    for (const FItemStatModifier& Modifier : item.statModifiers)
    {
        // Modifiers with a stat outside the known range are skipped for both signs, so adding and
        // removing stay matched.
        if (int32(Modifier.stat) < NumPlayerStats)
        {
            // Removal is the same call with the value negated: a value of 0.1 is passed as 0.1 for
            // each copy gained and -0.1 for each copy lost.
            playerStats->AddModifier(Modifier.stat, Modifier.mode, sign * Modifier.value);
        }
    }
}
