/*
 * Drives the enemy subsystem through a real world and checks three stages: registering kinds,
 * spawning single enemies and spawning groups. Registration turns a kind's data into a record at a
 * fixed index, and spawning registers a kind on first use, so tests can pass a new one straight
 * in. The state of a spawned enemy sits in parallel arrays that share one slot number, which the
 * tests read directly. Chances are set to 0 or 1 so that the outcome of a roll is known without
 * depending on luck.
 */
#include "EnemyTestFixture.h"

#include "Core/MathUtility.h"
#include "Feedback/FeedbackConfig.h"

#include <bit>

class EnemyRegistration : public FEnemyTest
{
};

TEST_F(EnemyRegistration, RefusesKindsWithoutMeshAndKnowsEachKindOnce)
{
    EXPECT_EQ(Enemies->RegisterEnemyType(nullptr), -1);
    // A refused kind takes no place in the table, so the first accepted one below still gets index
    // 0.
    EXPECT_EQ(Enemies->RegisterEnemyType(MakeType(false)), -1);
    UEnemyTypeData* Small = MakeType();
    UEnemyTypeData* Big = MakeType();
    Big->radius = 130.f;
    Big->abilityCooldown = 0.f;
    EXPECT_EQ(Enemies->RegisterEnemyType(Small), 0);
    EXPECT_EQ(Enemies->RegisterEnemyType(Big), 1);
    // Registering a known kind again returns its first index and leaves the table at two entries.
    EXPECT_EQ(Enemies->RegisterEnemyType(Small), 0);
    EXPECT_EQ(Enemies->registeredTypes.Num(), 2);
    EXPECT_FLOAT_EQ(Enemies->maxEnemyRadius, 130.f);
    // The authored cooldown of 0 is stored as 0.1, so the record differs from the asset here and
    // the record is what has to be checked.
    EXPECT_FLOAT_EQ(Enemies->typeRecords[1].abilityCooldown, 0.1f);
}

TEST_F(EnemyRegistration, AKindNamingItselfOrACycleResolvesToRegisteredIndices)
{
    UEnemyTypeData* Self = MakeType();
    Self->deathSpawnType = Self;
    Self->deathSpawnCount = 2;
    // The kind's link must resolve to the index it is itself being given, 0, without adding a
    // second entry.
    ASSERT_EQ(Enemies->RegisterEnemyType(Self), 0);
    EXPECT_EQ(Enemies->typeRecords[0].deathSpawnTypeIndex, 0);
    EXPECT_EQ(Enemies->registeredTypes.Num(), 1);

    // A summons B, B death-spawns A: no endless recursion, each points at the other.
    UEnemyTypeData* A = MakeType();
    UEnemyTypeData* B = MakeType();
    A->summonType = B;
    A->summonCount = 3;
    B->deathSpawnType = A;
    B->deathSpawnCount = 1;
    // Self already holds 0, so A gets 1 and B gets 2. The links below are compared with these two
    // numbers.
    ASSERT_EQ(Enemies->RegisterEnemyType(A), 1);
    EXPECT_EQ(Enemies->RegisterEnemyType(B), 2);
    EXPECT_EQ(Enemies->typeRecords[1].summonTypeIndex, 2);
    EXPECT_EQ(Enemies->typeRecords[1].summonCount, 3);
    EXPECT_EQ(Enemies->typeRecords[2].deathSpawnTypeIndex, 1);
}

TEST_F(EnemyRegistration, ASummonThatCannotRegisterLeavesNoSummons)
{
    UEnemyTypeData* Summoner = MakeType();
    Summoner->summonType = MakeType(false);
    Summoner->summonCount = 4;
    ASSERT_EQ(Enemies->RegisterEnemyType(Summoner), 0);
    // The authored count of 4 is dropped along with the link, so the record does not ask for
    // summons while its index is -1.
    EXPECT_EQ(Enemies->typeRecords[0].summonTypeIndex, -1);
    EXPECT_EQ(Enemies->typeRecords[0].summonCount, 0);
}

