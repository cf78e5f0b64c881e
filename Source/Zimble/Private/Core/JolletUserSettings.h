// The player's profile: options, key bindings, the next run's choices and everything the game
// remembers between runs. There is one profile, the class default object, loaded from the
// game-user-settings config when first asked for; every area reads and changes it in place and
// saves it at once (SaveSettings) after each change. Game thread only.
#pragma once

#include "CoreMinimal.h"
#include "Input/Keys.h"
#include "Save/GameUserSettings.h"
#include "Shared/ZMSoundCategory.h"

UCLASS(config = GameUserSettings)
class UJolletUserSettings : public UGameUserSettings
{
public:
    GENERATED_BODY(UJolletUserSettings, UGameUserSettings)
    UJolletUserSettings();

    // The profile; never null.
    UFUNCTION(BlueprintPure)
    static UJolletUserSettings* Get();

    // SaveSettings (inherited) writes every config property at once.

    UFUNCTION(BlueprintPure)
    float GetHudScale() const;
    UFUNCTION(BlueprintPure)
    float GetSafeZone() const;
    // 0..10, whatever the file says.
    UFUNCTION(BlueprintPure)
    int32 GetScreenShake() const;
    UFUNCTION(BlueprintPure)
    int32 GetRumble() const;
    // The game speed factor: 1 outside party mode.
    UFUNCTION(BlueprintPure)
    float GetPartySpeed() const;
    UFUNCTION(BlueprintPure)
    bool IsPartyMode() const { return bPartyMode; }
    // Shuffling only starts once a run was won.
    UFUNCTION(BlueprintPure)
    bool IsCubeShuffled() const { return bShuffledCube && victories > 0; }
    // The chosen ERunDifficulty, at most Spicy.
    UFUNCTION(BlueprintPure)
    static int32 GetSelectedDifficulty();
    // (volume / 10) squared; Auto is the master volume.
    UFUNCTION(BlueprintPure)
    float GetVolume(EZMSoundCategory Category) const;

    // Pushes the volumes into the user sound mix of the context's world.
    UFUNCTION(BlueprintCallable)
    static void ApplyVolumes(const UObject* WorldContextObject);
    UFUNCTION(BlueprintCallable)
    void ApplyMotionBlur();
    // The television preset; the caller saves.
    UFUNCTION(BlueprintCallable)
    void SetTvMode(bool bOn);

    UFUNCTION(BlueprintPure)
    static bool HasAchievement(FName Id);
    UFUNCTION(BlueprintPure)
    static bool HasNewBadge(FName Badge);
    UFUNCTION(BlueprintPure)
    static bool HasAnyNewBadge();
    // Saves only when the badge was there.
    UFUNCTION(BlueprintCallable)
    static void ClearNewBadge(FName Badge);
    UFUNCTION(BlueprintCallable)
    static void ResetBindings();

    // ---- Options ----
    UPROPERTY(config)
    float hudScale = 1.0f;
    UPROPERTY(config)
    float safeZone = 0.0f;
    UPROPERTY(config)
    bool bCalmHud = true;
    UPROPERTY(config)
    bool bDamageNumbers = true;
    UPROPERTY(config)
    bool bHitDirection = true;
    UPROPERTY(config)
    bool bDashAtFeet = true;
    UPROPERTY(config)
    int32 screenShake = 10;
    UPROPERTY(config)
    int32 rumble = 7;
    UPROPERTY(config)
    bool bReduceFlashes = false;
    UPROPERTY(config)
    bool bHighReadability = false;
    UPROPERTY(config)
    bool bSoundCues = false;
    UPROPERTY(config)
    bool bWideView = false;
    UPROPERTY(config)
    bool bTvMode = false;
    UPROPERTY(config)
    bool bMotionBlur = false;
    UPROPERTY(config)
    int32 masterVolume = 10;
    UPROPERTY(config)
    int32 musicVolume = 7;
    UPROPERTY(config)
    int32 effectsVolume = 8;
    UPROPERTY(config)
    int32 interfaceVolume = 8;

    // ---- Bindings, by remap row id ----
    UPROPERTY(config)
    TMap<FName, FKey> keyboardBindings;
    UPROPERTY(config)
    TMap<FName, FKey> gamepadBindings;

    // ---- Next run ----
    UPROPERTY(config)
    FName selectedCharacter;
    UPROPERTY(config)
    uint8 selectedDifficulty = 1;
    UPROPERTY(config)
    int32 selectedCandles = 0;

    // ---- Remembered between runs ----
    UPROPERTY(config)
    int32 unlockedCandles = 0;
    UPROPERTY(config)
    int32 bossesDefeated = 0;
    UPROPERTY(config)
    bool bSpicyVictory = false;
    UPROPERTY(config)
    int32 bestCandleVictory = 0;
    UPROPERTY(config)
    bool bPartyMode = false;
    UPROPERTY(config)
    int32 partySpeed = 85;
    UPROPERTY(config)
    bool bShuffledCube = true;
    UPROPERTY(config)
    float afterPartyBestTime = 0.0f;
    UPROPERTY(config)
    int32 afterPartyBestCandles = 0;
    UPROPERTY(config)
    bool bPacifistDone = false;
    UPROPERTY(config)
    int32 runsPlayed = 0;
    UPROPERTY(config)
    int32 victories = 0;
    UPROPERTY(config)
    int32 lifetimeKills = 0;
    UPROPERTY(config)
    bool bGraphicsDetected = false;
    UPROPERTY(config)
    bool bTutorial = true;
    UPROPERTY(config)
    TArray<FName> tutorialSeen;
    UPROPERTY(config)
    float bestRunTime = 0.0f;
    UPROPERTY(config)
    int32 bestRunKills = 0;
    UPROPERTY(config)
    TArray<FName> achievements;
    UPROPERTY(config)
    TArray<FName> padlockUnlocks;
    UPROPERTY(config)
    bool bEverythingUnlocked = false;
    UPROPERTY(config)
    TArray<FName> knownUnlocks;
    UPROPERTY(config)
    TArray<FName> newBadges;
};
