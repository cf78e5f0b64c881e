// The two music layers of the feedback subsystem (the main track and the boss layer) and their
// mix; the blend eases on the core ticker, so a paused run's menu still ducks the music.
#include "Cube/FaceData.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/AudioComponent.h"

namespace
{
// Used when a negative fade time asks for the cue's own fade and the library has no row for it.
constexpr float DefaultMusicStopFade = 1.f;
constexpr float DefaultBossStopFade = 1.5f;
// Heard as silence, yet alive, so the layer swells without restarting.
constexpr float BossLayerFloor = 0.001f;
// Caps the blend after a long frame, so a hitch moves it by a visible step at most: 0.1 / 0.35,
// about 29% of the menu rise.
constexpr float MaxBlendStep = 0.1f;
constexpr float MenuRiseTime = 0.35f;
constexpr float MenuFallTime = 0.6f;
constexpr float BossSwellTime = 0.9f;
constexpr float BossSnapSquared = 1e-8f;
// The natural logs of the cut-offs: 20000 Hz open, 900 Hz in a menu, 1100 Hz under a near boss,
// 600 Hz for a far boss layer.
constexpr float LogOpenCutoff = 9.903487f;
// Subtracting logs moves the cut-off in equal pitch steps, which sounds even: halfway into the
// menu it is about 4243 Hz, not the 10450 Hz of a linear blend.
constexpr float LogMenuDrop = 3.1010923f;
constexpr float LogBossMainDrop = 2.9004216f;
constexpr float LogBossLayerDrop = 3.5065575f;
// The part taken away, not the part left: in a full menu the music keeps 55% of its volume.
constexpr float MenuDuck = 0.45f;
constexpr float BossMainDuck = 0.6f;
// A cut-off this close to the top is heard as no filter at all.
constexpr float FilterOffAbove = 19999.f;

float SmoothStep(float X)
{
    return X * X * (3.f - 2.f * X);
}

float EaseTowards(float Value, float Target, float MaxStep)
{
    // Lands exactly on the target and never passes it, so TickMusicBlend can compare the two with
    // a plain !=.
    return Value < Target ? FMath::Min(Value + MaxStep, Target) : FMath::Max(Value - MaxStep, Target);
}
} // namespace

// Everything that can rule out the new track is checked before the old one is stopped, so an
// unknown cue or a missing sound leaves the current music playing.
void UFeedbackSubsystem::PlayMusic(FName cue)
{
    if (!soundLibrary || cue.IsNone())
    {
        return;
    }
    const FMusicEntry* Entry = soundLibrary->music.Find(cue);
    if (!Entry || Entry->sound.IsNull())
    {
        return;
    }
    // Asking again for the playing track does not restart it. Once its component is gone, the same
    // cue starts afresh.
    if (cue == currentMusicCue && IsValid(musicAudio.Get()))
    {
        return;
    }
    USoundBase* Asset = MakeSoundAsset(cue, *Entry);
    if (!Asset)
    {
        return;
    }
    // The negative time asks for the outgoing track's own fade. That is looked up through
    // currentMusicCue, so this has to come before the new cue is stored.
    StopMusic(-1.f);
    musicAudio =
        StartAudio(Asset, Entry->volume, 1.f, Entry->bLoop, false, 1.f, nullptr, FVector::ZeroVector, true, EZMSoundCategory::Music);
    if (musicAudio)
    {
        // Started again in the same frame, so the voice fades in from silence and reports no finish.
        musicAudio->Stop();
        musicAudio->FadeIn(Entry->fadeInTime, Entry->volume, 0.f, EAudioFaderCurve::Linear);
    }
    currentMusicCue = cue;
    musicFade = 1.f;
    // Applied at once, so a track started in an open menu or during a boss fight is already ducked
    // and filtered.
    ApplyMusicMix();
}

void UFeedbackSubsystem::PlayFaceMusic(UFaceData* face)
{
    FName Choice = ZimbleCues::MusicGameplay;
    if (face)
    {
        const FString Name = face->GetName();
        int32 Underscore = INDEX_NONE;
        // A face named DA_Face_Ice looks for Music.Face.Ice; a name without an underscore is used
        // whole. Without such a row the gameplay music stays the choice.
        const FString Suffix = Name.FindLastChar(TEXT('_'), Underscore) ? Name.RightChop(Underscore + 1) : Name;
        const FName FaceCue(*FString::Printf(TEXT("Music.Face.%s"), *Suffix));
        if (soundLibrary && soundLibrary->music.Contains(FaceCue))
        {
            Choice = FaceCue;
        }
    }
    faceMusicCue = Choice;
    PlayMusic(Choice);
}

void UFeedbackSubsystem::StopMusic(float fadeOutTime)
{
    if (IsValid(musicAudio.Get()))
    {
        // Zero is a real request for no fade; only a negative time falls back to the row.
        const float Fade = fadeOutTime < 0.f ? GetMusicRowFadeOut(currentMusicCue, DefaultMusicStopFade) : fadeOutTime;
        FadeOutAndForget(musicAudio, Fade);
    }
    musicAudio = nullptr;
    currentMusicCue = NAME_None;
}

