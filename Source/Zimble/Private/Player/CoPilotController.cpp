/*
 * Registers the controller class for reflection, listing no properties or functions.
 */
#include "Player/CoPilotController.h"

ZE_BEGIN_REFLECT(ACoPilotController, nullptr, CLASS_None)
ZE_END_REFLECT()
