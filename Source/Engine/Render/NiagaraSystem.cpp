/*
 * Gives the two enums and the effect system asset their reflection data; the properties bound here
 * are the asset's descriptor values.
 */
#include "Render/NiagaraSystem.h"

#include "UObject/Class.h"

ZE_ENUM(ENCPoolMethod, None, AutoRelease, ManualRelease, ManualRelease_OnComplete, FreeInPool)
ZE_ENUM(ZE::EEffectShape, Burst, Sphere, Ring, Trail)

ZE_BEGIN_REFLECT_IN_PACKAGE(UNiagaraSystem, "/Script/Niagara", nullptr, CLASS_None)
ZE_PROPERTY(Duration)
ZE_PROPERTY(Color)
ZE_PROPERTY(Size)
ZE_PROPERTY(Count)
ZE_PROPERTY(Shape)
ZE_END_REFLECT()
