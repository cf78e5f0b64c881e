/*
 * Registers the recorder's handler with reflection, so dynamic delegates can bind it.
 */
#include "Zimble/Feedback/GameEventRecorder.h"

ZE_BEGIN_REFLECT(UGameEventRecorder, nullptr, CLASS_None)
ZE_FUNCTION(HandleGameEvent)
ZE_END_REFLECT()
