// Empty space of a desired size.
#pragma once

#include "UI/Widget.h"

// Reports Size as its desired size whatever the layout scale, and adds no painting; unless set, it
// is 1 by 1.
class USpacer : public UWidget
{
public:
    GENERATED_BODY(USpacer, UWidget)
    USpacer() = default;

    void SetSize(FVector2D InSize) { Size = InSize; }
    FVector2D GetSize() const { return Size; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override { return Size; }

    FVector2D Size = FVector2D(1.0, 1.0);
};
