// Input events as widgets receive them, and the reply a handler returns. FSlateApplication makes
// the events from injected input (frame step 2) and routes them; the first Handled reply stops
// the route, so a key a widget handles never reaches game input.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Set.h"
#include "Core/SharedPointer.h"
#include "Core/Vector2D.h"
#include "Input/Keys.h"
#include "UI/Geometry.h"

// Replies only store and pass shared pointers to widgets, so a forward declaration is enough here.
class SWidget;

// Tells why focus moved. SetDirectly is the default for replies and focus events, and Cleared is
// what FReply::ClearUserFocus records.
enum class EFocusCause : uint8
{
    Mouse,
    Navigation,
    SetDirectly,
    Cleared,
    OtherWidgetLostFocus,
    WindowActivate,
};

// Num equals the count of real directions, 6, so new ones belong before it. Invalid comes after
// Num, which keeps it out of loops that run up to Num; it is also the default direction of a
// navigation event.
enum class EUINavigation : uint8
{
    Left,
    Right,
    Up,
    Down,
    Next,
    Previous,
    Num,
    Invalid,
};

// Follows the same layout as EUINavigation: Num is 2 and Invalid lies beyond it.
enum class EUINavigationAction : uint8
{
    Accept,
    Back,
    Num,
    Invalid,
};

// The kind of source a navigation came from; a default-built navigation event reports Keyboard.
enum class ENavigationGenesis : uint8
{
    Keyboard,
    Controller,
    User,
};

// A snapshot of the modifier keys. Events copy it when they are built, so a handler sees the keys
// as they were then, even if they change during routing.
struct FModifierKeysState
{
    FModifierKeysState() = default;
    FModifierKeysState(bool bInShift, bool bInControl, bool bInAlt, bool bInCommand)
        : bIsShiftDown(bInShift), bIsControlDown(bInControl), bIsAltDown(bInAlt), bIsCommandDown(bInCommand)
    {
    }
    bool IsShiftDown() const { return bIsShiftDown; }
    bool IsControlDown() const { return bIsControlDown; }
    bool IsAltDown() const { return bIsAltDown; }
    bool IsCommandDown() const { return bIsCommandDown; }
    // True if at least one of the four is down, whichever it is.
    bool AreModifersDown() const { return bIsShiftDown || bIsControlDown || bIsAltDown || bIsCommandDown; }

    bool bIsShiftDown = false;
    bool bIsControlDown = false;
    bool bIsAltDown = false;
    bool bIsCommandDown = false;
};

// The part shared by key, pointer and navigation events: modifiers, user and repeat flag. There
// are no setters, so these values are fixed at construction unless a derived class changes them.
class FInputEvent
{
public:
    FInputEvent() = default;
    FInputEvent(const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat)
        : ModifierKeys(InModifierKeys), UserIndex(InUserIndex), bIsRepeat(bInIsRepeat)
    {
    }
    virtual ~FInputEvent() = default;

    bool IsRepeat() const { return bIsRepeat; }
    bool IsShiftDown() const { return ModifierKeys.IsShiftDown(); }
    bool IsControlDown() const { return ModifierKeys.IsControlDown(); }
    bool IsAltDown() const { return ModifierKeys.IsAltDown(); }
    bool IsCommandDown() const { return ModifierKeys.IsCommandDown(); }
    const FModifierKeysState& GetModifierKeys() const { return ModifierKeys; }
    // The controller id the event came from (keyboard and mouse: 0).
    uint32 GetUserIndex() const { return UserIndex; }
    // Both kind tests answer false unless a derived class overrides them. FNavigationEvent
    // overrides neither, so it counts as neither a pointer nor a key event.
    virtual bool IsPointerEvent() const { return false; }
    virtual bool IsKeyEvent() const { return false; }

protected:
    FModifierKeysState ModifierKeys;
    uint32 UserIndex = 0;
    bool bIsRepeat = false;
};

