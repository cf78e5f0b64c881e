/*
 * Checks what abilities, projectiles and weapons hand to the feedback subsystem: rings, particle
 * bursts, bolts, screen shake, hit stops and camera moments. A test takes the subsystem from
 * DrawingFeedback, empties it, triggers one action and counts what was added. Hit stops and camera
 * moments are measured as differences, because their counts carry over from one action to the
 * next. Three fixtures supply the triggers, one each for abilities, projectiles and weapons.
 */
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/PlayerFeedbackComponent.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Player/SpecialAbility_Blow.h"
#include "Player/SpecialAbility_CandleSummon.h"
#include "Player/SpecialAbility_DeepFreeze.h"
#include "Player/SpecialAbility_LaserGaze.h"
#include "Player/SpecialAbility_PieRain.h"
#include "Player/SpecialAbility_SlapMagnet.h"
#include "Player/SpecialAbility_Storm.h"
#include "SpecialAbilityTestFixture.h"
#include "WeaponTestFixture.h"

#include <functional>

// Base for the ability cases. SetUp detaches the hero's feedback component from the activation
// event, so what is counted afterwards comes from the ability, and Activate gives every
// measurement the same empty start.
class AbilityFeedback : public FSpecialAbilityTest
{
protected:
    void SetUp() override
    {
        FSpecialAbilityTest::SetUp();
        // These cases count what the ability shows; the hero's own kick at every activation is
        // its feedback component's.
        Special->OnAbilityActivated.RemoveAll(Hero->feedbackComponent.Get());
        Feedback = DrawingFeedback(GetWorld());
        ASSERT_NE(Feedback, nullptr);
        ASSERT_EQ(Feedback->cubeWorld, Cube);
    }

    // Activates with the effect lists and the shake emptied first; returns the camera moments it added.
    int32 Activate()
    {
        Feedback->ClearAll();
        Feedback->trauma = 0.f;
        // Clears the wait left by an earlier activation, which would otherwise make TryActivate
        // refuse.
        Special->cooldownRemaining = 0.f;
        // The moments are counted before and after because an earlier activation's moments may
        // still be in the list.
        const int32 MomentsBefore = Feedback->GetCameraMomentList().Num();
        EXPECT_TRUE(Special->TryActivate());
        return Feedback->GetCameraMomentList().Num() - MomentsBefore;
    }

    UFeedbackSubsystem* Feedback = nullptr;
};

TEST_F(AbilityFeedback, EachActivationRingsBurstsShakesAndStopsOnItsHits)
{
    // Equip is a template over the ability class, so each row wraps its call in a function. Rows
    // with a mesh set it as part of equipping. A style count of 0, as for the gaze and the storm,
    // demands that no particle of that style appears.
    const struct
    {
        const char* name;
        std::function<void()> equip;
        int32 rings;
        // One style the activation alone draws, and how many of it.
        EBurstStyle style;
        int32 styleCount;
        float trauma;
        bool bHitStop;
        int32 cameraMoments;
        bool bBolts;
    } Cases[] = {
        {"blow", [this] { Equip<USpecialAbility_Blow>(); }, 2, EBurstStyle::Puff, 18, 0.35f, true, 0, false},
        {"candles", [this] { Equip<USpecialAbility_CandleSummon>()->candleMesh = Mesh; }, 1, EBurstStyle::Sparkle, 24, 0.2f, false, 0,
         false},
        {"freeze", [this] { Equip<USpecialAbility_DeepFreeze>(); }, 2, EBurstStyle::Shard, 3, 0.3f, true, 0, false},
        {"gaze", [this] { Equip<USpecialAbility_LaserGaze>(); }, 1, EBurstStyle::Puff, 0, 0.32f, true, 0, true},
        {"pies", [this] { Equip<USpecialAbility_PieRain>()->pieMesh = Mesh; }, 0, EBurstStyle::Confetti, 18, 0.25f, false, 0, false},
        {"magnet", [this] { Equip<USpecialAbility_SlapMagnet>(); }, 2, EBurstStyle::Sparkle, 22, 0.3f, false, 1, false},
        {"storm", [this] { Equip<USpecialAbility_Storm>(); }, 1, EBurstStyle::Puff, 0, 0.35f, true, 0, true},
    };
    // One sturdy enemy in every ability's reach, close to the hero.
    SpawnEnemy(150.0, 0.0, 100000.f);
    Ready();
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.name);
        Case.equip();
        // The counter keeps rising over the whole loop, so a row looks at its own increase: 1 with
        // a hit stop, 0 without.
        const int32 StopsBefore = Feedback->GetHitStopCount();
        const int32 Moments = Activate();
        EXPECT_EQ(Feedback->GetRings().Num(), Case.rings);
        EXPECT_EQ(CountStyle(*Feedback, Case.style), Case.styleCount);
        EXPECT_FLOAT_EQ(Feedback->trauma, Case.trauma);
        EXPECT_EQ(Feedback->GetHitStopCount() - StopsBefore, Case.bHitStop ? 1 : 0);
        EXPECT_EQ(Moments, Case.cameraMoments);
        // Compares presence and not number, as how many bolts are drawn is not part of this check.
        EXPECT_EQ(!Feedback->GetBolts().IsEmpty(), Case.bBolts);
    }
}

