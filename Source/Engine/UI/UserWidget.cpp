/*
 * Carries a user widget through its life: creation from an owner, one-time initialisation, going
 * on and off the viewport, construct and destruct calls, then layout and painting. The creation
 * overloads all end in CreateInstanceInternal, which records the owners before it calls
 * Initialize. Three flags guard the stages: bInitialized is set once for good, while bInViewport
 * and bConstructed go back and forth as the widget is shown and removed. Showing and hiding also
 * walk the widget tree, so nested user widgets follow their parent.
 */
#include "UI/UserWidget.h"

#include "Core/Logging.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "UI/GameViewportClient.h"
#include "UI/LayoutUtils.h"
#include "UI/PanelWidget.h"
#include "UI/SlateApplication.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogUMG, Log, All);

ZE_BEGIN_REFLECT_IN_PACKAGE(UUserWidget, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(WidgetTree)
ZE_PROPERTY(ColorAndOpacity)
ZE_PROPERTY(ForegroundColor)
ZE_PROPERTY(Padding)
ZE_PROPERTY(bIsFocusable)
ZE_END_REFLECT()

namespace ZE::UMGPrivate
{
// Searches down from Root for user widgets and stops at each one found, because its ZE_NotifyShown
// walks its own tree. An invalid root is ignored.
void NotifySubtreeShown(UWidget* Root)
{
    if (!IsValid(Root))
    {
        return;
    }
    if (UUserWidget* User = Cast<UUserWidget>(Root))
    {
        User->ZE_NotifyShown();
        return;
    }
    // The children are collected into a local array first, so a NativeConstruct that adds or
    // removes children does not change the array being looped over.
    TArray<UWidget*> Children;
    Root->ZE_GetChildWidgets(Children);
    for (UWidget* Child : Children)
    {
        NotifySubtreeShown(Child);
    }
}

// The same walk for hiding; ZE_NotifyHidden takes over at each user widget and continues into its
// tree.
void NotifySubtreeHidden(UWidget* Root)
{
    if (!IsValid(Root))
    {
        return;
    }
    if (UUserWidget* User = Cast<UUserWidget>(Root))
    {
        User->ZE_NotifyHidden();
        return;
    }
    TArray<UWidget*> Children;
    Root->ZE_GetChildWidgets(Children);
    for (UWidget* Child : Children)
    {
        NotifySubtreeHidden(Child);
    }
}

// Run-time counterpart of CreateWidgetFor, for owners whose static type says too little. An object
// of none of the listed classes falls back on its world: a pawn passed here leads to the world
// overload and so normally to the first local player, not to the pawn's own controller.
UUserWidget* ZE_CreateWidgetForObject(UObject* OwningObject, UClass* UserWidgetClass, FName WidgetName)
{
    if (!OwningObject)
    {
        return nullptr;
    }
    if (APlayerController* Controller = Cast<APlayerController>(OwningObject))
    {
        return UUserWidget::CreateWidgetInstance(*Controller, UserWidgetClass, WidgetName);
    }
    if (UWidgetTree* Tree = Cast<UWidgetTree>(OwningObject))
    {
        return UUserWidget::CreateWidgetInstance(*Tree, UserWidgetClass, WidgetName);
    }
    if (UWidget* Widget = Cast<UWidget>(OwningObject))
    {
        return UUserWidget::CreateWidgetInstance(*Widget, UserWidgetClass, WidgetName);
    }
    if (UWorld* World = Cast<UWorld>(OwningObject))
    {
        return UUserWidget::CreateWidgetInstance(*World, UserWidgetClass, WidgetName);
    }
    if (UGameInstance* GameInstance = Cast<UGameInstance>(OwningObject))
    {
        return UUserWidget::CreateWidgetInstance(*GameInstance, UserWidgetClass, WidgetName);
    }
    if (UWorld* World = OwningObject->GetWorld())
    {
        return UUserWidget::CreateWidgetInstance(*World, UserWidgetClass, WidgetName);
    }
    return nullptr;
}
} // namespace ZE::UMGPrivate

namespace
{
// Looked up again for each add and remove, as the widget keeps no viewport pointer. The engine's
// viewport is the fallback when the world or game instance leads nowhere, and the result can be
// null.
UGameViewportClient* ViewportFor(const UUserWidget& Widget)
{
    if (const UWorld* World = Widget.GetWorld())
    {
        if (const UGameInstance* GameInstance = World->GetGameInstance())
        {
            if (UGameViewportClient* Viewport = GameInstance->GetGameViewportClient())
            {
                return Viewport;
            }
        }
    }
    return GEngine ? GEngine->GameViewport.Get() : nullptr;
}
} // namespace

UUserWidget::UUserWidget() = default;

UUserWidget* UUserWidget::CreateInstanceInternal(UObject* Outer, UClass* UserWidgetClass, FName InstanceName, UWorld* World,
                                                 ULocalPlayer* LocalPlayer, APlayerController* PlayerController)
{
    // A null, unrelated or abstract class yields null before any object is made.
    if (!UserWidgetClass || !UserWidgetClass->IsChildOf(UUserWidget::StaticClass()) || UserWidgetClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    UUserWidget* Made = NewObject<UUserWidget>(Outer, UserWidgetClass, InstanceName, RF_Transactional);
    // Owners and world must be set before Initialize, since NativeOnInitialized runs inside it and
    // may call GetOwningPlayer or GetWorld.
    Made->OwningPlayer = PlayerController;
    // An explicit local player wins; otherwise it is taken from the controller, if there is one.
    Made->OwningLocalPlayer = LocalPlayer ? LocalPlayer : (PlayerController ? PlayerController->GetLocalPlayer() : nullptr);
    Made->CachedWorld = World;
    Made->Initialize();
    return Made;
}

UUserWidget* UUserWidget::CreateWidgetInstance(APlayerController& OwnerPC, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
    return CreateInstanceInternal(&OwnerPC, UserWidgetClass.Get(), WidgetName, OwnerPC.GetWorld(), OwnerPC.GetLocalPlayer(), &OwnerPC);
}

UUserWidget* UUserWidget::CreateWidgetInstance(UWidget& OwningWidget, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
    // A widget that lives in a widget tree hands over to that tree, so the new widget gets the
    // tree as outer and takes its players and world from the surrounding user widget.
    if (UWidgetTree* Tree = Cast<UWidgetTree>(OwningWidget.GetOuter()))
    {
        return CreateWidgetInstance(*Tree, UserWidgetClass, WidgetName);
    }
    return CreateInstanceInternal(&OwningWidget, UserWidgetClass.Get(), WidgetName, OwningWidget.GetWorld(),
                                  OwningWidget.GetOwningLocalPlayer(), OwningWidget.GetOwningPlayer());
}

UUserWidget* UUserWidget::CreateWidgetInstance(UWidgetTree& OwningWidgetTree, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
    // Initialize creates a tree with its user widget as outer, which is how the owner is found
    // here. Without such an owner both players stay null.
    const UUserWidget* Owner = Cast<UUserWidget>(OwningWidgetTree.GetOuter());
    return CreateInstanceInternal(&OwningWidgetTree, UserWidgetClass.Get(), WidgetName,
                                  Owner ? Owner->GetWorld() : OwningWidgetTree.GetWorld(), Owner ? Owner->GetOwningLocalPlayer() : nullptr,
                                  Owner ? Owner->GetOwningPlayer() : nullptr);
}

UUserWidget* UUserWidget::CreateWidgetInstance(UWorld& World, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
    // With a game instance present, that becomes the outer instead of the world, and the first
    // local player becomes the owner.
    if (UGameInstance* GameInstance = World.GetGameInstance())
    {
        return CreateWidgetInstance(*GameInstance, UserWidgetClass, WidgetName);
    }
    return CreateInstanceInternal(&World, UserWidgetClass.Get(), WidgetName, &World, nullptr, nullptr);
}

UUserWidget* UUserWidget::CreateWidgetInstance(UGameInstance& GameInstance, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
    // With no local players, as before anyone has joined, the widget is still made but has no
    // owner.
    ULocalPlayer* FirstPlayer = GameInstance.GetLocalPlayers().IsEmpty() ? nullptr : GameInstance.GetLocalPlayers()[0].Get();
    return CreateInstanceInternal(&GameInstance, UserWidgetClass.Get(), WidgetName, GameInstance.GetWorld(), FirstPlayer,
                                  FirstPlayer ? FirstPlayer->PlayerController.Get() : nullptr);
}

bool UUserWidget::Initialize()
{
    if (bInitialized)
    {
        return false;
    }
    // Set before the callback, so an Initialize call from within NativeOnInitialized returns false
    // instead of recursing.
    bInitialized = true;
    // A tree that was already assigned is kept.
    if (!WidgetTree)
    {
        WidgetTree = NewObject<UWidgetTree>(this, FName(TEXT("WidgetTree")), RF_Transient);
    }
    NativeOnInitialized();
    return true;
}

// ---- Viewport ----

bool UUserWidget::AddToScreen(ULocalPlayer* Player, int32 ZOrder)
{
    if (bInViewport)
    {
        UE_LOG(LogUMG, Warning, TEXT("%s is already in the viewport"), *GetName());
        return false;
    }
    if (GetParent())
    {
        UE_LOG(LogUMG, Warning, TEXT("%s has a parent panel and cannot go to the viewport"), *GetName());
        return false;
    }
    // Looked up before any state changes, so a failure leaves the widget as it was.
    UGameViewportClient* Viewport = ViewportFor(*this);
    if (!Viewport)
    {
        return false;
    }
    // The order is stored as given while the viewport receives it plus 10: ZOrder 5 is kept as 5
    // and added at 15.
    ViewportZOrder = ZOrder;
    bInViewport = true;
    const TSharedRef<SWidget> Widget = TakeWidget();
    if (Player)
    {
        Viewport->AddViewportWidgetForPlayer(Player, Widget, ZOrder + 10);
    }
    else
    {
        Viewport->AddViewportWidgetContent(Widget, ZOrder + 10);
    }
    // Comes after the add, so NativeConstruct already sees IsInViewport return true.
    ZE_NotifyShown();
    return true;
}

// Drops the result, so a caller can learn of failure only from IsInViewport or the log; a lacking
// viewport is not logged.
void UUserWidget::AddToViewport(int32 ZOrder)
{
    AddToScreen(nullptr, ZOrder);
}

bool UUserWidget::AddToPlayerScreen(int32 ZOrder)
{
    ULocalPlayer* Player = GetOwningLocalPlayer();
    // Needs a local player and returns false without one, where AddToViewport would go ahead.
    return Player ? AddToScreen(Player, ZOrder) : false;
}

void UUserWidget::RemoveFromParent()
{
    // A widget is held either by the viewport or by a panel, since AddToScreen refuses one that
    // has a parent. The viewport case therefore returns without reaching Super.
    if (bInViewport)
    {
        if (UGameViewportClient* Viewport = ViewportFor(*this); Viewport && MyWidget)
        {
            Viewport->RemoveViewportWidgetContent(MyWidget.ToSharedRef());
        }
        // Runs even when no viewport was found, so the flags are still cleared and NativeDestruct
        // still happens.
        ZE_OnRemovedFromViewport();
        // Focus may have been inside the removed widget, so it is checked once removal is done.
        // The guard covers running with the UI off.
        if (FSlateApplication::IsInitialized())
        {
            FSlateApplication::Get().ZE_ValidateFocus();
        }
        return;
    }
    Super::RemoveFromParent();
}

void UUserWidget::ZE_OnRemovedFromViewport()
{
    // Cleared first, so a RemoveFromParent call from NativeDestruct does not take the viewport
    // path a second time.
    bInViewport = false;
    ZE_NotifyHidden();
}

bool UUserWidget::IsInViewport() const
{
    return bInViewport;
}

void UUserWidget::SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale)
{
    if (bRemoveDPIScale && FSlateApplication::IsInitialized())
    {
        // Turns pixels into layout units: 300 at a scale of 1.5 becomes 200.
        Position = Position / double(FSlateApplication::Get().GetApplicationScale());
    }
    // A position needs a point anchor. Stretch on either axis, which the default anchors have on
    // both, resets the anchors to the top left corner.
    if (ViewportAnchors.IsStretchedHorizontal() || ViewportAnchors.IsStretchedVertical())
    {
        ViewportAnchors = FAnchors(0.f, 0.f);
    }
    ViewportOffsets.Left = float(Position.X);
    ViewportOffsets.Top = float(Position.Y);
}

void UUserWidget::SetDesiredSizeInViewport(FVector2D Size)
{
    // Collapses stretched anchors to their minimum corner, unlike SetPositionInViewport, which
    // goes to the origin: anchors (0.5, 0, 0.5, 1) become the point (0.5, 0).
    if (ViewportAnchors.IsStretchedHorizontal() || ViewportAnchors.IsStretchedVertical())
    {
        ViewportAnchors = FAnchors(float(ViewportAnchors.Minimum.X), float(ViewportAnchors.Minimum.Y));
    }
    ViewportOffsets.Right = float(Size.X);
    ViewportOffsets.Bottom = float(Size.Y);
    // Lets the viewport's layout tell a size that was set, even zero, from one never given.
    bViewportSizeSet = true;
}

// Leaves the offsets alone. Stretched anchors must be set after the position and size, because
// both of those calls collapse them.
void UUserWidget::SetAnchorsInViewport(FAnchors Anchors)
{
    ViewportAnchors = Anchors;
}

void UUserWidget::SetAlignmentInViewport(FVector2D Alignment)
{
    ViewportAlignment = Alignment;
}

// ---- Ownership ----

APlayerController* UUserWidget::GetOwningPlayer() const
{
    // The pointers are weak, so a destroyed controller reads as null and the local player's
    // current controller answers instead.
    if (APlayerController* Controller = OwningPlayer.Get())
    {
        return Controller;
    }
    const ULocalPlayer* Player = OwningLocalPlayer.Get();
    return Player ? Player->PlayerController.Get() : nullptr;
}

void UUserWidget::SetOwningPlayer(APlayerController* LocalPlayerController)
{
    OwningPlayer = LocalPlayerController;
    // A null controller leaves the local player in place, so GetOwningPlayer can still answer
    // through it.
    if (LocalPlayerController)
    {
        OwningLocalPlayer = LocalPlayerController->GetLocalPlayer();
    }
}

ULocalPlayer* UUserWidget::GetOwningLocalPlayer() const
{
    if (ULocalPlayer* Player = OwningLocalPlayer.Get())
    {
        return Player;
    }
    const APlayerController* Controller = OwningPlayer.Get();
    return Controller ? Controller->GetLocalPlayer() : nullptr;
}

void UUserWidget::SetOwningLocalPlayer(ULocalPlayer* LocalPlayer)
{
    // The stored controller is not touched and, while alive, still comes first in GetOwningPlayer.
    OwningLocalPlayer = LocalPlayer;
}

APawn* UUserWidget::GetOwningPlayerPawn() const
{
    const APlayerController* Controller = GetOwningPlayer();
    return Controller ? Controller->GetPawn() : nullptr;
}

// Converts to UObject here, where the controller type is complete; the header's templates only
// have a forward declaration to cast from.
UObject* UUserWidget::ZE_GetOwningPlayerObject() const
{
    return GetOwningPlayer();
}

UObject* UUserWidget::ZE_GetOwningPlayerPawnObject() const
{
    return GetOwningPlayerPawn();
}

UGameInstance* UUserWidget::GetGameInstance() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetGameInstance() : nullptr;
}

