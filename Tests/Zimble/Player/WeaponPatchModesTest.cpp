/*
 * Tests the weapon modes that leave patches on a cube face, the ice trail and the puddle. Most
 * tests fill a local FWeaponSlot and call the weapon component's update, fire or pulse functions
 * by hand, so patch positions, ages and time steps are exact. A slot's patches are the parallel
 * arrays trailPoints and trailAges, all lying on the one trailFace. UpdateIceTrail ages and draws
 * the patches of both modes, UpdatePuddle handles landing lobs and the damage timer, and
 * PulseIceTrail deals the damage. Results are read back from the slot and from the enemy, feedback
 * and ground trail subsystems.
 */
#include "WeaponTestFixture.h"

#include "Core/Random.h"
#include "Cube/GroundTrailSubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/Material.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/TextureRenderTarget2D.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

class WeaponPatchModes : public FWeaponTest
{
protected:
    // A slot of that mode with 10 damage, patches 70 wide and 30 s long.
    FWeaponSlot MakeSlot(EWeaponFireMode Mode)
    {
        FWeaponSlot Slot;
        Slot.weapon = MakeWeapon(Mode);
        Slot.weapon->baseDamage = 10.f;
        Slot.weapon->auraRadius = 70.f;
        Slot.weapon->patchLifetime = 30.f;
        return Slot;
    }
    // Writes the hero's place straight into the enemy subsystem, so the next weapon update sees
    // the move without a world tick.
    void StandAt(double X, double Y, ECubeSide Face = ECubeSide::Top) { Enemies->playerFacePoint = FFacePoint(Face, FVector2D(X, Y)); }
    // Adds to both arrays together, since a patch's point and age share an index. The default age
    // of 1 s is past the growing in and far from the 30 s lifetime that MakeSlot sets.
    static void AddPatches(FWeaponSlot& Slot, std::initializer_list<FVector2D> Points, float Age = 1.f)
    {
        for (const FVector2D& Point : Points)
        {
            Slot.trailPoints.Add(Point);
            Slot.trailAges.Add(Age);
        }
    }
};

TEST_F(WeaponPatchModes, TheIceTrailDropsAPatchEverySpacingWalkedAndOneWhenStanding)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::IceTrail);
    Slot.weapon->trailSpacing = 70.f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    // One second of standing still. Patches live 30 s here, so a count of 1 means that no second
    // patch was dropped, not that one expired.
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        Weapons->UpdateIceTrail(Slot, Stats, 1.f / 60.f);
    }
    EXPECT_EQ(Slot.trailPoints.Num(), 1);
    // 70 steps of 10 units make 700 units; at a spacing of 70 that is ten new patches, and with
    // the first one eleven. The last falls exactly on the final step.
    for (int32 Step = 1; Step <= 70; ++Step)
    {
        StandAt(10.0 * Step, 0.0);
        Weapons->UpdateIceTrail(Slot, Stats, 1.f / 60.f);
    }
    EXPECT_EQ(Slot.trailPoints.Num(), 11);
    EXPECT_EQ(Slot.trailPoints.Last(), FVector2D(700.0, 0.0));

    // Another face: the trail starts again under the hero.
    StandAt(100.0, 100.0, ECubeSide::North);
    Weapons->UpdateIceTrail(Slot, Stats, 1.f / 60.f);
    EXPECT_EQ(Slot.trailFace, ECubeSide::North);
    ASSERT_EQ(Slot.trailPoints.Num(), 1);
    EXPECT_EQ(Slot.trailPoints[0], FVector2D(100.0, 100.0));
}

TEST_F(WeaponPatchModes, ASixtyFifthPatchDropsTheOldest)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::IceTrail);
    // Fills the slot to 64 patches, from x = -600 to x = 30, all at y = 400.
    for (int32 Index = 0; Index < 64; ++Index)
    {
        AddPatches(Slot, {FVector2D(-600.0 + 10.0 * Index, 400.0)});
    }
    // A time step of zero still drops a patch under the hero but ages nothing, so the new patch
    // must read an age of exactly 0.
    Weapons->UpdateIceTrail(Slot, Weapons->ComputeSlotStats(Slot), 0.f);
    ASSERT_EQ(Slot.trailPoints.Num(), 64);
    ASSERT_EQ(Slot.trailAges.Num(), 64);
    // -590 was the second patch. Finding it first shows that the oldest left and that the rest
    // kept their order, in which the last entry is the newest.
    EXPECT_EQ(Slot.trailPoints[0], FVector2D(-590.0, 400.0));
    EXPECT_EQ(Slot.trailPoints.Last(), Enemies->GetPlayerFacePoint().position);
    EXPECT_FLOAT_EQ(Slot.trailAges.Last(), 0.f);
}

