// The toolkit's widget base (SWidget) and its two kinds, SLeafWidget (paints itself) and
// SCompoundWidget (one child), with the declarative SNew syntax. Every widget on screen is an
// SWidget, UMG ones through an adapter, so layout, ticking, painting, hit tests and focus are
// written once. The UI frame step lays the viewport out, ticks it, lays it out again and paints.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Name.h"
#include "Core/Optional.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Core/Vector2D.h"
#include "UI/DrawElements.h"
#include "UI/Geometry.h"
#include "UI/Reply.h"
#include "UI/SlateTypes.h"

// Declared ahead of the class because the hit test, paint and arrangement types below refer to
// widgets before SWidget is defined.
class SWidget;
class UObject;

// A value, or a getter read each time it is asked for.
template <typename ObjectType> class TAttribute
{
public:
    using FGetter = TFunction<ObjectType()>;

    // Starts unset: Get() then returns a default-constructed value, while Get(DefaultValue)
    // returns the caller's default.
    TAttribute() : Value(), bIsSet(false) {}
    // Implicit on purpose of use: a plain value can be passed wherever an attribute is expected,
    // as in SetEnabled(false).
    TAttribute(const ObjectType& InValue) : Value(InValue), bIsSet(true) {}
    // Takes any type that ObjectType can be built from, which saves a second user-defined
    // conversion that C++ would not do implicitly. The constraints leave copies of the attribute
    // and exact values to the other constructors; without them this template could win over the
    // copy constructor.
    template <typename OtherType>
    requires(!std::is_same_v<std::decay_t<OtherType>, TAttribute> && !std::is_same_v<std::decay_t<OtherType>, ObjectType> &&
             std::is_constructible_v<ObjectType, const OtherType&>) TAttribute(const OtherType& InValue)
        : Value(InValue), bIsSet(true)
    {
    }

    static TAttribute Create(FGetter InGetter)
    {
        TAttribute Attribute;
        Attribute.Getter = MoveTemp(InGetter);
        // Counts as set before the getter has ever run. An empty function is also accepted: the
        // attribute is then set but not bound, and Get() returns the default-constructed value.
        Attribute.bIsSet = true;
        return Attribute;
    }
    // The attribute and its copies keep the lambda, so whatever it captures by reference or raw
    // pointer has to outlive them all.
    template <typename LambdaType> static TAttribute CreateLambda(LambdaType&& InLambda)
    {
        return Create(FGetter(Forward<LambdaType>(InLambda)));
    }

    // Returns a reference to the stored Value, and a bound attribute overwrites that on each call.
    // Copy the result if it has to survive the next Get(). The getter runs on every read, so it
    // should be cheap.
    const ObjectType& Get() const
    {
        if (Getter)
        {
            Value = Getter();
        }
        return Value;
    }
    // May return the caller's own DefaultValue by reference. A temporary passed here lives only to
    // the end of the full expression, so copy the result, as ZE_GetToolTipText does by returning
    // FText.
    const ObjectType& Get(const ObjectType& DefaultValue) const { return bIsSet ? Get() : DefaultValue; }
    void Set(const ObjectType& InValue)
    {
        // Dropping the getter ends the binding; if it stayed, the next Get() would overwrite the
        // value set here.
        Getter = nullptr;
        Value = InValue;
        bIsSet = true;
    }
    bool IsSet() const { return bIsSet; }
    bool IsBound() const { return static_cast<bool>(Getter); }
    // Function objects can't be compared, so a bound attribute is identical to nothing, itself
    // included. False therefore means "possibly different".
    bool IdenticalTo(const TAttribute& Other) const
    {
        return !IsBound() && !Other.IsBound() && bIsSet == Other.bIsSet && Value == Other.Value;
    }

private:
    // Mutable because the const Get() stores the getter's latest result here to be able to return
    // a reference.
    mutable ObjectType Value;
    FGetter Getter;
    bool bIsSet;
};

// How a widget shows and takes the mouse.
struct EVisibility
{
    static const EVisibility Visible;
    // Takes no space, is not arranged and does not paint. Hidden differs in that it keeps its
    // space in the layout.
    static const EVisibility Collapsed;
    static const EVisibility Hidden;
    // Paints, but neither the widget nor anything below it takes the mouse. SelfHitTestInvisible
    // excludes only the widget itself and leaves its children reachable.
    static const EVisibility HitTestInvisible;
    static const EVisibility SelfHitTestInvisible;
    // Mainly the "no filter" value of FArrangedChildren. Set on a widget it paints and lets
    // children take the mouse, but IsHitTestVisible is false for it.
    static const EVisibility All;

