// What happens during one run (time, distance, rolls, kills by kind, damage, healing, loot,
// dashes, specials, time on each face, the kill combo), counted from zero at every level load
// and turned into the run summary's lines. Kills come from the enemy subsystem's kill event, the
// rest through the Record calls of the damage routine and the hero's feedback component. It
// ticks with the world on the dilated game clock, not while paused.
#pragma once

#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/WorldSubsystem.h"
#include "Shared/DamageSource.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"

class ACubeWorld;
class UEnemySubsystem;
class UEnemyTypeData;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnComboChanged, int32 /*combo*/);

struct FDefeatedBoss
{
    FText name;
    // Run seconds at the kill.
    float time = 0.f;
};

USTRUCT(BlueprintType)
struct FRunStatLine
{
    GENERATED_BODY(FRunStatLine)

    UPROPERTY(BlueprintReadOnly)
    FText label;
    UPROPERTY(BlueprintReadOnly)
    FText value;
    // A section title; its value is empty.
    UPROPERTY(BlueprintReadOnly)
    bool bHeader = false;
};

UCLASS()
class URunStatsSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(URunStatsSubsystem, UTickableWorldSubsystem)
    URunStatsSubsystem() = default;

    // Items and any later source share the last bucket; returns the bucket's new total.
    float RecordDamageDealt(float amount, EDamageSource source);
    // Positive damage ends the combo; a fully absorbed hit keeps it.
    void RecordDamageTaken(float amount, bool blocked);
    void RecordHealing(float amount);
    void RecordCoins(int32 amount);
    void RecordExperience(int32 amount);
    void RecordDistance(float delta);
    void RecordLevel(int32 level);
    void RecordDash();
    void RecordSpecialUsed();
    void RecordGiftOpened();
    int32 GetCombo() const { return combo; }
    // The combo bar's fill toward the next multiple of 50.
    float GetComboProgress() const;
    // The run summary: sections run, combat, bosses, loot, bestiary and faces.
    TArray<FRunStatLine> BuildSummaryLines() const;
    void HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point);

    // ---- USubsystem / tickable ----
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(URunStatsSubsystem, STATGROUP_Tickables); }

    // ---- State ----
    FOnComboChanged OnComboChanged;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    UPROPERTY(Transient)
    TMap<TObjectPtr<UEnemyTypeData>, int32> killsPerType;
    TArray<FDefeatedBoss> defeatedBosses;
    // 0 weapons, 1 items, 2 any other source.
    float damageDealt[3] = {0.f, 0.f, 0.f};
    float timeOnFace[NumCubeSides] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
    float runTime = 0.f;
    int32 enemiesKilled = 0;
    float biggestHit = 0.f;
    float damageTaken = 0.f;
    int32 hitsTaken = 0;
    int32 shieldBlocks = 0;
    float healed = 0.f;
    int32 coinsCollected = 0;
    int32 experienceCollected = 0;
    int32 dashes = 0;
    int32 specialsUsed = 0;
    int32 giftsOpened = 0;
    float distance = 0.f;
    int32 levelReached = 1;
    int32 edgeCrossings = 0;
    int32 combo = 0;
    int32 bestCombo = 0;
    // Count: no still tick yet.
    uint8 lastTopFace = uint8(ECubeSide::Count);
    FDelegateHandle enemyKilledHandle;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    void AddRunLines(TArray<FRunStatLine>& Lines) const;
    void AddCombatLines(TArray<FRunStatLine>& Lines) const;
    void AddBossLines(TArray<FRunStatLine>& Lines) const;
    void AddLootLines(TArray<FRunStatLine>& Lines) const;
    void AddBestiaryLines(TArray<FRunStatLine>& Lines) const;
    void AddFaceLines(TArray<FRunStatLine>& Lines) const;
};