void UFeedbackSubsystem::StartBossMusic()
{
    if (IsValid(bossMusicAudio.Get()) || !soundLibrary)
    {
        return;
    }
    const FMusicEntry* Entry = soundLibrary->music.Find(ZimbleCues::MusicBoss);
    if (!Entry || Entry->sound.IsNull())
    {
        return;
    }
    USoundBase* Asset = MakeSoundAsset(ZimbleCues::MusicBoss, *Entry);
    if (!Asset)
    {
        return;
    }
    // Loops whatever the row says and starts at the floor volume, so it is already running when
    // danger rises.
    bossMusicAudio = StartAudio(Asset, BossLayerFloor, 1.f, true, false, 1.f, nullptr, FVector::ZeroVector, true, EZMSoundCategory::Music);
    // Only the current intensity is cleared. A danger level set earlier remains the target, and
    // the layer swells towards it from the next tick.
    bossIntensity = 0.f;
    ApplyMusicMix();
}

void UFeedbackSubsystem::StopBossMusic(float fadeOutTime)
{
    if (IsValid(bossMusicAudio.Get()))
    {
        const float Fade = fadeOutTime < 0.f ? GetMusicRowFadeOut(ZimbleCues::MusicBoss, DefaultBossStopFade) : fadeOutTime;
        FadeOutAndForget(bossMusicAudio, Fade);
    }
    bossMusicAudio = nullptr;
    // Keeps the next boss layer from swelling before a new danger level is set.
    dangerTarget = 0.f;
    ApplyMusicMix();
}

void UFeedbackSubsystem::SetDangerLevel(float level)
{
    // Sets only the target; TickMusicBlend moves the intensity there over time.
    dangerTarget = FMath::Clamp(level, 0.f, 1.f);
}

void UFeedbackSubsystem::ApplyMusicMix()
{
    const float Menu = SmoothStep(menuMusicBlend);
    const float MenuCutoff = FMath::Exp(LogOpenCutoff - LogMenuDrop * Menu);
    const float Duck = 1.f - MenuDuck * Menu;
    const bool bBossLayer = IsValid(bossMusicAudio.Get());
    // Without a live layer the main track is not ducked for a boss, whatever the intensity still
    // says.
    const float Boss = bBossLayer ? SmoothStep(bossIntensity) : 0.f;
    if (IsValid(musicAudio.Get()))
    {
        // The duckings multiply: a near boss leaves 0.4 and a full menu 0.55, together 0.22 of the
        // row's volume.
        const float Volume = (1.f - BossMainDuck * Boss) * musicFade * Duck * GetMusicRowVolume(currentMusicCue);
        // The lower cut-off wins; the two filters do not add up.
        const float Cutoff = FMath::Min(FMath::Exp(LogOpenCutoff - LogBossMainDrop * Boss), MenuCutoff);
        ApplyLayerMix(musicAudio, Volume, Cutoff);
    }
    if (bBossLayer)
    {
        const float Volume = FMath::Max(GetMusicRowVolume(ZimbleCues::MusicBoss) * musicFade * Duck * Boss, BossLayerFloor);
        // Opposite to the main track: the layer is muffled at 600 Hz while far away and opens up
        // as the boss nears.
        const float Cutoff = FMath::Min(FMath::Exp(LogOpenCutoff - LogBossLayerDrop * (1.f - Boss)), MenuCutoff);
        ApplyLayerMix(bossMusicAudio, Volume, Cutoff);
    }
}

bool UFeedbackSubsystem::TickMusicBlend(float dt)
{
    const float Step = FMath::Min(dt, MaxBlendStep);
    bool bChanged = false;
    if (menuMusicBlend != menuMusicTarget)
    {
        const float Time = menuMusicTarget > menuMusicBlend ? MenuRiseTime : MenuFallTime;
        menuMusicBlend = EaseTowards(menuMusicBlend, menuMusicTarget, Step / Time);
        bChanged = true;
    }
    if (bossIntensity != dangerTarget)
    {
        const float Gap = dangerTarget - bossIntensity;
        // A gap under 0.0001 is closed at once.
        bossIntensity = Gap * Gap >= BossSnapSquared ? EaseTowards(bossIntensity, dangerTarget, Step / BossSwellTime) : dangerTarget;
        bChanged = true;
    }
    if (bChanged)
    {
        ApplyMusicMix();
    }
    // True keeps the ticker calling.
    return true;
}

float UFeedbackSubsystem::GetMusicRowFadeOut(FName cue, float fallback) const
{
    const FMusicEntry* Entry = soundLibrary ? soundLibrary->music.Find(cue) : nullptr;
    return Entry ? Entry->fadeOutTime : fallback;
}

float UFeedbackSubsystem::GetMusicRowVolume(FName cue) const
{
    const FMusicEntry* Entry = soundLibrary ? soundLibrary->music.Find(cue) : nullptr;
    return Entry ? Entry->volume : 1.f;
}

void UFeedbackSubsystem::ApplyLayerMix(UAudioComponent* audio, float volume, float cutoff)
{
    audio->SetVolumeMultiplier(volume);
    // Fully open comes to about 20000 Hz, above the limit, so the filter is switched off
    // completely.
    audio->SetLowPassFilterEnabled(cutoff < FilterOffAbove);
    audio->SetLowPassFilterFrequency(cutoff);
}
