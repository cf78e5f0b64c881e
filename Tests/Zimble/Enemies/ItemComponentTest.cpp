/*
 * Checks how the hero's item component stacks items, passes events to their effects and takes
 * everything back on removal. Tests build items with the fixture's MakeItem, pass them to AddItem,
 * RestoreItem or RemoveItem, then read the stat tables, enemy health or the recorder's Log. The
 * recorder writes one string per call in call order, so comparing the whole Log proves which calls
 * came, in what order, and that no others did. Stat checks compare against a value read before the
 * items were added, so they do not depend on what the hero starts with.
 */
#include "Enemies/ItemEffects.h"
#include "ItemTestFixture.h"
#include "Render/Texture.h"

#include <gtest/gtest.h>

using ItemComponent = FItemTest;

TEST_F(ItemComponent, AFullItemIsRefusedAndNoLimitNeverRefuses)
{
    struct FCase
    {
        int32 maxStacks;
        int32 offered;
        int32 held;
    };
    // With a limit of 1 and three offers, the first AddItem returns true and the next two false,
    // so one copy is held. Limits of 0 and -2 both mean no limit, and all five offers are taken.
    // Every case makes its own item, so the count starts at zero although earlier stacks are still
    // held.
    const FCase Cases[] = {{1, 3, 1}, {3, 5, 3}, {0, 5, 5}, {-2, 5, 5}};
    for (const FCase& Case : Cases)
    {
        UItemData* Item = MakeItem({}, Case.maxStacks);
        int32 Added = 0;
        for (int32 Offer = 0; Offer < Case.offered; ++Offer)
        {
            Added += Items->AddItem(Item) ? 1 : 0;
        }
        EXPECT_EQ(Added, Case.held) << "maxStacks " << Case.maxStacks;
        EXPECT_EQ(Items->GetItemCount(Item), Case.held) << "maxStacks " << Case.maxStacks;
        // Both limited cases offer more than fits, so those items are full by now and must be
        // refused in advance too.
        EXPECT_EQ(Items->CanReceive(Item), Case.maxStacks <= 0) << "maxStacks " << Case.maxStacks;
    }
    EXPECT_FALSE(Items->AddItem(nullptr));
    EXPECT_FALSE(Items->CanReceive(nullptr));
}

TEST_F(ItemComponent, EachCopyAppliesTheModifiersAgainAndEffectsGetTheCount)
{
    UItemData* Item = MakeItem({MakeRecorder()});
    Item->statModifiers.Add({EPlayerStat::Damage, EStatModifierMode::Multiplicative, 0.1f});
    Item->statModifiers.Add({EPlayerStat::Armor, EStatModifierMode::Additive, 2.f});
    // Out of range: skipped, not written past the stat tables.
    Item->statModifiers.Add({EPlayerStat::Count, EStatModifierMode::Additive, 5.f});
    // Read before the first copy: the checks below look at the change, which is 2 x 0.1 for damage
    // and 2 x 2 for armor.
    const float Damage = Multiplicative(EPlayerStat::Damage);
    const float Armor = Hero->statsComponent->additiveModifiers[int32(EPlayerStat::Armor)];

    ASSERT_TRUE(Items->AddItem(Item));
    ASSERT_TRUE(Items->AddItem(Item));
    EXPECT_NEAR(Multiplicative(EPlayerStat::Damage) - Damage, 0.2f, 1e-6f);
    EXPECT_NEAR(Hero->statsComponent->additiveModifiers[int32(EPlayerStat::Armor)] - Armor, 4.f, 1e-6f);
    // Two copies form one stack, so a tick reaches the effect once with the count 2, not twice
    // with 1.
    TickItems(1.f / 60.f);
    EXPECT_EQ(Log, std::vector<std::string>({"Tick 2"}));
    EXPECT_EQ(Items->GetItems().Num(), 1);
}

TEST_F(ItemComponent, AddingAnnouncesTheNewCountAndRestoringDoesNot)
{
    std::vector<std::pair<UItemData*, int32>> Added;
    Items->OnItemAdded.AddLambda([&Added](UItemData* Item, int32 Count) { Added.emplace_back(Item, Count); });
    UItemData* Item = MakeItem();
    UItemData* Other = MakeItem();

    // A restored copy counts but stays silent, which is why the AddItem after it announces 2 and
    // not 1. Other goes the opposite way: its AddItem announces 1, and the restore lifts the count
    // to 2 unannounced.
    Items->RestoreItem(Item);
    Items->AddItem(Item);
    Items->AddItem(Other);
    Items->RestoreItem(Other);

    const std::vector<std::pair<UItemData*, int32>> Expected = {{Item, 2}, {Other, 1}};
    EXPECT_EQ(Added, Expected);
    EXPECT_EQ(Items->GetItemCount(Other), 2);
    // The flag must be down again after RestoreItem, even when a restore was the last call.
    EXPECT_FALSE(Items->bRestoring);
}

