/*
 * Exercises the barrier that the feedback subsystem draws along locked cube edges: a pulsing glow
 * strip, a wall of tiles and a warning triangle of pixels, all instances of one mesh with a colour
 * in four custom floats. The first fixture stands a possessed character on the cube, locks a face,
 * calls the bump handler or UpdateBarrier directly, and reads the instances back. Time moves there
 * by hand-fed frames, except where a test steps the engine to cover the tick. The last test starts
 * the real world hook and lets a walking hero raise the bump through the cube's delegate.
 */
#include "Zimble/Feedback/FeedbackTestFixture.h"
#include "Zimble/Player/PlayerTestFixture.h"

#include "Feedback/FeedbackConfig.h"
#include "GameFramework/Character.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/PlayerController.h"
#include "UObject/UObjectGlobals.h"

namespace
{
constexpr const TCHAR* WallWarningTone = TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_World_WallWarning.S_World_WallWarning");
constexpr float Frame = 1.f / 60.f;

enum class EBarrierPart : uint8
{
    Glow,
    Tile,
    Pixel,
};

// The parts tell apart by their thin axis: 34 wide, 2 or 3 deep.
EBarrierPart PartOf(const FTransform& Instance)
{
    // Scale is per 100 units of mesh, so a strip has 0.34, a pixel 0.03 and a tile 0.02. The cuts
    // at 0.1 and 0.025 lie between those values, so rounding cannot move an instance into another
    // class.
    const double Thin = Instance.GetScale3D().Y;
    return Thin > 0.1 ? EBarrierPart::Glow : Thin < 0.025 ? EBarrierPart::Tile : EBarrierPart::Pixel;
}

// Counts over the whole start history of the main audio device, which is not cleared here. A test
// that may follow earlier warnings has to compare against a count taken beforehand.
int32 WallWarningStarts()
{
    int32 Count = 0;
    for (const ZE::FSoundStartRecord& Start : ZE::GetMainAudioDevice()->ZE_GetStartHistory())
    {
        Count += Start.SoundPath.Equals(WallWarningTone) ? 1 : 0;
    }
    return Count;
}
} // namespace

// The standing cube of half size 4000 at the origin, the barrier mesh recorded, the shipped sound
// library, and a character possessed by player 0 on the top face.
class LockedEdgeBarrier : public FeedbackSubsystem
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the lines below already use its Feedback and World.
        FeedbackSubsystem::SetUp();
        Cube = AddCube();
        Feedback->soundLibrary = LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
        ASSERT_NE(Feedback->soundLibrary, nullptr);
        Mesh = NewObject<UInstancedStaticMeshComponent>(Feedback);
        // Four floats per instance hold red, green, blue and alpha. ColourOf steps through the
        // data by the same four, so both must change together.
        Mesh->SetNumCustomDataFloats(4);
        Feedback->barrierMesh = Mesh;
        Player = World->SpawnActor<ACharacter>(FVector(0.0, 0.0, Top() + 96.0), FRotator::ZeroRotator);
        ASSERT_NE(Player, nullptr);
        // The barrier measures from the pawn of player 0, so spawning the character is not enough.
        // Without possession nothing is drawn.
        UGameplayStatics::GetPlayerController(World, 0)->Possess(Player);
    }

    double Top() const { return Cube->GetCubeCenter().Z + Cube->GetHalfSize(); }

    void PlaceAt(double X, double Y) { Player->SetActorLocation(FVector(X, Y, Top() + 96.0)); }

    // Takes a world direction and locks whichever face lies that way now. The lock belongs to the
    // face, so it travels with the cube when it rolls.
    void Lock(const FVector2D& Direction) { Cube->SetFaceLocked(Cube->GetFaceInWorldDirection(Direction), true); }

    // Updates for Seconds of undilated time in frames.
    void Run(float Seconds)
    {
        // The small slack stops float error in the sum from adding a frame: 0.5 s gives 30
        // updates, not 31.
        for (float Elapsed = 0.f; Elapsed < Seconds - 1e-4f; Elapsed += Frame)
        {
            Feedback->UpdateBarrier(Frame);
        }
    }

    // Recounts from the instances of the last update, so it is valid only after UpdateBarrier or
    // an engine step has redrawn the mesh.
    int32 Count(EBarrierPart Part) const
    {
        int32 Result = 0;
        for (const FInstancedStaticMeshInstanceData& Instance : Mesh->PerInstanceSMData)
        {
            Result += PartOf(Instance.Transform) == Part ? 1 : 0;
        }
        return Result;
    }

    FLinearColor ColourOf(int32 Instance) const
    {
        // The instance index must be below the instance count; the pointer is then read four
        // floats onward.
        const float* Floats = &Mesh->PerInstanceSMCustomData[Instance * 4];
        return FLinearColor(Floats[0], Floats[1], Floats[2], Floats[3]);
    }

    ACubeWorld* Cube = nullptr;
    UInstancedStaticMeshComponent* Mesh = nullptr;
    ACharacter* Player = nullptr;
};

