// A child's place in a panel: the panel and the content widget, plus whatever layout data the
// panel's slot class adds (padding, alignment, anchors...). Panels make slots in AddChild.
#pragma once

#include "Core/CoreTypes.h"
#include "UI/Widget.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UPanelWidget;

class UPanelSlot : public UVisual
{
public:
    GENERATED_BODY(UPanelSlot, UVisual)
    UPanelSlot() = default;

    virtual void SynchronizeProperties() {}

    TObjectPtr<UPanelWidget> Parent;
    TObjectPtr<UWidget> Content;
};
