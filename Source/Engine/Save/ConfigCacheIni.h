// The config files (GConfig). Each file is a category (GGameIni = "Game", GEngineIni, GGameUserSettingsIni,
// GInputIni): the project's Config/Default<Cat>.ini overlaid by the user's <data>/Config/<Cat>.ini, read on
// first use and again whenever the project or data directory changes. Writes go to the user file only:
// Set* and EmptySection change the cache and Flush writes; SaveConfig writes its class section at once.
//
// Lines: "[Section]", "Key=Value" (sets), "+Key=V" (adds when not there), ".Key=V" (adds),
// "-Key=V" (removes), "!Key=ClearArray" (clears); ';' and '#' start comments. A bad line is skipped
// with a warning and left in the file. A line that is not UTF-8 (a hand edit in another encoding) is
// skipped with a warning naming the file and line and the rest loads; a rewrite cannot keep such a
// line, so the first write copies the original to "<file>.corrupt.<n>". A user file that is not text
// at all (NUL bytes) is moved aside there whole, so defaults stay in force and nothing overwrites it.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/String.h"

#include <memory>

class UClass;
class UObject;

// The values of one section after overlaying: every key with its values in order (one for a
// plain "Key=Value", several for a list; none when a list was cleared).
struct FConfigSection
{
    TMap<FString, TArray<FString>> Values;

    const TArray<FString>* Find(const FString& Key) const { return Values.Find(Key); }
};

class FConfigCacheIni
{
public:
    constexpr FConfigCacheIni() = default;
    ~FConfigCacheIni();
    FConfigCacheIni(const FConfigCacheIni&) = delete;
    FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

    // Filename is a category ("Game"), or a file name or path of one ("Game.ini", ".../DefaultGame.ini").
    // A quoted value comes back without its quotes.
    bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
    bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);
    bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
    bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
    bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);
    // Every value of the key, in order; returns their count.
    int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& OutArray, const FString& Filename);

    void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
    void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
    void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
    void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
    void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
    void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value, const FString& Filename);

    // True when some key of the section has a value.
    bool DoesSectionExist(const TCHAR* Section, const FString& Filename);
    // Leaves the section without values, the project's defaults for it included.
    void EmptySection(const TCHAR* Section, const FString& Filename);

    // Writes the changed user files (all, or the one named); with bRemoveFromCache they are read again on next use.
    void Flush(bool bRemoveFromCache, const FString& Filename = FString());

    // "Game" for any accepted spelling of Filename; empty when it names nothing.
    static FString ZE_GetCategory(const FString& Filename);
    static FString ZE_GetProjectFilePath(const FString& Filename);
    static FString ZE_GetUserFilePath(const FString& Filename);
    // The overlaid section, or null.
    const FConfigSection* ZE_FindSection(const FString& Section, const FString& Filename);
    // Replaces the section of the user file with these lines ("Key=Value", "+Key=V", ...) and writes
    // the file at once, atomically. False (nothing written) when the file cannot be written.
    bool ZE_WriteUserSection(const FString& Section, const TArray<FString>& Lines, const FString& Filename);
    // Forgets every file read, unsaved changes included.
    void ZE_Reset();

    struct FImpl;

private:
    FImpl& GetImpl();
    std::unique_ptr<FImpl> Impl;
};

// Never null; usable from static initialisation on.
extern FConfigCacheIni* GConfig;

extern FString GEngineIni;
extern FString GGameIni;
extern FString GGameUserSettingsIni;
extern FString GInputIni;

namespace ZE
{
// A class's section is its script path ("/Script/Zimble.MySettings"); its file is the nearest config
// category up the class chain ("Engine" when none). Sections of the classes above are read first, so a
// subclass inherits what its parents' sections say. Only CPF_Config properties take part.
void LoadConfigForObject(UObject* Object);
// Rewrites the section of the object's class in the user file with every config property.
void SaveConfigForObject(UObject* Object);
FString GetConfigFilenameForClass(const UClass* Class);
} // namespace ZE