TEST_F(LockedEdgeBarrier, EachLockedEdgeLaysItsGlowStripAlongItself)
{
    const struct
    {
        FVector2D direction;
        // The slot of that edge in barrierVisibility: +X, -X, +Y, -Y.
        int32 index;
    } Cases[] = {{FVector2D(1, 0), 0}, {FVector2D(-1, 0), 1}, {FVector2D(0, 1), 2}, {FVector2D(0, -1), 3}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.index);
        for (uint8 Face = 0; Face < NumCubeSides; ++Face)
        {
            // Opens all faces again, or the edge locked by the previous case would add a second
            // strip and break the count of one.
            Cube->SetFaceLocked(ECubeSide(Face), false);
        }
        Lock(Case.direction);
        // From the centre every edge is 4000 away: the wall stays out, the strip is always there.
        Run(2.f);
        EXPECT_EQ(Feedback->barrierVisibility[Case.index], 0.f);
        ASSERT_EQ(Mesh->GetInstanceCount(), 1);
        const FTransform& Strip = Mesh->PerInstanceSMData[0].Transform;
        const FVector D(Case.direction.X, Case.direction.Y, 0.0);
        // The strip's centre lies 29 inside the edge, 4000 - 29 = 3971, and 4 above the top face.
        // With a width of 34 it covers 3954 to 3988, so it stays on the cube.
        EXPECT_NEAR((Strip.GetLocation() - (D * 3971.0 + FVector(0, 0, Top() + 4.0))).Size(), 0.0, 1e-6);
        // A length of 80 is 8000 units, the whole edge from -4000 to 4000.
        EXPECT_NEAR((Strip.GetScale3D() - FVector(80.0, 0.34, 0.06)).Size(), 0.0, 1e-6);
        // The direction turned a quarter: for +X this is +Y, for +Y it is -X. The strip's long
        // axis must follow it.
        const FVector Along(-D.Y, D.X, 0.0);
        EXPECT_NEAR((Strip.GetRotation().RotateVector(FVector::ForwardVector) - Along).Size(), 0.0, 1e-6);
        const FLinearColor Glow = ColourOf(0);
        // Alpha is replaced by 1 on both sides because it pulses and is checked apart. It swings
        // between 0.62 - 0.22 = 0.4 and 0.62 + 0.22 = 0.84 on the barrier's own clock.
        EXPECT_EQ(FLinearColor(Glow.R, Glow.G, Glow.B, 1.f), FLinearColor(1.f, 0.12f, 0.16f, 1.f));
        EXPECT_NEAR(Glow.A, FMath::Sin(4.f * Feedback->barrierClock) * 0.22f + 0.62f, 1e-5);
    }
}

