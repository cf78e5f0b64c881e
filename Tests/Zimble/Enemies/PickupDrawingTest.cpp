/*
 * Pickups are placed through the fixture, a frame is stepped, and the instance lists the pickup
 * renderer built for a visual and a cube face are read back. The expected transforms come from the
 * same state the renderer draws from: the pickup rows, the animation time and the scales. The
 * parameterised test at the end ticks random rows and compares the result, byte for byte, with a
 * plain row-by-row calculation. A row's index matters throughout, since it sets the phase of the
 * bob, the starting yaw and the place in the list. The search for the nearest pickup is tested
 * here too.
 */
#include "PickupTestFixture.h"

#include "Core/RandomStream.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"

#include <cmath>
#include <cstring>

namespace
{
class PickupDrawing : public FPickupTest
{
protected:
    // Null means that nothing has been drawn yet for this visual on this face. A face that was
    // drawn and then emptied keeps its component, with no instances.
    UInstancedStaticMeshComponent* ComponentOf(int32 Visual, ECubeSide Face) const { return Pickups->renderer.GetComponent(Visual, Face); }

    // Needs a component that is not null. A failed read is recorded as a test failure but does not
    // end the test, so callers check the instance count first.
    static FTransform InstanceOf(const UInstancedStaticMeshComponent* Component, int32 Index)
    {
        FTransform Transform;
        EXPECT_TRUE(Component->GetInstanceTransform(Index, Transform));
        return Transform;
    }
};

// The drawing as it was first written, one pickup at a time, kept to check the packed one
// against: per slot (visual x NumCubeSides + face), every instance in row order.
TArray<TArray<FTransform>> ReferenceInstances(const UPickupSubsystem& Pickups)
{
    // One list per visual and face, empty ones included, so that a slot number can be turned back
    // into its visual and face by division and remainder.
    TArray<TArray<FTransform>> Lists;
    Lists.SetNum(Pickups.renderer.visualMeshes.Num() * NumCubeSides);
    float BobSin = 0.f;
    float BobCos = 1.f;
    // The bob runs at 4 radians a second. The remainder keeps the angle within one turn, and the
    // sine and cosine are shared by all rows.
    FMath::SinCos(&BobSin, &BobCos, std::fmod(Pickups.animTime * 4.f, UE_TWO_PI));
    float SpinSin[3];
    float SpinCos[3];
    // Degrees a second, indexed by kind: a sweet turns once in 3 seconds, a coin in 1, a cake
    // slice in 4. The arrays of visuals and scales below use the same order.
    const float Spins[3] = {120.f, 360.f, 90.f};
    for (int32 Kind = 0; Kind < 3; ++Kind)
    {
        // Half the angle is taken because a quaternion about the Z axis holds the sine and cosine
        // of half the turn.
        FMath::SinCos(&SpinSin[Kind], &SpinCos[Kind], FMath::DegreesToRadians(std::fmod(Spins[Kind] * Pickups.animTime, 360.f)) * 0.5f);
    }
    const int32 Visuals[3] = {Pickups.sweetVisual, Pickups.coinVisual, Pickups.cakeVisual};
    for (int32 Index = 0; Index < FMath::Min(Pickups.GetPickupCount(), UPickupSubsystem::MaxPickups); ++Index)
    {
        const uint8 Kind = Pickups.pickupKinds[Index];
        // The range test must come first: it keeps an unknown kind from indexing past the three
        // visuals. Skipped rows still use up their index, so the phases of later rows do not
        // shift.
        if (Kind >= 3 || Visuals[Kind] == INDEX_NONE)
        {
            continue;
        }
        float RowBobSin = 0.f;
        float RowBobCos = 1.f;
        // The row index in radians is the row's bob phase, so neighbouring pickups do not rise and
        // fall together.
        FMath::SinCos(&RowBobSin, &RowBobCos, float(Index));
        float YawSin = 0.f;
        float YawCos = 1.f;
        // Each row starts 37 degrees further round than the one before, wrapped to a turn: row 10
        // gives 370, which becomes 10 degrees.
        FMath::SinCos(&YawSin, &YawCos, FMath::DegreesToRadians(float((37 * Index) % 360)) * 0.5f);
        const float Height = Pickups.pickupHeights[Index];
        // The sine of a sum, sin(a + b) = sin a cos b + cos a sin b, with a the shared bob angle
        // and b the row's phase. The swing is 6 units either way.
        const float Waves = 6.f * (BobSin * RowBobCos + BobCos * RowBobSin);
        // Only a resting pickup bobs. Negative zero and heights below the face count as resting,
        // and anything above 0 is in flight.
        const float Bob = Height <= 0.f ? Waves : 0.f;
        const int32 Value = Pickups.pickupValues[Index];
        // The steps include their lower bound: a sweet worth 19 is drawn at 1.3 and one worth 20
        // at 1.7. Values below the first step, negative ones too, give 1.
        const float SweetScale = Value >= 20 ? 1.7f : Value >= 5 ? 1.3f : 1.f;
        const float CoinScale = Value >= 10 ? 1.5f : Value >= 3 ? 1.2f : 1.f;
        const float KindScales[3] = {SweetScale * Pickups.sweetScale, CoinScale * Pickups.coinDrawScale, 1.f};
        // The same sum rule adds the half angles of the kind's spin and the row's own yaw, which
        // gives the finished quaternion without another sine or cosine call.
        const float HalfSin = SpinSin[Kind] * YawCos + SpinCos[Kind] * YawSin;
        const float HalfCos = SpinCos[Kind] * YawCos - SpinSin[Kind] * YawSin;
        const FVector2D& Position = Pickups.pickupPositions[Index];
        // The height is summed in float, in this order, and only then widened to double. The
        // comparison is bit for bit, so a different order or an earlier widening could change the
        // last digits and fail the test.
        Lists[Visuals[Kind] * NumCubeSides + int32(Pickups.pickupFaces[Index])].Add(
            FTransform(FQuat(0.0, 0.0, HalfSin, HalfCos), FVector(Position.X, Position.Y, double(Height + Pickups.sweetHeight + Bob)),
                       FVector(KindScales[Kind])));
    }
    return Lists;
}

// Which visuals the kinds have.
struct FVisualSetup
{
    // Names the case in traces and in the test's printed parameter.
    const char* What;
    bool bCoinVisual;
    // The mesh given to the dropped slice. Cylinder is also the coins' mesh, which puts both kinds
    // into the same lists.
    ZE::EMeshShape CakeShape;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it the parameter would be printed as raw bytes.
void PrintTo(const FVisualSetup& Setup, std::ostream* Out)
{
    *Out << Setup.What;
}

// Runs the random comparison once for each choice of visuals, on top of the lookup helpers of the
// drawing tests.
class PickupInstanceWriting : public PickupDrawing, public testing::WithParamInterface<FVisualSetup>
{
protected:
    // Count rows of every kind (and one unknown) on every face, values across the scale steps,
    // lying (some below the face) or in flight.
    void FillRandomRows(FRandomStream& Stream, int32 Count)
    {
        // Starts from no rows, so the number of rows equals Count and old rows cannot reach the
        // cap.
        Pickups->ClearAllPickups();
        for (int32 Index = 0; Index < Count; ++Index)
        {
            // Of the 31 rolls, 0 gives the unknown kind 7, and 1 to 30 give each real kind ten
            // times. The unknown kind checks that such rows are skipped without upsetting their
            // neighbours.
            const int32 Roll = Stream.RandRange(0, 30);
            const uint8 Kind = Roll == 0 ? uint8(7) : uint8(Roll % 3);
            const FFacePoint Point(static_cast<ECubeSide>(Stream.RandRange(0, NumCubeSides - 1)),
                                   FVector2D(Stream.FRandRange(-3000.0, 3000.0), Stream.FRandRange(-3000.0, 3000.0)));
            const bool bFlying = Stream.RandRange(0, 3) == 0;
            const FVector2D Velocity =
                bFlying ? FVector2D(Stream.FRandRange(-300.0, 300.0), Stream.FRandRange(-300.0, 300.0)) : FVector2D::ZeroVector;
            // Values from -1 to 25 cross every scale step: 3 and 10 for coins, 5 and 20 for
            // sweets.
            Pickups->AddPickup(Kind, Point, Stream.RandRange(-1, 25), Velocity, bFlying ? Stream.FRandRange(-100.f, 600.f) : 0.f);
            const float RestingHeights[] = {0.f, -0.f, -3.5f};
            // Overwrites the height of the row just added, so that the three resting cases, zero,
            // negative zero and below the face, all turn up. A flying row gets at least 0.5, which
            // puts it clearly on the other side of the bob test.
            Pickups->pickupHeights.Last() = bFlying ? Stream.FRandRange(0.5f, 200.f) : RestingHeights[Stream.RandRange(0, 2)];
        }
    }
};
} // namespace

// Checks scale steps, stencil, bob and spin against worked numbers, with the values chosen on both
// sides of each step.
TEST_F(PickupDrawing, DrawsEachKindOnItsFaceAtItsScale)
{
    UStaticMesh* Sweet = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);
    UStaticMesh* Coin = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
    UStaticMesh* Slice = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cone);
    Pickups->RegisterVisuals(Sweet, ZE::FEngineAssets::GetDefaultMaterial(), Coin);
    // Scales other than 1 show that the step and the kind's own scale are multiplied: a sweet
    // worth 5 gives 1.3 x 2 = 2.6, a coin worth 10 gives 1.5 x 0.5 = 0.75.
    Pickups->sweetScale = 2.f;
    Pickups->coinDrawScale = 0.5f;
    for (const int32 Value : {4, 5, 19, 20})
    {
        Place(UPickupSubsystem::KindSweet, Top(Value * 10.0, 0), Value);
    }
    for (const int32 Value : {2, 3, 9, 10})
    {
        Place(UPickupSubsystem::KindCoin, FFacePoint(ECubeSide::North, FVector2D(0, Value * 10.0)), Value);
    }
    // This is row 8, after four sweets and four coins. The checks on its height and yaw below
    // depend on that index, so a row added earlier would break them.
    Pickups->DropCakeSlice(FFacePoint(ECubeSide::East, FVector2D::ZeroVector), 0.1f, Slice);
    // The hidden face is never drawn.
    Place(UPickupSubsystem::KindSweet, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector));
    Engine().StepFrame();

    struct FCase
    {
        const char* What;
        int32 Visual;
        ECubeSide Face;
        // The expected stencil is 2 for the list on the top face and 4 for those on the side
        // faces.
        uint8 Stencil;
        TArray<float> Scales;
    };
    const FCase Cases[] = {
        {"sweets: 1, 1.3 from 5, 1.7 from 20, times their scale", Pickups->sweetVisual, ECubeSide::Top, 2, {2.f, 2.6f, 2.6f, 3.4f}},
        {"coins: 1, 1.2 from 3, 1.5 from 10, times their scale", Pickups->coinVisual, ECubeSide::North, 4, {0.5f, 0.6f, 0.6f, 0.75f}},
        {"a cake slice", Pickups->cakeVisual, ECubeSide::East, 4, {1.f}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const UInstancedStaticMeshComponent* Component = ComponentOf(Case.Visual, Case.Face);
        ASSERT_NE(Component, nullptr);
        EXPECT_TRUE(Component->bRenderCustomDepth);
        EXPECT_EQ(Component->CustomDepthStencilValue, Case.Stencil);
        // The count is asserted before the loop because the loop reads one instance for each
        // expected scale.
        ASSERT_EQ(Component->GetInstanceCount(), Case.Scales.Num());
        for (int32 Index = 0; Index < Case.Scales.Num(); ++Index)
        {
            EXPECT_NEAR(InstanceOf(Component, Index).GetScale3D().X, Case.Scales[Index], 1e-5) << Index;
        }
    }
    // Neither list was ever needed: the bottom face is hidden, and the north face holds coins
    // only.
    EXPECT_EQ(ComponentOf(Pickups->sweetVisual, ECubeSide::Bottom), nullptr);
    EXPECT_EQ(ComponentOf(Pickups->sweetVisual, ECubeSide::North), nullptr);

    // A resting sweet bobs and spins by its index; a thrown slice flies without bob.
    const float Time = Pickups->animTime;
    // Instance 1 is the sweet worth 5, placed at X = 50. Its row index is also 1, hence the phase
    // of 1 radian and the yaw of 37 degrees.
    const FTransform Second = InstanceOf(ComponentOf(Pickups->sweetVisual, ECubeSide::Top), 1);
    EXPECT_NEAR(Second.GetLocation().X, 50.0, 1e-4);
    EXPECT_NEAR(Second.GetLocation().Z, 30.0 + 6.0 * std::sin(Time * 4.0 + 1.0), 1e-3);
    // Both angles are brought into the same half-turn range, since the sum grows with time while a
    // rotator reports a wrapped yaw.
    EXPECT_NEAR(FRotator::NormalizeAxis(Second.Rotator().Yaw), FRotator::NormalizeAxis(120.f * Time + 37.f), 1e-3);
    const FTransform Cake = InstanceOf(ComponentOf(Pickups->cakeVisual, ECubeSide::East), 0);
    EXPECT_NEAR(Cake.GetLocation().Z, Pickups->pickupHeights[8] + 30.0, 1e-3);
    // Row 8 starts at 37 x 8 = 296 degrees, and a slice turns at 90 degrees a second.
    EXPECT_NEAR(FRotator::NormalizeAxis(Cake.Rotator().Yaw), FRotator::NormalizeAxis(90.f * Time + 37.f * 8.f), 1e-3);

    Pickups->RemovePickupAt(0);
    // The lists are rebuilt by the next frame, so the removal shows only after this step.
    Engine().StepFrame();
    EXPECT_EQ(ComponentOf(Pickups->sweetVisual, ECubeSide::Top)->GetInstanceCount(), 3) << "a collected pickup leaves the lists";
}

