// A hero's special ability: an instanced object held by the hero asset and copied into the
// pawn's special-ability component, which calls Activate on the special input (game thread).
// The component sets the three per-activation fields for the length of one Activate call.
#pragma once

#include "CoreMinimal.h"
#include "Shared/FacePoint.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class APlayerCharacter;
class UEnemySubsystem;
class UFeedbackSubsystem;
class UTexture2D;
class UWorld;

UCLASS(Abstract, EditInlineNew, DefaultToInstanced, BlueprintType)
class USpecialAbility : public UObject
{
public:
    GENERATED_BODY(USpecialAbility, UObject)
    USpecialAbility() = default;

    // True when the ability was used; the base ability is never used.
    virtual bool Activate(APlayerCharacter* player);

    // Shown in the HUD's ability slot.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText displayName;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText description;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> icon;
    // Seconds between uses.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cooldown = 10.f;

    // Set by the component for one activation (a golden one is larger and stronger).
    float radiusScale = 1.f;
    float damageScale = 1.f;
    bool bGolden = false;

protected:
    // What every activation reads of the world, gathered once after the common refusals.
    struct FActivation
    {
        APlayerCharacter* player = nullptr;
        UWorld* world = nullptr;
        UEnemySubsystem* enemies = nullptr;
        // May be null: presentation is then skipped.
        UFeedbackSubsystem* feedback = nullptr;
        // The player's face point.
        FFacePoint centre;
        // The final Area and Damage stats (1 without a stats component).
        float area = 1.f;
        float damage = 1.f;
    };

    // False without player, world or enemy subsystem, or while the enemy subsystem has no live player.
    bool BeginActivation(APlayerCharacter* player, FActivation& Out) const;
    // Damage stat x damageScale x the ability's own damage.
    float EffectiveDamage(const FActivation& Activation, float abilityDamage) const;
    // The enemy slots within distance of a point on the player's face, in the grid's order; valid
    // until the next call.
    const TArray<int32>& FindEnemiesWithin(const FActivation& Activation, FVector2D point, float distance);
    // "Player.Special", then the ability's own cue when it has one.
    static void PlayCues(const FActivation& Activation, FName abilityCue = NAME_None);
    // A shout at the centre, the given height above it.
    static void Shout(const FActivation& Activation, float height, const FText& text);
    // Tramples the ground cover under the player.
    static void StampGround(const FActivation& Activation, float radius);
    // A uniform angle over a full turn, in radians.
    static float RandomAngle();
    static FVector2D ClampToFace(FVector2D point, float limit);
    // The unit vector from one point to another, or Fallback when they (nearly) coincide.
    static FVector2D DirectionTo(FVector2D from, FVector2D to, FVector2D fallback);

private:
    TArray<int32> foundScratch;
};
