/*
 * Holds the one table of known keys and answers questions about a key by looking its name up
 * there. A key is only a name; FindRow maps it to a row, and validity, kind, display text and text
 * import all rest on that row. The lookup map and the key list are built together from the rows
 * and do not change afterwards. The EKeys constants repeat the same names for use in code, so a
 * new key needs a row, a constant and a declaration in the header. The last part registers the
 * types for reflection.
 */
#include "Input/Keys.h"

#include "Core/Map.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Kinds of key, one bit each, so that a row can combine a device with a shape. No bit at all is
// normal and marks a plain digital key, such as a letter.
enum class EKeyFlags : uint32
{
    None = 0,
    // Set on sticks and trigger axes as well as on buttons, so it does not tell analog keys from
    // digital ones.
    Gamepad = 1 << 0,
    Mouse = 1 << 1,
    // Set together with Mouse on the five real buttons. The wheel directions carry Mouse alone, so
    // they are digital keys but not mouse buttons.
    MouseButton = 1 << 2,
    Modifier = 1 << 3,
    Touch = 1 << 4,
    Gesture = 1 << 5,
    // Kept apart from the axis bits on purpose of the queries: a row with this bit alone stays
    // digital, while the matching trigger axis is a separate key with Axis1D.
    ButtonAxis = 1 << 6,
    // A row has at most one of the three axis bits, and any one of them makes the key analog.
    Axis1D = 1 << 7,
    Axis2D = 1 << 8,
    Axis3D = 1 << 9,
};
// An enum class has no built-in bit operators, so the table needs this one. Being constexpr, it
// lets the rows be constants that are ready before any dynamic initialiser runs. Mouse | Axis1D,
// for example, is 2 | 128 = 130.
constexpr EKeyFlags operator|(EKeyFlags A, EKeyFlags B)
{
    return EKeyFlags(uint32(A) | uint32(B));
}

// One known key. The strings are literals, so the pointers stay valid for the whole run.
struct FKeyRow
{
    // The key's identity, as written in content and in the EKeys constants. Changing it makes
    // content that uses the old name fail to import.
    const TCHAR* Name;
    EKeyFlags Flags;
    // Must not be null: GetDisplayName falls back to it whenever there is no short form.
    const TCHAR* LongName;
    // Null when the short form is the long one.
    const TCHAR* ShortName;
};

