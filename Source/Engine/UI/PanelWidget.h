// A widget with children, each in a slot of the panel's slot class. The module fills panels in
// its widgets' Initialize; layout and painting read the slots.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "UI/PanelSlot.h"
#include "UI/Widget.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UClass;

class UPanelWidget : public UWidget
{
public:
    GENERATED_BODY(UPanelWidget, UWidget)
    UPanelWidget() = default;

    // Adds at the end; a child that has a parent leaves it first. Null when the panel takes no
    // more children.
    UPanelSlot* AddChild(UWidget* Content);
    UPanelSlot* InsertChildAt(int32 Index, UWidget* Content);
    // Moves an existing child to Index.
    void ShiftChild(int32 Index, UWidget* Child);
    bool ReplaceChildAt(int32 Index, UWidget* Content);
    bool RemoveChildAt(int32 Index);
    bool RemoveChild(UWidget* Content);
    void ClearChildren();
    int32 GetChildrenCount() const { return Slots.Num(); }
    UWidget* GetChildAt(int32 Index) const;
    TArray<UWidget*> GetAllChildren() const;
    int32 GetChildIndex(const UWidget* Content) const;
    bool HasChild(UWidget* Content) const { return GetChildIndex(Content) != INDEX_NONE; }
    bool HasAnyChildren() const { return GetChildrenCount() > 0; }
    bool CanHaveMultipleChildren() const { return bCanHaveMultipleChildren; }
    bool CanAddMoreChildren() const { return bCanHaveMultipleChildren || Slots.IsEmpty(); }
    const TArray<TObjectPtr<UPanelSlot>>& GetSlots() const { return Slots; }

    void SynchronizeProperties() override;
    void ZE_GetChildWidgets(TArray<UWidget*>& OutChildren) const override;
    void ReleaseSlateResources(bool bReleaseChildren) override {}

    TArray<TObjectPtr<UPanelSlot>> Slots;

protected:
    virtual UClass* GetSlotClass() const;
    virtual void OnSlotAdded(UPanelSlot* InSlot) {}
    virtual void OnSlotRemoved(UPanelSlot* InSlot) {}

    bool bCanHaveMultipleChildren = true;
};
