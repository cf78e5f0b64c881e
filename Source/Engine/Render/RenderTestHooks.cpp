/*
 * Clears the render area's records and console settings in one call, and hooks that call into
 * engine startup ahead of the built-in assets.
 */
#include "Render/RenderTestHooks.h"

#include "GameFramework/EngineLoop.h"
#include "GameFramework/SceneCaptureComponent2D.h"
#include "Render/ConsoleManager.h"
#include "Render/EngineAssets.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "Render/Screenshot.h"

namespace ZE
{
namespace
{
// The hook is added while static objects are initialised, before an engine loop can start.
const int32 GStartupHook = FEngineLoopHooks::AddStartupHook(
    []
    {
        FRenderTestHooks::ResetAll();
        FEngineAssets::Register();
    });
} // namespace

void FRenderTestHooks::ResetAll()
{
    FNiagaraTestHooks::ResetRecords();
    FSceneCaptureTestHooks::ResetRecords();
    FConsoleTestHooks::ResetRecords();
    FConsoleTestHooks::ResetToDefaults();
    FScreenshotHooks::ResetRecords();
}
} // namespace ZE
