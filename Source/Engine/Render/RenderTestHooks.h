// One switch for the render area's recorded state, so every engine start (and any test that runs
// without one) begins clean.
#pragma once

namespace ZE
{
struct FRenderTestHooks
{
    // Forgets the Niagara spawns, scene captures, console-variable sets and screenshot requests, and
    // puts every console variable back to its default. A fresh engine start does this, then
    // registers the built-in assets.
    static void ResetAll();
};
} // namespace ZE
