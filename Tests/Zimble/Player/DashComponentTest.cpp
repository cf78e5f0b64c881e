/*
 * Checks how a dash spends and regains charges, moves the hero and protects it from hits. The
 * fixture listens to the dash component's two events, so a test can compare what was announced
 * with the charges, timers and movement it reads back. Game time passes here only through Advance,
 * so checks between two advances see the same moment. Some tests write charges or timers directly
 * to reach a state, and perfect dashes arrive by way of the health component.
 */
#include "HeroTestFixture.h"

#include "GameFramework/CharacterMovementComponent.h"

class DashComponent : public FHeroTest
{
protected:
    void SetUp() override
    {
        // The base fixture spawns Hero, so it has to run before the dash component can be fetched
        // from it.
        FHeroTest::SetUp();
        Dash = Hero->dash;
        Dash->OnDashed.AddLambda([this](const FVector& Direction) { Dashes.Add(Direction); });
        Dash->OnPerfectDash.AddLambda([this] { ++PerfectDashes; });
    }

    UDashComponent* Dash = nullptr;
    TArray<FVector> Dashes;
    int32 PerfectDashes = 0;
};

TEST_F(DashComponent, DashesAlongTheGroundAndLeavesAtWalkingSpeed)
{
    const FVector Start = Hero->GetActorLocation();
    // The height is dropped before the direction is normalised: (3, 4, 9) becomes (3, 4, 0), of
    // length 5, and so (0.6, 0.8, 0).
    ASSERT_TRUE(Dash->TryDash(FVector(3.0, 4.0, 9.0)));
    ASSERT_EQ(Dashes.Num(), 1);
    EXPECT_NEAR(Dashes[0].X, 0.6, 1e-6);
    EXPECT_NEAR(Dashes[0].Y, 0.8, 1e-6);
    EXPECT_DOUBLE_EQ(Dashes[0].Z, 0.0);
    EXPECT_TRUE(Dash->IsDashing());

    Advance(0.18);
    const FVector Moved = Hero->GetActorLocation() - Start;
    EXPECT_NEAR(Moved.Size2D(), 650.0, 40.0);
    EXPECT_NEAR(Moved.Y / Moved.X, 4.0 / 3.0, 1e-3);
    EXPECT_DOUBLE_EQ(Moved.Z, 0.0);
    Advance(0.05);
    EXPECT_FALSE(Dash->IsDashing());
    // Covering 650 units in about 0.18 s takes roughly 3600 units per second, so this fails if the
    // dash's speed outlives the dash.
    EXPECT_LE(Hero->GetCharacterMovement()->Velocity.Size(), Hero->GetCharacterMovement()->MaxWalkSpeed + 1.0);
}

TEST_F(DashComponent, RefusedDashesChangeNothing)
{
    const struct
    {
        const char* name;
        FVector direction;
        TFunction<void(AHeroTestCharacter&)> setup;
    } Cases[] = {
        {"zero direction", FVector::ZeroVector, [](AHeroTestCharacter&) {}},
        {"straight up", FVector(0, 0, 1), [](AHeroTestCharacter&) {}},
        {"tiny direction", FVector(1e-5, 0, 0), [](AHeroTestCharacter&) {}},
        {"no charges", FVector(1, 0, 0), [](AHeroTestCharacter& H) { H.dash->charges = 0; }},
        {"movement off", FVector(1, 0, 0), [](AHeroTestCharacter& H) { H.GetCharacterMovement()->DisableMovement(); }},
        {"dead", FVector(1, 0, 0), [](AHeroTestCharacter& H) { H.health->Kill(); }},
    };
    for (const auto& Case : Cases)
    {
        // Each case spoils its hero, by emptying the charges or killing it for example, so each
        // gets a new one and the fixture's own hero stays fresh for the checks after the loop.
        AHeroTestCharacter* Fresh = SpawnHero();
        Case.setup(*Fresh);
        const int32 Charges = Fresh->dash->GetCharges();
        EXPECT_FALSE(Fresh->dash->TryDash(Case.direction)) << Case.name;
        EXPECT_EQ(Fresh->dash->GetCharges(), Charges) << Case.name;
        EXPECT_FALSE(Fresh->dash->IsDashing()) << Case.name;
        EXPECT_FALSE(Fresh->GetCharacterMovement()->HasRootMotionSources()) << Case.name;
    }

    ASSERT_TRUE(Dash->TryDash(FVector(1, 0, 0)));
    // The direction is valid and one charge is left, so the running dash alone is the reason for
    // this refusal.
    EXPECT_FALSE(Dash->TryDash(FVector(0, 1, 0))) << "during a dash";
    EXPECT_EQ(Dash->GetCharges(), 1);
}

