// APlayerController's key-state queries, kept beside the player input they read.
#include "GameFramework/PlayerController.h"
#include "Input/InputInjection.h"
#include "Input/PlayerInput.h"

// The player input is looked up afresh on each call and may be null. Each query then gives the
// neutral answer: false, zero or the zero vector.
bool APlayerController::IsInputKeyDown(FKey Key) const
{
    const UPlayerInput* Input = ZE::GetPlayerInput(this);
    return Input && Input->IsPressed(Key);
}

bool APlayerController::WasInputKeyJustPressed(FKey Key) const
{
    // The two "just" queries read the current frame's events, not the held state. A key pressed
    // and released within one frame therefore answers true here while IsInputKeyDown answers
    // false.
    const UPlayerInput* Input = ZE::GetPlayerInput(this);
    return Input && Input->WasJustPressed(Key);
}

bool APlayerController::WasInputKeyJustReleased(FKey Key) const
{
    const UPlayerInput* Input = ZE::GetPlayerInput(this);
    return Input && Input->WasJustReleased(Key);
}

float APlayerController::GetInputAnalogKeyState(FKey Key) const
{
    const UPlayerInput* Input = ZE::GetPlayerInput(this);
    return Input ? Input->GetKeyValue(Key) : 0.f;
}

FVector APlayerController::GetInputVectorKeyState(FKey Key) const
{
    const UPlayerInput* Input = ZE::GetPlayerInput(this);
    return Input ? Input->GetRawVectorKeyValue(Key) : FVector::ZeroVector;
}

float APlayerController::GetInputKeyTimeDown(FKey Key) const
{
    const UPlayerInput* Input = ZE::GetPlayerInput(this);
    return Input ? Input->GetTimeDown(Key) : 0.f;
}

void APlayerController::GetInputMouseDelta(float& DeltaX, float& DeltaY) const
{
    // Zeroed before the lookup, so a caller that passes uninitialised variables reads no movement
    // when there is no player input.
    DeltaX = 0.f;
    DeltaY = 0.f;
    if (const UPlayerInput* Input = ZE::GetPlayerInput(this))
    {
        Input->GetInputMouseDelta(DeltaX, DeltaY);
    }
}

void APlayerController::FlushPressedKeys()
{
    if (UPlayerInput* Input = ZE::GetPlayerInput(this))
    {
        Input->FlushPressedKeys();
    }
}
