/*
 * Lists the four sound categories for reflection, in value order.
 */
#include "Shared/ZMSoundCategory.h"

ZE_ENUM(EZMSoundCategory, Auto, Effects, Interface, Music)