// Carries the key and its codes but not whether it went down or up; that has to come from the
// handler being called. Both codes stay 0 when the maker leaves them out.
class FKeyEvent : public FInputEvent
{
public:
    FKeyEvent() = default;
    FKeyEvent(const FKey InKey, const FModifierKeysState& InModifierKeys, const uint32 InUserIndex, const bool bInIsRepeat,
              const uint32 InCharacterCode = 0, const uint32 InKeyCode = 0)
        : FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Key(InKey), CharacterCode(InCharacterCode), KeyCode(InKeyCode)
    {
    }
    FKey GetKey() const { return Key; }
    uint32 GetCharacter() const { return CharacterCode; }
    uint32 GetKeyCode() const { return KeyCode; }
    bool IsKeyEvent() const override { return true; }

private:
    FKey Key;
    uint32 CharacterCode = 0;
    uint32 KeyCode = 0;
};

// A key event with an axis value added. It inherits IsKeyEvent, so code that tests for key events
// accepts analog ones too.
class FAnalogInputEvent : public FKeyEvent
{
public:
    FAnalogInputEvent() = default;
    FAnalogInputEvent(const FKey& InKey, const FModifierKeysState& InModifierKeys, const uint32 InUserIndex, bool bInIsRepeat,
                      uint32 InCharacterCode, uint32 InKeyCode, float InAnalogValue)
        : FKeyEvent(InKey, InModifierKeys, InUserIndex, bInIsRepeat, InCharacterCode, InKeyCode), AnalogValue(InAnalogValue)
    {
    }
    float GetAnalogValue() const { return AnalogValue; }

private:
    float AnalogValue = 0.f;
};

// A mouse event: positions are viewport pixels.
class FPointerEvent : public FInputEvent
{
public:
    FPointerEvent() = default;
    // The buttons held and the button that caused the event are passed separately, since a move
    // can have buttons held without any of them causing it.
    FPointerEvent(const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition, const TSet<FKey>& InPressedButtons,
                  FKey InEffectingButton, float InWheelDelta, const FModifierKeysState& InModifierKeys, uint32 InUserIndex = 0);

    UE::Slate::FDeprecateVector2DResult GetScreenSpacePosition() const { return ScreenSpacePosition; }
    UE::Slate::FDeprecateVector2DResult GetLastScreenSpacePosition() const { return LastScreenSpacePosition; }
    // Current minus last position: moving from (100, 90) to (120, 80) gives (20, -10).
    UE::Slate::FDeprecateVector2DResult GetCursorDelta() const { return FVector2D(ScreenSpacePosition - LastScreenSpacePosition); }
    // Looks at the held set only; use GetEffectingButton for the button this event is about.
    bool IsMouseButtonDown(FKey MouseButton) const { return PressedButtons.Contains(MouseButton); }
    FKey GetEffectingButton() const { return EffectingButton; }
    float GetWheelDelta() const { return WheelDelta; }
    const TSet<FKey>& GetPressedButtons() const { return PressedButtons; }
    // The class models a single mouse pointer, so the index is constant and touch is reported as
    // false.
    uint32 GetPointerIndex() const { return 0; }
    bool IsTouchEvent() const { return false; }
    bool IsPointerEvent() const override { return true; }

private:
    FVector2D ScreenSpacePosition = FVector2D::ZeroVector;
    FVector2D LastScreenSpacePosition = FVector2D::ZeroVector;
    TSet<FKey> PressedButtons;
    FKey EffectingButton;
    float WheelDelta = 0.f;
};

// Stands apart from FInputEvent, so it has no modifiers or repeat flag, only the cause and the
// user.
class FFocusEvent
{
public:
    FFocusEvent() = default;
    explicit FFocusEvent(const EFocusCause InCause, uint32 InUserIndex = 0) : Cause(InCause), UserIndex(InUserIndex) {}
    EFocusCause GetCause() const { return Cause; }
    uint32 GetUser() const { return UserIndex; }

private:
    EFocusCause Cause = EFocusCause::SetDirectly;
    uint32 UserIndex = 0;
};

