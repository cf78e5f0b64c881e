/*
 * Lays out the children of three panels: a grid whose tracks are sized by content or weight, a
 * grid of equal cells, and a box that breaks its children into lines. Each panel measures in
 * ZE_ComputeDesiredSize and places in ZE_ArrangeChildren, and both start from ShownSlots, so they
 * agree on which children count. Between the two stands a sizing step (ComputeTracks, CountCells
 * or Place) that is worked out afresh on each call; AlignChild then fits a child into its cell.
 * The grid also paints its own children, in the order they were arranged.
 */
#include "Core/Algo.h"
#include "UI/GridPanel.h"
#include "UI/LayoutUtils.h"
#include "UI/UniformGridPanel.h"
#include "UI/WrapBox.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UGridSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_PROPERTY(Row)
ZE_PROPERTY(RowSpan)
ZE_PROPERTY(Column)
ZE_PROPERTY(ColumnSpan)
ZE_PROPERTY(Layer)
ZE_PROPERTY(Nudge)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UGridPanel, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(ColumnFill)
ZE_PROPERTY(RowFill)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UUniformGridSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_PROPERTY(Row)
ZE_PROPERTY(Column)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UUniformGridPanel, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(SlotPadding)
ZE_PROPERTY(MinDesiredSlotWidth)
ZE_PROPERTY(MinDesiredSlotHeight)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UWrapBoxSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_PROPERTY(FillSpanWhenLessThan)
ZE_PROPERTY(bFillEmptySpace)
ZE_PROPERTY(bForceNewLine)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UWrapBox, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(InnerSlotPadding)
ZE_PROPERTY(WrapSize)
ZE_PROPERTY(bExplicitWrapSize)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(Orientation)
ZE_END_REFLECT()

namespace
{
// Keeps slot order, which the wrap box needs to match slots to placements by index. Only collapsed
// children are dropped: a hidden one still takes up its space.
template <class TSlot> TArray<const TSlot*> ShownSlots(const UPanelWidget& Panel)
{
    TArray<const TSlot*> Shown;
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Panel.GetSlots())
    {
        const TSlot* Typed = Cast<TSlot>(PanelSlot.Get());
        if (Typed && IsValid(Typed->Content.Get()) && Typed->Content->GetVisibility() != ESlateVisibility::Collapsed)
        {
            Shown.Add(Typed);
        }
    }
    return Shown;
}

// Stops at the end of the array, so a range that runs past the last track adds up just the tracks
// that exist.
float SumRange(const TArray<float>& Values, int32 Start, int32 Count)
{
    float Sum = 0.f;
    for (int32 Index = Start; Index < Start + Count && Index < Values.Num(); ++Index)
    {
        Sum += Values[Index];
    }
    return Sum;
}

// Tracks as wide as their widest single-span child; spanning children widen the last track they cover.
void DesiredTracks(const TArray<const UGridSlot*>& Shown, bool bColumns, TArray<float>& Out)
{
    for (const UGridSlot* GridSlot : Shown)
    {
        // End is one past the last track the child covers. Sizing the array to the largest End
        // first keeps the write to the last covered track in range; tracks without a child stay at
        // zero.
        const int32 End = (bColumns ? GridSlot->Column + GridSlot->ColumnSpan : GridSlot->Row + GridSlot->RowSpan);
        if (Out.Num() < End)
        {
            Out.SetNumZeroed(End);
        }
    }
    // Single-span children go first, so that spanning ones are measured against finished tracks
    // and add only what is still short. With columns of 50 and 30, a two-column child needing 100
    // widens the second to 50.
    for (int32 Pass = 0; Pass < 2; ++Pass)
    {
        for (const UGridSlot* GridSlot : Shown)
        {
            const int32 Span = bColumns ? GridSlot->ColumnSpan : GridSlot->RowSpan;
            // Skips spanning children in the first pass and single-span ones in the second.
            if ((Pass == 0) != (Span == 1))
            {
                continue;
            }
            const int32 Start = bColumns ? GridSlot->Column : GridSlot->Row;
            const FVector2D Desired =
                FVector2D(GridSlot->Content->TakeWidget()->GetDesiredSize()) + FVector2D(GridSlot->Padding.GetDesiredSize());
            const float Need = float(bColumns ? Desired.X : Desired.Y);
            const float Have = SumRange(Out, Start, Span);
            if (Need > Have)
            {
                Out[Start + Span - 1] += Need - Have;
            }
        }
    }
}

