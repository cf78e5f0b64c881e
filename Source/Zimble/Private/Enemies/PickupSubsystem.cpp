#include "Enemies/PickupSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Core/JolletGameMode.h"
#include "Core/MathUtility.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"

#include <cmath>

ZE_BEGIN_REFLECT(UPickupSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(feedbackSubsystem)
ZE_PROPERTY(renderer)
ZE_END_REFLECT()

namespace
{
// Sweets are outlined in one colour, coins and cake slices in another.
constexpr uint8 SweetStencil = 2;
constexpr uint8 CoinStencil = 4;

// A launched sweet: sideways and upward speed ranges.
constexpr float SweetThrowMin = 80.f;
constexpr float SweetThrowMax = 220.f;
constexpr float SweetUpMin = 350.f;
constexpr float SweetUpMax = 550.f;
// A coin pile.
constexpr float CoinThrowMin = 150.f;
constexpr float CoinThrowMax = 450.f;
constexpr float CoinUpMin = 500.f;
constexpr float CoinUpMax = 850.f;
constexpr int32 MaxCoinPiles = 6;
constexpr int32 MaxBossCoinPiles = 24;
constexpr float CakeThrowSpeed = 160.f;
constexpr float CakeUpSpeed = 650.f;
// Cake values are thousandths of the hero's maximum health.
constexpr float CakeValueScale = 1000.f;

// Physics.
constexpr float Gravity = 2400.f;
constexpr float Drag = 3.f;
// Pickups keep this far inside the face edge.
constexpr float EdgeMargin = 20.f;
constexpr float BounceBelowSpeed = -120.f;
constexpr float Restitution = 0.45f;
constexpr float StopBelowSpeed = 20.f;
constexpr float RestTolerance = 0.0001f;

const FLinearColor CakePink(1.f, 0.55f, 0.6f, 1.f);
const FLinearColor CoinGold(1.f, 0.78f, 0.15f, 1.f);

// A collection's sparkle over the player, and its ring when RingEnd is above 0; both show only on the top face.
void SparkleAtPlayer(UFeedbackSubsystem* Feedback, const UEnemySubsystem* Enemies, float Height, const FLinearColor& Colour, int32 Count,
                     float RingEnd = 0.f, float RingDuration = 0.f, float RingAlpha = 0.f)
{
    if (!Feedback || !Enemies || !Enemies->HasPlayer())
    {
        return;
    }
    const FFacePoint Player = Enemies->GetPlayerFacePoint();
    Feedback->BurstAt(Player, Height, EBurstStyle::Sparkle, Colour, Count, 1.f);
    if (RingEnd > 0.f)
    {
        Feedback->RingAt(Player, Colour, 20.f, RingEnd, RingDuration, RingAlpha);
    }
}

// Magnet.
constexpr float DefaultMagnetRadius = 250.f;
constexpr float CollectMargin = 30.f;
constexpr float HopSpeed = -250.f;
constexpr float MagnetAcceleration = 3000.f;
constexpr float MaxMagnetSpeed = 2500.f;

// Collect cue: within this much world time the next collection climbs a semitone.
constexpr double PitchLadderWindow = 0.5;
constexpr int32 MaxPitchStep = 12;

// Drawing.
constexpr float BobAmplitude = 6.f;
constexpr float BobRate = 4.f;
constexpr float SweetSpin = 120.f;
constexpr float CoinSpin = 360.f;
constexpr float CakeSpin = 90.f;

// A uniform point of the square [-1, 1]² made a unit vector; zero when it lands on the centre.
FVector2D RandomDirection()
{
    const float X = FMath::FRandRange(-1.f, 1.f);
    const float Y = FMath::FRandRange(-1.f, 1.f);
    return FVector2D(X, Y).GetSafeNormal();
}

// Each row's own phase of bob and spin, as sines and cosines, so that drawing needs no
// trigonometry per pickup: the tick's phase is added through the angle-sum rule.
struct FRowPhases
{
    FRowPhases()
    {
        for (int32 Index = 0; Index < UPickupSubsystem::MaxPickups; ++Index)
        {
            FMath::SinCos(&bobSin[Index], &bobCos[Index], float(Index));
            // Half the yaw: a turn about the face normal is the quaternion (0, 0, sin, cos) of it.
            const float HalfYaw = FMath::DegreesToRadians(float((37 * Index) % 360)) * 0.5f;
            FMath::SinCos(&halfYawSin[Index], &halfYawCos[Index], HalfYaw);
        }
    }

    float bobSin[UPickupSubsystem::MaxPickups];
    float bobCos[UPickupSubsystem::MaxPickups];
    float halfYawSin[UPickupSubsystem::MaxPickups];
    float halfYawCos[UPickupSubsystem::MaxPickups];
};

const FRowPhases& GetRowPhases()
{
    static const FRowPhases Phases;
    return Phases;
}

float SweetScaleFor(int32 value)
{
    return value >= 20 ? 1.7f : value >= 5 ? 1.3f : 1.f;
}

float CoinScaleFor(int32 value)
{
    return value >= 10 ? 1.5f : value >= 3 ? 1.2f : 1.f;
}
} // namespace

UPickupSubsystem::UPickupSubsystem() = default;

bool UPickupSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void UPickupSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    enemySubsystem = Collection.InitializeDependency<UEnemySubsystem>();
    feedbackSubsystem = Collection.InitializeDependency<UFeedbackSubsystem>();
    if (enemySubsystem)
    {
        enemyKilledHandle = enemySubsystem->OnEnemyKilled.AddUObject(this, &UPickupSubsystem::HandleEnemyKilled);
    }
    pickupPositions.Reserve(MaxPickups);
    pickupVelocities.Reserve(MaxPickups);
    pickupHeights.Reserve(MaxPickups);
    pickupVerticalSpeeds.Reserve(MaxPickups);
    pickupMagnetSpeeds.Reserve(MaxPickups);
    pickupValues.Reserve(MaxPickups);
    pickupKinds.Reserve(MaxPickups);
    pickupFaces.Reserve(MaxPickups);
}

void UPickupSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    cubeWorld = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    if (const AJolletGameMode* RunMode = InWorld.GetAuthGameMode<AJolletGameMode>())
    {
        RegisterVisuals(RunMode->experienceGemMesh, RunMode->experienceGemMaterial, RunMode->coinMesh);
        sweetScale = RunMode->experienceGemScale;
        coinDrawScale = RunMode->coinScale;
        sweetHeight = RunMode->experienceGemHeight;
    }
}

void UPickupSubsystem::Deinitialize()
{
    if (enemySubsystem)
    {
        enemySubsystem->OnEnemyKilled.Remove(enemyKilledHandle);
    }
    enemyKilledHandle.Reset();
    ClearAllPickups();
    renderer.Reset();
    drawCounts.Reset();
    drawTargets.Reset();
    cubeWorld = nullptr;
    enemySubsystem = nullptr;
    feedbackSubsystem = nullptr;
    Super::Deinitialize();
}

void UPickupSubsystem::RegisterVisuals(UStaticMesh* sweetMesh, UMaterialInterface* sweetMaterial, UStaticMesh* coinMesh)
{
    sweetVisual = renderer.RegisterVisual(sweetMesh, sweetMaterial, false, 0, SweetStencil);
    coinVisual = renderer.RegisterVisual(coinMesh, nullptr, false, 0, CoinStencil);
}

// ---------------------------------------------------------------------------------------------
// Drops

