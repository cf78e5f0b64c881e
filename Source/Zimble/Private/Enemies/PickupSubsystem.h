// Every pickup lying on the cube (experience sweets, coins, cake slices) as one row across
// parallel arrays, no actors. Kills drop them through the enemy subsystem's kill event; elites,
// props and the cake passive drop them directly. They are thrown in a small arc, pulled toward the
// hero inside the magnet radius and paid out on contact to the progression, the wallet and the
// hero's health. It ticks after the actors on the dilated game clock and stands still while the
// cube rolls. An index is valid for one tick: collection swap-removes.
#pragma once

#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "Cube/FaceInstanceRenderer.h"
#include "GameFramework/WorldSubsystem.h"
#include "Shared/CubeSide.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class ACubeWorld;
class UEnemySubsystem;
class UEnemyTypeData;
class UFeedbackSubsystem;
struct FInstancedStaticMeshInstanceData;
class UMaterialInterface;
class UPlayerStatsComponent;
class UStaticMesh;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnPickupsCollected, int32 /*amount*/);

// One drawn pickup's instance as floats, worked out before its list is open: the half-yaw sine
// and cosine of its turn, its height with the bob, and its uniform scale.
struct FPickupInstanceShape
{
    float halfYawSin = 0.f;
    float halfYawCos = 1.f;
    float height = 0.f;
    float scale = 1.f;
};

UCLASS()
class UPickupSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UPickupSubsystem, UTickableWorldSubsystem)
    UPickupSubsystem();

    static constexpr int32 MaxPickups = 1536;
    // Kinds, as stored in pickupKinds.
    static constexpr uint8 KindSweet = 0;
    static constexpr uint8 KindCoin = 1;
    static constexpr uint8 KindCakeSlice = 2;

    // ---- Drops ----
    // At the cap the value merges into a pickup of its kind, or is lost when none exists.
    void AddPickup(uint8 kind, FFacePoint point, int32 value, FVector2D velocity, float upwardSpeed);
    // Nothing below 1. Launched: thrown sideways and upward like a kill's sweet.
    void DropExperience(FFacePoint point, int32 value, bool bLaunched);
    // fraction of the hero's maximum health; the first mesh given becomes the slice's visual.
    void DropCakeSlice(const FFacePoint& point, float fraction, UStaticMesh* mesh);
    void HandleEnemyKilled(UEnemyTypeData* type, const FFacePoint& point);
    // The sweet and coin visuals the run game mode hands over at world start.
    void RegisterVisuals(UStaticMesh* sweetMesh, UMaterialInterface* sweetMaterial, UStaticMesh* coinMesh);

    // ---- Rows ----
    void ClearAllPickups();
    void RemovePickupAt(int32 index);
    int32 GetPickupCount() const { return pickupKinds.Num(); }
    // The nearest not yet attracted pickup of a kind on a face strictly within radius; the first
    // met wins a tie.
    bool FindNearestPickup(uint8 kind, ECubeSide face, FVector2D point, float radius, FVector2D& outPosition) const;

    // ---- USubsystem / tickable ----
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UPickupSubsystem, STATGROUP_Tickables); }

    // ---- Services ----
    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UFeedbackSubsystem> feedbackSubsystem;
    UPROPERTY(Transient)
    FFaceInstanceRenderer renderer;

    // Bound by the hero's progression.
    FOnPickupsCollected OnExperienceCollected;
    // Bound by the hero's wallet.
    FOnPickupsCollected OnCoinsCollected;

    // ---- Pickup rows (public: the world bonuses write them) ----
    TArray<FVector2D> pickupPositions;
    // Units per second along the face.
    TArray<FVector2D> pickupVelocities;
    TArray<float> pickupHeights;
    // Units per second, positive upward.
    TArray<float> pickupVerticalSpeeds;
    // 0: not attracted yet; otherwise the speed toward the hero (negative while hopping away).
    TArray<float> pickupMagnetSpeeds;
    // Experience, coins, or thousandths of the hero's maximum health for a cake slice.
    TArray<int32> pickupValues;
    TArray<uint8> pickupKinds;
    TArray<ECubeSide> pickupFaces;

    // ---- Drawing ----
    int32 sweetVisual = INDEX_NONE;
    int32 coinVisual = INDEX_NONE;
    int32 cakeVisual = INDEX_NONE;
    // Copied from the run game mode at world start.
    float sweetScale = 1.f;
    float coinDrawScale = 1.f;
    float sweetHeight = 30.f;

    // Per visual and face (visual x NumCubeSides + face): this tick's instance count, and where
    // its list starts in the component (null: not drawn, as on the hidden face).
    TArray<int32> drawCounts;
    TArray<FInstancedStaticMeshInstanceData*> drawTargets;
    // Per drawn row, sized at the cap once: the list it goes to (kind x NumCubeSides + face of the
    // first kind sharing its visual; 3 x NumCubeSides: none), its place in that list and its shape.
    TArray<uint8> drawLists;
    TArray<uint16> drawPlaces;
    TArray<FPickupInstanceShape> drawShapes;

    // ---- Collection ----
    TWeakObjectPtr<UPlayerStatsComponent> playerStats;
    // Seconds accumulated by the tick, for spin and bob.
    float animTime = 0.f;
    // World time of the last experience collection.
    double lastCollectTime = -1000.0;
    // Semitones above the collect cue's pitch, 0 to 12.
    int32 pitchStep = 0;
    // Count: none yet.
    ECubeSide lastTopFace = ECubeSide::Count;
    FDelegateHandle enemyKilledHandle;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    // What one tick's collection gathered, per kind.
    struct FCollectedSums
    {
        int32 experience = 0;
        int32 coins = 0;
        int32 cake = 0;
    };
    // This tick's rows to collect, ascending; reserved for the cap once.
    TArray<int32> collectedRows;

    // False without a standing cube.
    bool RefreshCube();
    void HideFaceOnNewTop();
    void MovePickups(float DeltaTime);
    // Rows are pulled first, those reaching the hero listed, then removed.
    FCollectedSums AttractAndCollect(float DeltaTime);
    FCollectedSums RemoveCollectedRows();
    void PayExperience(int32 amount);
    void PayCake(int32 thousandths);
    void PayCoins(int32 amount);
    void DrawPickups();
    // Drawing's steps: the instances each visual gets on each face, each row's place in its list
    // and its shape; then those lists opened in the components, then written straight into them.
    void CountAndShapeInstances(int32 numDrawn);
    // Each slot's count from the count of its kinds' list.
    void SetDrawCounts(const uint8 (&lists)[3][NumCubeSides], const int32* listCounts);
    void OpenInstanceLists();
    void WriteInstances(int32 numDrawn);
    // Each kind's slot of the drawing lists on each face; INDEX_NONE for a kind not drawn.
    void GetDrawSlots(int32 (&outSlots)[3][NumCubeSides]) const;
    // Each kind's list on each face, shared by the kinds of one visual; the none list for a kind
    // not drawn.
    void GetDrawLists(uint8 (&outLists)[3][NumCubeSides]) const;

    // The magnet radius of the hero's stats, 250 without them.
    float GetMagnetRadius();
    // The index of the pickup a value merges into at the cap, or INDEX_NONE.
    int32 FindMergeTarget(uint8 kind, const FFacePoint& point) const;
    int32 GetVisualOf(uint8 kind) const;
};