TEST_F(WeaponPatchModes, PatchesLiveTheirLifetimeOrTheFlightsAndNeverUnderAFifthOfASecond)
{
    struct FCase
    {
        float Patch, Projectile, Expected;
    };
    // A positive patchLifetime wins; zero or less falls back to projectileLifetime. The third case
    // meets the floor: a flight of 0.1 s still gives 0.2 s.
    const FCase Cases[] = {{3.f, 1.2f, 3.f}, {0.f, 1.2f, 1.2f}, {0.f, 0.1f, 0.2f}, {-1.f, 0.5f, 0.5f}};
    for (const FCase& Case : Cases)
    {
        UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::Puddle);
        Weapon->patchLifetime = Case.Patch;
        Weapon->projectileLifetime = Case.Projectile;
        EXPECT_FLOAT_EQ(UWeaponComponent::GetPatchLifetime(*Weapon), Case.Expected) << Case.Patch << " " << Case.Projectile;
    }

    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Puddle);
    Slot.weapon->patchLifetime = 0.f;
    Slot.weapon->projectileLifetime = 0.1f;
    // These ages and the steps below are binary fractions, so the sums are exact. After 0.0625 s
    // the patches are 0.1875 and 0.125 s old, both under 0.2 s; after another 0.015625 s they are
    // 0.203125 and 0.140625 s, and only the first goes.
    AddPatches(Slot, {FVector2D(100.0, 0.0), FVector2D(200.0, 0.0)}, 0.125f);
    Slot.trailAges[1] = 0.0625f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    Weapons->UpdateIceTrail(Slot, Stats, 0.0625f);
    // Also shows that UpdateIceTrail drops no patch under the hero for a puddle slot; the count
    // would be 3 otherwise.
    ASSERT_EQ(Slot.trailPoints.Num(), 2);
    Weapons->UpdateIceTrail(Slot, Stats, 0.015625f);
    ASSERT_EQ(Slot.trailPoints.Num(), 1) << "the older reached 0.2 s";
    EXPECT_EQ(Slot.trailPoints[0], FVector2D(200.0, 0.0));
}

TEST_F(WeaponPatchModes, AnEnemyOnFivePatchesTakesOneHitPerPulseAndIsFrozenAndSlowed)
{
    const int32 Target = SpawnEnemy(300, 0);
    const int32 Away = SpawnEnemy(-500, 0);
    Step();
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::IceTrail);
    Slot.weapon->trailFreeze = 0.25f;
    Slot.weapon->slowFactor = 0.5f;
    Slot.weapon->slowDuration = 1.5f;
    // Each of the five patches lies within 20 units of the enemy and reaches 70, so counting a hit
    // for every patch would cost 50 health instead of 10.
    AddPatches(Slot, {FVector2D(300, 0), FVector2D(320, 0), FVector2D(280, 0), FVector2D(300, 20), FVector2D(300, -20)});
    ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    EXPECT_FLOAT_EQ(HealthOf(Target), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Away), 100.f);
    const int32 Index = Enemies->FindEnemyById(Target);
    // The freeze goes into the stun timer and the slow into its own factor and timer, so one hit
    // leaves both effects.
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Index], 0.25f);
    EXPECT_FLOAT_EQ(Enemies->slowFactors[Index], 0.5f);
    EXPECT_FLOAT_EQ(Enemies->slowTimers[Index], 1.5f);

    // A puddle pulse deals its share of the damage.
    FWeaponSlot Puddle = MakeSlot(EWeaponFireMode::Puddle);
    Puddle.weapon->patchDamageRatio = 0.25f;
    AddPatches(Puddle, {FVector2D(300, 0), FVector2D(310, 0)});
    // Pulses directly, without firing. The share is 10 * 0.25 = 2.5, taken once although both
    // patches cover the enemy: 90 - 2.5 = 87.5.
    Weapons->PulseIceTrail(Puddle, Weapons->ComputeSlotStats(Puddle));
    EXPECT_FLOAT_EQ(HealthOf(Target), 87.5f);
}

