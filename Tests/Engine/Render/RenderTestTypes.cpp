/*
 * Records each completion event in two parallel arrays, so one index gives the component and its
 * validity then.
 */
#include "RenderTestTypes.h"

#include "GameFramework/NiagaraComponent.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT(URenderTestListener, nullptr, CLASS_None)
ZE_FUNCTION(HandleFinished)
ZE_END_REFLECT()

void URenderTestListener::HandleFinished(UNiagaraComponent* PSystem)
{
    Finished.Add(PSystem);
    bValidWhenFinished.Add(IsValid(PSystem));
}