TEST_F(LockedEdgeBarrier, WalkingNearALockedEdgeRaisesItsWallWithinAboutASecond)
{
    Lock(FVector2D(1, 0));
    PlaceAt(2900.0, 0.0);
    // Three seconds let the eased visibility settle, so the value read is its target for this
    // distance and not a point on the way.
    Run(3.f);
    EXPECT_NEAR(Feedback->barrierVisibility[0], 0.5f, 1e-4) << "1100 from the edge: half way in";
    PlaceAt(3500.0, 0.0);
    Run(0.5f);
    // Half a second after the move to 500 from the edge the wall is still rising; another half
    // second completes it. The pair of checks bounds the easing speed from both sides.
    EXPECT_LT(Feedback->barrierVisibility[0], 0.99f);
    Run(0.5f);
    EXPECT_GT(Feedback->barrierVisibility[0], 0.99f);
    EXPECT_GT(Count(EBarrierPart::Tile), 0);
    EXPECT_EQ(Count(EBarrierPart::Pixel), 101);
    // At rest the tiles are cyan-blue, the triangle at full strength.
    for (int32 Instance = 0; Instance < Mesh->GetInstanceCount(); ++Instance)
    {
        const FLinearColor Colour = ColourOf(Instance);
        if (PartOf(Mesh->PerInstanceSMData[Instance].Transform) == EBarrierPart::Tile)
        {
            EXPECT_NEAR(Colour.R, 0.3f, 1e-6);
            EXPECT_NEAR(Colour.G, 0.78f, 1e-6);
            EXPECT_NEAR(Colour.B, 1.f, 1e-6);
            // Tile alpha varies over the wall, so only its range is checked. The pixels do not
            // share that fade and must be exactly 1.
            EXPECT_GE(Colour.A, 0.015f);
            EXPECT_LE(Colour.A, 1.f);
        }
        else if (PartOf(Mesh->PerInstanceSMData[Instance].Transform) == EBarrierPart::Pixel)
        {
            EXPECT_FLOAT_EQ(Colour.A, 1.f);
        }
    }
}

TEST_F(LockedEdgeBarrier, ABumpFlashesTheWholeBarrierRedAndFadesWithTheFlash)
{
    Lock(FVector2D(1, 0));
    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    // A step of zero redraws without aging the flash, which is why it can be compared with exactly
    // 1 and the colours with pure red. The player stands 4000 from the edge, where distance alone
    // would show no wall.
    Feedback->UpdateBarrier(0.f);
    EXPECT_FLOAT_EQ(Feedback->barrierFlash, 1.f);
    ASSERT_GT(Count(EBarrierPart::Tile), 0) << "the wall at full strength far from the edge";

    // The triangle: thirteen rows, 101 pixels, 37 of outline, 7 of mark, 57 of fill.
    TMap<int64, int32> Rows;
    int32 Outline = 0, Mark = 0, Fill = 0;
    for (int32 Instance = 0; Instance < Mesh->GetInstanceCount(); ++Instance)
    {
        const FTransform& Transform = Mesh->PerInstanceSMData[Instance].Transform;
        const FLinearColor Colour = ColourOf(Instance);
        if (PartOf(Transform) == EBarrierPart::Tile)
        {
            EXPECT_NEAR(Colour.R, 1.f, 1e-6);
            EXPECT_NEAR(Colour.G, 0.12f, 1e-6);
            EXPECT_NEAR(Colour.B, 0.16f, 1e-6);
            continue;
        }
        if (PartOf(Transform) != EBarrierPart::Pixel)
        {
            continue;
        }
        // Keys each row by its height in hundredths of a unit. Pixels of one row may differ by
        // float error, and rounding puts them under the same key.
        Rows.FindOrAdd(FMath::RoundToInt64(Transform.GetLocation().Z * 100.0))++;
        // The three colours differ clearly, so each pixel adds to at most one counter. 37 + 7 + 57
        // = 101 then shows that none has a fourth colour.
        const FLinearColor Opaque(Colour.R, Colour.G, Colour.B, 1.f);
        Outline += Opaque == FLinearColor(1.f, 0.08f, 0.1f, 1.f) ? 1 : 0;
        Mark += Opaque == FLinearColor(0.28f, 0.f, 0.02f, 1.f) ? 1 : 0;
        Fill += Opaque == FLinearColor(1.f, 0.78f, 0.12f, 1.f) ? 1 : 0;
        EXPECT_FLOAT_EQ(Colour.A, 1.f);
        // Centred on the player's place along the edge, 6 in front of the wall.
        EXPECT_NEAR(Transform.GetLocation().X, 3982.0, 1e-6);
    }
    EXPECT_EQ(Outline, 37);
    EXPECT_EQ(Mark, 7);
    EXPECT_EQ(Fill, 57);
    TArray<int32> Widths;
    TArray<int64> Heights;
    Rows.GetKeys(Heights);
    // Map keys come in no useful order. Sorted by height they run from the base of the triangle,
    // 15 pixels wide, up to its tip of 1.
    Heights.Sort();
    for (int64 Height : Heights)
    {
        Widths.Add(Rows[Height]);
    }
    EXPECT_EQ(Widths, (TArray<int32>{15, 13, 13, 11, 11, 9, 7, 7, 5, 5, 3, 1, 1}));

    // 1 / 1.4 s later the flash is spent and only the strip is left.
    Run(0.7f);
    EXPECT_GT(Count(EBarrierPart::Pixel), 0);
    Run(0.05f);
    EXPECT_EQ(Feedback->barrierFlash, 0.f);
    EXPECT_EQ(Mesh->GetInstanceCount(), 1);
}