    EVisibility() : Value(EValue::Visible) {}

    // Paints (Hidden and Collapsed do not).
    bool IsVisible() const { return Value != EValue::Hidden && Value != EValue::Collapsed; }
    // Takes the mouse itself.
    bool IsHitTestVisible() const { return Value == EValue::Visible; }
    // Speaks only for this widget's own value. FPaintArgs::WithNewParent combines it with the
    // ancestors, so a Visible widget under a HitTestInvisible one still has unreachable children.
    bool AreChildrenHitTestVisible() const
    {
        return Value == EValue::Visible || Value == EValue::SelfHitTestInvisible || Value == EValue::All;
    }
    bool operator==(const EVisibility& O) const { return Value == O.Value; }
    bool operator!=(const EVisibility& O) const { return Value != O.Value; }
    FString ToString() const;

private:
    // The enum and the constructor taking it are private, so outside code can only copy or compare
    // the named constants. A new value needs a constant, its definition in the source file, a
    // ToString case and a look at the three tests above.
    enum class EValue : uint8
    {
        Visible,
        Collapsed,
        Hidden,
        HitTestInvisible,
        SelfHitTestInvisible,
        All,
    };
    explicit EVisibility(EValue InValue) : Value(InValue) {}
    EValue Value;
};

// Each reason is one bit, so reasons can be joined: LayoutAndVolatility is 1 | 4 = 5 and
// PaintAndVolatility is 2 | 4 = 6.
enum class EInvalidateWidgetReason : uint8
{
    None = 0,
    Layout = 1 << 0,
    Paint = 1 << 1,
    Volatility = 1 << 2,
    ChildOrder = 1 << 3,
    RenderTransform = 1 << 4,
    Visibility = 1 << 5,
    LayoutAndVolatility = Layout | Volatility,
    PaintAndVolatility = Paint | Volatility,
};
// Supplies the bitwise operators, which an enum class does not have by itself.
ENUM_CLASS_FLAGS(EInvalidateWidgetReason)

namespace ZE
{
// What the frame's paint records for hit tests, in paint order.
struct FHitTestEntry
{
    // Weak, so an entry left from the last paint does not keep a removed widget alive. Pin it and
    // test for null before use.
    TWeakPtr<SWidget> Widget;
    FGeometry Geometry;
    FSlateRect CullingRect;
    // True only if the widget itself is Visible and no ancestor shuts its children off. Widgets
    // that paint but can't be hit are recorded too, with false.
    bool bHitTestable = true;
};

struct FHitTestGrid
{
    // SWidget::Paint only appends, parent before child, so of two overlapping entries the later
    // one was painted later. Emptying the array between frames is left to whoever owns the grid.
    TArray<FHitTestEntry> Entries;
};
} // namespace ZE

// What painting passes down besides geometry and style.
class FPaintArgs
{
public:
    // Leaves the grid pointer null, in which case painting works as usual but records no hit test
    // entries.
    FPaintArgs() = default;
    FPaintArgs(double InCurrentTime, float InDeltaTime) : CurrentTime(InCurrentTime), DeltaTime(InDeltaTime) {}
    // Children of a widget whose visibility hides them from the mouse stay hidden from it.
    FPaintArgs WithNewParent(const SWidget* Parent) const;
    double GetCurrentTime() const { return CurrentTime; }
    float GetDeltaTime() const { return DeltaTime; }

    // ---- ZE ----
    ZE::FHitTestGrid* ZE_HitTestGrid = nullptr;
    // Holds the combined answer of all ancestors passed through WithNewParent so far. It starts
    // true because the root has no ancestor.
    bool ZE_bChildrenHitTestable = true;

private:
    double CurrentTime = 0.0;
    float DeltaTime = 0.f;
};

// A widget placed in its parent's geometry.
struct FArrangedWidget
{
    FArrangedWidget(const TSharedRef<SWidget>& InWidget, const FGeometry& InGeometry) : Geometry(InGeometry), Widget(InWidget) {}
    // A borrowed pointer, never null; it is good only as long as something holds a reference to
    // the widget.
    SWidget* GetWidgetPtr() const { return &Widget.Get(); }

    FGeometry Geometry;
    TSharedRef<SWidget> Widget;
};

