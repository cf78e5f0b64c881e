/*
 * Gives checked access to the one shared profile and carries its sound and motion blur options
 * over to the engine. The stored fields are plain config values that may hold anything, so the
 * getters clamp on reading and leave the field untouched; code that reads a field directly gets
 * the raw value. Changing an option does not apply it: ApplyVolumes and ApplyMotionBlur have to be
 * called afterwards. ClearNewBadge and ResetBindings save by themselves, while SetTvMode leaves
 * that to its caller.
 */
#include "Core/JolletUserSettings.h"

#include "Audio/SoundClass.h"
#include "Audio/SoundMix.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Render/ConsoleManager.h"
#include "Shared/ContentLoaders.h"

// Each config field of the header has an entry here with CPF_Config. Keep the two lists in step
// when adding or renaming one.
ZE_BEGIN_REFLECT(UJolletUserSettings, "GameUserSettings", CLASS_None)
ZE_PROPERTY_EX(hudScale, CPF_Config, "")
ZE_PROPERTY_EX(safeZone, CPF_Config, "")
ZE_PROPERTY_EX(bCalmHud, CPF_Config, "")
ZE_PROPERTY_EX(bDamageNumbers, CPF_Config, "")
ZE_PROPERTY_EX(bHitDirection, CPF_Config, "")
ZE_PROPERTY_EX(bDashAtFeet, CPF_Config, "")
ZE_PROPERTY_EX(screenShake, CPF_Config, "")
ZE_PROPERTY_EX(rumble, CPF_Config, "")
ZE_PROPERTY_EX(bReduceFlashes, CPF_Config, "")
ZE_PROPERTY_EX(bHighReadability, CPF_Config, "")
ZE_PROPERTY_EX(bSoundCues, CPF_Config, "")
ZE_PROPERTY_EX(bWideView, CPF_Config, "")
ZE_PROPERTY_EX(bTvMode, CPF_Config, "")
ZE_PROPERTY_EX(bMotionBlur, CPF_Config, "")
ZE_PROPERTY_EX(masterVolume, CPF_Config, "")
ZE_PROPERTY_EX(musicVolume, CPF_Config, "")
ZE_PROPERTY_EX(effectsVolume, CPF_Config, "")
ZE_PROPERTY_EX(interfaceVolume, CPF_Config, "")
ZE_PROPERTY_EX(keyboardBindings, CPF_Config, "")
ZE_PROPERTY_EX(gamepadBindings, CPF_Config, "")
ZE_PROPERTY_EX(selectedCharacter, CPF_Config, "")
ZE_PROPERTY_EX(selectedDifficulty, CPF_Config, "")
ZE_PROPERTY_EX(selectedCandles, CPF_Config, "")
ZE_PROPERTY_EX(unlockedCandles, CPF_Config, "")
ZE_PROPERTY_EX(bossesDefeated, CPF_Config, "")
ZE_PROPERTY_EX(bSpicyVictory, CPF_Config, "")
ZE_PROPERTY_EX(bestCandleVictory, CPF_Config, "")
ZE_PROPERTY_EX(bPartyMode, CPF_Config, "")
ZE_PROPERTY_EX(partySpeed, CPF_Config, "")
ZE_PROPERTY_EX(bShuffledCube, CPF_Config, "")
ZE_PROPERTY_EX(afterPartyBestTime, CPF_Config, "")
ZE_PROPERTY_EX(afterPartyBestCandles, CPF_Config, "")
ZE_PROPERTY_EX(bPacifistDone, CPF_Config, "")
ZE_PROPERTY_EX(runsPlayed, CPF_Config, "")
ZE_PROPERTY_EX(victories, CPF_Config, "")
ZE_PROPERTY_EX(lifetimeKills, CPF_Config, "")
ZE_PROPERTY_EX(bGraphicsDetected, CPF_Config, "")
ZE_PROPERTY_EX(bTutorial, CPF_Config, "")
ZE_PROPERTY_EX(tutorialSeen, CPF_Config, "")
ZE_PROPERTY_EX(bestRunTime, CPF_Config, "")
ZE_PROPERTY_EX(bestRunKills, CPF_Config, "")
ZE_PROPERTY_EX(achievements, CPF_Config, "")
ZE_PROPERTY_EX(padlockUnlocks, CPF_Config, "")
ZE_PROPERTY_EX(bEverythingUnlocked, CPF_Config, "")
ZE_PROPERTY_EX(knownUnlocks, CPF_Config, "")
ZE_PROPERTY_EX(newBadges, CPF_Config, "")
ZE_FUNCTION(Get)
ZE_FUNCTION(SaveSettings)
ZE_FUNCTION(GetHudScale)
ZE_FUNCTION(GetSafeZone)
ZE_FUNCTION(GetScreenShake)
ZE_FUNCTION(GetRumble)
ZE_FUNCTION(GetPartySpeed)
ZE_FUNCTION(IsPartyMode)
ZE_FUNCTION(IsCubeShuffled)
ZE_FUNCTION(GetSelectedDifficulty)
ZE_FUNCTION(GetVolume)
ZE_FUNCTION(ApplyVolumes)
ZE_FUNCTION(ApplyMotionBlur)
ZE_FUNCTION(SetTvMode)
ZE_FUNCTION(HasAchievement)
ZE_FUNCTION(HasNewBadge)
ZE_FUNCTION(HasAnyNewBadge)
ZE_FUNCTION(ClearNewBadge)
ZE_FUNCTION(ResetBindings)
ZE_END_REFLECT()

