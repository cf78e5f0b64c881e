/*
 * Checks the records the engine keeps of console variable sets, scene captures and screenshot
 * requests, which let tests see rendering work without looking at pixels. Each test acts through
 * the public interface, steps frames where the work belongs to the frame loop, and then reads the
 * matching test hook. Scene capture tests share a rig built in SetUp, with automatic capturing
 * switched off so that each test enables what it needs. Screenshot tests may install a writer
 * callback, which is cleared on teardown.
 */
#include "RenderTestTypes.h"

#include "GameFramework/EngineLoop.h"
#include "GameFramework/SceneCaptureComponent2D.h"
#include "GameFramework/StaticMeshComponent.h"
#include "Render/ConsoleManager.h"
#include "Render/KismetRenderingLibrary.h"
#include "Render/Screenshot.h"
#include "Save/GameUserSettings.h"

#include <gtest/gtest.h>

namespace
{
class ConsoleVariables : public ZE::FEngineTest
{
};

TEST_F(ConsoleVariables, TheLayersVariablesStartAtTheirDefaults)
{
    struct FCase
    {
        const TCHAR* Name;
        float Expected;
    };
    const FCase Cases[] = {
        {TEXT("r.MotionBlurQuality"), 4.f},
        {TEXT("r.ScreenPercentage"), 100.f},
        {TEXT("t.MaxFPS"), 0.f},
        {TEXT("r.VSync"), 0.f},
        {TEXT("sg.ShadowQuality"), 3.f},
        {TEXT("sg.ViewDistanceQuality"), 3.f},
        {TEXT("r.motionblurquality"), 4.f}, // names ignore case
    };
    for (const FCase& Case : Cases)
    {
        // Lookup goes by name each time, and the last case differs from the first only in letter
        // case, so both must reach a variable with the value 4.
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
        ASSERT_NE(Variable, nullptr) << FString(Case.Name);
        EXPECT_FLOAT_EQ(Variable->GetFloat(), Case.Expected) << FString(Case.Name);
    }
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.NoSuchThing")), nullptr);
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("")), nullptr);
}

TEST_F(ConsoleVariables, EverySetIsRecordedAndReadBackByType)
{
    IConsoleVariable* MotionBlur = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"));
    // A set without a second argument is recorded as ECVF_SetByCode, which is checked on the first
    // record below.
    MotionBlur->Set(TEXT("0"));
    EXPECT_EQ(MotionBlur->GetInt(), 0);
    MotionBlur->Set(4, ECVF_SetByGameSetting);
    EXPECT_EQ(MotionBlur->GetInt(), 4);
    IConsoleVariable* Percentage = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenPercentage"));
    Percentage->Set(TEXT("87.5"));
    EXPECT_FLOAT_EQ(Percentage->GetFloat(), 87.5f);
    // Reading a fractional value as an integer drops the fraction, so 87.5 gives 87 and is not
    // rounded up to 88.
    EXPECT_EQ(Percentage->GetInt(), 87);

    const TArray<ZE::FConsoleVariableSet>& Sets = ZE::FConsoleTestHooks::GetSets();
    // The record holds exactly the three sets made above, in call order and across both variables.
    // Values are kept as text even when set from a number, so the integer 4 is read back as "4".
    ASSERT_EQ(Sets.Num(), 3);
    EXPECT_EQ(Sets[0].Name, TEXT("r.MotionBlurQuality"));
    EXPECT_EQ(Sets[0].Value, TEXT("0"));
    EXPECT_EQ(Sets[0].SetBy, ECVF_SetByCode);
    EXPECT_EQ(Sets[1].Value, TEXT("4"));
    EXPECT_EQ(Sets[1].SetBy, ECVF_SetByGameSetting);
    EXPECT_EQ(Sets[2].Value, TEXT("87.5"));
    EXPECT_EQ(Sets[2].Frame, GFrameCounter);

    // The next engine start begins from the defaults with no record.
    Fixture.Reset();
    // The old fixture is reset first because MakeUnique would otherwise build the new one before
    // the assignment destroyed the old, and two engines would exist at once.
    Fixture = MakeUnique<ZE::FEngineFixture>();
    // The last set before the restart also left 4, so the empty record on the next line is what
    // shows that the sets were forgotten.
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"))->GetInt(), 4);
    EXPECT_TRUE(ZE::FConsoleTestHooks::GetSets().IsEmpty());
}