// Row order is the order GetAllKeys reports. Names must be unique, match the EKeys strings, and
// hold no comma, closing bracket or white space, because ImportKey ends a name at those
// characters. Display names need not be unique: both Shift keys have the short form "Shift", so a
// key cannot be found again from its short name.
const FKeyRow KeyRows[] = {
    {u"AnyKey", EKeyFlags::None, u"Any Key", nullptr},
    {u"MouseX", EKeyFlags::Mouse | EKeyFlags::Axis1D, u"Mouse X", nullptr},
    {u"MouseY", EKeyFlags::Mouse | EKeyFlags::Axis1D, u"Mouse Y", nullptr},
    {u"Mouse2D", EKeyFlags::Mouse | EKeyFlags::Axis2D, u"Mouse XY 2D-Axis", nullptr},
    {u"MouseScrollUp", EKeyFlags::Mouse, u"Mouse Wheel Up", nullptr},
    {u"MouseScrollDown", EKeyFlags::Mouse, u"Mouse Wheel Down", nullptr},
    {u"MouseWheelAxis", EKeyFlags::Mouse | EKeyFlags::Axis1D, u"Mouse Wheel Axis", nullptr},
    {u"LeftMouseButton", EKeyFlags::Mouse | EKeyFlags::MouseButton, u"Left Mouse Button", u"LMB"},
    {u"RightMouseButton", EKeyFlags::Mouse | EKeyFlags::MouseButton, u"Right Mouse Button", u"RMB"},
    {u"MiddleMouseButton", EKeyFlags::Mouse | EKeyFlags::MouseButton, u"Middle Mouse Button", u"MMB"},
    {u"ThumbMouseButton", EKeyFlags::Mouse | EKeyFlags::MouseButton, u"Thumb Mouse Button", nullptr},
    {u"ThumbMouseButton2", EKeyFlags::Mouse | EKeyFlags::MouseButton, u"Thumb Mouse Button 2", nullptr},
    {u"BackSpace", EKeyFlags::None, u"Backspace", nullptr},
    {u"Tab", EKeyFlags::None, u"Tab", nullptr},
    {u"Enter", EKeyFlags::None, u"Enter", nullptr},
    {u"Pause", EKeyFlags::None, u"Pause", nullptr},
    {u"CapsLock", EKeyFlags::None, u"Caps Lock", u"Caps"},
    {u"Escape", EKeyFlags::None, u"Escape", u"Esc"},
    {u"SpaceBar", EKeyFlags::None, u"Space Bar", u"Space"},
    {u"PageUp", EKeyFlags::None, u"Page Up", u"PgUp"},
    {u"PageDown", EKeyFlags::None, u"Page Down", u"PgDn"},
    {u"End", EKeyFlags::None, u"End", nullptr},
    {u"Home", EKeyFlags::None, u"Home", nullptr},
    {u"Left", EKeyFlags::None, u"Left", nullptr},
    {u"Up", EKeyFlags::None, u"Up", nullptr},
    {u"Right", EKeyFlags::None, u"Right", nullptr},
    {u"Down", EKeyFlags::None, u"Down", nullptr},
    {u"Insert", EKeyFlags::None, u"Insert", u"Ins"},
    {u"Delete", EKeyFlags::None, u"Delete", u"Del"},
    {u"Zero", EKeyFlags::None, u"0", nullptr},
    {u"One", EKeyFlags::None, u"1", nullptr},
    {u"Two", EKeyFlags::None, u"2", nullptr},
    {u"Three", EKeyFlags::None, u"3", nullptr},
    {u"Four", EKeyFlags::None, u"4", nullptr},
    {u"Five", EKeyFlags::None, u"5", nullptr},
    {u"Six", EKeyFlags::None, u"6", nullptr},
    {u"Seven", EKeyFlags::None, u"7", nullptr},
    {u"Eight", EKeyFlags::None, u"8", nullptr},
    {u"Nine", EKeyFlags::None, u"9", nullptr},
    {u"A", EKeyFlags::None, u"A", nullptr},
    {u"B", EKeyFlags::None, u"B", nullptr},
    {u"C", EKeyFlags::None, u"C", nullptr},
    {u"D", EKeyFlags::None, u"D", nullptr},
    {u"E", EKeyFlags::None, u"E", nullptr},
    {u"F", EKeyFlags::None, u"F", nullptr},
    {u"G", EKeyFlags::None, u"G", nullptr},
    {u"H", EKeyFlags::None, u"H", nullptr},
    {u"I", EKeyFlags::None, u"I", nullptr},
    {u"J", EKeyFlags::None, u"J", nullptr},
    {u"K", EKeyFlags::None, u"K", nullptr},
    {u"L", EKeyFlags::None, u"L", nullptr},
    {u"M", EKeyFlags::None, u"M", nullptr},
    {u"N", EKeyFlags::None, u"N", nullptr},
    {u"O", EKeyFlags::None, u"O", nullptr},
    {u"P", EKeyFlags::None, u"P", nullptr},
    {u"Q", EKeyFlags::None, u"Q", nullptr},
    {u"R", EKeyFlags::None, u"R", nullptr},
    {u"S", EKeyFlags::None, u"S", nullptr},
    {u"T", EKeyFlags::None, u"T", nullptr},
    {u"U", EKeyFlags::None, u"U", nullptr},
    {u"V", EKeyFlags::None, u"V", nullptr},
    {u"W", EKeyFlags::None, u"W", nullptr},
    {u"X", EKeyFlags::None, u"X", nullptr},
    {u"Y", EKeyFlags::None, u"Y", nullptr},
    {u"Z", EKeyFlags::None, u"Z", nullptr},
    {u"NumPadZero", EKeyFlags::None, u"Num 0", nullptr},
    {u"NumPadOne", EKeyFlags::None, u"Num 1", nullptr},
    {u"NumPadTwo", EKeyFlags::None, u"Num 2", nullptr},
    {u"NumPadThree", EKeyFlags::None, u"Num 3", nullptr},
    {u"NumPadFour", EKeyFlags::None, u"Num 4", nullptr},
    {u"NumPadFive", EKeyFlags::None, u"Num 5", nullptr},
    {u"NumPadSix", EKeyFlags::None, u"Num 6", nullptr},
    {u"NumPadSeven", EKeyFlags::None, u"Num 7", nullptr},
    {u"NumPadEight", EKeyFlags::None, u"Num 8", nullptr},
    {u"NumPadNine", EKeyFlags::None, u"Num 9", nullptr},
    {u"Multiply", EKeyFlags::None, u"Num *", nullptr},
    {u"Add", EKeyFlags::None, u"Num +", nullptr},
    {u"Subtract", EKeyFlags::None, u"Num -", nullptr},
    {u"Decimal", EKeyFlags::None, u"Num .", nullptr},
    {u"Divide", EKeyFlags::None, u"Num /", nullptr},
    {u"F1", EKeyFlags::None, u"F1", nullptr},
    {u"F2", EKeyFlags::None, u"F2", nullptr},
    {u"F3", EKeyFlags::None, u"F3", nullptr},
    {u"F4", EKeyFlags::None, u"F4", nullptr},
    {u"F5", EKeyFlags::None, u"F5", nullptr},
    {u"F6", EKeyFlags::None, u"F6", nullptr},
    {u"F7", EKeyFlags::None, u"F7", nullptr},
    {u"F8", EKeyFlags::None, u"F8", nullptr},
    {u"F9", EKeyFlags::None, u"F9", nullptr},
    {u"F10", EKeyFlags::None, u"F10", nullptr},
    {u"F11", EKeyFlags::None, u"F11", nullptr},
    {u"F12", EKeyFlags::None, u"F12", nullptr},
    {u"NumLock", EKeyFlags::None, u"Num Lock", nullptr},
    {u"ScrollLock", EKeyFlags::None, u"Scroll Lock", nullptr},
    {u"LeftShift", EKeyFlags::Modifier, u"Left Shift", u"Shift"},
    {u"RightShift", EKeyFlags::Modifier, u"Right Shift", u"Shift"},
    {u"LeftControl", EKeyFlags::Modifier, u"Left Ctrl", u"Ctrl"},
    {u"RightControl", EKeyFlags::Modifier, u"Right Ctrl", u"Ctrl"},
    {u"LeftAlt", EKeyFlags::Modifier, u"Left Alt", u"Alt"},
    {u"RightAlt", EKeyFlags::Modifier, u"Right Alt", u"Alt"},
    {u"LeftCommand", EKeyFlags::Modifier, u"Left Cmd", u"Cmd"},
    {u"RightCommand", EKeyFlags::Modifier, u"Right Cmd", u"Cmd"},
    {u"Semicolon", EKeyFlags::None, u";", nullptr},
    {u"Equals", EKeyFlags::None, u"=", nullptr},
    {u"Comma", EKeyFlags::None, u",", nullptr},
    {u"Underscore", EKeyFlags::None, u"_", nullptr},
    {u"Hyphen", EKeyFlags::None, u"-", nullptr},
    {u"Period", EKeyFlags::None, u".", nullptr},
    {u"Slash", EKeyFlags::None, u"/", nullptr},
    {u"Tilde", EKeyFlags::None, u"`", nullptr},
    {u"LeftBracket", EKeyFlags::None, u"[", nullptr},
    {u"Backslash", EKeyFlags::None, u"\\", nullptr},
    {u"RightBracket", EKeyFlags::None, u"]", nullptr},
    {u"Apostrophe", EKeyFlags::None, u"'", nullptr},
    {u"Gamepad_Left2D", EKeyFlags::Gamepad | EKeyFlags::Axis2D, u"Gamepad Left Thumbstick 2D-Axis", u"Left Stick 2D"},
    {u"Gamepad_LeftX", EKeyFlags::Gamepad | EKeyFlags::Axis1D, u"Gamepad Left Thumbstick X-Axis", u"Left Stick X"},
    {u"Gamepad_LeftY", EKeyFlags::Gamepad | EKeyFlags::Axis1D, u"Gamepad Left Thumbstick Y-Axis", u"Left Stick Y"},
    {u"Gamepad_Right2D", EKeyFlags::Gamepad | EKeyFlags::Axis2D, u"Gamepad Right Thumbstick 2D-Axis", u"Right Stick 2D"},
    {u"Gamepad_RightX", EKeyFlags::Gamepad | EKeyFlags::Axis1D, u"Gamepad Right Thumbstick X-Axis", u"Right Stick X"},
    {u"Gamepad_RightY", EKeyFlags::Gamepad | EKeyFlags::Axis1D, u"Gamepad Right Thumbstick Y-Axis", u"Right Stick Y"},
    {u"Gamepad_LeftTriggerAxis", EKeyFlags::Gamepad | EKeyFlags::Axis1D, u"Gamepad Left Trigger Axis", u"Left Trigger Axis"},
    {u"Gamepad_RightTriggerAxis", EKeyFlags::Gamepad | EKeyFlags::Axis1D, u"Gamepad Right Trigger Axis", u"Right Trigger Axis"},
    {u"Gamepad_LeftThumbstick", EKeyFlags::Gamepad, u"Gamepad Left Thumbstick Button", u"Left Thumb"},
    {u"Gamepad_RightThumbstick", EKeyFlags::Gamepad, u"Gamepad Right Thumbstick Button", u"Right Thumb"},
    {u"Gamepad_Special_Left", EKeyFlags::Gamepad, u"Gamepad Special Left", u"Special Left"},
    {u"Gamepad_Special_Right", EKeyFlags::Gamepad, u"Gamepad Special Right", u"Special Right"},
    {u"Gamepad_FaceButton_Bottom", EKeyFlags::Gamepad, u"Gamepad Face Button Bottom", u"Face Button Bottom"},
    {u"Gamepad_FaceButton_Right", EKeyFlags::Gamepad, u"Gamepad Face Button Right", u"Face Button Right"},
    {u"Gamepad_FaceButton_Left", EKeyFlags::Gamepad, u"Gamepad Face Button Left", u"Face Button Left"},
    {u"Gamepad_FaceButton_Top", EKeyFlags::Gamepad, u"Gamepad Face Button Top", u"Face Button Top"},
    {u"Gamepad_LeftShoulder", EKeyFlags::Gamepad, u"Gamepad Left Shoulder", u"Left Shoulder"},
    {u"Gamepad_RightShoulder", EKeyFlags::Gamepad, u"Gamepad Right Shoulder", u"Right Shoulder"},
    {u"Gamepad_LeftTrigger", EKeyFlags::Gamepad | EKeyFlags::ButtonAxis, u"Gamepad Left Trigger", u"Left Trigger"},
    {u"Gamepad_RightTrigger", EKeyFlags::Gamepad | EKeyFlags::ButtonAxis, u"Gamepad Right Trigger", u"Right Trigger"},
    {u"Gamepad_DPad_Up", EKeyFlags::Gamepad, u"Gamepad D-pad Up", u"D-pad Up"},
    {u"Gamepad_DPad_Down", EKeyFlags::Gamepad, u"Gamepad D-pad Down", u"D-pad Down"},
    {u"Gamepad_DPad_Right", EKeyFlags::Gamepad, u"Gamepad D-pad Right", u"D-pad Right"},
    {u"Gamepad_DPad_Left", EKeyFlags::Gamepad, u"Gamepad D-pad Left", u"D-pad Left"},
    {u"Gamepad_LeftStick_Up", EKeyFlags::Gamepad, u"Gamepad Left Thumbstick Up", u"Left Stick Up"},
    {u"Gamepad_LeftStick_Down", EKeyFlags::Gamepad, u"Gamepad Left Thumbstick Down", u"Left Stick Down"},
    {u"Gamepad_LeftStick_Right", EKeyFlags::Gamepad, u"Gamepad Left Thumbstick Right", u"Left Stick Right"},
    {u"Gamepad_LeftStick_Left", EKeyFlags::Gamepad, u"Gamepad Left Thumbstick Left", u"Left Stick Left"},
    {u"Gamepad_RightStick_Up", EKeyFlags::Gamepad, u"Gamepad Right Thumbstick Up", u"Right Stick Up"},
    {u"Gamepad_RightStick_Down", EKeyFlags::Gamepad, u"Gamepad Right Thumbstick Down", u"Right Stick Down"},
    {u"Gamepad_RightStick_Right", EKeyFlags::Gamepad, u"Gamepad Right Thumbstick Right", u"Right Stick Right"},
    {u"Gamepad_RightStick_Left", EKeyFlags::Gamepad, u"Gamepad Right Thumbstick Left", u"Right Stick Left"},
    {u"Touch1", EKeyFlags::Touch, u"Touch 1", nullptr},
    {u"Gesture_Pinch", EKeyFlags::Gesture, u"Pinch", nullptr},
    {u"Tilt", EKeyFlags::Axis3D, u"Tilt", nullptr},
};

