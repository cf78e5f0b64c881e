// The content registry: maps /Game/ paths to the data files under Content/ and /Script/ paths to
// native types, keeps every loaded asset for the rest of the process and records what went wrong
// (file, field, message) for tests and validation. StaticLoadObject and the streamable manager
// load through it; the engine loop asks it for level files; tests point its root at a temporary
// folder and register objects at paths in memory.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/String.h"
#include "UObject/WeakObjectPtr.h"

#include <nlohmann/json_fwd.hpp>

class UObject;
class UClass;
class UPackage;

namespace ZE
{
using FJsonValue = nlohmann::ordered_json;

struct FContentError
{
    // The file relative to the content root ("Data/DA_Face.json"), or the path asked for when no file was read.
    FString File;
    // Where in the file ("properties.props[2].mesh"); empty for the file as a whole.
    FString Field;
    FString Message;

    // "Data/DA_Face.json: properties.props[2].mesh: no asset /Game/..."
    FString ToString() const;
};

enum class EContentPathKind : uint8
{
    Game,
    Script,
};

// A path that passed confinement, split into its parts.
struct FContentPath
{
    EContentPathKind Kind = EContentPathKind::Game;
    // "/Game/A/DA_X" or "/Script/Zimble".
    FString PackageName;
    // "DA_X", "BP_X_C", "MyActor".
    FString ObjectName;
    // "Sub" or "Sub.Inner"; empty for the asset itself.
    FString SubPath;

    // The package's last segment ("DA_X").
    FString GetPackageLeaf() const;
    // "/Game/A/DA_X.DA_X[:Sub]".
    FString ToString() const;
    FString GetObjectPath() const { return PackageName + TEXT(".") + ObjectName; }
};

class FContentRegistry
{
public:
    static FContentRegistry& Get();

    // The folder /Game/ maps to; FPaths::ProjectContentDir() unless set. An empty Dir restores that.
    void SetContentRoot(const FString& Dir);
    FString GetContentRoot() const;

    // Only /Game/ and /Script/ paths resolve; "..", ".", backslashes, empty segments and anything
    // else are refused here, before any file is touched. OutReason says why.
    static bool ParsePath(const FString& Path, FContentPath& Out, FString* OutReason = nullptr);
    // The data file of a /Game/ path ("<root>/A/DA_X.json"); empty when refused or not /Game/.
    FString GetFilenameForPath(const FString& Path) const;
    // "A/DA_X.json" for errors.
    static FString GetRelativeFilename(const FContentPath& Path);

    // Makes Path resolve to Object without a file (tests). The object keeps its own name and outer.
    // "/Engine/..." paths are taken too: the built-in assets live there, in memory only, so no
    // file outside /Game/ is ever read; they survive ResetForTests.
    void RegisterObjectAtPath(const FString& Path, UObject* Object);
    void UnregisterPath(const FString& Path);
    // The built-in object at "/Engine/A/B" or "/Engine/A/B.B"; bOutFound says whether the path is a
    // registered one (the object may be gone).
    UObject* ZE_FindEngineObject(const FString& Path, bool& bOutFound) const;

    // What is loaded or registered at Path, without loading; null otherwise.
    UObject* FindLoadedObject(const FString& Path) const;
    bool IsPackageLoaded(const FString& PackageName) const;

    const TArray<FContentError>& GetErrors() const { return Errors; }
    void ClearErrors() { Errors.Reset(); }
    void AddError(const FContentError& Error) { Errors.Add(Error); }
    // Any recorded error whose text (file, field and message) contains Text, ignoring case.
    bool HasError(const TCHAR* Text) const;

    // Loads every .json under the root in name order (level files are only checked for shape and
    // recorded as levels); returns the errors this found.
    TArray<FContentError> ValidateAll();
    // One file of it ("Maps/L_Cube.json"), as ValidateAll checks it; errors are recorded.
    void ValidateFile(const FString& Relative);

    // "L_Cube", "/Game/Maps/L_Cube" or "/Game/Maps/L_Cube.L_Cube" -> "/Game/Maps/L_Cube"; empty when
    // there is no such level file or a short name matches several.
    FString FindLevelFile(const FString& ShortOrLongName);
    // Package names of every level file under the root, sorted.
    TArray<FString> GetLevelPackages();
    // Reads a level file and checks its shape; false with errors recorded.
    bool ReadLevelFile(const FString& PackageName, FJsonValue& Out);

    // Forgets every loaded package (discarded as garbage, names freed), registered paths, errors
    // and the level index. For tests.
    void ResetForTests();
    // Forgets that one package as ResetForTests would, keeping everything else loaded. For tests.
    void UnloadPackageForTests(const FString& PackageName);
    // Moves on at every ResetForTests: what a cache built from loaded content holds is stale once
    // it changes (in the program it never does).
    uint32 ZE_GetGeneration() const { return Generation; }

    // ---- Loader internals ----
    struct FLoadedPackage
    {
        UPackage* Package = nullptr;
        // The data asset or the blueprint class; null for a level.
        UObject* Asset = nullptr;
        bool bBlueprint = false;
        bool bLevel = false;
    };
    const FLoadedPackage* ZE_FindPackage(const FString& PackageName) const { return Loaded.Find(PackageName); }
    void ZE_CommitPackage(const FString& PackageName, const FLoadedPackage& Package);
    // Marks the package and its asset as garbage and renames the package away so its path is free
    // at once; a blueprint class takes its instances and default object with it.
    static void ZE_DiscardPackage(const FLoadedPackage& Package);
    UObject* ZE_FindRegistered(const FContentPath& Path, bool& bOutFoundPackage) const;
    // Reads and parses a content file; on failure records the error and returns false.
    bool ZE_ReadJsonFile(const FContentPath& Path, FJsonValue& Out, bool& bOutMissing, TArray<FContentError>& OutErrors) const;

private:
    void BuildLevelIndex();
    // Names that are not UTF-8 go to OutNotText, escaped, when it is given.
    void CollectJsonFiles(TArray<FString>& OutRelative, TArray<FString>* OutNotText = nullptr) const;

    FString ContentRootOverride;
    TMap<FString, FLoadedPackage> Loaded;
    // Object path (normalised, no sub path) -> object.
    TMap<FString, FWeakObjectPtr> Registered;
    // Same, for the "/Engine/" built-ins.
    TMap<FString, FWeakObjectPtr> EngineObjects;
    TArray<FContentError> Errors;
    bool bLevelIndexBuilt = false;
    TArray<FString> LevelPackages;
    uint32 Generation = 1;
};

// Checks the known shape of a level file's JSON; errors name File.
bool ValidateLevelJson(const FJsonValue& Json, const FString& File, TArray<FContentError>& OutErrors);

// Loads what Path names (confined to /Game/ and /Script/), as StaticLoadObject does but without logging: null with
// OutMessage ("no asset /Game/X.X", "/Game/X.X is a UFoo, not a UBar", ...) on failure. A file
// that fails records its own errors. Hard references inside JSON go through this.
UObject* ResolveContentPath(const FString& Path, const UClass* ExpectedClass, FString& OutMessage);
// A class by native path, unique bare name or blueprint class path (loaded when needed); null
// with OutMessage when unknown, ambiguous, refused or not a child of BaseClass.
UClass* ResolveClassPath(const FString& Path, const UClass* BaseClass, FString& OutMessage);
} // namespace ZE
