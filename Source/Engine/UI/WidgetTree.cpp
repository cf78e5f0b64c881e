/*
 * Creates widgets for a tree and walks, searches and edits what hangs under RootWidget. Walks go
 * depth first, a parent before its children, through VisitChildren, which passes a nested user
 * widget to the predicate but does not enter it. The tree stores the root alone; parents and child
 * lists are read from the widgets themselves.
 */
#include "UI/WidgetTree.h"

#include "UI/PanelWidget.h"
#include "UI/UserWidget.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UWidgetTree, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(RootWidget)
ZE_END_REFLECT()

namespace
{
// A nested user widget's own tree is not part of this one.
void VisitChildren(UWidget* Parent, TFunctionRef<void(UWidget*)> Predicate)
{
    // The test is on Parent, so a nested user widget has already been passed to Predicate, and a
    // walk started at a user widget visits no children.
    if (!IsValid(Parent) || Parent->IsA(UUserWidget::StaticClass()))
    {
        return;
    }
    TArray<UWidget*> Children;
    Parent->ZE_GetChildWidgets(Children);
    for (UWidget* Child : Children)
    {
        Predicate(Child);
        VisitChildren(Child, Predicate);
    }
}
} // namespace

UWidget* UWidgetTree::ZE_ConstructWidget(UClass* WidgetClass, FName WidgetName, UClass* RequiredClass)
{
    // The RequiredClass test is what makes the static_cast in ConstructWidget valid; abstract
    // classes cannot be instantiated.
    if (!WidgetClass || !WidgetClass->IsChildOf(RequiredClass) || WidgetClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    if (WidgetClass->IsChildOf(UUserWidget::StaticClass()))
    {
        return UUserWidget::CreateWidgetInstance(*this, WidgetClass, WidgetName);
    }
    return NewObject<UWidget>(this, WidgetClass, WidgetName, RF_Transactional);
}

UWidget* UWidgetTree::FindWidget(const FName& Name) const
{
    UWidget* Found = nullptr;
    ForEachWidget(
        [&Found, &Name](UWidget* Widget)
        {
            // The walk cannot stop early, so the test on Found keeps the first match in walk
            // order.
            if (!Found && Widget->GetFName() == Name)
            {
                Found = Widget;
            }
        });
    return Found;
}

void UWidgetTree::GetAllWidgets(TArray<UWidget*>& Widgets) const
{
    ForEachWidget([&Widgets](UWidget* Widget) { Widgets.Add(Widget); });
}

void UWidgetTree::ForEachWidget(TFunctionRef<void(UWidget*)> Predicate) const
{
    if (UWidget* Root = RootWidget.Get(); IsValid(Root))
    {
        Predicate(Root);
        VisitChildren(Root, Predicate);
    }
}

void UWidgetTree::ForWidgetAndChildren(UWidget* Widget, TFunctionRef<void(UWidget*)> Predicate) const
{
    if (IsValid(Widget))
    {
        Predicate(Widget);
        VisitChildren(Widget, Predicate);
    }
}

bool UWidgetTree::RemoveWidget(UWidget* Widget)
{
    if (!Widget)
    {
        return false;
    }
    // The root is held by the tree and not by a panel, so it is removed by clearing RootWidget.
    if (RootWidget.Get() == Widget)
    {
        RootWidget = nullptr;
        return true;
    }
    UPanelWidget* Parent = Widget->GetParent();
    return Parent && Parent->RemoveChild(Widget);
}

UPanelWidget* UWidgetTree::FindWidgetParent(UWidget* Widget, int32& OutChildIndex)
{
    UPanelWidget* Parent = Widget ? Widget->GetParent() : nullptr;
    OutChildIndex = Parent ? Parent->GetChildIndex(Widget) : INDEX_NONE;
    return Parent;
}

void UWidgetTree::GetChildWidgets(UWidget* Parent, TArray<UWidget*>& Widgets)
{
    // Parent itself is not added, unlike in ForWidgetAndChildren.
    VisitChildren(Parent, [&Widgets](UWidget* Child) { Widgets.Add(Child); });
}
