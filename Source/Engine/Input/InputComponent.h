// An actor's key bindings: functions to call on key events (with an optional chord of modifier
// keys) and on axis values. A player controller's input stack holds its own component, those
// of actors that called EnableInput for it, and its pawn's; the controller's tick fires them.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "GameFramework/ActorComponent.h"
#include "Input/Keys.h"
#include "UObject/ObjectHandle.h"
#include "UObject/ObjectMacros.h"

#include <utility>

namespace ZE
{
// A bound function, weak on its object: once the object is gone it is no longer bound.
template <typename... ArgTypes> class TInputCallback
{
public:
    TInputCallback() = default;

    template <class UserClass, typename... FnArgs> void BindUObject(UserClass* Object, void (UserClass::*Func)(FnArgs...))
    {
        Handle = MakeObjectHandle(Object);
        bWeak = true;
        Function = [Object, Func](ArgTypes... Args) { CallDropping<FnArgs...>(Object, Func, Args...); };
    }
    // Bound while Object lives.
    void BindLambdaWeak(const UObject* Object, TFunction<void(ArgTypes...)> InFunction)
    {
        Handle = MakeObjectHandle(Object);
        bWeak = true;
        Function = MoveTemp(InFunction);
    }
    void BindLambda(TFunction<void(ArgTypes...)> InFunction)
    {
        Handle = FObjectHandle();
        bWeak = false;
        Function = MoveTemp(InFunction);
    }
    bool IsBound() const { return Function && (!bWeak || ResolveObjectHandle(Handle) != nullptr); }
    void ExecuteIfBound(ArgTypes... Args) const
    {
        if (IsBound())
        {
            Function(Args...);
        }
    }
    void Unbind() { Function = nullptr; }
    UObject* GetUObject() const { return bWeak ? ResolveObjectHandle(Handle) : nullptr; }

private:
    // Functions may take fewer arguments than the binding offers (fn() for a key binding).
    template <typename... FnArgs, class UserClass, typename Fn> static void CallDropping(UserClass* Object, Fn Func, ArgTypes... Args)
    {
        if constexpr (sizeof...(FnArgs) == 0)
        {
            (Object->*Func)();
        }
        else
        {
            (Object->*Func)(Args...);
        }
    }

    TFunction<void(ArgTypes...)> Function;
    FObjectHandle Handle;
    bool bWeak = false;
};
} // namespace ZE

struct FInputBinding
{
    // A key this binding handles is hidden from the components below it in the stack.
    bool bConsumeInput = true;
    // Fires while the game is paused too.
    bool bExecuteWhenPaused = false;
};

struct FInputKeyBinding : public FInputBinding
{
    FInputKeyBinding() = default;
    FInputKeyBinding(const FInputChord& InChord, EInputEvent InKeyEvent) : Chord(InChord), KeyEvent(InKeyEvent) {}

    FInputChord Chord;
    EInputEvent KeyEvent = IE_Pressed;
    ZE::TInputCallback<const FKey&> KeyDelegate;
};

struct FInputAxisKeyBinding : public FInputBinding
{
    FInputAxisKeyBinding() = default;
    explicit FInputAxisKeyBinding(const FKey& InAxisKey) : AxisKey(InAxisKey) {}

    FKey AxisKey;
    // The value at the last evaluation.
    float AxisValue = 0.f;
    ZE::TInputCallback<float> AxisDelegate;
};

class UInputComponent : public UActorComponent
{
public:
    GENERATED_BODY(UInputComponent, UActorComponent)
    UInputComponent();

    // A chord with modifiers needs them held; a plain key also fires with modifiers held, unless
    // a binding of the same key with more of the held modifiers fires instead.
    template <class UserClass>
    FInputKeyBinding& BindKey(const FInputChord Chord, const EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)())
    {
        FInputKeyBinding& Binding = KeyBindings.Emplace_GetRef(Chord, KeyEvent);
        Binding.KeyDelegate.BindUObject(Object, Func);
        return Binding;
    }
    template <class UserClass>
    FInputKeyBinding& BindKey(const FInputChord Chord, const EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)(FKey))
    {
        FInputKeyBinding& Binding = KeyBindings.Emplace_GetRef(Chord, KeyEvent);
        Binding.KeyDelegate.BindUObject(Object, Func);
        return Binding;
    }
    FInputKeyBinding& ZE_BindKeyLambda(const FInputChord Chord, const EInputEvent KeyEvent, TFunction<void(const FKey&)> Function);

    template <class UserClass> FInputAxisKeyBinding& BindAxisKey(const FKey AxisKey, UserClass* Object, void (UserClass::*Func)(float))
    {
        FInputAxisKeyBinding& Binding = AxisKeyBindings.Emplace_GetRef(AxisKey);
        Binding.AxisDelegate.BindUObject(Object, Func);
        return Binding;
    }
    FInputAxisKeyBinding& ZE_BindAxisKeyLambda(const FKey AxisKey, TFunction<void(float)> Function);

    void RemoveKeyBinding(int32 BindingIndex);
    int32 GetNumKeyBindings() const { return KeyBindings.Num(); }
    FInputKeyBinding& GetKeyBinding(int32 BindingIndex) { return KeyBindings[BindingIndex]; }
    // Drops the key and axis bindings.
    virtual void ClearActionBindings();
    bool HasBindings() const;
    float GetAxisKeyValue(const FKey AxisKey) const;

    int32 Priority = 0;
    // Nothing below this component in the stack sees any input.
    bool bBlockInput = false;
    TArray<FInputKeyBinding> KeyBindings;
    TArray<FInputAxisKeyBinding> AxisKeyBindings;
};
