/*
 * Turns a run clock into enemy spawns and difficulty. Each tick in which the waves run and the
 * cube is not rotating advances the clock, may start the one-time sugar rush, writes the
 * difficulty multipliers and chances into the enemy subsystem, and then lets every active wave row
 * earn fractional spawns that become groups at chosen face points. Bursts and rows added during
 * play draw on the same table and clock. The table and the accumulators are parallel arrays
 * matched by index, so a change to one needs the same change to the other.
 */
#include "Enemies/EnemySpawner.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemyRules.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"
#include "Player/ProgressionComponent.h"
#include "Render/CurveFloat.h"

ZE_BEGIN_REFLECT_STRUCT(FEnemySpawnWave)
ZE_PROPERTY(enemyType)
ZE_PROPERTY(startTime)
ZE_PROPERTY(endTime)
ZE_PROPERTY(spawnsPerSecond)
ZE_PROPERTY(spawnRateGrowthPerMinute)
ZE_PROPERTY(allowedFaces)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(AEnemySpawner, nullptr, CLASS_None)
ZE_PROPERTY(waves)
ZE_PROPERTY(spawnRateMultiplierCurve)
ZE_PROPERTY(healthGrowthPerMinute)
ZE_PROPERTY(healthGrowthPerSquaredMinute)
ZE_PROPERTY(damageGrowthPerMinute)
ZE_PROPERTY(speedGrowthPerMinute)
ZE_PROPERTY(maxSpeedMultiplier)
ZE_PROPERTY(spawnGrowthPerMinute)
ZE_PROPERTY(growthPerBossDefeated)
ZE_PROPERTY(eliteStartTime)
ZE_PROPERTY(eliteBaseChance)
ZE_PROPERTY(eliteChancePerMinute)
ZE_PROPERTY(eliteMaxChance)
ZE_PROPERTY(eliteTwoAffixesTime)
ZE_PROPERTY(purpleStartTime)
ZE_PROPERTY(purpleChancePerMinute)
ZE_PROPERTY(purpleMaxChance)
ZE_PROPERTY(redStartTime)
ZE_PROPERTY(redChancePerMinute)
ZE_PROPERTY(redMaxChance)
ZE_PROPERTY(bAutoStart)
ZE_PROPERTY(minDistanceFromPlayer)
ZE_PROPERTY(nearSpawnChance)
ZE_PROPERTY(nearSpawnMaxDistance)
ZE_PROPERTY(edgeMargin)
ZE_PROPERTY(maxSpawnsPerFrame)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(sugarRushStartTime)
ZE_PROPERTY(sugarRushSpawnMultiplier)
ZE_PROPERTY(sugarRushHealthPerMinute)
ZE_PROPERTY(sugarRushExperienceMultiplier)
ZE_FUNCTION(StartWaves)
ZE_FUNCTION(StopWaves)
ZE_FUNCTION(GetRunTime)
ZE_END_REFLECT()

#define LOCTEXT_NAMESPACE "ZimbleSpawn"

namespace
{
// Tries per spawn point, near the player and then anywhere.
constexpr int32 SpawnPointTries = 6;
// The multipliers never fall below this, whatever the modifiers.
constexpr float MinRunMultiplier = 0.1f;
// A burst ring's spread of distance, and how far toward the edges it may reach.
constexpr float BurstMinDistance = 0.85f;
constexpr float BurstMaxDistance = 1.15f;
constexpr float BurstEdgeFraction = 0.95f;
// Distinct kinds a burst draws from; more rows than that add no kind.
constexpr int32 MaxBurstKinds = 32;
const FLinearColor SugarRushColour(1.f, 0.35f, 0.75f, 1.f);
constexpr float SugarRushTrauma = 0.3f;
constexpr float SugarRushCueVolume = 1.f;

// A chance that starts at 0 at start, climbs by perMinute and stops at the cap.
float Ramp(float time, float start, float base, float perMinute, float cap)
{
    // Zero before start, then base at once. With start 120, base 0.05, 0.02 per minute and cap
    // 0.3, time 300 is three minutes in and gives 0.05 + 0.06 = 0.11.
    if (time < start)
    {
        return 0.f;
    }
    return FMath::Clamp(FMath::Min(base + (time - start) * perMinute / 60.f, cap), 0.f, 1.f);
}

bool Allows(const FEnemySpawnWave& row, ECubeSide face)
{
    // An empty list means every face, so a row restricted to no face at all cannot be expressed
    // this way.
    return row.allowedFaces.Num() == 0 || row.allowedFaces.Contains(face);
}

bool IsFaceIndex(ECubeSide face)
{
    return uint8(face) < NumCubeSides;
}
} // namespace

