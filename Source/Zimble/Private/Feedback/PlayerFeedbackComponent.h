// The hero's own presentation: keeps the hero's accent colour, which the dash trail and the
// afterimages are drawn in. The player character creates it and hands the colour over from the
// hero data before play.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UPlayerFeedbackComponent : public UActorComponent
{
public:
    GENERATED_BODY(UPlayerFeedbackComponent, UActorComponent)
    UPlayerFeedbackComponent();

    UFUNCTION(BlueprintCallable)
    void SetAccentColor(FLinearColor color) { accentColor = color; }
    UFUNCTION(BlueprintPure)
    FLinearColor GetAccentColor() const { return accentColor; }

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor accentColor = FLinearColor(1.f, 0.82f, 0.25f, 1.f);
};
