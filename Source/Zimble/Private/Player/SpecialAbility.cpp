/*
 * Gives the concrete abilities their common steps. BeginActivation comes first: it checks that the
 * activation can run and gathers the world, enemies, feedback and stats into one FActivation,
 * which the damage, search, cue and ground helpers then read. Those helpers rely on its pointers
 * without checking player, world or enemies again, so an ability must stop when it returns false.
 */
#include "Player/SpecialAbility.h"

#include "Cube/GroundTrailSubsystem.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
#include "Player/PlayerStatsComponent.h"
#include "Render/Texture.h"

ZE_BEGIN_REFLECT(USpecialAbility, nullptr, CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(displayName)
ZE_PROPERTY(description)
ZE_PROPERTY(icon)
ZE_PROPERTY(cooldown)
ZE_END_REFLECT()

namespace
{
// Below this an enemy counts as standing on the point.
constexpr double CoincidentDistance = 1e-4;
} // namespace

// Returning false makes the component start no cooldown and keep a golden charge armed.
bool USpecialAbility::Activate(APlayerCharacter* player)
{
    return false;
}

bool USpecialAbility::BeginActivation(APlayerCharacter* player, FActivation& Out) const
{
    UWorld* World = player ? player->GetWorld() : nullptr;
    UEnemySubsystem* Enemies = World ? World->GetSubsystem<UEnemySubsystem>() : nullptr;
    if (!Enemies || !Enemies->HasPlayer())
    {
        return false;
    }
    // Nothing is written to Out before this point, so a refused activation leaves it untouched.
    Out.player = player;
    Out.world = World;
    Out.enemies = Enemies;
    Out.feedback = World->GetSubsystem<UFeedbackSubsystem>();
    Out.centre = Enemies->GetPlayerFacePoint();
    const UPlayerStatsComponent* Stats = player->statsComponent;
    Out.area = Stats ? Stats->GetStat(EPlayerStat::Area) : 1.f;
    Out.damage = Stats ? Stats->GetStat(EPlayerStat::Damage) : 1.f;
    return true;
}

float USpecialAbility::EffectiveDamage(const FActivation& Activation, float abilityDamage) const
{
    // With a Damage stat of 1.2, a golden scale of 1.5 and an ability damage of 20, this gives 36.
    return Activation.damage * damageScale * abilityDamage;
}

const TArray<int32>& USpecialAbility::FindEnemiesWithin(const FActivation& Activation, FVector2D point, float distance)
{
    // Every call refills this one array, so a loop over the result must not search again before it
    // ends.
    foundScratch.Reset();
    Activation.enemies->QueryEnemiesInRadius(uint8(Activation.centre.face), point, distance, foundScratch);
    return foundScratch;
}

void USpecialAbility::PlayCues(const FActivation& Activation, FName abilityCue)
{
    if (!Activation.feedback)
    {
        return;
    }
    Activation.feedback->PlaySound(ZimbleCues::PlayerSpecial, 1.f);
    if (!abilityCue.IsNone())
    {
        Activation.feedback->PlaySound(abilityCue, 1.f);
    }
}

void USpecialAbility::Shout(const FActivation& Activation, float height, const FText& text)
{
    if (Activation.feedback)
    {
        Activation.feedback->ShowTextAtFacePoint(Activation.centre, height, text, EFeedbackTextStyle::Shout);
    }
}

void USpecialAbility::StampGround(const FActivation& Activation, float radius)
{
    if (UGroundTrailSubsystem* Trails = Activation.world->GetSubsystem<UGroundTrailSubsystem>())
    {
        Trails->Stamp(Activation.player->GetActorLocation(), radius);
    }
}

float USpecialAbility::RandomAngle()
{
    return FMath::FRand() * 2.f * UE_PI;
}

FVector2D USpecialAbility::ClampToFace(FVector2D point, float limit)
{
    return FVector2D(FMath::Clamp(point.X, double(-limit), double(limit)), FMath::Clamp(point.Y, double(-limit), double(limit)));
}

FVector2D USpecialAbility::DirectionTo(FVector2D from, FVector2D to, FVector2D fallback)
{
    const FVector2D Offset = to - from;
    const double Distance = Offset.Size();
    // The distance test also guards the division: from (0, 0) to (3, 4) gives (0.6, 0.8), while
    // two equal points give the fallback instead of 0 / 0.
    return Distance <= CoincidentDistance ? fallback : Offset / Distance;
}
