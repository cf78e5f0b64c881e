/*
 * Loads the shipped weapon and hero data assets and checks that they are complete and agree with
 * the tables below. The first test walks the weapon folder on disk, so it picks up new assets by
 * itself, and follows each weapon's sound and effect cues into the two shared libraries. The other
 * two tests go by name, through the tables. The mode helpers decide which mesh and cues a weapon
 * must have, so a new fire mode has to be placed in them before its weapon can pass.
 */
#include "Feedback/SoundLibrary.h"
#include "Feedback/VfxLibrary.h"
#include "Player/CharacterData.h"
#include "Player/WeaponData.h"
#include "Render/StaticMesh.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

#include <filesystem>
#include <set>
#include <string>

namespace
{
// Each hero's starting weapon and the fire mode it must have.
const struct
{
    const char* Hero;
    const char* Weapon;
    EWeaponFireMode Mode;
} HeroWeapons[] = {
    {"Tavio", "Fireball", EWeaponFireMode::NearestTarget},  {"Rensi", "SugarHalo", EWeaponFireMode::Aura},
    {"Vimmi", "CandyZap", EWeaponFireMode::ChainLightning}, {"Selka", "StarGaze", EWeaponFireMode::EyeLaser},
    {"GiantCake", "SyrupPuddle", EWeaponFireMode::Puddle},  {"Tolbo", "CakeKnives", EWeaponFireMode::OrbitBlades},
    {"Dunmor", "CandleDragon", EWeaponFireMode::Pet},
};
// Fireball is also Tavio's starting weapon. The hero test leaves Tavio out of its set, which is
// why it can demand that none of these five is found there.
const char* const ModeWeapons[] = {"Fireball", "ConfettiCannon", "Firecracker", "PieLob", "CandyMines"};
// The weapons that are no hero's own, offered by cards.
const char* const CardWeapons[] = {"PartyThunder", "BigSlap", "ConfettiHorn", "CakeSpatula", "FrostTrail"};
// The orbiting, zone and slash weapons, with the mesh each mode draws with.
const struct
{
    const char* Weapon;
    EWeaponFireMode Mode;
    // The mesh flags are compared in both directions: false means the mesh must be unset, not that
    // it is optional.
    bool bBladeMesh;
    bool bProjectileMesh;
} OrbitAndZoneWeapons[] = {
    {"CakeKnives", EWeaponFireMode::OrbitBlades, true, false}, {"CandleDragon", EWeaponFireMode::Pet, true, false},
    {"BalloonBuddies", EWeaponFireMode::Pet, true, true},      {"PlatterShields", EWeaponFireMode::Shield, true, false},
    {"CottonTwisters", EWeaponFireMode::Tornado, false, true}, {"SqueakyHammer", EWeaponFireMode::HammerDrop, false, true},
    {"StageLights", EWeaponFireMode::Spotlight, false, true},  {"RibbonSlash", EWeaponFireMode::DashSlash, false, false},
};

// Builds the object path, which repeats the asset name as package and object: "PieLob" gives a
// path ending in DA_Weapon_PieLob.DA_Weapon_PieLob. The name goes in without the DA_Weapon_
// prefix.
FString WeaponPath(const char* Name)
{
    return FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_%s.DA_Weapon_%s"), *FString(Name), *FString(Name));
}

// Serves two rules: ModeMesh asks these modes for a projectileMesh, and the first test requires
// their trail and impact cues. Tornado, HammerDrop and Spotlight also draw with projectileMesh but
// are left out, so their cues may stay unset.
bool IsProjectileMode(EWeaponFireMode Mode)
{
    return Mode == EWeaponFireMode::NearestTarget || Mode == EWeaponFireMode::AimDirection || Mode == EWeaponFireMode::RadialBurst ||
           Mode == EWeaponFireMode::Lob || Mode == EWeaponFireMode::Mines || Mode == EWeaponFireMode::Puddle;
}

// The mesh a mode cannot be seen without (the hit-only modes draw nothing of their own).
UStaticMesh* ModeMesh(const UWeaponData& Weapon)
{
    switch (Weapon.fireMode)
    {
    case EWeaponFireMode::Aura:
    case EWeaponFireMode::IceTrail:
        return Weapon.auraMesh;
    case EWeaponFireMode::Sweep:
    case EWeaponFireMode::OrbitBlades:
    case EWeaponFireMode::Pet:
    case EWeaponFireMode::Shield:
        return Weapon.bladeMesh;
    case EWeaponFireMode::Tornado:
    case EWeaponFireMode::HammerDrop:
    case EWeaponFireMode::Spotlight:
        return Weapon.projectileMesh;
    // A mode found in no group ends here with null, which fails the mesh check unless
    // DrawsNothingOfItsOwn lists it. Get() gives both arms of the conditional a plain pointer
    // type.
    default:
        return IsProjectileMode(Weapon.fireMode) ? Weapon.projectileMesh.Get() : nullptr;
    }
}

// Exempts these modes from the mesh check, since ModeMesh returns null for them.
bool DrawsNothingOfItsOwn(EWeaponFireMode Mode)
{
    return Mode == EWeaponFireMode::ChainLightning || Mode == EWeaponFireMode::ThunderStrike || Mode == EWeaponFireMode::EyeLaser ||
           Mode == EWeaponFireMode::Slap || Mode == EWeaponFireMode::Cone || Mode == EWeaponFireMode::DashSlash;
}
} // namespace

