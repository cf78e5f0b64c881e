// A child's place on a canvas: anchors in the canvas, offsets (position and size for a point
// anchor, insets for a stretched one), alignment, auto size and Z order.
#pragma once

#include "Core/Vector2D.h"
#include "UI/PanelSlot.h"
#include "UI/SlateTypes.h"

// The same four offsets serve both anchor modes, so changing Anchors alone also changes what Right
// and Bottom mean.
struct FAnchorData
{
    GENERATED_BODY(FAnchorData)

    FMargin Offsets;
    // Fractions of the canvas size, not pixels.
    FAnchors Anchors;
    // Fraction of the child's own size that is placed on the anchor point: (0, 0) is its top-left
    // corner, (0.5, 0.5) its centre.
    FVector2D Alignment = FVector2D::ZeroVector;
};

class UCanvasPanelSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UCanvasPanelSlot, UPanelSlot)
    UCanvasPanelSlot();

    // Replaces offsets, anchors and alignment together; bAutoSize and ZOrder keep their values.
    void SetLayout(const FAnchorData& InLayoutData) { LayoutData = InLayoutData; }
    const FAnchorData& GetLayout() const { return LayoutData; }
    void SetPosition(FVector2D InPosition);
    FVector2D GetPosition() const { return FVector2D(LayoutData.Offsets.Left, LayoutData.Offsets.Top); }
    void SetSize(FVector2D InSize);
    FVector2D GetSize() const { return FVector2D(LayoutData.Offsets.Right, LayoutData.Offsets.Bottom); }
    void SetOffsets(FMargin InOffset) { LayoutData.Offsets = InOffset; }
    FMargin GetOffsets() const { return LayoutData.Offsets; }
    void SetAnchors(FAnchors InAnchors) { LayoutData.Anchors = InAnchors; }
    FAnchors GetAnchors() const { return LayoutData.Anchors; }
    // Changes one end of the anchor range, which can turn a point anchor into a stretched one.
    void SetMinimum(FVector2D InMinimumAnchors) { LayoutData.Anchors.Minimum = InMinimumAnchors; }
    void SetMaximum(FVector2D InMaximumAnchors) { LayoutData.Anchors.Maximum = InMaximumAnchors; }
    void SetAlignment(FVector2D InAlignment) { LayoutData.Alignment = InAlignment; }
    FVector2D GetAlignment() const { return LayoutData.Alignment; }
    void SetAutoSize(bool InbAutoSize) { bAutoSize = InbAutoSize; }
    bool GetAutoSize() const { return bAutoSize; }
    void SetZOrder(int32 InZOrder) { ZOrder = InZOrder; }
    int32 GetZOrder() const { return ZOrder; }

    FAnchorData LayoutData;
    // When set, the child's desired size replaces Right and Bottom on axes that are not stretched.
    bool bAutoSize = false;
    // Higher values paint later, on top; ties keep the order of adding.
    int32 ZOrder = 0;
};
