// A running effect: one UNiagaraSystem played at a place or attached to a component. It ages
// on the owner's game time in its tick (so it stands still while paused), completes after the
// system's duration (never for a looping one), when Deactivate's next tick comes, or at once with
// DeactivateImmediate. On completion OnSystemFinished fires, then by its pooling method it goes
// back to its world's pool (AutoRelease), waits for ReleaseToPool (ManualRelease), or is
// destroyed (auto-destroy, freed at the end of the frame). User parameters are recorded.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "Core/Vector4.h"
#include "GameFramework/PrimitiveComponent.h"
#include "Render/NiagaraSystem.h"
#include "UObject/DynamicDelegate.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UNiagaraComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnNiagaraSystemFinished, UNiagaraComponent*, PSystem);

namespace ZE
{
// A user parameter as the game set it; every kind is kept as four numbers.
struct FNiagaraParameterValue
{
    enum class EType : uint8
    {
        Float,
        Int,
        Bool,
        Vec2,
        Vec3,
        Vec4,
        Color,
    };
    EType Type = EType::Float;
    FVector4 Value = FVector4(0.0, 0.0, 0.0, 0.0);

    float GetFloat() const { return float(Value.X); }
    FVector GetVector() const { return FVector(Value.X, Value.Y, Value.Z); }
    FLinearColor GetColor() const { return FLinearColor(float(Value.X), float(Value.Y), float(Value.Z), float(Value.W)); }
};
} // namespace ZE

class UNiagaraComponent : public UPrimitiveComponent
{
public:
    GENERATED_BODY(UNiagaraComponent, UPrimitiveComponent)
    UNiagaraComponent();

    void SetAsset(UNiagaraSystem* InAsset, bool bResetExistingOverrideParameters = true);
    UNiagaraSystem* GetAsset() const { return Asset; }

    // Starts a run (from age 0 when not running or when bReset).
    void Activate(bool bReset = false) override;
    // The run completes at the next tick; IsActive stays true until then.
    void Deactivate() override;
    void DeactivateImmediate();
    void ResetSystem() { Activate(true); }
    void ReinitializeSystem() { Activate(true); }
    // For a ManualRelease component: back to the pool now when complete, else on completion.
    void ReleaseToPool();
    void SetAutoDestroy(bool bInAutoDestroy) { bAutoDestroy = bInAutoDestroy; }
    // Forgets every user parameter set on this component.
    void SetUserParametersToDefaultValues() { Parameters.Reset(); }

    void SetVariableFloat(FName InVariableName, float InValue);
    void SetVariableInt(FName InVariableName, int32 InValue);
    void SetVariableBool(FName InVariableName, bool InValue);
    void SetVariableVec2(FName InVariableName, FVector2D InValue);
    void SetVariableVec3(FName InVariableName, FVector InValue);
    void SetVariableVec4(FName InVariableName, const FVector4& InValue);
    void SetVariablePosition(FName InVariableName, FVector InValue) { SetVariableVec3(InVariableName, InValue); }
    void SetVariableLinearColor(FName InVariableName, const FLinearColor& InValue);
    // The effect-system spellings of the same.
    void SetFloatParameter(FName ParameterName, float Param) { SetVariableFloat(ParameterName, Param); }
    void SetIntParameter(FName ParameterName, int32 Param) { SetVariableInt(ParameterName, Param); }
    void SetBoolParameter(FName ParameterName, bool Param) { SetVariableBool(ParameterName, Param); }
    void SetVectorParameter(FName ParameterName, FVector Param) { SetVariableVec3(ParameterName, Param); }
    void SetColorParameter(FName ParameterName, FLinearColor Param) { SetVariableLinearColor(ParameterName, Param); }

    FOnNiagaraSystemFinished OnSystemFinished;

    bool bAutoDestroy = false;
    ENCPoolMethod PoolingMethod = ENCPoolMethod::None;

    // UActorComponent
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // ---- ZE ----
    // Game seconds since the run started.
    float ZE_GetAge() const { return Age; }
    bool ZE_IsDeactivating() const { return bDeactivatePending; }
    bool ZE_IsInPool() const { return bInPool; }
    const TMap<FName, ZE::FNiagaraParameterValue>& ZE_GetParameters() const { return Parameters; }
    // The pool's side of the hand-over.
    void ZE_SetInPool(bool bInInPool) { bInPool = bInInPool; }

private:
    void SetParameter(FName Name, ZE::FNiagaraParameterValue::EType Type, const FVector4& Value);
    void Complete();

    TObjectPtr<UNiagaraSystem> Asset;
    TMap<FName, ZE::FNiagaraParameterValue> Parameters;
    float Age = 0.f;
    bool bDeactivatePending = false;
    bool bInPool = false;
};