TEST_F(ItemComponent, TheLastCopyTakesItsEffectsBackAndKeepsTheOtherStacksInOrder)
{
    UItemData* First = MakeItem();
    UItemEffect_GrowingDamage* Growth = MakeEffect<UItemEffect_GrowingDamage>();
    Growth->stageTime = 1.f;
    UItemData* Seed = MakeItem({Growth});
    UItemData* Last = MakeItem();
    const float Damage = Multiplicative(EPlayerStat::Damage);
    Items->AddItem(First);
    Items->AddItem(Seed);
    Items->AddItem(Seed);
    Items->AddItem(Last);
    // One tick of 3.5 s at a stage time of 1 s passes three stage borders, which leaves the effect
    // at stage 3.
    TickItems(3.5f);
    ASSERT_EQ(Items->GetItems()[1].states[0].stage, 3);
    // Makes sure there is a bonus to take back; without it the later check against the starting
    // value would pass even if removal undid nothing.
    ASSERT_GT(Multiplicative(EPlayerStat::Damage), Damage + 0.1f);

    // The first removal only lowers the count to 1. The second drops the stack together with its
    // state and the damage it had grown.
    EXPECT_TRUE(Items->RemoveItem(Seed));
    EXPECT_EQ(Items->GetItemCount(Seed), 1);
    EXPECT_TRUE(Items->RemoveItem(Seed));
    EXPECT_NEAR(Multiplicative(EPlayerStat::Damage), Damage, 1e-6f);
    ASSERT_EQ(Items->GetItems().Num(), 2);
    // Last moves up from index 2 to 1. Filling the gap by swapping stacks could change the order
    // of the ones that remain.
    EXPECT_EQ(Items->GetItems()[0].item, First);
    EXPECT_EQ(Items->GetItems()[1].item, Last);
    EXPECT_FALSE(Items->RemoveItem(Seed));
    EXPECT_FALSE(Items->RemoveItem(nullptr));

    // Taken again, it grows from the first stage.
    Items->AddItem(Seed);
    TickItems(0.5f);
    // The item is appended behind First and Last as a new stack with a new state. Half a second is
    // less than one stage time, so any stage above 0 would have been left over from before.
    EXPECT_EQ(Items->GetItems()[2].states[0].stage, 0);
}

TEST_F(ItemComponent, AWeaponKillRunsTheKillEffectsBeforeTheHitEffects)
{
    Items->AddItem(MakeItem({MakeRecorder()}));
    // Health 5 against 10 damage makes the hit lethal, so one DamageEnemy call has to produce both
    // log lines.
    const int32 Slot = SpawnSlot(200, 0, 5.f);
    ASSERT_TRUE(Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Weapon));
    EXPECT_EQ(Log, std::vector<std::string>({"Kill 1", "Hit 1"}));
}

TEST_F(ItemComponent, KillsByEffectsInsideADispatchRunNoKillEffects)
{
    URecordingItemEffect* Recorder = MakeRecorder();
    // Raised by the filter from 10 to 60: still a weapon kill.
    Recorder->outgoingFactor = 6.f;
    Items->AddItem(MakeItem({Recorder}));
    const int32 Target = SpawnSlot(200, 0, 50.f);
    const int32 Splashed = SpawnSlot(-200, 0, 5.f);
    // The recorder can still be changed after AddItem because the item holds a pointer to it. When
    // Target is hit, its OnHit deals 100 item damage to Splashed, which kills it while the first
    // hit is still being handed out.
    Recorder->hitSplashSlot = Splashed;
    Recorder->hitSplashDamage = 100.f;

    EXPECT_TRUE(Enemies->DamageEnemy(Target, 10.f, EDamageSource::Weapon));
    EXPECT_FALSE(Enemies->IsEnemyAlive(Splashed));
    // Splashed dies, yet there is no second "Kill 1" for it and no second "Hit 1".
    EXPECT_EQ(Log, std::vector<std::string>({"Kill 1", "Hit 1"}));
}

