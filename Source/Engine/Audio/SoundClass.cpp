/*
 * Registers sound classes, completes the links between parents and children after loading, and
 * answers ancestry questions by walking up the parents.
 */
#include "Audio/SoundClass.h"

#include "UObject/Class.h"

ZE_BEGIN_REFLECT_STRUCT(FSoundClassProperties)
ZE_PROPERTY(Volume)
ZE_PROPERTY(Pitch)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USoundClass, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(Properties)
ZE_PROPERTY(ChildClasses)
ZE_PROPERTY(ParentClass)
ZE_END_REFLECT()

void USoundClass::PostLoad()
{
    Super::PostLoad();
    for (USoundClass* Child : ChildClasses)
    {
        // A child that already names a parent keeps it.
        if (Child && Child != this && !Child->ParentClass)
        {
            Child->ParentClass = this;
        }
    }
    // AddUnique avoids a double entry when the parent already lists this class.
    if (ParentClass && ParentClass != this)
    {
        ParentClass->ChildClasses.AddUnique(this);
    }
}

bool USoundClass::ZE_IsSelfOrChildOf(const USoundClass* Ancestor) const
{
    // The depth bound stops a badly authored loop.
    const USoundClass* Class = this;
    // A null Ancestor gives false, since the walk ends before comparing null.
    for (int32 Depth = 0; Class && Depth < 64; ++Depth)
    {
        if (Class == Ancestor)
        {
            return true;
        }
        Class = Class->ParentClass;
    }
    return false;
}
