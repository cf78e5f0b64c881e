// Plugs input into the game framework: input components for controllers, pawns and actors
// that enable input; each controller's input stack, fired from its PlayerTick; the routing step
// of the frame; the cursor for deprojection.
#include "GameFramework/Actor.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/ViewportHooks.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/EnhancedPlayerInput.h"
#include "Input/InputInjection.h"
#include "UObject/ObjectHandle.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// Pawns whose controller disabled their input.
TArray<ZE::FObjectHandle>& DisabledPawns()
{
    static TArray<ZE::FObjectHandle> Handles;
    return Handles;
}

// Pawns accept input by default; only a listed handle turns it off.
bool IsPawnInputEnabled(const APawn* Pawn)
{
    return !DisabledPawns().Contains(ZE::MakeObjectHandle(Pawn));
}

// Serves both as the framework's creation hook and as EnableInput's way to give an actor a
// component on demand. The owner is the component's outer.
UInputComponent* CreateInputComponent(AActor& Owner)
{
    UEnhancedInputComponent* Component = NewObject<UEnhancedInputComponent>(&Owner, UEnhancedInputComponent::StaticClass());
    Component->RegisterComponent();
    return Component;
}

// A null OnlyFor means the stacks of all player inputs. Entries whose component has died are
// dropped along the way.
void RemoveFromStacks(UInputComponent* Component, APlayerController* OnlyFor)
{
    for (UPlayerInput* Input : UPlayerInput::ZE_GetAll())
    {
        if (OnlyFor && Input->GetOuterAPlayerController() != OnlyFor)
        {
            continue;
        }
        Input->ZE_PushedInputComponents.RemoveAll([Component](const TWeakObjectPtr<UInputComponent>& Pushed)
                                                  { return !Pushed.IsValid() || Pushed.Get() == Component; });
    }
}

// A pawn enabled by its own controller, or with no controller given, only loses its disabled mark,
// because ProcessPlayerInput adds a possessed pawn's component by itself. Other actors, and pawns
// enabled for a different controller, are pushed onto that controller's stack. Controllers are
// skipped, as their own component is added there too.
void EnableInput(AActor& Actor, APlayerController* Controller)
{
    if (Actor.IsA(APlayerController::StaticClass()))
    {
        return;
    }
    if (APawn* Pawn = Cast<APawn>(&Actor); Pawn && (!Controller || Pawn->GetController() == Controller))
    {
        DisabledPawns().Remove(ZE::MakeObjectHandle(Pawn));
        return;
    }
    if (!Controller || Actor.IsActorBeingDestroyed())
    {
        return;
    }
    if (!Actor.InputComponent)
    {
        Actor.InputComponent = CreateInputComponent(Actor);
    }
    UPlayerInput* Input = ZE::GetPlayerInput(Controller);
    // Taking the component out first means that enabling again moves it to the end, which
    // ProcessPlayerInput visits first, and leaves no duplicate.
    RemoveFromStacks(Actor.InputComponent, Controller);
    Input->ZE_PushedInputComponents.Add(Actor.InputComponent.Get());
}

void DisableInput(AActor& Actor, APlayerController* Controller)
{
    if (Actor.IsA(APlayerController::StaticClass()))
    {
        return;
    }
    APawn* Pawn = Cast<APawn>(&Actor);
    // Mirrors EnableInput: the pawn's own controller marks it as disabled, while another
    // controller only takes the component off its own stack.
    if (Pawn && Controller && Pawn->GetController() == Controller)
    {
        DisabledPawns().AddUnique(ZE::MakeObjectHandle(Pawn));
        return;
    }
    if (!Controller)
    {
        // The actor ends play: it leaves every stack.
        DisabledPawns().Remove(ZE::MakeObjectHandle(&Actor));
    }
    if (Actor.InputComponent)
    {
        RemoveFromStacks(Actor.InputComponent, Controller);
    }
}

// Skips null and dying components. One that turns up twice keeps its first, earlier place in the
// stack.
void AddUnique(TArray<UInputComponent*>& Stack, UInputComponent* Component)
{
    if (IsValid(Component) && !Component->IsBeingDestroyed())
    {
        Stack.AddUnique(Component);
    }
}