UWorld* UUserWidget::GetWorld() const
{
    // Class default objects belong to no world.
    if (HasAnyFlags(RF_ClassDefaultObject))
    {
        return nullptr;
    }
    // The owning player's world comes before the cached one, so a widget whose player has moved to
    // another world follows it.
    if (const APlayerController* Controller = GetOwningPlayer())
    {
        if (UWorld* World = Controller->GetWorld())
        {
            return World;
        }
    }
    if (UWorld* World = CachedWorld.Get())
    {
        return World;
    }
    return UWidget::GetWorld();
}

UWidget* UUserWidget::GetRootWidget() const
{
    // Null until Initialize has made the tree or while no root is set, so callers must check.
    return WidgetTree ? WidgetTree->RootWidget.Get() : nullptr;
}

UWidget* UUserWidget::GetWidgetFromName(const FName& Name) const
{
    return WidgetTree ? WidgetTree->FindWidget(Name) : nullptr;
}

// ---- Showing ----

void UUserWidget::ZE_NotifyShown()
{
    // Makes repeated notices harmless: one showing gives one NativeConstruct.
    if (bConstructed)
    {
        return;
    }
    // Set before the walk and the callbacks, so a nested notice to this widget returns at once.
    bConstructed = true;
    TakeWidget();
    // Nested widgets construct first, as their toolkit widgets are built inside this one's.
    ZE::UMGPrivate::NotifySubtreeShown(GetRootWidget());
    // By now the toolkit widget exists and nested user widgets have had their own NativeConstruct,
    // so these handlers can rely on both.
    NativePreConstruct();
    NativeConstruct();
}

