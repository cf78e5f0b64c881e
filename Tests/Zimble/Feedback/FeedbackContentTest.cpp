/*
 * Loads the shipped sound library, effect library and feedback config, and checks that every cue
 * name the code lists resolves to an asset. The first two tests assign libraries to the fixture's
 * subsystem by hand, one using the shipped data and one using a small library built on the spot.
 * The last opens the run level instead and checks that the subsystem ends up with the level's cube
 * and the game mode's own assets.
 */
#include "Zimble/Feedback/FeedbackTestFixture.h"

#include "Core/JolletGameMode.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/VfxLibrary.h"
#include "Render/NiagaraSystem.h"
#include "UObject/UObjectGlobals.h"

TEST_F(FeedbackSubsystem, EveryCueOfTheVocabularyResolvesInTheShippedLibraries)
{
    USoundLibrary* Sounds = LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
    UVfxLibrary* Effects = LoadObject<UVfxLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_VfxLibrary.DA_VfxLibrary"));
    UFeedbackConfig* Config =
        LoadObject<UFeedbackConfig>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_FeedbackConfig.DA_FeedbackConfig"));
    // Each content error is reported by itself before the empty check below, so a failing run
    // names the broken assets. The registry is read after the three loads so that it includes
    // their errors.
    for (const ZE::FContentError& Error : ZE::FContentRegistry::Get().GetErrors())
    {
        ADD_FAILURE() << ZE::ToUtf8(Error.ToString());
    }
    ASSERT_TRUE(Sounds && Effects && Config);
    EXPECT_TRUE(ZE::FContentRegistry::Get().GetErrors().IsEmpty());
    Feedback->soundLibrary = Sounds;
    Feedback->vfxLibrary = Effects;

    // Collects assets by pointer. Two cues sharing one asset make the set smaller than the cue
    // list, which fails the count check.
    TSet<USoundBase*> Distinct;
    for (FName Cue : ZimbleCues::GetSoundCues())
    {
        // A missing entry has to end the test, since the next line dereferences it.
        const FSoundEntry* Entry = Sounds->sounds.Find(Cue);
        ASSERT_NE(Entry, nullptr) << ZE::ToUtf8(Cue.ToString());
        USoundBase* Asset = Feedback->MakeSoundAsset(Cue, *Entry);
        EXPECT_NE(Asset, nullptr) << ZE::ToUtf8(Cue.ToString());
        Distinct.Add(Asset);
    }
    EXPECT_EQ(Distinct.Num(), ZimbleCues::GetSoundCues().Num()) << "each cue has its own tone";
    for (FName Cue : ZimbleCues::GetMusicCues())
    {
        const FMusicEntry* Entry = Sounds->music.Find(Cue);
        ASSERT_NE(Entry, nullptr) << ZE::ToUtf8(Cue.ToString());
        EXPECT_NE(Feedback->MakeSoundAsset(Cue, *Entry), nullptr) << ZE::ToUtf8(Cue.ToString());
    }
    // One looping track for each face of the run.
    for (const TCHAR* Face : {TEXT("Garden"), TEXT("Candy"), TEXT("Desert"), TEXT("Ice"), TEXT("Volcano"), TEXT("Hall")})
    {
        const FName Cue(*FString::Printf(TEXT("Music.Face.%s"), Face));
        const FMusicEntry* Entry = Sounds->music.Find(Cue);
        ASSERT_NE(Entry, nullptr) << ZE::ToUtf8(Cue.ToString());
        USoundBase* Track = Feedback->MakeSoundAsset(Cue, *Entry);
        EXPECT_NE(Track, nullptr) << ZE::ToUtf8(Cue.ToString());
        // A face track may not repeat a sound cue's asset or an earlier face's track. Assets from
        // the music loop above are not in the set, so sharing with those is not checked.
        EXPECT_FALSE(Distinct.Contains(Track));
        Distinct.Add(Track);
        EXPECT_TRUE(Entry->bLoop);
        EXPECT_FLOAT_EQ(Entry->volume, 0.6f);
        EXPECT_FLOAT_EQ(Entry->fadeInTime, 1.5f);
        EXPECT_FLOAT_EQ(Entry->fadeOutTime, 1.5f);
    }
    for (FName Cue : ZimbleCues::GetEffectCues())
    {
        // Starts at zero so that the check below passes only if GetVfx writes a scale.
        float Scale = 0.f;
        EXPECT_NE(Feedback->GetVfx(Cue, Scale), nullptr) << ZE::ToUtf8(Cue.ToString());
        EXPECT_GT(Scale, 0.f);
    }
    EXPECT_TRUE(Config->particleMesh && Config->ringMesh && Config->summonCircleMesh && Config->warningMesh);
    EXPECT_TRUE(Config->particleMaterial && Config->ringMaterial);

    // The one looping cue loops; interface cues play through the interface class.
    EXPECT_TRUE(Sounds->sounds.Find(ZimbleCues::ChestAuraLoop)->bLoop);
    UAudioComponent* Menu = Feedback->PlaySound(ZimbleCues::UIMenuMove);
    ASSERT_NE(Menu, nullptr);
    EXPECT_TRUE(Menu->SoundClassOverride->GetPathName().Equals(ZimbleAudio::SoundClassUIPath));
}