// Overwrites the desired size of weighted tracks with their share of what the fixed tracks leave.
// Tracks of 100, 40 and 60 with weights 0, 1 and 3 in 500 leave 400, so they become 100, 100 and
// 300.
void FillTracks(TArray<float>& Tracks, const TArray<float>& Fill, float Allotted)
{
    float FillTotal = 0.f;
    float Fixed = 0.f;
    for (int32 Index = 0; Index < Tracks.Num(); ++Index)
    {
        // A track with no entry in Fill, or a weight of zero or less, is fixed and keeps its
        // desired size.
        const float Coefficient = Fill.IsValidIndex(Index) ? Fill[Index] : 0.f;
        if (Coefficient > 0.f)
        {
            FillTotal += Coefficient;
        }
        else
        {
            Fixed += Tracks[Index];
        }
    }
    // Without any weighted track there is nothing to share out, and the division below would be by
    // zero.
    if (FillTotal <= 0.f)
    {
        return;
    }
    // When the fixed tracks alone need more than the allotted size, the weighted ones shrink to
    // zero rather than go negative.
    const float Free = FMath::Max(Allotted - Fixed, 0.f);
    for (int32 Index = 0; Index < Tracks.Num(); ++Index)
    {
        const float Coefficient = Fill.IsValidIndex(Index) ? Fill[Index] : 0.f;
        if (Coefficient > 0.f)
        {
            Tracks[Index] = Free * Coefficient / FillTotal;
        }
    }
}
} // namespace

// ---- Grid ----

UGridSlot* UGridPanel::AddChildToGrid(UWidget* Content, int32 InRow, int32 InColumn)
{
    // The cast relies on GetSlotClass naming UGridSlot as this panel's slot class. The setters
    // below raise a negative row or column to 0.
    UGridSlot* GridSlot = static_cast<UGridSlot*>(AddChild(Content));
    if (GridSlot)
    {
        GridSlot->SetRow(InRow);
        GridSlot->SetColumn(InColumn);
    }
    return GridSlot;
}

// A negative index is ignored. Setting a later column first fills the gap with zero weights, which
// FillTracks reads as fixed: setting only column 2 leaves columns 0 and 1 at their desired width.
void UGridPanel::SetColumnFill(int32 ColumnIndex, float Coefficient)
{
    if (ColumnIndex < 0)
    {
        return;
    }
    if (ColumnFill.Num() <= ColumnIndex)
    {
        ColumnFill.SetNumZeroed(ColumnIndex + 1);
    }
    ColumnFill[ColumnIndex] = Coefficient;
}

void UGridPanel::SetRowFill(int32 RowIndex, float Coefficient)
{
    if (RowIndex < 0)
    {
        return;
    }
    if (RowFill.Num() <= RowIndex)
    {
        RowFill.SetNumZeroed(RowIndex + 1);
    }
    RowFill[RowIndex] = Coefficient;
}

// Both output arrays must come in empty, because DesiredTracks only ever grows what it finds.
// Weights apply only when a size is given.
void UGridPanel::ComputeTracks(const FVector2D* Allotted, TArray<float>& OutColumns, TArray<float>& OutRows) const
{
    const TArray<const UGridSlot*> Shown = ShownSlots<UGridSlot>(*this);
    DesiredTracks(Shown, true, OutColumns);
    DesiredTracks(Shown, false, OutRows);
    if (Allotted)
    {
        FillTracks(OutColumns, ColumnFill, float(Allotted->X));
        FillTracks(OutRows, RowFill, float(Allotted->Y));
    }
}

// Weighted tracks count at their content size here, since there is no allotted space to share yet.
FVector2D UGridPanel::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    TArray<float> Columns;
    TArray<float> Rows;
    ComputeTracks(nullptr, Columns, Rows);
    return FVector2D(SumRange(Columns, 0, Columns.Num()), SumRange(Rows, 0, Rows.Num()));
}

