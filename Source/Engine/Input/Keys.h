// Keys by name: what bindings, mappings, key events and content ("SpaceBar") refer to. Every
// input path (injection, UI routing, player input, mapping contexts) identifies a key this way.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Core/TypeHash.h"
#include "UObject/ObjectMacros.h"

class UScriptStruct;

// A small value type that wraps a name. Building one checks nothing and cannot tell a good name
// from a bad one; the table in Keys.cpp is asked only when a query runs.
struct FKey
{
    GENERATED_BODY(FKey)

    FKey() = default;
    // The one-argument constructors are not explicit, so a name or a string literal can be passed
    // where a key is expected. A typing mistake in a literal compiles and only shows up as an
    // invalid key.
    FKey(FName InName) : KeyName(InName) {}
    FKey(const TCHAR* InName) : KeyName(InName) {}
    FKey(const ANSICHAR* InName) : KeyName(InName) {}

    // Only names in the key table are valid.
    bool IsValid() const;
    FName GetFName() const { return KeyName; }
    // Returns the stored name even when the table does not know it, so the result is no proof of a
    // valid key. Text for players comes from GetDisplayName.
    FString ToString() const { return KeyName.ToString(); }

    // Each kind query looks the key up in the table, and answers false for an empty or unknown
    // key.
    bool IsModifierKey() const;
    bool IsGamepadKey() const;
    bool IsTouch() const;
    bool IsGesture() const;
    bool IsMouseButton() const;
    // Digital keys reporting an analog value too (triggers).
    bool IsButtonAxis() const;
    bool IsAxis1D() const;
    bool IsAxis2D() const;
    bool IsAxis3D() const;
    // False for the trigger buttons, although they report an analog value as well: IsButtonAxis is
    // the query for those.
    bool IsAnalog() const { return IsAxis1D() || IsAxis2D() || IsAxis3D(); }
    // The validity check matters, because an unknown key has no axis flag and would otherwise pass
    // as digital. An invalid key is neither analog nor digital.
    bool IsDigital() const { return IsValid() && !IsAnalog(); }
    // For a 2-D axis key, its 1-D components (Gamepad_Left2D -> Gamepad_LeftX / Gamepad_LeftY).
    FKey ZE_GetAxisComponentX() const;
    // Empty for a key that is not 2-D, so check the result with IsValid before using it.
    FKey ZE_GetAxisComponentY() const;

    // From one fixed English table; the short form drops prefixes ("Face Button Bottom").
    FText GetDisplayName(bool bLongDisplayName = true) const;

    // Compares names only, without the table. Two empty keys are equal, and two different unknown
    // names are not.
    bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
    bool operator!=(const FKey& Other) const { return !(KeyName == Other.KeyName); }
    // Sorts by the text of the name, which is not table order: BackSpace comes after MouseX in the
    // table but before it when sorted.
    bool operator<(const FKey& Other) const { return KeyName.LexicalLess(Other.KeyName); }
    // Hashes the same field that operator== compares, as hashed containers need: equal keys must
    // have equal hashes. Change both together.
    friend uint32 GetTypeHash(const FKey& Key) { return GetTypeHash(Key.KeyName); }

    // The whole state of a key, and the field registered for reflection.
    FName KeyName;
};

// A key together with the modifiers that belong to it. The flags do not tell left from right,
// unlike the modifier keys themselves.
struct FInputChord
{
    GENERATED_BODY(FInputChord)

    FInputChord() = default;
    // Not explicit, so a lone FKey turns into a chord without modifiers. A string literal does
    // not, because that would take two user-defined conversions in a row.
    FInputChord(const FKey& InKey, bool bInShift = false, bool bInCtrl = false, bool bInAlt = false, bool bInCmd = false)
        : Key(InKey), bShift(bInShift), bCtrl(bInCtrl), bAlt(bInAlt), bCmd(bInCmd)
    {
    }

    // Looks at the key alone: modifiers without a key do not make a valid chord.
    bool IsValidChord() const { return Key.IsValid(); }
    bool HasAnyModifierKeys() const { return bShift || bCtrl || bAlt || bCmd; }
    // Matches the flags exactly, not as a minimum: Ctrl+S and Ctrl+Shift+S are different chords. A
    // new flag must be added here too.
    bool operator==(const FInputChord& Other) const
    {
        return Key == Other.Key && bShift == Other.bShift && bCtrl == Other.bCtrl && bAlt == Other.bAlt && bCmd == Other.bCmd;
    }
    bool operator!=(const FInputChord& Other) const { return !(*this == Other); }

    FKey Key;
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
    bool bCmd = false;
};

// The values run from 0 without gaps, so IE_MAX is the number of events, 5. A new event goes
// before IE_MAX and also into the ZE_ENUM list in Keys.cpp, which leaves IE_MAX out. The enum is
// unscoped, so the values convert to int without a cast.
enum EInputEvent : int32
{
    IE_Pressed = 0,
    IE_Released = 1,
    IE_Repeat = 2,
    IE_DoubleClick = 3,
    IE_Axis = 4,
    IE_MAX = 5,
};

// Named constants for the keys in the table, so that code gets a compile error for a misspelt key
// where a string would fail only at run time. The members are static and the struct has no state
// of its own.
struct EKeys
{
    static const FKey AnyKey;
    // The empty key, equal to a default FKey. GetAllKeys does not list it.
    static const FKey Invalid;

