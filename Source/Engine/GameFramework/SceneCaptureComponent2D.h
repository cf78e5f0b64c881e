// A camera that renders into a render target instead of the screen: the HUD portrait and the
// hero preview. Each capture (CaptureScene on demand, every frame after the camera views, or after
// a move) is recorded with its frame, transform, field of view, target, the primitives it shows
// and its show flags. With rendering on, the software renderer also draws those primitives into
// the target.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Transform.h"
#include "GameFramework/CameraTypes.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UPrimitiveComponent;
class USceneCaptureComponent2D;
class UTextureRenderTarget2D;
class UWorld;

// Capture tests only for PRM_UseShowOnlyList; the other two values both walk the world's actors
// and leave out hidden primitives.
enum class ESceneCapturePrimitiveRenderMode : uint8
{
    PRM_LegacySceneCapture,
    PRM_RenderScenePrimitives,
    PRM_UseShowOnlyList,
};

// Unscoped, unlike the enum above, so its values are written without a prefix, as in the default
// of CaptureSource. The underlying type is fixed at one byte.
enum ESceneCaptureSource : uint8
{
    SCS_SceneColorHDR,
    SCS_SceneColorHDRNoAlpha,
    SCS_FinalColorLDR,
    SCS_SceneColorSceneDepth,
    SCS_SceneDepth,
    SCS_DeviceDepth,
    SCS_Normal,
    SCS_BaseColor,
    SCS_FinalColorHDR,
    SCS_FinalToneCurveHDR,
};

// What a view draws; every flag starts on.
#define ZE_SHOW_FLAGS(X)                                                                                                                   \
    X(AmbientOcclusion)                                                                                                                    \
    X(AntiAliasing)                                                                                                                        \
    X(Atmosphere)                                                                                                                          \
    X(Bloom)                                                                                                                               \
    X(CapsuleShadows)                                                                                                                      \
    X(ColorGrading)                                                                                                                        \
    X(ContactShadows)                                                                                                                      \
    X(Decals)                                                                                                                              \
    X(DepthOfField)                                                                                                                        \
    X(DistanceFieldAO)                                                                                                                     \
    X(DynamicShadows)                                                                                                                      \
    X(EyeAdaptation)                                                                                                                       \
    X(Fog)                                                                                                                                 \
    X(Game)                                                                                                                                \
    X(GlobalIllumination)                                                                                                                  \
    X(Grain)                                                                                                                               \
    X(InstancedStaticMeshes)                                                                                                               \
    X(LensFlares)                                                                                                                          \
    X(Lighting)                                                                                                                            \
    X(LumenGlobalIllumination)                                                                                                             \
    X(LumenReflections)                                                                                                                    \
    X(MotionBlur)                                                                                                                          \
    X(Particles)                                                                                                                           \
    X(PostProcessing)                                                                                                                      \
    X(ReflectionEnvironment)                                                                                                               \
    X(Refraction)                                                                                                                          \
    X(ScreenSpaceAO)                                                                                                                       \
    X(ScreenSpaceReflections)                                                                                                              \
    X(SkyLighting)                                                                                                                         \
    X(StaticMeshes)                                                                                                                        \
    X(SubsurfaceScattering)                                                                                                                \
    X(TemporalAA)                                                                                                                          \
    X(Tonemapper)                                                                                                                          \
    X(Translucency)                                                                                                                        \
    X(Vignette)                                                                                                                            \
    X(VolumetricClouds)                                                                                                                    \
    X(VolumetricFog)

// Each name in the macro list becomes a bool that starts true and a setter: Bloom gives the member
// Bloom and the method SetBloom. The defaulted comparison covers every flag, so two sets are equal
// only if all of them agree.
struct FEngineShowFlags
{
#define ZE_SHOW_FLAG_MEMBER(Name)                                                                                                          \
    bool Name = true;                                                                                                                      \
    void Set##Name(bool bValue)                                                                                                            \
    {                                                                                                                                      \
        Name = bValue;                                                                                                                     \
    }
    ZE_SHOW_FLAGS(ZE_SHOW_FLAG_MEMBER)
#undef ZE_SHOW_FLAG_MEMBER

    bool operator==(const FEngineShowFlags&) const = default;
    // By name, as an engine console or a settings list spells it; false for an unknown name.
    bool ZE_SetFlag(const TCHAR* Name, bool bValue);
    // False (and bOutValue untouched) for an unknown name.
    bool ZE_GetFlag(const TCHAR* Name, bool& bOutValue) const;
};

