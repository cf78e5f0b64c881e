// A sound class: a volume and pitch that every voice in the class, and in its child classes,
// plays with. Sound mixes adjust classes while they are pushed. Content assets; the audio device
// reads them on every audio update.
#pragma once

#include "Core/Array.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

struct FSoundClassProperties
{
    GENERATED_BODY(FSoundClassProperties)

    float Volume = 1.f;
    float Pitch = 1.f;
};

class USoundClass : public UObject
{
public:
    GENERATED_BODY(USoundClass, UObject)
    USoundClass() = default;

    // Either side of a link may be authored: each class lists its children and names its parent.
    void PostLoad() override;

    // True for Ancestor itself and for every class below it through ParentClass.
    bool ZE_IsSelfOrChildOf(const USoundClass* Ancestor) const;

    FSoundClassProperties Properties;
    TArray<TObjectPtr<USoundClass>> ChildClasses;
    TObjectPtr<USoundClass> ParentClass;
};