TEST_F(ItemComponent, TheHerosItemsBindBothFiltersWhichPassTheDamageWithoutItems)
{
    EXPECT_EQ(Items->GetFName(), FName(TEXT("Items")));
    ASSERT_TRUE(Enemies->OutgoingDamageFilter.IsBoundToObject(Items));
    ASSERT_TRUE(HeroHealth->IncomingDamageFilter.IsBoundToObject(Items));
    // Both filters stay bound with no items held, so callers get the damage back unchanged instead
    // of zero.
    EXPECT_FLOAT_EQ(Enemies->OutgoingDamageFilter.Execute(0, 7.5f), 7.5f);
    EXPECT_FLOAT_EQ(HeroHealth->IncomingDamageFilter.Execute(7.5f), 7.5f);
}

TEST_F(ItemComponent, EffectDamageNeverCritsAndRaisesNoHit)
{
    UItemEffect_CriticalHit* Crit = MakeEffect<UItemEffect_CriticalHit>();
    // A chance of 1 makes the crit certain, so no random draw has to be scripted.
    Crit->chancePerStack = 1.f;
    URecordingItemEffect* Recorder = MakeRecorder();
    Items->AddItem(MakeItem({Crit, Recorder}));
    const int32 Target = SpawnSlot(200, 0);
    const int32 Splashed = SpawnSlot(-200, 0);
    Recorder->hitSplashSlot = Splashed;
    Recorder->hitSplashDamage = 10.f;
    int32 HitEvents = 0;
    Enemies->OnEnemyHit.AddLambda([&HitEvents](int32, float, bool) { ++HitEvents; });

    Enemies->DamageEnemy(Target, 10.f, EDamageSource::Weapon);
    // The crit doubles the hit: 100 - 2 x 10 = 80. The splash stays at its plain 10, which leaves
    // 90.
    EXPECT_FLOAT_EQ(Enemies->healths[Target], 80.f) << "the weapon hit crits";
    EXPECT_FLOAT_EQ(Enemies->healths[Splashed], 90.f) << "the effect's damage does not";
    // If item damage raised hits, the recorder's OnHit would splash again from inside its own
    // splash and the calls would nest.
    EXPECT_EQ(HitEvents, 1);
    EXPECT_EQ(Log, std::vector<std::string>({"Hit 1"}));
}

TEST_F(ItemComponent, EndPlayLetsGoOfEveryBinding)
{
    Items->AddItem(MakeItem({MakeRecorder()}));
    // The enemy subsystem outlives the hero, so a binding left behind would call into a component
    // that has ended. The filters must be entirely unbound, while the events may keep other
    // listeners and are checked for this component only.
    Hero->Destroy();
    EXPECT_FALSE(Enemies->OutgoingDamageFilter.IsBound());
    EXPECT_FALSE(Enemies->OnEnemyHit.IsBoundToObject(Items));
    EXPECT_FALSE(Enemies->OnEnemyKilled.IsBoundToObject(Items));
    EXPECT_FALSE(HeroHealth->IncomingDamageFilter.IsBound());
    EXPECT_FALSE(HeroHealth->OnDamageTaken.IsBoundToObject(Items));
}

TEST_F(ItemComponent, TheDisplayIconFollowsTheStageOfTheFirstGrowingEffect)
{
    UTexture2D* Icon = NewObject<UTexture2D>(GetWorld());
    UTexture2D* Sprout = NewObject<UTexture2D>(GetWorld());
    UTexture2D* Flower = NewObject<UTexture2D>(GetWorld());
    UItemData* Plain = MakeItem();
    Plain->icon = Icon;
    // The growing effect sits at index 2 behind a null entry and one without stages, so the search
    // has to step over both. A stack's states run parallel to its effects, which makes states[2]
    // the one that counts.
    UItemData* Seed = MakeItem({nullptr, MakeRecorder(), MakeEffect<UItemEffect_GrowingDamage>()});
    Seed->icon = Icon;
    Seed->stageIcons = {Sprout, Flower};

    FItemStack Stack;
    EXPECT_EQ(FItemStack::GetDisplayIcon(Stack), nullptr);
    Stack.item = Plain;
    EXPECT_EQ(FItemStack::GetDisplayIcon(Stack), Icon);
    Stack.item = Seed;
    Stack.states.SetNum(3);
    EXPECT_EQ(FItemStack::GetDisplayIcon(Stack), Sprout);
    // Stage 4 is past the two icons, so the last one is shown instead of reading beyond the array.
    Stack.states[2].stage = 4;
    EXPECT_EQ(FItemStack::GetDisplayIcon(Stack), Flower);
    // Without a state for its effect, no effect reports a stage.
    Stack.states.SetNum(2);
    EXPECT_EQ(FItemStack::GetDisplayIcon(Stack), Icon);
}