TEST_F(ConsoleVariables, ApplyingUserSettingsPushesThemIntoTheVariables)
{
    UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    ASSERT_NE(Settings, nullptr);
    Settings->SetVSyncEnabled(true);
    Settings->SetFrameRateLimit(60.f);
    Settings->SetOverallScalabilityLevel(1);
    // The setters above only change the settings object's values; the variables are checked after
    // this call, which pushes them across.
    Settings->ApplySettings(false);

    IConsoleManager& Console = IConsoleManager::Get();
    EXPECT_EQ(Console.FindConsoleVariable(TEXT("r.VSync"))->GetInt(), 1);
    EXPECT_FLOAT_EQ(Console.FindConsoleVariable(TEXT("t.MaxFPS"))->GetFloat(), 60.f);
    // One overall level of 1 must reach each scalability group checked here. Shadow quality drops
    // from its default of 3, while the screen percentage stays at 100.
    EXPECT_EQ(Console.FindConsoleVariable(TEXT("sg.ShadowQuality"))->GetInt(), 1);
    EXPECT_EQ(Console.FindConsoleVariable(TEXT("sg.EffectsQuality"))->GetInt(), 1);
    EXPECT_FLOAT_EQ(Console.FindConsoleVariable(TEXT("r.ScreenPercentage"))->GetFloat(), 100.f);
    // Applying settings writes several variables, so the record is searched by name and source
    // without relying on its position in the list.
    EXPECT_TRUE(ZE::FConsoleTestHooks::GetSets().ContainsByPredicate(
        [](const ZE::FConsoleVariableSet& Set) { return Set.Name == TEXT("r.VSync") && Set.SetBy == ECVF_SetByGameSetting; }));
}

class SceneCapture : public FRenderWorldTest
{
protected:
    // The base SetUp runs first because spawning actors and creating the target need the world.
    // Hero is visible in captures only, and both automatic triggers are turned off on Capture, so
    // it records nothing until a test asks for it.
    void SetUp() override
    {
        FRenderWorldTest::SetUp();
        Rig = SpawnActorAt(FVector(0.0, 0.0, -40000.0));
        Hero = AddComponent<UStaticMeshComponent>(Rig, TEXT("PreviewHero"));
        Hero->SetVisibleInSceneCaptureOnly(true);
        Capture = AddComponent<USceneCaptureComponent2D>(Rig, TEXT("PreviewCapture"));
        Capture->bCaptureEveryFrame = false;
        Capture->bCaptureOnMovement = false;
        // This move happens after the component was added, and it counts as movement in the first
        // stepped frame if a test turns bCaptureOnMovement on.
        Capture->SetRelativeLocation(FVector(400.0, 0.0, 100.0));
        Target = UKismetRenderingLibrary::CreateRenderTarget2D(World, 64, 64);
    }

    // Counts the records whose weak pointer still resolves to this component. Do not pass null: it
    // would match records whose component no longer exists.
    int32 CapturesOf(const USceneCaptureComponent2D* Component) const
    {
        int32 Count = 0;
        for (const ZE::FSceneCaptureRecord& Record : ZE::FSceneCaptureTestHooks::GetCaptures())
        {
            Count += Record.Component.Get() == Component ? 1 : 0;
        }
        return Count;
    }

    AActor* Rig = nullptr;
    UStaticMeshComponent* Hero = nullptr;
    USceneCaptureComponent2D* Capture = nullptr;
    UTextureRenderTarget2D* Target = nullptr;
};

