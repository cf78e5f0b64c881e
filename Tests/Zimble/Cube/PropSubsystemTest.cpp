/*
 * Exercises the prop service by spawning props, ticking it and then asking it to steer, push out,
 * block, damage, find or draw. The tick is the hinge: it refreshes the grids and the drawn
 * instances and removes broken props, so most tests call TickProps between a spawn and a query.
 * Small tables of cases pin down the borders by hand. Random fields with fixed seeds compare
 * steering, collision and damage against plain reference walks written here. Those comparisons are
 * exact, so the references must keep the same float arithmetic and visiting order as the service.
 */
#include "PropTestFixture.h"

#include "Core/RandomStream.h"
#include "GameFramework/InstancedStaticMeshComponent.h"

#include <vector>

using PropSubsystem = FPropTest;

TEST_F(PropSubsystem, AvoidanceSteersAwayFromBlockingPropsAheadWithinReach)
{
    // A mover of radius 40 heading along +X looks 330 ahead; props have radius 30 (clearance 90).
    struct FCase
    {
        const char* Name;
        FVector2D Prop;
        bool bBlocking;
        bool bFlatten;
        FVector2D Expected;
    };
    // At 200 of 330 ahead the weight is 1 - 0.606 = 0.394. A side offset of 10 within the
    // clearance of 90 scales it by 0.889 to 0.350. Both factors fall to 0 at their limit, so a
    // prop entering the range causes no jump in steering.
    const double AheadWeight = 1.0 - 200.0 / 330.0;
    const double SideWeight = (1.0 - 10.0 / 90.0) * AheadWeight;
    const FCase Cases[] = {
        {"400 ahead is beyond the look-ahead", {400, 0}, true, false, {0, 0}},
        {"200 ahead, 10 to the right: steer left", {200, -10}, true, false, {0, SideWeight}},
        {"10 to the left: steer right", {200, 10}, true, false, {0, -SideWeight}},
        {"dead ahead: pass on the left", {200, 0}, true, false, {0, AheadWeight}},
        {"behind", {-100, 0}, true, false, {0, 0}},
        {"beside beyond the clearance", {200, 90}, true, false, {0, 0}},
        {"not blocking", {200, 0}, false, false, {0, 0}},
        {"blocking but flattening never blocks", {200, 0}, true, true, {0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // One prop at a time: anything left from the case before would add its own share to the
        // sum.
        ClearProps();
        ASSERT_TRUE(SpawnAt(AddKind(30.f, Case.bBlocking, false, 1.f, 0, Case.bFlatten), Case.Prop.X, Case.Prop.Y));
        TickProps();
        const FVector2D Steer = Props->ComputeAvoidance(ECubeSide::Top, FVector2D(0, 0), FVector2D(1, 0), 40.f);
        EXPECT_NEAR(Steer.X, Case.Expected.X, 1e-5);
        EXPECT_NEAR(Steer.Y, Case.Expected.Y, 1e-5);
    }
}

// All three props are almost level with the mover and to its right. Their weights are about 0.93,
// 0.90 and 0.85, so the raw sum is 2.68 to the left before it is cut to length 1.
TEST_F(PropSubsystem, AvoidanceOfManyPropsIsCappedAtUnitLength)
{
    const int32 Rock = AddKind(30.f, true);
    for (const double Y : {-5.0, -8.0, -12.0})
    {
        ASSERT_TRUE(SpawnAt(Rock, 5.0, Y));
    }
    TickProps();
    const FVector2D Steer = Props->ComputeAvoidance(ECubeSide::Top, FVector2D(0, 0), FVector2D(1, 0), 40.f);
    EXPECT_NEAR(Steer.Size(), 1.0, 1e-5);
    EXPECT_GT(Steer.Y, 0.0);
    EXPECT_TRUE(Props->ComputeAvoidance(ECubeSide::North, FVector2D(0, 0), FVector2D(1, 0), 40.f).IsZero()) << "other faces see nothing";
}

namespace
{
// Steering as the plain square walk around the mover sums it: every blocker listed in the cells
// within the look-ahead plus the largest footprint, in grid order.
FVector2D SquareWalkAvoidance(const UPropSubsystem& Props, FVector2D Position, FVector2D Heading, float Radius)
{
    const float LookAhead = 2.f * Radius + 250.f;
    const FVector2f Unit(Heading);
    FVector2f Steer(0.f, 0.f);
    // The walk widens by maxRadius because a prop is tested by its centre here, and this keeps the
    // search independent of the single prop's size.
    Props.blockers.grids[int32(ECubeSide::Top)].ForEachInRadius(
        Position, LookAhead + Props.maxRadius,
        [&](int32 Blocker)
        {
            const FVector2D& Centre = Props.positions[Blocker];
            // The difference is taken in double and only then narrowed to float. Narrowing first
            // would round differently and break the exact comparison.
            const FVector2f ToProp(float(Centre.X - Position.X), float(Centre.Y - Position.Y));
            const float Ahead = ToProp.X * Unit.X + ToProp.Y * Unit.Y;
            // Also drops every prop when the heading is zero, since Ahead is then 0.
            if (Ahead <= 0.f || Ahead > LookAhead)
            {
                return;
            }
            // What is left after removing the part along the heading. For a unit heading this is
            // the sideways offset from the mover's path to the prop.
            const FVector2f Side = ToProp - Unit * Ahead;
            const float Clearance = Props.radii[Blocker] + Radius + 20.f;
            const float SideSquared = Side.SizeSquared();
            if (SideSquared >= Clearance * Clearance)
            {
                return;
            }
            const float SideDistance = FMath::Sqrt(SideSquared);
            const float Weight = (1.f - SideDistance / Clearance) * (1.f - Ahead / LookAhead);
            // Dividing by SideDistance gives a unit direction away from the prop. Near zero there
            // is no usable direction, so the left-hand perpendicular of the heading stands in: (1,
            // 0) gives (0, 1).
            if (SideDistance > 1e-4f)
            {
                Steer -= Side * (Weight / SideDistance);
            }
            else
            {
                Steer += FVector2f(-Unit.Y, Unit.X) * Weight;
            }
        });
    // Shortens a long sum but leaves a weak one as it is, so a distant prop still steers gently.
    if (Steer.SizeSquared() > 1.f)
    {
        Steer /= Steer.Size();
    }
    return FVector2D(Steer);
}
} // namespace

TEST_F(PropSubsystem, AvoidanceWalksOnlyTheCellsAheadYetSteersExactlyAsTheWholeSquare)
{
    // A dense field of blockers of many sizes (a negative footprint among them), movers of every
    // size on and off the face, headings unit, nearly unit and not unit at all.
    const int32 Kinds[] = {AddKind(30.f, true), AddKind(90.f, true), AddKind(-40.f, true), AddKind(200.f, false)};
    FRandomStream Stream(11);
    SpawnField(Stream, Kinds, 600, 4000.f, 4);
    // A fatal assertion inside a helper returns from that helper only, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    const float Radii[] = {0.f, 40.f, 150.f, 900.f, -60.f};
    const double Lengths[] = {1.0, 1.004, 0.5, 0.0};
    int32 Steered = 0;
    for (int32 Mover = 0; Mover < 400; ++Mover)
    {
        const FVector2D Position(Stream.FRandRange(-4300.f, 4300.f), Stream.FRandRange(-4300.f, 4300.f));
        // Every eighth mover heads along an axis, at 0, 90, 180 and 270 degrees in turn; the
        // others take a random angle. These axis headings all have length 1, because a multiple of
        // 8 picks the first entry of Lengths.
        const double Angle = Mover % 8 == 0 ? UE_DOUBLE_HALF_PI * (Mover / 8 % 4) : Stream.FRandRange(0.f, 2.f * UE_PI);
        const FVector2D Heading = FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)) * Lengths[Mover % 4];
        // Five radii against four lengths share no common factor, so each of the 20 pairs comes up
        // once in every 20 movers.
        const float Radius = Radii[Mover % 5];
        const FVector2D Steer = Props->ComputeAvoidance(ECubeSide::Top, Position, Heading, Radius);
        const FVector2D Expected = SquareWalkAvoidance(*Props, Position, Heading, Radius);
        // Exact equality, not a tolerance: a blocker missed at the rim of the search may weigh
        // next to nothing, and a tolerance could hide it.
        EXPECT_EQ(Steer.X, Expected.X) << Mover;
        EXPECT_EQ(Steer.Y, Expected.Y) << Mover;
        Steered += Steer.IsZero() ? 0 : 1;
    }
    EXPECT_GT(Steered, 100) << "most movers meet a prop, so the comparison means something";
}

