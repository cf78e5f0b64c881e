/*
 * Pins down the numbers of single item effects: chances, reach, damage, timers and how they grow
 * with copies. Chance is removed by setting it to 1 or by scripting the random draws, and stats
 * that scale an effect are set to known values. The effect is then triggered the way the game
 * reaches it, through a weapon hit, a tick of the item component, damage to the hero or a finished
 * crossing. Enemies start with 100 health unless stated, so the loss can be read straight from
 * what is left.
 */
#include "Enemies/ItemEffects.h"
#include "Audio/AudioDevice.h"
#include "Core/JolletGameMode.h"
#include "Core/Random.h"
#include "Cube/CubeTraversalComponent.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/World.h"
#include "ItemTestFixture.h"
#include "Player/WalletComponent.h"

#include <gtest/gtest.h>

#include <cmath>

using ItemEffects = FItemTest;

namespace
{
// 15-bit draws as FMath::FRand reads them.
constexpr int32 AlwaysBelow = 0;
// The highest 15-bit value, read as a draw of 1. A plain comparison with a chance below 1 fails on
// it.
constexpr int32 NeverBelow = 32767;

int32 CountVoices(const TCHAR* SoundName)
{
    // Counts ended voices too, because a short sound may be over when the test looks. The total
    // includes voices from before, so callers compare two counts.
    const FAudioDevice& Device = *ZE::GetMainAudioDevice();
    int32 Count = 0;
    for (const TArray<ZE::FAudioVoice>* Voices : {&Device.ZE_GetActiveVoices(), &Device.ZE_GetEndedVoices()})
    {
        for (const ZE::FAudioVoice& Voice : *Voices)
        {
            Count += Voice.SoundPath.Contains(SoundName) ? 1 : 0;
        }
    }
    return Count;
}
} // namespace

TEST_F(ItemEffects, BlockDamageBlocksAShareOfHitsButNeverEveryHit)
{
    struct FCase
    {
        float chancePerStack;
        int32 copies;
        int32 draw;
        bool bBlocked;
    };
    // One copy blocks below 1 - 1 / 1.08 = 0.0741; a huge stack still lets a draw of 1 through; a
    // negative chance blocks nothing instead of everything.
    const FCase Cases[] = {
        {0.08f, 1, 2426, true},           {0.08f, 1, 2429, false},      {0.08f, 10, 14560, true},      {0.08f, 10, 14570, false},
        {0.08f, 1000, NeverBelow, false}, {-2.f, 1, NeverBelow, false}, {-2.f, 1, AlwaysBelow, false},
    };
    // The rows follow 1 - 1 / (1 + chance x copies). Ten copies at 0.08 give 1 - 1 / 1.8 = 0.444,
    // which lies between the draws 14560 and 14570. Without a lower bound, -2 would give 1 - 1 /
    // -1 = 2 and block everything.
    for (const FCase& Case : Cases)
    {
        UItemEffect_BlockDamage* Block = MakeEffect<UItemEffect_BlockDamage>();
        Block->chancePerStack = Case.chancePerStack;
        UItemData* Item = MakeItem({Block});
        for (int32 Copy = 0; Copy < Case.copies; ++Copy)
        {
            Items->RestoreItem(Item);
        }
        ZE::FScopedRandomSequence Draws({Case.draw});
        EXPECT_EQ(HeroHealth->IncomingDamageFilter.Execute(10.f), Case.bBlocked ? 0.f : 10.f)
            << Case.chancePerStack << " x " << Case.copies << ", draw " << Case.draw;
        // Takes the copies back one by one, since a stack left from this case would add its own
        // chance to the next.
        while (Items->RemoveItem(Item))
        {
        }
    }
}

