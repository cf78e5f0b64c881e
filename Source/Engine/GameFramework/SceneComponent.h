// A component with a transform, attachable to another scene component. World transforms are
// kept eagerly: world = relative x parent world (or the parent's socket), recomputed for the
// whole subtree on every change, so anything hanging from a turning parent follows at once.
// An absolute flag makes that part of the relative transform a world value.
#pragma once

#include "Core/Array.h"
#include "Core/Box.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "GameFramework/ActorComponent.h"
#include "GameFramework/EngineTypes.h"
#include "UObject/ObjectPtr.h"

class USceneComponent : public UActorComponent
{
public:
    GENERATED_BODY(USceneComponent, UActorComponent)
    USceneComponent();

    // ---- Attachment ----
    // Constructor-time parent: records it without computing anything yet.
    void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
    // False when the parent is null, itself or one of its own descendants.
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName InSocketName = NAME_None);
    void DetachFromComponent(const FDetachmentTransformRules& DetachmentRules);
    USceneComponent* GetAttachParent() const { return AttachParent; }
    AActor* GetAttachParentActor() const;
    FName GetAttachSocketName() const { return AttachSocketName; }
    const TArray<TObjectPtr<USceneComponent>>& GetAttachChildren() const { return AttachChildren; }
    void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const;
    int32 GetNumChildrenComponents() const { return AttachChildren.Num(); }
    USceneComponent* GetChildComponent(int32 ChildIndex) const;
    bool IsAttachedTo(const USceneComponent* TestComp) const;

    // ---- Relative transform ----
    FVector GetRelativeLocation() const { return RelativeLocation; }
    FRotator GetRelativeRotation() const { return RelativeRotation; }
    FVector GetRelativeScale3D() const { return RelativeScale3D; }
    FTransform GetRelativeTransform() const;
    void SetRelativeLocation(FVector NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void SetRelativeRotation(FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void SetRelativeRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void SetRelativeScale3D(FVector NewScale3D);
    void SetRelativeLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep = false,
                                        FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep = false,
                                        FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                              ETeleportType Teleport = ETeleportType::None);
    void AddRelativeLocation(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void AddRelativeRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    // In the component's own frame.
    void AddLocalOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                        ETeleportType Teleport = ETeleportType::None);
    void AddLocalRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    void AddLocalRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);

    // ---- World transform ----
    void SetWorldLocation(FVector NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    void SetWorldScale3D(FVector NewScale);
    void SetWorldLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                           ETeleportType Teleport = ETeleportType::None);
    void AddWorldOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                        ETeleportType Teleport = ETeleportType::None);
    void AddWorldRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    void AddWorldRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);

    FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); }
    FRotator GetComponentRotation() const { return ComponentToWorld.Rotator(); }
    FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
    FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }
    const FTransform& GetComponentTransform() const { return ComponentToWorld; }
    const FTransform& GetComponentToWorld() const { return ComponentToWorld; }
    FVector GetForwardVector() const;
    FVector GetRightVector() const;
    FVector GetUpVector() const;

    void SetUsingAbsoluteLocation(bool bInAbsoluteLocation);
    void SetUsingAbsoluteRotation(bool bInAbsoluteRotation);
    void SetUsingAbsoluteScale(bool bInAbsoluteScale);
    bool IsUsingAbsoluteLocation() const { return bAbsoluteLocation; }
    bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }
    bool IsUsingAbsoluteScale() const { return bAbsoluteScale; }

    // ---- Sockets: the component's own transform unless a subclass names sockets ----
    virtual FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const;
    virtual bool DoesSocketExist(FName /*InSocketName*/) const { return false; }
    FVector GetSocketLocation(FName InSocketName) const { return GetSocketTransform(InSocketName).GetLocation(); }
    FRotator GetSocketRotation(FName InSocketName) const { return GetSocketTransform(InSocketName).Rotator(); }
    FQuat GetSocketQuaternion(FName InSocketName) const { return GetSocketTransform(InSocketName).GetRotation(); }

    // ---- Visibility: drawn when it and its owner are visible and not hidden ----
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    void ToggleVisibility(bool bPropagateToChildren = false) { SetVisibility(!bVisible, bPropagateToChildren); }
    bool IsVisible() const { return bVisible; }
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    bool ShouldRender() const;

    void SetMobility(EComponentMobility::Type NewMobility) { Mobility = NewMobility; }
    EComponentMobility::Type GetMobility() const { return Mobility; }
    bool IsMovable() const { return Mobility == EComponentMobility::Movable; }

    virtual FVector GetComponentVelocity() const { return ComponentVelocity; }
    // The local bounds in world space; subclasses with a shape override it.
    virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
    void UpdateBounds();
    // A component whose bounds are costly (an instanced mesh) marks them stale instead of
    // recomputing them on every change; the end of the frame brings every stale one up to date,
    // and a reader that needs them sooner calls this first.
    void UpdateBoundsIfStale()
    {
        if (bBoundsStale)
        {
            UpdateBounds();
        }
    }
    bool AreBoundsStale() const { return bBoundsStale; }
    // ---- ZE ----
    // The end of the frame's render update: the bounds of every component marked stale.
    static void ZE_UpdateStaleBounds();

    // Recomputes this component's world transform from its parent, then its children's.
    void UpdateComponentToWorld(EUpdateTransformFlags UpdateTransformFlags = EUpdateTransformFlags::None,
                                ETeleportType Teleport = ETeleportType::None);
    void UpdateChildTransforms(EUpdateTransformFlags UpdateTransformFlags = EUpdateTransformFlags::None,
                               ETeleportType Teleport = ETeleportType::None);

    // ---- Reflected state (content sets these by name) ----
    EComponentMobility::Type Mobility = EComponentMobility::Movable;
    bool bVisible = true;
    bool bHiddenInGame = false;
    FBoxSphereBounds Bounds;
    FVector ComponentVelocity = FVector::ZeroVector;

    // UObject / UActorComponent
    void DestroyComponent(bool bPromoteChildren = false) override;

