// A booted engine with a Game world whose player 0 has a pawn, plus small makers for actions
// and contexts, and a recorder of the trigger events an action's bindings saw.
#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/EnhancedInputSubsystems.h"
#include "Input/InputAction.h"
#include "Input/InputInjection.h"
#include "Input/InputMappingContext.h"
#include "Testing/EngineTest.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <string>

// A target for input bindings with one handler per callback signature. Each handler counts its
// calls or keeps the argument, so a test can look at them after stepping.
class UInTestReceiver : public UObject
{
public:
    GENERATED_BODY(UInTestReceiver, UObject)
    UInTestReceiver() = default;

    void OnKey() { ++KeyCount; }
    void OnKeyWithName(FKey Key) { Keys.Add(Key); }
    void OnAxis(float Value) { AxisValues.Add(Value); }
    void OnAction()
    {
        ++ActionCount;
        // The per-object count goes away with its object, so a shared total is raised as well.
        // Nothing here sets the total back to 0, so compare it with a value read beforehand.
        ++ActionCountAllReceivers;
    }
    // Keeps a copy, since the argument is only a reference into the caller's data.
    void OnActionValue(const FInputActionValue& Value) { Values.Add(Value); }
    void OnActionInstance(const FInputActionInstance& Instance) { Instances.Add(Instance); }

    int32 KeyCount = 0;
    TArray<FKey> Keys;
    TArray<float> AxisValues;
    int32 ActionCount = 0;
    // Readable after a receiver is gone.
    static inline int32 ActionCountAllReceivers = 0;
    TArray<FInputActionValue> Values;
    TArray<FInputActionInstance> Instances;
};

class FInputTest : public ZE::FEngineTest
{
protected:
    using Inject = ZE::FInputInjector;

    void SetUp() override
    {
        FEngineTest::SetUp();
        World = Engine().CreateWorld();
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use player 0's
        // controller and pawn without checking them again.
        ASSERT_NE(World, nullptr);
        ASSERT_NE(Controller(), nullptr);
        ASSERT_NE(Pawn(), nullptr);
    }

    // Looked up on each call and not cached, so a test that adds players or changes pawns gets the
    // current ones.
    APlayerController* Controller(int32 PlayerIndex = 0) const { return Fixture->GetPlayerController(PlayerIndex); }
    APawn* Pawn(int32 PlayerIndex = 0) const { return Controller(PlayerIndex) ? Controller(PlayerIndex)->GetPawn() : nullptr; }
    // The player must exist and have a pawn. The result is null if the pawn's component is of
    // another class.
    UEnhancedInputComponent* PawnInput(int32 PlayerIndex = 0) const
    {
        return Cast<UEnhancedInputComponent>(Pawn(PlayerIndex)->InputComponent.Get());
    }
    // The controller has an input component of its own, apart from the pawn's; pass it to
    // RecordEvents to log bindings made there.
    UEnhancedInputComponent* ControllerInput(int32 PlayerIndex = 0) const
    {
        return Cast<UEnhancedInputComponent>(Controller(PlayerIndex)->InputComponent.Get());
    }
    UEnhancedInputLocalPlayerSubsystem* Subsystem(int32 PlayerIndex = 0) const
    {
        return Controller(PlayerIndex)->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    }

    // Made in the transient package, as it belongs to no asset. The value type is set before the
    // action can be mapped or bound.
    static UInputAction* MakeAction(EInputActionValueType Type = EInputActionValueType::Boolean)
    {
        UInputAction* Action = NewObject<UInputAction>(GetTransientPackage());
        Action->ValueType = Type;
        return Action;
    }
    static UInputMappingContext* MakeContext() { return NewObject<UInputMappingContext>(GetTransientPackage()); }
    // For objects that belong to another, such as a modifier whose outer is its context.
    template <class T> static T* MakeInline(UObject* Outer) { return NewObject<T>(Outer); }

    // Every trigger event the action's pawn bindings saw, a word per frame ("ST" = Started then
    // Triggered; "-" = nothing): "ST T C -".
    struct FEventLog
    {
        // Frames is the transcript so far; Current gathers the letters of the frame being stepped.
        std::string Frames;
        std::string Current;
    };
    // Binds one handler per trigger event, on the pawn's component unless another is given. The
    // handlers hold Log by reference, so it must outlive the bindings.
    void RecordEvents(const UInputAction* Action, FEventLog& Log, UEnhancedInputComponent* On = nullptr)
    {
        UEnhancedInputComponent* IC = On ? On : PawnInput();
        const std::pair<ETriggerEvent, char> Letters[] = {{ETriggerEvent::Started, 'S'},
                                                          {ETriggerEvent::Ongoing, 'O'},
                                                          {ETriggerEvent::Triggered, 'T'},
                                                          {ETriggerEvent::Completed, 'C'},
                                                          {ETriggerEvent::Canceled, 'X'}};
        for (const auto& [Event, Letter] : Letters)
        {
            // Letter is copied through an init-capture because a structured binding cannot be
            // captured by name before C++20.
            IC->ZE_BindActionLambda(Action, Event, [&Log, Letter = Letter](const FInputActionInstance&) { Log.Current += Letter; });
        }
    }
    // Letters appear in the order the events fire. If Started and Triggered fire in the first
    // frame and nothing in the second, two frames give "ST -".
    void StepLogged(FEventLog& Log, int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            Log.Current.clear();
            Engine().StepFrame();
            // The space is added only between words, so a transcript can be compared with a
            // literal that has no leading blank.
            Log.Frames += (Log.Frames.empty() ? "" : " ") + (Log.Current.empty() ? std::string("-") : Log.Current);
        }
    }

    UWorld* World = nullptr;
};
