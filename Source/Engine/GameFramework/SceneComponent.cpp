/*
 * Keeps components in a tree and derives each one's world transform from its relative location,
 * rotation and scale. Setters change the relative values, converting world input through
 * SetRelativeFromWorld, and finish in UpdateComponentToWorld, which refreshes the cached world
 * transform and bounds, notifies the component and then descends to the children. AttachParent and
 * the parent's AttachChildren are two sides of one link and must change together. Visibility, a
 * shared list of stale bounds and the unlinking done on destruction are handled here as well.
 */
#include "GameFramework/SceneComponent.h"

#include "Core/Logging.h"
#include "GameFramework/Actor.h"
#include "UObject/Class.h"
#include "UObject/WeakObjectPtr.h"

DEFINE_LOG_CATEGORY_STATIC(LogSceneComponent, Log, All);

ZE_ENUM(EComponentMobility::Type, Static, Stationary, Movable)

ZE_BEGIN_REFLECT_IN_PACKAGE(USceneComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(RelativeLocation)
ZE_PROPERTY(RelativeRotation)
ZE_PROPERTY(RelativeScale3D)
ZE_PROPERTY(bAbsoluteLocation)
ZE_PROPERTY(bAbsoluteRotation)
ZE_PROPERTY(bAbsoluteScale)
ZE_PROPERTY(bVisible)
ZE_PROPERTY(bHiddenInGame)
ZE_PROPERTY(Mobility)
ZE_END_REFLECT()

USceneComponent::USceneComponent()
{
    // During construction this can reach only this class's CalcBounds, so a derived class gets its
    // own bounds at a later update, such as the one in OnRegister.
    UpdateBounds();
}

// ---- Attachment ----

void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
    // Keeps the relative values, so an offset set before the call is read as an offset from the
    // parent. A refused parent shows only as a logged warning, since the result is dropped.
    AttachToComponent(InParent, FAttachmentTransformRules::KeepRelativeTransform, InSocketName);
}

// Links this component under Parent and then applies a separate rule to location, rotation and
// scale. KeepRelative leaves the stored value alone, KeepWorld solves for the value that keeps the
// component in place, and SnapToTarget takes on the parent's own.
bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName InSocketName)
{
    // The last test refuses a parent that sits below this component. Such a loop would leave
    // IsAttachedTo and the child updates running without end.
    if (!Parent || Parent == this || Parent->IsAttachedTo(this))
    {
        UE_LOG(LogSceneComponent, Warning, TEXT("%s cannot attach to %s"), *GetName(), Parent ? *Parent->GetName() : TEXT("null"));
        return false;
    }
    // The world transform before the change, which the KeepWorld rules below solve for.
    const FTransform OldWorld = ComponentToWorld;
    if (AttachParent)
    {
        // Also runs when the new parent is the old one; the component then moves to the end of
        // that parent's child list.
        AttachParent->AttachChildren.RemoveSingle(this);
    }
    AttachParent = Parent;
    AttachSocketName = InSocketName;
    Parent->AttachChildren.AddUnique(this);

    // Reads AttachParent and AttachSocketName, so both must already hold the new link.
    const FTransform ParentWorld = ParentToWorld();
    switch (AttachmentRules.LocationRule)
    {
    case EAttachmentRule::KeepRelative:
        break;
    case EAttachmentRule::KeepWorld:
        // With an unrotated, unscaled parent at x = 100 and the component at world x = 130, the
        // relative x becomes 30. An absolute location is stored as the world value itself.
        RelativeLocation = bAbsoluteLocation ? OldWorld.GetLocation() : ParentWorld.InverseTransformPosition(OldWorld.GetLocation());
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeLocation = bAbsoluteLocation ? ParentWorld.GetLocation() : FVector::ZeroVector;
        break;
    }
    switch (AttachmentRules.RotationRule)
    {
    case EAttachmentRule::KeepRelative:
        break;
    case EAttachmentRule::KeepWorld:
        // World rotation is parent times relative, so the relative part is the parent's inverse
        // times the old world rotation, in that order.
        RelativeRotation =
            bAbsoluteRotation ? OldWorld.Rotator() : (ParentWorld.GetRotation().Inverse() * OldWorld.GetRotation()).Rotator();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeRotation = bAbsoluteRotation ? ParentWorld.Rotator() : FRotator::ZeroRotator;
        break;
    }
    switch (AttachmentRules.ScaleRule)
    {
    case EAttachmentRule::KeepRelative:
        break;
    case EAttachmentRule::KeepWorld:
        // Multiplying by the reciprocal divides by the parent's scale: a world scale of 6 under a
        // parent scaled by 2 gives 3.
        RelativeScale3D =
            bAbsoluteScale ? OldWorld.GetScale3D() : OldWorld.GetScale3D() * FTransform::GetSafeScaleReciprocal(ParentWorld.GetScale3D());
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeScale3D = bAbsoluteScale ? ParentWorld.GetScale3D() : FVector::OneVector;
        break;
    }
    // The rules changed only relative values; this brings the world transform, the bounds and the
    // whole subtree into line.
    UpdateComponentToWorld();
    return true;
}

