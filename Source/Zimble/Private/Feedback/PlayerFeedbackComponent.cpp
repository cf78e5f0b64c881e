#include "Feedback/PlayerFeedbackComponent.h"

ZE_BEGIN_REFLECT(UPlayerFeedbackComponent, nullptr, CLASS_None)
ZE_PROPERTY(accentColor)
ZE_FUNCTION(SetAccentColor)
ZE_FUNCTION(GetAccentColor)
ZE_END_REFLECT()

UPlayerFeedbackComponent::UPlayerFeedbackComponent()
{
    // Its listeners (health, dash, wallet, progression) are event-driven.
    PrimaryComponentTick.bCanEverTick = false;
}