TEST_F(EnemyRegistration, DeathSpawnGenerationsStayBelowTheSplitMark)
{
    // Values are clamped to 1..254: -5 and 0 rise to 1, and 255 falls to 254. The 100000 case
    // tells clamping from narrowing to eight bits, which would give 160.
    const struct
    {
        int32 authored;
        int32 stored;
    } Cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 3}, {254, 254}, {255, 254}, {100000, 254}};
    for (const auto& Case : Cases)
    {
        // Each case needs a new kind, because one that is already registered just returns its
        // existing index.
        UEnemyTypeData* Type = MakeType();
        Type->deathSpawnGenerations = Case.authored;
        const int32 Index = Enemies->RegisterEnemyType(Type);
        ASSERT_GE(Index, 0);
        EXPECT_EQ(Enemies->typeRecords[Index].deathSpawnGenerations, Case.stored) << Case.authored;
    }
}

TEST_F(EnemyRegistration, TheTableHoldsAtMost255Kinds)
{
    // Indices are handed out in order without gaps, so the loop counter is also the expected
    // index.
    for (int32 Kind = 0; Kind < UEnemySubsystem::MaxEnemyTypes; ++Kind)
    {
        ASSERT_EQ(Enemies->RegisterEnemyType(MakeType()), Kind);
    }
    EXPECT_EQ(Enemies->RegisterEnemyType(MakeType()), -1);
    // Spawning has to register this new kind first, so a full table makes the spawn fail even
    // though there are no enemies yet.
    EXPECT_FALSE(Enemies->SpawnEnemy(MakeType(), FFacePoint()));
}

TEST_F(EnemyRegistration, OutlinedKindsTakeTheDangerStencil)
{
    UEnemyTypeData* Plain = MakeType();
    UEnemyTypeData* Danger = MakeType();
    Danger->bDangerOutline = true;
    UEnemyTypeData* NeverElite = MakeType();
    NeverElite->bCanBeElite = false;
    // Stencils are stored by visual index, not by type index, so each one is looked up through the
    // kind's record.
    const int32 PlainVisual = Enemies->typeRecords[Enemies->RegisterEnemyType(Plain)].visualIndex;
    const int32 DangerVisual = Enemies->typeRecords[Enemies->RegisterEnemyType(Danger)].visualIndex;
    const int32 NeverEliteVisual = Enemies->typeRecords[Enemies->RegisterEnemyType(NeverElite)].visualIndex;
    EXPECT_EQ(Enemies->renderer.visualStencils[PlainVisual], 0);
    EXPECT_EQ(Enemies->renderer.visualStencils[DangerVisual], 3);
    // This kind never set bDangerOutline; turning off bCanBeElite is enough by itself to give
    // stencil 3.
    EXPECT_EQ(Enemies->renderer.visualStencils[NeverEliteVisual], 3);
}

class EnemySpawning : public FEnemyTest
{
};

TEST_F(EnemySpawning, TheLastSlotsAreKeptForBosses)
{
    UEnemyTypeData* Minion = MakeType();
    UEnemyTypeData* Boss = MakeBoss();
    // Every enemy goes to the same point, which shows that overlapping spawns are accepted and
    // that only the count limits them.
    for (int32 Slot = 0; Slot < UEnemySubsystem::MaxNonBossEnemies; ++Slot)
    {
        ASSERT_TRUE(Enemies->SpawnEnemy(Minion, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector)));
    }
    // Free slots remain at this point, yet a common enemy is refused; the bosses below then fill
    // those same slots up to MaxEnemies.
    EXPECT_FALSE(Enemies->SpawnEnemy(Minion, FFacePoint()));
    for (int32 Slot = UEnemySubsystem::MaxNonBossEnemies; Slot < UEnemySubsystem::MaxEnemies; ++Slot)
    {
        ASSERT_TRUE(Enemies->SpawnEnemy(Boss, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector)));
    }
    EXPECT_FALSE(Enemies->SpawnEnemy(Boss, FFacePoint()));
    EXPECT_EQ(Enemies->GetEnemyCount(), UEnemySubsystem::MaxEnemies);
}

TEST_F(EnemySpawning, FailsWithoutACube)
{
    // The fixture has already connected the cube, so it is taken away again before the spawn.
    Enemies->cubeWorld = nullptr;
    EXPECT_FALSE(Enemies->SpawnEnemy(MakeType(), FFacePoint()));
    // The failed spawn uses up no id: the last id is still 0, the value from before any spawn.
    EXPECT_EQ(Enemies->GetLastSpawnedId(), 0);
}

