// Widgets the UI tests build: a screen whose tree a test fills and which logs its hooks, a
// painter that draws over its children, a toolkit leaf, and a click sink bound by name.
#pragma once

#include "Core/Array.h"
#include "Core/Function.h"
#include "Core/Set.h"
#include "Core/String.h"
#include "UI/Button.h"
#include "UI/SlateWidgets.h"
#include "UI/UserWidget.h"
#include "UObject/Object.h"

namespace UiTests
{
// Everything the test widgets log, in order.
TArray<FString>& Log();
} // namespace UiTests

class UUiTestScreen : public UUserWidget
{
public:
    GENERATED_BODY(UUiTestScreen, UUserWidget)
    UUiTestScreen() = default;

    // Builds the tree of the next screen initialised (then forgets it).
    static TFunction<void(UUiTestScreen&)>& NextBuilder();

    bool Initialize() override;
    void NativeConstruct() override;
    void NativeDestruct() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    FReply NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
    FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;

    // Keys this screen handles in preview / on the way up.
    TSet<FKey> PreviewHandles;
    TSet<FKey> KeyDownHandles;
    int32 Constructs = 0;
    int32 Destructs = 0;
    int32 Ticks = 0;
    float LastTickDelta = 0.f;
};

// Paints a triangle and a label over its children on the layer above their top.
class UUiTestPainter : public UUserWidget
{
public:
    GENERATED_BODY(UUiTestPainter, UUserWidget)
    UUiTestPainter() = default;

    int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                      bool bParentEnabled) const override;

    mutable int32 LayerGiven = -1;
};

class SUiTestLeaf : public SLeafWidget
{
public:
    SLATE_BEGIN_ARGS(SUiTestLeaf) : _Size(FVector2D(10.0, 10.0)), _Color(FLinearColor::White) {}
    SLATE_ARGUMENT(FVector2D, Size)
    SLATE_ARGUMENT(FLinearColor, Color)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs);
    FVector2D ComputeDesiredSize(float) const override { return Size; }
    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override { ++Ticks; }

    FVector2D Size;
    FLinearColor Color;
    int32 Ticks = 0;
};

// Bound to buttons by function name; can remove a screen from inside the click.
class UUiTestClickSink : public UObject
{
public:
    GENERATED_BODY(UUiTestClickSink, UObject)
    UUiTestClickSink() = default;

    void HandleClicked();
    void HandleHovered();

    int32 Clicks = 0;
    int32 Hovers = 0;
    TObjectPtr<UUserWidget> RemoveOnClick;
    bool bMarkRemovedAsGarbage = false;
};