    // Mouse
    static const FKey MouseX;
    static const FKey MouseY;
    static const FKey Mouse2D;
    // A wheel step as a digital key; MouseWheelAxis is the analog form.
    static const FKey MouseScrollUp;
    static const FKey MouseScrollDown;
    static const FKey MouseWheelAxis;
    static const FKey LeftMouseButton;
    static const FKey RightMouseButton;
    static const FKey MiddleMouseButton;
    static const FKey ThumbMouseButton;
    static const FKey ThumbMouseButton2;

    // Keyboard
    static const FKey BackSpace;
    static const FKey Tab;
    static const FKey Enter;
    static const FKey Pause;
    static const FKey CapsLock;
    static const FKey Escape;
    static const FKey SpaceBar;
    static const FKey PageUp;
    static const FKey PageDown;
    static const FKey End;
    static const FKey Home;
    static const FKey Left;
    static const FKey Up;
    static const FKey Right;
    static const FKey Down;
    static const FKey Insert;
    static const FKey Delete;

    // The digits above the letters; the keypad has its own set further down.
    static const FKey Zero;
    static const FKey One;
    static const FKey Two;
    static const FKey Three;
    static const FKey Four;
    static const FKey Five;
    static const FKey Six;
    static const FKey Seven;
    static const FKey Eight;
    static const FKey Nine;

    static const FKey A;
    static const FKey B;
    static const FKey C;
    static const FKey D;
    static const FKey E;
    static const FKey F;
    static const FKey G;
    static const FKey H;
    static const FKey I;
    static const FKey J;
    static const FKey K;
    static const FKey L;
    static const FKey M;
    static const FKey N;
    static const FKey O;
    static const FKey P;
    static const FKey Q;
    static const FKey R;
    static const FKey S;
    static const FKey T;
    static const FKey U;
    static const FKey V;
    static const FKey W;
    static const FKey X;
    static const FKey Y;
    static const FKey Z;

    static const FKey NumPadZero;
    static const FKey NumPadOne;
    static const FKey NumPadTwo;
    static const FKey NumPadThree;
    static const FKey NumPadFour;
    static const FKey NumPadFive;
    static const FKey NumPadSix;
    static const FKey NumPadSeven;
    static const FKey NumPadEight;
    static const FKey NumPadNine;
    // The operators and decimal point of the keypad. Slash, Hyphen and Period below are different
    // keys.
    static const FKey Multiply;
    static const FKey Add;
    static const FKey Subtract;
    static const FKey Decimal;
    static const FKey Divide;

    static const FKey F1;
    static const FKey F2;
    static const FKey F3;
    static const FKey F4;
    static const FKey F5;
    static const FKey F6;
    static const FKey F7;
    static const FKey F8;
    static const FKey F9;
    static const FKey F10;
    static const FKey F11;
    static const FKey F12;

    static const FKey NumLock;
    static const FKey ScrollLock;

    // There is no key for "either Shift": code that accepts both sides must test both constants.
    static const FKey LeftShift;
    static const FKey RightShift;
    static const FKey LeftControl;
    static const FKey RightControl;
    static const FKey LeftAlt;
    static const FKey RightAlt;
    static const FKey LeftCommand;
    static const FKey RightCommand;

    static const FKey Semicolon;
    static const FKey Equals;
    static const FKey Comma;
    static const FKey Underscore;
    static const FKey Hyphen;
    static const FKey Period;
    static const FKey Slash;
    static const FKey Tilde;
    static const FKey LeftBracket;
    static const FKey Backslash;
    static const FKey RightBracket;
    static const FKey Apostrophe;

    // Gamepad
    static const FKey Gamepad_Left2D;
    static const FKey Gamepad_LeftX;
    static const FKey Gamepad_LeftY;
    static const FKey Gamepad_Right2D;
    static const FKey Gamepad_RightX;
    static const FKey Gamepad_RightY;
    // Analog trigger values, unlike Gamepad_LeftTrigger and Gamepad_RightTrigger, which count as
    // digital.
    static const FKey Gamepad_LeftTriggerAxis;
    static const FKey Gamepad_RightTriggerAxis;

    // The press of the stick itself, as opposed to moving it.
    static const FKey Gamepad_LeftThumbstick;
    static const FKey Gamepad_RightThumbstick;
    static const FKey Gamepad_Special_Left;
    static const FKey Gamepad_Special_Right;
    static const FKey Gamepad_FaceButton_Bottom;
    static const FKey Gamepad_FaceButton_Right;
    static const FKey Gamepad_FaceButton_Left;
    static const FKey Gamepad_FaceButton_Top;
    static const FKey Gamepad_LeftShoulder;
    static const FKey Gamepad_RightShoulder;
    static const FKey Gamepad_LeftTrigger;
    static const FKey Gamepad_RightTrigger;
    static const FKey Gamepad_DPad_Up;
    static const FKey Gamepad_DPad_Down;
    static const FKey Gamepad_DPad_Right;
    static const FKey Gamepad_DPad_Left;

    // Thumbstick directions: buttons the platform reports when a stick passes half deflection.
    static const FKey Gamepad_LeftStick_Up;
    static const FKey Gamepad_LeftStick_Down;
    static const FKey Gamepad_LeftStick_Right;
    static const FKey Gamepad_LeftStick_Left;
    static const FKey Gamepad_RightStick_Up;
    static const FKey Gamepad_RightStick_Down;
    static const FKey Gamepad_RightStick_Right;
    static const FKey Gamepad_RightStick_Left;

    // One of each kind the binding filters ask about.
    static const FKey Touch1;
    static const FKey Gesture_Pinch;
    // The one 3-D axis. It has no device flag, so IsGamepadKey and IsTouch are false for it.
    static const FKey Tilt;

    // Every valid key, in table order.
    static void GetAllKeys(TArray<FKey>& OutKeys);
};
