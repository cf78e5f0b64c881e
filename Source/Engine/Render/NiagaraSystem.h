// An effect system asset. Headless there is no simulation: the descriptor gives how long one
// run lasts (0 loops until deactivated) and a look (colour, size, count, shape) the software
// renderer draws as sprites. Spawned through UNiagaraFunctionLibrary as UNiagaraComponents.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

// How a spawned component is reused.
enum class ENCPoolMethod : uint8
{
    // Not pooled: freed on completion when auto-destroy is set.
    None,
    // Back to the pool on completion.
    AutoRelease,
    // Kept after completion until ReleaseToPool.
    ManualRelease,
    // ReleaseToPool was called while still running: back to the pool on completion.
    ManualRelease_OnComplete,
    FreeInPool,
};

namespace ZE
{
enum class EEffectShape : uint8
{
    // Sprites thrown out from the origin.
    Burst,
    Sphere,
    Ring,
    // Sprites left behind as the component moves.
    Trail,
};
} // namespace ZE

class UNiagaraSystem : public UObject
{
public:
    GENERATED_BODY(UNiagaraSystem, UObject)
    UNiagaraSystem() = default;

    bool IsLooping() const { return Duration <= 0.f; }

    // ---- The descriptor ----
    // Seconds of game time one run lasts; 0 loops.
    float Duration = 0.f;
    FLinearColor Color = FLinearColor::White;
    float Size = 10.f;
    int32 Count = 16;
    ZE::EEffectShape Shape = ZE::EEffectShape::Burst;
};