class WeaponContent : public ZE::FEngineTest
{
};

TEST_F(WeaponContent, EveryShippedWeaponLoadsWithItsTextsRowsAndResolvingCues)
{
    USoundLibrary* Sounds = LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
    UVfxLibrary* Effects = LoadObject<UVfxLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_VfxLibrary.DA_VfxLibrary"));
    ASSERT_TRUE(Sounds && Effects);
    std::set<std::string> Names;
    std::set<EWeaponFireMode> Modes;
    int32 Count = 0;
    const std::filesystem::path Folder = std::filesystem::path(ZIMBLE_SOURCE_DIR) / "Content/00-Zimble/02-Blueprints/Weapons/Data";
    for (const auto& File : std::filesystem::directory_iterator(Folder))
    {
        const std::string Stem = File.path().stem().string();
        SCOPED_TRACE(Stem);
        // rfind with position 0 only matches at the start, so this is a prefix test. It must hold
        // before substr(10), which drops the ten characters of the prefix: DA_Weapon_PieLob
        // becomes PieLob.
        ASSERT_EQ(Stem.rfind("DA_Weapon_", 0), 0u);
        UWeaponData* Weapon = LoadObject<UWeaponData>(nullptr, *WeaponPath(Stem.substr(10).c_str()));
        ASSERT_NE(Weapon, nullptr);
        ++Count;
        EXPECT_FALSE(Weapon->displayName.IsEmpty());
        EXPECT_FALSE(Weapon->description.IsEmpty());
        EXPECT_NE(Weapon->icon, nullptr);
        if (!DrawsNothingOfItsOwn(Weapon->fireMode))
        {
            EXPECT_NE(ModeMesh(*Weapon), nullptr);
        }
        // For Puddle, ModeMesh answers with projectileMesh, so the second mesh this mode uses
        // needs its own check.
        if (Weapon->fireMode == EWeaponFireMode::Puddle)
        {
            EXPECT_NE(Weapon->auraMesh, nullptr) << "the puddles' patches";
        }
        EXPECT_GT(Weapon->baseDamage, 0.f);
        EXPECT_GT(Weapon->cooldown, 0.f);
        EXPECT_GE(Weapon->GetMaxLevel(), 5);
        for (const FWeaponLevelBonus& Row : Weapon->levelBonuses)
        {
            EXPECT_FALSE(Row.description.IsEmpty());
        }
        // Every cue a weapon names resolves; hits always sound.
        EXPECT_FALSE(Weapon->hitSound.IsNone() && Weapon->fireSound.IsNone());
        // One of these cues may be unset as long as fireSound or hitSound is named, but a named
        // one must have an entry in the library and the sound it refers to must load.
        for (FName Cue : {Weapon->fireSound, Weapon->hitSound, Weapon->flyOutSound})
        {
            if (Cue.IsNone())
            {
                continue;
            }
            const FSoundEntry* Entry = Sounds->sounds.Find(Cue);
            ASSERT_NE(Entry, nullptr) << ZE::ToUtf8(Cue.ToString());
            EXPECT_NE(Entry->sound.LoadSynchronous(), nullptr) << ZE::ToUtf8(Cue.ToString());
        }
        // For a projectile mode an unset cue is not skipped but goes on to the lookup, so both the
        // trail and the impact effect are mandatory there. Other modes may leave either one empty.
        for (FName Cue : {Weapon->projectileTrailFx, Weapon->impactFx})
        {
            // Only the projectile modes fly a trail.
            if (Cue.IsNone() && !IsProjectileMode(Weapon->fireMode))
            {
                continue;
            }
            const FVfxEntry* Entry = Effects->effects.Find(Cue);
            ASSERT_NE(Entry, nullptr) << ZE::ToUtf8(Cue.ToString());
            EXPECT_NE(Entry->system.LoadSynchronous(), nullptr) << ZE::ToUtf8(Cue.ToString());
        }
        // flyOutFx is a list and bladeTrailFx a single name, so they are joined to share one
        // check. An unset name is accepted whatever the mode.
        TArray<FName> BladeCues = {Weapon->bladeTrailFx};
        BladeCues.Append(Weapon->flyOutFx);
        for (FName Cue : BladeCues)
        {
            if (!Cue.IsNone())
            {
                const FVfxEntry* Entry = Effects->effects.Find(Cue);
                ASSERT_NE(Entry, nullptr) << ZE::ToUtf8(Cue.ToString());
                EXPECT_NE(Entry->system.LoadSynchronous(), nullptr) << ZE::ToUtf8(Cue.ToString());
            }
        }
        Names.insert(ZE::ToUtf8(Weapon->displayName.ToString()));
        Modes.insert(Weapon->fireMode);
    }
    // These totals change whenever a weapon asset is added or removed. With 22 weapons over 21
    // modes exactly one mode is used twice: Pet, by CandleDragon and BalloonBuddies.
    EXPECT_EQ(Count, 22);
    EXPECT_EQ(Names.size(), size_t(Count));
    EXPECT_EQ(Modes.size(), 21u) << "every fire mode has a weapon";
    for (const char* Name : ModeWeapons)
    {
        EXPECT_NE(LoadObject<UWeaponData>(nullptr, *WeaponPath(Name)), nullptr) << Name;
    }
    for (const char* Name : CardWeapons)
    {
        EXPECT_NE(LoadObject<UWeaponData>(nullptr, *WeaponPath(Name)), nullptr) << Name;
    }
}

