/*
 * Tests the shipped hero data and the cube level rather than bare components. The first tests load
 * each hero's data asset by name and check that its texts, passive, colours and special ability
 * are filled in and differ from the other heroes'. The later ones open the cube level, take the
 * pawn from the player controller, and check its walking, its place in a rendered frame and its
 * aiming. Input there is injected, and it takes effect as the engine steps frames.
 */
#include "Cube/CubeWorld.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Input/InputAction.h"
#include "Input/InputInjection.h"
#include "Player/CharacterData.h"
#include "Player/PlayerCharacter.h"
#include "Player/SpecialAbility_CandleSummon.h"
#include "Player/SpecialAbility_PieRain.h"
#include "Render/SoftwareRenderer.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

#include <set>
#include <string>

namespace
{
// The order matters at the front: the first entry is checked as the fallback hero and must be free
// to play.
const char* const RosterNames[] = {"Tavio", "Rensi", "Vimmi", "Tolbo", "Selka", "Dunmor", "GiantCake"};

UCharacterData* LoadHero(const char* Name)
{
    // An object path names the package and then the object inside it, so the name goes in twice:
    // Tavio gives DA_Character_Tavio.DA_Character_Tavio.
    const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Characters/Players/Data/DA_Character_%s.DA_Character_%s"),
                                         *FString(Name), *FString(Name));
    return LoadObject<UCharacterData>(nullptr, *Path);
}
} // namespace

class HeroContent : public ZE::FEngineTest
{
};

TEST_F(HeroContent, TheSevenHeroesLoadWithTheirOwnLooksPassivesAndTexts)
{
    // Sets drop duplicates, so a size of 7 after seven inserts proves that no two heroes share the
    // value.
    std::set<std::string> Names, Dashes;
    std::set<ECharacterPassive> Passives;
    std::set<uint32> Colours;
    for (const char* Name : RosterNames)
    {
        // The loop runs the same checks for each hero; the trace adds the hero's name to a failure
        // message.
        SCOPED_TRACE(Name);
        UCharacterData* Hero = LoadHero(Name);
        ASSERT_NE(Hero, nullptr);
        EXPECT_FALSE(Hero->displayName.IsEmpty());
        EXPECT_FALSE(Hero->title.IsEmpty());
        EXPECT_FALSE(Hero->description.IsEmpty());
        EXPECT_FALSE(Hero->passiveName.IsEmpty());
        EXPECT_FALSE(Hero->passiveDescription.IsEmpty());
        EXPECT_FALSE(Hero->unlockHint.IsEmpty());
        EXPECT_NE(Hero->passive, ECharacterPassive::None);
        EXPECT_FALSE(Hero->statBonuses.IsEmpty());
        for (const FCharacterStatBonus& Bonus : Hero->statBonuses)
        {
            // The stat must be a real one, below the count of stats, and the bonus must not be 0,
            // or it would change nothing.
            EXPECT_LT(int32(Bonus.stat), NumPlayerStats);
            EXPECT_NE(Bonus.value, 0.f);
        }
        Names.insert(ZE::ToUtf8(Hero->displayName.ToString()));
        Dashes.insert(ZE::ToUtf8(Hero->dashName.ToString()));
        Passives.insert(Hero->passive);
        // Colours are compared after conversion to 8 bits per channel, so two accents that differ
        // by less than one step would count as the same and fail the test.
        Colours.insert(Hero->accentColor.ToFColor(true).ToPackedARGB());
    }
    EXPECT_EQ(Names.size(), 7u);
    EXPECT_EQ(Dashes.size(), 7u);
    EXPECT_EQ(Passives.size(), 7u);
    EXPECT_EQ(Colours.size(), 7u);
    // The first hero is the fallback one: it must be playable from the start.
    EXPECT_EQ(LoadHero(RosterNames[0])->unlockRule, ECharacterUnlock::Free);
}

TEST_F(HeroContent, EveryHeroHasItsOwnSpecialAbility)
{
    struct FCase
    {
        const char* Hero;
        const char* Ability;
        float Cooldown;
    };
    const FCase Cases[] = {
        {"Tavio", "SpecialAbility_Blow", 8.f},
        {"Rensi", "SpecialAbility_PieRain", 12.f},
        {"Vimmi", "SpecialAbility_Storm", 14.f},
        {"Tolbo", "SpecialAbility_SlapMagnet", 10.f},
        {"Selka", "SpecialAbility_LaserGaze", 12.f},
        {"Dunmor", "SpecialAbility_DeepFreeze", 14.f},
        {"GiantCake", "SpecialAbility_CandleSummon", 16.f},
    };
    std::set<std::string> Names;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Hero);
        UCharacterData* Hero = LoadHero(Case.Hero);
        ASSERT_NE(Hero, nullptr);
        const USpecialAbility* Ability = Hero->specialAbility;
        ASSERT_NE(Ability, nullptr);
        // The reflected class name has no U prefix: USpecialAbility_PieRain is listed as
        // SpecialAbility_PieRain.
        EXPECT_EQ(ZE::ToUtf8(Ability->GetClass()->GetName()), Case.Ability);
        EXPECT_FLOAT_EQ(Ability->cooldown, Case.Cooldown);
        EXPECT_FALSE(Ability->displayName.IsEmpty());
        EXPECT_FALSE(Ability->description.IsEmpty());
        EXPECT_NE(Ability->icon, nullptr);
        Names.insert(ZE::ToUtf8(Ability->displayName.ToString()));
    }
    EXPECT_EQ(Names.size(), 7u);
    // The cast yields null for an ability of another class, so the assertion has to come before
    // the mesh is read.
    const auto* Pies = Cast<USpecialAbility_PieRain>(LoadHero("Rensi")->specialAbility);
    ASSERT_NE(Pies, nullptr);
    EXPECT_NE(Pies->pieMesh, nullptr);
    const auto* Candles = Cast<USpecialAbility_CandleSummon>(LoadHero("GiantCake")->specialAbility);
    ASSERT_NE(Candles, nullptr);
    EXPECT_NE(Candles->candleMesh, nullptr);
    EXPECT_NE(Candles->flameMesh, nullptr);
    EXPECT_EQ(Candles->candleCount, 5);
}

