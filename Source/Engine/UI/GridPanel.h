// Children in rows and columns (spans allowed). A column is as wide as its widest child; columns
// with a fill weight share the width left over, by weight (rows likewise). Children paint by
// their slot's layer.
#pragma once

#include "Core/Array.h"
#include "UI/PanelWidget.h"
#include "UI/SlateTypes.h"

class UGridSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UGridSlot, UPanelSlot)
    UGridSlot() = default;

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    void SetRow(int32 InRow) { Row = FMath::Max(InRow, 0); }
    int32 GetRow() const { return Row; }
    void SetRowSpan(int32 InRowSpan) { RowSpan = FMath::Max(InRowSpan, 1); }
    void SetColumn(int32 InColumn) { Column = FMath::Max(InColumn, 0); }
    int32 GetColumn() const { return Column; }
    void SetColumnSpan(int32 InColumnSpan) { ColumnSpan = FMath::Max(InColumnSpan, 1); }
    void SetLayer(int32 InLayer) { Layer = InLayer; }
    void SetNudge(FVector2D InNudge) { Nudge = InNudge; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    FMargin Padding;
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
    int32 Row = 0;
    int32 RowSpan = 1;
    int32 Column = 0;
    int32 ColumnSpan = 1;
    int32 Layer = 0;
    FVector2D Nudge = FVector2D::ZeroVector;
};

class UGridPanel : public UPanelWidget
{
public:
    GENERATED_BODY(UGridPanel, UPanelWidget)
    UGridPanel() = default;

    UGridSlot* AddChildToGrid(UWidget* Content, int32 InRow = 0, int32 InColumn = 0);
    void SetColumnFill(int32 ColumnIndex, float Coefficient);
    void SetRowFill(int32 RowIndex, float Coefficient);

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

    TArray<float> ColumnFill;
    TArray<float> RowFill;

protected:
    UClass* GetSlotClass() const override { return UGridSlot::StaticClass(); }

private:
    // Column widths and row heights for an allotted size (none: desired).
    void ComputeTracks(const FVector2D* Allotted, TArray<float>& OutColumns, TArray<float>& OutRows) const;
};