TEST_F(WeaponPatchModes, APulseOverACrowdHitsInTheOrderOfEachPatchsQuery)
{
    // A spiral crowd under a line of overlapping patches: the hits come patch by patch, each in its
    // radius query's order, an enemy only at its first patch; again with some grown past the
    // largest kind's radius, whom the query weighs at their own size.
    for (const bool bGrown : {false, true})
    {
        SCOPED_TRACE(bGrown ? "grown" : "plain");
        // Removes the crowd of the first pass, so that the second does not query or hit it too.
        Enemies->ClearAllEnemies();
        for (int32 Index = 0; Index < 150; ++Index)
        {
            // A fixed turn with a distance that grows by the square root of the index spreads the
            // enemies evenly over a disc; the last stands about 551 units out.
            const double Angle = 2.39996 * Index;
            ASSERT_NE(SpawnEnemy(45.0 * std::sqrt(Index + 1.0) * std::cos(Angle), 45.0 * std::sqrt(Index + 1.0) * std::sin(Angle)), 0);
        }
        Step();
        // bGrown is part of the loop condition, so the plain pass skips the loop and the grown
        // pass triples the scale of every fourth slot.
        for (int32 Slot = 0; bGrown && Slot < Enemies->GetEnemySlotCount(); Slot += 4)
        {
            Enemies->scales[Slot] = 3.f;
        }
        FWeaponSlot Slot = MakeSlot(EWeaponFireMode::IceTrail);
        // 21 patches, 40 apart and 70 in radius, so neighbours overlap and the same enemy turns up
        // in several queries.
        for (int32 Patch = 0; Patch <= 20; ++Patch)
        {
            AddPatches(Slot, {FVector2D(-400.0 + 40.0 * Patch, 30.0)});
        }
        // The expected order is worked out before the pulse, from the state the pulse will see.
        // Seen holds slot indices for the duplicate check, while Expected holds ids, because
        // hitIds is compared by id.
        TArray<int32> Expected;
        TArray<int32> Seen;
        for (const FVector2D& Patch : Slot.trailPoints)
        {
            TArray<int32> Found;
            Enemies->QueryEnemiesInRadius(uint8(ECubeSide::Top), Patch, 70.f, Found);
            for (const int32 Index : Found)
            {
                if (!Seen.Contains(Index))
                {
                    Seen.Add(Index);
                    Expected.Add(Enemies->GetEnemyId(Index));
                }
            }
        }
        // Guards against an empty or tiny list, which would match without testing the order.
        ASSERT_GT(Expected.Num(), 20);
        Weapons->PulseIceTrail(Slot, Weapons->ComputeSlotStats(Slot));
        // Array equality compares element by element, so the right enemies in another order fail
        // too.
        EXPECT_TRUE(Weapons->hitIds == Expected);
    }
}