AEnemySpawner::AEnemySpawner()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AEnemySpawner::BeginPlay()
{
    Super::BeginPlay();
    enemySubsystem = GetWorld()->GetSubsystem<UEnemySubsystem>();
    // Replaces whatever runModifiers held, so SetAfterPartyCandles only lasts when it is called
    // after this.
    runModifiers = UJolletRunSettings::Get()->GetRunModifiers();
    // finalBossDirector = the world's first AFinalBossDirector here once it exists.
    if (bAutoStart)
    {
        StartWaves();
    }
}

void AEnemySpawner::StartWaves()
{
    // The clock goes back to zero here, so a SetRunTime meant for a restored run has to follow
    // this call. ResumeWaves keeps the clock.
    runTime = 0.f;
    spawnAccumulators.Init(0.f, waves.Num());
    bRunning = true;
}

void AEnemySpawner::StopWaves()
{
    bRunning = false;
}

void AEnemySpawner::ResumeWaves()
{
    // Matching accumulators keep their fractions, so a pause loses no partly earned spawn. A
    // mismatch can no longer be trusted by index, and every row restarts from zero.
    if (spawnAccumulators.Num() != waves.Num())
    {
        spawnAccumulators.Init(0.f, waves.Num());
    }
    bRunning = true;
}

void AEnemySpawner::SetRunTime(float seconds)
{
    // NaN and infinity become 0 and negatives are raised to 0, because a non-finite clock would
    // spread into every multiplier and accumulator.
    runTime = FMath::IsFinite(seconds) ? FMath::Max(seconds, 0.f) : 0.f;
}

void AEnemySpawner::NotifyBossDefeated()
{
    // Takes effect through WriteRunValues on the next tick that advances.
    ++bossesDefeated;
}

void AEnemySpawner::SetAfterPartyCandles(int32 candles)
{
    const UJolletRunSettings* Settings = UJolletRunSettings::Get();
    // Starts again from the settings on each call, so repeated calls replace the candle bonus
    // instead of compounding it. Three candles at 0.1 health each give 1.3 times the configured
    // health; a negative count acts as 0.
    runModifiers = Settings->GetRunModifiers();
    const float Candles = float(FMath::Max(candles, 0));
    runModifiers.health *= 1.f + Candles * Settings->perCandle.health;
    runModifiers.damage *= 1.f + Candles * Settings->perCandle.damage;
    runModifiers.spawnRate *= 1.f + Candles * Settings->perCandle.spawnRate;
}

void AEnemySpawner::AddFaceWaves(const TArray<FEnemySpawnWave>& rows, ECubeSide face)
{
    // Reserved first, so rows stays valid even when it is the table itself.
    const int32 Count = rows.Num();
    // Count is read before the table grows, which also ends the loop when rows is the table
    // itself.
    waves.Reserve(waves.Num() + Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        FEnemySpawnWave& Copy = waves.Add_GetRef(rows[Index]);
        // Times in the incoming rows are relative to this call. A row from 30 to 90 added at clock
        // 120 runs from 150 to 210. A negative endTime means no end and must stay negative, so it
        // is not shifted.
        Copy.startTime += runTime;
        if (Copy.endTime >= 0.f)
        {
            Copy.endTime += runTime;
        }
        Copy.allowedFaces.Reset();
        Copy.allowedFaces.Add(face);
        // Keeps the accumulators in step with the table without disturbing the fractions of
        // earlier rows.
        spawnAccumulators.Add(0.f);
    }
}

