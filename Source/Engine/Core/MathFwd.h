// Forward declarations of the math types, so FMath and each math header can name the others
// before they are defined. Included by every math header; game code includes the real headers.
#pragma once

#include "Core/CoreTypes.h"

namespace UE::Math
{
template <typename T> struct TVector;
template <typename T> struct TVector2;
} // namespace UE::Math

using FVector = UE::Math::TVector<double>;
using FVector3d = UE::Math::TVector<double>;
using FVector3f = UE::Math::TVector<float>;
using FVector2D = UE::Math::TVector2<double>;
using FVector2d = UE::Math::TVector2<double>;
using FVector2f = UE::Math::TVector2<float>;

struct FVector4;
struct FIntPoint;
struct FIntVector;
struct FRotator;
struct FQuat;
struct FMatrix;
class FTransform;
struct FLinearColor;
struct FColor;
struct FBox;
struct FBox2D;
struct FSphere;
struct FBoxSphereBounds;

enum EForceInit
{
    ForceInit,
    ForceInitToZero
};

enum ENoInit
{
    NoInit
};

namespace EAxis
{
enum Type
{
    None,
    X,
    Y,
    Z
};
} // namespace EAxis