// Unlinks from the parent. A part under KeepWorld stays where it was; any other part keeps its
// relative number, which now counts from the world origin, so the component can jump. Without a
// parent nothing happens, not even an update.
void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& DetachmentRules)
{
    if (!AttachParent)
    {
        return;
    }
    const FTransform OldWorld = ComponentToWorld;
    AttachParent->AttachChildren.RemoveSingle(this);
    AttachParent = nullptr;
    AttachSocketName = NAME_None;
    if (DetachmentRules.LocationRule == EDetachmentRule::KeepWorld)
    {
        // With no parent, relative and world values are the same, so the old world value can be
        // stored without conversion.
        RelativeLocation = OldWorld.GetLocation();
    }
    if (DetachmentRules.RotationRule == EDetachmentRule::KeepWorld)
    {
        RelativeRotation = OldWorld.Rotator();
    }
    if (DetachmentRules.ScaleRule == EDetachmentRule::KeepWorld)
    {
        RelativeScale3D = OldWorld.GetScale3D();
    }
    UpdateComponentToWorld();
}

AActor* USceneComponent::GetAttachParentActor() const
{
    // Null both without a parent and when the parent component has no owner.
    return AttachParent ? AttachParent->GetOwner() : nullptr;
}

// The output is emptied first, so earlier contents are lost. Direct children come first, then
// deeper levels in turn, and null entries are left out.
void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const
{
    Children.Reset();
    for (USceneComponent* Child : AttachChildren)
    {
        if (Child)
        {
            Children.Add(Child);
        }
    }
    if (bIncludeAllDescendants)
    {
        // Children grows as grandchildren are appended, so this walks the whole subtree.
        for (int32 Index = 0; Index < Children.Num(); ++Index)
        {
            for (USceneComponent* Grandchild : Children[Index]->AttachChildren)
            {
                if (Grandchild)
                {
                    Children.Add(Grandchild);
                }
            }
        }
    }
}

USceneComponent* USceneComponent::GetChildComponent(int32 ChildIndex) const
{
    // An index out of range, negative ones included, gives null.
    return AttachChildren.IsValidIndex(ChildIndex) ? AttachChildren[ChildIndex].Get() : nullptr;
}

// Climbs the parent chain starting above this component, so a component does not count as attached
// to itself. That is why AttachToComponent tests for itself separately.
bool USceneComponent::IsAttachedTo(const USceneComponent* TestComp) const
{
    for (const USceneComponent* Parent = AttachParent; Parent; Parent = Parent->AttachParent)
    {
        if (Parent == TestComp)
        {
            return true;
        }
    }
    return false;
}

// ---- Transforms ----

