// Trampled ground: each registered ground cover keeps a float map of when each spot was last
// stamped, and its material draws the trail from that, the clock and the recover time. Face
// progression registers the covers; the hero's feet stamp every tick, and abilities, the leap
// landing and the ice trail stamp through Stamp. It ticks after the actors on the game clock and
// opens each map's canvas at most once per tick. Without rendering, surfaces get no map.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class UMaterialInstanceDynamic;
class UPrimitiveComponent;
class UTextureRenderTarget2D;

USTRUCT()
struct FTrailSurface
{
    GENERATED_BODY(FTrailSurface)

    UPROPERTY()
    TWeakObjectPtr<UPrimitiveComponent> surface;
    UPROPERTY()
    TObjectPtr<UMaterialInstanceDynamic> material;
    // Null without rendering: the surface is then never stamped.
    UPROPERTY()
    TObjectPtr<UTextureRenderTarget2D> target;
    // Half the side of the square the map covers, in the component's local units.
    float halfSize = 4000.f;
    float trampleRadius = 40.f;
};

// One stamp waiting for the tick's canvas pass.
struct FTrailStamp
{
    int32 surfaceIndex = INDEX_NONE;
    // 0..1 across the map.
    FVector2D uv = FVector2D::ZeroVector;
    float radiusUV = 0.f;
};

UCLASS()
class UGroundTrailSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UGroundTrailSubsystem, UTickableWorldSubsystem)
    UGroundTrailSubsystem();

    static constexpr int32 MapSize = 1024;

    // ---- Surfaces and stamps ----
    // Nothing without a component or a material.
    void RegisterSurface(UPrimitiveComponent* component, UMaterialInstanceDynamic* dynamicMaterial, float inHalfSize, float recoverTime,
                         float inTrampleRadius);
    void Stamp(FVector worldPoint, float radius);
    // Queues the point on every live surface with a map whose square its disc reaches.
    void QueueStamp(FVector worldPoint, float radius);
    // Stamps drawn into maps since the world began.
    int32 GetStampsDrawn() const { return stampsDrawn; }

    // ---- Tick stages ----
    void UpdatePlayerTrail(float now);
    void FlushStamps(float now);

    // ---- USubsystem / tickable ----
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UGroundTrailSubsystem, STATGROUP_Tickables); }

    UPROPERTY()
    TArray<FTrailSurface> surfaces;
    // Set by face progression at its begin play.
    UPROPERTY()
    TObjectPtr<UMaterialInstanceDynamic> stampMaterial;

    TArray<FTrailStamp> pendingStamps;
    FVector lastStampPosition = FVector::ZeroVector;
    float lastStampTime = -1000.f;
    bool bHasLastStamp = false;
    int32 stampsDrawn = 0;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    UTextureRenderTarget2D* CreateMap();
    // The first live surface whose square lies over the foot, else the first surface.
    float FootprintRadiusAt(const FVector& foot) const;
};