TEST_F(DashComponent, ChargesRechargeOneAtATimeFromTheFirstDash)
{
    ASSERT_TRUE(Dash->TryDash(FVector(1, 0, 0)));
    Advance(1.0);
    ASSERT_TRUE(Dash->TryDash(FVector(-1, 0, 0)));
    EXPECT_EQ(Dash->GetCharges(), 0);
    // The recharge has run since the first dash, and the second did not restart it: 1.0 s of 2.2 s
    // is about 0.45.
    EXPECT_NEAR(Dash->GetRechargeProgress(), 1.0 / 2.2, 0.02);

    Advance(1.1); // 2.1 s after the first dash
    EXPECT_EQ(Dash->GetCharges(), 0);
    Advance(0.2);
    EXPECT_EQ(Dash->GetCharges(), 1);
    // Counted from the first dash, the checks fall at 2.3 s, 4.2 s and 4.5 s. The second charge is
    // due at 2 x 2.2 = 4.4 s, so it appears only at the last one.
    Advance(1.9);
    EXPECT_EQ(Dash->GetCharges(), 1);
    Advance(0.3);
    EXPECT_EQ(Dash->GetCharges(), 2);
    EXPECT_FLOAT_EQ(Dash->GetRechargeProgress(), 1.f);
}

TEST_F(DashComponent, OpensInvulnerabilityAndThePerfectDashWindow)
{
    UHealthComponent* Health = Hero->health;
    ASSERT_TRUE(Dash->TryDash(FVector(1, 0, 0)));
    EXPECT_FLOAT_EQ(Health->invulnerabilityTimer, 0.3f);
    EXPECT_FLOAT_EQ(Health->perfectDashTimer, 0.25f);

    Advance(0.1);
    // After 0.1 s about 0.15 s of the perfect dash window is left, so this dodgeable hit refunds
    // the spent charge and costs no shield segment.
    Health->ApplyDamage(30.f, true);
    EXPECT_EQ(PerfectDashes, 1);
    EXPECT_EQ(Dash->GetCharges(), 2);
    EXPECT_GE(Health->invulnerabilityTimer, 0.6f);
    // The raw field rests at 0 with full charges, whereas GetRechargeProgress reports 1 in that
    // state.
    EXPECT_FLOAT_EQ(Dash->rechargeProgress, 0.f);
    EXPECT_EQ(Health->GetShieldSegments(), 4);

    // With both charges spent a perfect dash gives one back.
    Advance(1.0);
    Dash->charges = 0;
    Health->perfectDashTimer = 0.1f;
    Health->NotifyPerfectDash();
    EXPECT_EQ(Dash->GetCharges(), 1);
    EXPECT_EQ(PerfectDashes, 2);

    // The window closes before the invulnerability does.
    Dash->charges = 2;
    Advance(1.0);
    ASSERT_TRUE(Dash->TryDash(FVector(1, 0, 0)));
    // 0.27 s lies between the 0.25 s window and the 0.3 s invulnerability, so the hit is ignored
    // without counting as a perfect dash.
    Advance(0.27);
    Health->ApplyDamage(30.f, true);
    EXPECT_EQ(PerfectDashes, 2);
}

TEST_F(DashComponent, MaximumAndRefills)
{
    // Two charges less five would be negative; the maximum stops at 1 and pulls the current
    // charges down with it.
    Dash->AddMaxCharges(-5);
    EXPECT_EQ(Dash->GetMaxCharges(), 1);
    EXPECT_EQ(Dash->GetCharges(), 1);
    Dash->AddMaxCharges(2);
    EXPECT_EQ(Dash->GetMaxCharges(), 3);
    EXPECT_EQ(Dash->GetCharges(), 3);

    ASSERT_TRUE(Dash->TryDash(FVector(1, 0, 0)));
    Advance(0.5);
    // Two charges plus five is capped at the maximum of 3, and the half second of recharge already
    // gathered is discarded.
    Dash->RefillCharges(5);
    EXPECT_EQ(Dash->GetCharges(), 3);
    EXPECT_FLOAT_EQ(Dash->rechargeProgress, 0.f);
    Dash->RefillCharges(-10);
    EXPECT_EQ(Dash->GetCharges(), 0);
}

TEST_F(DashComponent, AZeroDurationStillGivesAFiniteDash)
{
    Dash->dashDuration = 0.f;
    ASSERT_TRUE(Dash->TryDash(FVector(0, 1, 0)));
    EXPECT_FLOAT_EQ(Dash->dashTimer, 0.01f);
    TSharedPtr<FRootMotionSource> Source = Hero->GetCharacterMovement()->GetRootMotionSource(UDashComponent::DashSourceName);
    ASSERT_TRUE(Source.IsValid());
    EXPECT_FLOAT_EQ(Source->Duration, 0.01f);
    // The duration is raised to 0.01 s, which keeps the division finite: 650 units / 0.01 s =
    // 65000 units per second.
    EXPECT_NEAR(static_cast<FRootMotionSource_ConstantForce&>(*Source).Force.Y, 65000.0, 1.0);
    EXPECT_EQ(Source->Priority, 5);
}