// Two views of KeyRows filled in one pass: a map for lookup by name and a list that keeps the row
// order.
struct FKeyTable
{
    // Points into KeyRows and owns nothing. That array lives as long as the program, so the
    // pointers cannot dangle.
    TMap<FName, const FKeyRow*> ByName;
    // Kept as a list of its own so that GetAllKeys can hand out table order without depending on
    // the order of the map.
    TArray<FKey> Keys;

    FKeyTable()
    {
        // The loop variable must be a reference. With a copy, the address stored below would point
        // at a local that is gone after the iteration.
        for (const FKeyRow& Row : KeyRows)
        {
            const FName Name(Row.Name);
            ByName.Add(Name, &Row);
            // Adds one entry per row without looking for repeats, so a name used by two rows would
            // be listed twice.
            Keys.Add(FKey(Name));
        }
    }
};

// Built on first use: other files' static initialisers may ask about keys.
const FKeyTable& Table()
{
    // A local static is built by the first call that reaches it, and the language makes that
    // happen once even when several threads arrive together. Later calls return the same object.
    static const FKeyTable Instance;
    return Instance;
}

// The single lookup behind every query. Null means the name is empty or not in the table, and
// callers treat both as an invalid key.
const FKeyRow* FindRow(FName Name)
{
    // An empty name is answered without touching the table, so asking about a default key does not
    // cause it to be built.
    if (Name.IsNone())
    {
        return nullptr;
    }
    // The map's values are pointers themselves, so Find gives a pointer to a pointer: null when
    // the name is missing, otherwise the place where the row's address is kept.
    const FKeyRow* const* Row = Table().ByName.Find(Name);
    return Row ? *Row : nullptr;
}