TEST_F(LockedEdgeBarrier, BeyondTheEdgesEndTheWallIsEmptyAndTheTriangleStaysInside)
{
    Lock(FVector2D(1, 0));
    // Along +X's edge the coordinate runs along +Y.
    PlaceAt(3600.0, 6000.0);
    // The bump supplies full strength, so the missing tiles come from the player's place along the
    // edge and not from a faint wall.
    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    Feedback->UpdateBarrier(Frame);
    EXPECT_EQ(Count(EBarrierPart::Tile), 0);
    ASSERT_EQ(Count(EBarrierPart::Pixel), 101);
    // The tip, the highest pixel, marks the triangle's centre along the edge.
    double Highest = -1e9;
    double Centre = 0.0;
    for (const FInstancedStaticMeshInstanceData& Instance : Mesh->PerInstanceSMData)
    {
        if (PartOf(Instance.Transform) == EBarrierPart::Pixel && Instance.Transform.GetLocation().Z > Highest)
        {
            Highest = Instance.Transform.GetLocation().Z;
            Centre = Instance.Transform.GetLocation().Y;
        }
    }
    // The player is at 6000 but the edge ends at 4000: the centre is held 300 inside that end.
    EXPECT_NEAR(Centre, 3700.0, 1e-6);
}

TEST_F(LockedEdgeBarrier, NothingIsDrawnTowardAnOpenFaceWithoutAPawnOrDuringARoll)
{
    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    Feedback->UpdateBarrier(Frame);
    EXPECT_EQ(Mesh->GetInstanceCount(), 0) << "every edge open, even at a bump";
    EXPECT_EQ(Feedback->barrierVisibility[0], 0.f);

    // Through the tick on the engine's step: the roll hides it, the landing brings it back.
    Lock(FVector2D(1, 0));
    Engine().StepFrame();
    // More than the strip, although the pawn stands at the centre: the flash of the bump above has
    // not yet run out and still raises the wall.
    EXPECT_GT(Mesh->GetInstanceCount(), 1);
    const float Clock = Feedback->barrierClock;
    Engine().StepFrame();
    EXPECT_NEAR(Feedback->barrierClock - Clock, Engine().GetStep(), 1e-6);
    // Rolling toward +Y turns the cube about the X axis, so the face on +X stays on +X and its
    // lock still applies after landing.
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(0, 1)));
    Engine().StepFrame();
    ASSERT_TRUE(Cube->IsRotating());
    EXPECT_EQ(Mesh->GetInstanceCount(), 0);
    ASSERT_TRUE(Engine().StepUntil([this] { return !Cube->IsRotating(); }, 200));
    Engine().StepFrame();
    // At least one, since the flash may be spent by the time the roll ends and then the strip
    // alone remains.
    EXPECT_GE(Mesh->GetInstanceCount(), 1) << "the locked face still lies across +X";

    UGameplayStatics::GetPlayerController(World, 0)->UnPossess();
    Engine().StepFrame();
    EXPECT_EQ(Mesh->GetInstanceCount(), 0);
}

