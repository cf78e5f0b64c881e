// The built-in assets every game can name without a content file: the basic shape meshes under
// /Engine/BasicShapes/ and the default materials. Made once and registered with the content
// registry at engine start-up (ZE::FEngineLoopHooks), so loading them never touches a file.
#pragma once

#include "Render/StaticMesh.h"

class UMaterial;

namespace ZE
{
struct FEngineAssets
{
    // Builds what is missing and (re)registers every path; the engine's start-up runs it, tests
    // that boot no engine call it themselves.
    static void Register();

    // "/Engine/BasicShapes/Cube.Cube" and friends; built on first use.
    static UStaticMesh* GetBasicShape(EMeshShape Shape);
    // "/Engine/EngineMaterials/DefaultMaterial.DefaultMaterial".
    static UMaterial* GetDefaultMaterial();
    // "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial", the basic shapes' own.
    static UMaterial* GetBasicShapeMaterial();
};
} // namespace ZE
