#include "GameFramework/PrimitiveComponent.h"

#include "UObject/Class.h"

ZE_ENUM(ECollisionEnabled::Type, NoCollision, QueryOnly, PhysicsOnly, QueryAndPhysics)

ZE_BEGIN_REFLECT_IN_PACKAGE(UPrimitiveComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(CollisionEnabled)
ZE_PROPERTY(CollisionProfileName)
ZE_PROPERTY(bGenerateOverlapEvents)
ZE_PROPERTY(bCanEverAffectNavigation)
ZE_END_REFLECT()

UPrimitiveComponent::UPrimitiveComponent() = default;
