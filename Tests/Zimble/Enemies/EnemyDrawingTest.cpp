/*
 * Reads back what the enemy subsystem hands to instanced rendering: one transform and four custom
 * floats per living enemy, taken from the component of a kind's top-face visual. The tests place
 * enemies through the fixture, write per-slot arrays such as tiers, facings or ability states
 * directly, then tick so that the values reach the component. Instances are addressed by slot
 * number, which works only while the living enemies of one kind fill the slots from 0 without a
 * gap. The glow test needs no component and asks GetGlowColor directly.
 */
#include "EnemyTestFixture.h"

#include "Feedback/FeedbackConfig.h"
#include "GameFramework/InstancedStaticMeshComponent.h"

class EnemyDrawing : public FEnemyTest
{
protected:
    UInstancedStaticMeshComponent* TopComponent(UEnemyTypeData* Type) const
    {
        // The tests call this after the kind has spawned, so registering serves as a lookup of the
        // index of its record.
        const int32 Visual = Enemies->typeRecords[Enemies->RegisterEnemyType(Type)].visualIndex;
        return Enemies->renderer.GetComponent(Visual, ECubeSide::Top);
    }

    // The reference points into the component's own array, which later ticks may rewrite. The
    // tests therefore fetch it anew after each run and copy out values they want to keep.
    static const FTransform& InstanceOf(const UInstancedStaticMeshComponent& Component, int32 Index)
    {
        return Component.PerInstanceSMData[Index].Transform;
    }
};

TEST_F(EnemyDrawing, EveryLivingEnemyIsOneInstanceWithItsFlashAndGlow)
{
    RemovePlayer();
    UEnemyTypeData* Type = MakeType();
    Type->heightOffset = 30.f;
    const int32 Plain = SpawnArrived(Type, FVector2D(-1000, 0));
    const int32 Elite = SpawnArrived(Type, FVector2D(0, 0));
    const int32 Red = SpawnArrived(Type, FVector2D(1000, 0));
    const int32 Dead = SpawnArrived(Type, FVector2D(2000, 0));
    Enemies->affixes[Elite] = UEnemySubsystem::AffixFast;
    Enemies->tiers[Red] = 2;
    Enemies->hitFlashes[Plain] = 1.f;
    // The enemy spawned last is the one removed, so the other three keep slots 0 to 2 and their
    // instance indices stay equal to their slots.
    Enemies->DespawnEnemy(Dead);
    Tick();

    const UInstancedStaticMeshComponent* Component = TopComponent(Type);
    ASSERT_NE(Component, nullptr);
    ASSERT_EQ(Component->GetInstanceCount(), 3);
    // Each instance owns four consecutive floats: the flash, then the glow's red, green and blue.
    // Slot 2 therefore reads elements 8 to 11.
    ASSERT_EQ(Component->NumCustomDataFloats, 4);
    const TArray<float>& Data = Component->PerInstanceSMCustomData;
    EXPECT_EQ(InstanceOf(*Component, Plain).GetLocation(), FVector(-1000, 0, 30));
    EXPECT_FLOAT_EQ(Data[Plain * 4], 1.f);
    EXPECT_FLOAT_EQ(Data[Plain * 4 + 1] + Data[Plain * 4 + 2] + Data[Plain * 4 + 3], 0.f);
    // One of these glows through its affix, the other through its tier. The glow pulses with age,
    // so the drawn floats are compared with GetGlowColor at the same age and not with fixed
    // numbers.
    for (const int32 Slot : {Elite, Red})
    {
        SCOPED_TRACE(Slot);
        const FLinearColor Glow = Enemies->GetGlowColor(Slot);
        EXPECT_FLOAT_EQ(Data[Slot * 4], 0.f);
        EXPECT_FLOAT_EQ(Data[Slot * 4 + 1], Glow.R);
        EXPECT_FLOAT_EQ(Data[Slot * 4 + 2], Glow.G);
        EXPECT_FLOAT_EQ(Data[Slot * 4 + 3], Glow.B);
        // Keeps the comparison from passing with two black colours, as both glows must lean
        // towards red.
        EXPECT_GT(Glow.R, Glow.B);
    }
}