TEST_F(ItemEffects, CriticalHitWithTenCopiesAlwaysCrits)
{
    UItemData* Item = MakeItem({MakeEffect<UItemEffect_CriticalHit>()});
    const int32 Slot = SpawnSlot(200, 0);
    Items->AddItem(Item);
    {
        // 3277 / 32767 is just above 0.1, so a single copy must not crit and the hit costs a plain
        // 10.
        ZE::FScopedRandomSequence Draws({3277});
        Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Weapon);
    }
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 90.f) << "one copy crits below 0.1 only";
    // Starts at 1 because one copy is already held; the loop brings the stack to ten, 10 x 0.1 =
    // 1.
    for (int32 Copy = 1; Copy < 10; ++Copy)
    {
        Items->AddItem(Item);
    }
    {
        // Even the highest draw: the chance is clamped to a certain 1.
        ZE::FScopedRandomSequence Draws({NeverBelow});
        Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Weapon);
    }
    // The second hit crits for 20: 90 - 20 = 70.
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 70.f);
}

TEST_F(ItemEffects, ZapOnHitJumpsToUnvisitedTargetsAndStopsWhenNoneIsInReach)
{
    UItemEffect_ZapOnHit* Zap = MakeEffect<UItemEffect_ZapOnHit>();
    Zap->chancePerStack = 1.f;
    Items->AddItem(MakeItem({Zap}));
    // The fraction is dropped: 1 + 2 jumps, so the first three of the four enemies in line lose 6
    // each and the fourth is left alone.
    SetStat(EPlayerStat::ChainJumps, 2.7f);
    SetStat(EPlayerStat::Area, 1.f);
    const int32 Hit = SpawnSlot(0, 300);
    int32 Line[4];
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Line[Index] = SpawnSlot(300.0 * (Index + 1), 300);
    }

    Enemies->DamageEnemy(Hit, 10.f, EDamageSource::Weapon);
    // Hit stands 300 from the first target, exactly as far as the next one in line. Only the
    // record of visited enemies keeps the chain from turning back.
    EXPECT_FLOAT_EQ(Enemies->healths[Hit], 90.f) << "the first target is never zapped back";
    for (int32 Index = 0; Index < 3; ++Index)
    {
        EXPECT_FLOAT_EQ(Enemies->healths[Line[Index]], 94.f) << "jump " << Index;
    }
    EXPECT_FLOAT_EQ(Enemies->healths[Line[3]], 100.f) << "1 + FloorToInt(2.7) jumps";

    // A pair far from the line: one jump, then only the visited start is in reach.
    const int32 Alone = SpawnSlot(0, -1500);
    const int32 Partner = SpawnSlot(300, -1500);
    Enemies->DamageEnemy(Alone, 10.f, EDamageSource::Weapon);
    EXPECT_FLOAT_EQ(Enemies->healths[Partner], 94.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Alone], 90.f);
}

TEST_F(ItemEffects, ThunderOnKillStrikesOnlyTheCandidatesThereAreAndSoundsOnce)
{
    UItemEffect_ThunderOnKill* Thunder = MakeEffect<UItemEffect_ThunderOnKill>();
    Thunder->chancePerStack = 1.f;
    Items->AddItem(MakeItem({Thunder}));
    SetStat(EPlayerStat::ChainJumps, 1.f);
    SetStat(EPlayerStat::Damage, 1.f);
    SetStat(EPlayerStat::Area, 1.f);
    // One health, so the weapon hit kills and sets off the effect. Near is 200 away and Far 350,
    // both within reach; Outside is 800 away.
    const int32 Victim = SpawnSlot(0, 400, 1.f);
    const int32 Near = SpawnSlot(200, 400);
    const int32 Far = SpawnSlot(-350, 400);
    const int32 Outside = SpawnSlot(0, 1200);
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    auto StrikeRings = [Feedback]
    {
        int32 Count = 0;
        for (const FEffectRing& Ring : Feedback->GetRings())
        {
            // Strike rings are recognised by their end radius and duration alone, which keeps
            // other rings out of the count. A change to either value in the effect has to be
            // repeated here.
            Count += Ring.endRadius == 110.f && Ring.duration == 0.22f ? 1 : 0;
        }
        return Count;
    };
    const int32 SoundsBefore = CountVoices(TEXT("S_Player_Thunder"));

    ASSERT_TRUE(Enemies->DamageEnemy(Victim, 10.f, EDamageSource::Weapon));
    // Each strike costs 22.
    EXPECT_FLOAT_EQ(Enemies->healths[Near], 78.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Far], 78.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Outside], 100.f);
    EXPECT_EQ(StrikeRings(), 2);
    // Two enemies are struck in the same kill, but the sound plays once for both.
    EXPECT_EQ(CountVoices(TEXT("S_Player_Thunder")) - SoundsBefore, 1);
}

