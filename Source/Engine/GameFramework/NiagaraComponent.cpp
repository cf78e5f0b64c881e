/*
 * Runs one effect as a small state machine: Activate starts a run, the tick ages it, and Complete
 * ends it and decides what becomes of the component. Deactivate only marks the run to end, while
 * DeactivateImmediate and the tick call Complete themselves. While the component is in the pool,
 * Activate does nothing. User parameters are kept by name and reported to the test hooks as they
 * are set.
 */
#include "GameFramework/NiagaraComponent.h"

#include "Core/Logging.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "UObject/Class.h"

DEFINE_LOG_CATEGORY_STATIC(LogNiagara, Log, All);

ZE_BEGIN_REFLECT_IN_PACKAGE(UNiagaraComponent, "/Script/Niagara", nullptr, CLASS_None)
ZE_PROPERTY(Asset)
ZE_PROPERTY(bAutoDestroy)
ZE_PROPERTY(PoolingMethod)
ZE_END_REFLECT()

UNiagaraComponent::UNiagaraComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_DuringPhysics;
    CollisionEnabled = ECollisionEnabled::NoCollision;
    bGenerateOverlapEvents = false;
    bCanEverAffectNavigation = false;
    CastShadow = false;
}

void UNiagaraComponent::SetAsset(UNiagaraSystem* InAsset, bool bResetExistingOverrideParameters)
{
    // Setting the same asset again changes nothing, so the parameters survive even when a reset
    // was asked for.
    if (Asset.Get() == InAsset)
    {
        return;
    }
    Asset = InAsset;
    if (bResetExistingOverrideParameters)
    {
        Parameters.Reset();
    }
}

void UNiagaraComponent::Activate(bool bReset)
{
    if (!Asset || bInPool)
    {
        return;
    }
    // A run that is waiting to end does not count as running here, so Activate before the next
    // tick cancels the pending end and restarts from age 0.
    if (IsActive() && !bReset && !bDeactivatePending)
    {
        return;
    }
    // Passes true whatever bReset was, since a run with a pending end is still active at this
    // point.
    Super::Activate(true);
    Age = 0.f;
    bDeactivatePending = false;
}

void UNiagaraComponent::Deactivate()
{
    if (IsActive())
    {
        bDeactivatePending = true;
    }
}

void UNiagaraComponent::DeactivateImmediate()
{
    if (IsActive())
    {
        Complete();
    }
}

void UNiagaraComponent::ReleaseToPool()
{
    if (bInPool)
    {
        return;
    }
    if (PoolingMethod != ENCPoolMethod::ManualRelease && PoolingMethod != ENCPoolMethod::ManualRelease_OnComplete)
    {
        UE_LOG(LogNiagara, Warning, TEXT("ReleaseToPool on %s, which was not spawned for manual release"), *GetName());
        return;
    }
    if (IsActive())
    {
        // Still playing, so the release is remembered in the pooling method and carried out by
        // Complete.
        PoolingMethod = ENCPoolMethod::ManualRelease_OnComplete;
        return;
    }
    ZE::FNiagaraTestHooks::ReturnToPool(this);
}

void UNiagaraComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!IsActive())
    {
        return;
    }
    // Checked before ageing, so the tick that ends a deactivated run adds nothing to Age.
    if (bDeactivatePending)
    {
        Complete();
        return;
    }
    Age += DeltaTime;
    // With a Duration of 2 and ticks of 0.5, the fourth tick reaches 2.0 and completes the run.
    // Without an asset, age never ends it.
    if (Asset && !Asset->IsLooping() && Age >= Asset->Duration)
    {
        Complete();
    }
}

void UNiagaraComponent::Complete()
{
    bDeactivatePending = false;
    // Calls the base version because this class's Deactivate would only set the pending flag
    // again. It comes before the broadcast so that handlers see an inactive component and may
    // restart it or release it to the pool.
    Super::Deactivate();
    OnSystemFinished.Broadcast(this);
    // A finished handler may have destroyed or restarted it.
    if (IsBeingDestroyed() || IsActive())
    {
        return;
    }
    switch (PoolingMethod)
    {
    case ENCPoolMethod::AutoRelease:
        ZE::FNiagaraTestHooks::ReturnToPool(this);
        break;
    case ENCPoolMethod::ManualRelease_OnComplete:
        // Undoes the change ReleaseToPool made, so the pool receives the component with its plain
        // manual method.
        PoolingMethod = ENCPoolMethod::ManualRelease;
        ZE::FNiagaraTestHooks::ReturnToPool(this);
        break;
    // Stays out of the pool, finished, until its holder calls ReleaseToPool.
    case ENCPoolMethod::ManualRelease:
        break;
    default:
        if (bAutoDestroy)
        {
            DestroyComponent();
        }
        break;
    }
}

void UNiagaraComponent::SetParameter(FName Name, ZE::FNiagaraParameterValue::EType Type, const FVector4& Value)
{
    // One entry per name: setting a name again replaces both type and value, even if the type
    // differs.
    ZE::FNiagaraParameterValue& Entry = Parameters.FindOrAdd(Name);
    Entry.Type = Type;
    Entry.Value = Value;
    ZE::FNiagaraTestHooks::NoteParameter(this, Name, Entry);
}

void UNiagaraComponent::SetVariableFloat(FName InVariableName, float InValue)
{
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Float, FVector4(InValue, 0.0, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableInt(FName InVariableName, int32 InValue)
{
    // A double holds every int32 exactly, so nothing is lost here.
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Int, FVector4(double(InValue), 0.0, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableBool(FName InVariableName, bool InValue)
{
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Bool, FVector4(InValue ? 1.0 : 0.0, 0.0, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableVec2(FName InVariableName, FVector2D InValue)
{
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Vec2, FVector4(InValue.X, InValue.Y, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableVec3(FName InVariableName, FVector InValue)
{
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Vec3, FVector4(InValue.X, InValue.Y, InValue.Z, 0.0));
}

void UNiagaraComponent::SetVariableVec4(FName InVariableName, const FVector4& InValue)
{
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Vec4, InValue);
}

void UNiagaraComponent::SetVariableLinearColor(FName InVariableName, const FLinearColor& InValue)
{
    // The channels go in as X, Y, Z, W, the order in which GetColor reads them back.
    SetParameter(InVariableName, ZE::FNiagaraParameterValue::EType::Color, FVector4(InValue.R, InValue.G, InValue.B, InValue.A));
}