// Shared by the kind queries below. A key without a row has no kind, so it answers false to each
// of them.
bool HasFlag(FName Name, EKeyFlags Flag)
{
    const FKeyRow* Row = FindRow(Name);
    // True when any bit of Flag is set in the row. Gamepad_LeftX has 1 | 128 = 129: tested with
    // Axis1D (128) it leaves 128, so true; tested with Axis2D (256) it leaves 0, so false.
    return Row && (uint32(Row->Flags) & uint32(Flag)) != 0;
}

// Writes a key as the bare word that ImportKey reads back. It always reports success, also for a
// key with no row.
bool ExportKey(const FKey& Key, FString& Out)
{
    // A name missing from the table is written as None too, so the unknown name is not kept:
    // importing that text gives an empty key.
    Out = Key.IsValid() ? Key.ToString() : FString(TEXT("None"));
    return true;
}

// Unknown names fail, so a misspelt key in content is reported rather than silently unbound.
const TCHAR* ImportKey(const TCHAR* Buffer, FKey& Key)
{
    // Buffer may go on with other fields after the key, so the name is measured first and then cut
    // out.
    const TCHAR* End = Buffer;
    // Stops at the end of the text, a comma, a closing bracket or white space. For
    // "SpaceBar,bShift=True)" it stops at the comma, after 8 characters.
    while (*End && *End != u',' && *End != u')' && *End != u' ' && *End != u'\t' && *End != u'\n' && *End != u'\r')
    {
        ++End;
    }
    // Copied out because the name has no terminator of its own inside Buffer.
    const FString Token(std::u16string(Buffer, size_t(End - Buffer)));
    // No text and the word None both mean "no key", which is a successful import and not an error.
    // This is the counterpart of what ExportKey writes for an invalid key.
    if (Token.IsEmpty() || Token == TEXT("None"))
    {
        Key = FKey();
        // Points at the character that ended the name, not past it, so the caller still sees the
        // comma or bracket.
        return End;
    }
    // FNAME_Find looks a name up without registering it, so misspelt text does not grow the name
    // table. A name nobody has registered comes back empty, and FindRow turns that into null.
    const FKeyRow* Row = FindRow(FName(*Token, FNAME_Find));
    if (!Row)
    {
        // Null is the failure signal. Key has not been written at this point, so it keeps its
        // earlier value.
        return nullptr;
    }
    // Takes the name from the row and not from the token, so the table decides the spelling.
    Key = FKey(Row->Name);
    return End;
}
} // namespace

