/*
 * Sets up a run when play begins, follows its clock and kill count, and announces beaten records
 * and newly unlocked weapons. BeginPlay stores the start time and the party flag, then the steps
 * after it read that flag to choose the records to beat and the game speed. During play, a
 * repeating timer checks survival time, while the enemy subsystem's kill event drives the kill
 * count and boss progress. Both paths announce through the feedback subsystem. A second local
 * player is added at the start and gets its own controller and pawn classes; EndPlay removes it
 * and unhooks the kill event.
 */
#include "Core/JolletGameMode.h"

#include "Core/JolletRunSettings.h"
#include "Core/JolletUserSettings.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "Feedback/VfxLibrary.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Player/CharacterData.h"
#include "Player/CoPilotController.h"
#include "Player/CoPilotPawn.h"
#include "Player/PlayerCharacter.h"
#include "Player/ProgressionComponent.h"
#include "Player/WeaponData.h"
#include "Render/StaticMesh.h"
#include "Render/Texture.h"
#include "Shared/LocalPlayers.h"
#include "UI/GameViewportClient.h"
#include "UObject/DataAsset.h"

ZE_BEGIN_REFLECT(AJolletGameMode, nullptr, CLASS_None)
ZE_PROPERTY(experienceGemMesh)
ZE_PROPERTY(experienceGemMaterial)
ZE_PROPERTY(experienceGemScale)
ZE_PROPERTY(experienceGemHeight)
ZE_PROPERTY(coinMesh)
ZE_PROPERTY(coinScale)
ZE_PROPERTY(coinIcon)
ZE_PROPERTY(uiIcons)
ZE_PROPERTY(feedbackConfig)
ZE_PROPERTY(vfxLibrary)
ZE_PROPERTY(soundLibrary)
ZE_PROPERTY(skyClass)
ZE_PROPERTY(skyTimeOfDay)
ZE_PROPERTY(bSkyDayCycle)
ZE_PROPERTY(defaultSkyWeather)
ZE_PROPERTY(bossSkyWeather)
ZE_PROPERTY(calmSkyWeather)
ZE_PROPERTY(bSkyFollowsBosses)
ZE_PROPERTY(skyMorningTime)
ZE_PROPERTY(skyAfternoonTime)
ZE_PROPERTY(skyNightTime)
ZE_PROPERTY(skyWeatherBlendTime)
ZE_PROPERTY(selectedCharacter)
ZE_PROPERTY(resolvedCharacter)
ZE_PROPERTY(jolletTitle)
ZE_PROPERTY(jolletMessage)
ZE_PROPERTY(creditLines)
ZE_FUNCTION(GetRunTime)
ZE_FUNCTION(GetKillCount)
ZE_FUNCTION(IsRunOver)
ZE_FUNCTION(IsVictory)
ZE_FUNCTION(GetSelectedCharacter)
ZE_END_REFLECT()

#define LOCTEXT_NAMESPACE "ZimbleGameMode"

namespace
{
// The _C suffix names the class generated from the blueprint rather than the blueprint asset,
// which is what a class pointer has to resolve to.
constexpr const TCHAR* DefaultSkyClassPath = TEXT("/Game/SoStylized/Environment/Sky/PRESETS/BP_StylizedSky_Dreamy.BP_StylizedSky_Dreamy_C");
constexpr const TCHAR* ClearWeatherPath = TEXT("/Game/SoStylized/Environment/Sky/Weather/DA_Weather_Clear.DA_Weather_Clear");
constexpr const TCHAR* StormWeatherPath =
    TEXT("/Game/SoStylized/Environment/Sky/Weather/DA_Weather_Thunderstorm_Distant.DA_Weather_Thunderstorm_Distant");
constexpr float RecordCheckPeriod = 1.f;
// Shorter bests are too easy to beat to be worth a fanfare.
constexpr float MinRecordTimeToAnnounce = 60.f;
// Compared with the stored best, not the current count: with a best of 49, no kill record is
// announced however many enemies fall.
constexpr int32 MinRecordKillsToAnnounce = 50;
// Lower and upper limits for the speed factor in ApplyGameSpeed, so a run can be slowed to half
// speed but not sped up.
constexpr float MinGameSpeed = 0.5f;
constexpr float MaxGameSpeed = 1.f;
constexpr float RecordCueVolume = 0.8f;
constexpr int32 CoPilotControllerId = 1;
const FLinearColor RecordColour(1.f, 0.84f, 0.2f, 1.f);
const FLinearColor WeaponUnlockColour(0.55f, 0.85f, 1.f, 1.f);
} // namespace