TEST_F(HeroContent, TheCubeLevelSpawnsTheHeroOnTheTopFaceAndItWalksOnTheDefaultKeys)
{
    UWorld* World = Engine().OpenLevel(TEXT("L_Cube"));
    ASSERT_NE(World, nullptr);
    APlayerController* Controller = Engine().GetPlayerController();
    ASSERT_NE(Controller, nullptr);
    APlayerCharacter* Hero = Cast<APlayerCharacter>(Controller->GetPawn());
    ASSERT_NE(Hero, nullptr);
    ACubeWorld* Cube = ACubeWorld::Find(World);
    ASSERT_NE(Cube, nullptr);
    EXPECT_NE(Hero->moveAction, nullptr);
    EXPECT_NE(Hero->dashAction, nullptr);

    const FVector Start = Hero->GetActorLocation();
    // The actor's location is the middle of its collision shape. Subtracting the half height gives
    // the feet, which must rest at the cube's centre height plus its half size.
    EXPECT_NEAR(Start.Z - Hero->GetSimpleCollisionHalfHeight(), Cube->GetCubeCenter().Z + Cube->GetHalfSize(), 1e-3);
    // The key stays down across every frame of the step and is released afterwards, so the whole
    // second counts as walking.
    ZE::FInputInjector::KeyDown(EKeys::W);
    Engine().StepGameTime(1.0);
    ZE::FInputInjector::KeyUp(EKeys::W);
    const FVector Moved = Hero->GetActorLocation() - Start;
    // The bound is a minimum for one second of walking, while Y must stay put, which shows that W
    // has no sideways part.
    EXPECT_GT(Moved.X, 300.0) << "W walks toward world +X";
    EXPECT_NEAR(Moved.Y, 0.0, 1e-3);
}

TEST_F(HeroContent, AFrameOfTheCubeLevelShowsTheHeroStandingOnTheCube)
{
    ASSERT_NE(Engine().OpenLevel(TEXT("L_Cube")), nullptr);
    Engine().StepGameTime(0.5);
    constexpr int32 Width = 320, Height = 180;
    const ZE::FPngImage Frame = ZE::FSoftwareRenderer::RenderFrame(Engine().GetWorld(), FIntPoint(Width, Height), false);
    // Four bytes per pixel: 320 x 180 x 4 = 230400. The assertion guards the pointer arithmetic
    // below against a frame of another size.
    ASSERT_EQ(Frame.Rgba.Num(), Width * Height * 4);
    // Rows are stored one after another, so Pixel(4, 4) starts at byte (4 x 320 + 4) x 4 = 5136.
    // The pointer is into Frame and is valid only while Frame is.
    auto Pixel = [&Frame](int32 X, int32 Y) { return &Frame.Rgba[(Y * Width + X) * 4]; };
    // The cube's top face fills the view around the hero: green ground at the corners, the
    // grey hero at the centre.
    for (const uint8* Ground : {Pixel(4, 4), Pixel(Width - 5, Height - 5)})
    {
        // Green has to lead both red and blue by more than 20, so a grey or sky-blue corner fails.
        EXPECT_GT(Ground[1], Ground[0] + 20);
        EXPECT_GT(Ground[1], Ground[2] + 20);
    }
    const uint8* Hero = Pixel(Width / 2, Height / 2);
    // Grey means that neighbouring channels lie within 8 of each other; the brightness bound then
    // rules out a dark pixel, which would pass that test too.
    EXPECT_NEAR(Hero[0], Hero[1], 8);
    EXPECT_NEAR(Hero[1], Hero[2], 8);
    EXPECT_GT(Hero[0], 120);
}

TEST_F(HeroContent, TheMouseAimsWhereItsRayMeetsTheHerosGroundUnlessTheStickIsDeflected)
{
    ASSERT_NE(Engine().OpenLevel(TEXT("L_Cube")), nullptr);
    APlayerCharacter* Hero = Cast<APlayerCharacter>(Engine().GetPlayerController()->GetPawn());
    ASSERT_NE(Hero, nullptr);
    Engine().StepFrame();

    int32 SizeX = 0, SizeY = 0;
    Engine().GetPlayerController()->GetViewportSize(SizeX, SizeY);
    ASSERT_GT(SizeX, 0);
    // Right of the screen centre is world +Y under the fixed-yaw camera.
    ZE::FInputInjector::MouseMoveTo(FVector2D(SizeX * 0.9, SizeY * 0.5));
    // The pointer is at 90 % of the width but at mid height, so its offset from the hero is almost
    // wholly along Y. The frame step turns it into an aim.
    Engine().StepFrame();
    const FVector Aim = Hero->GetAimDirection();
    EXPECT_GT(Aim.Y, 0.9);
    // The aim lies flat on the hero's ground, so its height is exactly 0 and needs no tolerance.
    EXPECT_EQ(Aim.Z, 0.0);

    // The pointer has not moved, yet the stick wins at once, without a frame step. Stick up, (0,
    // 1), means world +X.
    Hero->Aim(FInputActionValue(FVector2D(0.0, 1.0)));
    const FVector StickAim = Hero->GetAimDirection();
    EXPECT_NEAR(StickAim.X, 1.0, 1e-4);
}