// The list a parent fills in OnArrangeChildren and then paints from. Both AddWidget overloads
// filter, so a parent can offer each child without testing its visibility first.
class FArrangedChildren
{
public:
    explicit FArrangedChildren(EVisibility InVisibilityFilter = EVisibility::All) : VisibilityFilter(InVisibilityFilter) {}

    // Collapsed children are never arranged.
    bool Accepts(EVisibility InVisibility) const;
    void AddWidget(const FArrangedWidget& InWidget);
    // For callers that already have the visibility or want to replace it. The other overload reads
    // it from the widget, which runs a bound getter.
    void AddWidget(EVisibility VisibilityOverride, const FArrangedWidget& InWidget);
    int32 Num() const { return Widgets.Num(); }
    FArrangedWidget& operator[](int32 Index) { return Widgets[Index]; }
    const FArrangedWidget& operator[](int32 Index) const { return Widgets[Index]; }
    const TArray<FArrangedWidget>& GetInternalArray() const { return Widgets; }
    // Gives direct write access. Widgets added this way pass neither the visibility filter nor the
    // alive test.
    TArray<FArrangedWidget>& GetInternalArray() { return Widgets; }
    auto begin() { return Widgets.begin(); }
    auto end() { return Widgets.end(); }
    auto begin() const { return Widgets.begin(); }
    auto end() const { return Widgets.end(); }

private:
    EVisibility VisibilityFilter;
    TArray<FArrangedWidget> Widgets;
};

// A uniform view of a widget's children, whether it has none, one slot or an array. Valid indices
// run from 0 to Num() - 1, and the object belongs to the widget that returns it.
class FChildren
{
public:
    virtual ~FChildren() = default;
    virtual int32 Num() const = 0;
    virtual TSharedRef<SWidget> GetChildAt(int32 Index) = 0;
    virtual TSharedRef<const SWidget> GetChildAt(int32 Index) const = 0;
};

class FNoChildren : public FChildren
{
public:
    int32 Num() const override { return 0; }
    TSharedRef<SWidget> GetChildAt(int32 Index) override;
    TSharedRef<const SWidget> GetChildAt(int32 Index) const override;
};

namespace ZE
{
// Children held in an array (adapters fill it when asked).
class FWidgetArrayChildren : public FChildren
{
public:
    int32 Num() const override { return Widgets.Num(); }
    TSharedRef<SWidget> GetChildAt(int32 Index) override { return Widgets[Index]; }
    TSharedRef<const SWidget> GetChildAt(int32 Index) const override { return Widgets[Index]; }

    // Holds strong references, so a widget stays alive while it is listed. Adding one here does
    // not set its parent link; the code that fills the array has to call AssignParentWidget if the
    // link is needed.
    TArray<TSharedRef<SWidget>> Widgets;
};
} // namespace ZE

// Base of the widget tree. Ownership runs downwards through shared references held by slots and
// arrays, and the way back up is a weak link. The public non-virtual SlatePrepass, ArrangeChildren
// and Paint do the common work and call the virtual ComputeDesiredSize, OnArrangeChildren and
// OnPaint, which subclasses fill in. Widgets must be owned by shared pointers, because painting
// and attaching children both ask for a shared or weak reference to this.
class SWidget : public TSharedFromThis<SWidget>
{
public:
    SWidget();
    virtual ~SWidget();
    // Not copyable, because a widget is known by its address: parent links, focus and the null
    // widget test all compare pointers.
    SWidget(const SWidget&) = delete;
    SWidget& operator=(const SWidget&) = delete;

    // ---- Layout ----
    // Desired sizes bottom-up; a collapsed widget wants nothing.
    void SlatePrepass();
    // The scale is handed unchanged to every child and to ComputeDesiredSize. The overload without
    // an argument uses 1.
    void SlatePrepass(float InLayoutScaleMultiplier);
    // The size found by the last SlatePrepass, not a fresh one. It is zero before the first
    // prepass and stale after a change until the next.
    UE::Slate::FDeprecateVector2DResult GetDesiredSize() const { return UE::Slate::FDeprecateVector2DResult(DesiredSize); }
    void ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const;
    virtual FChildren* GetChildren();
    virtual FChildren* GetAllChildren() { return GetChildren(); }
    // Null for a root, for a widget not yet attached and once the parent has been destroyed.
    TSharedPtr<SWidget> GetParentWidget() const { return ParentWidget.Pin(); }
    // Sets only the upward link. It neither adds the widget to the parent's children nor tells an
    // earlier parent, which is why slots detach the old child themselves.
    void AssignParentWidget(TSharedPtr<SWidget> InParent) { ParentWidget = InParent; }
    bool ConditionallyDetatchParentWidget(SWidget* InExpectedParent);

