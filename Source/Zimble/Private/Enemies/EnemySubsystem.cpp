#include "Enemies/EnemySubsystem.h"

#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"

ZE_BEGIN_REFLECT(UEnemySubsystem, nullptr, CLASS_None)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(feedbackSubsystem)
ZE_PROPERTY(registeredTypes)
ZE_PROPERTY(renderer)
ZE_FUNCTION(SpawnEnemy)
ZE_FUNCTION(GetEnemyCount)
ZE_FUNCTION(GetEnemyCountOnFace)
ZE_FUNCTION(GetPlayerFacePoint)
ZE_FUNCTION(HasPlayer)
ZE_FUNCTION(ClearAllEnemies)
ZE_END_REFLECT()

UEnemySubsystem::UEnemySubsystem() = default;

bool UEnemySubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void UEnemySubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
}

void UEnemySubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
}

void UEnemySubsystem::Deinitialize()
{
    Super::Deinitialize();
}

void UEnemySubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
}

int32 UEnemySubsystem::GetEnemyCount() const
{
    return 0;
}

int32 UEnemySubsystem::GetEnemyCountOnFace(ECubeSide) const
{
    return 0;
}

bool UEnemySubsystem::SpawnEnemy(UEnemyTypeData*, FFacePoint)
{
    return false;
}

void UEnemySubsystem::ClearAllEnemies() {}
