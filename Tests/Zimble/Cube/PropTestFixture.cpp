/*
 * Prepares a world for prop tests and offers short ways to add kinds, place props and empty the
 * cube. AddKind returns the index that SpawnAt takes, while SpawnField and ClearProps both end in
 * a tick, so the props are brought up to date before a test reads them.
 */
#include "PropTestFixture.h"

#include "GameFramework/World.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

void FPropTest::SetUp()
{
    FEnemyTest::SetUp();
    Props = GetWorld()->GetSubsystem<UPropSubsystem>();
    Pickups = GetWorld()->GetSubsystem<UPickupSubsystem>();
    ASSERT_NE(Props, nullptr);
    ASSERT_NE(Pickups, nullptr);
    ASSERT_TRUE(Props->EnsureReferences());
}

int32 FPropTest::AddKind(float Radius, bool bBlocking, bool bBreakable, float Health, int32 Reward, bool bFlatten)
{
    // The reference points into the array, so it holds only until the next kind is added.
    FPropKind& Kind = Props->kinds.AddDefaulted_GetRef();
    Kind.visual = Props->renderer.RegisterVisual(NewObject<UStaticMesh>(Props), nullptr, false, 0, 0);
    Kind.radius = Radius;
    Kind.bBlocking = bBlocking;
    Kind.bBreakable = bBreakable;
    Kind.health = Health;
    Kind.experienceReward = Reward;
    Kind.bFlattenOnActiveFace = bFlatten;
    return Props->kinds.Num() - 1;
}

bool FPropTest::SpawnAt(int32 Kind, double X, double Y, ECubeSide Face, float Scale, float Yaw)
{
    return Props->SpawnProp(Kind, FFacePoint(Face, FVector2D(X, Y)), Scale, Yaw);
}

void FPropTest::SpawnField(FRandomStream& Stream, const int32 (&Kinds)[4], int32 Count, float Extent, int32 NorthEvery)
{
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Index 0 is on the north face: with NorthEvery 3, props 0, 3 and 6 go there. NorthEvery
        // must not be 0.
        const ECubeSide Face = Index % NorthEvery == 0 ? ECubeSide::North : ECubeSide::Top;
        ASSERT_TRUE(SpawnAt(Kinds[Index % 4], Stream.FRandRange(-Extent, Extent), Stream.FRandRange(-Extent, Extent), Face,
                            Stream.FRandRange(0.5f, 1.5f)));
    }
    TickProps();
}

void FPropTest::ClearProps()
{
    while (Props->GetPropCount() > 0)
    {
        Props->RemoveProp(0);
    }
    // Set by hand so that the tick rebuilds the grids even when there was no prop to remove.
    Props->bGridsDirty = true;
    TickProps();
}