AJolletGameMode::AJolletGameMode()
{
    // The in-run controller (AJolletPlayerController) replaces the engine's here once it exists.
    DefaultPawnClass = APlayerCharacter::StaticClass();
    // Soft pointers keep only the asset path, so constructing the game mode does not load the sky
    // or weather assets.
    skyClass = TSoftClassPtr<AActor>(FSoftObjectPath(DefaultSkyClassPath));
    defaultSkyWeather = TSoftObjectPtr<UDataAsset>(FSoftObjectPath(ClearWeatherPath));
    bossSkyWeather = TSoftObjectPtr<UDataAsset>(FSoftObjectPath(StormWeatherPath));
    calmSkyWeather = TSoftObjectPtr<UDataAsset>(FSoftObjectPath(ClearWeatherPath));
    jolletTitle = LOCTEXT("DefaultTitle", "Joyeux oriflune Tavio !");
    jolletMessage = LOCTEXT("DefaultMessage", "Tu as vaincu le gâteau géant. Plus qu'à souffler les bougies !");
}

// Measures from runStartTime rather than from world creation: a run started at world time 3 reads
// 7 when the world clock shows 10. Returns 0 without a world.
float AJolletGameMode::GetRunTime() const
{
    // Once the run is over the stored value is returned, so the reported time stops advancing
    // while the world clock goes on.
    if (bRunOver)
    {
        return frozenRunTime;
    }
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) - runStartTime : 0.f;
}

// Resolves the character on first use and caches it, so later changes to the run settings do not
// affect this game mode. The run settings take precedence, and selectedCharacter is the fallback.
// If both give null, nothing is cached and the next call tries again.
UCharacterData* AJolletGameMode::GetSelectedCharacter()
{
    if (!resolvedCharacter)
    {
        resolvedCharacter = UJolletRunSettings::Get()->ResolveSelectedCharacter();
    }
    if (!resolvedCharacter)
    {
        resolvedCharacter = selectedCharacter;
    }
    return resolvedCharacter;
}

// Returns null for a name that is not in the map, so callers need to handle a missing icon.
UTexture2D* AJolletGameMode::GetUiIcon(FName name) const
{
    const TObjectPtr<UTexture2D>* Icon = uiIcons.Find(name);
    return Icon ? Icon->Get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start and end

void AJolletGameMode::BeginPlay()
{
    Super::BeginPlay();
    runStartTime = float(GetWorld()->GetTimeSeconds());
    // Must be set before ReadRecordsToBeat and ApplyGameSpeed, which both branch on it.
    bPartyMode = UJolletUserSettings::Get()->bPartyMode;
    ReadRecordsToBeat();
    StartRecordTimer();
    ApplyGameSpeed();
    BindEnemyKills();
    // The run save (URunSaveSubsystem) resumes the chosen run on the next tick or deletes a stale
    // one here, then the 30-second autosave timer starts.
    AddCoPilotPlayer();
}

void AJolletGameMode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Local players belong to the game instance and outlive the world, so the co-pilot has to be
    // removed here or it would carry over into the next one.
    RemoveExtraLocalPlayers(GetGameInstance());
    if (UEnemySubsystem* Enemies = GetWorld()->GetSubsystem<UEnemySubsystem>())
    {
        Enemies->OnEnemyKilled.Remove(enemyKilledHandle);
    }
    enemyKilledHandle.Reset();
    Super::EndPlay(EndPlayReason);
}

// Takes a copy of the bests at the start, so the targets stay fixed if the profile changes during
// the run. Party mode uses 0, which is below both announcement minimums and therefore silences
// record announcements.
void AJolletGameMode::ReadRecordsToBeat()
{
    const UJolletUserSettings* Profile = UJolletUserSettings::Get();
    recordTimeToBeat = bPartyMode ? 0.f : Profile->bestRunTime;
    recordKillsToBeat = bPartyMode ? 0 : Profile->bestRunKills;
}

void AJolletGameMode::StartRecordTimer()
{
    GetWorld()->GetTimerManager().SetTimer(recordTimer, this, &AJolletGameMode::CheckTimeRecord, RecordCheckPeriod, true);
}

void AJolletGameMode::ApplyGameSpeed()
{
    UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    if (!Feedback)
    {
        return;
    }
    // Outside party mode the target is 1, which also resets a different factor left in the
    // subsystem. A party speed of 0.3 becomes 0.5, and 1.4 becomes 1.
    const float Speed = FMath::Clamp(bPartyMode ? UJolletUserSettings::Get()->GetPartySpeed() : 1.f, MinGameSpeed, MaxGameSpeed);
    if (FMath::Abs(Speed - Feedback->speedFactor) > 1e-8f)
    {
        Feedback->speedFactor = Speed;
        Feedback->bTimeDilated = true;
        Feedback->RefreshTimeDilation();
    }
}

void AJolletGameMode::BindEnemyKills()
{
    if (UEnemySubsystem* Enemies = GetWorld()->GetSubsystem<UEnemySubsystem>())
    {
        enemyKilledHandle = Enemies->OnEnemyKilled.AddUObject(this, &AJolletGameMode::HandleEnemyKilled);
    }
}

void AJolletGameMode::AddCoPilotPlayer()
{
    UGameViewportClient* Viewport = GetWorld()->GetGameViewport();
    // Player index 1 already being present means the second player exists, so a duplicate is not
    // created.
    if (!Viewport || UGameplayStatics::GetPlayerController(this, 1))
    {
        return;
    }
    // One full view for both: the star flies in the hero's picture.
    Viewport->SetForceDisableSplitscreen(true);
    UGameplayStatics::CreatePlayer(this, CoPilotControllerId, true);
}