    // ---- Painting ----
    // Records the geometry, applies opacity and clipping, then OnPaint; Hidden and Collapsed
    // widgets paint nothing. Returns the highest layer used.
    int32 Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const;
    // Called by Paint, which has already dealt with visibility, clipping and opacity. Paint
    // children through their own Paint, not OnPaint, or those steps and the hit test entry are
    // skipped. Return the highest layer used, or LayerId if nothing was drawn.
    virtual int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                          FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                          bool bParentEnabled) const = 0;
    // Runs after the children's prepass, so their GetDesiredSize() is current. It is not called
    // for a collapsed or dead widget, whose size is zero.
    virtual FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const = 0;
    // Adds nothing by default, so a widget with children has to override it or they never get a
    // geometry.
    virtual void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const {}
    // Every frame while visible in the viewport, when it can tick.
    virtual void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) {}

    // ---- State ----
    EVisibility GetVisibility() const { return Visibility.Get(); }
    // Virtual, and also called by SWidgetConstruct, so an override runs before Construct and can't
    // rely on anything Construct sets up.
    virtual void SetVisibility(TAttribute<EVisibility> InVisibility) { Visibility = InVisibility; }
    // The widget's own setting only. A widget inside a disabled panel may still return true;
    // ShouldBeEnabled adds the parent's state while painting.
    bool IsEnabled() const { return EnabledState.Get(); }
    void SetEnabled(TAttribute<bool> InEnabledState) { EnabledState = InEnabledState; }
    virtual bool IsInteractable() const { return false; }
    void SetRenderTransform(TAttribute<TOptional<FSlateRenderTransform>> InTransform) { RenderTransform = InTransform; }
    TOptional<FSlateRenderTransform> GetRenderTransform() const { return RenderTransform.Get(); }
    FSlateRenderTransform GetRenderTransformWithRespectToFlowDirection() const;
    void SetRenderTransformPivot(TAttribute<FVector2D> InTransformPivot) { RenderTransformPivot = InTransformPivot; }
    FVector2D GetRenderTransformPivot() const { return RenderTransformPivot.Get(); }
    void SetRenderOpacity(float InOpacity) { RenderOpacity = InOpacity; }
    float GetRenderOpacity() const { return RenderOpacity; }
    void SetClipping(EWidgetClipping InClipping) { Clipping = InClipping; }
    EWidgetClipping GetClipping() const { return Clipping; }
    void SetToolTipText(const TAttribute<FText>& InToolTipText) { ToolTipText = InToolTipText; }
    FText ZE_GetToolTipText() const { return ToolTipText.Get(FText::GetEmpty()); }
    void SetCanTick(bool bInCanTick) { bCanTick = bInCanTick; }
    bool GetCanTick() const { return bCanTick; }
    void ForceVolatile(bool bForce) { bForceVolatile = bForce; }
    bool IsVolatile() const { return bForceVolatile; }
    // Accepts every reason and stores nothing, so calling it changes no state of the widget.
    void Invalidate(EInvalidateWidgetReason InvalidateReason) {}
    FName GetTag() const { return Tag; }
    void SetTag(FName InTag) { Tag = InTag; }
    FName GetType() const { return TypeName; }
    FString GetTypeAsString() const { return TypeName.ToString(); }
    // The geometry the last layout or paint gave it (its render transform included).
    const FGeometry& GetCachedGeometry() const { return CachedGeometry; }
    // Tick space and paint space share the one cached geometry, so both return what
    // GetCachedGeometry does.
    const FGeometry& GetTickSpaceGeometry() const { return CachedGeometry; }
    const FGeometry& GetPaintSpaceGeometry() const { return CachedGeometry; }

    // ---- Focus and hover (one focus shared by keyboard and pads) ----
    virtual bool SupportsKeyboardFocus() const { return false; }
    bool HasKeyboardFocus() const;
    TOptional<EFocusCause> HasUserFocus(int32 UserIndex) const;
    TOptional<EFocusCause> HasAnyUserFocus() const;
    bool HasFocusedDescendants() const;
    bool HasUserFocusedDescendants(int32 UserIndex) const { return HasFocusedDescendants(); }
    // The two halves exclude each other: HasFocusedDescendants is false for the focused widget
    // itself, so both are needed to cover the widget and its subtree.
    bool HasAnyUserFocusOrFocusedDescendants() const { return HasKeyboardFocus() || HasFocusedDescendants(); }
    // Under the cursor itself or through a descendant (or forced by a test).
    virtual bool IsHovered() const;
    bool IsDirectlyHovered() const;

    // ---- Events: handlers return Handled to stop the route ----
    virtual FReply OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    // The default Unhandled lets the event go on along its route, so a subclass overrides just the
    // events it wants and returns Unhandled for keys it doesn't use.
    virtual FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply OnAnalogValueChanged(const FGeometry& MyGeometry, const FAnalogInputEvent& InAnalogInputEvent)
    {
        return FReply::Unhandled();
    }
    virtual FReply OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    // Enter, leave, capture loss and focus loss return nothing: they report something that has
    // happened and can't stop a route.
    virtual void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) {}
    virtual void OnMouseLeave(const FPointerEvent& MouseEvent) {}
    virtual void OnMouseCaptureLost() {}
    virtual FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
    virtual void OnFocusLost(const FFocusEvent& InFocusEvent) {}

    // ---- ZE ----
    // The UObject behind an adapter widget (a UWidget); null for toolkit widgets.
    virtual UObject* ZE_GetObject() const { return nullptr; }
    // False once an adapter's object is gone: the widget is then skipped everywhere.
    virtual bool ZE_IsAlive() const { return true; }
    // Lets layout store a geometry without painting. It is const because the cache is mutable,
    // which allows calls during const passes.
    void ZE_SetCachedGeometry(const FGeometry& InGeometry) const { CachedGeometry = InGeometry; }
    // The application sets hover from the cursor; tests may force it either way.
    void ZE_SetHovered(bool bInHovered, bool bInDirectly);
    // Takes precedence over the cursor for both IsHovered and IsDirectlyHovered. Passing an unset
    // optional gives control back to the values from ZE_SetHovered, which go on being recorded
    // while hover is forced.
    void ZE_ForceHover(TOptional<bool> InForced) { ForcedHover = InForced; }
    bool ZE_IsHoverForced() const { return ForcedHover.IsSet(); }
    void ZE_SetType(const char* InTypeName);
    // Type, plus the object's name for adapters.
    FString ZE_GetDebugName() const;
    // Applies what SNew's base arguments carry.
    template <class TArgs> void SWidgetConstruct(const TArgs& InArgs)
    {
        // Works with any argument struct that has these underscore fields, as those derived from
        // TSlateBaseNamedArgs do. Each field is written, defaults included, so a value that a
        // widget's constructor gave one of them is lost; set it in Construct instead, which runs
        // afterwards.
        SetVisibility(InArgs._Visibility);
        SetEnabled(InArgs._IsEnabled);
        SetToolTipText(InArgs._ToolTipText);
        SetRenderTransform(InArgs._RenderTransform);
        SetRenderTransformPivot(InArgs._RenderTransformPivot);
        SetRenderOpacity(InArgs._RenderOpacity);
        SetClipping(InArgs._Clipping);
        SetTag(InArgs._Tag);
        ForceVolatile(InArgs._ForceVolatile);
    }