TEST_F(SceneCapture, AnOnDemandCaptureRecordsWhatItSaw)
{
    Capture->PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList;
    Capture->ShowOnlyComponent(Hero);
    // Adding the same component twice must not show it twice; the record is expected to hold one
    // primitive.
    Capture->ShowOnlyComponent(Hero);
    Capture->FOVAngle = 28.f;
    Capture->TextureTarget = Target;
    Capture->ShowFlags.SetAtmosphere(false);
    // Flags can be set by name in any letter case, and the return value tells whether the name is
    // known. Lighting is left alone so that it can be checked as still on.
    EXPECT_TRUE(Capture->ShowFlags.ZE_SetFlag(TEXT("fog"), false));
    EXPECT_FALSE(Capture->ShowFlags.ZE_SetFlag(TEXT("NoSuchFlag"), false));

    Capture->CaptureScene();
    const TArray<ZE::FSceneCaptureRecord>& Captures = ZE::FSceneCaptureTestHooks::GetCaptures();
    ASSERT_EQ(Captures.Num(), 1);
    const ZE::FSceneCaptureRecord& Record = Captures[0];
    EXPECT_EQ(Record.Trigger, ZE::ESceneCaptureTrigger::OnDemand);
    EXPECT_EQ(Record.Frame, GFrameCounter);
    // The recorded transform is in world space: the rig's height of -40000 plus the relative 100
    // gives -39900.
    EXPECT_TRUE(Record.Transform.GetLocation().Equals(FVector(400.0, 0.0, -39900.0), 1e-6));
    EXPECT_FLOAT_EQ(Record.FOVAngle, 28.f);
    EXPECT_EQ(Record.Target.Get(), Target);
    ASSERT_EQ(Record.ShownPrimitives.Num(), 1);
    EXPECT_EQ(Record.ShownPrimitives[0].Get(), Hero);
    EXPECT_FALSE(Record.ShowFlags.Atmosphere);
    EXPECT_FALSE(Record.ShowFlags.Fog);
    EXPECT_TRUE(Record.ShowFlags.Lighting);
}

TEST_F(SceneCapture, EveryFrameAndOnMovementCapturesRunWithTheWorld)
{
    // Portrait keeps the default for bCaptureEveryFrame and gives up only the movement trigger,
    // while Capture does the reverse. Each component therefore has a single trigger and its count
    // has one cause.
    USceneCaptureComponent2D* Portrait = AddComponent<USceneCaptureComponent2D>(Rig, TEXT("Portrait"));
    Portrait->bCaptureOnMovement = false;
    Capture->bCaptureOnMovement = true;
    Engine().StepFrame();
    EXPECT_EQ(CapturesOf(Capture), 1) << "placed after registration: that is a move";

    Engine().StepFrames(3);
    // One frame was stepped earlier and three just now, which makes four captures for the
    // every-frame component.
    EXPECT_EQ(CapturesOf(Portrait), 4);
    EXPECT_EQ(CapturesOf(Capture), 1) << "standing still";
    EXPECT_EQ(ZE::FSceneCaptureTestHooks::GetCaptures().Last().Trigger, ZE::ESceneCaptureTrigger::EveryFrame);

    // One move gives one more capture, in the next frame. The two frames after it must add none,
    // since the component is at rest again.
    Capture->SetRelativeLocation(FVector(300.0, 0.0, 100.0));
    Engine().StepFrame();
    EXPECT_EQ(CapturesOf(Capture), 2);
    Engine().StepFrames(2);
    EXPECT_EQ(CapturesOf(Capture), 2);

    Portrait->DestroyComponent();
    // The total is compared instead of a count for Portrait, because weak pointers to a destroyed
    // component no longer resolve. Capture stands still here, so it adds nothing to the total.
    const int32 Before = ZE::FSceneCaptureTestHooks::GetCaptures().Num();
    Engine().StepFrames(2);
    EXPECT_EQ(ZE::FSceneCaptureTestHooks::GetCaptures().Num(), Before) << "a destroyed capture stops";
}