namespace
{
constexpr const TCHAR* UserVolumesMixPath = TEXT("/Game/00-Zimble/01-Core/Audio/SM_UserVolumes.SM_UserVolumes");
constexpr float VolumeFadeInTime = 0.08f;
constexpr int32 MaxVolume = 10;
constexpr int32 MaxDifficulty = 2;
} // namespace

UJolletUserSettings::UJolletUserSettings() = default;

UJolletUserSettings* UJolletUserSettings::Get()
{
    // This is the mutable class default object, so a change made through the pointer is seen at
    // once by everyone who calls Get, before any save.
    return GetMutableDefault<UJolletUserSettings>();
}

float UJolletUserSettings::GetHudScale() const
{
    // The 1.2 that SetTvMode writes lies inside this range, as its 0.05 does in the range of
    // GetSafeZone.
    return FMath::Clamp(hudScale, 0.8f, 1.3f);
}

float UJolletUserSettings::GetSafeZone() const
{
    return FMath::Clamp(safeZone, 0.0f, 0.1f);
}

int32 UJolletUserSettings::GetScreenShake() const
{
    return FMath::Clamp(screenShake, 0, 10);
}

int32 UJolletUserSettings::GetRumble() const
{
    return FMath::Clamp(rumble, 0, 10);
}

float UJolletUserSettings::GetPartySpeed() const
{
    // partySpeed is a percentage: 85 gives 0.85, 50 is raised to 0.7 and 120 is cut to 1. Party
    // mode can slow the game but not speed it up.
    return bPartyMode ? float(FMath::Clamp(partySpeed, 70, 100)) * 0.01f : 1.0f;
}

int32 UJolletUserSettings::GetSelectedDifficulty()
{
    // The field is unsigned, so only the upper end needs a limit: a stored 7 plays as 2. This
    // keeps the cast to ERunDifficulty in the run settings within the enum.
    return FMath::Min(int32(Get()->selectedDifficulty), MaxDifficulty);
}

float UJolletUserSettings::GetVolume(EZMSoundCategory Category) const
{
    // Auto, and any category without a case, keeps the master volume. The other categories return
    // their own volume without the master in it; ApplyVolumes multiplies the two.
    int32 Volume = masterVolume;
    switch (Category)
    {
    case EZMSoundCategory::Effects:
        Volume = effectsVolume;
        break;
    case EZMSoundCategory::Interface:
        Volume = interfaceVolume;
        break;
    case EZMSoundCategory::Music:
        Volume = musicVolume;
        break;
    default:
        break;
    }
    // Clamped before squaring, as a negative volume would otherwise turn positive. A stored 7
    // gives 0.49, and 12 counts as 10 and gives 1.
    Volume = FMath::Clamp(Volume, 0, MaxVolume);
    // Quadratic, so the low steps of the bar stay audible apart.
    return float(Volume * Volume) * 0.01f;
}