TEST_F(EnemyDrawing, AnArrivalIsHiddenThenDropsAndAHitFlashesAndSquashes)
{
    RemovePlayer();
    UEnemyTypeData* Type = MakeType();
    const int32 Slot = Spawn(Type, ECubeSide::Top, FVector2D(0, 0));
    const float Intro = Feedback->GetConfig()->enemySpawnIntro;
    const float Drop = Feedback->GetConfig()->spawnDropHeight;
    ASSERT_GT(Intro, 0.f);
    // The three runs sample the intro at 0.5, 0.8 and 1.05 of its length: hidden, halfway through
    // the visible last 40 %, and over.
    RunFor(0.5f * Intro);
    const UInstancedStaticMeshComponent* Component = TopComponent(Type);
    ASSERT_NE(Component, nullptr);
    EXPECT_EQ(InstanceOf(*Component, Slot).GetScale3D(), FVector::ZeroVector) << "hidden for the first 60 %";
    RunFor(0.3f * Intro);
    const double Height = InstanceOf(*Component, Slot).GetLocation().Z;
    EXPECT_GT(Height, 0.0);
    EXPECT_LT(Height, Drop);
    RunFor(0.25f * Intro);
    ASSERT_FALSE(Enemies->IsEnemySpawning(Slot));
    // This gap is longer than the 0.22 s a squash lasts, so the scale measured below comes from
    // the hit and not from the arrival.
    RunFor(0.3f);

    // The damage must stay below the enemy's health, because its instance is read again
    // afterwards.
    Enemies->DamageEnemy(Slot, 1.f, EDamageSource::Item);
    // The samples fall 0.05, 0.12 and 0.24 s after the hit: flash and squash together, squash
    // alone, then neither.
    RunFor(0.05f);
    EXPECT_GT(Component->PerInstanceSMCustomData[Slot * 4], 0.f);
    const FVector Squashed = InstanceOf(*Component, Slot).GetScale3D();
    EXPECT_GT(Squashed.X, 1.0);
    EXPECT_LT(Squashed.Z, 1.0);
    RunFor(0.07f);
    EXPECT_FLOAT_EQ(Component->PerInstanceSMCustomData[Slot * 4], 0.f) << "the flash lasts 0.1 s";
    EXPECT_GT(InstanceOf(*Component, Slot).GetScale3D().X, 1.0);
    RunFor(0.12f);
    EXPECT_NEAR(InstanceOf(*Component, Slot).GetScale3D().X, 1.0, 1e-4) << "the squash lasts 0.22 s";
}

TEST_F(EnemyDrawing, ASpinnerTurnsAt900DegreesASecondWhateverItsFacing)
{
    RemovePlayer();
    UEnemyTypeData* Type = MakeType();
    Type->ability = EEnemyAbility::Spin;
    Type->abilityCooldown = 10.f;
    const int32 Slot = SpawnArrived(Type, FVector2D(0, 0));
    RunFor(0.3f);
    const UInstancedStaticMeshComponent* Component = TopComponent(Type);
    ASSERT_NE(Component, nullptr);
    // The angle follows from the enemy's age alone. An age of 0.5 s gives 450 degrees, which wraps
    // to 90.
    const float Expected = FMath::Fmod(Enemies->ages[Slot] * 900.f, 360.f);
    // The rotator may report 270 degrees as -90, so the shortest difference between the angles is
    // compared, not their values.
    EXPECT_NEAR(FMath::FindDeltaAngleDegrees(InstanceOf(*Component, Slot).Rotator().Yaw, double(Expected)), 0.0, 0.1);
}