TEST_F(WeaponPatchModes, PatchSlowsHalveForBossesAndKeepTheStrongerAndLongerSlow)
{
    UEnemyTypeData* BossKind = NewObject<UEnemyTypeData>(Enemies);
    BossKind->mesh = Kind->mesh;
    // With no speed the boss stays on the patch at (300, 0) during the step before the pulse.
    BossKind->moveSpeed = 0.f;
    BossKind->contactDamagePerSecond = 0.f;
    BossKind->maxHealth = 100.f;
    BossKind->radius = 30.f;
    BossKind->bCanBeElite = false;
    BossKind->bIsBoss = true;
    // The id is read only after a successful spawn; 0 marks a refusal, which the assert below
    // catches.
    const int32 Boss = Enemies->SpawnEnemy(BossKind, FFacePoint(ECubeSide::Top, FVector2D(300, 0))) ? Enemies->GetLastSpawnedId() : 0;
    const int32 Slowed = SpawnEnemy(-300, 0);
    ASSERT_NE(Boss, 0);
    Step();
    const int32 SlowedIndex = Enemies->FindEnemyById(Slowed);
    // Set after the step, so the world does not run the timer down before the pulse.
    Enemies->slowFactors[SlowedIndex] = 0.3f;
    Enemies->slowTimers[SlowedIndex] = 0.5f;

    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::IceTrail);
    Slot.weapon->slowFactor = 0.4f;
    Slot.weapon->slowDuration = 1.5f;
    AddPatches(Slot, {FVector2D(300, 0), FVector2D(-300, 0)});
    Weapons->PulseIceTrail(Slot, Weapons->ComputeSlotStats(Slot));
    // A factor of 0.4 takes away 0.6 of the speed; a boss loses half of that, 0.3, and keeps 0.7.
    EXPECT_FLOAT_EQ(Enemies->slowFactors[Enemies->FindEnemyById(Boss)], 0.7f);
    // Factor and time are merged separately. The smaller factor is the stronger slow, so 0.3 stays
    // over 0.4, while the time is raised from 0.5 to 1.5 s.
    EXPECT_FLOAT_EQ(Enemies->slowFactors[SlowedIndex], 0.3f);
    EXPECT_FLOAT_EQ(Enemies->slowTimers[SlowedIndex], 1.5f);
}

TEST_F(WeaponPatchModes, PuddlesLandOnlyOnTheFaceTheyWereThrownOnAndPulseOnTheirTimer)
{
    const int32 Target = SpawnEnemy(400, 0);
    Step();
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Puddle);
    Slot.weapon->projectileLifetime = 0.5f;
    Slot.weapon->patchTickInterval = 0.5f;
    Slot.weapon->patchDamageRatio = 0.5f;
    // Keeps the damage pulse out of the landing part, which lasts only 0.6 s.
    Slot.puddleTickTimer = 10.f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    ASSERT_TRUE(Weapons->Fire(Slot, Stats));
    ASSERT_EQ(Slot.pendingPuddles.Num(), 1);
    EXPECT_FLOAT_EQ(Slot.pendingPuddles[0].timer, 0.5f);

    // A lob still flying from another face lands on nothing.
    FWeaponEffectState& Late = Slot.pendingPuddles.AddDefaulted_GetRef();
    Late.point = FFacePoint(ECubeSide::North, FVector2D(0, 0));
    Late.timer = 0.1f;
    // The lob from the other face runs out (0.1 - 0.3) and is removed without leaving a patch. The
    // thrown one has 0.2 s left, so it is the one still pending and lands in the next update.
    Weapons->UpdatePuddle(Slot, Stats, 0.3f);
    EXPECT_EQ(Slot.pendingPuddles.Num(), 1);
    EXPECT_TRUE(Slot.trailPoints.IsEmpty());
    Weapons->UpdatePuddle(Slot, Stats, 0.3f);
    EXPECT_TRUE(Slot.pendingPuddles.IsEmpty());
    ASSERT_EQ(Slot.trailPoints.Num(), 1);
    EXPECT_NEAR((Slot.trailPoints[0] - FVector2D(400, 0)).Size(), 0.0, 1e-3);

    // 0.01 s left and a step of 0.02 s make one pulse. The timer then restarts at the full
    // interval of 0.5 s, without taking off the 0.01 s overshoot, and the pulse deals 10 * 0.5 =
    // 5.
    Slot.puddleTickTimer = 0.01f;
    Weapons->UpdatePuddle(Slot, Stats, 0.02f);
    EXPECT_FLOAT_EQ(Slot.puddleTickTimer, 0.5f);
    EXPECT_FLOAT_EQ(HealthOf(Target), 95.f);
}

TEST_F(WeaponPatchModes, APuddleBurstPickDrawingOneStaysOnALivePatch)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Puddle);
    AddPatches(Slot, {FVector2D(0, 300), FVector2D(100, 300), FVector2D(200, 300)});
    // A draw of 1 scaled by three patches gives 3, one past the last index, so this is the edge
    // case for picking a patch.
    ZE::FScopedRandomSequence One({32767});
    Weapons->UpdatePuddle(Slot, Weapons->ComputeSlotStats(Slot), 0.01f);
    // Without this check the test would also pass if the update never reached the pick.
    EXPECT_EQ(One.NumRemaining(), 0) << "the pick was drawn";
}