TEST_F(AbilityFeedback, AGoldenBlowAddsItsRingsAndCameraKickAndNoHitMeansNoStop)
{
    Equip<USpecialAbility_Blow>();
    // Must come before the activation. Against the plain blow of the table above, the golden one
    // shows 4 rings instead of 2, a trauma of 0.55 instead of 0.35 and one camera moment instead
    // of none.
    Special->SetGoldenArmed(true);
    const int32 StopsBefore = Feedback->GetHitStopCount();
    EXPECT_EQ(Activate(), 1);
    EXPECT_EQ(Feedback->GetRings().Num(), 4);
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Confetti), 24 + 60);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.55f);
    EXPECT_FLOAT_EQ(Feedback->GetCameraMomentList().Last().pitch, 4.f);
    // No enemy was spawned in this test, so even the golden blow has nothing to stop on.
    EXPECT_EQ(Feedback->GetHitStopCount(), StopsBefore) << "nobody in reach";
}

TEST_F(AbilityFeedback, TheStormLinksItsStrikesWithChainBolts)
{
    Equip<USpecialAbility_Storm>();
    // Tells the links apart from the storm's other bolts by their width of 7, a value a float
    // holds exactly, so comparing with == works. A change of that width in the ability has to be
    // made here too.
    auto LinkBolts = [this]()
    {
        int32 Count = 0;
        for (const FEffectBolt& Bolt : Feedback->GetBolts())
        {
            Count += Bolt.width == 7.f ? 1 : 0;
        }
        return Count;
    };
    SpawnEnemy(200.0, 0.0, 100000.f);
    Ready();
    Activate();
    EXPECT_GE(CountStyle(*Feedback, EBurstStyle::Spark), 6 + 20) << "strike and centre sparks";
    EXPECT_EQ(LinkBolts(), 0) << "one strike has nothing to link";

    // The second enemy gives the storm two strikes, the fewest that can be joined by a link.
    SpawnEnemy(400.0, 0.0, 100000.f);
    Ready();
    Activate();
    EXPECT_GT(LinkBolts(), 0);
}

// Adds nothing to its base; it gives these cases a test suite name of their own.
class ProjectileFeedback : public FProjectileTest
{
};

TEST_F(ProjectileFeedback, ADetonationRingsAndBurstsOnlyWithAnOpaqueImpactColour)
{
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    const FLinearColor Orange(1.f, 0.5f, 0.1f, 1.f);
    for (const float Alpha : {1.f, 0.f})
    {
        SCOPED_TRACE(Alpha);
        Feedback->ClearAll();
        FProjectileParams Lob = Shot(0, -2000);
        // With no direction the lob comes down where it starts, and its lifetime of 0.1 ends it
        // shortly after.
        Lob.direction = FVector2D::ZeroVector;
        Lob.lobPeak = 100.f;
        Lob.lifetime = 0.1f;
        Lob.explosionRadius = 300.f;
        Lob.impactColor = FLinearColor(Orange.R, Orange.G, Orange.B, Alpha);
        Fire(Lob);
        Step(8);
        // Proves that the projectile has gone off. Without this, the empty lists of the
        // transparent case could simply mean that it is still in the air.
        ASSERT_EQ(Projectiles->GetProjectileCount(), 0);
        if (Alpha <= 0.f)
        {
            EXPECT_TRUE(Feedback->GetRings().IsEmpty());
            EXPECT_EQ(Feedback->GetParticleCount(), 0);
            continue;
        }
        ASSERT_EQ(Feedback->GetRings().Num(), 2);
        EXPECT_EQ(Feedback->GetRings()[0].colour, Lob.impactColor);
        // The two rings reach 1.1 and 0.7 times the explosion radius of 300, so 330 and 210.
        EXPECT_FLOAT_EQ(Feedback->GetRings()[0].endRadius, 330.f);
        EXPECT_FLOAT_EQ(Feedback->GetRings()[1].endRadius, 210.f);
        EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Spark), 10);
        EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Puff), 4);
    }
}

// Adds nothing to its base; it names the suite for the weapon cases.
class WeaponFeedback : public FWeaponTest
{
};

TEST_F(WeaponFeedback, ShotsFlashAtTheMuzzleAndMinesPuffConfettiWhereTheyStart)
{
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    UWeaponData* Aimed = MakeWeapon(EWeaponFireMode::AimDirection);
    FWeaponSlot Slot;
    Slot.weapon = Aimed;
    // The slot is built by hand and passed to Fire together with its computed stats, so no frame
    // or cooldown is involved and the effects can be read at once.
    ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    ASSERT_EQ(CountStyle(*Feedback, EBurstStyle::Spark), 2);
    // 60 ahead of the hero along the shot.
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    const FFacePoint From = Enemies->GetPlayerFacePoint();
    const FVector2D Ahead = From.position + Projectiles->velocities[0].GetSafeNormal() * 60.0;
    // Rebuilds the muzzle from the projectile's own velocity: 60 along the face, then up by the
    // weapon's projectile height. World Z is the right way up because the hero stands on the top
    // face.
    const FVector Muzzle = Cube->FacePointToWorld(FFacePoint(From.face, Ahead)) + FVector(0.0, 0.0, Aimed->projectileHeight);
    EXPECT_NEAR((Feedback->particlePositions[0] - Muzzle).Size(), 0.0, 1e-2);

    // Empties the particles of the first shot, so that index 0 below is the first confetti of the
    // mines.
    Feedback->ClearAll();
    UWeaponData* Mines = MakeWeapon(EWeaponFireMode::Mines);
    Mines->projectileCount = 3;
    Mines->impactColor = FLinearColor(0.2f, 1.f, 0.4f, 1.f);
    Slot.weapon = Mines;
    ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    // Four pieces for each of the 3 mines, 12 in all.
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Confetti), 3 * 4);
    EXPECT_EQ(Feedback->particleColours[0], Mines->impactColor);
}