FTransform USceneComponent::GetRelativeTransform() const
{
    return FTransform(GetRelativeQuat(), RelativeLocation, RelativeScale3D);
}

// The exact quaternion is used only while RelativeRotation still equals the rotator made from it.
// Code that writes RelativeRotation directly thereby drops the cached value without having to
// clear it.
FQuat USceneComponent::GetRelativeQuat() const
{
    return RelativeRotation == RelativeRotationQuatSource ? RelativeRotationQuat : RelativeRotation.Quaternion();
}

void USceneComponent::SetRelativeQuat(const FQuat& NewRotation)
{
    // Keeps the normalised quaternion beside its rotator, so reading it back avoids the rounding
    // of a trip through angles. The rotator must be derived before it is stored as the source, or
    // GetRelativeQuat would not recognise the pair.
    RelativeRotationQuat = NewRotation.GetNormalized();
    RelativeRotation = RelativeRotationQuat.Rotator();
    RelativeRotationQuatSource = RelativeRotation;
}

FTransform USceneComponent::ParentToWorld() const
{
    // Goes through the parent's GetSocketTransform, so the named socket can shift the result. With
    // no parent it is the identity.
    return AttachParent ? AttachParent->GetSocketTransform(AttachSocketName, RTS_World) : FTransform();
}

FTransform USceneComponent::ComputeComponentToWorld() const
{
    const FTransform Relative = GetRelativeTransform();
    if (!AttachParent)
    {
        return Relative;
    }
    // The relative transform is applied first, then the parent's. A relative x of 10 under an
    // unrotated parent at x = 100 with scale 2 gives 100 + 2 * 10 = 120.
    FTransform World = Relative * ParentToWorld();
    // Each absolute flag replaces its own part with the stored value, undoing the parent's
    // influence on that part only.
    if (bAbsoluteLocation)
    {
        World.SetTranslation(RelativeLocation);
    }
    if (bAbsoluteRotation)
    {
        World.SetRotation(GetRelativeQuat());
    }
    if (bAbsoluteScale)
    {
        World.SetScale3D(RelativeScale3D);
    }
    return World;
}

// The order matters: bounds are computed from the new world transform, OnUpdateTransform then sees
// both up to date, and the children come last because they read this component's new transform.
void USceneComponent::UpdateComponentToWorld(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
    ComponentToWorld = ComputeComponentToWorld();
    UpdateBounds();
    OnUpdateTransform(UpdateTransformFlags, Teleport);
    UpdateChildTransforms(UpdateTransformFlags | EUpdateTransformFlags::PropagateFromParent, Teleport);
}

void USceneComponent::UpdateChildTransforms(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
    for (USceneComponent* Child : AttachChildren)
    {
        if (Child)
        {
            // Each child repeats the full update and so reaches its own children. The flag tells
            // the receiver that the change came from above and not from its own setter.
            Child->UpdateComponentToWorld(UpdateTransformFlags | EUpdateTransformFlags::PropagateFromParent, Teleport);
        }
    }
}

// Turns a world transform into relative values, but only for the parts asked for. The others are
// not rewritten, so moving a component does not let rounding creep into its rotation or scale.
// Without a parent, or with the matching absolute flag, the world value is stored unchanged.
void USceneComponent::SetRelativeFromWorld(const FTransform& NewWorld, bool bLocation, bool bRotation, bool bScale)
{
    const FTransform Parent = ParentToWorld();
    const bool bHasParent = AttachParent != nullptr;
    if (bLocation)
    {
        RelativeLocation =
            (!bHasParent || bAbsoluteLocation) ? NewWorld.GetLocation() : Parent.InverseTransformPosition(NewWorld.GetLocation());
    }
    if (bRotation)
    {
        // Under a parent turned by a yaw of 90, a world yaw of 120 is stored as a relative yaw of
        // 30. Going through SetRelativeQuat keeps the exact quaternion.
        SetRelativeQuat((!bHasParent || bAbsoluteRotation) ? NewWorld.GetRotation()
                                                           : Parent.GetRotation().Inverse() * NewWorld.GetRotation());
    }
    if (bScale)
    {
        RelativeScale3D = (!bHasParent || bAbsoluteScale) ? NewWorld.GetScale3D()
                                                          : NewWorld.GetScale3D() * FTransform::GetSafeScaleReciprocal(Parent.GetScale3D());
    }
    UpdateComponentToWorld();
}