TEST_F(EnemySpawning, IdsCountFromOneAndThePointIsWrappedOntoTheCube)
{
    UEnemyTypeData* Type = MakeType();
    ASSERT_EQ(Spawn(Type, ECubeSide::Top, FVector2D(100, 200)), 0);
    EXPECT_EQ(Enemies->GetEnemyId(0), 1);
    EXPECT_EQ(Enemies->GetLastSpawnedId(), 1);
    // Past the top face's edge the point lands on the neighbouring face.
    const FFacePoint Outside(ECubeSide::Top, FVector2D(4300, 0));
    ASSERT_TRUE(Enemies->SpawnEnemy(Type, Outside));
    EXPECT_EQ(Enemies->GetLastSpawnedId(), 2);
    // The expected point comes from the cube's own wrapping. X is 4300 on a face of half size
    // 4000, so it lies 300 past the edge, and the next check makes sure the face really changed.
    EXPECT_EQ(Enemies->GetEnemyFacePoint(1), ACubeWorld::WrapFacePoint(Outside, Cube->GetHalfSize()));
    EXPECT_NE(Enemies->GetEnemyFacePoint(1).face, ECubeSide::Top);
    EXPECT_FLOAT_EQ(Enemies->healths[0], 10.f);
    EXPECT_FLOAT_EQ(Enemies->GetEnemyHealthPercent(0), 1.f);
}

TEST_F(EnemySpawning, EliteRollsGiveTheAllowedNumberOfAffixesAndNoTint)
{
    // A fixed seed repeats the same rolls on each run, which the count of double affixes below
    // relies on.
    FMath::RandInit(7);
    UEnemyTypeData* Type = MakeType();
    Enemies->eliteChance = 1.f;
    // Red is certain too, so a tier of 0 further down shows that an elite does not also take a
    // tint.
    Enemies->redChance = 1.f;
    for (const int32 MaxAffixes : {1, 2})
    {
        Enemies->maxAffixes = MaxAffixes;
        int32 SeenTwo = 0;
        for (int32 Try = 0; Try < 40; ++Try)
        {
            const int32 Slot = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
            ASSERT_GE(Slot, 0);
            const uint8 Bits = Enemies->GetEnemyAffixes(Slot);
            const int32 Count = std::popcount(unsigned(Bits));
            EXPECT_GE(Count, 1);
            EXPECT_LE(Count, MaxAffixes);
            // The top two bits of the byte must stay clear, which leaves the lower six for
            // affixes.
            EXPECT_EQ(Bits & 0xC0, 0);
            EXPECT_EQ(Enemies->tiers[Slot], 0);
            const bool bTough = Bits & UEnemySubsystem::AffixTough;
            // Being elite triples the health and the tough affix doubles it again: 10 becomes 30
            // or 60. Scale goes from 1.2 to 1.2 x 1.4 = 1.68 in the same way.
            EXPECT_FLOAT_EQ(Enemies->maxHealths[Slot], 10.f * (bTough ? 6.f : 3.f));
            EXPECT_FLOAT_EQ(Enemies->scales[Slot], bTough ? 1.68f : 1.2f);
            SeenTwo += Count == 2 ? 1 : 0;
        }
        if (MaxAffixes == 2)
        {
            // Without this, a roll that gave one affix each time would also pass the limits above
            // when two are allowed.
            EXPECT_GT(SeenTwo, 0);
        }
    }
}

TEST_F(EnemySpawning, TierRollsTintAndScaleCommonEnemies)
{
    FMath::RandInit(3);
    UEnemyTypeData* Type = MakeType();
    Enemies->healthMultiplier = 2.f;
    Enemies->redChance = 1.f;
    const int32 Red = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    EXPECT_EQ(Enemies->tiers[Red], 2);
    // The run's multiplier and the tier's multiply each other: 10 x 2 x 9 = 180 for red, and 10 x
    // 2 x 4 = 80 for purple below.
    EXPECT_FLOAT_EQ(Enemies->maxHealths[Red], 2.f * 9.f * 10.f);
    EXPECT_FLOAT_EQ(Enemies->scales[Red], 1.25f);
    // Red is switched off so that only the purple roll can succeed.
    Enemies->redChance = 0.f;
    Enemies->purpleChance = 1.f;
    const int32 Purple = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    EXPECT_EQ(Enemies->tiers[Purple], 1);
    EXPECT_FLOAT_EQ(Enemies->maxHealths[Purple], 2.f * 4.f * 10.f);
}

