/*
 * Stores the functions bound to input actions, each with a trigger event and a numeric handle.
 * Binding returns a reference to the stored entry, which can later be removed by handle, by index
 * or all at once.
 */
#include "Input/EnhancedInputComponent.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_BEGIN_REFLECT(UEnhancedInputComponent, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
// Shared by all components, so a handle identifies a binding across them, not just within one. It
// is incremented before use: the first binding gets 1, leaving 0 unused until the counter wraps.
uint32 NextBindingHandle = 0;
}

FEnhancedInputActionEventBinding::FEnhancedInputActionEventBinding(const UInputAction* InAction, ETriggerEvent InTriggerEvent)
    : Action(InAction), ActionHandle(ZE::MakeObjectHandle(InAction)), TriggerEvent(InTriggerEvent), Handle(++NextBindingHandle)
{
}

const UInputAction* FEnhancedInputActionEventBinding::GetAction() const
{
    // The raw pointer may outlive the action, so it is returned only while the object handle still
    // resolves; otherwise callers get null and must check for it.
    return Action && ZE::ResolveObjectHandle(ActionHandle) ? Action : nullptr;
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent)
{
    return *EnhancedActionEventBindings.Emplace_GetRef(MakeUnique<FEnhancedInputActionEventBinding>(Action, TriggerEvent));
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::ZE_BindActionLambda(const UInputAction* Action, ETriggerEvent TriggerEvent,
                                                                               TFunction<void(const FInputActionInstance&)> Function)
{
    FEnhancedInputActionEventBinding& Binding = AddBinding(Action, TriggerEvent);
    Binding.Callback.BindLambda(MoveTemp(Function));
    return Binding;
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
    return EnhancedActionEventBindings.RemoveAll([Handle](const TUniquePtr<FEnhancedInputActionEventBinding>& B)
                                                 { return B->GetHandle() == Handle; }) > 0;
}

bool UEnhancedInputComponent::RemoveActionEventBinding(int32 BindingIndex)
{
    if (!EnhancedActionEventBindings.IsValidIndex(BindingIndex))
    {
        return false;
    }
    // Later bindings move down one place, so indices taken before this call are stale; handles are
    // not affected.
    EnhancedActionEventBindings.RemoveAt(BindingIndex);
    return true;
}

void UEnhancedInputComponent::ClearActionEventBindings()
{
    EnhancedActionEventBindings.Empty();
}

void UEnhancedInputComponent::ClearActionBindings()
{
    Super::ClearActionBindings();
    ClearActionEventBindings();
}