protected:
    // A widget counts as enabled only if the whole chain above it is: parent false and own true
    // gives false.
    bool ShouldBeEnabled(bool bParentEnabled) const { return bParentEnabled && IsEnabled(); }

private:
    TAttribute<EVisibility> Visibility;
    TAttribute<bool> EnabledState;
    // Two levels of "not set": an unset attribute yields a default optional, which is empty as
    // well, so both cases mean no transform.
    TAttribute<TOptional<FSlateRenderTransform>> RenderTransform;
    TAttribute<FVector2D> RenderTransformPivot;
    TAttribute<FText> ToolTipText;
    FVector2D DesiredSize = FVector2D::ZeroVector;
    // Mutable because Paint is const but has to remember where the widget was placed.
    mutable FGeometry CachedGeometry;
    // Weak because the parent already owns the child. A strong link back would form a cycle, and
    // neither would ever be freed.
    TWeakPtr<SWidget> ParentWidget;
    // Has three states: unset follows the cursor, while true and false override it.
    TOptional<bool> ForcedHover;
    FName Tag;
    FName TypeName;
    float RenderOpacity = 1.f;
    EWidgetClipping Clipping = EWidgetClipping::Inherit;
    bool bCanTick = true;
    bool bForceVolatile = false;
    bool bHovered = false;
    bool bDirectlyHovered = false;
};

// A widget that paints itself and has no children.
class SLeafWidget : public SWidget
{
public:
    FChildren* GetChildren() override;
    // Final, so a leaf can't start arranging children; a widget that needs them has to derive from
    // another base.
    void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const final {}
};

