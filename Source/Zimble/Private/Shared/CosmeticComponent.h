// The module's one set of cosmetic flags for mesh components made at run time (weapon visuals,
// the hero's feedback meshes): they only decorate, so they take no part in indirect lighting,
// distance fields, sky captures or ray tracing.
#pragma once

class UPrimitiveComponent;

// Null does nothing.
void EnsureCosmeticComponent(UPrimitiveComponent* component);