namespace
{
// The push-out as the plain walk over the blocker grid gives it, one prop after another.
FVector2D GridWalkCollision(const UPropSubsystem& Props, FVector2D Position, float Radius)
{
    // The search area stays around the starting position, while each push is measured from
    // Resolved. A prop therefore acts on the mover where earlier props left it, and visiting them
    // in another order can give another result.
    FVector2D Resolved = Position;
    Props.blockers.grids[int32(ECubeSide::Top)].ForEachInRadius(
        Position, Radius + Props.maxRadius,
        [&](int32 Blocker)
        {
            const FVector2D& Centre = Props.positions[Blocker];
            const float Reach = Props.radii[Blocker] + Radius;
            const FVector2f Away(float(Resolved.X - Centre.X), float(Resolved.Y - Centre.Y));
            const float DistanceSquared = Away.SizeSquared();
            if (DistanceSquared >= Reach * Reach)
            {
                return;
            }
            const float Distance = FMath::Sqrt(DistanceSquared);
            // On the prop's centre there is no direction to push in and the division would fail,
            // so +X is used.
            const FVector2f Normal = Distance > 1e-4f ? Away / Distance : FVector2f(1.f, 0.f);
            // Sets the mover on the circle where the two just touch. With a prop of 50 and a mover
            // of 10 it ends 60 from the centre.
            Resolved = Centre + FVector2D(Normal * Reach);
        });
    return Resolved;
}
} // namespace