// ---------------------------------------------------------------------------------------------
// Players

APlayerController* AJolletGameMode::SpawnPlayerController(ENetRole InRemoteRole, const FString& Options)
{
    // The count covers players that already have a controller, so the first one in sees 0 and gets
    // the regular class. Later ones, such as the player from AddCoPilotPlayer, get the co-pilot
    // controller.
    if (GetNumPlayers() == 0)
    {
        return Super::SpawnPlayerController(InRemoteRole, Options);
    }
    return SpawnPlayerControllerCommon(InRemoteRole, FVector::ZeroVector, FRotator::ZeroRotator, ACoPilotController::StaticClass());
}

UClass* AJolletGameMode::GetDefaultPawnClassForController(AController* InController)
{
    // The controller class chosen in SpawnPlayerController decides the pawn, so the two methods
    // must keep agreeing on ACoPilotController.
    if (Cast<ACoPilotController>(InController))
    {
        return ACoPilotPawn::StaticClass();
    }
    return Super::GetDefaultPawnClassForController(InController);
}

// ---------------------------------------------------------------------------------------------
// Kills and records

void AJolletGameMode::HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point)
{
    if (!bRunOver)
    {
        ++killCount;
        // Needs strictly more kills than the best. With a best of 120, kill 121 triggers the
        // message, and because the count rises by one, the displayed best + 1 equals the current
        // count. The flag limits this to one announcement per run.
        if (!bKillRecordAnnounced && recordKillsToBeat >= MinRecordKillsToAnnounce && killCount > recordKillsToBeat)
        {
            bKillRecordAnnounced = true;
            AnnounceRecord(
                FText::Format(LOCTEXT("RecordKills", "Nouveau record : {0} ennemis battus !"), FText::AsNumber(recordKillsToBeat + 1)));
        }
    }
    // Sits outside the run-over check, so a boss that dies after the run has ended still counts
    // towards the profile, although killCount stays unchanged. The type may be null.
    if (type && type->bIsBoss)
    {
        CountBossDefeated();
    }
}

void AJolletGameMode::CountBossDefeated()
{
    // The boss total lives in the profile and accumulates across runs. It is raised and saved
    // before the badges are refreshed and the unlock message looks at it.
    UJolletUserSettings* Profile = UJolletUserSettings::Get();
    ++Profile->bossesDefeated;
    Profile->SaveSettings();
    UJolletRunSettings::Get()->RefreshUnlockBadges();
    AnnounceWeaponUnlock(Profile->bossesDefeated);
}

void AJolletGameMode::CheckTimeRecord()
{
    if (bRunOver || bTimeRecordAnnounced)
    {
        return;
    }
    // Polled once per RecordCheckPeriod, so the message can come up to about a second late. A best
    // of 45 is below the minimum and is never announced; a best of 90 is announced at the first
    // check past 90.
    if (recordTimeToBeat >= MinRecordTimeToAnnounce && GetRunTime() > recordTimeToBeat)
    {
        bTimeRecordAnnounced = true;
        // One announcement is enough for a run, so the polling stops here.
        GetWorld()->GetTimerManager().ClearTimer(recordTimer);
        AnnounceRecord(LOCTEXT("RecordTime", "Nouveau record de survie !"));
    }
}

void AJolletGameMode::AnnounceRecord(const FText& text)
{
    if (UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>())
    {
        Feedback->PostFeed(text, RecordColour);
        Feedback->PlaySound(ZimbleCues::UIAchievement, RecordCueVolume, true);
    }
    // The first AFaceProgressionManager's Announce shows the banner here once it exists: title
    // LOCTEXT("RecordTitle", "NOUVEAU RECORD !"), the text as subtitle, RecordColour.
}

void AJolletGameMode::AnnounceWeaponUnlock(int32 bossCount)
{
    // The weapon pool is read from the first player's pawn. Without that pawn the boss still
    // counts, but no message appears.
    const APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
    if (!Pawn || UJolletUserSettings::Get()->bEverythingUnlocked)
    {
        return;
    }
    const UProgressionComponent* Progression = Pawn->FindComponentByClass<UProgressionComponent>();
    UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    if (!Progression || !Feedback)
    {
        return;
    }
    for (const UWeaponData* Weapon : Progression->weaponPool)
    {
        // Tests for equality so that a weapon is announced only when the total reaches its
        // threshold, not again at every later boss. With unlockBosses at 3, the third boss posts
        // the message and the fourth does not. This relies on the total rising by one per call;
        // several weapons sharing a threshold each get a message.
        if (Weapon && Weapon->unlockBosses == bossCount)
        {
            Feedback->PostFeed(FText::Format(LOCTEXT("WeaponUnlocked", "Nouvelle arme dans les offres : {0}"), Weapon->displayName),
                               WeaponUnlockColour);
        }
    }
}

#undef LOCTEXT_NAMESPACE