void UPickupSubsystem::AddPickup(uint8 kind, FFacePoint point, int32 value, FVector2D velocity, float upwardSpeed)
{
    if (pickupKinds.Num() >= MaxPickups)
    {
        const int32 Target = FindMergeTarget(kind, point);
        if (Target != INDEX_NONE)
        {
            pickupValues[Target] += value;
        }
        return;
    }
    pickupPositions.Add(point.position);
    pickupVelocities.Add(velocity);
    pickupHeights.Add(upwardSpeed > 0.f ? 1.f : 0.f);
    pickupVerticalSpeeds.Add(upwardSpeed);
    pickupMagnetSpeeds.Add(0.f);
    pickupValues.Add(value);
    pickupKinds.Add(kind);
    pickupFaces.Add(point.face);
}

int32 UPickupSubsystem::FindMergeTarget(uint8 kind, const FFacePoint& point) const
{
    int32 Nearest = INDEX_NONE;
    int32 FirstOfKind = INDEX_NONE;
    double NearestDistanceSquared = 0.0;
    for (int32 Index = 0; Index < pickupKinds.Num(); ++Index)
    {
        if (pickupKinds[Index] != kind)
        {
            continue;
        }
        if (FirstOfKind == INDEX_NONE)
        {
            FirstOfKind = Index;
        }
        if (pickupFaces[Index] != point.face)
        {
            continue;
        }
        const double DistanceSquared = FVector2D::DistSquared(pickupPositions[Index], point.position);
        if (Nearest == INDEX_NONE || DistanceSquared < NearestDistanceSquared)
        {
            Nearest = Index;
            NearestDistanceSquared = DistanceSquared;
        }
    }
    return Nearest != INDEX_NONE ? Nearest : FirstOfKind;
}

void UPickupSubsystem::DropExperience(FFacePoint point, int32 value, bool bLaunched)
{
    if (value < 1)
    {
        return;
    }
    FVector2D Velocity = FVector2D::ZeroVector;
    float UpwardSpeed = 0.f;
    if (bLaunched)
    {
        const FVector2D Direction = RandomDirection();
        Velocity = Direction * FMath::FRandRange(SweetThrowMin, SweetThrowMax);
        UpwardSpeed = FMath::FRandRange(SweetUpMin, SweetUpMax);
    }
    AddPickup(KindSweet, point, value, Velocity, UpwardSpeed);
}

void UPickupSubsystem::DropCakeSlice(const FFacePoint& point, float fraction, UStaticMesh* mesh)
{
    if (cakeVisual == INDEX_NONE && mesh)
    {
        cakeVisual = renderer.RegisterVisual(mesh, nullptr, false, 0, CoinStencil);
    }
    const int32 Value = FMath::Max(FMath::RoundToInt(fraction * CakeValueScale), 1);
    AddPickup(KindCakeSlice, point, Value, RandomDirection() * CakeThrowSpeed, CakeUpSpeed);
    if (feedbackSubsystem)
    {
        feedbackSubsystem->BurstAt(point, 60.f, EBurstStyle::Sparkle, CakePink, 6, 1.f);
    }
}