// Two kinds with one visual go into one list. It must keep the order of the rows and not group
// them by kind, while each row still gets its own kind's scale and spin.
TEST_F(PickupDrawing, KindsSharingAVisualKeepTheirRowOrderAndAnEmptiedFaceIsCleared)
{
    UStaticMesh* Shared = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
    Pickups->RegisterVisuals(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere), nullptr, Shared);
    Place(UPickupSubsystem::KindCoin, Top(10, 0), 1);
    Place(UPickupSubsystem::KindSweet, Top(20, 0));
    // Passing the coins' mesh makes the slice take the coins' visual. It is row 2, between the
    // coins of rows 0 and 3.
    Pickups->DropCakeSlice(Top(30, 0), 0.1f, Shared);
    Place(UPickupSubsystem::KindCoin, Top(40, 0), 10);
    Place(UPickupSubsystem::KindCoin, FFacePoint(ECubeSide::North, FVector2D(50, 0)), 1);
    ASSERT_EQ(Pickups->cakeVisual, Pickups->coinVisual) << "the same mesh, material and stencil";
    Engine().StepFrame();

    const UInstancedStaticMeshComponent* OnTop = ComponentOf(Pickups->coinVisual, ECubeSide::Top);
    ASSERT_NE(OnTop, nullptr);
    ASSERT_EQ(OnTop->GetInstanceCount(), 3);
    const double Xs[] = {10.0, 30.0, 40.0};
    // The coin worth 10 draws at 1.5. The coin worth 1 and the slice draw at 1.
    const double Scales[] = {1.0, 1.0, 1.5};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // The slice flies away from where it dropped; coins lie still.
        if (Index != 1)
        {
            EXPECT_NEAR(InstanceOf(OnTop, Index).GetLocation().X, Xs[Index], 1e-4) << Index;
        }
        EXPECT_NEAR(InstanceOf(OnTop, Index).GetScale3D().X, Scales[Index], 1e-5) << Index;
    }
    // Instance 1 is row 2, because the sweet in row 1 belongs to another visual. Its yaw therefore
    // starts at 37 x 2 = 74 degrees, not at 37.
    EXPECT_NEAR(FRotator::NormalizeAxis(InstanceOf(OnTop, 1).Rotator().Yaw), FRotator::NormalizeAxis(90.f * Pickups->animTime + 74.f), 1e-3)
        << "the slice in the middle spins as a slice";
    EXPECT_EQ(ComponentOf(Pickups->coinVisual, ECubeSide::North)->GetInstanceCount(), 1);

    // Row 4 is the only coin on the north face and the last row, so the rows on top keep their
    // indices.
    Pickups->RemovePickupAt(4);
    Engine().StepFrame();
    EXPECT_EQ(ComponentOf(Pickups->coinVisual, ECubeSide::North)->GetInstanceCount(), 0) << "its last pickup gone, the face empties";
}

