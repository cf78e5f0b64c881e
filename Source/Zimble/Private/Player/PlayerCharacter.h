// The hero pawn of the cube level: a character walking on the cube's top face, owning the
// components that make the hero, applying the selected hero's data when it enters play, turning
// Enhanced Input actions into movement, aim, dash and the special ability, freezing when it dies, and driving its
// high three-quarter follow camera every tick after the traversal and the movement have run.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Character.h"

class UCameraComponent;
class UCharacterData;
class UCubeTraversalComponent;
class UDashComponent;
class UHealthComponent;
class UInputAction;
class UInputComponent;
class UMaterialInstanceDynamic;
class UPlayerFeedbackComponent;
class UPlayerStatsComponent;
class UProgressionComponent;
class USpecialAbilityComponent;
class USpringArmComponent;
class UStaticMeshComponent;
class UWalletComponent;
class UWeaponComponent;
struct FInputActionValue;

UCLASS()
class APlayerCharacter : public ACharacter
{
public:
    GENERATED_BODY(APlayerCharacter, ACharacter)
    explicit APlayerCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

    UFUNCTION(BlueprintPure)
    UCharacterData* GetCharacterData() const { return characterData; }
    UFUNCTION(BlueprintPure)
    UCubeTraversalComponent* GetCubeTraversal() const { return cubeTraversal; }
    UFUNCTION(BlueprintPure)
    FVector GetAimDirection() const;
    UFUNCTION()
    void HandleDeath();

    void ApplyCharacterData();
    void ApplyStats();

    void Move(const FInputActionValue& Value);
    void Aim(const FInputActionValue& Value);
    void StopAim();
    void Dash();
    void HandleSpecialInput();
    void HandleUltimateInput();

    // ---- Camera ----
    void UpdateCamera(float DeltaSeconds);
    void SetDeathProgress(float blend, float grade);
    void SetVictoryCamera(float blend, FVector point);
    void SetTutorialSpotlight(float amount, float minX, float minY, float maxX, float maxY);

    // AActor / APawn
    void Tick(float DeltaSeconds) override;
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

    // ---- Components, in creation order ----
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<USpringArmComponent> cameraBoom;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UCameraComponent> followCamera;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMeshComponent> heroMesh;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UCubeTraversalComponent> cubeTraversal;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UHealthComponent> healthComponent;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UPlayerStatsComponent> statsComponent;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UWeaponComponent> weaponComponent;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UProgressionComponent> progressionComponent;
    // itemComponent ("Items") comes here when its class exists.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UDashComponent> dashComponent;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<USpecialAbilityComponent> specialAbilityComponent;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UWalletComponent> walletComponent;
    // masteryComponent ("Mastery") and passiveComponent ("Passive") come here, in that order.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UPlayerFeedbackComponent> feedbackComponent;

    // ---- Input actions (set by the pawn's content class) ----
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UInputAction> moveAction;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UInputAction> aimAction;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UInputAction> dashAction;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UInputAction> specialAction;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UInputAction> ultimateAction;

    // ---- Camera tuning ----
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraPitch = -55.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraDistance = 1800.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraReachMargin = 1.15f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraReachSlack = 150.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraMaxDistance = 3400.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraReachSpeed = 0.8f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float crossingZoomOut = 0.35f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float crossingTilt = 10.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraLeadTime = 0.3f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraMaxLead = 280.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraSharpnessIdle = 3.5f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraSharpnessFast = 9.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cameraMaxOffset = 380.f;
    float currentArmLength = 0.f;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UCharacterData> characterData;
    UPROPERTY(Transient)
    TObjectPtr<UMaterialInstanceDynamic> spotlightMaterial;

    float spotlightAmount = 0.f;
    FVector cameraFocus = FVector::ZeroVector;
    bool bCameraFocusReady = false;
    FVector2D aimInput = FVector2D::ZeroVector;
    float cameraBlend = 0.f;
    FVector victoryFocus = FVector::ZeroVector;
    bool bHasVictoryFocus = false;
    float deathGrade = 0.f;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float deathArmScale = 0.4f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float deathCameraPitch = -38.f;

protected:
    void BeginPlay() override;

private:
    // UpdateCamera's steps, in the order they run.
    bool TakeCrossingShift();
    void FollowHero(float DeltaSeconds);
    void ReadCameraConfig();
    // 0 to 1 and back over a roll, most at its middle.
    float GetCrossingBreath() const;
    void UpdateReach(float DeltaSeconds);
    // The arm length that frames the widest weapon reach, before easing.
    float ComputeReachArmLength() const;
    void BlendDeathAndVictory(float& armLength, float& pitch) const;
};