TEST_F(ItemEffects, PeriodicNovaFiresOnceOnALongFrameAndStartsAgainFromZero)
{
    Items->AddItem(MakeItem({MakeEffect<UItemEffect_PeriodicNova>()}));
    SetStat(EPlayerStat::Damage, 1.f);
    SetStat(EPlayerStat::Area, 1.f);
    const int32 Slot = SpawnSlot(200, 0);
    TickItems(5.9f);
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 100.f);
    // The timer stands at 25.9 s here, enough for several novas, yet only one of 30 damage comes:
    // 100 - 30 = 70.
    TickItems(20.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 70.f);
    // The surplus is thrown away rather than kept. A carried rest would fire again within the next
    // 5.9 s.
    EXPECT_FLOAT_EQ(Items->GetItems()[0].states[0].timer, 0.f);
    TickItems(5.9f);
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 70.f);
}

TEST_F(ItemEffects, GrowingDamageGrowsByStagesUpToTheLast)
{
    struct FCase
    {
        float stageTime;
        float heldFor;
        int32 stage;
        float bonus;
    };
    // A stage time of 0 reaches the last stage at once instead of dividing by zero.
    const FCase Cases[] = {{120.f, 1.f, 0, 0.02f},     {120.f, 125.f, 1, 0.0525f}, {120.f, 400.f, 3, 0.1175f},
                           {120.f, 10000.f, 4, 0.15f}, {0.f, 1.f, 4, 0.15f},       {-5.f, 1.f, 4, 0.15f}};
    // The stage is the held time divided by the stage time, rounded down and capped at 4: 400 /
    // 120 gives 3. The bonus is 0.02 plus 0.0325 per stage, so stage 3 gives 0.1175 and stage 4
    // gives 0.15.
    for (const FCase& Case : Cases)
    {
        UItemEffect_GrowingDamage* Growth = MakeEffect<UItemEffect_GrowingDamage>();
        Growth->stageTime = Case.stageTime;
        UItemData* Seed = MakeItem({Growth});
        const float Before = Multiplicative(EPlayerStat::Damage);
        Items->AddItem(Seed);
        TickItems(Case.heldFor);
        EXPECT_EQ(Items->GetItems()[0].states[0].stage, Case.stage) << Case.stageTime << " s, held " << Case.heldFor;
        EXPECT_NEAR(Multiplicative(EPlayerStat::Damage) - Before, Case.bonus, 1e-5f) << Case.stageTime << " s, held " << Case.heldFor;
        // Gives the bonus back and frees index 0, so the next case starts from the same value and
        // finds its own stack there.
        Items->RemoveItem(Seed);
    }
}

TEST_F(ItemEffects, SavingsDamageFollowsTheWalletDownAsWellAsUp)
{
    UWalletComponent* Wallet = Hero->walletComponent;
    Wallet->coins = 0;
    const float Before = Multiplicative(EPlayerStat::Damage);
    Items->AddItem(MakeItem({MakeEffect<UItemEffect_SavingsDamage>()}));
    TickItems(0.1f);
    // With no coins the modifier must be exactly as before, so no tolerance is allowed.
    EXPECT_EQ(Multiplicative(EPlayerStat::Damage), Before);
    Wallet->coins = 100;
    TickItems(0.1f);
    EXPECT_NEAR(Multiplicative(EPlayerStat::Damage) - Before, 0.05f, 1e-6f);
    // 100 coins gave 0.05 and 40 give 0.02, so the effect has to take back 0.03. Adding a share on
    // every tick without removing the last one would only ever climb.
    Wallet->coins = 40;
    TickItems(0.1f);
    EXPECT_NEAR(Multiplicative(EPlayerStat::Damage) - Before, 0.02f, 1e-6f);
    // By the same rate this would be a bonus of 50; it stops at 0.25.
    Wallet->coins = 100000;
    TickItems(0.1f);
    EXPECT_NEAR(Multiplicative(EPlayerStat::Damage) - Before, 0.25f, 1e-6f);
}

