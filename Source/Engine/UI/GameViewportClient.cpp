/*
 * Keeps the widgets shown over the game in one list sorted by Z and lays them out under a single
 * root widget. Adding or removing an entry changes the list and the widget's parent link; the root
 * holds no list of its own but asks the client for the live widgets whenever it is arranged or its
 * children are requested. Root geometry converts viewport pixels to local units with a scale taken
 * from the shorter side. Removal also has the application recheck focus, once the list is up to
 * date.
 */
#include "UI/GameViewportClient.h"

#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/ViewportHooks.h"
#include "GameFramework/World.h"
#include "UI/LayoutUtils.h"
#include "UI/SlateApplication.h"
#include "UI/UserWidget.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UGameViewportClient, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

namespace ZE
{
namespace
{
// Stacks the viewport's entries: toolkit content fills the viewport, user widgets sit where
// their viewport layout puts them (by default, filling it too).
class SViewportRoot final : public SWidget
{
public:
    // The client owns this widget, so the widget refers back by handle instead of owning the
    // client; users of Get() must handle null.
    explicit SViewportRoot(UGameViewportClient* InViewport) : Viewport(MakeObjectHandle(InViewport)) { ZE_SetType("SViewportRoot"); }

    FChildren* GetChildren() override
    {
        // The list is rebuilt on each call into a member, so the contents behind a returned
        // pointer change at the next call.
        Children.Widgets.Reset();
        if (const UGameViewportClient* Client = Get())
        {
            Children.Widgets = Client->ZE_GetWidgets();
        }
        return &Children;
    }

    FVector2D ComputeDesiredSize(float) const override
    {
        const UGameViewportClient* Client = Get();
        return Client ? FVector2D(Client->ZE_GetRootGeometry().GetLocalSize()) : FVector2D::ZeroVector;
    }

    void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override
    {
        const UGameViewportClient* Client = Get();
        if (!Client)
        {
            return;
        }
        const FVector2D Area = AllottedGeometry.GetLocalSize();
        for (const TSharedRef<SWidget>& Widget : Client->ZE_GetWidgets())
        {
            const UUserWidget* User = Cast<UUserWidget>(Widget->ZE_GetObject());
            if (!User)
            {
                // Content not backed by a user widget has no layout of its own and gets the whole
                // area.
                ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, FVector2D::ZeroVector, Area));
                continue;
            }
            const FAnchors Anchors = User->ZE_GetViewportAnchors();
            const FMargin Offsets = User->ZE_GetViewportOffsets();
            const FVector2D Alignment = User->GetAlignmentInViewport();
            const FVector2D Desired = Widget->GetDesiredSize();
            // Right and bottom offsets have two meanings: a width and height on an axis anchored
            // to a point, but margins from the far edge on a stretched axis. Without an explicit
            // viewport size, the desired size is used.
            const FVector2D Size = User->ZE_HasViewportSize() ? FVector2D(Offsets.Right, Offsets.Bottom) : Desired;
            FVector2D Position;
            FVector2D LocalSize;
            if (Anchors.IsStretchedHorizontal())
            {
                Position.X = Anchors.Minimum.X * Area.X + Offsets.Left;
                // Position must be set first, as the size is what remains between it and the far
                // margin. In an area 1920 wide, anchors 0 to 1 with left 10 and right 20 give
                // position 10 and width 1890.
                LocalSize.X = Anchors.Maximum.X * Area.X - Offsets.Right - Position.X;
            }
            else
            {
                // Alignment shifts the widget back by a share of its own size: anchor 0.5,
                // alignment 0.5 and width 200 in 1920 give 960 - 100 = 860.
                Position.X = Anchors.Minimum.X * Area.X + Offsets.Left - Alignment.X * Size.X;
                LocalSize.X = Size.X;
            }
            if (Anchors.IsStretchedVertical())
            {
                Position.Y = Anchors.Minimum.Y * Area.Y + Offsets.Top;
                LocalSize.Y = Anchors.Maximum.Y * Area.Y - Offsets.Bottom - Position.Y;
            }
            else
            {
                Position.Y = Anchors.Minimum.Y * Area.Y + Offsets.Top - Alignment.Y * Size.Y;
                LocalSize.Y = Size.Y;
            }
            ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Position, LocalSize));
        }
    }

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override
    {
        FArrangedChildren Arranged;
        ArrangeChildren(AllottedGeometry, Arranged);
        return Layout::PaintStacked(*this, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
    }

private:
    const UGameViewportClient* Get() const { return static_cast<const UGameViewportClient*>(ResolveObjectHandle(Viewport)); }

    FObjectHandle Viewport;
    FWidgetArrayChildren Children;
};
} // namespace
} // namespace ZE

UGameViewportClient::UGameViewportClient() = default;

void UGameViewportClient::AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder)
{
    // A widget has at most one entry; adding it again changes neither its Z nor its place.
    if (ZE_Contains(&ViewportContent.Get()))
    {
        return;
    }
    // After every entry of the same or lower Z, so equal Z keeps insertion order.
    int32 Index = 0;
    // Adding Z 10 to entries at 0, 10, 10, 20 stops at index 3, before the 20.
    while (Index < Entries.Num() && Entries[Index].ZOrder <= ZOrder)
    {
        ++Index;
    }
    Entries.Insert(FEntry{ViewportContent, ZOrder, nullptr}, Index);
    // Asking for the root here also creates it on first use, so a widget in the list has a parent
    // to hang from.
    ViewportContent->AssignParentWidget(ZE_GetRootWidget());
}