namespace ZE
{
// Tells why a capture was made. It is stored in the record and does not change what is captured.
enum class ESceneCaptureTrigger : uint8
{
    OnDemand,
    EveryFrame,
    OnMovement,
};

// A snapshot by value of one capture's settings. The component, target and primitives are held
// weakly, so a record does not keep them alive, and a reader must expect any of them to have
// become null since the capture.
struct FSceneCaptureRecord
{
    TWeakObjectPtr<USceneCaptureComponent2D> Component;
    ESceneCaptureTrigger Trigger = ESceneCaptureTrigger::OnDemand;
    // The value of GFrameCounter when the capture ran; several captures in one frame share it.
    uint64 Frame = 0;
    // The component's world transform, not its offset from a parent.
    FTransform Transform;
    float FOVAngle = 90.f;
    // Null from the start if the component had no target, in which case nothing was drawn.
    TWeakObjectPtr<UTextureRenderTarget2D> Target;
    ESceneCapturePrimitiveRenderMode PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_RenderScenePrimitives;
    // What the capture drew: the show-only list, or the scene's visible primitives less the hidden.
    TArray<TWeakObjectPtr<UPrimitiveComponent>> ShownPrimitives;
    // A copy, so changing the component's flags afterwards does not alter older records.
    FEngineShowFlags ShowFlags;
};

// Gives access to the shared record list. GetCaptures returns a reference to the live list, so a
// later capture can grow or trim it under the reader; copy whatever must outlast the next capture.
struct FSceneCaptureTestHooks
{
    // The most recent captures of every component, oldest first.
    static const TArray<FSceneCaptureRecord>& GetCaptures();
    // Empties the records only. Each component's own capture count and its pending-move flag stay
    // as they were.
    static void ResetRecords();
};
} // namespace ZE

// Holds what a capture shows and when it should run, but takes no pictures itself;
// USceneCaptureComponent2D reads these settings when it captures. The lists hold primitives, not
// actors, so adding an actor stores the primitives it has at that moment, and one given to the
// actor later must be added separately.
class USceneCaptureComponent : public USceneComponent
{
public:
    GENERATED_BODY(USceneCaptureComponent, USceneComponent)
    USceneCaptureComponent();

    // Adds to the show-only list (a primitive once).
    void ShowOnlyComponent(UPrimitiveComponent* InComponent);
    // Every primitive of the actor.
    void ShowOnlyActorComponents(AActor* InActor, bool bIncludeFromChildActors = false);
    // Removing a primitive that is not listed does nothing.
    void RemoveShowOnlyComponent(UPrimitiveComponent* InComponent);
    // While the mode is PRM_UseShowOnlyList, captures after this show nothing until something is
    // added again.
    void ClearShowOnlyComponents();
    // Has an effect only when the mode is not PRM_UseShowOnlyList, because the show-only path does
    // not consult the hidden list.
    void HideComponent(UPrimitiveComponent* InComponent);
    // Null is accepted and adds nothing. The second argument is ignored, so child actors have to
    // be passed one by one.
    void HideActorComponents(AActor* InActor, bool bIncludeFromChildActors = false);
    // Primitives marked bHiddenInSceneCapture remain left out, as that flag lives on the primitive
    // and not in this list.
    void ClearHiddenComponents();

    // Read by the frame pass, which skips unregistered components. Turn it off for a capture that
    // should run only on demand, together with bCaptureOnMovement.
    bool bCaptureEveryFrame = true;
    // Matters only while bCaptureEveryFrame is false. The capture comes with the next frame pass,
    // not at the moment of the move.
    bool bCaptureOnMovement = true;
    bool bAlwaysPersistRenderingState = false;
    ESceneCapturePrimitiveRenderMode PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_RenderScenePrimitives;
    // Weak, so listing a primitive does not keep it alive. The order of adding is also the order
    // in the capture record.
    TArray<TWeakObjectPtr<UPrimitiveComponent>> ShowOnlyComponents;
    // Checked for each primitive in the scene, so the cost of a capture grows with the length of
    // this list times the number of primitives.
    TArray<TWeakObjectPtr<UPrimitiveComponent>> HiddenComponents;
    // Copied whole into each record.
    FEngineShowFlags ShowFlags;
};

// Adds the view, the target and the capture itself to the base settings. While registered it is
// visited by the world's frame pass; CaptureScene works apart from that pass.
class USceneCaptureComponent2D : public USceneCaptureComponent
{
public:
    GENERATED_BODY(USceneCaptureComponent2D, USceneCaptureComponent)
    USceneCaptureComponent2D();

    // Captures at once, so the record exists when the call returns. It checks neither the two
    // automatic flags nor registration.
    void CaptureScene();

    // Horizontal, in degrees.
    float FOVAngle = 90.f;
    // May be null: captures are then still recorded and counted, but not drawn.
    TObjectPtr<UTextureRenderTarget2D> TextureTarget;
    ESceneCaptureSource CaptureSource = SCS_SceneColorHDR;
    FPostProcessSettings PostProcessSettings;
    float PostProcessBlendWeight = 1.f;

    // ---- ZE ----
    int32 ZE_GetCaptureCount() const { return CaptureCount; }
    // The world's every-frame and on-movement captures, after its camera views.
    static void ZE_RunFrameCaptures(UWorld& World);

protected:
    // Registration is what enters the component in the list for automatic captures; unregistering
    // takes it out again.
    void OnRegister() override;
    void OnUnregister() override;
    // Notes that the component moved and takes no capture itself, so many moves between two frame
    // passes cost one capture.
    void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport) override;

private:
    // The single path for all triggers, which keeps the record list, the count and the move flag
    // in step.
    void Capture(ZE::ESceneCaptureTrigger Trigger);

    // Counts every capture this component made, including those already trimmed from the shared
    // records and those made without rendering.
    int32 CaptureCount = 0;
    // Set by transform updates while registered and cleared by each capture.
    bool bMovedSinceCapture = false;
};
