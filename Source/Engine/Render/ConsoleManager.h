// Console variables: named settings the renderer and the frame limiter read (r.ScreenPercentage,
// t.MaxFPS, r.VSync, the scalability groups sg.*). The layer registers the ones games touch;
// game code finds them by name and sets them, and UGameUserSettings::ApplySettings pushes the
// video settings into them. Every set is recorded for tests.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

enum EConsoleVariableFlags : uint32
{
    ECVF_Default = 0x0,
    ECVF_Cheat = 0x1,
    ECVF_ReadOnly = 0x4,
    ECVF_Unregistered = 0x8,
    ECVF_RenderThreadSafe = 0x20,
    ECVF_Scalability = 0x40,
    ECVF_ScalabilityGroup = 0x80,

    // Who set a value (the top byte).
    ECVF_SetByConstructor = 0x00000000,
    ECVF_SetByScalability = 0x01000000,
    ECVF_SetByGameDefault = 0x02000000,
    ECVF_SetByProjectSetting = 0x03000000,
    ECVF_SetBySystemSettingsIni = 0x04000000,
    ECVF_SetByDeviceProfile = 0x05000000,
    ECVF_SetByGameSetting = 0x06000000,
    ECVF_SetByConsoleVariablesIni = 0x07000000,
    ECVF_SetByCommandline = 0x08000000,
    ECVF_SetByCode = 0x09000000,
    ECVF_SetByConsole = 0x0A000000,
    ECVF_SetByMask = 0xFF000000,
};

class IConsoleVariable;

class IConsoleObject
{
public:
    virtual ~IConsoleObject() = default;
    virtual const TCHAR* GetHelp() const = 0;
    virtual EConsoleVariableFlags GetFlags() const = 0;
    virtual IConsoleVariable* AsVariable() { return nullptr; }
};

class IConsoleVariable : public IConsoleObject
{
public:
    // Every set applies, whoever sets it; SetBy is kept in the record.
    virtual void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
    void Set(bool InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(InValue ? TEXT("1") : TEXT("0"), SetBy); }
    void Set(int32 InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::FromInt(InValue), SetBy); }
    void Set(float InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::SanitizeFloat(InValue), SetBy); }

    virtual bool GetBool() const { return GetInt() != 0; }
    virtual int32 GetInt() const = 0;
    virtual float GetFloat() const = 0;
    virtual FString GetString() const = 0;
    IConsoleVariable* AsVariable() override { return this; }
};

class IConsoleManager
{
public:
    static IConsoleManager& Get();
    virtual ~IConsoleManager() = default;

    // Null for an unknown name (names ignore case).
    virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
    virtual IConsoleObject* FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
    // An existing name gives back the variable already there.
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help,
                                                      uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help,
                                                      uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help,
                                                      uint32 Flags = ECVF_Default) = 0;
};

namespace ZE
{
struct FConsoleVariableSet
{
    FString Name;
    // As given, before the variable's type read it.
    FString Value;
    EConsoleVariableFlags SetBy = ECVF_SetByCode;
    uint64 Frame = 0;
};

struct FConsoleTestHooks
{
    // Every set since the last reset, oldest first.
    static const TArray<FConsoleVariableSet>& GetSets();
    static void ResetRecords();
    // Every variable back to its default value (a fresh engine start does this).
    static void ResetToDefaults();
};
} // namespace ZE