int32 AEnemySpawner::SpawnBurst(FFacePoint point, float radius, int32 count)
{
    ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    if (!Cube || count < 1 || !IsFaceIndex(point.face))
    {
        return 0;
    }
    TArray<UEnemyTypeData*, TInlineAllocator<MaxBurstKinds>> Kinds;
    for (const FEnemySpawnWave& Row : waves)
    {
        if (IsRowActive(Row) && Allows(Row, point.face) && Kinds.Num() < MaxBurstKinds)
        {
            // Each kind counts once however many rows use it, so the later draw gives all kinds
            // equal odds regardless of their rows' rates. IsRowActive has already excluded null
            // types.
            Kinds.AddUnique(Row.enemyType.Get());
        }
    }
    if (Kinds.Num() == 0)
    {
        return 0;
    }

    const double Limit = BurstEdgeFraction * Cube->GetHalfSize();
    const double Phase = EnemyRules::Roll() * 2.0 * PI;
    int32 Spawned = 0;
    for (int32 Index = 0; Index < count; ++Index)
    {
        // Even spacing around the ring with one shared random phase: a count of 4 puts the points
        // 90 degrees apart, turned differently on each burst.
        const double Angle = Index * 2.0 * PI / count + Phase;
        const double Distance = radius * FMath::FRandRange(BurstMinDistance, BurstMaxDistance);
        const FVector2D Offset(FMath::Cos(Angle) * Distance, FMath::Sin(Angle) * Distance);
        // Each axis is clamped separately, so a point past an edge slides onto the limit instead
        // of being dropped. With a half size of 1000 the limit is 950.
        const FVector2D Position(FMath::Clamp(point.position.X + Offset.X, -Limit, Limit),
                                 FMath::Clamp(point.position.Y + Offset.Y, -Limit, Limit));
        UEnemyTypeData* Kind = Kinds[FMath::RandRange(0, Kinds.Num() - 1)];
        // Counts only the spawns that succeeded, so the result may be lower than count.
        Spawned += enemySubsystem->SpawnEnemy(Kind, FFacePoint(point.face, Position)) ? 1 : 0;
    }
    return Spawned;
}

bool AEnemySpawner::FindSpawnPoint(const FEnemySpawnWave& row, FFacePoint& outPoint) const
{
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    if (!Cube)
    {
        return false;
    }
    ECubeSide Candidates[NumCubeSides];
    int32 CandidateCount = 0;
    bool bPlayerFaceOpen = false;
    const bool bHasPlayer = enemySubsystem->HasPlayer();
    const ECubeSide PlayerFace = enemySubsystem->GetPlayerFacePoint().face;
    for (int32 Index = 0; Index < NumCubeSides; ++Index)
    {
        const ECubeSide Face = ECubeSide(Index);
        if (!Cube->IsFaceLocked(Face) && Allows(row, Face))
        {
            Candidates[CandidateCount++] = Face;
            // Set only when a player exists and this row may use the player's unlocked face;
            // TrySpawnNearPlayer relies on that and checks neither.
            bPlayerFaceOpen |= bHasPlayer && Face == PlayerFace;
        }
    }
    if (CandidateCount == 0)
    {
        return false;
    }

    const float Extent = FMath::Max(Cube->GetHalfSize() - edgeMargin, 0.f);
    // A near attempt that finds no point falls through to the search over all candidates, which
    // may still pick the player's face.
    if (bPlayerFaceOpen && EnemyRules::Roll() < nearSpawnChance && TrySpawnNearPlayer(Extent, outPoint))
    {
        return true;
    }
    return TrySpawnAnywhere(Candidates, CandidateCount, Extent, outPoint);
}

