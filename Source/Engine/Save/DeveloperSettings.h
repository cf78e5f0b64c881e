// The base of project settings classes: a subclass's config properties live in its class default
// object, which loads its section of the class's config file when first built. Game code reads them
// through GetDefault<USettingsClass>(); tests change them with GetMutableDefault or a test config dir.
#pragma once

#include "Core/Name.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

UCLASS(Abstract, config = Game)
class UDeveloperSettings : public UObject
{
public:
    GENERATED_BODY(UDeveloperSettings, UObject)

    // Where the settings are listed: "Project".
    virtual FName GetContainerName() const;
    // CategoryName when set, else the class's config category ("Game").
    virtual FName GetCategoryName() const;
    // SectionName when set, else the class name.
    virtual FName GetSectionName() const;

protected:
    FName CategoryName;
    FName SectionName;
};
