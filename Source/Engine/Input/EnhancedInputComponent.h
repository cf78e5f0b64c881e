// The input component of pawns and controllers: besides key bindings, functions bound to an
// input action's trigger events. The controller's tick fires them from the enhanced player
// input's evaluation of each action.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/UniquePtr.h"
#include "Input/InputAction.h"
#include "Input/InputComponent.h"
#include "Input/InputTriggers.h"
#include "UObject/ObjectHandle.h"
#include "UObject/ObjectMacros.h"

#include <tuple>
#include <type_traits>

// One bound function with the action and trigger event it belongs to. It doesn't decide when to
// fire: the caller matches the action and event, then calls Execute.
class FEnhancedInputActionEventBinding
{
public:
    FEnhancedInputActionEventBinding(const UInputAction* InAction, ETriggerEvent InTriggerEvent);

    const UInputAction* GetAction() const;
    ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
    uint32 GetHandle() const { return Handle; }
    // Does nothing when no function is bound, as for a binding whose Callback was never set.
    void Execute(const FInputActionInstance& ActionData) const { Callback.ExecuteIfBound(ActionData); }
    bool IsBound() const { return Callback.IsBound(); }

    // Public because the component creates the binding first and fills this in afterwards.
    ZE::TInputCallback<const FInputActionInstance&> Callback;

private:
    const UInputAction* Action = nullptr;
    // Made from the same action as the raw pointer and used by GetAction to tell whether that
    // pointer may still be handed out.
    ZE::FObjectHandle ActionHandle;
    ETriggerEvent TriggerEvent = ETriggerEvent::Triggered;
    uint32 Handle = 0;
};

class UEnhancedInputComponent : public UInputComponent
{
public:
    GENERATED_BODY(UEnhancedInputComponent, UInputComponent)
    UEnhancedInputComponent() = default;

    // Func takes nothing, a const FInputActionValue& or a const FInputActionInstance&.
    template <class UserClass, typename... FnArgs>
    FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
                                                 void (UserClass::*Func)(FnArgs...))
    {
        // UserClass is deduced from both Object and Func, so the two must agree: for a handler
        // declared in a base class, pass Object as a pointer to that base. The handler must also
        // return void and be non-const.
        static_assert(sizeof...(FnArgs) <= 1, "an action handler takes at most one argument");
        FEnhancedInputActionEventBinding& Binding = AddBinding(Action, TriggerEvent);
        if constexpr (sizeof...(FnArgs) == 0)
        {
            // The callback type has a fixed signature, so the lambda adapts the handler by
            // dropping the argument. Object is captured as a raw pointer; its lifetime is the
            // concern of BindLambdaWeak, which is given it for that reason.
            Binding.Callback.BindLambdaWeak(Object, [Object, Func](const FInputActionInstance&) { (Object->*Func)(); });
        }
        else
        {
            using ArgType = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<FnArgs...>>>;
            // Const and reference are stripped before the comparison, so a handler taking its
            // argument by value is accepted as well.
            static_assert(std::is_same_v<ArgType, FInputActionValue> || std::is_same_v<ArgType, FInputActionInstance>,
                          "an action handler takes const FInputActionValue& or const FInputActionInstance&");
            if constexpr (std::is_same_v<ArgType, FInputActionValue>)
            {
                // Value handlers get only the action's value, read from the instance when the
                // event fires, not when it is bound.
                Binding.Callback.BindLambdaWeak(Object, [Object, Func](const FInputActionInstance& Instance)
                                                { (Object->*Func)(Instance.GetValue()); });
            }
            else
            {
                Binding.Callback.BindLambdaWeak(Object,
                                                [Object, Func](const FInputActionInstance& Instance) { (Object->*Func)(Instance); });
            }
        }
        // The reference lets the caller read GetHandle at once and keep the number for
        // RemoveBindingByHandle. It dangles once the binding is removed, so keep the handle rather
        // than the reference.
        return Binding;
    }
    FEnhancedInputActionEventBinding& ZE_BindActionLambda(const UInputAction* Action, ETriggerEvent TriggerEvent,
                                                          TFunction<void(const FInputActionInstance&)> Function);

    const TArray<TUniquePtr<FEnhancedInputActionEventBinding>>& GetActionEventBindings() const { return EnhancedActionEventBindings; }
    // Returns false when no binding here has that handle, so removing twice is harmless.
    bool RemoveBindingByHandle(uint32 Handle);
    bool RemoveActionEventBinding(int32 BindingIndex);
    void ClearActionEventBindings();
    // Drops the action bindings and the key bindings.
    void ClearActionBindings() override;

private:
    FEnhancedInputActionEventBinding& AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent);

    // Each binding is allocated separately, so references returned by BindAction stay valid when
    // the array grows or closes a gap.
    TArray<TUniquePtr<FEnhancedInputActionEventBinding>> EnhancedActionEventBindings;
};