TEST_F(LockedEdgeBarrier, ABumpWarnsAtThePawnWithItsCaptionAndShakes)
{
    const FSoundEntry* Entry = Feedback->soundLibrary->sounds.Find(ZimbleCues::WorldWallWarning);
    ASSERT_NE(Entry, nullptr);
    EXPECT_FLOAT_EQ(Entry->minInterval, 1.f) << "the bump comes every tick of pressing";
    PlaceAt(3900.0, 120.0);
    Feedback->trauma = 0.f;
    Feedback->AddTrauma(0.12f);
    // Measures what one bump adds by calling AddTrauma itself. The checks below then hold whatever
    // AddTrauma makes of the amount, provided trauma starts from 0 again.
    const float OneBump = Feedback->trauma;
    Feedback->trauma = 0.f;

    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    EXPECT_FLOAT_EQ(Feedback->trauma, OneBump);
    ASSERT_EQ(WallWarningStarts(), 1);
    const ZE::FSoundStartRecord& Start = Device().ZE_GetStartHistory().Last();
    EXPECT_TRUE(Start.b3D);
    EXPECT_EQ(Start.Location, Player->GetActorLocation());
    ASSERT_EQ(Feedback->GetCaptions().Num(), 1);
    EXPECT_EQ(Feedback->GetCaptions()[0].text.ToString(), FString(TEXT("Mur")));
    EXPECT_EQ(Feedback->GetCaptions()[0].location, Player->GetActorLocation());

    // Pressing on: every tick flashes and shakes more, the sound waits for its interval.
    AdvanceRealTime(0.5);
    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    EXPECT_FLOAT_EQ(Feedback->trauma, FMath::Min(2.f * OneBump, 1.f));
    EXPECT_EQ(WallWarningStarts(), 1);
    AdvanceRealTime(0.6);
    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    EXPECT_EQ(WallWarningStarts(), 2);

    // Without a pawn: the flash and the shake, no sound.
    UGameplayStatics::GetPlayerController(World, 0)->UnPossess();
    // Two seconds put the interval behind, so the silence that follows can only come from the
    // missing pawn.
    AdvanceRealTime(2.0);
    Feedback->barrierFlash = 0.f;
    Feedback->trauma = 0.f;
    Feedback->HandleLockedFaceBumped(ECubeSide::East);
    EXPECT_FLOAT_EQ(Feedback->barrierFlash, 1.f);
    EXPECT_FLOAT_EQ(Feedback->trauma, OneBump);
    EXPECT_EQ(WallWarningStarts(), 2);
}

// The run level's world start binds the bump; the hero's traversal raises it.
class LockedEdgeTraversal : public FPlayerTest
{
};

TEST_F(LockedEdgeTraversal, AHeroPressingOnALockedEdgeFlashesTheBarrier)
{
    UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    ASSERT_NE(Feedback, nullptr);
    // The config and the library must be in place before the world start is run by hand below.
    Feedback->config = LoadObject<UFeedbackConfig>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_FeedbackConfig.DA_FeedbackConfig"));
    Feedback->soundLibrary = LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
    Feedback->OnWorldBeginPlay(*GetWorld());
    ASSERT_EQ(Feedback->cubeWorld, Cube);
    ASSERT_NE(Feedback->barrierMesh, nullptr);
    EXPECT_TRUE(Cube->OnLockedFaceBumped.IsBoundToObject(Feedback));

    // 200 units from the edge: near enough to arrive within the 120 frames allowed to the walk.
    ASSERT_NE(SpawnPlayer(3800, 0), nullptr);
    UGameplayStatics::GetPlayerController(GetWorld(), 0)->Possess(Player);
    Cube->SetFaceLocked(Cube->GetFaceInWorldDirection(FVector2D(1, 0)), true);
    // Taken before walking, so that only warnings from this approach are counted.
    const int32 StartsBefore = WallWarningStarts();
    ASSERT_TRUE(WalkUntil(
        FVector(1, 0, 0), [&] { return Feedback->barrierFlash > 0.f; }, 120));
    for (int32 Pressing = 0; Pressing < 30; ++Pressing)
    {
        // Movement input is consumed by the tick, so it has to be given again before each step or
        // the hero stops pressing.
        Player->AddMovementInput(FVector(1, 0, 0), 1.f);
        Engine().StepFrame();
        // Raised again every tick, then decayed by one frame.
        EXPECT_NEAR(Feedback->barrierFlash, 1.f - 1.4f * Engine().GetStep(), 1e-4);
    }
    EXPECT_GT(Feedback->trauma, 0.f);
    EXPECT_EQ(WallWarningStarts() - StartsBefore, 1) << "half a second of pressing, one warning";
    int32 RedTiles = 0;
    for (int32 Instance = 0; Instance < Feedback->barrierMesh->GetInstanceCount(); ++Instance)
    {
        const float* Floats = &Feedback->barrierMesh->PerInstanceSMCustomData[Instance * 4];
        // A tile at rest has red 0.3 and a flashing one close to 1, so 0.9 tells them apart even
        // after the one frame of decay.
        RedTiles += PartOf(Feedback->barrierMesh->PerInstanceSMData[Instance].Transform) == EBarrierPart::Tile && Floats[0] > 0.9f ? 1 : 0;
    }
    EXPECT_GT(RedTiles, 0);
}
