/*
 * Stores an actor's key and axis bindings in two arrays and offers lookup and removal. The bind
 * functions return a reference into the array so the caller can adjust the new binding; use it at
 * once, since a later bind can move the elements.
 */
#include "Input/InputComponent.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_BEGIN_REFLECT(UInputComponent, nullptr, CLASS_None)
ZE_PROPERTY(Priority)
ZE_PROPERTY(bBlockInput)
ZE_END_REFLECT()

UInputComponent::UInputComponent()
{
    // Bindings fire from the controller's tick, never from the component's own.
    PrimaryComponentTick.bCanEverTick = false;
}

FInputKeyBinding& UInputComponent::ZE_BindKeyLambda(const FInputChord Chord, const EInputEvent KeyEvent,
                                                    TFunction<void(const FKey&)> Function)
{
    FInputKeyBinding& Binding = KeyBindings.Emplace_GetRef(Chord, KeyEvent);
    // A plain lambda is not tied to any object's lifetime, so its captures must outlive the
    // binding.
    Binding.KeyDelegate.BindLambda(MoveTemp(Function));
    return Binding;
}

FInputAxisKeyBinding& UInputComponent::ZE_BindAxisKeyLambda(const FKey AxisKey, TFunction<void(float)> Function)
{
    FInputAxisKeyBinding& Binding = AxisKeyBindings.Emplace_GetRef(AxisKey);
    Binding.AxisDelegate.BindLambda(MoveTemp(Function));
    return Binding;
}

// Indexes after the removed one shift down by one; an index out of range is ignored.
void UInputComponent::RemoveKeyBinding(int32 BindingIndex)
{
    if (KeyBindings.IsValidIndex(BindingIndex))
    {
        KeyBindings.RemoveAt(BindingIndex);
    }
}

void UInputComponent::ClearActionBindings()
{
    KeyBindings.Empty();
    AxisKeyBindings.Empty();
}

bool UInputComponent::HasBindings() const
{
    return KeyBindings.Num() > 0 || AxisKeyBindings.Num() > 0;
}

// With several bindings of one key, the first added is read.
float UInputComponent::GetAxisKeyValue(const FKey AxisKey) const
{
    const FInputAxisKeyBinding* Binding =
        AxisKeyBindings.FindByPredicate([&AxisKey](const FInputAxisKeyBinding& B) { return B.AxisKey == AxisKey; });
    return Binding ? Binding->AxisValue : 0.f;
}