// Being non-empty is not enough: a key made from a misspelt name holds text but has no row, and is
// invalid.
bool FKey::IsValid() const
{
    return FindRow(KeyName) != nullptr;
}

// True for the left and right Shift, Control, Alt and Command keys. This is about the key itself;
// whether a modifier is part of a combination is held in FInputChord's flags.
bool FKey::IsModifierKey() const
{
    return HasFlag(KeyName, EKeyFlags::Modifier);
}
// Includes the stick directions and the 1-D and 2-D stick axes, so check IsAnalog as well when
// only buttons are wanted.
bool FKey::IsGamepadKey() const
{
    return HasFlag(KeyName, EKeyFlags::Gamepad);
}
bool FKey::IsTouch() const
{
    return HasFlag(KeyName, EKeyFlags::Touch);
}
bool FKey::IsGesture() const
{
    return HasFlag(KeyName, EKeyFlags::Gesture);
}
// False for the wheel directions, the wheel axis and mouse movement, although these also come from
// the mouse.
bool FKey::IsMouseButton() const
{
    return HasFlag(KeyName, EKeyFlags::MouseButton);
}
// True for Gamepad_LeftTrigger and Gamepad_RightTrigger, and false for the keys that end in
// TriggerAxis, which are plain 1-D axes.
bool FKey::IsButtonAxis() const
{
    return HasFlag(KeyName, EKeyFlags::ButtonAxis);
}
// The three axis queries exclude each other, because no row sets two axis bits. Mouse2D, for
// instance, is 2-D only; its parts MouseX and MouseY are the 1-D keys.
bool FKey::IsAxis1D() const
{
    return HasFlag(KeyName, EKeyFlags::Axis1D);
}
bool FKey::IsAxis2D() const
{
    return HasFlag(KeyName, EKeyFlags::Axis2D);
}
// Of the rows in the table, only Tilt has this bit.
bool FKey::IsAxis3D() const
{
    return HasFlag(KeyName, EKeyFlags::Axis3D);
}

// The pairing is written out by hand and not read from the table, so a new 2-D key needs a case
// here and another in ZE_GetAxisComponentY.
FKey FKey::ZE_GetAxisComponentX() const
{
    if (*this == EKeys::Gamepad_Left2D)
        return EKeys::Gamepad_LeftX;
    if (*this == EKeys::Gamepad_Right2D)
        return EKeys::Gamepad_RightX;
    if (*this == EKeys::Mouse2D)
        return EKeys::MouseX;
    // Anything that is not one of the three 2-D keys ends here, including 1-D axes and Tilt. The
    // caller gets an empty key, for which IsValid is false.
    return FKey();
}