void USceneComponent::SetRelativeLocation(FVector NewLocation, bool /*bSweep*/, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // The move is made without a sweep. Clearing the result keeps a hit left over from an earlier
    // call from being read as this one's.
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    RelativeLocation = NewLocation;
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::SetRelativeRotation(FRotator NewRotation, bool /*bSweep*/, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    // The cached quaternion needs no clearing here: if the new rotator differs from its source,
    // GetRelativeQuat converts the rotator instead.
    RelativeRotation = NewRotation;
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::SetRelativeRotation(const FQuat& NewRotation, bool /*bSweep*/, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    // Stores the quaternion itself, so repeated small turns do not pass through angles each time.
    SetRelativeQuat(NewRotation);
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::SetRelativeScale3D(FVector NewScale3D)
{
    RelativeScale3D = NewScale3D;
    UpdateComponentToWorld();
}

void USceneComponent::SetRelativeLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool /*bSweep*/,
                                                     FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    // Both values are written before the single update, so OnUpdateTransform and the children do
    // not see the new location with the old rotation.
    RelativeLocation = NewLocation;
    RelativeRotation = NewRotation;
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::SetRelativeLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool /*bSweep*/,
                                                     FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    RelativeLocation = NewLocation;
    SetRelativeQuat(NewRotation);
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool /*bSweep*/, FHitResult* OutSweepHitResult,
                                           ETeleportType Teleport)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    // All three parts are set before one update, which spares the subtree two further passes.
    RelativeLocation = NewTransform.GetLocation();
    SetRelativeQuat(NewTransform.GetRotation());
    RelativeScale3D = NewTransform.GetScale3D();
    UpdateComponentToWorld(EUpdateTransformFlags::None, Teleport);
}

void USceneComponent::AddRelativeLocation(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // The offset is added in the parent's axes; AddLocalOffset uses the component's own.
    SetRelativeLocation(RelativeLocation + DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddRelativeRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // With the delta on the left, the turn is about the parent's axes. The order is the difference
    // from AddLocalRotation.
    SetRelativeRotation(DeltaRotation.Quaternion() * GetRelativeQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddLocalOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // Turns the offset from the component's axes into the parent's: at a relative yaw of 90, an
    // offset of 10 along X becomes 10 along Y. The component's scale does not stretch it.
    const FVector LocalOffset = GetRelativeQuat().RotateVector(DeltaLocation);
    SetRelativeLocation(RelativeLocation + LocalOffset, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddLocalRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    AddLocalRotation(DeltaRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddLocalRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // With the delta on the right, the turn is about the component's own axes.
    SetRelativeRotation(GetRelativeQuat() * DeltaRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocation(FVector NewLocation, bool /*bSweep*/, FHitResult* OutSweepHitResult, ETeleportType /*Teleport*/)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    // The copy supplies the full transform the helper takes; only the location is read from it, so
    // the relative rotation and scale keep their exact values.
    FTransform NewWorld = ComponentToWorld;
    NewWorld.SetTranslation(NewLocation);
    SetRelativeFromWorld(NewWorld, true, false, false);
}

void USceneComponent::SetWorldRotation(FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    SetWorldRotation(NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation, bool /*bSweep*/, FHitResult* OutSweepHitResult, ETeleportType /*Teleport*/)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    FTransform NewWorld = ComponentToWorld;
    NewWorld.SetRotation(NewRotation);
    // Only the rotation is converted, so the component turns in place.
    SetRelativeFromWorld(NewWorld, false, true, false);
}

void USceneComponent::SetWorldScale3D(FVector NewScale)
{
    FTransform NewWorld = ComponentToWorld;
    NewWorld.SetScale3D(NewScale);
    // Divides out the parent's scale unless the scale is absolute, so the stored relative scale
    // usually differs from NewScale under a scaled parent.
    SetRelativeFromWorld(NewWorld, false, false, true);
}

void USceneComponent::SetWorldLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult,
                                                  ETeleportType Teleport)
{
    SetWorldLocationAndRotation(NewLocation, NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool /*bSweep*/,
                                                  FHitResult* OutSweepHitResult, ETeleportType /*Teleport*/)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    FTransform NewWorld = ComponentToWorld;
    NewWorld.SetTranslation(NewLocation);
    NewWorld.SetRotation(NewRotation);
    // Location and rotation go in together for one update of the subtree; the scale is left alone.
    SetRelativeFromWorld(NewWorld, true, true, false);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform, bool /*bSweep*/, FHitResult* OutSweepHitResult,
                                        ETeleportType /*Teleport*/)
{
    if (OutSweepHitResult)
    {
        OutSweepHitResult->Reset();
    }
    // Replaces all three parts, scale included, so a transform meant only to place the component
    // must carry the wanted scale too.
    SetRelativeFromWorld(NewTransform, true, true, true);
}

void USceneComponent::AddWorldOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // Starts from the world location, so the offset runs along world axes whatever the parent's
    // rotation or scale.
    SetWorldLocation(GetComponentLocation() + DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    AddWorldRotation(DeltaRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // The delta on the left turns about the world axes, through the component's own position.
    SetWorldRotation(DeltaRotation * GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

FVector USceneComponent::GetForwardVector() const
{
    // A unit axis has length one, so the component's scale does not affect it. The same holds for
    // the right and up vectors.
    return ComponentToWorld.GetUnitAxis(EAxis::X);
}

FVector USceneComponent::GetRightVector() const
{
    return ComponentToWorld.GetUnitAxis(EAxis::Y);
}

FVector USceneComponent::GetUpVector() const
{
    return ComponentToWorld.GetUnitAxis(EAxis::Z);
}

// Keeps the stored number and changes only its meaning, so the component can jump: a relative x of
// 10 under an unrotated, unscaled parent at 100 moves from world 110 to world 10. The rotation and
// scale versions behave alike.
void USceneComponent::SetUsingAbsoluteLocation(bool bInAbsoluteLocation)
{
    bAbsoluteLocation = bInAbsoluteLocation;
    UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteRotation(bool bInAbsoluteRotation)
{
    bAbsoluteRotation = bInAbsoluteRotation;
    UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteScale(bool bInAbsoluteScale)
{
    bAbsoluteScale = bInAbsoluteScale;
    UpdateComponentToWorld();
}

// The socket name is ignored here, so each socket sits at the component itself. ParentToWorld
// relies on this call for the transform that children build on.
FTransform USceneComponent::GetSocketTransform(FName /*InSocketName*/, ERelativeTransformSpace TransformSpace) const
{
    switch (TransformSpace)
    {
    case RTS_Actor:
        // Without an owner there is no actor to measure from, and the world transform is returned.
        if (const AActor* Owner = GetOwner())
        {
            return ComponentToWorld.GetRelativeTransform(Owner->GetActorTransform());
        }
        return ComponentToWorld;
    case RTS_Component:
        return FTransform();
    case RTS_ParentBoneSpace:
        return GetRelativeTransform();
    default:
        return ComponentToWorld;
    }
}

// ---- Visibility and bounds ----

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
    // OnVisibilityChanged runs only when the value really changes, so repeated calls cost no extra
    // notification.
    if (bVisible != bNewVisibility)
    {
        bVisible = bNewVisibility;
        OnVisibilityChanged();
    }
    // Done even if this component already had the value, because the children may differ from it.
    // The call passes true on, so it reaches the whole subtree.
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : AttachChildren)
        {
            if (Child)
            {
                Child->SetVisibility(bNewVisibility, true);
            }
        }
    }
}

// Works like SetVisibility on a separate flag; ShouldRender needs both, so showing a component
// through one does not undo hiding through the other.
void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    if (bHiddenInGame != bNewHidden)
    {
        bHiddenInGame = bNewHidden;
        OnHiddenInGameChanged();
    }
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : AttachChildren)
        {
            if (Child)
            {
                Child->SetHiddenInGame(bNewHidden, true);
            }
        }
    }
}

// Looks at this component and its owner only. A parent's flags do not count, so hiding a parent
// leaves its children drawn unless the change was propagated.
bool USceneComponent::ShouldRender() const
{
    const AActor* Owner = GetOwner();
    return bVisible && !bHiddenInGame && (!Owner || !Owner->IsHidden());
}

// A point with no size at the component's location, for components that have no shape of their
// own.
FBoxSphereBounds USceneComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
}

void USceneComponent::UpdateBounds()
{
    Bounds = CalcBounds(ComponentToWorld);
    // Any full refresh clears the mark, even if the component is still waiting in the stale list.
    bBoundsStale = false;
}

namespace
{
// Weak, so a component destroyed while stale is skipped rather than touched.
TArray<TWeakObjectPtr<USceneComponent>>& StaleBoundsList()
{
    static TArray<TWeakObjectPtr<USceneComponent>> List;
    return List;
}
} // namespace

// Defers the bounds work to ZE_UpdateStaleBounds, so many changes in between need one
// recalculation. Until then Bounds holds the old value.
void USceneComponent::MarkBoundsStale()
{
    bBoundsStale = true;
    // A separate flag from bBoundsStale, because UpdateBounds can clear that one while the entry
    // is still queued. Marking again must then not add a second entry.
    if (!bInStaleBoundsList)
    {
        bInStaleBoundsList = true;
        StaleBoundsList().Add(this);
    }
}

void USceneComponent::ZE_UpdateStaleBounds()
{
    TArray<TWeakObjectPtr<USceneComponent>>& List = StaleBoundsList();
    for (const TWeakObjectPtr<USceneComponent>& Weak : List)
    {
        if (USceneComponent* Component = Weak.Get())
        {
            // The list is emptied below, so the component must be free to queue itself again
            // later; otherwise its next mark would be lost.
            Component->bInStaleBoundsList = false;
            Component->UpdateBoundsIfStale();
        }
    }
    List.Reset();
}

// ---- Registration and destruction ----

void USceneComponent::OnRegister()
{
    Super::OnRegister();
    // Relative values may have been written directly before registration. This brings the world
    // transform and bounds up to date with them, and those of the attached children.
    UpdateComponentToWorld();
}

void USceneComponent::OnUnregister()
{
    Super::OnUnregister();
}

// Takes the component out of the tree before the base class destroys it. Its children survive:
// they are detached and stay where they are in the world, whatever bPromoteChildren says.
void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
    // Makes a second call, or one made from within the destruction, harmless.
    if (IsBeingDestroyed())
    {
        return;
    }
    // A copy, because each detach removes an entry from AttachChildren and would disturb a walk
    // over the list itself.
    const TArray<TObjectPtr<USceneComponent>> Children = AttachChildren;
    for (USceneComponent* Child : Children)
    {
        if (Child)
        {
            Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
        }
    }
    // Done after the children have left, so they are not dragged along by the transform update
    // this triggers.
    DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
    if (AActor* Owner = GetOwner(); Owner && Owner->GetRootComponent() == this)
    {
        // Keeps the owner from holding a root component that is being destroyed.
        Owner->SetRootComponent(nullptr);
    }
    Super::DestroyComponent(bPromoteChildren);
}
