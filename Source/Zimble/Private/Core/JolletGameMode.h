// The cube level's game mode, the referee of one run: it starts the run clock (world game time,
// so it stops under pause and follows dilation), reads the records to beat, counts kills,
// announces a new survival and kill record once each and counts defeated bosses into the profile.
// It also carries the assets and texts other run services read from it: the feedback
// subsystem's libraries, the pickups' visuals, the icons and the victory texts. It adds the
// co-pilot's local player and hands out both players' controller and pawn classes. Other areas
// find it as the world's authority game mode cast to this class (none in the menu level).
#pragma once

#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/TimerManager.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class UCharacterData;
class UDataAsset;
class UEnemyTypeData;
class UFeedbackConfig;
class UMaterialInterface;
class USoundLibrary;
class UStaticMesh;
class UTexture2D;
class UVfxLibrary;

DECLARE_MULTICAST_DELEGATE(FOnRunWon);

UCLASS()
class AJolletGameMode : public AGameModeBase
{
public:
    GENERATED_BODY(AJolletGameMode, AGameModeBase)
    AJolletGameMode();

    // The value frozen when the run ended, else world time since the run started.
    UFUNCTION(BlueprintPure)
    float GetRunTime() const;
    UFUNCTION(BlueprintPure)
    int32 GetKillCount() const { return killCount; }
    UFUNCTION(BlueprintPure)
    bool IsRunOver() const { return bRunOver; }
    UFUNCTION(BlueprintPure)
    bool IsVictory() const { return bVictory; }
    // The profile's hero (cached), else selectedCharacter.
    UFUNCTION(BlueprintPure)
    UCharacterData* GetSelectedCharacter();
    UTexture2D* GetCoinIcon() const { return coinIcon; }
    // Null for a name not in uiIcons.
    UTexture2D* GetUiIcon(FName name) const;

    // Bound to every kill: counts it while the run goes on; a boss reaches the profile always.
    void HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point);
    // Every second: the survival record, once, and only for a best of a minute or more.
    void CheckTimeRecord();
    void AnnounceRecord(const FText& text);
    void AnnounceWeaponUnlock(int32 bossCount);

    // AGameModeBase: every player after the first is the co-pilot.
    APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options) override;
    UClass* GetDefaultPawnClassForController(AController* InController) override;

    // ---- Content ----
    UPROPERTY(EditAnywhere)
    TObjectPtr<UStaticMesh> experienceGemMesh;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UMaterialInterface> experienceGemMaterial;
    UPROPERTY(EditAnywhere)
    float experienceGemScale = 1.f;
    UPROPERTY(EditAnywhere)
    float experienceGemHeight = 30.f;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UStaticMesh> coinMesh;
    UPROPERTY(EditAnywhere)
    float coinScale = 1.f;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UTexture2D> coinIcon;
    UPROPERTY(EditAnywhere)
    TMap<FName, TObjectPtr<UTexture2D>> uiIcons;
    // Taken by the feedback subsystem when the world begins play.
    UPROPERTY(EditAnywhere)
    TObjectPtr<UFeedbackConfig> feedbackConfig;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UVfxLibrary> vfxLibrary;
    UPROPERTY(EditAnywhere)
    TObjectPtr<USoundLibrary> soundLibrary;
    // The sky subsystem's tuning.
    UPROPERTY(EditAnywhere)
    TSoftClassPtr<AActor> skyClass;
    UPROPERTY(EditAnywhere)
    float skyTimeOfDay = -1.f;
    UPROPERTY(EditAnywhere)
    bool bSkyDayCycle = false;
    UPROPERTY(EditAnywhere)
    TSoftObjectPtr<UDataAsset> defaultSkyWeather;
    UPROPERTY(EditAnywhere)
    TSoftObjectPtr<UDataAsset> bossSkyWeather;
    UPROPERTY(EditAnywhere)
    TSoftObjectPtr<UDataAsset> calmSkyWeather;
    UPROPERTY(EditAnywhere)
    bool bSkyFollowsBosses = true;
    UPROPERTY(EditAnywhere)
    float skyMorningTime = 120.f;
    UPROPERTY(EditAnywhere)
    float skyAfternoonTime = 470.f;
    UPROPERTY(EditAnywhere)
    float skyNightTime = 720.f;
    UPROPERTY(EditAnywhere)
    float skyWeatherBlendTime = 4.f;
    // The hero when none can be resolved from the profile.
    UPROPERTY(EditAnywhere)
    TObjectPtr<UCharacterData> selectedCharacter;
    UPROPERTY(Transient)
    TObjectPtr<UCharacterData> resolvedCharacter;
    UPROPERTY(EditAnywhere)
    FText jolletTitle;
    UPROPERTY(EditAnywhere)
    FText jolletMessage;
    UPROPERTY(EditAnywhere)
    TArray<FText> creditLines;

    // ---- Run state (the HUD, the end screens and the controller read it) ----
    FOnRunWon OnRunWon;
    bool bCandleUnlocked = false;
    bool bVictory = false;
    FVector victoryLocation = FVector::ZeroVector;
    // World seconds at which the run clock reads zero.
    float runStartTime = 0.f;
    float frozenRunTime = 0.f;
    int32 killCount = 0;
    bool bRunOver = false;
    FTimerHandle autoSaveTimer;
    FDelegateHandle enemyKilledHandle;
    // 0 in party mode.
    float recordTimeToBeat = 0.f;
    int32 recordKillsToBeat = 0;
    bool bTimeRecordAnnounced = false;
    bool bKillRecordAnnounced = false;
    FTimerHandle recordTimer;
    bool bAfterParty = false;
    float afterPartyStartTime = 0.f;
    int32 afterPartyCandles = 0;
    bool bAfterPartyRecord = false;
    FTimerHandle afterPartyTimer;
    int32 killsAtVictory = 0;
    int32 lastDepositCoins = 0;
    bool bPartyMode = false;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    void ReadRecordsToBeat();
    void StartRecordTimer();
    // Party mode slows the whole game through the feedback subsystem's speed factor.
    void ApplyGameSpeed();
    void BindEnemyKills();
    // Local player 1 on pad 1, sharing the one full view; nothing without a viewport or when it exists.
    void AddCoPilotPlayer();
    void CountBossDefeated();
};