void UGridPanel::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const FVector2D Allotted = AllottedGeometry.GetLocalSize();
    TArray<float> Columns;
    TArray<float> Rows;
    ComputeTracks(&Allotted, Columns, Rows);
    TArray<const UGridSlot*> Shown = ShownSlots<UGridSlot>(*this);
    // The order of arrangement is also the paint order, so lower layers come first. The sort must
    // be stable: children on equal layers then keep their slot order.
    Algo::StableSort(Shown, [](const UGridSlot* A, const UGridSlot* B) { return A->Layer < B->Layer; });
    for (const UGridSlot* GridSlot : Shown)
    {
        const TSharedRef<SWidget> Widget = GridSlot->Content->TakeWidget();
        // The cell starts where the tracks before it end, and its size adds up the tracks it
        // spans. With columns of 100, 50 and 70, a child in column 1 spanning 2 starts at 100 and
        // is 120 wide.
        const FVector2D CellOrigin(SumRange(Columns, 0, GridSlot->Column), SumRange(Rows, 0, GridSlot->Row));
        const FVector2D CellSize(SumRange(Columns, GridSlot->Column, GridSlot->ColumnSpan),
                                 SumRange(Rows, GridSlot->Row, GridSlot->RowSpan));
        FVector2D Offset;
        FVector2D Size;
        ZE::Layout::AlignChild(CellSize, Widget->GetDesiredSize(), GridSlot->Padding, GridSlot->HorizontalAlignment,
                               GridSlot->VerticalAlignment, Offset, Size);
        // The nudge is added after alignment, so it shifts this child without changing its size or
        // any other cell.
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, CellOrigin + Offset + GridSlot->Nudge, Size));
    }
}

int32 UGridPanel::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                           FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                           bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    // Stacked painting starts each child above everything the previous one drew, which turns the
    // order from ZE_ArrangeChildren into overlap order.
    return ZE::Layout::PaintStacked(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

// ---- Uniform grid ----

UUniformGridSlot* UUniformGridPanel::AddChildToUniformGrid(UWidget* Content, int32 InRow, int32 InColumn)
{
    UUniformGridSlot* GridSlot = static_cast<UUniformGridSlot*>(AddChild(Content));
    if (GridSlot)
    {
        GridSlot->SetRow(InRow);
        GridSlot->SetColumn(InColumn);
    }
    return GridSlot;
}

// The counts come from the highest index in use, not from the number of children: a single child
// in column 3 gives four columns. With no shown child both counts are zero.
void UUniformGridPanel::CountCells(int32& OutColumns, int32& OutRows) const
{
    OutColumns = 0;
    OutRows = 0;
    for (const UUniformGridSlot* GridSlot : ShownSlots<UUniformGridSlot>(*this))
    {
        OutColumns = FMath::Max(OutColumns, GridSlot->Column + 1);
        OutRows = FMath::Max(OutRows, GridSlot->Row + 1);
    }
}

FVector2D UUniformGridPanel::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    int32 NumColumns = 0;
    int32 NumRows = 0;
    CountCells(NumColumns, NumRows);
    // The minimum slot size is the starting point, and the largest padded child in each direction
    // raises it for all cells. Three columns and two rows of 100 by 40 ask for 300 by 80.
    FVector2D Cell(MinDesiredSlotWidth, MinDesiredSlotHeight);
    for (const UUniformGridSlot* GridSlot : ShownSlots<UUniformGridSlot>(*this))
    {
        const FVector2D Desired = FVector2D(GridSlot->Content->TakeWidget()->GetDesiredSize()) + FVector2D(SlotPadding.GetDesiredSize());
        Cell = FVector2D(FMath::Max(Cell.X, Desired.X), FMath::Max(Cell.Y, Desired.Y));
    }
    return FVector2D(Cell.X * NumColumns, Cell.Y * NumRows);
}

