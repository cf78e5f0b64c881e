/*
 * Supplies the reflection data for the receiver class declared in the fixture.
 */
#include "InputTestFixture.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_BEGIN_REFLECT(UInTestReceiver, nullptr, CLASS_None)
ZE_END_REFLECT()