TEST_F(WeaponPatchModes, PatchInstancesGrowInShrinkAwayAndLayerUpOnTheTopFaceOnly)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Puddle);
    Slot.weapon->auraMesh = Mesh;
    Slot.weapon->auraRadius = 100.f;
    Slot.weapon->patchLifetime = 3.f;
    // Half grown, full, half faded, about to go.
    AddPatches(Slot, {FVector2D(100, 0), FVector2D(200, 0), FVector2D(300, 0), FVector2D(400, 0)});
    // Replaces the ages AddPatches gave, one for each point. Against a lifetime of 3 s, 0.075 is
    // half of a 0.15 s growth and 2.7 is half of a 0.6 s fade.
    Slot.trailAges = {0.075f, 1.f, 2.7f, 2.999999f};
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    // With a step of zero the ages stay as set, so the patch at 2.999999 s is still drawn.
    Weapons->UpdateIceTrail(Slot, Stats, 0.f);
    UInstancedStaticMeshComponent* Visual = Slot.trailVisual;
    ASSERT_NE(Visual, nullptr);
    EXPECT_EQ(Visual->GetOwner(), Hero);
    EXPECT_FALSE(Visual->IsCollisionEnabled());
    EXPECT_FALSE(Visual->CastShadow);
    ASSERT_EQ(Visual->GetInstanceCount(), 4);
    // A radius of 100 gives a full scale of 2.0. Growth starts and fading ends at 0.6 of that,
    // 1.2, and halfway between them is 1.6.
    const double Scales[] = {1.6, 2.0, 1.6, 1.2};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        SCOPED_TRACE(Index);
        FTransform Instance;
        ASSERT_TRUE(Visual->GetInstanceTransform(Index, Instance, true));
        const FVector Ground = Cube->FacePointToWorld(FFacePoint(ECubeSide::Top, Slot.trailPoints[Index]));
        // Each instance lies 0.02 higher than the one before, so overlapping patches do not share
        // a plane.
        EXPECT_TRUE(Instance.GetLocation().Equals(Ground + FVector(0, 0, 4.0 + 0.02 * Index), 1e-3));
        EXPECT_NEAR(Instance.GetScale3D().X, Scales[Index], 1e-3);
        EXPECT_NEAR(Instance.GetScale3D().Z, 1.0, 1e-6);
        // Instances turn by 47 degrees each. The remainder compares angles modulo a full turn, so
        // a yaw reported as negative still matches.
        EXPECT_NEAR(std::remainder(Instance.Rotator().Yaw - 47.0 * Index, 360.0), 0.0, 1e-2);
    }
    EXPECT_FLOAT_EQ(Slot.groundStampTimer, 0.35f) << "stamped on the top face";

    // Drawn only while their face is on top; the stamp timer runs on meanwhile.
    Slot.trailFace = ECubeSide::North;
    // Off the top face the stamp timer is not restarted: 0.35 - 0.5 = -0.15. Ageing goes on as
    // well, taking the patches at 2.7 and 2.999999 s past 3 s and leaving two.
    Weapons->UpdateIceTrail(Slot, Stats, 0.5f);
    EXPECT_EQ(Visual->GetInstanceCount(), 0);
    EXPECT_FLOAT_EQ(Slot.groundStampTimer, -0.15f);
    EXPECT_EQ(Slot.trailPoints.Num(), 2) << "puddles keep their face";
}

TEST_F(WeaponPatchModes, TheTrailIsHiddenDuringARollAndShownByTheNextUpdate)
{
    UWeaponData* Trail = MakeWeapon(EWeaponFireMode::IceTrail);
    Trail->auraMesh = Mesh;
    Trail->patchLifetime = 30.f;
    // Goes through the component's own weapon list, so that world steps drive the trail here;
    // SetUp emptied the list, which makes this weapon index 0.
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Trail));
    Step(2);
    UInstancedStaticMeshComponent* Visual = Weapons->GetWeapons()[0].trailVisual;
    ASSERT_NE(Visual, nullptr);
    EXPECT_EQ(Visual->GetInstanceCount(), 1);
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Step();
    EXPECT_FALSE(Visual->IsVisible());
    while (Cube->IsRotating())
    {
        Step();
    }
    // One more step after the roll has ended, because it takes a weapon update to show the trail
    // again.
    Step();
    EXPECT_TRUE(Visual->IsVisible());
}