bool AEnemySpawner::TrySpawnNearPlayer(float extent, FFacePoint& outPoint) const
{
    const FFacePoint Player = enemySubsystem->GetPlayerFacePoint();
    // Keeps the range from inverting when the near maximum is set below the minimum distance.
    const float MaxDistance = FMath::Max(nearSpawnMaxDistance, minDistanceFromPlayer);
    for (int32 Try = 0; Try < SpawnPointTries; ++Try)
    {
        const FVector2D Direction = EnemyRules::RandomDirection();
        const FVector2D Position = Player.position + Direction * FMath::FRandRange(minDistanceFromPlayer, MaxDistance);
        // Points outside the extent are retried rather than clamped, since clamping could pull
        // them closer to the player than the minimum distance.
        if (FMath::Abs(Position.X) <= extent && FMath::Abs(Position.Y) <= extent)
        {
            outPoint = FFacePoint(Player.face, Position);
            return true;
        }
    }
    return false;
}

bool AEnemySpawner::TrySpawnAnywhere(const ECubeSide* faces, int32 faceCount, float extent, FFacePoint& outPoint) const
{
    const bool bHasPlayer = enemySubsystem->HasPlayer();
    const FFacePoint Player = enemySubsystem->GetPlayerFacePoint();
    const double MinDistanceSquared = double(minDistanceFromPlayer) * minDistanceFromPlayer;
    for (int32 Try = 0; Try < SpawnPointTries; ++Try)
    {
        // Needs at least one face, which FindSpawnPoint ensures by returning early on none.
        const ECubeSide Face = faces[FMath::RandRange(0, faceCount - 1)];
        const FVector2D Position(FMath::FRandRange(-extent, extent), FMath::FRandRange(-extent, extent));
        // The distance only matters on the player's own face, as positions on different faces are
        // not in the same plane.
        if (!bHasPlayer || Face != Player.face || FVector2D::DistSquared(Position, Player.position) >= MinDistanceSquared)
        {
            outPoint = FFacePoint(Face, Position);
            return true;
        }
    }
    return false;
}

void AEnemySpawner::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!CanAdvance())
    {
        return;
    }
    // The order matters: the rush flag and the run values are settled for the new time before any
    // row spawns. CanAdvance has also established that enemySubsystem is set, which the steps
    // below use unchecked.
    runTime += DeltaSeconds;
    CheckSugarRush();
    WriteRunValues();
    SpawnFromRows(DeltaSeconds);
}

bool AEnemySpawner::CanAdvance() const
{
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    // During a rotation the clock stands still too, so waves are delayed, not skipped.
    return bRunning && Cube && !Cube->IsRotating();
}

void AEnemySpawner::CheckSugarRush()
{
    // The rush waits while AFinalBossDirector::HasFinaleStarted (finalBossDirector) says the finale runs, once it exists.
    if (!bSugarRush && runTime >= sugarRushStartTime)
    {
        StartSugarRush();
    }
}

void AEnemySpawner::WriteRunValues() const
{
    const float Minutes = runTime / 60.f;
    const float RushHealth = bSugarRush ? 1.f + FMath::Max(runTime - sugarRushStartTime, 0.f) * sugarRushHealthPerMinute / 60.f : 1.f;
    // Boss growth adds to the time growth instead of multiplying it, and feeds damage and health
    // but not speed.
    const float BossGrowth = bossesDefeated * growthPerBossDefeated;

    UEnemySubsystem& Enemies = *enemySubsystem;
    Enemies.damageMultiplier = FMath::Max((1.f + Minutes * damageGrowthPerMinute + BossGrowth) * runModifiers.damage, MinRunMultiplier);
    Enemies.speedMultiplier = FMath::Max(FMath::Min(1.f + Minutes * speedGrowthPerMinute, maxSpeedMultiplier), MinRunMultiplier);
    // At 10 minutes with growth 0.1 and 0.01 squared, no bosses and neutral modifiers, the sum is
    // 1 + 1 + 1 = 3. A rush factor of 2 makes it 6.
    Enemies.healthMultiplier =
        FMath::Max((1.f + Minutes * healthGrowthPerMinute + Minutes * Minutes * healthGrowthPerSquaredMinute + BossGrowth) *
                       runModifiers.health * RushHealth,
                   MinRunMultiplier);
    Enemies.eliteChance = Ramp(runTime, eliteStartTime, eliteBaseChance, eliteChancePerMinute, eliteMaxChance);
    Enemies.maxAffixes = runTime >= eliteTwoAffixesTime ? 2 : 1;
    Enemies.purpleChance = Ramp(runTime, purpleStartTime, 0.f, purpleChancePerMinute, purpleMaxChance);
    Enemies.redChance = Ramp(runTime, redStartTime, 0.f, redChancePerMinute, redMaxChance);
}