TEST_F(EnemySpawning, BossesChildrenAndNeverEliteKindsAreNeverRolled)
{
    // With both chances at 1, an enemy that was rolled by mistake would be sure to show an affix
    // or a tier.
    Enemies->eliteChance = 1.f;
    Enemies->redChance = 1.f;
    Enemies->healthMultiplier = 3.f;
    const int32 Boss = Spawn(MakeBoss(), ECubeSide::Bottom, FVector2D::ZeroVector);
    EXPECT_EQ(Enemies->GetEnemyAffixes(Boss), 0);
    EXPECT_EQ(Enemies->tiers[Boss], 0);
    // Half the run's health growth: x3 becomes x2.
    EXPECT_FLOAT_EQ(Enemies->maxHealths[Boss], 2000.f);
    EXPECT_EQ(Enemies->bossesAlive, 1);

    UEnemyTypeData* Plain = MakeType();
    UEnemyTypeData* NeverElite = MakeType();
    NeverElite->bCanBeElite = false;
    const int32 Guarded = Spawn(NeverElite, ECubeSide::Bottom, FVector2D::ZeroVector);
    // A generation above 0 marks what is spawned next as a child, and the value is copied into the
    // new slot.
    Enemies->spawnGeneration = 1;
    const int32 Child = Spawn(Plain, ECubeSide::Bottom, FVector2D::ZeroVector);
    // Back to 0 before the next case; otherwise that enemy would skip its rolls for being a child
    // and the flag would go untested.
    Enemies->spawnGeneration = 0;
    Enemies->bSuppressRolls = true;
    const int32 Suppressed = Spawn(Plain, ECubeSide::Bottom, FVector2D::ZeroVector);
    for (const int32 Slot : {Guarded, Child, Suppressed})
    {
        EXPECT_EQ(Enemies->GetEnemyAffixes(Slot), 0) << Slot;
        EXPECT_EQ(Enemies->tiers[Slot], 0) << Slot;
    }
    EXPECT_EQ(Enemies->generations[Child], 1);
}

TEST_F(EnemySpawning, ArrivalAndAnnouncementsOnlyOnTheTopFace)
{
    Enemies->eliteChance = 1.f;
    UEnemyTypeData* Type = MakeType();
    const int32 Below = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    EXPECT_FLOAT_EQ(Enemies->appearTimers[Below], 0.f);
    // The enemy is elite, so the missing text comes from the face it is on and not from a lack of
    // affixes.
    EXPECT_NE(Enemies->GetEnemyAffixes(Below), 0);
    EXPECT_TRUE(Texts.empty());

    const int32 Above = Spawn(Type, ECubeSide::Top, FVector2D::ZeroVector);
    EXPECT_FLOAT_EQ(Enemies->appearTimers[Above], Feedback->GetConfig()->enemySpawnIntro);
    // The timer starts equal to the full duration, and while it is running the enemy counts as
    // spawning.
    EXPECT_FLOAT_EQ(Enemies->appearDurations[Above], Feedback->GetConfig()->enemySpawnIntro);
    EXPECT_TRUE(Enemies->IsEnemySpawning(Above));
    EXPECT_TRUE(SawText("ÉLITE"));

    const int32 Boss = Spawn(MakeBoss(), ECubeSide::Top, FVector2D::ZeroVector);
    // Bosses take their arrival time from a separate setting, bossSpawnIntro.
    EXPECT_FLOAT_EQ(Enemies->appearTimers[Boss], Feedback->GetConfig()->bossSpawnIntro);
    EXPECT_TRUE(SawText("BOSS !"));
}

TEST_F(EnemySpawning, AbilitiesStartInTheirOwnState)
{
    UEnemyTypeData* Spinner = MakeType();
    Spinner->ability = EEnemyAbility::Spin;
    Spinner->abilityCooldown = 3.f;
    UEnemyTypeData* Burrower = MakeType();
    Burrower->ability = EEnemyAbility::Burrow;
    UEnemyTypeData* Charger = MakeType();
    Charger->ability = EEnemyAbility::Charge;
    Charger->abilityCooldown = 4.f;
    const int32 Spin = Spawn(Spinner, ECubeSide::Bottom, FVector2D::ZeroVector);
    const int32 Burrow = Spawn(Burrower, ECubeSide::Bottom, FVector2D::ZeroVector);
    const int32 Charge = Spawn(Charger, ECubeSide::Bottom, FVector2D::ZeroVector);
    // A spinner begins in state 2 with its whole cooldown of 3 ahead, while the other two begin in
    // state 0.
    EXPECT_EQ(Enemies->abilityStates[Spin], 2);
    EXPECT_FLOAT_EQ(Enemies->abilityTimers[Spin], 3.f);
    EXPECT_EQ(Enemies->abilityStates[Burrow], 0);
    EXPECT_FLOAT_EQ(Enemies->abilityTimers[Burrow], 0.f);
    EXPECT_EQ(Enemies->abilityStates[Charge], 0);
    // The charger's first wait is only bounded, to 30% up to 100% of its cooldown: 1.2 to 4
    // seconds here.
    EXPECT_GE(Enemies->abilityTimers[Charge], 4.f * 0.3f);
    EXPECT_LE(Enemies->abilityTimers[Charge], 4.f);
}