void UUserWidget::ZE_NotifyHidden()
{
    // A widget that was never shown gets no NativeDestruct.
    if (!bConstructed)
    {
        return;
    }
    // Allows a later showing to run NativeConstruct again, although Initialize will not run twice.
    bConstructed = false;
    // The parent goes first, the reverse of showing, so its nested widgets are still constructed
    // while NativeDestruct runs.
    NativeDestruct();
    ZE::UMGPrivate::NotifySubtreeHidden(GetRootWidget());
}

// ---- Toolkit side ----

FVector2D UUserWidget::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const FVector2D PaddingSize = Padding.GetDesiredSize();
    UWidget* Root = GetRootWidget();
    // A missing or collapsed root takes no room, leaving just the padding. Otherwise a 100 by 40
    // root with padding 10 on each side asks for 120 by 60.
    if (!IsValid(Root) || Root->GetVisibility() == ESlateVisibility::Collapsed)
    {
        return PaddingSize;
    }
    return FVector2D(Root->TakeWidget()->GetDesiredSize()) + PaddingSize;
}

void UUserWidget::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    UWidget* Root = GetRootWidget();
    if (!IsValid(Root))
    {
        return;
    }
    // The root gets what the padding leaves: 200 by 100 with padding 10 on each side places it at
    // (10, 10) with size 180 by 80. If the padding exceeds the space, the size is clamped to 0
    // rather than going negative.
    const FVector2D Size = FVector2D(AllottedGeometry.GetLocalSize()) - FVector2D(Padding.GetDesiredSize());
    ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Root->TakeWidget(), FVector2D(Padding.Left, Padding.Top),
                                                          FVector2D(FMath::Max(Size.X, 0.0), FMath::Max(Size.Y, 0.0))));
}