void UPickupSubsystem::HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point)
{
    if (!type)
    {
        return;
    }
    if (type->experienceReward > 0)
    {
        DropExperience(point, type->experienceReward, true);
    }
    if (type->coinDropAmountMax < 1 || FMath::FRand() >= type->coinDropChance)
    {
        return;
    }
    const int32 Total = FMath::RandRange(FMath::Max(type->coinDropAmountMin, 1), FMath::Max(type->coinDropAmountMax, 1));
    const int32 Piles = FMath::Max(FMath::Min(Total, type->bIsBoss ? MaxBossCoinPiles : MaxCoinPiles), 1);
    const int32 PerPile = FMath::Max(Total / Piles, 1);
    for (int32 Pile = 0; Pile < Piles; ++Pile)
    {
        const int32 Value = Pile + 1 < Piles ? PerPile : Total - PerPile * (Piles - 1);
        const FVector2D Direction = RandomDirection();
        const FVector2D Velocity = Direction * FMath::FRandRange(CoinThrowMin, CoinThrowMax);
        AddPickup(KindCoin, point, Value, Velocity, FMath::FRandRange(CoinUpMin, CoinUpMax));
    }
    if (Total > 4 && feedbackSubsystem)
    {
        feedbackSubsystem->BurstAt(point, 80.f, EBurstStyle::Sparkle, CoinGold, 8, 1.f);
        feedbackSubsystem->RingAt(point, CoinGold, 30.f, 180.f, 0.35f, 0.7f);
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

void UPickupSubsystem::ClearAllPickups()
{
    pickupPositions.Reset();
    pickupVelocities.Reset();
    pickupHeights.Reset();
    pickupVerticalSpeeds.Reset();
    pickupMagnetSpeeds.Reset();
    pickupValues.Reset();
    pickupKinds.Reset();
    pickupFaces.Reset();
}

void UPickupSubsystem::RemovePickupAt(int32 index)
{
    if (!pickupKinds.IsValidIndex(index))
    {
        return;
    }
    pickupPositions.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupVelocities.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupHeights.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupVerticalSpeeds.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupMagnetSpeeds.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupValues.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupKinds.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pickupFaces.RemoveAtSwap(index, 1, EAllowShrinking::No);
}

bool UPickupSubsystem::FindNearestPickup(uint8 kind, ECubeSide face, FVector2D point, float radius, FVector2D& outPosition) const
{
    double BestDistanceSquared = double(radius) * double(radius);
    int32 Best = INDEX_NONE;
    for (int32 Index = 0; Index < pickupKinds.Num(); ++Index)
    {
        if (pickupKinds[Index] != kind || pickupFaces[Index] != face || pickupMagnetSpeeds[Index] != 0.f)
        {
            continue;
        }
        const double DistanceSquared = FVector2D::DistSquared(pickupPositions[Index], point);
        if (DistanceSquared < BestDistanceSquared)
        {
            BestDistanceSquared = DistanceSquared;
            Best = Index;
        }
    }
    if (Best == INDEX_NONE)
    {
        return false;
    }
    outPosition = pickupPositions[Best];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tick

void UPickupSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    if (!RefreshCube())
    {
        return;
    }
    HideFaceOnNewTop();
    animTime += DeltaTime;
    MovePickups(DeltaTime);
    const FCollectedSums Sums = AttractAndCollect(DeltaTime);
    PayExperience(Sums.experience);
    PayCake(Sums.cake);
    PayCoins(Sums.coins);
    DrawPickups();
}

bool UPickupSubsystem::RefreshCube()
{
    if (!cubeWorld && enemySubsystem)
    {
        cubeWorld = enemySubsystem->GetCubeWorld();
    }
    return cubeWorld && !cubeWorld->IsRotating();
}

void UPickupSubsystem::HideFaceOnNewTop()
{
    const ECubeSide TopFace = cubeWorld->GetTopFace();
    if (TopFace != lastTopFace)
    {
        lastTopFace = TopFace;
        renderer.HideFace(cubeWorld->GetHiddenFace());
    }
}

void UPickupSubsystem::MovePickups(float DeltaTime)
{
    const double Limit = double(cubeWorld->GetHalfSize() - EdgeMargin);
    const float VelocityKeep = FMath::Max(1.f - Drag * DeltaTime, 0.f);
    FVector2D* Positions = pickupPositions.GetData();
    FVector2D* Velocities = pickupVelocities.GetData();
    float* Heights = pickupHeights.GetData();
    float* VerticalSpeeds = pickupVerticalSpeeds.GetData();
    for (int32 Index = 0; Index < pickupKinds.Num(); ++Index)
    {
        FVector2D& Velocity = Velocities[Index];
        float& Height = Heights[Index];
        float& VerticalSpeed = VerticalSpeeds[Index];
        if (Height <= 0.f && VerticalSpeed == 0.f && FMath::Abs(Velocity.X) <= RestTolerance && FMath::Abs(Velocity.Y) <= RestTolerance)
        {
            continue;
        }
        FVector2D& Position = Positions[Index];
        Position += Velocity * DeltaTime;
        Position.X = FMath::Clamp(Position.X, -Limit, Limit);
        Position.Y = FMath::Clamp(Position.Y, -Limit, Limit);
        Velocity *= VelocityKeep;
        VerticalSpeed -= Gravity * DeltaTime;
        Height += VerticalSpeed * DeltaTime;
        if (Height <= 0.f)
        {
            Height = 0.f;
            VerticalSpeed = VerticalSpeed < BounceBelowSpeed ? -Restitution * VerticalSpeed : 0.f;
            if (Velocity.SizeSquared() < double(StopBelowSpeed) * double(StopBelowSpeed))
            {
                Velocity = FVector2D::ZeroVector;
            }
        }
    }
}

float UPickupSubsystem::GetMagnetRadius()
{
    if (!playerStats.IsValid())
    {
        const APawn* Pawn = enemySubsystem->playerPawn.Get();
        playerStats = Pawn ? Pawn->FindComponentByClass<UPlayerStatsComponent>() : nullptr;
    }
    const UPlayerStatsComponent* Stats = playerStats.Get();
    return Stats ? Stats->GetStat(EPlayerStat::MagnetRadius) : DefaultMagnetRadius;
}

UPickupSubsystem::FCollectedSums UPickupSubsystem::AttractAndCollect(float DeltaTime)
{
    FCollectedSums Sums;
    if (!enemySubsystem || !enemySubsystem->HasPlayer())
    {
        return Sums;
    }
    const double Radius = GetMagnetRadius();
    const double RadiusSquared = Radius * Radius;
    const double CollectDistance = double(enemySubsystem->GetPlayerRadius() + CollectMargin);
    const FFacePoint Player = enemySubsystem->GetPlayerFacePoint();
    // Backward, so a swap-removal only moves rows already visited. Removal never shrinks the rows,
    // so these stay valid across it.
    const ECubeSide* Faces = pickupFaces.GetData();
    const float* VerticalSpeeds = pickupVerticalSpeeds.GetData();
    FVector2D* Positions = pickupPositions.GetData();
    float* MagnetSpeeds = pickupMagnetSpeeds.GetData();
    for (int32 Index = pickupKinds.Num() - 1; Index >= 0; --Index)
    {
        if (Faces[Index] != Player.face || VerticalSpeeds[Index] > 0.f)
        {
            continue;
        }
        const FVector2D Offset = Player.position - Positions[Index];
        const double DistanceSquared = Offset.SizeSquared();
        float& MagnetSpeed = MagnetSpeeds[Index];
        if (MagnetSpeed == 0.f)
        {
            if (DistanceSquared > RadiusSquared)
            {
                continue;
            }
            MagnetSpeed = HopSpeed;
        }
        const double Distance = std::sqrt(DistanceSquared);
        if (Distance > CollectDistance)
        {
            MagnetSpeed = FMath::Min(MagnetSpeed + MagnetAcceleration * DeltaTime, MaxMagnetSpeed);
            // The hop's speed can climb back to exactly 0 (at 24 or 48 frames a second), which
            // would read as not attracted yet and start the hop over, for ever.
            if (MagnetSpeed == 0.f)
            {
                MagnetSpeed = UE_SMALL_NUMBER;
            }
            const double Step = FMath::Min(double(MagnetSpeed) * DeltaTime, Distance);
            Positions[Index] += Offset * (Step / Distance);
            continue;
        }
        int32& Sum = pickupKinds[Index] == KindSweet ? Sums.experience : pickupKinds[Index] == KindCoin ? Sums.coins : Sums.cake;
        Sum += pickupValues[Index];
        RemovePickupAt(Index);
    }
    return Sums;
}

void UPickupSubsystem::PayExperience(int32 amount)
{
    if (amount < 1)
    {
        return;
    }
    OnExperienceCollected.Broadcast(amount);
    SparkleAtPlayer(feedbackSubsystem, enemySubsystem, 60.f, FLinearColor(0.35f, 0.7f, 1.f, 1.f), 2);
    const double Now = GetWorld()->GetTimeSeconds();
    pitchStep = Now - lastCollectTime < PitchLadderWindow ? FMath::Min(pitchStep + 1, MaxPitchStep) : 0;
    lastCollectTime = Now;
    if (!feedbackSubsystem)
    {
        return;
    }
    if (UAudioComponent* Audio = feedbackSubsystem->PlaySound(ZimbleCues::PickupCandy, 1.f, false))
    {
        Audio->SetPitchMultiplier(Audio->PitchMultiplier * std::exp2(float(pitchStep) / 12.f));
    }
}

void UPickupSubsystem::PayCake(int32 thousandths)
{
    if (thousandths < 1)
    {
        return;
    }
    const APawn* Pawn = enemySubsystem->playerPawn.Get();
    if (UHealthComponent* Health = Pawn ? Pawn->FindComponentByClass<UHealthComponent>() : nullptr)
    {
        Health->Heal(Health->GetMaxHealth() * float(thousandths) / CakeValueScale);
    }
    SparkleAtPlayer(feedbackSubsystem, enemySubsystem, 80.f, CakePink, 10, 120.f, 0.3f, 0.7f);
    if (feedbackSubsystem)
    {
        feedbackSubsystem->PlaySound(ZimbleCues::PickupCakeSlice, 1.f, false);
    }
}

void UPickupSubsystem::PayCoins(int32 amount)
{
    if (amount < 1)
    {
        return;
    }
    OnCoinsCollected.Broadcast(amount);
    SparkleAtPlayer(feedbackSubsystem, enemySubsystem, 70.f, CoinGold, 5, 90.f, 0.25f, 0.6f);
    if (feedbackSubsystem)
    {
        feedbackSubsystem->PlaySound(ZimbleCues::PickupCoin, 1.f, false);
    }
}

int32 UPickupSubsystem::GetVisualOf(uint8 kind) const
{
    return kind == KindSweet ? sweetVisual : kind == KindCoin ? coinVisual : kind == KindCakeSlice ? cakeVisual : INDEX_NONE;
}

void UPickupSubsystem::GetDrawSlots(int32 (&outSlots)[3][NumCubeSides]) const
{
    for (uint8 Kind = 0; Kind < 3; ++Kind)
    {
        const int32 Visual = GetVisualOf(Kind);
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            outSlots[Kind][Face] = Visual == INDEX_NONE ? INDEX_NONE : Visual * NumCubeSides + Face;
        }
    }
}

void UPickupSubsystem::DrawPickups()
{
    // Without a visual there is nothing to draw and no component to empty.
    if (renderer.visualMeshes.IsEmpty())
    {
        return;
    }
    // The phase table covers the cap; rows appended past it by hand are not drawn.
    const int32 NumDrawn = FMath::Min(pickupKinds.Num(), MaxPickups);
    CountInstances(NumDrawn);
    OpenInstanceLists();
    WriteInstances(NumDrawn);
    for (int32 Slot = 0; Slot < drawCounts.Num(); ++Slot)
    {
        if (drawTargets[Slot] && drawCounts[Slot] > 0)
        {
            renderer.GetComponent(Slot / NumCubeSides, static_cast<ECubeSide>(Slot % NumCubeSides))->MarkRenderStateDirty();
        }
    }
}

void UPickupSubsystem::CountInstances(int32 numDrawn)
{
    drawCounts.SetNum(renderer.visualMeshes.Num() * NumCubeSides);
    for (int32& Count : drawCounts)
    {
        Count = 0;
    }
    int32 Slots[3][NumCubeSides];
    GetDrawSlots(Slots);
    // Raw pointers: the byte rows could alias the counts, which would reload them every row.
    int32* Counts = drawCounts.GetData();
    const uint8* Kinds = pickupKinds.GetData();
    const ECubeSide* Faces = pickupFaces.GetData();
    for (int32 Index = 0; Index < numDrawn; ++Index)
    {
        const uint8 Kind = Kinds[Index];
        const int32 Slot = Kind < 3 ? Slots[Kind][uint8(Faces[Index])] : INDEX_NONE;
        if (Slot != INDEX_NONE)
        {
            ++Counts[Slot];
        }
    }
}

void UPickupSubsystem::OpenInstanceLists()
{
    drawTargets.SetNum(drawCounts.Num());
    const ECubeSide HiddenFace = cubeWorld->GetHiddenFace();
    for (int32 Slot = 0; Slot < drawCounts.Num(); ++Slot)
    {
        drawTargets[Slot] = nullptr;
        const int32 Visual = Slot / NumCubeSides;
        const ECubeSide Face = static_cast<ECubeSide>(Slot % NumCubeSides);
        // The hidden face keeps whatever instances it had.
        if (Face == HiddenFace)
        {
            continue;
        }
        UInstancedStaticMeshComponent* Component = renderer.GetComponent(Visual, Face);
        if (!Component && drawCounts[Slot] > 0)
        {
            Component = renderer.GetOrCreateComponent(cubeWorld, Visual, Face, HiddenFace);
        }
        if (Component)
        {
            drawTargets[Slot] = Component->ZE_RewriteAllInstances(drawCounts[Slot]);
        }
    }
}

void UPickupSubsystem::WriteInstances(int32 numDrawn)
{
    const FRowPhases& Phases = GetRowPhases();
    float BobSin = 0.f;
    float BobCos = 1.f;
    FMath::SinCos(&BobSin, &BobCos, std::fmod(animTime * BobRate, UE_TWO_PI));
    float SpinSin[3];
    float SpinCos[3];
    const float Spins[3] = {SweetSpin, CoinSpin, CakeSpin};
    for (int32 Kind = 0; Kind < 3; ++Kind)
    {
        FMath::SinCos(&SpinSin[Kind], &SpinCos[Kind], FMath::DegreesToRadians(std::fmod(Spins[Kind] * animTime, 360.f)) * 0.5f);
    }
    int32 Slots[3][NumCubeSides];
    GetDrawSlots(Slots);
    FInstancedStaticMeshInstanceData** Targets = drawTargets.GetData();
    const uint8* Kinds = pickupKinds.GetData();
    const ECubeSide* Faces = pickupFaces.GetData();
    const float* Heights = pickupHeights.GetData();
    const int32* Values = pickupValues.GetData();
    const FVector2D* Positions = pickupPositions.GetData();
    for (int32 Index = 0; Index < numDrawn; ++Index)
    {
        const uint8 Kind = Kinds[Index];
        const int32 Slot = Kind < 3 ? Slots[Kind][uint8(Faces[Index])] : INDEX_NONE;
        if (Slot == INDEX_NONE || !Targets[Slot])
        {
            continue;
        }
        // Kinds lie mixed in the rows, so both scales and the bob are computed and picked without
        // a branch on them.
        const float Height = Heights[Index];
        const float Waves = BobAmplitude * (BobSin * Phases.bobCos[Index] + BobCos * Phases.bobSin[Index]);
        const float Bob = Height <= 0.f ? Waves : 0.f;
        const float KindScales[3] = {SweetScaleFor(Values[Index]) * sweetScale, CoinScaleFor(Values[Index]) * coinDrawScale, 1.f};
        const float Scale = KindScales[Kind];
        const float HalfSin = SpinSin[Kind] * Phases.halfYawCos[Index] + SpinCos[Kind] * Phases.halfYawSin[Index];
        const float HalfCos = SpinCos[Kind] * Phases.halfYawCos[Index] - SpinSin[Kind] * Phases.halfYawSin[Index];
        const FVector2D& Position = Positions[Index];
        (Targets[Slot]++)->Transform = FTransform(FQuat(0.0, 0.0, HalfSin, HalfCos),
                                                  FVector(Position.X, Position.Y, double(Height + sweetHeight + Bob)), FVector(Scale));
    }
}
