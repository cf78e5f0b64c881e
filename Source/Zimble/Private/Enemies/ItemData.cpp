#include "Enemies/ItemData.h"

ZE_BEGIN_REFLECT(UItemData, nullptr, CLASS_None)
ZE_END_REFLECT()