TEST_F(SceneCapture, ASceneCaptureShowsTheVisibleScenePrimitivesLessTheHidden)
{
    UStaticMeshComponent* Shown = AddComponent<UStaticMeshComponent>(Rig, TEXT("Shown"));
    UStaticMeshComponent* Hidden = AddComponent<UStaticMeshComponent>(Rig, TEXT("Hidden"));
    UStaticMeshComponent* OffInGame = AddComponent<UStaticMeshComponent>(Rig, TEXT("OffInGame"));
    OffInGame->SetHiddenInGame(true);
    // No show-only list is chosen in this test, so the capture starts from the visible scene and
    // takes away the components hidden from it.
    Capture->HideComponent(Hidden);

    Capture->CaptureScene();
    const ZE::FSceneCaptureRecord& Record = ZE::FSceneCaptureTestHooks::GetCaptures().Last();
    // Searches the recorded weak pointers for one primitive, so the checks do not depend on the
    // order in which primitives were gathered.
    auto Saw = [&Record](const UPrimitiveComponent* Primitive)
    {
        return Record.ShownPrimitives.ContainsByPredicate([Primitive](const TWeakObjectPtr<UPrimitiveComponent>& E)
                                                          { return E.Get() == Primitive; });
    };
    EXPECT_TRUE(Saw(Shown));
    EXPECT_TRUE(Saw(Hero)) << "capture-only primitives are for captures";
    EXPECT_FALSE(Saw(Hidden));
    EXPECT_FALSE(Saw(OffInGame));
}

class Screenshots : public ZE::FEngineTest
{
protected:
    void TearDown() override
    {
        // The hook is static and outlives the test, so a writer left in place would be called by
        // later tests. The fixture derived from this one inherits the cleanup.
        ZE::FScreenshotHooks::WriteScreenshot = nullptr;
        ZE::FEngineTest::TearDown();
    }
};

TEST_F(Screenshots, RequestsAreRecordedAndTakenAtTheFramesScreenshotStep)
{
    // The first flag is whether to show the UI and the second whether to add a filename suffix. A
    // request stays pending until the frame is stepped.
    FScreenshotRequest::RequestScreenshot(TEXT("ZMShot_012_5.png"), false, false);
    EXPECT_TRUE(FScreenshotRequest::IsScreenshotRequested());
    EXPECT_EQ(FScreenshotRequest::GetFilename(), TEXT("ZMShot_012_5.png"));
    EXPECT_FALSE(FScreenshotRequest::ShouldShowUI());

    Engine().StepFrame();
    EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
    // This is a reference to the live list, so the two requests made further down show up in it
    // without fetching it again.
    const TArray<ZE::FScreenshotRecord>& Requests = ZE::FScreenshotHooks::GetRequests();
    ASSERT_EQ(Requests.Num(), 1);
    EXPECT_EQ(Requests[0].Filename, TEXT("ZMShot_012_5.png"));
    EXPECT_FALSE(Requests[0].bAddFilenameSuffix);
    EXPECT_TRUE(Requests[0].bProcessed);
    EXPECT_FALSE(Requests[0].bWritten) << "nothing is written with rendering off";

    // Two in one frame: the later one is the one taken.
    FScreenshotRequest::RequestScreenshot(TEXT("A.png"), true, true);
    FScreenshotRequest::RequestScreenshot(TEXT("B.png"), true, true);
    Engine().StepFrame();
    ASSERT_EQ(Requests.Num(), 3);
    // A.png is still recorded but stays unprocessed, because B.png replaced it as the pending
    // request before the frame reached its screenshot step.
    EXPECT_FALSE(Requests[1].bProcessed);
    EXPECT_TRUE(Requests[2].bProcessed);
    EXPECT_TRUE(Requests[2].bShowUI);
}

class ScreenshotsRendering : public Screenshots
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bRendering = true; }
};

TEST_F(ScreenshotsRendering, WithRenderingOnTheWriterGetsTheRequest)
{
    // Static storage lets the lambda write here without capturing anything. The reset clears a
    // value left by an earlier run when the test is repeated in one process.
    static FString Written;
    Written.Reset();
    // The writer's return value reports success, and the record's bWritten is expected to be true
    // after it returns true.
    ZE::FScreenshotHooks::WriteScreenshot = [](const ZE::FScreenshotRecord& Request)
    {
        Written = Request.Filename;
        return true;
    };
    FScreenshotRequest::RequestScreenshot(TEXT("Menu.png"), true, true);
    Engine().StepFrame();
    EXPECT_EQ(Written, TEXT("Menu.png"));
    EXPECT_TRUE(ZE::FScreenshotHooks::GetRequests().Last().bWritten);
}
} // namespace
