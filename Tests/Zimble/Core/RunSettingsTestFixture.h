// A fresh profile from disk (ProfileTest) with the shipped run settings, whose roster a test may
// replace by heroes made in memory; the settings are read afresh by the next test.
#pragma once

#include "Core/JolletRunSettings.h"
#include "Player/CharacterData.h"
#include "ProfileTest.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

class RunSettingsTest : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        ShippedRoster = Settings()->characters;
    }

    void TearDown() override
    {
        DropRunSettings();
        for (const FString& Path : RegisteredPaths)
        {
            ZE::FContentRegistry::Get().UnregisterPath(Path);
        }
        ProfileTest::TearDown();
    }

    // The next Get builds the settings afresh from the config files.
    static void DropRunSettings()
    {
        if (UObject* Defaults = UJolletRunSettings::StaticClass()->GetDefaultObject(false))
        {
            Defaults->RemoveFromRoot();
            Defaults->MarkAsGarbage();
            ZE::PurgeGarbage();
        }
    }

    static UJolletRunSettings* Settings() { return GetMutableDefault<UJolletRunSettings>(); }
    static UJolletUserSettings* Profile() { return UJolletUserSettings::Get(); }

    // A hero asset DA_Character_<Name> reachable by its content path.
    UCharacterData* MakeHero(const TCHAR* Name, ECharacterUnlock Rule = ECharacterUnlock::Free, int32 Amount = 1)
    {
        const FString AssetName = FString(TEXT("DA_Character_")) + Name;
        UCharacterData* Hero = NewObject<UCharacterData>(nullptr, FName(*AssetName));
        Hero->unlockRule = Rule;
        Hero->unlockAmount = Amount;
        Hero->displayName = FText::FromString(Name);
        const FString Path = FString::Printf(TEXT("/Game/Tests/%s.%s"), *AssetName, *AssetName);
        ZE::FContentRegistry::Get().RegisterObjectAtPath(Path, Hero);
        RegisteredPaths.Add(Path);
        HeroPaths.Add(Hero, Path);
        return Hero;
    }

    // Heroes made here, or null for an empty entry.
    void UseRoster(std::initializer_list<UCharacterData*> Heroes)
    {
        Settings()->characters.Reset();
        for (UCharacterData* Hero : Heroes)
        {
            const FString* Path = Hero ? HeroPaths.Find(Hero) : nullptr;
            Settings()->characters.Add(TSoftObjectPtr<UCharacterData>(FSoftObjectPath(Path ? *Path : FString())));
        }
    }

    // A shipped hero by its short name ("Selka").
    static UCharacterData* Shipped(const TCHAR* Name)
    {
        for (UCharacterData* Hero : Settings()->LoadCharacters())
        {
            if (Hero->GetName() == FString(TEXT("DA_Character_")) + Name)
            {
                return Hero;
            }
        }
        ADD_FAILURE() << "no shipped hero " << ZE::ToUtf8(Name);
        return nullptr;
    }

    TArray<TSoftObjectPtr<UCharacterData>> ShippedRoster;
    TArray<FString> RegisteredPaths;
    TMap<UCharacterData*, FString> HeroPaths;
};