void UGameViewportClient::RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent)
{
    const int32 Index =
        Entries.IndexOfByPredicate([&ViewportContent](const FEntry& E) { return &E.Widget.Get() == &ViewportContent.Get(); });
    if (Index == INDEX_NONE)
    {
        return;
    }
    Entries.RemoveAt(Index);
    ViewportContent->ConditionallyDetatchParentWidget(Root.Get());
    if (FSlateApplication::IsInitialized())
    {
        // Runs after the entry is gone and the widget detached, so the focus check sees the new
        // tree.
        FSlateApplication::Get().ZE_ValidateFocus();
    }
}

void UGameViewportClient::AddViewportWidgetForPlayer(ULocalPlayer* Player, TSharedRef<SWidget> ViewportContent, const int32 ZOrder)
{
    AddViewportWidgetContent(ViewportContent, ZOrder);
    // The entry is looked up again because the add may have left an existing one in place; that
    // one still receives the new player.
    for (FEntry& Entry : Entries)
    {
        if (&Entry.Widget.Get() == &ViewportContent.Get())
        {
            Entry.Player = Player;
        }
    }
}

void UGameViewportClient::RemoveViewportWidgetForPlayer(ULocalPlayer* Player, TSharedRef<SWidget> ViewportContent)
{
    RemoveViewportWidgetContent(ViewportContent);
}

void UGameViewportClient::RemoveAllViewportWidgets()
{
    // The list is emptied before any widget is told, so code run by the removal callback sees an
    // empty viewport and cannot disturb this loop by changing the list.
    TArray<FEntry> Removed = MoveTemp(Entries);
    Entries.Reset();
    for (const FEntry& Entry : Removed)
    {
        Entry.Widget->ConditionallyDetatchParentWidget(Root.Get());
        if (UUserWidget* User = Cast<UUserWidget>(Entry.Widget->ZE_GetObject()))
        {
            User->ZE_OnRemovedFromViewport();
        }
    }
    if (FSlateApplication::IsInitialized())
    {
        // One check after the loop covers all the removed widgets.
        FSlateApplication::Get().ZE_ValidateFocus();
    }
}

void UGameViewportClient::GetViewportSize(FVector2D& OutViewportSize) const
{
    const FIntPoint Size = ZE::GetViewportSize();
    OutViewportSize = FVector2D(double(Size.X), double(Size.Y));
}

UWorld* UGameViewportClient::GetWorld() const
{
    return GEngine ? GEngine->ZE_GetGameWorld() : nullptr;
}

UGameInstance* UGameViewportClient::GetGameInstance() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetGameInstance() : nullptr;
}

TArray<TSharedRef<SWidget>> UGameViewportClient::ZE_GetWidgets() const
{
    TArray<TSharedRef<SWidget>> Widgets;
    for (const FEntry& Entry : Entries)
    {
        // Dead widgets are only skipped here; their entries stay in the list until removed, so
        // ZE_Contains still finds them.
        if (Entry.Widget->ZE_IsAlive())
        {
            Widgets.Add(Entry.Widget);
        }
    }
    return Widgets;
}

int32 UGameViewportClient::ZE_GetZOrder(const SWidget* Widget) const
{
    const FEntry* Entry = Entries.FindByPredicate([Widget](const FEntry& E) { return &E.Widget.Get() == Widget; });
    return Entry ? Entry->ZOrder : INDEX_NONE;
}

bool UGameViewportClient::ZE_Contains(const SWidget* Widget) const
{
    return Entries.ContainsByPredicate([Widget](const FEntry& E) { return &E.Widget.Get() == Widget; });
}

TSharedRef<SWidget> UGameViewportClient::ZE_GetRootWidget() const
{
    if (!Root)
    {
        // Created lazily from a const method, hence the casts; later calls return the same root
        // until BeginDestroy releases it.
        const_cast<UGameViewportClient*>(this)->Root = MakeShared<ZE::SViewportRoot>(const_cast<UGameViewportClient*>(this));
    }
    return Root.ToSharedRef();
}

FGeometry UGameViewportClient::ZE_GetRootGeometry() const
{
    const FIntPoint Pixels = ZE::GetViewportSize();
    const int32 ShortSide = FMath::Min(Pixels.X, Pixels.Y);
    // The shorter side maps to 1080 local units in either orientation: 2560 by 1440 gives scale
    // 1.333 and about 1920 by 1080 units. A viewport with a zero side falls back to scale 1,
    // avoiding a division by zero.
    const float Scale = ShortSide > 0 ? float(ShortSide) / 1080.f : 1.f;
    return FGeometry::MakeRoot(FVector2D(double(Pixels.X) / Scale, double(Pixels.Y) / Scale), FSlateLayoutTransform(Scale));
}

void UGameViewportClient::BeginDestroy()
{
    // Drops the widget references before the base class tears down; unlike
    // RemoveAllViewportWidgets, this sends no removal callbacks and leaves focus alone.
    Entries.Reset();
    Root.Reset();
    Super::BeginDestroy();
}