// A widget with one child slot, aligned and padded in its own box.
class SCompoundWidget : public SWidget
{
public:
    // The slot is itself an FChildren with 0 or 1 entries, so the prepass walks it like any other
    // list.
    FChildren* GetChildren() override { return &ChildSlot; }
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    FLinearColor GetColorAndOpacity() const { return ColorAndOpacity.Get(); }
    void SetColorAndOpacity(const TAttribute<FLinearColor>& InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
    FSlateColor GetForegroundColor() const { return ForegroundColor.Get(); }
    void SetForegroundColor(const TAttribute<FSlateColor>& InForegroundColor) { ForegroundColor = InForegroundColor; }

    // Holds the single child with its padding and alignment. The setters return the slot so that
    // calls can be chained in Construct, as in ChildSlot.Padding(4.f)[Content], and they may come
    // in any order because the values are read only during layout.
    class FCompoundSlot : public FChildren
    {
    public:
        explicit FCompoundSlot(SWidget& InOwner);
        // Attaches at once and replaces the child already there, so a second pair of brackets does
        // not add a second child.
        FCompoundSlot& operator[](const TSharedRef<SWidget>& InChildWidget)
        {
            AttachWidget(InChildWidget);
            return *this;
        }
        FCompoundSlot& Padding(const FMargin& InPadding)
        {
            SlotPadding = InPadding;
            return *this;
        }
        FCompoundSlot& HAlign(EHorizontalAlignment InAlignment)
        {
            HorizontalAlignment = InAlignment;
            return *this;
        }
        FCompoundSlot& VAlign(EVerticalAlignment InAlignment)
        {
            VerticalAlignment = InAlignment;
            return *this;
        }
        void AttachWidget(const TSharedRef<SWidget>& InChildWidget);
        void DetachWidget();
        // Never null. An empty slot returns the shared null widget, so test Num() to find out
        // whether there is a child.
        const TSharedRef<SWidget>& GetWidget() const { return Widget; }
        const FMargin& GetPadding() const { return SlotPadding; }
        EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
        EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }

        int32 Num() const override;
        // Index is not looked at, since 0 is the only one valid while a child is attached. On an
        // empty slot this yields the null widget.
        TSharedRef<SWidget> GetChildAt(int32 Index) override { return Widget; }
        TSharedRef<const SWidget> GetChildAt(int32 Index) const override { return Widget; }

    private:
        // The slot is a member of its owner, so the reference stays good for the slot's whole
        // life. During construction it may only be stored, because the owner is not complete yet.
        SWidget& Owner;
        TSharedRef<SWidget> Widget;
        FMargin SlotPadding;
        // Fill gives the child the padded box by default, so its desired size affects the parent's
        // desired size but not where the child is placed.
        EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
        EVerticalAlignment VerticalAlignment = VAlign_Fill;
    };

protected:
    // Protected, as this class is meant to be derived from. It passes *this to the slot before the
    // derived part exists, so children belong in Construct, where their parent link can be set.
    SCompoundWidget();

    FCompoundSlot ChildSlot;
    // Blended into the style handed to the child, so it tints the whole subtree and not just this
    // widget.
    TAttribute<FLinearColor> ColorAndOpacity;
    TAttribute<FSlateColor> ForegroundColor;
};

// The placeholder child: wants no space, paints nothing.
class SNullWidget
{
public:
    // One instance shared by every empty slot and compared by address. It must not be given a
    // parent or per-slot state. Another source file's static initializers can't count on it
    // existing yet, since C++ does not fix the order between files.
    static TSharedRef<SWidget> NullWidget;
};

// ---- Declarative construction ----