// Must cover the same 2-D keys as the X version, or a key would split into one valid part and one
// empty part.
FKey FKey::ZE_GetAxisComponentY() const
{
    if (*this == EKeys::Gamepad_Left2D)
        return EKeys::Gamepad_LeftY;
    if (*this == EKeys::Gamepad_Right2D)
        return EKeys::Gamepad_RightY;
    if (*this == EKeys::Mouse2D)
        return EKeys::MouseY;
    return FKey();
}

// Picks the text from the key's row. Escape gives "Escape" in the long form and "Esc" in the short
// one; Tab gives "Tab" for both.
FText FKey::GetDisplayName(bool bLongDisplayName) const
{
    const FKeyRow* Row = FindRow(KeyName);
    if (!Row)
    {
        // A key without a row still shows its raw name, which helps to spot a wrong one on screen.
        // An empty key gives empty text.
        return FText::FromString(KeyName.IsNone() ? FString() : KeyName.ToString());
    }
    // The short form is used only when it is asked for and the row has one; all other cases use
    // the long name.
    return FText::FromString(FString(!bLongDisplayName && Row->ShortName ? Row->ShortName : Row->LongName));
}

void EKeys::GetAllKeys(TArray<FKey>& OutKeys)
{
    // Assignment replaces whatever OutKeys held. The caller gets a copy and may sort or filter it
    // without changing the table.
    OutKeys = Table().Keys;
}

