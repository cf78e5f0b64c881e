// Children in equal cells: every cell is as large as the largest child (and the minimum slot
// size), and the cells share the allotted size evenly.
#pragma once

#include "UI/PanelWidget.h"
#include "UI/SlateTypes.h"

// Records which cell a child takes and how it sits inside that cell. Rows and columns count from
// 0.
class UUniformGridSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UUniformGridSlot, UPanelSlot)
    UUniformGridSlot() = default;

    // Negative input is clamped, so SetRow(-3) stores 0. There is no upper limit, and writing the
    // public field directly skips the clamp.
    void SetRow(int32 InRow) { Row = FMath::Max(InRow, 0); }
    int32 GetRow() const { return Row; }
    void SetColumn(int32 InColumn) { Column = FMath::Max(InColumn, 0); }
    int32 GetColumn() const { return Column; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    // The defaults keep a child in the top left of its cell instead of stretching it.
    EHorizontalAlignment HorizontalAlignment = HAlign_Left;
    EVerticalAlignment VerticalAlignment = VAlign_Top;
    int32 Row = 0;
    int32 Column = 0;
};

// The panel stores no row or column count; CountCells hands both back through its out parameters.
class UUniformGridPanel : public UPanelWidget
{
public:
    GENERATED_BODY(UUniformGridPanel, UPanelWidget)
    UUniformGridPanel() = default;

    UUniformGridSlot* AddChildToUniformGrid(UWidget* Content, int32 InRow = 0, int32 InColumn = 0);
    void SetSlotPadding(FMargin InSlotPadding) { SlotPadding = InSlotPadding; }
    void SetMinDesiredSlotWidth(float InMinDesiredSlotWidth) { MinDesiredSlotWidth = InMinDesiredSlotWidth; }
    void SetMinDesiredSlotHeight(float InMinDesiredSlotHeight) { MinDesiredSlotHeight = InMinDesiredSlotHeight; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

    FMargin SlotPadding;
    // At 0 the minimum has no effect and the largest child alone sets the cell size.
    float MinDesiredSlotWidth = 0.f;
    float MinDesiredSlotHeight = 0.f;

protected:
    // Must stay in step with AddChildToUniformGrid, which returns this slot type.
    UClass* GetSlotClass() const override { return UUniformGridSlot::StaticClass(); }

private:
    void CountCells(int32& OutColumns, int32& OutRows) const;
};