TEST_F(WeaponContent, OrbitingAndZoneWeaponsCarryTheMeshesAndCuesTheirModesDrawWith)
{
    for (const auto& Entry : OrbitAndZoneWeapons)
    {
        SCOPED_TRACE(Entry.Weapon);
        const UWeaponData* Weapon = LoadObject<UWeaponData>(nullptr, *WeaponPath(Entry.Weapon));
        ASSERT_NE(Weapon, nullptr);
        EXPECT_EQ(Weapon->fireMode, Entry.Mode);
        EXPECT_EQ(Weapon->bladeMesh != nullptr, Entry.bBladeMesh);
        EXPECT_EQ(Weapon->projectileMesh != nullptr, Entry.bProjectileMesh);
    }
    const UWeaponData* Blades = LoadObject<UWeaponData>(nullptr, *WeaponPath("CakeKnives"));
    ASSERT_NE(Blades, nullptr);
    EXPECT_FALSE(Blades->bladeTrailFx.IsNone());
    EXPECT_FALSE(Blades->flyOutFx.IsEmpty());
    EXPECT_FALSE(Blades->flyOutSound.IsNone());
    // The loop above has already asserted that CandleDragon loads, so the result is used without a
    // null check.
    EXPECT_GT(LoadObject<UWeaponData>(nullptr, *WeaponPath("CandleDragon"))->burnDamageRatio, 0.f);
}

TEST_F(WeaponContent, EveryHeroStartsWithItsOwnWeapon)
{
    std::set<UWeaponData*> StandIns;
    for (const auto& Entry : HeroWeapons)
    {
        SCOPED_TRACE(Entry.Hero);
        const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Characters/Players/Data/DA_Character_%s.DA_Character_%s"),
                                             *FString(Entry.Hero), *FString(Entry.Hero));
        UCharacterData* Hero = LoadObject<UCharacterData>(nullptr, *Path);
        ASSERT_NE(Hero, nullptr);
        ASSERT_EQ(Hero->startingWeapon, LoadObject<UWeaponData>(nullptr, *WeaponPath(Entry.Weapon)));
        EXPECT_EQ(Hero->startingWeapon->fireMode, Entry.Mode);
        // Tavio's Fireball is in ModeWeapons and would fail the last loop. That leaves six heroes,
        // and because the set merges equal pointers, a size of six proves that their weapons all
        // differ.
        if (FString(Entry.Hero) != TEXT("Tavio"))
        {
            StandIns.insert(Hero->startingWeapon);
        }
    }
    // A shared stand-in would hide a locked hero's weapon from every run.
    EXPECT_EQ(StandIns.size(), 6u);
    for (const char* Name : ModeWeapons)
    {
        EXPECT_EQ(StandIns.count(LoadObject<UWeaponData>(nullptr, *WeaponPath(Name))), 0u) << Name;
    }
}