// Default-built, so its name is empty and no row matches it. It is therefore absent from
// GetAllKeys.
const FKey EKeys::Invalid;
// From here on each constant stores only a name, and its properties are looked up when asked for.
// A string that matches no row still compiles, but gives a key whose IsValid is false.
const FKey EKeys::AnyKey(TEXT("AnyKey"));
const FKey EKeys::MouseX(TEXT("MouseX"));
const FKey EKeys::MouseY(TEXT("MouseY"));
const FKey EKeys::Mouse2D(TEXT("Mouse2D"));
// The wheel has two digital keys, one per direction, and a separate 1-D axis, MouseWheelAxis.
// Bindings to one are not bindings to the other, since the names differ.
const FKey EKeys::MouseScrollUp(TEXT("MouseScrollUp"));
const FKey EKeys::MouseScrollDown(TEXT("MouseScrollDown"));
const FKey EKeys::MouseWheelAxis(TEXT("MouseWheelAxis"));
const FKey EKeys::LeftMouseButton(TEXT("LeftMouseButton"));
const FKey EKeys::RightMouseButton(TEXT("RightMouseButton"));
const FKey EKeys::MiddleMouseButton(TEXT("MiddleMouseButton"));
const FKey EKeys::ThumbMouseButton(TEXT("ThumbMouseButton"));
const FKey EKeys::ThumbMouseButton2(TEXT("ThumbMouseButton2"));
// The keyboard rows carry no flags apart from the modifiers, so these keys are valid and digital
// and answer false to every device query.
const FKey EKeys::BackSpace(TEXT("BackSpace"));
const FKey EKeys::Tab(TEXT("Tab"));
const FKey EKeys::Enter(TEXT("Enter"));
const FKey EKeys::Pause(TEXT("Pause"));
const FKey EKeys::CapsLock(TEXT("CapsLock"));
const FKey EKeys::Escape(TEXT("Escape"));
const FKey EKeys::SpaceBar(TEXT("SpaceBar"));
const FKey EKeys::PageUp(TEXT("PageUp"));
const FKey EKeys::PageDown(TEXT("PageDown"));
const FKey EKeys::End(TEXT("End"));
const FKey EKeys::Home(TEXT("Home"));
const FKey EKeys::Left(TEXT("Left"));
const FKey EKeys::Up(TEXT("Up"));
const FKey EKeys::Right(TEXT("Right"));
const FKey EKeys::Down(TEXT("Down"));
const FKey EKeys::Insert(TEXT("Insert"));
const FKey EKeys::Delete(TEXT("Delete"));
// Digit keys are named by word and displayed by figure: content says Zero, the screen says 0.
const FKey EKeys::Zero(TEXT("Zero"));
const FKey EKeys::One(TEXT("One"));
const FKey EKeys::Two(TEXT("Two"));
const FKey EKeys::Three(TEXT("Three"));
const FKey EKeys::Four(TEXT("Four"));
const FKey EKeys::Five(TEXT("Five"));
const FKey EKeys::Six(TEXT("Six"));
const FKey EKeys::Seven(TEXT("Seven"));
const FKey EKeys::Eight(TEXT("Eight"));
const FKey EKeys::Nine(TEXT("Nine"));
const FKey EKeys::A(TEXT("A"));
const FKey EKeys::B(TEXT("B"));
const FKey EKeys::C(TEXT("C"));
const FKey EKeys::D(TEXT("D"));
const FKey EKeys::E(TEXT("E"));
const FKey EKeys::F(TEXT("F"));
const FKey EKeys::G(TEXT("G"));
const FKey EKeys::H(TEXT("H"));
const FKey EKeys::I(TEXT("I"));
const FKey EKeys::J(TEXT("J"));
const FKey EKeys::K(TEXT("K"));
const FKey EKeys::L(TEXT("L"));
const FKey EKeys::M(TEXT("M"));
const FKey EKeys::N(TEXT("N"));
const FKey EKeys::O(TEXT("O"));
const FKey EKeys::P(TEXT("P"));
const FKey EKeys::Q(TEXT("Q"));
const FKey EKeys::R(TEXT("R"));
const FKey EKeys::S(TEXT("S"));
const FKey EKeys::T(TEXT("T"));
const FKey EKeys::U(TEXT("U"));
const FKey EKeys::V(TEXT("V"));
const FKey EKeys::W(TEXT("W"));
const FKey EKeys::X(TEXT("X"));
const FKey EKeys::Y(TEXT("Y"));
const FKey EKeys::Z(TEXT("Z"));
// Keypad digits are keys of their own, not equal to the top-row ones. NumPadZero is displayed as
// "Num 0", which keeps the two apart.
const FKey EKeys::NumPadZero(TEXT("NumPadZero"));
const FKey EKeys::NumPadOne(TEXT("NumPadOne"));
const FKey EKeys::NumPadTwo(TEXT("NumPadTwo"));
const FKey EKeys::NumPadThree(TEXT("NumPadThree"));
const FKey EKeys::NumPadFour(TEXT("NumPadFour"));
const FKey EKeys::NumPadFive(TEXT("NumPadFive"));
const FKey EKeys::NumPadSix(TEXT("NumPadSix"));
const FKey EKeys::NumPadSeven(TEXT("NumPadSeven"));
const FKey EKeys::NumPadEight(TEXT("NumPadEight"));
const FKey EKeys::NumPadNine(TEXT("NumPadNine"));
const FKey EKeys::Multiply(TEXT("Multiply"));
const FKey EKeys::Add(TEXT("Add"));
const FKey EKeys::Subtract(TEXT("Subtract"));
const FKey EKeys::Decimal(TEXT("Decimal"));
const FKey EKeys::Divide(TEXT("Divide"));
const FKey EKeys::F1(TEXT("F1"));
const FKey EKeys::F2(TEXT("F2"));
const FKey EKeys::F3(TEXT("F3"));
const FKey EKeys::F4(TEXT("F4"));
const FKey EKeys::F5(TEXT("F5"));
const FKey EKeys::F6(TEXT("F6"));
const FKey EKeys::F7(TEXT("F7"));
const FKey EKeys::F8(TEXT("F8"));
const FKey EKeys::F9(TEXT("F9"));
const FKey EKeys::F10(TEXT("F10"));
const FKey EKeys::F11(TEXT("F11"));
const FKey EKeys::F12(TEXT("F12"));
const FKey EKeys::NumLock(TEXT("NumLock"));
const FKey EKeys::ScrollLock(TEXT("ScrollLock"));
// Left and right are separate keys with separate long names, but each pair shares one short name,
// such as "Ctrl".
const FKey EKeys::LeftShift(TEXT("LeftShift"));
const FKey EKeys::RightShift(TEXT("RightShift"));
const FKey EKeys::LeftControl(TEXT("LeftControl"));
const FKey EKeys::RightControl(TEXT("RightControl"));
const FKey EKeys::LeftAlt(TEXT("LeftAlt"));
const FKey EKeys::RightAlt(TEXT("RightAlt"));
const FKey EKeys::LeftCommand(TEXT("LeftCommand"));
const FKey EKeys::RightCommand(TEXT("RightCommand"));
const FKey EKeys::Semicolon(TEXT("Semicolon"));
const FKey EKeys::Equals(TEXT("Equals"));
const FKey EKeys::Comma(TEXT("Comma"));
const FKey EKeys::Underscore(TEXT("Underscore"));
const FKey EKeys::Hyphen(TEXT("Hyphen"));
const FKey EKeys::Period(TEXT("Period"));
const FKey EKeys::Slash(TEXT("Slash"));
// Displayed as a backtick, so the name and the text on screen differ.
const FKey EKeys::Tilde(TEXT("Tilde"));
const FKey EKeys::LeftBracket(TEXT("LeftBracket"));
const FKey EKeys::Backslash(TEXT("Backslash"));
const FKey EKeys::RightBracket(TEXT("RightBracket"));
const FKey EKeys::Apostrophe(TEXT("Apostrophe"));
// Each stick has one 2-D key and two 1-D keys. ZE_GetAxisComponentX and ZE_GetAxisComponentY lead
// from the first to the other two.
const FKey EKeys::Gamepad_Left2D(TEXT("Gamepad_Left2D"));
const FKey EKeys::Gamepad_LeftX(TEXT("Gamepad_LeftX"));
const FKey EKeys::Gamepad_LeftY(TEXT("Gamepad_LeftY"));
const FKey EKeys::Gamepad_Right2D(TEXT("Gamepad_Right2D"));
const FKey EKeys::Gamepad_RightX(TEXT("Gamepad_RightX"));
const FKey EKeys::Gamepad_RightY(TEXT("Gamepad_RightY"));
// The analog side of a trigger. Gamepad_LeftTrigger and Gamepad_RightTrigger further down are the
// digital side.
const FKey EKeys::Gamepad_LeftTriggerAxis(TEXT("Gamepad_LeftTriggerAxis"));
const FKey EKeys::Gamepad_RightTriggerAxis(TEXT("Gamepad_RightTriggerAxis"));
const FKey EKeys::Gamepad_LeftThumbstick(TEXT("Gamepad_LeftThumbstick"));
const FKey EKeys::Gamepad_RightThumbstick(TEXT("Gamepad_RightThumbstick"));
const FKey EKeys::Gamepad_Special_Left(TEXT("Gamepad_Special_Left"));
const FKey EKeys::Gamepad_Special_Right(TEXT("Gamepad_Special_Right"));
const FKey EKeys::Gamepad_FaceButton_Bottom(TEXT("Gamepad_FaceButton_Bottom"));
const FKey EKeys::Gamepad_FaceButton_Right(TEXT("Gamepad_FaceButton_Right"));
const FKey EKeys::Gamepad_FaceButton_Left(TEXT("Gamepad_FaceButton_Left"));
const FKey EKeys::Gamepad_FaceButton_Top(TEXT("Gamepad_FaceButton_Top"));
const FKey EKeys::Gamepad_LeftShoulder(TEXT("Gamepad_LeftShoulder"));
const FKey EKeys::Gamepad_RightShoulder(TEXT("Gamepad_RightShoulder"));
const FKey EKeys::Gamepad_LeftTrigger(TEXT("Gamepad_LeftTrigger"));
const FKey EKeys::Gamepad_RightTrigger(TEXT("Gamepad_RightTrigger"));
const FKey EKeys::Gamepad_DPad_Up(TEXT("Gamepad_DPad_Up"));
const FKey EKeys::Gamepad_DPad_Down(TEXT("Gamepad_DPad_Down"));
const FKey EKeys::Gamepad_DPad_Right(TEXT("Gamepad_DPad_Right"));
const FKey EKeys::Gamepad_DPad_Left(TEXT("Gamepad_DPad_Left"));
// Flagged as plain gamepad buttons, so IsDigital is true for stick directions while the stick's X
// and Y keys are analog.
const FKey EKeys::Gamepad_LeftStick_Up(TEXT("Gamepad_LeftStick_Up"));
const FKey EKeys::Gamepad_LeftStick_Down(TEXT("Gamepad_LeftStick_Down"));
const FKey EKeys::Gamepad_LeftStick_Right(TEXT("Gamepad_LeftStick_Right"));
const FKey EKeys::Gamepad_LeftStick_Left(TEXT("Gamepad_LeftStick_Left"));
const FKey EKeys::Gamepad_RightStick_Up(TEXT("Gamepad_RightStick_Up"));
const FKey EKeys::Gamepad_RightStick_Down(TEXT("Gamepad_RightStick_Down"));
const FKey EKeys::Gamepad_RightStick_Right(TEXT("Gamepad_RightStick_Right"));
const FKey EKeys::Gamepad_RightStick_Left(TEXT("Gamepad_RightStick_Left"));
// Touch1 and Gesture_Pinch carry no axis bit, so they count as digital keys.
const FKey EKeys::Touch1(TEXT("Touch1"));
const FKey EKeys::Gesture_Pinch(TEXT("Gesture_Pinch"));
const FKey EKeys::Tilt(TEXT("Tilt"));

// The text hooks give a key's text form to ExportKey and ImportKey, so it appears as a bare name
// such as SpaceBar and not as a struct with a KeyName field.
ZE_BEGIN_REFLECT_STRUCT(FKey)
ZE_PROPERTY(KeyName)
ZE_STRUCT_TEXT_HOOKS(&ExportKey, &ImportKey)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FInputChord)
ZE_PROPERTY(Key)
ZE_PROPERTY(bShift)
ZE_PROPERTY(bCtrl)
ZE_PROPERTY(bAlt)
ZE_PROPERTY(bCmd)
ZE_END_REFLECT()

ZE_ENUM(EInputEvent, IE_Pressed, IE_Released, IE_Repeat, IE_DoubleClick, IE_Axis)
