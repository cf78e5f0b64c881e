// A sound mix: volume and pitch adjustments for sound classes, in force while the mix is the
// base mix or pushed as a modifier (UGameplayStatics or the audio device). Content assets.
#pragma once

#include "Core/Array.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class USoundClass;

struct FSoundClassAdjuster
{
    GENERATED_BODY(FSoundClassAdjuster)

    TObjectPtr<USoundClass> SoundClassObject;
    float VolumeAdjuster = 1.f;
    float PitchAdjuster = 1.f;
    // Also adjusts every class below SoundClassObject.
    bool bApplyToChildren = false;
};

class USoundMix : public UObject
{
public:
    GENERATED_BODY(USoundMix, UObject)
    USoundMix() = default;

    TArray<FSoundClassAdjuster> SoundClassEffects;
};