TEST_F(ItemEffects, SecondWindBoostsAndWavesAtLowHealthOnlyWhileAlive)
{
    const float Before = Multiplicative(EPlayerStat::AttackSpeed);
    Items->AddItem(MakeItem({MakeEffect<UItemEffect_SecondWind>()}));
    const int32 Slot = SpawnSlot(200, 0);
    const float MaxHealth = HeroHealth->GetMaxHealth();

    // Health is written directly, which keeps the damage path with its shield and filters out of
    // the test. Zero is also below the low-health limit, so this shows that being alive is a
    // separate condition.
    HeroHealth->health = 0.f;
    TickItems(0.1f);
    EXPECT_EQ(Multiplicative(EPlayerStat::AttackSpeed), Before) << "dead";
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Slot], 0.f);

    HeroHealth->health = 0.2f * MaxHealth;
    TickItems(0.1f);
    EXPECT_NEAR(Multiplicative(EPlayerStat::AttackSpeed) - Before, 0.4f, 1e-6f);
    EXPECT_GT(Enemies->stunTimers[Slot], 0.f) << "the wave";

    // Back above the limit, the 0.4 must be withdrawn and not merely stop growing.
    HeroHealth->health = 0.5f * MaxHealth;
    TickItems(0.1f);
    EXPECT_NEAR(Multiplicative(EPlayerStat::AttackSpeed), Before, 1e-6f);
}

TEST_F(ItemEffects, CuckooClockTakenAtTwoMinutesTenFirstRingsAtThreeMinutes)
{
    AJolletGameMode* RunMode = GetWorld()->GetAuthGameMode<AJolletGameMode>();
    ASSERT_NE(RunMode, nullptr);
    const float Now = float(GetWorld()->GetTimeSeconds());
    // Moves the start of the run instead of the clock. World time stands still and the ticks below
    // pass 0 seconds, so only the run time can make the clock ring.
    auto SetRunTime = [&](float Seconds) { RunMode->runStartTime = Now - Seconds; };
    UWeaponComponent* Weapons = Hero->weaponComponent;
    Weapons->fireRateBoostTime = 0.f;

    SetRunTime(130.f);
    Items->AddItem(MakeItem({MakeEffect<UItemEffect_CuckooClock>()}));
    TickItems(0.f);
    // The two-minute mark was already over when the item was taken and must not be rung late.
    EXPECT_EQ(Weapons->fireRateBoostTime, 0.f);
    SetRunTime(179.9f);
    TickItems(0.f);
    EXPECT_EQ(Weapons->fireRateBoostTime, 0.f);
    // The ring belongs to the run's own three-minute mark, 50 s after the item was taken. It sets
    // a boost of 3 s at rate 2.
    SetRunTime(180.f);
    TickItems(0.f);
    EXPECT_FLOAT_EQ(Weapons->fireRateBoostTime, 3.f);
    EXPECT_FLOAT_EQ(Weapons->fireRateBoostRate, 2.f);
}