// Covers three ways to get no effect: no library, no entry for the cue, and an entry whose asset
// is a sound. The first two report scale 1, while the third still reports the entry's own scale of
// 2.
TEST_F(FeedbackSubsystem, AnAbsentEffectCueGivesNothingAtScaleOne)
{
    UVfxLibrary* Effects = NewObject<UVfxLibrary>(Feedback);
    FVfxEntry& Wrong = Effects->effects.Add(TEXT("Player.NotAnEffect"));
    Wrong.system = FSoftObjectPath(ToneA);
    Wrong.scale = 2.f;
    float Scale = 0.f;
    EXPECT_EQ(Feedback->GetVfx(TEXT("Player.DashTrail"), Scale), nullptr) << "no library";
    EXPECT_FLOAT_EQ(Scale, 1.f);
    Feedback->vfxLibrary = Effects;
    // Reset so that the 1 left by the call before cannot satisfy the next check.
    Scale = 0.f;
    EXPECT_EQ(Feedback->GetVfx(TEXT("Player.DashTrail"), Scale), nullptr);
    EXPECT_FLOAT_EQ(Scale, 1.f);
    EXPECT_EQ(Feedback->GetVfx(TEXT("Player.NotAnEffect"), Scale), nullptr) << "a sound is not an effect system";
    EXPECT_FLOAT_EQ(Scale, 2.f);
}

// Derives from the plain engine fixture so that the opened level supplies the world and its
// subsystem.
class FeedbackLevel : public ZE::FEngineTest
{
};

TEST_F(FeedbackLevel, TheRunLevelCubeIsFoundAtWorldStartAndGivesTheGroundHeight)
{
    UWorld* World = Engine().OpenLevel(TEXT("L_Cube"));
    ASSERT_NE(World, nullptr);
    UFeedbackSubsystem* Feedback = World->GetSubsystem<UFeedbackSubsystem>();
    ASSERT_NE(Feedback, nullptr);
    ACubeWorld* Cube = ACubeWorld::Find(World);
    ASSERT_NE(Cube, nullptr);
    EXPECT_EQ(Feedback->cubeWorld.Get(), Cube);
    Engine().StepFrame();
    // The ground is the cube's top: its centre height plus half its size.
    EXPECT_FLOAT_EQ(Feedback->groundHeight, float(Cube->GetCubeCenter().Z) + Cube->GetHalfSize());

    // The run game mode hands over its config and libraries, so the effect meshes exist.
    const AJolletGameMode* RunMode = World->GetAuthGameMode<AJolletGameMode>();
    ASSERT_NE(RunMode, nullptr);
    ASSERT_NE(RunMode->feedbackConfig, nullptr);
    EXPECT_EQ(Feedback->GetConfig(), RunMode->feedbackConfig);
    EXPECT_EQ(Feedback->vfxLibrary, RunMode->vfxLibrary);
    EXPECT_EQ(Feedback->soundLibrary, RunMode->soundLibrary);
    EXPECT_NE(Feedback->vfxLibrary, nullptr);
    EXPECT_NE(Feedback->soundLibrary, nullptr);
    EXPECT_NE(Feedback->particleMesh, nullptr);
}