// After a roll the components stay and only their visibility changes. One sweet on each of the
// five faces drawn at the start makes sure those components exist.
TEST_F(PickupDrawing, ANewTopFaceHidesTheNewHiddenFace)
{
    Pickups->RegisterVisuals(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere), nullptr, nullptr);
    for (const ECubeSide Face : {ECubeSide::Top, ECubeSide::North, ECubeSide::South, ECubeSide::East, ECubeSide::West})
    {
        Place(UPickupSubsystem::KindSweet, FFacePoint(Face, FVector2D::ZeroVector));
    }
    Engine().StepFrame();
    // With no duration the roll is over within the two frames stepped below.
    Cube->rotationDuration = 0.f;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Engine().StepFrames(2);
    const ECubeSide Hidden = Cube->GetHiddenFace();
    // If the bottom were still hidden, the loop would find all five faces visible and prove
    // nothing about the roll.
    ASSERT_NE(Hidden, ECubeSide::Bottom);
    for (const ECubeSide Face : {ECubeSide::Top, ECubeSide::North, ECubeSide::South, ECubeSide::East, ECubeSide::West})
    {
        const UInstancedStaticMeshComponent* Component = ComponentOf(Pickups->sweetVisual, Face);
        ASSERT_NE(Component, nullptr);
        EXPECT_EQ(Component->IsVisible(), Face != Hidden) << int32(Face);
    }
}