TEST_F(WeaponPatchModes, TheTrailStampsTheGroundUnderEveryPatchOnlyOnTheTopFace)
{
    // A snow cover over the whole top face.
    UGroundTrailSubsystem* Trails = GetWorld()->GetSubsystem<UGroundTrailSubsystem>();
    ASSERT_NE(Trails, nullptr);
    AActor* Owner = GetWorld()->SpawnActor<AActor>();
    UStaticMeshComponent* Cover = NewObject<UStaticMeshComponent>(Owner, TEXT("Cover"));
    Owner->SetRootComponent(Cover);
    Cover->RegisterComponent();
    Owner->SetActorLocation(Cube->FacePointToWorld(FFacePoint(ECubeSide::Top, FVector2D::ZeroVector)));
    UMaterial* Parent = LoadObject<UMaterial>(nullptr, TEXT("/Game/00-Zimble/03-Assets/Materials/M_TrailCover.M_TrailCover"));
    ASSERT_NE(Parent, nullptr);
    Trails->RegisterSurface(Cover, UMaterialInstanceDynamic::Create(Parent, Owner), Cube->GetHalfSize(), 6.f, 40.f);
    ASSERT_EQ(Trails->surfaces.Num(), 1);
    // This world does not render, so the cover gets its map here.
    Trails->surfaces[0].target = NewObject<UTextureRenderTarget2D>(Trails);

    const struct
    {
        ECubeSide Face;
        int32 Stamps;
    } Cases[] = {{ECubeSide::Top, 3}, {ECubeSide::North, 0}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Face));
        // Drops the stamps of the previous case, so each count belongs to one update.
        Trails->pendingStamps.Reset();
        FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Puddle);
        Slot.weapon->auraMesh = Mesh;
        Slot.trailFace = Case.Face;
        AddPatches(Slot, {FVector2D(0, 300), FVector2D(100, 300), FVector2D(200, 300)});
        // A fresh slot stamps on its first update, one stamp for each of the three patches, or
        // none when their face is not on top.
        Weapons->UpdateIceTrail(Slot, Weapons->ComputeSlotStats(Slot), 0.01f);
        ASSERT_EQ(Trails->pendingStamps.Num(), Case.Stamps);
        for (const FTrailStamp& Stamp : Trails->pendingStamps)
        {
            // 1.1 patch radii over the map's full width.
            EXPECT_NEAR(Stamp.radiusUV, 1.1 * 70.0 / (2.0 * Cube->GetHalfSize()), 1e-4);
        }
    }
}

TEST_F(WeaponPatchModes, APuddleSparklesWhereItLandsAndWhenItPulses)
{
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Puddle);
    Slot.trailFace = ECubeSide::Top;
    // Holds the pulse back, so the first update can only show the landing: the lob's 0.005 s run
    // out within the 0.01 s step.
    Slot.puddleTickTimer = 10.f;
    FWeaponEffectState& Lob = Slot.pendingPuddles.AddDefaulted_GetRef();
    Lob.point = FFacePoint(ECubeSide::Top, FVector2D(0, 300));
    Lob.timer = 0.005f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    Feedback->ClearAll();
    Weapons->UpdatePuddle(Slot, Stats, 0.01f);
    const int32 Landed = Feedback->GetParticleCount();
    EXPECT_GT(Landed, 0) << "the landing";
    // Makes the pulse due at once. The feedback subsystem is not ticked in between, so the
    // landing's particles still count and the pulse must add to them.
    Slot.puddleTickTimer = 0.f;
    Weapons->UpdatePuddle(Slot, Stats, 0.01f);
    EXPECT_GT(Feedback->GetParticleCount(), Landed) << "the pulse";
}