class EnemyGroups : public FEnemyTest
{
};

TEST_F(EnemyGroups, ChainsFollowTheirLeaderAndLinesStandAcross)
{
    // Certain elites make the affix checks below meaningful: the members stay plain because the
    // group holds the rolls back.
    Enemies->eliteChance = 1.f;
    UEnemyTypeData* Chain = MakeType();
    Chain->groupSize = 4;
    Chain->groupShape = EEnemyGroupShape::Chain;
    EXPECT_EQ(Enemies->SpawnEnemyGroup(Chain, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector)), 4);
    // Ids start at 1, so 0 can stand for having no leader.
    EXPECT_EQ(Enemies->chainLeaderIds[0], 0);
    for (int32 Slot = 1; Slot < 4; ++Slot)
    {
        // Each member names the id of the one directly before it, not the head of the chain.
        EXPECT_EQ(Enemies->chainLeaderIds[Slot], Enemies->ids[Slot - 1]);
        EXPECT_NEAR(FVector2D::Distance(Enemies->positions[Slot], Enemies->positions[Slot - 1]), 100.0, 1e-3);
    }
    EXPECT_EQ(Enemies->followerCount, 3);
    for (int32 Slot = 0; Slot < 4; ++Slot)
    {
        EXPECT_EQ(Enemies->GetEnemyAffixes(Slot), 0);
        EXPECT_FLOAT_EQ(Enemies->facings[Slot], Enemies->facings[0]);
    }
    // The group must put the flag back when it is done, or later single spawns would lose their
    // rolls.
    EXPECT_FALSE(Enemies->bSuppressRolls);

    UEnemyTypeData* Line = MakeType();
    Line->groupSize = 3;
    Line->groupShape = EEnemyGroupShape::Line;
    Line->bChargeOnSpawn = true;
    Line->ability = EEnemyAbility::Charge;
    ASSERT_EQ(Enemies->SpawnEnemyGroup(Line, FFacePoint(ECubeSide::Bottom, FVector2D(500, 500))), 3);
    // The chain holds slots 0 to 3, so the line has 4, 5 and 6. No tick has run, so the direction
    // was already set by the spawn itself.
    const FVector2D Direction = Enemies->abilityDirections[4];
    EXPECT_NEAR(Direction.Size(), 1.0, 1e-6);
    // Members stand across the direction of travel, centred on the point, their charges staggered.
    EXPECT_NEAR(FVector2D::DotProduct(Enemies->positions[6] - Enemies->positions[4], Direction), 0.0, 1e-3);
    // Slot 5 is the middle one of three and therefore stands on the requested point.
    EXPECT_NEAR(FVector2D::Distance(Enemies->positions[5], FVector2D(500, 500)), 0.0, 1e-3);
    EXPECT_FLOAT_EQ(Enemies->abilityTimers[6], 0.12f);
}

TEST_F(EnemyGroups, StopsAtTheFirstFailedSpawn)
{
    UEnemyTypeData* Type = MakeType();
    Type->groupSize = 8;
    // Three slots are left open to common enemies, fewer than the eight the group asks for.
    for (int32 Slot = 0; Slot < UEnemySubsystem::MaxNonBossEnemies - 3; ++Slot)
    {
        ASSERT_TRUE(Enemies->SpawnEnemy(Type, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector)));
    }
    // The result is the number actually spawned, 3, so a caller cannot assume the full group size.
    EXPECT_EQ(Enemies->SpawnEnemyGroup(Type, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector)), 3);
    EXPECT_EQ(Enemies->SpawnEnemyGroup(nullptr, FFacePoint()), 0);
}
