/*
 * Builds the items, enemies and recording effect that the item tests share. SetUp takes the item
 * component from the hero the weapon fixture made, and everything else works on that component or
 * on the world's enemies. The recorder writes into the fixture's Log through a pointer, so calls
 * from several recorders end up in one list in their true order.
 */
#include "ItemTestFixture.h"

#include "GameFramework/World.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT(URecordingItemEffect, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()

void URecordingItemEffect::OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const
{
    // The pointer is set by MakeRecorder; a recorder created with MakeEffect has none and cannot
    // take this call.
    log->push_back("Hit " + std::to_string(stackCount));
    if (hitSplashSlot >= 0)
    {
        context.enemySubsystem->DamageEnemy(hitSplashSlot, hitSplashDamage, EDamageSource::Item);
    }
}

void URecordingItemEffect::OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const
{
    log->push_back("Kill " + std::to_string(stackCount));
}

float URecordingItemEffect::ModifyOutgoingDamage(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const
{
    // Leaves no entry in the log, so tests that compare the log see hits, kills and ticks only.
    return damage * outgoingFactor;
}

void URecordingItemEffect::TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds,
                                      FItemEffectState& state) const
{
    log->push_back("Tick " + std::to_string(stackCount));
}

void FItemTest::SetUp()
{
    FWeaponTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only. Without this check the
    // next line could use a hero that was never made.
    ASSERT_FALSE(HasFatalFailure());
    Items = Hero->itemComponent;
    ASSERT_NE(Items, nullptr);
}

UItemData* FItemTest::MakeItem(std::initializer_list<UItemEffect*> Effects, int32 MaxStacks)
{
    UItemData* Item = NewObject<UItemData>(GetWorld());
    for (UItemEffect* Effect : Effects)
    {
        // Null entries are added as they are; the display icon test relies on that.
        Item->effects.Add(Effect);
    }
    Item->maxStacks = MaxStacks;
    return Item;
}

URecordingItemEffect* FItemTest::MakeRecorder()
{
    URecordingItemEffect* Recorder = MakeEffect<URecordingItemEffect>();
    Recorder->log = &Log;
    return Recorder;
}

void FItemTest::TickItems(float Seconds)
{
    Items->TickComponent(Seconds, LEVELTICK_All, nullptr);
}

int32 FItemTest::SpawnSlot(double X, double Y, float Health)
{
    const int32 Id = SpawnEnemy(X, Y);
    RefreshEnemies();
    // Looked up by id after the refresh, so the slot matches the enemy arrays as that tick left
    // them. Slots are indices and hold no lasting identity.
    const int32 Slot = Enemies->FindEnemyById(Id);
    if (Slot != INDEX_NONE)
    {
        // Both values are set so that the enemy counts as unhurt at any chosen health.
        Enemies->healths[Slot] = Health;
        Enemies->maxHealths[Slot] = Health;
    }
    return Slot;
}