void UUniformGridPanel::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    int32 NumColumns = 0;
    int32 NumRows = 0;
    CountCells(NumColumns, NumRows);
    // An empty panel has to leave before the divisions below.
    if (NumColumns == 0 || NumRows == 0)
    {
        return;
    }
    const FVector2D Allotted = AllottedGeometry.GetLocalSize();
    // Cells are equal shares of the allotted size; the minimum slot size affects only the desired
    // size.
    const FVector2D Cell(Allotted.X / NumColumns, Allotted.Y / NumRows);
    for (const UUniformGridSlot* GridSlot : ShownSlots<UUniformGridSlot>(*this))
    {
        const TSharedRef<SWidget> Widget = GridSlot->Content->TakeWidget();
        FVector2D Offset;
        FVector2D Size;
        ZE::Layout::AlignChild(Cell, Widget->GetDesiredSize(), SlotPadding, GridSlot->HorizontalAlignment, GridSlot->VerticalAlignment,
                               Offset, Size);
        ArrangedChildren.AddWidget(
            AllottedGeometry.MakeChild(Widget, FVector2D(Cell.X * GridSlot->Column, Cell.Y * GridSlot->Row) + Offset, Size));
    }
}

// ---- Wrap box ----

FVector2D UWrapBox::Place(float WrapWidth, TArray<FPlacement>& OutPlacements) const
{
    // X is where the next child would start, so after a child it already includes the inner
    // padding. For a wrap width of 100, padding of 5 and three children 40 wide, the first two
    // start at 0 and 45; the third would reach 130 and opens a new line, and the widest line is
    // 85.
    double X = 0.0;
    double Y = 0.0;
    double LineHeight = 0.0;
    double Widest = 0.0;
    bool bLineEmpty = true;
    for (const UWrapBoxSlot* WrapSlot : ShownSlots<UWrapBoxSlot>(*this))
    {
        const FVector2D Cell = FVector2D(WrapSlot->Content->TakeWidget()->GetDesiredSize()) + FVector2D(WrapSlot->Padding.GetDesiredSize());
        // A wrap width of zero or less turns off wrapping by width. The small tolerance keeps a
        // line that fits exactly from breaking through rounding.
        const bool bOverflows = WrapWidth > 0.f && X + Cell.X > double(WrapWidth) + 1e-3;
        // The first child on a line stays there even if it is too wide or asks for a new line;
        // otherwise an empty line would appear above it.
        if (!bLineEmpty && (bOverflows || WrapSlot->bForceNewLine))
        {
            Y += LineHeight + InnerSlotPadding.Y;
            X = 0.0;
            LineHeight = 0.0;
            bLineEmpty = true;
        }
        OutPlacements.Add({FVector2D(X, Y), Cell});
        X += Cell.X + InnerSlotPadding.X;
        // The padding after the last child is not part of the line's width.
        Widest = FMath::Max(Widest, X - InnerSlotPadding.X);
        LineHeight = FMath::Max(LineHeight, Cell.Y);
        bLineEmpty = false;
    }
    return FVector2D(Widest, OutPlacements.IsEmpty() ? 0.0 : Y + LineHeight);
}

FVector2D UWrapBox::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // The height depends on the wrap width, which is not passed in, so the width of the last
    // layout stands in for it. Until there is one, the stored value is kept.
    if (MyWidget && MyWidget->GetCachedGeometry().GetLocalSize().X > 0.0)
    {
        LastAllottedWidth = float(MyWidget->GetCachedGeometry().GetLocalSize().X);
    }
    TArray<FPlacement> Placements;
    return Place(bExplicitWrapSize ? WrapSize : LastAllottedWidth, Placements);
}

void UWrapBox::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const float Width = float(AllottedGeometry.GetLocalSize().X);
    TArray<FPlacement> Placements;
    // Lines are broken again at the width given now, which may differ from the one used for
    // measuring.
    Place(bExplicitWrapSize ? WrapSize : Width, Placements);
    const TArray<const UWrapBoxSlot*> Shown = ShownSlots<UWrapBoxSlot>(*this);
    // Place adds one entry per shown slot in the same order, so an index means the same child in
    // both arrays.
    for (int32 Index = 0; Index < Shown.Num() && Index < Placements.Num(); ++Index)
    {
        const TSharedRef<SWidget> Widget = Shown[Index]->Content->TakeWidget();
        FVector2D Offset;
        FVector2D Size;
        ZE::Layout::AlignChild(Placements[Index].Size, Widget->GetDesiredSize(), Shown[Index]->Padding, Shown[Index]->HorizontalAlignment,
                               Shown[Index]->VerticalAlignment, Offset, Size);
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Placements[Index].Offset + Offset, Size));
    }
}