// No visuals are registered, so the sweet has nothing to be drawn with. It lies under the hero and
// is collected in the first frame, at its full value of 3.
TEST_F(PickupDrawing, AKindWithoutAVisualIsNotDrawnButStillPays)
{
    ASSERT_NE(SpawnHero(FVector2D::ZeroVector), nullptr);
    int32 Collected = 0;
    Pickups->OnExperienceCollected.AddLambda([&Collected](int32 Amount) { Collected += Amount; });
    Place(UPickupSubsystem::KindSweet, Top(0, 0), 3);
    Engine().StepFrame();
    EXPECT_EQ(Collected, 3);
    EXPECT_TRUE(Pickups->renderer.components.IsEmpty());
}

TEST_F(PickupDrawing, FindsTheNearestPickupNotYetAttracted)
{
    Place(UPickupSubsystem::KindSweet, Top(100, 0));
    Place(UPickupSubsystem::KindSweet, Top(-100, 0));
    Place(UPickupSubsystem::KindCoin, Top(50, 0));
    Place(UPickupSubsystem::KindSweet, FFacePoint(ECubeSide::North, FVector2D(10, 0)));
    Place(UPickupSubsystem::KindSweet, Top(30, 0));
    // A magnet speed above 0 marks a pickup as already attracted. This sweet, 30 units away, would
    // otherwise be the nearest on the top face.
    Pickups->pickupMagnetSpeeds[4] = 400.f;

    struct FCase
    {
        const char* What;
        uint8 Kind;
        ECubeSide Face;
        float Radius;
        bool bFound;
        FVector2D Expected;
    };
    // Two sweets lie exactly 100 units away. A radius of 200 finds the one in the lower row, and a
    // radius of 100 finds neither because the limit itself is excluded.
    const FCase Cases[] = {
        {"the first of two as near; attracted, other kinds and faces left out", UPickupSubsystem::KindSweet, ECubeSide::Top, 200.f, true,
         FVector2D(100, 0)},
        {"strictly within the radius", UPickupSubsystem::KindSweet, ECubeSide::Top, 100.f, false, FVector2D::ZeroVector},
        {"by kind", UPickupSubsystem::KindCoin, ECubeSide::Top, 51.f, true, FVector2D(50, 0)},
        {"by face", UPickupSubsystem::KindSweet, ECubeSide::North, 11.f, true, FVector2D(10, 0)},
        {"a kind absent", UPickupSubsystem::KindCakeSlice, ECubeSide::Top, 1000.f, false, FVector2D::ZeroVector},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // The starting point matches no pickup, so a search that reports success without writing a
        // position fails the comparison.
        FVector2D Found(-1, -1);
        EXPECT_EQ(Pickups->FindNearestPickup(Case.Kind, Case.Face, FVector2D::ZeroVector, Case.Radius, Found), Case.bFound);
        if (Case.bFound)
        {
            EXPECT_EQ(Found, Case.Expected);
        }
    }
}