template <typename WidgetType> struct TSlateBaseNamedArgs
{
    using WidgetArgsType = typename WidgetType::FArguments;
    // The cast is valid only because FArguments derives from this template with its own widget
    // type. Returning the derived struct lets a chain go on with the widget's own arguments after
    // a common one, such as .IsEnabled(false).Label(Text).
    WidgetArgsType& Me() { return *static_cast<WidgetArgsType*>(this); }

    // The setter and the field differ by the underscore: Visibility(...) is called while building,
    // _Visibility is read by SWidgetConstruct. These common attributes have no _Lambda form, so
    // bind one with TAttribute<EVisibility>::CreateLambda.
    WidgetArgsType& Visibility(const TAttribute<EVisibility>& InVisibility)
    {
        _Visibility = InVisibility;
        return Me();
    }
    WidgetArgsType& IsEnabled(const TAttribute<bool>& InIsEnabled)
    {
        _IsEnabled = InIsEnabled;
        return Me();
    }
    WidgetArgsType& ToolTipText(const TAttribute<FText>& InToolTipText)
    {
        _ToolTipText = InToolTipText;
        return Me();
    }
    WidgetArgsType& RenderTransform(const TAttribute<TOptional<FSlateRenderTransform>>& InRenderTransform)
    {
        _RenderTransform = InRenderTransform;
        return Me();
    }
    WidgetArgsType& RenderTransformPivot(const TAttribute<FVector2D>& InPivot)
    {
        _RenderTransformPivot = InPivot;
        return Me();
    }
    WidgetArgsType& RenderOpacity(float InRenderOpacity)
    {
        _RenderOpacity = InRenderOpacity;
        return Me();
    }
    WidgetArgsType& Clipping(EWidgetClipping InClipping)
    {
        _Clipping = InClipping;
        return Me();
    }
    WidgetArgsType& Tag(FName InTag)
    {
        _Tag = InTag;
        return Me();
    }
    WidgetArgsType& ForceVolatile(bool bInForceVolatile)
    {
        _ForceVolatile = bInForceVolatile;
        return Me();
    }

    // These defaults repeat the initial state of a fresh SWidget. SWidgetConstruct writes them
    // all, so a default changed here takes effect for widgets made with SNew even if SWidget's own
    // is left alone.
    TAttribute<EVisibility> _Visibility = EVisibility::Visible;
    TAttribute<bool> _IsEnabled = true;
    TAttribute<FText> _ToolTipText;
    TAttribute<TOptional<FSlateRenderTransform>> _RenderTransform;
    TAttribute<FVector2D> _RenderTransformPivot = FVector2D::ZeroVector;
    float _RenderOpacity = 1.f;
    EWidgetClipping _Clipping = EWidgetClipping::Inherit;
    FName _Tag;
    bool _ForceVolatile = false;
};

// Content of a compound widget's default slot (SNew(SFoo)[ SNew(SBar) ]).
struct TAlwaysValidWidget
{
    // Starts with the null widget, so Construct can pass the content to a slot without a test: if
    // the user gave none, the slot simply stays empty.
    TAlwaysValidWidget() : Widget(SNullWidget::NullWidget) {}
    TSharedRef<SWidget> Widget;
};

// Opens a public section and FArguments and stops right after the constructor's head, so an
// initializer list and a body must follow: SLATE_BEGIN_ARGS(SFoo) : _Size(4.f) {}. Then come the
// argument macros and SLATE_END_ARGS. The class stays public after that until the next access
// specifier.
#define SLATE_BEGIN_ARGS(WidgetType)                                                                                                       \
public:                                                                                                                                    \
    struct FArguments : public ::TSlateBaseNamedArgs<WidgetType>                                                                           \
    {                                                                                                                                      \
        typedef FArguments WidgetArgsType;                                                                                                 \
        FArguments()

#define SLATE_USER_ARGS(WidgetType) SLATE_BEGIN_ARGS(WidgetType)

// A plain value, fixed when the widget is built. SLATE_ARGUMENT(float, Size) makes the field _Size
// and the setter Size(4.f). Built-in types get no value by themselves, so give them one in the
// list after SLATE_BEGIN_ARGS. The setter uses this->Me() so the name is also found when the
// widget is a template.
#define SLATE_ARGUMENT(ArgType, ArgName)                                                                                                   \
    ArgType _##ArgName;                                                                                                                    \
    WidgetArgsType& ArgName(ArgType InArg)                                                                                                 \
    {                                                                                                                                      \
        _##ArgName = InArg;                                                                                                                \
        return this->Me();                                                                                                                 \
    }

// A value that may be bound. SLATE_ATTRIBUTE(FText, Label) makes _Label, Label(Value) and
// Label_Lambda(Function). Construct should copy the attribute itself, not the result of Get(), or
// the binding is lost.
#define SLATE_ATTRIBUTE(AttrType, AttrName)                                                                                                \
    TAttribute<AttrType> _##AttrName;                                                                                                      \
    WidgetArgsType& AttrName(const TAttribute<AttrType>& InAttribute)                                                                      \
    {                                                                                                                                      \
        _##AttrName = InAttribute;                                                                                                         \
        return this->Me();                                                                                                                 \
    }                                                                                                                                      \
    template <typename LambdaType> WidgetArgsType& AttrName##_Lambda(LambdaType&& InLambda)                                                \
    {                                                                                                                                      \
        _##AttrName = TAttribute<AttrType>::CreateLambda(Forward<LambdaType>(InLambda));                                                   \
        return this->Me();                                                                                                                 \
    }

// Copies the delegate into the arguments, which are gone after the SNew expression, so Construct
// has to store it in the widget.
#define SLATE_EVENT(DelegateName, EventName)                                                                                               \
    DelegateName _##EventName;                                                                                                             \
    WidgetArgsType& EventName(const DelegateName& InDelegate)                                                                              \
    {                                                                                                                                      \
        _##EventName = InDelegate;                                                                                                         \
        return this->Me();                                                                                                                 \
    }

// Only stores the content; Construct still has to attach _SlotName.Widget to a slot. It defines
// operator[], so a widget can have one default slot and needs SLATE_NAMED_SLOT for more.
#define SLATE_DEFAULT_SLOT(DeclarationType, SlotName)                                                                                      \
    TAlwaysValidWidget _##SlotName;                                                                                                        \
    DeclarationType& operator[](const TSharedRef<SWidget>& InChild)                                                                        \
    {                                                                                                                                      \
        _##SlotName.Widget = InChild;                                                                                                      \
        return this->Me();                                                                                                                 \
    }

// Same storage as the default slot, but filled by a call with the slot's name, so one widget can
// have several.
#define SLATE_NAMED_SLOT(DeclarationType, SlotName)                                                                                        \
    TAlwaysValidWidget _##SlotName;                                                                                                        \
    DeclarationType& SlotName(const TSharedRef<SWidget>& InChild)                                                                          \
    {                                                                                                                                      \
        _##SlotName.Widget = InChild;                                                                                                      \
        return this->Me();                                                                                                                 \
    }

#define SLATE_END_ARGS()                                                                                                                   \
    }                                                                                                                                      \
    ;

