/*
 * Registers the texture enums and the descriptor fields of both texture classes with reflection;
 * UTexture is abstract, UTexture2D can be instantiated.
 */
#include "Render/Texture.h"

#include "UObject/Class.h"

ZE_ENUM(TextureFilter, TF_Nearest, TF_Bilinear, TF_Trilinear, TF_Default)
ZE_ENUM(TextureAddress, TA_Wrap, TA_Clamp, TA_Mirror)

ZE_BEGIN_REFLECT_IN_PACKAGE(UTexture, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(Filter)
ZE_PROPERTY(SRGB)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UTexture2D, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(SizeX)
ZE_PROPERTY(SizeY)
ZE_PROPERTY(Color)
ZE_END_REFLECT()