TEST_F(ItemEffects, MarbleBurstThrowsAnEvenRingAlsoWhenTheShieldTakesTheHit)
{
    UItemEffect_MarbleBurst* Burst = MakeEffect<UItemEffect_MarbleBurst>();
    Burst->marbleMesh = Mesh;
    UItemData* Bag = MakeItem({Burst});
    Items->AddItem(Bag);
    Items->AddItem(Bag);
    HeroHealth->shieldSegments = 1;
    // A hero still invulnerable would ignore the hit, and neither the shield nor the effect would
    // react.
    HeroHealth->invulnerabilityTimer = 0.f;
    const int32 Before = Projectiles->GetProjectileCount();

    HeroHealth->ApplyDamage(10.f, false);
    ASSERT_EQ(HeroHealth->GetShieldSegments(), 0) << "the shield took it";
    // Two copies throw ten marbles, so an even ring has 360 / 10 = 36 degrees between neighbours.
    ASSERT_EQ(Projectiles->GetProjectileCount() - Before, 10);
    for (int32 Index = 1; Index < 10; ++Index)
    {
        // The remainder brings the difference into -180 to 180, so the step over the seam counts
        // as well: from 162 to -162 is -324, which becomes 36. The new projectiles are read in the
        // order they were thrown, from index Before on.
        const double Step = std::remainder(ProjectileHeading(Before + Index) - ProjectileHeading(Before + Index - 1), 360.0);
        EXPECT_NEAR(Step, 36.0, 1e-3) << Index;
    }
}

TEST_F(ItemEffects, DualRollCountsEveryStackAndNamesTheLastEffect)
{
    UItemEffect_DualRoll* First = MakeEffect<UItemEffect_DualRoll>();
    UItemEffect_DualRoll* Last = MakeEffect<UItemEffect_DualRoll>();
    UItemData* Die = MakeItem({First});
    Items->AddItem(Die);
    Items->AddItem(Die);
    Items->AddItem(MakeItem({MakeRecorder()}));
    Items->AddItem(MakeItem({Last}));

    UItemEffect* Found = nullptr;
    // Copies are counted, not stacks: two of the first die and one of the other. The out parameter
    // ends up with the effect found last.
    EXPECT_EQ(Items->CountEffectsOfClass(UItemEffect_DualRoll::StaticClass(), &Found), 3);
    EXPECT_EQ(Found, Last);
    // Asking for the base class counts derived effects too: the three dice and the recorder.
    EXPECT_EQ(Items->CountEffectsOfClass(UItemEffect::StaticClass()), 4);
    EXPECT_EQ(Items->CountEffectsOfClass(UItemEffect_ZapOnHit::StaticClass()), 0);
    TickItems(1.f);
    EXPECT_EQ(Log, std::vector<std::string>({"Tick 1"})) << "the die itself does nothing";
}

TEST_F(ItemEffects, StickyEdgesHoldsEnemiesAfterTheHerosRollLongerWithMoreCopies)
{
    UItemData* Tape = MakeItem({MakeEffect<UItemEffect_StickyEdges>()});
    Items->AddItem(Tape);
    Items->AddItem(Tape);
    // Broadcasts the end of a crossing directly, so the cube does not have to roll. Two copies
    // give 2 s of sticking, within a window of 3 s.
    Hero->GetCubeTraversal()->OnCrossingFinished.Broadcast(false);
    EXPECT_FLOAT_EQ(Enemies->stickyEdgeTimer, 3.f);
    EXPECT_FLOAT_EQ(Enemies->stickyEdgeStickTime, 2.f);
}

TEST_F(ItemEffects, BounceOnHitReachesTheNearestOtherEnemyWithHalfTheHit)
{
    UItemEffect_BounceOnHit* Bounce = MakeEffect<UItemEffect_BounceOnHit>();
    Bounce->chancePerStack = 1.f;
    Items->AddItem(MakeItem({Bounce}));
    const int32 Hit = SpawnSlot(0, 500);
    const int32 Near = SpawnSlot(250, 500);
    const int32 Farther = SpawnSlot(-350, 500);
    // The distances from Hit are 250, 350 and 450. The bounce makes a single jump to the nearest
    // enemy with half of the 10 damage, so only Near drops to 95, and Hit is not struck again.
    const int32 OutOfRange = SpawnSlot(0, 950);

    Enemies->DamageEnemy(Hit, 10.f, EDamageSource::Weapon);
    EXPECT_FLOAT_EQ(Enemies->healths[Hit], 90.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Near], 95.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Farther], 100.f);
    EXPECT_FLOAT_EQ(Enemies->healths[OutOfRange], 100.f);
}