protected:
    void MarkBoundsStale();

    // After any change of the world transform.
    virtual void OnUpdateTransform(EUpdateTransformFlags /*UpdateTransformFlags*/, ETeleportType /*Teleport*/) {}
    virtual void OnVisibilityChanged() {}
    virtual void OnHiddenInGameChanged() {}
    void OnRegister() override;
    void OnUnregister() override;

private:
    friend class AActor;
    FTransform ComputeComponentToWorld() const;
    FTransform ParentToWorld() const;
    // Relative values that put this component at NewWorld under its current parent.
    void SetRelativeFromWorld(const FTransform& NewWorld, bool bLocation, bool bRotation, bool bScale);
    // A rotator near straight up or down loses precision, so the quaternion a rotation was set
    // from is kept and used for as long as RelativeRotation still holds the rotator made from it.
    FQuat GetRelativeQuat() const;
    void SetRelativeQuat(const FQuat& NewRotation);

    TObjectPtr<USceneComponent> AttachParent;
    FName AttachSocketName;
    TArray<TObjectPtr<USceneComponent>> AttachChildren;
    FVector RelativeLocation = FVector::ZeroVector;
    FRotator RelativeRotation = FRotator::ZeroRotator;
    FQuat RelativeRotationQuat = FQuat::Identity;
    FRotator RelativeRotationQuatSource = FRotator::ZeroRotator;
    FVector RelativeScale3D = FVector::OneVector;
    bool bAbsoluteLocation = false;
    bool bAbsoluteRotation = false;
    bool bAbsoluteScale = false;
    bool bBoundsStale = false;
    // In the list the end of the frame walks (cleared there, not when the bounds are updated).
    bool bInStaleBoundsList = false;
    FTransform ComponentToWorld;
};
