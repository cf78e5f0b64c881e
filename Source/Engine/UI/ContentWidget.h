// A panel with at most one child (borders, buttons, size and scale boxes, blur).
#pragma once

#include "UI/PanelWidget.h"

class UContentWidget : public UPanelWidget
{
public:
    GENERATED_BODY(UContentWidget, UPanelWidget)
    UContentWidget();

    UPanelSlot* GetContentSlot() const;
    UWidget* GetContent() const;
    // Replaces the current content.
    UPanelSlot* SetContent(UWidget* Content);
};
