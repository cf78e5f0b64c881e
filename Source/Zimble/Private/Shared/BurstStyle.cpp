/*
 * Lists the five burst styles for reflection, in enum order.
 */
#include "Shared/BurstStyle.h"

ZE_ENUM(EBurstStyle, Spark, Shard, Puff, Confetti, Sparkle)