// Carries a direction and its source rather than a key. The repeat flag is passed to the base as
// false, so a held key cannot be recognised from this event.
class FNavigationEvent : public FInputEvent
{
public:
    FNavigationEvent() = default;
    FNavigationEvent(const FModifierKeysState& InModifierKeys, uint32 InUserIndex, EUINavigation InNavigationType,
                     ENavigationGenesis InGenesis)
        : FInputEvent(InModifierKeys, InUserIndex, false), NavigationType(InNavigationType), NavigationGenesis(InGenesis)
    {
    }
    EUINavigation GetNavigationType() const { return NavigationType; }
    ENavigationGenesis GetNavigationGenesis() const { return NavigationGenesis; }

private:
    EUINavigation NavigationType = EUINavigation::Invalid;
    ENavigationGenesis NavigationGenesis = ENavigationGenesis::Keyboard;
};

// What a handler answers: handled or not, and requests for the application (capture the mouse,
// move focus) carried out after the route.
class FReply
{
public:
    // The constructor is private, so a reply starts from one of these two. The requests return the
    // reply itself and can be chained, as in Handled().CaptureMouse(Widget).
    static FReply Handled() { return FReply(true); }
    static FReply Unhandled() { return FReply(false); }

    bool IsEventHandled() const { return bIsHandled; }

    FReply& CaptureMouse(TSharedRef<SWidget> InMouseCaptor)
    {
        // Only records the request. The shared pointer keeps the widget alive for as long as the
        // reply holds it.
        MouseCaptor = InMouseCaptor;
        return *this;
    }
    FReply& ReleaseMouseCapture()
    {
        // Independent of CaptureMouse: neither call cancels the other, so one reply can carry both
        // requests.
        bReleaseMouseCapture = true;
        return *this;
    }
    FReply& SetUserFocus(TSharedRef<SWidget> GiveMeFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly,
                         bool bInAllUsers = false)
    {
        FocusRecipient = GiveMeFocus;
        FocusCause = ReasonFocusIsChanging;
        bSetUserFocus = true;
        // Setting and clearing focus exclude each other, and the last call wins, so the
        // application never finds both flags set.
        bClearUserFocus = false;
        return *this;
    }
    FReply& ClearUserFocus(bool bInAllUsers = false)
    {
        bClearUserFocus = true;
        bSetUserFocus = false;
        // Drops a recipient left by an earlier SetUserFocus, so the reply no longer holds that
        // widget.
        FocusRecipient.Reset();
        FocusCause = EFocusCause::Cleared;
        return *this;
    }
    // Records nothing; it returns the reply so that call chains containing it still work.
    FReply& PreventThrottling() { return *this; }

    // ---- For the application ----
    const TSharedPtr<SWidget>& GetMouseCaptor() const { return MouseCaptor; }
    // The request getters do not look at bIsHandled, so an unhandled reply can carry requests as
    // well.
    bool ShouldReleaseMouse() const { return bReleaseMouseCapture; }
    bool ShouldSetUserFocus() const { return bSetUserFocus; }
    bool ShouldClearUserFocus() const { return bClearUserFocus; }
    const TSharedPtr<SWidget>& GetUserFocusRecepient() const { return FocusRecipient; }
    EFocusCause GetFocusCause() const { return FocusCause; }

private:
    // Explicit, so a handler cannot return a plain bool by mistake and has to choose Handled or
    // Unhandled.
    explicit FReply(bool bInHandled) : bIsHandled(bInHandled) {}

    TSharedPtr<SWidget> MouseCaptor;
    TSharedPtr<SWidget> FocusRecipient;
    EFocusCause FocusCause = EFocusCause::SetDirectly;
    bool bIsHandled = false;
    bool bReleaseMouseCapture = false;
    bool bSetUserFocus = false;
    bool bClearUserFocus = false;
};
