// The widgets a user widget is built from: the module constructs them here in Initialize and
// sets the root. Widgets constructed here have the tree as their outer.
#pragma once

#include "Core/Array.h"
#include "Core/Function.h"
#include "Core/Name.h"
#include "UI/Widget.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SubclassOf.h"

class UWidgetTree : public UObject
{
public:
    GENERATED_BODY(UWidgetTree, UObject)
    UWidgetTree() = default;

    // A user widget class is created as a widget (CreateWidget, Initialize included).
    template <typename WidgetT = UWidget>
    WidgetT* ConstructWidget(TSubclassOf<UWidget> WidgetClass = WidgetT::StaticClass(), FName WidgetName = NAME_None)
    {
        return static_cast<WidgetT*>(
            ZE_ConstructWidget(WidgetClass.Get() ? WidgetClass.Get() : WidgetT::StaticClass(), WidgetName, WidgetT::StaticClass()));
    }

    UWidget* FindWidget(const FName& Name) const;
    template <typename WidgetT> WidgetT* FindWidget(const FName& Name) const;
    // Every widget under the root, nested user widgets' trees excluded.
    void GetAllWidgets(TArray<UWidget*>& Widgets) const;
    void ForEachWidget(TFunctionRef<void(UWidget*)> Predicate) const;
    void ForWidgetAndChildren(UWidget* Widget, TFunctionRef<void(UWidget*)> Predicate) const;
    bool RemoveWidget(UWidget* Widget);
    static UPanelWidget* FindWidgetParent(UWidget* Widget, int32& OutChildIndex);
    static void GetChildWidgets(UWidget* Parent, TArray<UWidget*>& Widgets);

    TObjectPtr<UWidget> RootWidget;

    UWidget* ZE_ConstructWidget(UClass* WidgetClass, FName WidgetName, UClass* RequiredClass);
};

template <typename WidgetT> WidgetT* UWidgetTree::FindWidget(const FName& Name) const
{
    UWidget* Found = FindWidget(Name);
    return Found && Found->IsA(WidgetT::StaticClass()) ? static_cast<WidgetT*>(Found) : nullptr;
}