// Compares exact bytes, not near values, so a change to the order of the float arithmetic in the
// drawing shows up here even when the picture looks the same.
TEST_P(PickupInstanceWriting, EveryInstanceMatchesTheRowByRowDrawingBitForBit)
{
    const FVisualSetup& Setup = GetParam();
    SCOPED_TRACE(Setup.What);
    UStaticMesh* Cylinder = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
    Pickups->RegisterVisuals(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere), ZE::FEngineAssets::GetDefaultMaterial(),
                             Setup.bCoinVisual ? Cylinder : nullptr);
    // Gives the slices their visual. The rows made later go through AddPickup, which takes no
    // mesh, and clearing this slice leaves its visual in place.
    Pickups->DropCakeSlice(Top(0, 0), 0.1f, ZE::FEngineAssets::GetBasicShape(Setup.CakeShape));
    // Uneven scales and height make rounding differences likelier to show than round numbers
    // would.
    Pickups->sweetScale = 1.37f;
    Pickups->coinDrawScale = 0.83f;
    Pickups->sweetHeight = 27.5f;
    // A fixed seed gives the same rows on each run, so a failure can be repeated.
    FRandomStream Stream(11);
    // Counts off the four-row groups, so every group and tail length is met; growing and shrinking lists.
    for (const int32 Count : {1, 7, 38, 1535, 2, 509, 3})
    {
        SCOPED_TRACE(testing::Message() << "rows " << Count);
        // The largest count, 1535, is one below the cap of 1536, so no row is merged into another.
        FillRandomRows(Stream, Count);
        Pickups->Tick(Stream.FRandRange(0.005f, 0.05f));
        // Must follow the tick: it reads the animation time, positions and heights the tick has
        // just advanced and drawn.
        const TArray<TArray<FTransform>> Expected = ReferenceInstances(*Pickups);
        const ECubeSide Hidden = Cube->GetHiddenFace();
        for (int32 Slot = 0; Slot < Expected.Num(); ++Slot)
        {
            const ECubeSide Face = static_cast<ECubeSide>(Slot % NumCubeSides);
            // The reference lists rows on the hidden face as well, while the drawing leaves them
            // out, so these slots cannot be compared.
            if (Face == Hidden)
            {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "slot " << Slot);
            const UInstancedStaticMeshComponent* Component = ComponentOf(Slot / NumCubeSides, Face);
            // A missing component is right only where no row was expected. One left from a larger
            // round must have shrunk to the expected count, even to zero.
            if (!Component)
            {
                EXPECT_TRUE(Expected[Slot].IsEmpty());
                continue;
            }
            ASSERT_EQ(Component->GetInstanceCount(), Expected[Slot].Num());
            int32 Mismatch = INDEX_NONE;
            for (int32 Index = 0; Index < Expected[Slot].Num() && Mismatch == INDEX_NONE; ++Index)
            {
                // Comparing memory also tells negative zero from zero, which an ordinary float
                // comparison would accept as equal.
                if (std::memcmp(&Component->PerInstanceSMData[Index].Transform, &Expected[Slot][Index], sizeof(FTransform)) != 0)
                {
                    Mismatch = Index;
                }
            }
            // Only the first difference in a slot is reported, to keep one arithmetic change from
            // printing hundreds of rows.
            if (Mismatch != INDEX_NONE)
            {
                const FTransform& Actual = Component->PerInstanceSMData[Mismatch].Transform;
                const FTransform& Wanted = Expected[Slot][Mismatch];
                ADD_FAILURE() << "instance " << Mismatch << ": height, scale, half-yaw sine " << Actual.GetLocation().Z << ", "
                              << Actual.GetScale3D().X << ", " << Actual.GetRotation().Z << " against " << Wanted.GetLocation().Z << ", "
                              << Wanted.GetScale3D().X << ", " << Wanted.GetRotation().Z;
            }
        }
    }
}

// Three separate visuals, a kind that has to be skipped, and two kinds mixed in one list.
INSTANTIATE_TEST_SUITE_P(Visuals, PickupInstanceWriting,
                         testing::Values(FVisualSetup{"three visuals", true, ZE::EMeshShape::Cone},
                                         FVisualSetup{"coins without a visual", false, ZE::EMeshShape::Cone},
                                         FVisualSetup{"slices sharing the coins' visual", true, ZE::EMeshShape::Cylinder}));
