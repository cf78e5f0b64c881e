// A booted engine with a Game world, quarter-second frames and helpers that make sound assets
// in memory.
#pragma once

#include "Audio/AudioDevice.h"
#include "Audio/SoundAttenuation.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Audio/SoundMix.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

class Audio : public ZE::FEngineTest
{
protected:
    // A quarter is exact in binary, so whole numbers of frames add up without rounding: four
    // frames are exactly one second.
    static constexpr float Step = 0.25f;

    void SetUp() override
    {
        FEngineTest::SetUp();
        World = Engine().CreateWorld();
        ASSERT_NE(World, nullptr);
        Engine().SetStep(Step);
    }

    void TearDown() override
    {
        // The engine goes down before the assets are marked as garbage, so the sounds are still
        // valid while it shuts down.
        FEngineTest::TearDown();
        for (UObject* Asset : Assets)
        {
            Asset->MarkAsGarbage();
        }
    }

    template <class T> T* MakeAsset()
    {
        // The asset goes into the transient package and is also listed in Assets, which is how
        // TearDown finds it.
        T* Asset = NewObject<T>(GetTransientPackage());
        Assets.Add(Asset);
        return Asset;
    }

    USoundWave* MakeSound(float Duration, bool bLooping = false, USoundClass* Class = nullptr)
    {
        USoundWave* Sound = MakeAsset<USoundWave>();
        Sound->Duration = Duration;
        Sound->bLooping = bLooping;
        Sound->SoundClassObject = Class;
        return Sound;
    }

    USoundClass* MakeClass(float Volume, USoundClass* Parent = nullptr)
    {
        USoundClass* Class = MakeAsset<USoundClass>();
        Class->Properties.Volume = Volume;
        // The link is made in both directions, from the child to its parent and in the parent's
        // ChildClasses.
        Class->ParentClass = Parent;
        if (Parent)
        {
            Parent->ChildClasses.Add(Class);
        }
        return Class;
    }

    // Registered with the world, not started.
    UAudioComponent* MakeComponent(USoundBase* Sound)
    {
        UAudioComponent* Component = NewObject<UAudioComponent>(World);
        Component->Sound = Sound;
        Component->bAllowSpatialization = false;
        Component->RegisterComponentWithWorld(World);
        return Component;
    }

    static FAudioDevice& Device() { return *ZE::GetMainAudioDevice(); }
    // The component must have a voice by now, or the check fails, so call this after Play. The
    // result refers to the voice itself, not to a copy; copy out a value that is to be compared
    // across a frame.
    static const ZE::FAudioVoice& VoiceOf(const UAudioComponent* Component)
    {
        const ZE::FAudioVoice* Voice = Device().ZE_FindVoice(Component);
        check(Voice);
        return *Voice;
    }

    UWorld* World = nullptr;
    TArray<UObject*> Assets;
};
