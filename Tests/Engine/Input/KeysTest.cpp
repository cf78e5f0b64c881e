/*
 * Checks the predicates that sort keys by kind, using a table with sample keys and two entries
 * that are not valid keys. It works on the key type alone, without booting an engine.
 */
#include "Input/Keys.h"

#include "Core/Map.h"
#include "Core/StringConv.h"
#include "UObject/Class.h"
#include "UObject/Property.h"

#include <gtest/gtest.h>

TEST(Key, KnowsWhatKindOfKeyItIs)
{
    struct FCase
    {
        FKey Key;
        bool bValid, bGamepad, bAxis1D, bAxis2D, bAxis3D, bTouch, bGesture;
    };
    // Device and shape are separate questions: Gamepad_LeftX is both a gamepad key and a 1D axis,
    // MouseX is an axis only. A key made from an unknown name can be built, but it is invalid and
    // answers false to everything, just like EKeys::Invalid.
    const FCase Cases[] = {
        {EKeys::SpaceBar, true, false, false, false, false, false, false},
        {EKeys::Gamepad_FaceButton_Bottom, true, true, false, false, false, false, false},
        {EKeys::Gamepad_LeftX, true, true, true, false, false, false, false},
        {EKeys::Gamepad_Left2D, true, true, false, true, false, false, false},
        {EKeys::MouseX, true, false, true, false, false, false, false},
        {EKeys::Tilt, true, false, false, false, true, false, false},
        {EKeys::Touch1, true, false, false, false, false, true, false},
        {EKeys::Gesture_Pinch, true, false, false, false, false, false, true},
        {FKey(TEXT("NoSuchKey")), false, false, false, false, false, false, false},
        {EKeys::Invalid, false, false, false, false, false, false, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(ZE::ToUtf8(C.Key.ToString()));
        EXPECT_EQ(C.Key.IsValid(), C.bValid);
        EXPECT_EQ(C.Key.IsGamepadKey(), C.bGamepad);
        EXPECT_EQ(C.Key.IsAxis1D(), C.bAxis1D);
        EXPECT_EQ(C.Key.IsAxis2D(), C.bAxis2D);
        EXPECT_EQ(C.Key.IsAxis3D(), C.bAxis3D);
        EXPECT_EQ(C.Key.IsTouch(), C.bTouch);
        EXPECT_EQ(C.Key.IsGesture(), C.bGesture);
    }
}