float AEnemySpawner::SharedRateFactor() const
{
    const float Growth = 1.f + runTime / 60.f * spawnGrowthPerMinute;
    // No curve means a factor of 1. Negative curve values count as 0, which halts earning without
    // draining the accumulators.
    const float Curve = spawnRateMultiplierCurve ? FMath::Max(spawnRateMultiplierCurve->GetFloatValue(runTime), 0.f) : 1.f;
    const float Rush = bSugarRush ? sugarRushSpawnMultiplier : 1.f;
    return Growth * Curve * Rush * runModifiers.spawnRate;
}

bool AEnemySpawner::IsRowActive(const FEnemySpawnWave& row) const
{
    // The end is exclusive, so a row ending at 60 and one starting at 60 never overlap.
    return row.enemyType && runTime >= row.startTime && (row.endTime < 0.f || runTime < row.endTime);
}

void AEnemySpawner::SpawnFromRows(float deltaSeconds)
{
    // Rows set from content after the start get their accumulators here.
    if (spawnAccumulators.Num() != waves.Num())
    {
        // Existing fractions stay and only added rows begin at zero.
        spawnAccumulators.SetNumZeroed(waves.Num());
    }
    const float Factor = SharedRateFactor();
    int32 Requests = 0;
    for (int32 Index = 0; Index < waves.Num(); ++Index)
    {
        const FEnemySpawnWave& Row = waves[Index];
        if (!IsRowActive(Row))
        {
            continue;
        }
        float& Accumulator = spawnAccumulators[Index];
        // Growth counts from the row's own start: 1 per second growing by 0.5 per minute is 2 per
        // second after two minutes.
        const float Rate = Row.spawnsPerSecond + (runTime - Row.startTime) / 60.f * Row.spawnRateGrowthPerMinute;
        // At factor 2, rate 0.5 and a 0.1 second tick, a row gains 0.1 and spawns about every
        // tenth tick.
        Accumulator += Factor * Rate * deltaSeconds;
        // The cap is shared by all rows in table order. What it holds back stays in the
        // accumulator for later frames.
        while (Accumulator >= 1.f && Requests < maxSpawnsPerFrame)
        {
            // Paid before the point search, so a failed search gives up that spawn instead of
            // retrying it within the loop.
            Accumulator -= 1.f;
            ++Requests;
            FFacePoint Point;
            if (FindSpawnPoint(Row, Point))
            {
                enemySubsystem->SpawnEnemyGroup(Row.enemyType, Point);
            }
        }
    }
}

void AEnemySpawner::StartSugarRush()
{
    // CheckSugarRush tests this flag, which keeps the steps below from running again on later
    // ticks.
    bSugarRush = true;
    const APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
    if (UProgressionComponent* Progression = Pawn ? Pawn->FindComponentByClass<UProgressionComponent>() : nullptr)
    {
        // Assigned, not multiplied, so it replaces the earlier value. Without a pawn or component,
        // only this step is skipped.
        Progression->experienceMultiplier = FMath::Max(sugarRushExperienceMultiplier, 0.f);
    }
    // AFaceProgressionManager::Announce (the world's first) shows the banner here once it exists: "SugarRush", "RUSH DE SUCRE !";
    // "SugarRushSub", "La fête déborde : plus d'ennemis, plus de bonbons."; SugarRushColour.
    if (UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>())
    {
        Feedback->PostFeed(LOCTEXT("SugarRushFeed", "Rush de sucre : ennemis x2, expérience x1,5"), SugarRushColour);
        Feedback->AddTrauma(SugarRushTrauma);
        Feedback->PlaySound(ZimbleCues::UIAlert, SugarRushCueVolume, true);
    }
}

#undef LOCTEXT_NAMESPACE