TEST_F(PropSubsystem, CollisionOverThePackedRowsPushesExactlyAsTheGridWalk)
{
    // Clusters of overlapping blockers of many sizes straddling cell borders, so one mover is
    // pushed by several in turn; a non-blocking kind mixed in.
    const int32 Kinds[] = {AddKind(30.f, true), AddKind(120.f, true), AddKind(-20.f, true), AddKind(80.f, false)};
    FRandomStream Stream(23);
    for (int32 Cluster = 0; Cluster < 60; ++Cluster)
    {
        // Cluster centres are multiples of 400 from -3600 to 3600. Two clusters may draw the same
        // centre, which simply makes the overlaps denser.
        const FVector2D Centre(400.0 * Stream.RandRange(-9, 9), 400.0 * Stream.RandRange(-9, 9));
        for (int32 Index = 0; Index < 6; ++Index)
        {
            ASSERT_TRUE(SpawnAt(Kinds[Stream.RandRange(0, 3)], Centre.X + Stream.FRandRange(-150.f, 150.f),
                                Centre.Y + Stream.FRandRange(-150.f, 150.f), ECubeSide::Top, Stream.FRandRange(0.5f, 1.5f)));
        }
    }
    TickProps();
    const float Radii[] = {0.f, 10.f, 40.f, 150.f, -15.f};
    int32 Pushed = 0;
    for (int32 Mover = 0; Mover < 600; ++Mover)
    {
        // Starting within 150 of a prop on each axis makes overlaps common; movers spread over the
        // whole face would often touch nothing.
        const FVector2D Near = Props->positions[Stream.RandRange(0, Props->GetPropCount() - 1)];
        const FVector2D Position(Near.X + Stream.FRandRange(-150.f, 150.f), Near.Y + Stream.FRandRange(-150.f, 150.f));
        const float Radius = Radii[Mover % 5];
        const FVector2D Resolved = Props->ResolveCollision(ECubeSide::Top, Position, Radius);
        const FVector2D Expected = GridWalkCollision(*Props, Position, Radius);
        EXPECT_EQ(Resolved.X, Expected.X) << Mover;
        EXPECT_EQ(Resolved.Y, Expected.Y) << Mover;
        Pushed += Resolved == Position ? 0 : 1;
    }
    EXPECT_GT(Pushed, 100) << "most movers overlap a prop, so the comparison means something";
}