TEST_F(EnemyDrawing, TheGlowAddsItsSourcesInOrder)
{
    RemovePlayer();
    const int32 Slot = SpawnArrived(MakeType(), FVector2D(0, 0));
    // Two rows show that a stronger source replaces a weaker one. Enraged over elite expects a
    // green of 0.056 although elite alone gives 0.315, and burning over slowed expects a blue of
    // 0.025 although slowed alone gives 0.45.
    struct FCase
    {
        const char* Name;
        uint8 Affixes;
        uint8 Tier;
        bool bHaste;
        bool bBurn;
        bool bSlow;
        FLinearColor Expected;
    };
    // At age 0 every pulse sits at its middle.
    const FCase Cases[] = {
        {"plain", 0, 0, false, false, false, FLinearColor(0.f, 0.f, 0.f)},
        {"enraged over elite", UEnemySubsystem::AffixEnraged | UEnemySubsystem::AffixFast, 0, false, false, false,
         FLinearColor(0.7f, 0.056f, 0.028f)},
        {"elite", UEnemySubsystem::AffixFast, 0, false, false, false, FLinearColor(0.45f, 0.315f, 0.054f)},
        {"purple", 0, 1, false, false, false, FLinearColor(0.341f, 0.066f, 0.55f)},
        {"red and hasted", 0, 2, true, false, false, FLinearColor(0.8f, 0.233f, 0.083f)},
        {"burning over slowed", 0, 0, false, true, true, FLinearColor(0.5f, 0.175f, 0.025f)},
        {"slowed", 0, 0, false, false, true, FLinearColor(0.1575f, 0.3375f, 0.45f)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // All rows share one slot, so each row overwrites every input and nothing carries over
        // from the row before. No tick runs in between, so age and timers keep exactly these
        // values.
        Enemies->ages[Slot] = 0.f;
        Enemies->affixes[Slot] = Case.Affixes;
        Enemies->tiers[Slot] = Case.Tier;
        Enemies->hasteTimers[Slot] = Case.bHaste ? 1.f : 0.f;
        Enemies->burnTimers[Slot] = Case.bBurn ? 1.f : 0.f;
        Enemies->slowTimers[Slot] = Case.bSlow ? 1.f : 0.f;
        const FLinearColor Glow = Enemies->GetGlowColor(Slot);
        EXPECT_NEAR(Glow.R, Case.Expected.R, 1e-3);
        EXPECT_NEAR(Glow.G, Case.Expected.G, 1e-3);
        EXPECT_NEAR(Glow.B, Case.Expected.B, 1e-3);
    }
}

TEST_F(EnemyDrawing, AnEnemyIsDrawnTurnedAsItFacesAndPitchedAsItCharges)
{
    RemovePlayer();
    UEnemyTypeData* Walker = MakeType();
    UEnemyTypeData* Charger = MakeType();
    Charger->ability = EEnemyAbility::Charge;
    struct FCase
    {
        float facing;
        bool bCharging;
        double pitch;
    };
    // Both windings, the half turn, zero and beyond a whole turn.
    const FCase Cases[] = {{-179.9f, false, 0.0}, {-90.f, false, 0.0}, {-0.5f, false, 0.0},  {0.f, false, 0.0},   {45.f, false, 0.0},
                           {180.f, false, 0.0},   {270.f, false, 0.0}, {359.5f, false, 0.0}, {725.f, false, 0.0}, {-60.f, true, -18.0}};
    for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); ++Index)
    {
        // The enemies stand 300 apart, from -1500 to 1200, so that they do not overlap and push
        // each other.
        const int32 Slot = SpawnArrived(Cases[Index].bCharging ? Charger : Walker, FVector2D(300.0 * Index - 1500.0, 0));
        Enemies->facings[Slot] = Cases[Index].facing;
        if (Cases[Index].bCharging)
        {
            // The state is written directly, so the charging pose is drawn without waiting for an
            // ability to start.
            Enemies->abilityStates[Slot] = EnemyRules::AbilityActive;
        }
    }
    Tick();

    for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); ++Index)
    {
        const FCase& Case = Cases[Index];
        SCOPED_TRACE(Case.facing);
        const UInstancedStaticMeshComponent* Component = TopComponent(Case.bCharging ? Charger : Walker);
        ASSERT_NE(Component, nullptr);
        // Instances of one kind follow slot order.
        const int32 Instance = Case.bCharging ? 0 : Index;
        const FQuat Drawn = InstanceOf(*Component, Instance).GetRotation();
        // The length is checked on the raw quaternion, because the comparison below normalises it
        // and would hide a wrong length.
        EXPECT_NEAR(Drawn.SizeSquared(), 1.0, 1e-6) << "a rotation, not a scale";
        const FQuat Expected = FRotator(Case.pitch, Case.facing, 0.0).Quaternion();
        // The angular distance ignores the quaternion's sign and whole turns, so a facing of 725
        // matches one of 5.
        EXPECT_LT(Drawn.GetNormalized().AngularDistance(Expected), 1e-5);
    }
}
