// The co-pilot: the star of a second person with a second pad, the pawn of every local player
// after the first (the run game mode hands it out). Hidden until that pad is used; from then on
// it floats above the hero, steered by the pad's left stick, zaps the nearest enemy every 0.75 s
// and releases a pulse on a button press every 8 s. Never hurt, never colliding. Ticks every frame
// on the game clock, before the enemy subsystem, so it reads the grids of the last enemy tick.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class UEnemySubsystem;
class UStaticMeshComponent;

UCLASS()
class ACoPilotPawn : public APawn
{
public:
    GENERATED_BODY(ACoPilotPawn, APawn)
    ACoPilotPawn();

    // The zap's damage at a hero level; the pulse deals twice as much.
    static float ZapDamageAtLevel(int32 level);

    // AActor
    void Tick(float DeltaSeconds) override;

    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMeshComponent> starMesh;
    bool bJoined = false;
    // World units from the hero: where the star wants to be.
    FVector2D followOffset = FVector2D(-150.0, 200.0);
    // Seconds without stick input.
    float idleTime = 0.f;
    float zapTimer = 0.f;
    float pulseTimer = 0.f;
    float bobPhase = 0.f;
    // Degrees.
    float facingYaw = 0.f;

protected:
    void BeginPlay() override;

private:
    // This tick's state of the co-pilot's own pad.
    struct FPadState
    {
        FVector2D stick = FVector2D::ZeroVector;
        bool bStickActive = false;
        bool bButton = false;
    };

    FPadState ReadPad(const APlayerController& controller) const;
    void TryJoin(const APawn& hero, bool bHeroDead, const FPadState& pad);
    void Steer(float deltaSeconds, const FPadState& pad);
    void FollowHero(const APawn& hero, float deltaSeconds, const FPadState& pad);
    void Zap(float damage);
    void Pulse(float damage);
    // The star's point on the top face; false without the enemy subsystem or its cube.
    bool FindStarFacePoint(UEnemySubsystem*& outEnemies, FFacePoint& outPoint) const;
};
