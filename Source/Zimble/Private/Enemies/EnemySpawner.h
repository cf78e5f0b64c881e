// The wave spawner placed in the cube level: it turns run time into enemies through a table of
// wave rows whose rates grow with time, writes the run's difficulty (health, damage and speed
// multipliers, elite and tier chances) into the enemy subsystem every frame, picks spawn points
// away from the hero, starts the sugar rush late in a run and takes the rows of each face that
// opens. Ticks every frame on the game clock, before the enemy subsystem; its clock stands still
// while the cube rolls. The game mode stops and resumes it, the face progression adds rows and
// bosses defeated, the gift spawner asks for ambush rings.
#pragma once

#include "Core/JolletRunSettings.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Shared/CubeSide.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"

class UCurveFloat;
class UEnemySubsystem;
class UEnemyTypeData;

// One row of the wave table: one kind spawned from startTime on at a rate that grows with time.
USTRUCT(BlueprintType)
struct FEnemySpawnWave
{
    GENERATED_BODY(FEnemySpawnWave)

    // Rows without a kind are skipped.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TObjectPtr<UEnemyTypeData> enemyType;
    // Run seconds.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float startTime = 0.f;
    // Negative: never stops.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float endTime = -1.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float spawnsPerSecond = 1.f;
    // Added to the rate per minute since startTime.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float spawnRateGrowthPerMinute = 0.5f;
    // Empty: any face.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TArray<ECubeSide> allowedFaces;
};

UCLASS()
class AEnemySpawner : public AActor
{
public:
    GENERATED_BODY(AEnemySpawner, AActor)
    AEnemySpawner();

    // Run time back to 0 and one empty accumulator per row.
    UFUNCTION(BlueprintCallable)
    void StartWaves();
    // The run time is kept.
    UFUNCTION(BlueprintCallable)
    void StopWaves();
    // Runs on from the same run time (the after-party).
    void ResumeWaves();
    UFUNCTION(BlueprintPure)
    float GetRunTime() const { return runTime; }
    // A resumed run continues the wave table there; a negative or non-finite time reads as 0.
    void SetRunTime(float seconds);
    void NotifyBossDefeated();
    // The run's modifiers again, then health, damage and spawn rate scaled by the candles lit.
    void SetAfterPartyCandles(int32 candles);
    // Copies of the rows, shifted to start now and kept to that face.
    void AddFaceWaves(const TArray<FEnemySpawnWave>& rows, ECubeSide face);
    // An ambush ring of single enemies of the kinds active now; the number that spawned.
    int32 SpawnBurst(FFacePoint point, float radius, int32 count);
    // False when no face can take the row or six tries found no point.
    bool FindSpawnPoint(const FEnemySpawnWave& row, FFacePoint& outPoint) const;

    // ---- AActor ----
    void Tick(float DeltaSeconds) override;

    // ---- Tuning ----
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TArray<FEnemySpawnWave> waves;
    // Of run seconds, multiplying every rate; negative values count as 0.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TObjectPtr<UCurveFloat> spawnRateMultiplierCurve;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float healthGrowthPerMinute = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float healthGrowthPerSquaredMinute = 0.009f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float damageGrowthPerMinute = 0.09f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float speedGrowthPerMinute = 0.025f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float maxSpeedMultiplier = 1.35f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float spawnGrowthPerMinute = 0.08f;
    // Added to the health and damage multipliers per boss.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float growthPerBossDefeated = 0.15f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float eliteStartTime = 60.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float eliteBaseChance = 0.01f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float eliteChancePerMinute = 0.004f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float eliteMaxChance = 0.05f;
    // From then on elites may carry two affixes.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float eliteTwoAffixesTime = 480.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float purpleStartTime = 780.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float purpleChancePerMinute = 0.08f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float purpleMaxChance = 0.35f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float redStartTime = 960.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float redChancePerMinute = 0.07f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float redMaxChance = 0.3f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    bool bAutoStart = true;
    // On the player's face.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float minDistanceFromPlayer = 2000.f;
    // Chance to try a point near the player first.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float nearSpawnChance = 0.65f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float nearSpawnMaxDistance = 3400.f;
    // Kept free along the face edges.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float edgeMargin = 100.f;
    // Spawn requests (groups) per frame over all rows.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    int32 maxSpawnsPerFrame = 20;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float sugarRushStartTime = 1500.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float sugarRushSpawnMultiplier = 2.f;
    // Health growth per minute since the rush began.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float sugarRushHealthPerMinute = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float sugarRushExperienceMultiplier = 1.5f;

    // ---- Run state ----
    FRunDifficultyModifiers runModifiers;
    // Once started, for the rest of the run.
    bool bSugarRush = false;
    // finalBossDirector, a weak pointer to the world's first AFinalBossDirector, comes here once it exists.

    int32 bossesDefeated = 0;
    // One per row.
    TArray<float> spawnAccumulators;
    float runTime = 0.f;
    bool bRunning = false;

protected:
    void BeginPlay() override;

private:
    // Tick steps, in the order they run.
    bool CanAdvance() const;
    void CheckSugarRush();
    void WriteRunValues() const;
    void SpawnFromRows(float deltaSeconds);

    void StartSugarRush();
    bool IsRowActive(const FEnemySpawnWave& row) const;
    // The rate factor every row shares this frame: growth, curve, rush and run modifier.
    float SharedRateFactor() const;
    bool TrySpawnNearPlayer(float extent, FFacePoint& outPoint) const;
    bool TrySpawnAnywhere(const ECubeSide* faces, int32 faceCount, float extent, FFacePoint& outPoint) const;
};