void UJolletUserSettings::ApplyVolumes(const UObject* WorldContextObject)
{
    // Kept across calls and shared by all worlds. If the load fails the slot stays empty, and the
    // next call tries again.
    static TWeakObjectPtr<USoundMix> MixSlot;
    if (!MixSlot.IsValid())
    {
        if (USoundMix* Loaded = LoadObject<USoundMix>(nullptr, UserVolumesMixPath, nullptr, LOAD_NoWarn))
        {
            // The slot is a weak pointer and does not keep the mix alive. Rooting it stops garbage
            // collection from taking it between calls.
            Loaded->AddToRoot();
            MixSlot = Loaded;
        }
    }
    USoundMix* Mix = MixSlot.Get();
    UWorld* World = nullptr;
    if (WorldContextObject)
    {
        // Without an engine object the context is asked for its world directly. ReturnNull makes a
        // context without a world a quiet null, handled just below.
        World = GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull)
                        : WorldContextObject->GetWorld();
    }
    if (!Mix || !World)
    {
        return;
    }

    static TWeakObjectPtr<USoundClass> MusicSlot;
    static TWeakObjectPtr<USoundClass> EffectsSlot;
    static TWeakObjectPtr<USoundClass> InterfaceSlot;
    struct FCategoryClass
    {
        EZMSoundCategory Category;
        // Points at one of the statics above, so the table is rebuilt on each call while the
        // classes found stay cached.
        TWeakObjectPtr<USoundClass>* Slot;
        const TCHAR* Path;
    };
    const FCategoryClass Classes[] = {
        {EZMSoundCategory::Music, &MusicSlot, ZimbleAudio::SoundClassMusicPath},
        {EZMSoundCategory::Effects, &EffectsSlot, ZimbleAudio::SoundClassEffectsPath},
        {EZMSoundCategory::Interface, &InterfaceSlot, ZimbleAudio::SoundClassUIPath},
    };
    const UJolletUserSettings* Settings = Get();
    // The master has no sound class of its own in the table, so it is multiplied into each
    // category. Master 8 and music 7 give 0.64 * 0.49, about 0.31.
    const float Master = Settings->GetVolume(EZMSoundCategory::Auto);
    for (const FCategoryClass& Entry : Classes)
    {
        // A class that cannot be loaded is skipped, and the other categories still get their
        // volume.
        if (USoundClass* SoundClass = LoadCachedSoundClass(*Entry.Slot, Entry.Path))
        {
            UGameplayStatics::SetSoundMixClassOverride(World, Mix, SoundClass, Settings->GetVolume(Entry.Category) * Master, 1.0f,
                                                       VolumeFadeInTime, true);
        }
    }
    // Pushed after the overrides are set, so the mix does not become active with other volumes
    // first.
    UGameplayStatics::PushSoundMixModifier(World, Mix);
}

void UJolletUserSettings::ApplyMotionBlur()
{
    // Does nothing when the renderer has not registered this variable.
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality")))
    {
        Variable->Set(bMotionBlur ? 4 : 0);
    }
}

// Overwrites the player's own values. Switching off goes back to the field defaults, not to what
// was set before: a HUD scale of 1.1 becomes 1.2 with the preset on and 1.0 with it off.
void UJolletUserSettings::SetTvMode(bool bOn)
{
    bTvMode = bOn;
    bWideView = bOn;
    hudScale = bOn ? 1.2f : 1.0f;
    safeZone = bOn ? 0.05f : 0.0f;
}

bool UJolletUserSettings::HasAchievement(FName Id)
{
    return Get()->achievements.Contains(Id);
}

bool UJolletUserSettings::HasNewBadge(FName Badge)
{
    return Get()->newBadges.Contains(Badge);
}

bool UJolletUserSettings::HasAnyNewBadge()
{
    return !Get()->newBadges.IsEmpty();
}

void UJolletUserSettings::ClearNewBadge(FName Badge)
{
    UJolletUserSettings* Settings = Get();
    // Remove returns how many entries went, so asking for a badge that is not there costs no write
    // to disk.
    if (Settings->newBadges.Remove(Badge) > 0)
    {
        Settings->SaveSettings();
    }
}

void UJolletUserSettings::ResetBindings()
{
    UJolletUserSettings* Settings = Get();
    Settings->keyboardBindings.Empty();
    Settings->gamepadBindings.Empty();
    Settings->SaveSettings();
}