// Builds the stack in the order controller, pushed components from newest to oldest, then pawn. If
// A and then B were enabled, it is controller, B, A, pawn. A controller with input disabled loses
// only its own component; the others are still processed.
void ProcessPlayerInput(APlayerController& Controller, float DeltaTime, bool bGamePaused)
{
    // The stack is built every frame: its storage is borrowed from here and given back, and a
    // call nested in the processing finds none left and makes its own.
    static TArray<UInputComponent*> SpareStack;
    TArray<UInputComponent*> Stack = MoveTemp(SpareStack);
    Stack.Reset();
    UPlayerInput* Input = ZE::GetPlayerInput(&Controller);
    if (Controller.ZE_IsInputEnabled())
    {
        AddUnique(Stack, Controller.InputComponent);
    }
    TArray<TWeakObjectPtr<UInputComponent>>& Pushed = Input->ZE_PushedInputComponents;
    Pushed.RemoveAll([](const TWeakObjectPtr<UInputComponent>& C) { return !C.IsValid(); });
    // Walks backwards because EnableInput appends, so the actor enabled last comes first.
    for (int32 I = Pushed.Num() - 1; I >= 0; --I)
    {
        AddUnique(Stack, Pushed[I].Get());
    }
    if (APawn* Pawn = Controller.GetPawn(); Pawn && IsPawnInputEnabled(Pawn))
    {
        AddUnique(Stack, Pawn->InputComponent);
    }
    Input->ProcessInputStack(Stack, DeltaTime, bGamePaused);
    // Emptied before it is given back, so no component pointers are kept between frames.
    Stack.Reset();
    SpareStack = MoveTemp(Stack);
}

// There is one injected cursor, so every controller gets the same answer. Returns false while the
// position is unknown.
bool GetMousePosition(const APlayerController& Controller, FVector2D& OutPosition)
{
    return ZE::FInputInjector::GetCursorPosition(OutPosition);
}

// Connects this code to the framework from its constructor. The static instance below runs it
// during static initialisation, so nothing has to call it.
struct FInstaller
{
    FInstaller()
    {
        APlayerController::ZE_CreateInputComponentHook = &CreateInputComponent;
        APlayerController::ZE_ProcessPlayerInputHook = &ProcessPlayerInput;
        AActor::ZE_EnableInputHook = &EnableInput;
        AActor::ZE_DisableInputHook = &DisableInput;
        ZE::FViewportHooks::GetMousePosition = &GetMousePosition;
        ZE::FEngineLoopHooks::AddFrameHook(ZE::EFrameStep::InputRouting, [](float) { ZE::FInputInjector::RouteQueuedEvents(); });
        ZE::FEngineLoopHooks::AddStartupHook(
            []
            {
                // Each boot starts with no held keys or queued events from an earlier run.
                ZE::FInputInjector::Reset();
                // A test may have cleared it; the cursor stays ours unless another area took it.
                if (!ZE::FViewportHooks::GetMousePosition)
                {
                    ZE::FViewportHooks::GetMousePosition = &GetMousePosition;
                }
            });
        ZE::FEngineLoopHooks::AddShutdownHook([] { ZE::FInputInjector::Reset(); });
    }
};
const FInstaller Installer;
} // namespace

namespace ZE
{
// Returns null for an invalid controller. Otherwise it makes the input on first use and stores it,
// which is why the const is cast away; an input that is no longer valid is replaced.
UPlayerInput* GetPlayerInput(const APlayerController* Controller)
{
    if (!IsValid(Controller))
    {
        return nullptr;
    }
    APlayerController* Mutable = const_cast<APlayerController*>(Controller);
    if (!IsValid(Mutable->PlayerInput.Get()))
    {
        // The controller is the outer object, which RemoveFromStacks relies on to match an input
        // to its controller.
        Mutable->PlayerInput = NewObject<UEnhancedPlayerInput>(Mutable, UEnhancedPlayerInput::StaticClass());
    }
    return Mutable->PlayerInput;
}
} // namespace ZE
