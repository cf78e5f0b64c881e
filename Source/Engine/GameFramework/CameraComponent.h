// A camera placed on an actor. The view target's active camera gives the player camera manager
// its view each frame (after the tickable subsystems), through GetCameraView. With
// bUsePawnControlRotation the camera takes its owning pawn's view rotation when asked for a view.
#pragma once

#include "Core/CoreTypes.h"
#include "GameFramework/CameraTypes.h"
#include "GameFramework/SceneComponent.h"

class UCameraComponent : public USceneComponent
{
public:
    GENERATED_BODY(UCameraComponent, USceneComponent)
    UCameraComponent();

    virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);

    virtual void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
    float GetFieldOfView() const { return FieldOfView; }
    void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
    void SetConstraintAspectRatio(bool bInConstrainAspectRatio) { bConstrainAspectRatio = bInConstrainAspectRatio; }
    void SetProjectionMode(ECameraProjectionMode::Type InProjectionMode) { ProjectionMode = InProjectionMode; }
    void SetOrthoWidth(float InOrthoWidth) { OrthoWidth = InOrthoWidth; }
    void SetPostProcessBlendWeight(float InPostProcessBlendWeight) { PostProcessBlendWeight = InPostProcessBlendWeight; }
    void SetUsePawnControlRotation(bool bInUsePawnControlRotation) { bUsePawnControlRotation = bInUsePawnControlRotation; }

    // Horizontal, in degrees.
    float FieldOfView = 90.f;
    float OrthoWidth = 512.f;
    float AspectRatio = 1.777778f;
    bool bConstrainAspectRatio = false;
    bool bUsePawnControlRotation = false;
    ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
    float PostProcessBlendWeight = 1.f;
    FPostProcessSettings PostProcessSettings;
};
