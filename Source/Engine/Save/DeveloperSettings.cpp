/*
 * Answers where a settings class is listed, preferring a set name and otherwise deriving one from
 * the class.
 */
#include "Save/DeveloperSettings.h"

#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UDeveloperSettings, "/Script/DeveloperSettings", "Game", CLASS_Abstract)
ZE_END_REFLECT()

FName UDeveloperSettings::GetContainerName() const
{
    return FName(TEXT("Project"));
}

FName UDeveloperSettings::GetCategoryName() const
{
    if (!CategoryName.IsNone())
    {
        return CategoryName;
    }
    // Starts at the object's own class and climbs, so the nearest ancestor with a config name
    // decides.
    for (const UClass* Class = GetClass(); Class; Class = Class->GetSuperClass())
    {
        if (!Class->ClassConfigName.IsNone())
        {
            return Class->ClassConfigName;
        }
    }
    return NAME_None;
}

FName UDeveloperSettings::GetSectionName() const
{
    return SectionName.IsNone() ? GetClass()->GetFName() : SectionName;
}
