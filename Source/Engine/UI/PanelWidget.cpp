/*
 * Keeps the links between a panel, its slots and their content in step: the panel lists the slots,
 * each slot points to its panel and content, and the content points back to its slot. Adding,
 * replacing and removing rewrite these links, and when the panel is in the live tree they also
 * notify the affected subtree. Content widgets reuse the same operations with room for one child.
 */
#include "UI/PanelWidget.h"

#include "UI/ContentWidget.h"
#include "UI/SlateApplication.h"
#include "UI/UserWidget.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UPanelSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Parent)
ZE_PROPERTY(Content)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UPanelWidget, "/Script/UMG", nullptr, CLASS_Abstract)
ZE_PROPERTY(Slots)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UContentWidget, "/Script/UMG", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

namespace
{
// Replacing or removing a child can take the focused widget out of the tree, so both end by having
// focus checked again. Without a running Slate application there is nothing to check.
void RevalidateFocus()
{
    if (FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().ZE_ValidateFocus();
    }
}
} // namespace

UClass* UPanelWidget::GetSlotClass() const
{
    return UPanelSlot::StaticClass();
}

UPanelSlot* UPanelWidget::AddChild(UWidget* Content)
{
    // All refusals come before Content leaves its old parent, so a failed call changes nothing. A
    // full single-child panel therefore also refuses the child it already holds.
    if (!IsValid(Content) || Content == this || !CanAddMoreChildren())
    {
        return nullptr;
    }
    Content->RemoveFromParent();
    UPanelSlot* NewSlot = NewObject<UPanelSlot>(this, GetSlotClass());
    NewSlot->Parent = this;
    NewSlot->Content = Content;
    Content->Slot = NewSlot;
    Slots.Add(NewSlot);
    // The hook runs once the links are complete and before the subtree is told it is shown.
    OnSlotAdded(NewSlot);
    if (ZE_IsInLiveTree())
    {
        ZE::UMGPrivate::NotifySubtreeShown(Content);
    }
    return NewSlot;
}

UPanelSlot* UPanelWidget::InsertChildAt(int32 Index, UWidget* Content)
{
    UPanelSlot* NewSlot = AddChild(Content);
    if (NewSlot)
    {
        // The slot is appended first and then moved, so OnSlotAdded sees it at the end, not at
        // Index.
        ShiftChild(Index, Content);
    }
    return NewSlot;
}

void UPanelWidget::ShiftChild(int32 Index, UWidget* Child)
{
    const int32 Current = GetChildIndex(Child);
    if (Current == INDEX_NONE)
    {
        return;
    }
    TObjectPtr<UPanelSlot> Moving = Slots[Current];
    Slots.RemoveAt(Current);
    // Index counts positions after the removal: in A, B, C, shifting A to 2 gives B, C, A.
    // Out-of-range values go to the nearest end.
    Slots.Insert(Moving, FMath::Clamp(Index, 0, Slots.Num()));
}

bool UPanelWidget::ReplaceChildAt(int32 Index, UWidget* Content)
{
    if (!Slots.IsValidIndex(Index) || !IsValid(Content))
    {
        return false;
    }
    // The slot object is kept, and its layout data with it; the slot hooks do not run. Holding it
    // by pointer matters because Content may leave an earlier slot of this same panel, which
    // shifts the indices.
    UPanelSlot* Target = Slots[Index];
    const bool bLive = ZE_IsInLiveTree();
    if (UWidget* Previous = Target->Content.Get())
    {
        Previous->Slot = nullptr;
        if (bLive)
        {
            ZE::UMGPrivate::NotifySubtreeHidden(Previous);
        }
    }
    Content->RemoveFromParent();
    Target->Content = Content;
    Content->Slot = Target;
    if (bLive)
    {
        ZE::UMGPrivate::NotifySubtreeShown(Content);
    }
    RevalidateFocus();
    return true;
}

bool UPanelWidget::RemoveChildAt(int32 Index)
{
    if (!Slots.IsValidIndex(Index))
    {
        return false;
    }
    // Read once before unlinking, so the hidden notification below rests on the state before the
    // removal.
    const bool bLive = ZE_IsInLiveTree();
    UPanelSlot* Removed = Slots[Index];
    Slots.RemoveAt(Index);
    if (UWidget* Content = Removed ? Removed->Content.Get() : nullptr)
    {
        Content->Slot = nullptr;
        // The Slate parent link exists only if both Slate widgets were built, so both are checked
        // before detaching.
        if (SWidget* ContentWidget = Content->ZE_GetSlateWidget(); ContentWidget && ZE_GetSlateWidget())
        {
            ContentWidget->ConditionallyDetatchParentWidget(ZE_GetSlateWidget());
        }
        if (bLive)
        {
            ZE::UMGPrivate::NotifySubtreeHidden(Content);
        }
    }
    if (Removed)
    {
        Removed->Parent = nullptr;
        Removed->Content = nullptr;
        // The hook receives a slot whose Parent and Content are already null.
        OnSlotRemoved(Removed);
    }
    RevalidateFocus();
    return true;
}

bool UPanelWidget::RemoveChild(UWidget* Content)
{
    // A null or foreign widget gives INDEX_NONE, which fails the index check and returns false.
    return RemoveChildAt(GetChildIndex(Content));
}

void UPanelWidget::ClearChildren()
{
    while (!Slots.IsEmpty())
    {
        // Taking the last slot each time avoids shifting the others, and each child still gets the
        // full removal steps.
        RemoveChildAt(Slots.Num() - 1);
    }
}

UWidget* UPanelWidget::GetChildAt(int32 Index) const
{
    return Slots.IsValidIndex(Index) && Slots[Index] ? Slots[Index]->Content.Get() : nullptr;
}

TArray<UWidget*> UPanelWidget::GetAllChildren() const
{
    TArray<UWidget*> Children;
    // Slots without valid content are skipped, so positions in this array can differ from slot
    // indices.
    ZE_GetChildWidgets(Children);
    return Children;
}

int32 UPanelWidget::GetChildIndex(const UWidget* Content) const
{
    if (!Content)
    {
        return INDEX_NONE;
    }
    return Slots.IndexOfByPredicate([Content](const TObjectPtr<UPanelSlot>& S) { return S && S->Content.Get() == Content; });
}

void UPanelWidget::SynchronizeProperties()
{
    Super::SynchronizeProperties();
    for (UPanelSlot* PanelSlot : Slots)
    {
        if (PanelSlot)
        {
            PanelSlot->SynchronizeProperties();
        }
    }
}

void UPanelWidget::ZE_GetChildWidgets(TArray<UWidget*>& OutChildren) const
{
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Slots)
    {
        if (PanelSlot && IsValid(PanelSlot->Content.Get()))
        {
            OutChildren.Add(PanelSlot->Content.Get());
        }
    }
}

UContentWidget::UContentWidget()
{
    // This makes CanAddMoreChildren refuse a second slot.
    bCanHaveMultipleChildren = false;
}

UPanelSlot* UContentWidget::GetContentSlot() const
{
    return Slots.IsEmpty() ? nullptr : Slots[0].Get();
}

UWidget* UContentWidget::GetContent() const
{
    return GetChildAt(0);
}

UPanelSlot* UContentWidget::SetContent(UWidget* Content)
{
    if (UWidget* Previous = GetContent())
    {
        RemoveChild(Previous);
    }
    else
    {
        // A slot may remain with null content; left in place, it would make AddChild refuse the
        // new child.
        ClearChildren();
    }
    return Content ? AddChild(Content) : nullptr;
}