// The mover's radius is 10 and the props' 50, so contact is at 60. In the first case the result
// (20, 0) still overlaps the first rock: the walk does not go back to settle it, and callers
// cannot take one call as a promise of free space.
TEST_F(PropSubsystem, CollisionPushesOutOfEachOverlappingPropInGridOrder)
{
    const int32 Rock = AddKind(50.f, true);
    const int32 Bush = AddKind(50.f, false);
    ASSERT_TRUE(SpawnAt(Rock, 0, 0));
    ASSERT_TRUE(SpawnAt(Rock, 80, 0));
    ASSERT_TRUE(SpawnAt(Bush, 0, 500));
    ASSERT_TRUE(SpawnAt(Rock, 1000, 1000));
    TickProps();
    struct FCase
    {
        const char* Name;
        FVector2D Start;
        FVector2D Expected;
    };
    const FCase Cases[] = {
        // Out of the first to (60, 0), then out of the second back to (20, 0): one pass only.
        {"two overlapping props, first then second", {10, 0}, {20, 0}},
        {"on the centre: pushed along +X", {1000, 1000}, {1060, 1000}},
        {"touching exactly is no overlap", {1060, 1000}, {1060, 1000}},
        {"a prop that does not block", {0, 500}, {0, 500}},
        {"nothing near", {-2000, 0}, {-2000, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FVector2D Resolved = Props->ResolveCollision(ECubeSide::Top, Case.Start, 10.f);
        EXPECT_NEAR(Resolved.X, Case.Expected.X, 1e-3);
        EXPECT_NEAR(Resolved.Y, Case.Expected.Y, 1e-3);
    }
}

// IsBlocked finds the rock right after the spawn, at 55 from the centre with contact at 60.
// ResolveCollision still works from the grid of the last tick and returns its input unchanged.
TEST_F(PropSubsystem, IsBlockedSeesANewPropAtOnceWhileGridQueriesWaitForTheTick)
{
    const int32 Rock = AddKind(50.f, true);
    // Builds the grids while they are empty, so the queries before the next tick meet an
    // out-of-date grid and not one that was never built.
    TickProps();
    ASSERT_TRUE(SpawnAt(Rock, 0, 0));
    // The point's own face is not read: the side picks the props.
    EXPECT_TRUE(Props->IsBlocked(ECubeSide::Top, FFacePoint(ECubeSide::West, FVector2D(55, 0)), 10.f));
    EXPECT_FALSE(Props->IsBlocked(ECubeSide::Top, FFacePoint(ECubeSide::Top, FVector2D(60, 0)), 10.f)) << "touching is not blocked";
    EXPECT_FALSE(Props->IsBlocked(ECubeSide::North, FFacePoint(ECubeSide::North, FVector2D(0, 0)), 10.f));
    EXPECT_EQ(Props->ResolveCollision(ECubeSide::Top, FVector2D(10, 0), 10.f), FVector2D(10, 0));
    TickProps();
    EXPECT_NEAR(Props->ResolveCollision(ECubeSide::Top, FVector2D(10, 0), 10.f).X, 60.0, 1e-3);
}

// A tick during the roll must neither list nor draw the new prop, and the postponed work must not
// be lost: the first tick after the roll does both.
TEST_F(PropSubsystem, PropsSpawnedDuringARollAreQueriedOnlyOnceItEnds)
{
    const int32 Rock = AddKind(50.f, true);
    TickProps();
    Cube->rotationDuration = 0.5f;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    ASSERT_TRUE(Cube->IsRotating());
    ASSERT_TRUE(SpawnAt(Rock, 0, 0, ECubeSide::East));
    TickProps();
    EXPECT_EQ(Props->ResolveCollision(ECubeSide::East, FVector2D(10, 0), 10.f), FVector2D(10, 0));
    EXPECT_EQ(Props->renderer.GetComponent(Props->kinds[Rock].visual, ECubeSide::East), nullptr) << "not drawn yet";
    // A step of 1 second exceeds the duration of 0.5, so the roll ends within this one call.
    Cube->Tick(1.f);
    ASSERT_FALSE(Cube->IsRotating());
    TickProps();
    EXPECT_NEAR(Props->ResolveCollision(ECubeSide::East, FVector2D(10, 0), 10.f).X, 60.0, 1e-3);
    UInstancedStaticMeshComponent* Drawn = Props->renderer.GetComponent(Props->kinds[Rock].visual, ECubeSide::East);
    ASSERT_NE(Drawn, nullptr);
    EXPECT_EQ(Drawn->GetInstanceCount(), 1);
}

// A refusal must leave no trace, neither in the prop count nor in maxRadius, which widens the grid
// searches. Valid faces are 0 to 5, and the kind must lie inside the table.
TEST_F(PropSubsystem, SpawnRefusesBadKindsFacesAndTheCapWithoutChangingAnything)
{
    const int32 Rock = AddKind(50.f, true);
    struct FCase
    {
        const char* Name;
        int32 Kind;
        uint8 Face;
    };
    const FCase Cases[] = {
        {"kind below the table", -1, 0},
        {"kind beyond the table", Rock + 1, 0},
        {"face 6", Rock, 6},
        {"face 200", Rock, 200},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_FALSE(Props->SpawnProp(Case.Kind, FFacePoint(static_cast<ECubeSide>(Case.Face), FVector2D(0, 0)), 1.f, 0.f));
        EXPECT_EQ(Props->GetPropCount(), 0);
    }
    // The refused face never reaches the rebuild.
    TickProps();

    // Fills the face to the cap in rows of 64, spaced 120 apart: index 65 lands at (-3780, -3780).
    for (int32 Index = 0; Index < UPropSubsystem::MaxProps; ++Index)
    {
        ASSERT_TRUE(SpawnAt(Rock, -3900.0 + (Index % 64) * 120.0, -3900.0 + (Index / 64) * 120.0, ECubeSide::Bottom));
    }
    // Kind and face are valid here, so only the cap can refuse it. The scale of 9 would make the
    // radius 450 and show up in maxRadius if it were stored too early.
    EXPECT_FALSE(SpawnAt(Rock, 0, 0, ECubeSide::Bottom, 9.f));
    EXPECT_EQ(Props->GetPropCount(), UPropSubsystem::MaxProps);
    EXPECT_FLOAT_EQ(Props->maxRadius, 50.f) << "the refused prop's radius is not kept";
    TickProps();
    EXPECT_EQ(Props->faceProps[int32(ECubeSide::Bottom)].Num(), UPropSubsystem::MaxProps);
}

// The crate has 10 health and each hit takes 4, so it goes 10, 6, 2, -2 and breaks on the third
// hit. The wall differs only in not being breakable.
TEST_F(PropSubsystem, ABreakablePropBreaksOnTheHitThatEmptiesItDropsItsSweetAndGoesNextTick)
{
    const int32 Crate = AddKind(40.f, true, true, 10.f, 7);
    const int32 Wall = AddKind(40.f, true, false, 10.f, 7);
    ASSERT_TRUE(SpawnAt(Crate, 300, 0));
    ASSERT_TRUE(SpawnAt(Wall, 300, 300));
    TickProps();

    // Only the breakable one takes damage; the circles touching exactly still count.
    EXPECT_FALSE(Props->DamagePropsInRadius(ECubeSide::Top, FVector2D(300, 200), 60.f, 4.f));
    EXPECT_FALSE(Props->DamagePropsInRadius(ECubeSide::North, FVector2D(300, 0), 60.f, 4.f));
    // The centres are 100 apart and the radii add up to 60 + 40, so this is the exact touch that
    // damage counts and blocking does not.
    EXPECT_TRUE(Props->DamagePropsInRadius(ECubeSide::Top, FVector2D(200, 0), 60.f, 4.f));
    EXPECT_TRUE(Props->DamagePropsInRadius(ECubeSide::Top, FVector2D(300, 0), 10.f, 4.f));
    EXPECT_EQ(Pickups->GetPickupCount(), 0);
    EXPECT_TRUE(Props->DamagePropsInRadius(ECubeSide::Top, FVector2D(300, 0), 10.f, 4.f));
    ASSERT_EQ(Pickups->GetPickupCount(), 1) << "the sweet drops at once";
    EXPECT_EQ(Pickups->pickupKinds[0], UPickupSubsystem::KindSweet);
    EXPECT_EQ(Pickups->pickupValues[0], 7);
    EXPECT_EQ(Pickups->pickupPositions[0], FVector2D(300, 0));

    // Broken, it still blocks until the tick, takes no more damage and is not pointed at.
    FVector2D Nearest;
    EXPECT_FALSE(Props->DamagePropsInRadius(ECubeSide::Top, FVector2D(300, 0), 10.f, 4.f));
    EXPECT_FALSE(Props->FindNearestProp(ECubeSide::Top, FVector2D(300, 0), 100.f, Nearest));
    EXPECT_TRUE(Props->IsBlocked(ECubeSide::Top, FFacePoint(ECubeSide::Top, FVector2D(300, 0)), 10.f));
    EXPECT_EQ(Pickups->GetPickupCount(), 1);
    EXPECT_EQ(Props->GetPropCount(), 2);
    TickProps();
    ASSERT_EQ(Props->GetPropCount(), 1);
    // The wall was spawned second and now has index 0. A prop index therefore holds only until a
    // tick removes something.
    EXPECT_EQ(Props->kindIndices[0], Wall);
    EXPECT_FALSE(Props->IsBlocked(ECubeSide::Top, FFacePoint(ECubeSide::Top, FVector2D(300, 0)), 10.f));
}

TEST_F(PropSubsystem, HitsDamageAndBreakPropsExactlyAsTheWholeGridWalk)
{
    // Breakable props of several sizes among others, hit again and again without a tick, so
    // broken ones stay listed; the plain walk over a grid of every prop on the face is the
    // reference for the healths, the hits and the order the sweets drop in.
    const int32 Kinds[] = {AddKind(30.f, true, true, 3.f, 1), AddKind(90.f, false, true, 3.f, 2), AddKind(50.f, true),
                           AddKind(40.f, false)};
    FRandomStream Stream(31);
    SpawnField(Stream, Kinds, 500, 3000.f, 5);
    ASSERT_FALSE(HasFatalFailure());
    // Uses the service's own cell size and list of props, so that both visit props in the same
    // order. It is built once, which is enough because no tick changes the props during the shots.
    FFaceSpatialGrid Whole;
    Whole.Init(Props->cubeWorld->GetHalfSize(), UPropSubsystem::GridCellSize);
    Whole.Build(Props->faceProps[int32(ECubeSide::Top)], Props->positions);
    // A copy taken before the first shot. It is lowered alongside the service's healths and never
    // refreshed from them, so a single wrong hit stays visible to the end.
    TArray<float> Healths = Props->healths;
    std::vector<FVector2D> Drops;
    int32 Hits = 0;
    for (int32 Shot = 0; Shot < 300; ++Shot)
    {
        const FVector2D At = Props->positions[Stream.RandRange(0, Props->GetPropCount() - 1)] +
                             FVector2D(Stream.FRandRange(-120.f, 120.f), Stream.FRandRange(-120.f, 120.f));
        const float Radius = Stream.FRandRange(0.f, 200.f);
        const float Damage = Stream.FRandRange(0.5f, 2.f);
        bool bExpected = false;
        Whole.ForEachInRadius(At, Radius + Props->maxRadius,
                              [&](int32 Prop)
                              {
                                  const FPropKind& Kind = Props->kinds[Props->kindIndices[Prop]];
                                  const float Reach = Props->radii[Prop] + Radius;
                                  const FVector2D& Centre = Props->positions[Prop];
                                  const FVector2f ToProp(float(Centre.X - At.X), float(Centre.Y - At.Y));
                                  // The health test keeps a broken prop from being hit again, so
                                  // it enters Drops at most once. The distance test uses > because
                                  // touching counts as a hit.
                                  if (!Kind.bBreakable || Healths[Prop] <= 0.f || ToProp.SizeSquared() > Reach * Reach)
                                  {
                                      return;
                                  }
                                  bExpected = true;
                                  Healths[Prop] -= Damage;
                                  if (Healths[Prop] <= 0.f)
                                  {
                                      Drops.push_back(Centre);
                                  }
                              });
        EXPECT_EQ(Props->DamagePropsInRadius(ECubeSide::Top, At, Radius, Damage), bExpected) << Shot;
        Hits += bExpected ? 1 : 0;
    }
    for (int32 Prop = 0; Prop < Props->GetPropCount(); ++Prop)
    {
        EXPECT_EQ(Props->healths[Prop], Healths[Prop]) << Prop;
    }
    // Both breakable kinds carry a reward, so each break must give exactly one pickup. The counts
    // are settled first because the loop below indexes both lists.
    ASSERT_EQ(Pickups->GetPickupCount(), int32(Drops.size()));
    for (int32 Drop = 0; Drop < int32(Drops.size()); ++Drop)
    {
        EXPECT_EQ(Pickups->pickupPositions[Drop], Drops[Drop]) << Drop;
    }
    EXPECT_GT(Hits, 100) << "most shots hit, so the comparison means something";
    EXPECT_GT(Drops.size(), 20u);
}

// This prop does not block and can still be damaged, so hits do not depend on the blocker grids.
// The damage of 5 exceeds its health of 1, and it is removed at the next tick as usual.
TEST_F(PropSubsystem, APropWithoutRewardBreaksWithoutASweet)
{
    ASSERT_TRUE(SpawnAt(AddKind(40.f, false, true, 1.f, 0), 0, 0));
    TickProps();
    EXPECT_TRUE(Props->DamagePropsInRadius(ECubeSide::Top, FVector2D(0, 0), 10.f, 5.f));
    EXPECT_EQ(Pickups->GetPickupCount(), 0);
    TickProps();
    EXPECT_EQ(Props->GetPropCount(), 0);
}

// The rock at 10 and the crate at 50 on the north face are both nearer, but one is not breakable
// and the other is on another face. No tick comes before the search, so it sees fresh props.
TEST_F(PropSubsystem, FindNearestPropPointsAtTheClosestLiveBreakableStrictlyInRange)
{
    const int32 Crate = AddKind(40.f, false, true, 5.f);
    const int32 Rock = AddKind(40.f, true);
    ASSERT_TRUE(SpawnAt(Rock, 10, 0));
    ASSERT_TRUE(SpawnAt(Crate, 0, 200));
    ASSERT_TRUE(SpawnAt(Crate, 200, 0));
    ASSERT_TRUE(SpawnAt(Crate, 0, 50, ECubeSide::North));
    struct FCase
    {
        const char* Name;
        float Radius;
        bool bFound;
        FVector2D Expected;
    };
    // (0, 200) and (200, 0) tie at 200: the first spawned wins.
    const FCase Cases[] = {
        {"exactly at range is out", 200.f, false, {}},
        {"just beyond: the first of the tie", 200.01f, true, {0, 200}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FVector2D Found(-1, -1);
        EXPECT_EQ(Props->FindNearestProp(ECubeSide::Top, FVector2D(0, 0), Case.Radius, Found), Case.bFound);
        // The output is compared only on success; after a failed search this test makes no demand
        // on it.
        if (Case.bFound)
        {
            EXPECT_EQ(Found, Case.Expected);
        }
    }
}

// Each pair of visual and face has a component of its own, so the tree does not add to the rocks'
// count. For the bottom face the component is not even created.
TEST_F(PropSubsystem, InstancesAreDrawnPerVisualAndFaceWithTheHiddenFaceSkipped)
{
    const int32 Rock = AddKind(40.f, true);
    const int32 Tree = AddKind(60.f, true);
    ASSERT_TRUE(SpawnAt(Rock, 100, 200, ECubeSide::Top, 1.5f, 30.f));
    ASSERT_TRUE(SpawnAt(Rock, -100, 0));
    ASSERT_TRUE(SpawnAt(Tree, 0, 0));
    ASSERT_TRUE(SpawnAt(Rock, 0, 0, ECubeSide::North));
    ASSERT_TRUE(SpawnAt(Rock, 0, 0, ECubeSide::Bottom));
    TickProps();

    const int32 RockVisual = Props->kinds[Rock].visual;
    UInstancedStaticMeshComponent* TopRocks = Props->renderer.GetComponent(RockVisual, ECubeSide::Top);
    ASSERT_NE(TopRocks, nullptr);
    ASSERT_EQ(TopRocks->GetInstanceCount(), 2);
    FTransform First;
    // The last argument asks for the transform in the component's own space. The height is
    // therefore 0 whatever the size of the cube, and instance 0 is the rock spawned first.
    ASSERT_TRUE(TopRocks->GetInstanceTransform(0, First, false));
    EXPECT_TRUE(First.GetLocation().Equals(FVector(100, 200, 0), 1e-3));
    EXPECT_TRUE(First.GetScale3D().Equals(FVector(1.5), 1e-5));
    EXPECT_NEAR(First.Rotator().Yaw, 30.0, 1e-3);
    EXPECT_EQ(Props->renderer.GetComponent(Props->kinds[Tree].visual, ECubeSide::Top)->GetInstanceCount(), 1);
    UInstancedStaticMeshComponent* NorthRocks = Props->renderer.GetComponent(RockVisual, ECubeSide::North);
    ASSERT_NE(NorthRocks, nullptr);
    EXPECT_EQ(NorthRocks->GetInstanceCount(), 1);
    EXPECT_TRUE(NorthRocks->IsVisible());
    EXPECT_EQ(Props->renderer.GetComponent(RockVisual, ECubeSide::Bottom), nullptr) << "the hidden face is left alone";

    // A clean tick rebuilds nothing.
    TopRocks->ZE_ResetFrameStats();
    TickProps();
    EXPECT_EQ(TopRocks->ZE_GetFrameStats().BatchUpdates, 0);
}

TEST_F(PropSubsystem, FlatteningPropsStandLowOnlyOnThePlayersFace)
{
    const int32 Grass = AddKind(40.f, true, false, 1.f, 0, true);
    ASSERT_TRUE(SpawnAt(Grass, 0, 0));
    ASSERT_TRUE(SpawnAt(Grass, 0, 0, ECubeSide::North));
    TickProps();
    TickProps();
    const int32 Visual = Props->kinds[Grass].visual;
    // The height is set on the component and not on the single instances, so all props of this
    // visual on the face go flat together.
    EXPECT_NEAR(Props->renderer.GetComponent(Visual, ECubeSide::Top)->GetRelativeScale3D().Z, 0.08, 1e-5);
    EXPECT_NEAR(Props->renderer.GetComponent(Visual, ECubeSide::North)->GetRelativeScale3D().Z, 1.0, 1e-5);
    EXPECT_FALSE(Props->IsBlocked(ECubeSide::Top, FFacePoint(ECubeSide::Top, FVector2D(0, 0)), 10.f));
}

// Small overlaps are tolerated and larger ones are corrected in full, along the line between the
// centres. The rock sits on the X axis, so Y and Z must not change.
TEST_F(PropSubsystem, ThePlayerIsPushedOutOfABlockingPropOnlyBeyondATenthOfAUnit)
{
    AddHero(0, 0);
    const float HeroRadius = Enemies->GetPlayerRadius();
    const int32 Rock = AddKind(50.f, true);
    struct FCase
    {
        const char* Name;
        double Overlap;
        double ExpectedMove;
    };
    const FCase Cases[] = {
        {"0.05 into the rock: left alone", 0.05, 0.0},
        {"5 into the rock: pushed back 5", 5.0, -5.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case starts from the middle of the top face, since a push moves the hero for good.
        Hero->SetActorLocation(FVector(0, 0, Cube->GetHalfSize() + 90.0));
        Tick();
        ClearProps();
        // Contact lies at HeroRadius + 50, so subtracting Overlap sets the depth exactly, whatever
        // radius the hero has.
        ASSERT_TRUE(SpawnAt(Rock, HeroRadius + 50.0 - Case.Overlap, 0));
        TickProps();
        // Read after the first tick, which only brings the rock into the grid; the push is
        // expected from the second.
        const FVector Before = Hero->GetActorLocation();
        TickProps();
        const FVector Moved = Hero->GetActorLocation() - Before;
        EXPECT_NEAR(Moved.X, Case.ExpectedMove, 1e-3);
        EXPECT_NEAR(Moved.Y, 0.0, 1e-6);
        EXPECT_NEAR(Moved.Z, 0.0, 1e-6);
    }
}
