/*
 * Takes scene captures, keeps a record of each and, when rendering is available, draws them into a
 * texture target. A request comes from CaptureScene or from the frame hook installed on UWorld,
 * and both paths end in Capture, which chooses the primitives, calls the software renderer and
 * appends the record to a shared list. Components enter a second shared list in OnRegister and
 * leave it in OnUnregister; the frame pass walks that list. Neither list is locked, so captures
 * and registration must not run on several threads at once.
 */
#include "GameFramework/SceneCaptureComponent2D.h"

#include "Core/App.h"
#include "Core/Char.h"
#include "GameFramework/Actor.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/PrimitiveComponent.h"
#include "GameFramework/World.h"
#include "Render/SoftwareRenderer.h"
#include "Render/TextureRenderTarget2D.h"
#include "UObject/Class.h"

ZE_ENUM(ESceneCapturePrimitiveRenderMode, PRM_LegacySceneCapture, PRM_RenderScenePrimitives, PRM_UseShowOnlyList)
ZE_ENUM(ESceneCaptureSource, SCS_SceneColorHDR, SCS_SceneColorHDRNoAlpha, SCS_FinalColorLDR, SCS_SceneColorSceneDepth, SCS_SceneDepth,
        SCS_DeviceDepth, SCS_Normal, SCS_BaseColor, SCS_FinalColorHDR, SCS_FinalToneCurveHDR)