namespace ZE::SlatePrivate
{
// SNew's carrier: makes the widget, then <<= runs the base arguments and Construct.
template <typename WidgetType> struct TSlateDecl
{
    // MakeShared comes first so that a shared instance exists when Construct runs; children
    // attached there can then be given their parent.
    explicit TSlateDecl(const char* InTypeName) : Widget(MakeShared<WidgetType>()) { Widget->ZE_SetType(InTypeName); }
    template <typename PtrType> TSlateDecl(const char* InTypeName, PtrType& InAssignTo) : Widget(MakeShared<WidgetType>())
    {
        Widget->ZE_SetType(InTypeName);
        // Keeps a reference to the caller's variable and uses it later in <<=, so the variable has
        // to live until the whole expression is done.
        Assign = [&InAssignTo](const TSharedRef<WidgetType>& Made) { InAssignTo = Made; };
    }

    TSharedRef<WidgetType> operator<<=(const typename WidgetType::FArguments& InArgs) const
    {
        // The order matters: the common arguments come first, so Construct sees them applied and
        // may override them.
        Widget->SWidgetConstruct(InArgs);
        Widget->Construct(InArgs);
        // The variable is assigned only after Construct has returned. Code run inside Construct
        // that reads it still finds the old value.
        if (Assign)
        {
            Assign(Widget);
        }
        return Widget;
    }

    TSharedRef<WidgetType> Widget;
    // Empty for SNew, filled for SAssignNew. Wrapping the assignment in a function lets the
    // variable be any type that accepts a TSharedRef.
    TFunction<void(const TSharedRef<WidgetType>&)> Assign;
};
} // namespace ZE::SlatePrivate

// The operator <<= binds more loosely than calls and brackets, so the chained arguments and
// content are finished before it runs. Its right side is also evaluated first: in
// SNew(SFoo)[SNew(SBar)], SBar is made and constructed before SFoo exists. For the same reason,
// put parentheses around the whole expression before calling a method on the new widget.
#define SNew(WidgetType, ...) ::ZE::SlatePrivate::TSlateDecl<WidgetType>(#WidgetType) <<= typename WidgetType::FArguments()
// Same as SNew, and also stores the widget in ExposeAs. It returns the widget too, so it can stand
// inside another widget's brackets and keep a handle to an inner part.
#define SAssignNew(ExposeAs, WidgetType, ...)                                                                                              \
    ::ZE::SlatePrivate::TSlateDecl<WidgetType>(#WidgetType, ExposeAs) <<= typename WidgetType::FArguments()
