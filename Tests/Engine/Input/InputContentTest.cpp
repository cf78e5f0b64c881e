/*
 * Checks input mapping content, from the assets that ship to small files written for the test. The
 * shipped-context test loads the context, adds it to player 0's subsystem, then presses one
 * injected key at a time and reads the action value after a frame. The file test loads one good
 * and one misspelt mapping and looks at the resulting keys and the content registry's errors. The
 * display name test uses keys alone and needs no engine.
 */
#include "InputTestFixture.h"

#include "Core/StringConv.h"
#include "Input/InputModifiers.h"
#include "UObject/AssetRegistry.h"
#include "UObject/Property.h"

namespace
{
const TCHAR* const DefaultContext = TEXT("/Game/00-Zimble/01-Core/Inputs/IMC_Default.IMC_Default");

using ShippedInput = FInputTest;

TEST_F(ShippedInput, TheDefaultContextMovesDashesAndCastsFromKeysAndPads)
{
    const UInputMappingContext* Context = LoadObject<UInputMappingContext>(nullptr, DefaultContext);
    ASSERT_NE(Context, nullptr);
    // A non-null context alone would not show that its content loaded without complaint, so the
    // registry's error list must be empty too.
    EXPECT_TRUE(ZE::FContentRegistry::Get().GetErrors().IsEmpty());
    for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
    {
        // ActionNamed below reads the name of every mapping's action, so each mapping needs one.
        EXPECT_TRUE(Mapping.Action && Mapping.Key.IsValid());
        for (const UInputModifier* Modifier : Mapping.Modifiers)
        {
            EXPECT_EQ(Modifier->GetOuter(), Context) << "modifiers are the context's own";
        }
    }
    Subsystem()->AddMappingContext(Context, 0);
    const UEnhancedPlayerInput* Input = Subsystem()->GetPlayerInput();
    // Finds an action through the context's own mappings, so the pointer is the one the subsystem
    // evaluates. Several keys share an action and the first match is enough; a name that no
    // mapping uses gives null.
    auto ActionNamed = [Context](const TCHAR* Name) -> const UInputAction*
    {
        for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
        {
            if (Mapping.Action->GetName() == Name)
                return Mapping.Action;
        }
        return nullptr;
    };

    // Expected is X and Y of the action's value. A pressed key gives 1 on X, so IA_Dash reads (1,
    // 0); the IA_Move rows show the mapping's modifiers turning that 1, W into (0, 1) and A into
    // (-1, 0).
    struct FCase
    {
        FKey Key;
        const TCHAR* Action;
        FVector2D Expected;
    };
    const FCase Cases[] = {
        {EKeys::W, TEXT("IA_Move"), FVector2D(0, 1)},
        {EKeys::Down, TEXT("IA_Move"), FVector2D(0, -1)},
        {EKeys::A, TEXT("IA_Move"), FVector2D(-1, 0)},
        {EKeys::Right, TEXT("IA_Move"), FVector2D(1, 0)},
        {EKeys::SpaceBar, TEXT("IA_Dash"), FVector2D(1, 0)},
        {EKeys::LeftShift, TEXT("IA_Dash"), FVector2D(1, 0)},
        {EKeys::Gamepad_FaceButton_Bottom, TEXT("IA_Dash"), FVector2D(1, 0)},
        {EKeys::E, TEXT("IA_Special"), FVector2D(1, 0)},
        {EKeys::Gamepad_FaceButton_Left, TEXT("IA_Special"), FVector2D(1, 0)},
        {EKeys::R, TEXT("IA_Ultimate"), FVector2D(1, 0)},
        {EKeys::Gamepad_FaceButton_Top, TEXT("IA_Ultimate"), FVector2D(1, 0)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(ZE::ToUtf8(Case.Key.ToString()));
        const UInputAction* Action = ActionNamed(Case.Action);
        ASSERT_NE(Action, nullptr);
        Inject::KeyDown(Case.Key);
        Engine().StepFrame();
        // The raw vector is read instead of a typed Get, so every action is compared in the same
        // way whatever its value type.
        const FVector Value = Input->GetActionValue(Action).Value;
        EXPECT_EQ(FVector2D(Value.X, Value.Y), Case.Expected);
        // The release needs a frame of its own: a key still held would also feed the next case, as
        // W would when Down is tried on the same IA_Move.
        Inject::KeyUp(Case.Key);
        Engine().StepFrame();
    }

    // With every key released, the stick alone drives IA_Move. Full deflection upwards must arrive
    // unchanged.
    Inject::SetAxis2D(EKeys::Gamepad_Left2D, FVector2D(0, 1));
    Engine().StepFrame();
    EXPECT_EQ(Input->GetActionValue(ActionNamed(TEXT("IA_Move"))).Get<FVector2D>(), FVector2D(0, 1));
}

class InputContentFiles : public FInputTest
{
protected:
    // The test below writes its own assets, so it asks for a temporary content root.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};

TEST_F(InputContentFiles, KeysAreWrittenByNameAndAMisspeltOneIsAnError)
{
    // Both contexts point at this action. The file In/IA_Jump.json is addressed as
    // /Game/In/IA_Jump.IA_Jump once loaded.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("In/IA_Jump.json"), R"({"class": "InputAction", "properties": {}})"));
    // The lower-case "spacebar" must still find the key, and "None" must load as an unset key
    // without failing the asset.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("In/IMC_Good.json"), R"({"class": "InputMappingContext", "properties": {"Mappings": [
        {"Action": "/Game/In/IA_Jump.IA_Jump", "Key": "spacebar"}, {"Action": "/Game/In/IA_Jump.IA_Jump", "Key": "None"}]}})"));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("In/IMC_Bad.json"), R"({"class": "InputMappingContext", "properties": {"Mappings": [
        {"Action": "/Game/In/IA_Jump.IA_Jump", "Key": "SpaceBaar"}]}})"));

    const UInputMappingContext* Good = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/In/IMC_Good.IMC_Good"));
    ASSERT_NE(Good, nullptr);
    ASSERT_EQ(Good->GetMappings().Num(), 2);
    EXPECT_EQ(Good->GetMappings()[0].Key, EKeys::SpaceBar);
    EXPECT_EQ(Good->GetMappings()[0].Key.ToString(), TEXT("SpaceBar")) << "the key's own spelling";
    EXPECT_FALSE(Good->GetMappings()[1].Key.IsValid());

    // One unknown key name fails the whole context instead of leaving that mapping unset. The
    // error gives the file and the property path down to the array index.
    EXPECT_EQ(LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/In/IMC_Bad.IMC_Bad")), nullptr);
    EXPECT_TRUE(ZE::FContentRegistry::Get().HasError(TEXT("In/IMC_Bad.json: properties.Mappings[0].Key")));

    // The config text form is the name too.
    const FProperty* KeyProperty = FindFProperty<FProperty>(FEnhancedActionKeyMapping::StaticStruct(), TEXT("Key"));
    ASSERT_NE(KeyProperty, nullptr);
    FKey Key = EKeys::Gamepad_FaceButton_Bottom;
    FString Text;
    KeyProperty->ExportTextItem_Direct(Text, &Key, nullptr, nullptr, PPF_None);
    EXPECT_EQ(Text, TEXT("Gamepad_FaceButton_Bottom"));
    FKey Read;
    // ImportText_Direct returns null on failure and a position in the text on success, so "Escape"
    // must give non-null and "Escap" null.
    EXPECT_NE(KeyProperty->ImportText_Direct(TEXT("Escape"), &Read, nullptr, PPF_None), nullptr);
    EXPECT_EQ(Read, EKeys::Escape);
    EXPECT_EQ(KeyProperty->ImportText_Direct(TEXT("Escap"), &Read, nullptr, PPF_None), nullptr);
}

TEST(Key, DisplayNamesComeFromOneEnglishTable)
{
    // Long is what GetDisplayName() returns by default and Short what it returns for false. They
    // can be equal, as for A and 9, and the invalid key has empty text for both.
    struct FCase
    {
        FKey Key;
        const TCHAR* Long;
        const TCHAR* Short;
    };
    const FCase Cases[] = {
        {EKeys::A, TEXT("A"), TEXT("A")},
        {EKeys::SpaceBar, TEXT("Space Bar"), TEXT("Space")},
        {EKeys::Gamepad_FaceButton_Bottom, TEXT("Gamepad Face Button Bottom"), TEXT("Face Button Bottom")},
        {EKeys::Nine, TEXT("9"), TEXT("9")},
        {EKeys::Invalid, TEXT(""), TEXT("")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Key.GetDisplayName().ToString(), Case.Long);
        EXPECT_EQ(Case.Key.GetDisplayName(false).ToString(), Case.Short);
    }
}
} // namespace