int32 UUserWidget::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                            FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                            bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    FWidgetStyle Style = InWidgetStyle;
    // Tinting a copy of the style before painting makes the colour reach the children and
    // NativePaint alike, without touching the caller's style.
    Style.BlendColorAndOpacityTint(ColorAndOpacity);
    // Resolved against the incoming style, not the copy being changed.
    Style.SetForegroundColor(ForegroundColor.GetColor(InWidgetStyle));
    // Children paint first and report their top layer, which NativePaint receives as its starting
    // layer, so its drawing lands over them. MyWidget is dereferenced, so the toolkit widget must
    // exist by now.
    const int32 ChildrenTop =
        ZE::Layout::PaintOnOneLayer(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, Style, bParentEnabled);
    return NativePaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, ChildrenTop, Style, bParentEnabled);
}

int32 UUserWidget::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                               FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                               bool bParentEnabled) const
{
    // Draws nothing and passes the layer through. An override must return the highest layer it
    // used, as that becomes the result of ZE_Paint.
    return LayerId;
}

void UUserWidget::ZE_GetChildWidgets(TArray<UWidget*>& OutChildren) const
{
    // Reports the root alone; deeper widgets are reached by asking the root in turn.
    if (UWidget* Root = GetRootWidget(); IsValid(Root))
    {
        OutChildren.Add(Root);
    }
}

// Adds no check of its own, so the caller decides whether this widget ticks in a given frame.
void UUserWidget::ZE_Tick(const FGeometry& MyGeometry, float InDeltaTime)
{
    NativeTick(MyGeometry, InDeltaTime);
}
