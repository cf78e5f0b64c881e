/*
 * Passes the face names, and Count's Hidden mark, to reflection macros.
 */
#include "Shared/CubeSide.h"

ZE_ENUM(ECubeSide, Top, Bottom, North, South, East, West, Count)
ZE_ENUM_META(ECubeSide, Count, "Hidden", "")
