// A running Game world with the feedback subsystem, a hand-made sound library over shipped tones,
// a cube on demand, and access to the audio device's voice records. The real-time clock only moves
// when a test moves it (or steps frames).
#pragma once

#include "Audio/AudioDevice.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Core/JolletUserSettings.h"
#include "Core/PlatformTime.h"
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Shared/ContentLoaders.h"
#include "Testing/EngineTest.h"
#include "UObject/AssetRegistry.h"

inline constexpr const TCHAR* ToneA = TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Player_Dash.S_Player_Dash");
inline constexpr const TCHAR* ToneB = TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Enemy_Pop.S_Enemy_Pop");
inline constexpr const TCHAR* MissingTone = TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Nowhere.S_Nowhere");

class FeedbackSubsystem : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bAdvanceClockWithFrames = true; }

    void SetUp() override
    {
        FEngineTest::SetUp();
        World = Engine().CreateWorld();
        ASSERT_NE(World, nullptr);
        Feedback = World->GetSubsystem<UFeedbackSubsystem>();
        ASSERT_NE(Feedback, nullptr);
        Library = NewObject<USoundLibrary>(Feedback);
        Feedback->soundLibrary = Library;
        bSavedSoundCues = UJolletUserSettings::Get()->bSoundCues;
        UJolletUserSettings::Get()->bSoundCues = true;
    }

    void TearDown() override
    {
        UJolletUserSettings::Get()->bSoundCues = bSavedSoundCues;
        FEngineTest::TearDown();
    }

    FSoundEntry& AddSound(const TCHAR* Cue, const TCHAR* Path = ToneA)
    {
        FSoundEntry& Entry = Library->sounds.Add(FName(Cue));
        Entry.sound = FSoftObjectPath(Path);
        return Entry;
    }

    // The cube standing at the origin, known to the subsystem as at world start.
    ACubeWorld* AddCube()
    {
        ACubeWorld* Cube = World->SpawnActor<ACubeWorld>();
        Feedback->cubeWorld = Cube;
        return Cube;
    }

    static void AdvanceRealTime(double Seconds) { ZE::FClockHooks::Advance(Seconds); }
    static FAudioDevice& Device() { return *ZE::GetMainAudioDevice(); }
    static const ZE::FAudioVoice* VoiceOf(const UAudioComponent* Audio) { return Device().ZE_FindVoice(Audio); }
    // By id, for a component that may have auto-destroyed when its voice ended.
    static const ZE::FAudioVoice* VoiceOf(uint64 VoiceId) { return Device().ZE_FindVoice(VoiceId); }

    UWorld* World = nullptr;
    UFeedbackSubsystem* Feedback = nullptr;
    USoundLibrary* Library = nullptr;
    bool bSavedSoundCues = false;
};
