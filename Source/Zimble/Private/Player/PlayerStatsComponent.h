// The hero's thirteen statistics: a base, a sum of additive and a sum of multiplicative
// modifiers each, folded into one final value by RecalculateStats. Heroes, cards, items, relics
// and the ribbon wind feed modifiers in; the pawn, weapons, pickups and progression read GetStat.
// Does not tick; every change recalculates at once on the game thread.
#pragma once

#include "Core/MulticastDelegate.h"
#include "Core/StaticArray.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "Shared/PlayerStat.h"

DECLARE_MULTICAST_DELEGATE(FOnPlayerStatsChanged);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UPlayerStatsComponent : public UActorComponent
{
public:
    GENERATED_BODY(UPlayerStatsComponent, UActorComponent)
    UPlayerStatsComponent();

    // Removing a modifier is adding its negative: sums are kept, never the modifiers one by one.
    UFUNCTION(BlueprintCallable)
    void AddModifier(EPlayerStat stat, EStatModifierMode mode, float value);
    UFUNCTION(BlueprintCallable)
    void ResetModifiers();
    UFUNCTION(BlueprintPure)
    float GetStat(EPlayerStat stat) const;
    void RecalculateStats();

    // UActorComponent
    void BeginPlay() override;

    FOnPlayerStatsChanged OnStatsChanged;

    // A stat missing from the map has base 0.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TMap<EPlayerStat, float> baseValues;
    // Written directly by the pawn, items, cards and the ribbon wind, who then call RecalculateStats.
    TStaticArray<float, NumPlayerStats> additiveModifiers;
    TStaticArray<float, NumPlayerStats> multiplicativeModifiers;
    TStaticArray<float, NumPlayerStats> finalValues;
};