ZE_BEGIN_REFLECT_IN_PACKAGE(USceneCaptureComponent, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(bCaptureEveryFrame)
ZE_PROPERTY(bCaptureOnMovement)
ZE_PROPERTY(bAlwaysPersistRenderingState)
ZE_PROPERTY(PrimitiveRenderMode)
ZE_PROPERTY(ShowOnlyComponents)
ZE_PROPERTY(HiddenComponents)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USceneCaptureComponent2D, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(FOVAngle)
ZE_PROPERTY(TextureTarget)
ZE_PROPERTY(CaptureSource)
ZE_PROPERTY(PostProcessSettings)
ZE_PROPERTY(PostProcessBlendWeight)
ZE_END_REFLECT()

namespace
{
// Passing this limit trims the history to half of it, not by one, so the costly shift of the array
// happens about once in 2048 captures.
constexpr int32 MaxKeptCaptures = 4096;

TArray<ZE::FSceneCaptureRecord>& Captures()
{
    // A function static is built on first use, so it does not depend on the order in which other
    // files' globals are initialised.
    static TArray<ZE::FSceneCaptureRecord> List;
    return List;
}

// Registered 2-D captures, for the every-frame pass.
TArray<TWeakObjectPtr<USceneCaptureComponent2D>>& LiveCaptures()
{
    static TArray<TWeakObjectPtr<USceneCaptureComponent2D>> List;
    return List;
}

// The bool exists only so that its initialiser runs at start-up and installs the hook. UWorld then
// calls through a function pointer and needs no knowledge of this class.
const bool GCapturesHook = []
{
    UWorld::ZE_CapturesHook = [](UWorld& World, float) { USceneCaptureComponent2D::ZE_RunFrameCaptures(World); };
    return true;
}();

struct FShowFlagName
{
    const TCHAR* Name;
    bool FEngineShowFlags::*Member;
};

#define ZE_SHOW_FLAG_ENTRY(Name) {TEXT(#Name), &FEngineShowFlags::Name},
// Built from the same macro list as the members of FEngineShowFlags, so a flag added there can be
// found by name here without another edit.
const FShowFlagName ShowFlagNames[] = {ZE_SHOW_FLAGS(ZE_SHOW_FLAG_ENTRY)};
#undef ZE_SHOW_FLAG_ENTRY

template <class TList> void AddUnique(TList& List, UPrimitiveComponent* Component)
{
    // Null is ignored. An entry whose component is gone yields null from Get(), so it cannot match
    // the non-null Component.
    if (Component && !List.ContainsByPredicate([Component](const TWeakObjectPtr<UPrimitiveComponent>& E) { return E.Get() == Component; }))
    {
        List.Add(Component);
    }
}

void AddActorPrimitives(TArray<TWeakObjectPtr<UPrimitiveComponent>>& List, AActor* Actor)
{
    if (!Actor)
    {
        return;
    }
    TArray<UPrimitiveComponent*> Primitives;
    Actor->GetComponents(Primitives);
    for (UPrimitiveComponent* Primitive : Primitives)
    {
        AddUnique(List, Primitive);
    }
}
} // namespace

bool FEngineShowFlags::ZE_SetFlag(const TCHAR* Name, bool bValue)
{
    for (const FShowFlagName& Entry : ShowFlagNames)
    {
        // The comparison ignores case: "bloom" finds Bloom.
        if (FCString::Stricmp(Entry.Name, Name) == 0)
        {
            this->*Entry.Member = bValue;
            return true;
        }
    }
    return false;
}

bool FEngineShowFlags::ZE_GetFlag(const TCHAR* Name, bool& bOutValue) const
{
    for (const FShowFlagName& Entry : ShowFlagNames)
    {
        if (FCString::Stricmp(Entry.Name, Name) == 0)
        {
            bOutValue = this->*Entry.Member;
            return true;
        }
    }
    return false;
}

namespace ZE
{
const TArray<FSceneCaptureRecord>& FSceneCaptureTestHooks::GetCaptures()
{
    return Captures();
}

void FSceneCaptureTestHooks::ResetRecords()
{
    Captures().Empty();
}
} // namespace ZE

USceneCaptureComponent::USceneCaptureComponent() = default;

void USceneCaptureComponent::ShowOnlyComponent(UPrimitiveComponent* InComponent)
{
    AddUnique(ShowOnlyComponents, InComponent);
}

void USceneCaptureComponent::ShowOnlyActorComponents(AActor* InActor, bool /*bIncludeFromChildActors*/)
{
    AddActorPrimitives(ShowOnlyComponents, InActor);
}

void USceneCaptureComponent::RemoveShowOnlyComponent(UPrimitiveComponent* InComponent)
{
    // Passing null drops the entries whose component no longer exists, since their Get() is null
    // as well.
    ShowOnlyComponents.RemoveAll([InComponent](const TWeakObjectPtr<UPrimitiveComponent>& E) { return E.Get() == InComponent; });
}

void USceneCaptureComponent::ClearShowOnlyComponents()
{
    ShowOnlyComponents.Reset();
}

void USceneCaptureComponent::HideComponent(UPrimitiveComponent* InComponent)
{
    AddUnique(HiddenComponents, InComponent);
}

void USceneCaptureComponent::HideActorComponents(AActor* InActor, bool /*bIncludeFromChildActors*/)
{
    AddActorPrimitives(HiddenComponents, InActor);
}

void USceneCaptureComponent::ClearHiddenComponents()
{
    HiddenComponents.Reset();
}

USceneCaptureComponent2D::USceneCaptureComponent2D() = default;

void USceneCaptureComponent2D::CaptureScene()
{
    Capture(ZE::ESceneCaptureTrigger::OnDemand);
}

// The inputs are copied into the record first, then the primitives are chosen, then the picture is
// drawn, so the picture and the record share one transform and one primitive list.
void USceneCaptureComponent2D::Capture(ZE::ESceneCaptureTrigger Trigger)
{
    ZE::FSceneCaptureRecord Record;
    Record.Component = this;
    Record.Trigger = Trigger;
    Record.Frame = GFrameCounter;
    Record.Transform = GetComponentTransform();
    Record.FOVAngle = FOVAngle;
    Record.Target = TextureTarget.Get();
    Record.PrimitiveRenderMode = PrimitiveRenderMode;
    Record.ShowFlags = ShowFlags;
    // The show-only list is taken as it stands: a listed primitive is kept even if it is hidden or
    // unregistered, and only dead entries are dropped. The other two modes share the scene walk
    // below, and without a world they yield an empty list.
    if (PrimitiveRenderMode == ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList)
    {
        for (const TWeakObjectPtr<UPrimitiveComponent>& Shown : ShowOnlyComponents)
        {
            if (Shown.IsValid())
            {
                Record.ShownPrimitives.Add(Shown);
            }
        }
    }
    else if (UWorld* World = GetWorld())
    {
        for (TActorIterator<AActor> It(World); It; ++It)
        {
            TArray<UPrimitiveComponent*> Primitives;
            It->GetComponents(Primitives);
            for (UPrimitiveComponent* Primitive : Primitives)
            {
                const bool bHidden = Primitive->bHiddenInSceneCapture ||
                                     HiddenComponents.ContainsByPredicate([Primitive](const TWeakObjectPtr<UPrimitiveComponent>& E)
                                                                          { return E.Get() == Primitive; });
                // ShouldRender covers the component's own visibility and its owner's; bHidden adds
                // the exclusions that apply to captures alone.
                if (Primitive->IsRegistered() && Primitive->ShouldRender() && !bHidden)
                {
                    Record.ShownPrimitives.Add(Primitive);
                }
            }
        }
    }
    // Without rendering or without a target the drawing is skipped, but the capture is still
    // recorded and counted.
    if (FApp::CanEverRender() && TextureTarget)
    {
        FMinimalViewInfo View;
        View.Location = Record.Transform.GetLocation();
        View.Rotation = Record.Transform.Rotator();
        View.FOV = FOVAngle;
        ZE::FSoftwareRenderer::RenderCapture(View, Record.ShownPrimitives, *TextureTarget);
    }
    TArray<ZE::FSceneCaptureRecord>& List = Captures();
    // Record is moved from here, so nothing below may read it.
    List.Add(MoveTemp(Record));
    if (List.Num() > MaxKeptCaptures)
    {
        // With 4097 records this removes the oldest 4097 - 2048 = 2049 and leaves the newest 2048.
        List.RemoveAt(0, List.Num() - MaxKeptCaptures / 2);
    }
    ++CaptureCount;
    // Cleared whatever the trigger, so an on-demand capture also settles a pending move and the
    // next frame pass does not repeat it.
    bMovedSinceCapture = false;
}

void USceneCaptureComponent2D::ZE_RunFrameCaptures(UWorld& World)
{
    TArray<TWeakObjectPtr<USceneCaptureComponent2D>>& List = LiveCaptures();
    List.RemoveAll([](const TWeakObjectPtr<USceneCaptureComponent2D>& C) { return !C.IsValid(); });
    // A capture made during this pass (or one unregistered by it) must not upset the walk.
    const TArray<TWeakObjectPtr<USceneCaptureComponent2D>> Snapshot = List;
    for (const TWeakObjectPtr<USceneCaptureComponent2D>& Weak : Snapshot)
    {
        USceneCaptureComponent2D* Component = Weak.Get();
        // An earlier capture in this walk may have destroyed or unregistered the component. The
        // list also spans all worlds, so those belonging to another world are passed over.
        if (!Component || !Component->IsRegistered() || Component->GetWorld() != &World)
        {
            continue;
        }
        // Every-frame wins over on-movement, so a component with both flags set is captured once
        // per pass, not twice.
        if (Component->bCaptureEveryFrame)
        {
            Component->Capture(ZE::ESceneCaptureTrigger::EveryFrame);
        }
        else if (Component->bCaptureOnMovement && Component->bMovedSinceCapture)
        {
            Component->Capture(ZE::ESceneCaptureTrigger::OnMovement);
        }
    }
}

void USceneCaptureComponent2D::OnRegister()
{
    Super::OnRegister();
    LiveCaptures().Add(this);
}

void USceneCaptureComponent2D::OnUnregister()
{
    // Leaves the list before the base class unregisters, so no later frame pass starts with this
    // component in it.
    LiveCaptures().RemoveAll([this](const TWeakObjectPtr<USceneCaptureComponent2D>& C) { return C.Get() == this; });
    Super::OnUnregister();
}

void USceneCaptureComponent2D::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
    Super::OnUpdateTransform(UpdateTransformFlags, Teleport);
    // Moves made before registration do not count. While registered, any transform update does,
    // including one handed down from a moving parent or one that leaves the values unchanged.
    if (IsRegistered())
    {
        bMovedSinceCapture = true;
    }
}
