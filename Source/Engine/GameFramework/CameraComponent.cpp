/*
 * Produces the view a camera component offers for a frame and supplies the arithmetic for
 * comparing and mixing such views. GetCameraView first brings the component's rotation in line
 * with the pawn's view when asked to, then copies transform and lens settings into the caller's
 * FMinimalViewInfo. BlendViewInfo later moves one such view towards another in place,
 * interpolating the numeric fields and switching the rest over at the halfway point.
 */
#include "GameFramework/CameraComponent.h"

#include "Core/MathUtility.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "UObject/Class.h"

ZE_ENUM(ECameraProjectionMode::Type, Perspective, Orthographic)

ZE_BEGIN_REFLECT_STRUCT(FWeightedBlendable)
ZE_PROPERTY(Weight)
ZE_PROPERTY(Object)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FWeightedBlendables)
ZE_PROPERTY(Array)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FPostProcessSettings)
ZE_PROPERTY(bOverride_ColorSaturation)
ZE_PROPERTY(bOverride_ColorContrast)
ZE_PROPERTY(bOverride_VignetteIntensity)
ZE_PROPERTY(ColorSaturation)
ZE_PROPERTY(ColorContrast)
ZE_PROPERTY(VignetteIntensity)
ZE_PROPERTY(WeightedBlendables)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FMinimalViewInfo)
ZE_PROPERTY(Location)
ZE_PROPERTY(Rotation)
ZE_PROPERTY(FOV)
ZE_PROPERTY(DesiredFOV)
ZE_PROPERTY(OrthoWidth)
ZE_PROPERTY(AspectRatio)
ZE_PROPERTY(bConstrainAspectRatio)
ZE_PROPERTY(ProjectionMode)
ZE_PROPERTY(PostProcessBlendWeight)
ZE_PROPERTY(PostProcessSettings)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UCameraComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(FieldOfView)
ZE_PROPERTY(OrthoWidth)
ZE_PROPERTY(AspectRatio)
ZE_PROPERTY(bConstrainAspectRatio)
ZE_PROPERTY(bUsePawnControlRotation)
ZE_PROPERTY(ProjectionMode)
ZE_PROPERTY(PostProcessBlendWeight)
ZE_PROPERTY(PostProcessSettings)
ZE_END_REFLECT()

void FPostProcessSettings::RemoveBlendable(UObject* InBlendableObject)
{
    // Removes every entry for the object, so one that was added twice is gone after a single call;
    // an object that is not listed changes nothing.
    WeightedBlendables.Array.RemoveAll([InBlendableObject](const FWeightedBlendable& Entry) { return Entry.Object == InBlendableObject; });
}

bool FMinimalViewInfo::Equals(const FMinimalViewInfo& Other) const
{
    // The fields are compared exactly, without tolerance. DesiredFOV and the post process fields
    // take no part, so views that differ only there count as equal.
    return Location == Other.Location && Rotation == Other.Rotation && FOV == Other.FOV && OrthoWidth == Other.OrthoWidth &&
           AspectRatio == Other.AspectRatio && bConstrainAspectRatio == Other.bConstrainAspectRatio &&
           ProjectionMode == Other.ProjectionMode;
}

// Changes this view in place: a weight of 0 keeps its interpolated fields and 1 takes those of
// Other. The weight is not clamped here.
void FMinimalViewInfo::BlendViewInfo(const FMinimalViewInfo& Other, float OtherWeight)
{
    Location = FMath::Lerp(Location, Other.Location, double(OtherWeight));
    // Normalizing the difference makes the turn go the short way round. From yaw 170 to -170 the
    // raw difference is -340, which becomes 20, so a weight of 0.5 gives 180 rather than 0.
    const FRotator DeltaAngle = (Other.Rotation - Rotation).GetNormalized();
    Rotation = Rotation + DeltaAngle * double(OtherWeight);
    FOV = FMath::Lerp(FOV, Other.FOV, OtherWeight);
    DesiredFOV = FMath::Lerp(DesiredFOV, Other.DesiredFOV, OtherWeight);
    OrthoWidth = FMath::Lerp(OrthoWidth, Other.OrthoWidth, OtherWeight);
    AspectRatio = FMath::Lerp(AspectRatio, Other.AspectRatio, OtherWeight);
    // A flag cannot be interpolated, so the constraint holds for the whole blend if either side
    // asks for it.
    bConstrainAspectRatio = bConstrainAspectRatio || Other.bConstrainAspectRatio;
    // These cannot be mixed either, so they switch in one step. At exactly 0.5 this view's own
    // values stay.
    if (OtherWeight > 0.5f)
    {
        ProjectionMode = Other.ProjectionMode;
        PostProcessSettings = Other.PostProcessSettings;
        PostProcessBlendWeight = Other.PostProcessBlendWeight;
    }
}

UCameraComponent::UCameraComponent()
{
    bAutoActivate = true;
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
    if (bUsePawnControlRotation)
    {
        const APawn* OwningPawn = Cast<APawn>(GetOwner());
        const AController* OwningController = OwningPawn ? OwningPawn->GetController() : nullptr;
        // Only a pawn driven by a local player controller turns the camera; with no pawn, no
        // controller or a non-local one, the component keeps its current rotation.
        if (OwningController && OwningController->IsLocalPlayerController())
        {
            const FRotator PawnViewRotation = OwningPawn->GetViewRotation();
            // Turning the component also turns whatever is attached to it, so the write is skipped
            // when the rotation already matches within tolerance. It has to come before the reads
            // below, or the view would lag behind the pawn.
            if (!PawnViewRotation.Equals(GetComponentRotation()))
            {
                SetWorldRotation(PawnViewRotation);
            }
        }
    }

    DesiredView.Location = GetComponentLocation();
    DesiredView.Rotation = GetComponentRotation();
    DesiredView.FOV = FieldOfView;
    DesiredView.DesiredFOV = FieldOfView;
    DesiredView.AspectRatio = AspectRatio;
    DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
    DesiredView.ProjectionMode = ProjectionMode;
    DesiredView.OrthoWidth = OrthoWidth;
    DesiredView.PostProcessBlendWeight = PostProcessBlendWeight;
    // At a weight of 0 or less the settings are not copied, so DesiredView keeps whatever the
    // caller had in them; the weight written above tells readers to disregard them.
    if (PostProcessBlendWeight > 0.f)
    {
        DesiredView.PostProcessSettings = PostProcessSettings;
    }
}
