/*
 * Adds up one world's run in plain counters and formats them on request. The Record calls and the
 * kill handler only update totals, and Tick adds the time-based ones. The combo is the one value
 * pushed out: kills raise it, damage resets it, and both broadcast the new count.
 * BuildSummaryLines reads the state without changing it, so it can be called at any moment of the
 * run. The kill handler is bound in Initialize and unbound in Deinitialize.
 */
#include "Progression/RunStatsSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "GameFramework/World.h"

ZE_BEGIN_REFLECT_STRUCT(FRunStatLine)
ZE_PROPERTY(label)
ZE_PROPERTY(value)
ZE_PROPERTY(bHeader)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(URunStatsSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(killsPerType)
ZE_END_REFLECT()

#define LOCTEXT_NAMESPACE "ZimbleStats"

namespace
{
// The last index of damageDealt; the array's size must stay one above it.
constexpr int32 OtherDamageBucket = 2;
// The HUD's combo bar fills toward each multiple of this.
constexpr int32 ComboBarStep = 50;
// Shorter visits would print as 00:00, so AddFaceLines leaves them out.
constexpr float SecondsToShowAFace = 1.f;

// Drops the fraction and does not roll minutes into hours: 125.9 gives 02:05, 3725 gives 62:05.
// Negative time gives 00:00.
FText Duration(float Seconds)
{
    const int32 Whole = FMath::Max(int32(Seconds), 0);
    return FText::FromString(FString::Printf(TEXT("%02d:%02d"), Whole / 60, Whole % 60));
}

FText Rounded(float Value)
{
    return FText::AsNumber(FMath::RoundToInt(Value));
}

void AddHeader(TArray<FRunStatLine>& Lines, const FText& Label)
{
    // The reference points into the array and is good only until the next line is added.
    FRunStatLine& Line = Lines.AddDefaulted_GetRef();
    Line.label = Label;
    Line.bHeader = true;
}

void AddLine(TArray<FRunStatLine>& Lines, const FText& Label, const FText& Value)
{
    FRunStatLine& Line = Lines.AddDefaulted_GetRef();
    Line.label = Label;
    Line.value = Value;
}

// In ECubeSide order; built once for the process.
const TArray<FText>& FaceNames()
{
    // Indexed directly by face number in AddFaceLines, so a new or moved side must change here
    // too.
    static const TArray<FText> Names = {
        LOCTEXT("FaceTop", "Dessus"), LOCTEXT("FaceBottom", "Dessous"), LOCTEXT("FaceNorth", "Nord"),
        LOCTEXT("FaceSouth", "Sud"),  LOCTEXT("FaceEast", "Est"),       LOCTEXT("FaceWest", "Ouest"),
    };
    return Names;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Records

float URunStatsSubsystem::RecordDamageDealt(float amount, EDamageSource source)
{
    // Sources 0 and 1 keep their own bucket; 2 and above share bucket 2, which also keeps the
    // index inside the array.
    const int32 Bucket = FMath::Min(int32(source), OtherDamageBucket);
    damageDealt[Bucket] += amount;
    // Compares single calls, not totals, across all sources.
    biggestHit = FMath::Max(biggestHit, amount);
    return damageDealt[Bucket];
}

void URunStatsSubsystem::RecordDamageTaken(float amount, bool blocked)
{
    // Blocked hits count as hits too, so shieldBlocks is a part of hitsTaken.
    ++hitsTaken;
    if (blocked)
    {
        ++shieldBlocks;
    }
    damageTaken += amount;
    // The amount decides, not the blocked flag: a blocked hit that still lets damage through ends
    // the combo. Testing combo > 0 avoids announcing 0 again when it is already 0.
    if (amount > 0.f && combo > 0)
    {
        combo = 0;
        OnComboChanged.Broadcast(0);
    }
}

void URunStatsSubsystem::RecordHealing(float amount)
{
    healed += amount;
}

void URunStatsSubsystem::RecordCoins(int32 amount)
{
    // Negative amounts count as 0, so the total never goes down when coins are spent.
    coinsCollected += FMath::Max(amount, 0);
}

void URunStatsSubsystem::RecordExperience(int32 amount)
{
    experienceCollected += FMath::Max(amount, 0);
}

void URunStatsSubsystem::RecordDistance(float delta)
{
    distance += FMath::Max(delta, 0.f);
}

void URunStatsSubsystem::RecordLevel(int32 level)
{
    // Keeps the highest level seen, so calls may repeat or arrive out of order.
    levelReached = FMath::Max(levelReached, level);
}

void URunStatsSubsystem::RecordDash()
{
    ++dashes;
}

void URunStatsSubsystem::RecordSpecialUsed()
{
    ++specialsUsed;
}

void URunStatsSubsystem::RecordGiftOpened()
{
    ++giftsOpened;
}

float URunStatsSubsystem::GetComboProgress() const
{
    // The factor 0.02 is 1 / ComboBarStep and must change with it. A combo of 75 leaves 25 and
    // fills half the bar; at 50 the bar starts again from 0.
    return float(combo % ComboBarStep) * 0.02f;
}

void URunStatsSubsystem::HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point)
{
    ++enemiesKilled;
    // A kill without a type still counts toward the total and the combo, but gets no bestiary or
    // boss entry.
    if (type)
    {
        ++killsPerType.FindOrAdd(type);
        if (type->bIsBoss)
        {
            // The name and time are stored per kill, so beating the same boss twice gives two
            // lines.
            defeatedBosses.Add({type->displayName, runTime});
        }
    }
    ++combo;
    // Raised before the broadcast, so listeners that read bestCombo see the new record.
    bestCombo = FMath::Max(bestCombo, combo);
    OnComboChanged.Broadcast(combo);
}

// ---------------------------------------------------------------------------------------------
// Summary

TArray<FRunStatLine> URunStatsSubsystem::BuildSummaryLines() const
{
    TArray<FRunStatLine> Lines;
    AddRunLines(Lines);
    AddCombatLines(Lines);
    AddBossLines(Lines);
    AddLootLines(Lines);
    AddBestiaryLines(Lines);
    AddFaceLines(Lines);
    return Lines;
}

void URunStatsSubsystem::AddRunLines(TArray<FRunStatLine>& Lines) const
{
    AddHeader(Lines, LOCTEXT("SectionRun", "La partie"));
    AddLine(Lines, LOCTEXT("Time", "Temps total"), Duration(runTime));
    AddLine(Lines, LOCTEXT("Level", "Niveau atteint"), FText::AsNumber(levelReached));
    // Distance is counted in hundredths of a metre: 12345 shows as 123 m.
    AddLine(Lines, LOCTEXT("Distance", "Distance parcourue"), FText::Format(LOCTEXT("Meters", "{0} m"), Rounded(distance * 0.01f)));
    AddLine(Lines, LOCTEXT("Rotations", "Arêtes franchies"), FText::AsNumber(edgeCrossings));
}

void URunStatsSubsystem::AddCombatLines(TArray<FRunStatLine>& Lines) const
{
    AddHeader(Lines, LOCTEXT("SectionCombat", "Combat"));
    AddLine(Lines, LOCTEXT("Kills", "Ennemis vaincus"), FText::AsNumber(enemiesKilled));
    AddLine(Lines, LOCTEXT("BestCombo", "Meilleur combo"), FText::AsNumber(bestCombo));
    AddLine(Lines, LOCTEXT("DamageWeapons", "Dégâts des armes"), Rounded(damageDealt[0]));
    // Both non-weapon buckets are shown as one line.
    AddLine(Lines, LOCTEXT("DamageItems", "Dégâts des objets et capacités"), Rounded(damageDealt[1] + damageDealt[2]));
    AddLine(Lines, LOCTEXT("BiggestHit", "Plus gros coup"), Rounded(biggestHit));
    AddLine(Lines, LOCTEXT("HitsTaken", "Coups reçus"), FText::AsNumber(hitsTaken));
    AddLine(Lines, LOCTEXT("ShieldBlocks", "Coups absorbés par le bouclier"), FText::AsNumber(shieldBlocks));
    AddLine(Lines, LOCTEXT("DamageTaken", "Vie perdue"), Rounded(damageTaken));
    AddLine(Lines, LOCTEXT("Healed", "Vie récupérée"), Rounded(healed));
    AddLine(Lines, LOCTEXT("Dashes", "Dashs"), FText::AsNumber(dashes));
    AddLine(Lines, LOCTEXT("Specials", "Capacités spéciales"), FText::AsNumber(specialsUsed));
}

void URunStatsSubsystem::AddBossLines(TArray<FRunStatLine>& Lines) const
{
    // No bosses, no section: a header alone would look like missing data.
    if (defeatedBosses.Num() == 0)
    {
        return;
    }
    AddHeader(Lines, LOCTEXT("SectionBosses", "Boss vaincus"));
    for (const FDefeatedBoss& Boss : defeatedBosses)
    {
        AddLine(Lines, Boss.name, Duration(Boss.time));
    }
}

void URunStatsSubsystem::AddLootLines(TArray<FRunStatLine>& Lines) const
{
    AddHeader(Lines, LOCTEXT("SectionLoot", "Butin"));
    AddLine(Lines, LOCTEXT("Coins", "Pièces ramassées"), FText::AsNumber(coinsCollected));
    AddLine(Lines, LOCTEXT("Experience", "Bonbons d'expérience"), FText::AsNumber(experienceCollected));
    AddLine(Lines, LOCTEXT("Gifts", "Cadeaux ouverts"), FText::AsNumber(giftsOpened));
}

void URunStatsSubsystem::AddBestiaryLines(TArray<FRunStatLine>& Lines) const
{
    TArray<TPair<const UEnemyTypeData*, int32>> Kinds;
    for (const auto& Entry : killsPerType)
    {
        // Bosses are left out because they have their own section.
        if (Entry.Key && !Entry.Key->bIsBoss)
        {
            Kinds.Add({Entry.Key.Get(), Entry.Value});
        }
    }
    if (Kinds.Num() == 0)
    {
        return;
    }
    // The map has no useful order, so a copy is sorted with the most killed kind first.
    Kinds.Sort([](const TPair<const UEnemyTypeData*, int32>& A, const TPair<const UEnemyTypeData*, int32>& B)
               { return A.Value > B.Value; });
    AddHeader(Lines, LOCTEXT("SectionBestiary", "Tableau de chasse"));
    for (const TPair<const UEnemyTypeData*, int32>& Kind : Kinds)
    {
        AddLine(Lines, Kind.Key->displayName, FText::AsNumber(Kind.Value));
    }
}

void URunStatsSubsystem::AddFaceLines(TArray<FRunStatLine>& Lines) const
{
    AddHeader(Lines, LOCTEXT("SectionFaces", "Temps par face"));
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        if (timeOnFace[Face] >= SecondsToShowAFace)
        {
            AddLine(Lines, FaceNames()[Face], Duration(timeOnFace[Face]));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void URunStatsSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Makes sure the enemy subsystem is initialized before this one binds to its event, whatever
    // order the collection would use.
    enemySubsystem = Collection.InitializeDependency<UEnemySubsystem>();
    if (enemySubsystem)
    {
        enemyKilledHandle = enemySubsystem->OnEnemyKilled.AddUObject(this, &URunStatsSubsystem::HandleEnemyKilled);
    }
}

void URunStatsSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Looked up when play begins, as the cube is an actor of the level; until then Tick counts
    // only run time.
    cubeWorld = ACubeWorld::Find(&InWorld);
}

void URunStatsSubsystem::Deinitialize()
{
    if (enemySubsystem)
    {
        // Unbinding needs the subsystem pointer, so it comes before the pointers are cleared.
        enemySubsystem->OnEnemyKilled.Remove(enemyKilledHandle);
    }
    enemyKilledHandle.Reset();
    enemySubsystem = nullptr;
    cubeWorld = nullptr;
    Super::Deinitialize();
}

void URunStatsSubsystem::Tick(float DeltaTime)
{
    // Counted before the early return: time spent rotating is in the total but on no face, so face
    // times can add up to less than the run.
    runTime += DeltaTime;
    if (!cubeWorld || cubeWorld->IsRotating())
    {
        return;
    }
    const uint8 Top = uint8(cubeWorld->GetTopFace());
    // The first still tick only notes the face. Later, a crossing counts once the cube has settled
    // on a different face; a rotation that ends where it began adds nothing.
    if (lastTopFace != uint8(ECubeSide::Count) && lastTopFace != Top)
    {
        ++edgeCrossings;
    }
    lastTopFace = Top;
    timeOnFace[Top] += DeltaTime;
}

bool URunStatsSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    // Worlds refused here do not get this subsystem at all.
    return IsGameplayWorld(WorldType);
}

#undef LOCTEXT_NAMESPACE
