/*
 * Gives the UI tests shared widgets whose behaviour can be read back as log lines, counters and
 * draw elements. Screens and the click sink append short strings to one process-wide log, so a
 * test can compare the order of hooks across several objects. A screen takes its tree from a
 * one-shot builder, which has to be stored before the screen is created because it runs inside
 * initialisation. The painter and the leaf place their elements at fixed offsets from the layer
 * they are given, so tests can look them up.
 */
#include "UITestTypes.h"

#include "UI/FontMeasure.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT(UUiTestScreen, nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UUiTestPainter, nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UUiTestClickSink, nullptr, CLASS_None)
ZE_PROPERTY(RemoveOnClick)
ZE_FUNCTION(HandleClicked)
ZE_FUNCTION(HandleHovered)
ZE_END_REFLECT()

namespace UiTests
{
TArray<FString>& Log()
{
    // Lives until the process ends, so entries carry over from one test to the next unless a test
    // resets them.
    static TArray<FString> Entries;
    return Entries;
}
} // namespace UiTests

TFunction<void(UUiTestScreen&)>& UUiTestScreen::NextBuilder()
{
    // One slot serves all screens: a second assignment before a screen initialises replaces the
    // first.
    static TFunction<void(UUiTestScreen&)> Builder;
    return Builder;
}

bool UUiTestScreen::Initialize()
{
    const bool bFirst = Super::Initialize();
    // A repeated Initialize does not build again, and a tree that already has a root keeps it; the
    // builder then stays stored for a later screen.
    if (bFirst && WidgetTree && !WidgetTree->RootWidget && NextBuilder())
    {
        // The slot is emptied before the call because the builder may construct nested screens.
        // Their own Initialize would otherwise find the same builder and run it again.
        TFunction<void(UUiTestScreen&)> Builder = MoveTemp(NextBuilder());
        NextBuilder() = nullptr;
        Builder(*this);
    }
    return bFirst;
}

void UUiTestScreen::NativeConstruct()
{
    ++Constructs;
    UiTests::Log().Add(TEXT("construct:") + GetName());
}

void UUiTestScreen::NativeDestruct()
{
    ++Destructs;
    UiTests::Log().Add(TEXT("destruct:") + GetName());
}

void UUiTestScreen::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    ++Ticks;
    LastTickDelta = InDeltaTime;
}

FReply UUiTestScreen::NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    // Logged before the key is looked up, so screens that let the key pass show up too.
    UiTests::Log().Add(TEXT("preview:") + GetName());
    return PreviewHandles.Contains(InKeyEvent.GetKey()) ? FReply::Handled() : FReply::Unhandled();
}

FReply UUiTestScreen::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    UiTests::Log().Add(TEXT("key:") + GetName());
    return KeyDownHandles.Contains(InKeyEvent.GetKey()) ? FReply::Handled() : FReply::Unhandled();
}

int32 UUiTestPainter::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                  bool bParentEnabled) const
{
    // The top layer of the children arrives as LayerId. Given 3, the triangle goes to layer 4 and
    // the text to 5, and 5 is returned as the new top.
    LayerGiven = LayerId;
    const FSlateRenderTransform& Transform = AllottedGeometry.GetAccumulatedRenderTransform();
    // Only the alpha of the inherited tint is used, so the triangle stays red under a coloured
    // parent.
    const FColor Red = FLinearColor(1.f, 0.f, 0.f, InWidgetStyle.GetColorAndOpacityTint().A).ToFColor(true);
    TArray<FSlateVertex> Vertices;
    // MakeCustomVerts is passed no geometry, so each local corner has to go through the widget's
    // transform here.
    Vertices.Add(FSlateVertex::Make(Transform, FVector2f(0.f, 0.f), FVector2f(0.5f, 0.5f), Red));
    Vertices.Add(FSlateVertex::Make(Transform, FVector2f(10.f, 0.f), FVector2f(0.5f, 0.5f), Red));
    Vertices.Add(FSlateVertex::Make(Transform, FVector2f(0.f, 10.f), FVector2f(0.5f, 0.5f), Red));
    const TArray<SlateIndex> Indices = {0, 1, 2};
    const FSlateResourceHandle White = FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox")))->GetRenderingResource();
    FSlateDrawElement::MakeCustomVerts(OutDrawElements, uint32(LayerId + 1), White, Vertices, Indices, nullptr, 0, 0);
    const FSlateFontInfo Font = FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 10.f);
    FSlateDrawElement::MakeText(OutDrawElements, uint32(LayerId + 2),
                                AllottedGeometry.ToPaintGeometry(FVector2D(60.0, 12.0), FSlateLayoutTransform(FVector2f(5.f, 5.f))),
                                FString(TEXT("Salut")), Font, ESlateDrawEffect::None, FLinearColor::Yellow);
    return LayerId + 2;
}

void SUiTestLeaf::Construct(const FArguments& InArgs)
{
    Size = InArgs._Size;
    Color = InArgs._Color;
}

int32 SUiTestLeaf::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                           FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                           bool bParentEnabled) const
{
    FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(),
                               FCoreStyle::Get().GetBrush(FName(TEXT("WhiteBrush"))), ESlateDrawEffect::None,
                               Color * InWidgetStyle.GetColorAndOpacityTint());
    // The single box sits on the layer given, so the top layer does not rise.
    return LayerId;
}

void UUiTestClickSink::HandleClicked()
{
    ++Clicks;
    UiTests::Log().Add(TEXT("clicked"));
    if (UUserWidget* Screen = RemoveOnClick.Get())
    {
        // The screen leaves its parent before it is marked as garbage, and both happen while the
        // click is still being handled.
        Screen->RemoveFromParent();
        if (bMarkRemovedAsGarbage)
        {
            Screen->MarkAsGarbage();
        }
    }
}

void UUiTestClickSink::HandleHovered()
{
    ++Hovers;
}
