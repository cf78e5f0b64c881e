/*
 * Keeps the console variables by name and logs the sets made on them. One manager, built on first
 * use, registers the built-in variables and owns them all; a variable holds its value as text,
 * integer and float at once. Every Set also appends to a shared list that the test hooks read and
 * clear. At static initialisation a function is hooked into the game user settings that writes
 * their values into these variables.
 */
#include "Render/ConsoleManager.h"

#include "Core/Char.h"
#include "Core/Map.h"
#include "Core/UniquePtr.h"
#include "GameFramework/EngineLoop.h"
#include "Save/GameUserSettings.h"

namespace
{
// The type given at registration; it decides which of the stored forms the getters answer from.
enum class EValueType : uint8
{
    Int,
    Float,
    String,
};

class FConsoleVariable final : public IConsoleVariable
{
public:
    FConsoleVariable(FString InName, EValueType InType, FString InDefault, FString InHelp, uint32 InFlags)
        : Name(MoveTemp(InName)), Type(InType), Default(MoveTemp(InDefault)), Help(MoveTemp(InHelp)), Flags(EConsoleVariableFlags(InFlags))
    {
        // Resetting goes straight to Assign, so registering a variable leaves no set record.
        Reset();
    }

    void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy) override;
    // A float is cut towards zero, so 59.9 reads as 59. Int and string variables both use the
    // integer parsed from the text.
    int32 GetInt() const override { return Type == EValueType::Float ? int32(FloatValue) : IntValue; }
    // An int variable answers from its integer even if it was set with a fraction: "2.7" reads as
    // 2.0, the same value GetInt sees.
    float GetFloat() const override { return Type == EValueType::Int ? float(IntValue) : FloatValue; }
    // Numbers are formatted from the parsed value and not from the text that was set, so an int
    // variable set to "abc" reads back as "0".
    FString GetString() const override
    {
        switch (Type)
        {
        case EValueType::Int:
            return FString::FromInt(IntValue);
        case EValueType::Float:
            return FString::SanitizeFloat(FloatValue);
        default:
            return StringValue;
        }
    }
    const TCHAR* GetHelp() const override { return *Help; }
    EConsoleVariableFlags GetFlags() const override { return Flags; }

    void Reset() { Assign(*Default); }

private:
    // The single place where the value changes; it updates the three forms together so that they
    // come from the same text.
    void Assign(const TCHAR* InValue)
    {
        StringValue = InValue;
        IntValue = FCString::Atoi(InValue);
        FloatValue = FCString::Atof(InValue);
    }

    FString Name;
    EValueType Type;
    FString Default;
    FString Help;
    EConsoleVariableFlags Flags;
    FString StringValue;
    int32 IntValue = 0;
    float FloatValue = 0.f;
};

// A function-local static, so the list exists by the time the first Set needs it, whatever the
// order of static initialisation. It grows with each Set until ResetRecords empties it.
TArray<ZE::FConsoleVariableSet>& Sets()
{
    static TArray<ZE::FConsoleVariableSet> List;
    return List;
}

// The newest value wins whatever SetBy says: the source is recorded but not compared with earlier
// ones. Setting the value a variable already has adds a record too.
void FConsoleVariable::Set(const TCHAR* InValue, EConsoleVariableFlags SetBy)
{
    // Null counts as empty text.
    const TCHAR* Value = InValue ? InValue : TEXT("");
    Assign(Value);
    ZE::FConsoleVariableSet& Record = Sets().AddDefaulted_GetRef();
    Record.Name = Name;
    Record.Value = Value;
    // Keeps only the bits that say who set it and drops other flags passed along.
    Record.SetBy = EConsoleVariableFlags(SetBy & ECVF_SetByMask);
    Record.Frame = GFrameCounter;
}

class FConsoleManager final : public IConsoleManager
{
public:
    FConsoleManager()
    {
        // The literal's type picks the overload and so the variable's type: 4 makes an int, while
        // 100.f below makes a float. Dropping the .f would change how the variable reads its
        // values.
        RegisterConsoleVariable(TEXT("r.MotionBlurQuality"), 4, TEXT("Motion blur quality, 0 (off) to 4."), ECVF_Scalability);
        RegisterConsoleVariable(TEXT("r.ScreenPercentage"), 100.f, TEXT("Rendering resolution, in percent of the output."),
                                ECVF_Scalability);
        RegisterConsoleVariable(TEXT("r.VSync"), 0, TEXT("Wait for vertical sync (0/1)."));
        RegisterConsoleVariable(TEXT("r.FullScreenMode"), 1, TEXT("0 full screen, 1 windowed full screen, 2 windowed."));
        RegisterConsoleVariable(TEXT("t.MaxFPS"), 0.f, TEXT("Frame-rate limit; 0 for none."));
        RegisterConsoleVariable(TEXT("sg.ResolutionQuality"), 100.f, TEXT("Scalability group: resolution."), ECVF_ScalabilityGroup);
        for (const TCHAR* Group :
             {TEXT("sg.ViewDistanceQuality"), TEXT("sg.AntiAliasingQuality"), TEXT("sg.ShadowQuality"),
              TEXT("sg.GlobalIlluminationQuality"), TEXT("sg.ReflectionQuality"), TEXT("sg.PostProcessQuality"), TEXT("sg.TextureQuality"),
              TEXT("sg.EffectsQuality"), TEXT("sg.FoliageQuality"), TEXT("sg.ShadingQuality")})
        {
            RegisterConsoleVariable(Group, 3, TEXT("Scalability group, 0 (low) to 4 (cinematic)."), ECVF_ScalabilityGroup);
        }
    }

    // The unnamed bool is accepted for the interface and ignored, here and in FindConsoleObject.
    IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool = true) const override
    {
        IConsoleObject* Object = FindConsoleObject(Name, false);
        return Object ? Object->AsVariable() : nullptr;
    }

    IConsoleObject* FindConsoleObject(const TCHAR* Name, bool = true) const override
    {
        if (!Name)
        {
            return nullptr;
        }
        // FString keys hash and compare ignoring case, as console names do.
        const TUniquePtr<FConsoleVariable>* Found = Variables.Find(FString(Name));
        return Found ? Found->Get() : nullptr;
    }

    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help,
                                              uint32 Flags = ECVF_Default) override
    {
        // Defaults of every type are kept as text, so Reset can parse them the same way a Set
        // does.
        return Register(Name, EValueType::Int, FString::FromInt(DefaultValue), Help, Flags);
    }
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help,
                                              uint32 Flags = ECVF_Default) override
    {
        return Register(Name, EValueType::Float, FString::SanitizeFloat(DefaultValue), Help, Flags);
    }
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help,
                                              uint32 Flags = ECVF_Default) override
    {
        return Register(Name, EValueType::String, DefaultValue, Help, Flags);
    }

    // Leaves the record list alone, since Reset does not go through Set.
    void ResetToDefaults()
    {
        for (auto& Pair : Variables)
        {
            Pair.Value->Reset();
        }
    }

private:
    // The first registration of a name wins: a second one gets the existing variable back, with
    // its type, default, help and current value unchanged.
    IConsoleVariable* Register(const TCHAR* Name, EValueType Type, const FString& Default, const TCHAR* Help, uint32 Flags)
    {
        if (IConsoleVariable* Existing = FindConsoleVariable(Name, false))
        {
            return Existing;
        }
        // The map holds pointers, so a variable stays at the same address when the map grows and
        // the pointer returned here remains valid.
        TUniquePtr<FConsoleVariable>& Slot = Variables.Add(
            FString(Name), MakeUnique<FConsoleVariable>(FString(Name), Type, Default, FString(Help ? Help : TEXT("")), Flags));
        return Slot.Get();
    }

    TMap<FString, TUniquePtr<FConsoleVariable>> Variables;
};

// Built on first use, so code that runs during static initialisation can already ask for a
// variable.
FConsoleManager& Manager()
{
    static FConsoleManager Instance;
    return Instance;
}

// A name that is not registered is skipped. The call goes through the interface pointer because
// the class's own text Set would hide the numeric overloads.
void SetVariable(const TCHAR* Name, int32 Value)
{
    if (IConsoleVariable* Variable = Manager().FindConsoleVariable(Name))
    {
        Variable->Set(Value, ECVF_SetByGameSetting);
    }
}

void SetVariable(const TCHAR* Name, float Value)
{
    if (IConsoleVariable* Variable = Manager().FindConsoleVariable(Name))
    {
        Variable->Set(Value, ECVF_SetByGameSetting);
    }
}

// What ApplySettings pushes.
void ApplyUserSettings(const UGameUserSettings& Settings)
{
    SetVariable(TEXT("r.VSync"), Settings.IsVSyncEnabled() ? 1 : 0);
    SetVariable(TEXT("t.MaxFPS"), Settings.GetFrameRateLimit());
    float ScaleNormalized = 0.f;
    float ScaleValue = 100.f;
    float MinScale = 0.f;
    float MaxScale = 0.f;
    // Fills all four values, of which only the scale itself is used; the other three are there for
    // the call's sake.
    Settings.GetResolutionScaleInformationEx(ScaleNormalized, ScaleValue, MinScale, MaxScale);
    SetVariable(TEXT("r.ScreenPercentage"), ScaleValue);
    // The enum's numbers are passed on as they are, so they have to agree with the modes listed in
    // the variable's help text.
    SetVariable(TEXT("r.FullScreenMode"), int32(Settings.GetFullscreenMode()));
    SetVariable(TEXT("sg.ViewDistanceQuality"), Settings.GetViewDistanceQuality());
    SetVariable(TEXT("sg.AntiAliasingQuality"), Settings.GetAntiAliasingQuality());
    SetVariable(TEXT("sg.ShadowQuality"), Settings.GetShadowQuality());
    SetVariable(TEXT("sg.GlobalIlluminationQuality"), Settings.GetGlobalIlluminationQuality());
    SetVariable(TEXT("sg.ReflectionQuality"), Settings.GetReflectionQuality());
    SetVariable(TEXT("sg.PostProcessQuality"), Settings.GetPostProcessingQuality());
    SetVariable(TEXT("sg.TextureQuality"), Settings.GetTextureQuality());
    SetVariable(TEXT("sg.EffectsQuality"), Settings.GetVisualEffectQuality());
    SetVariable(TEXT("sg.FoliageQuality"), Settings.GetFoliageQuality());
    SetVariable(TEXT("sg.ShadingQuality"), Settings.GetShadingQuality());
}

// The constant exists only so that its initialiser runs at startup and installs the hook; its
// value is not read here.
const bool GUserSettingsHook = []
{
    ZE::FGameUserSettingsHooks::ApplyToConsoleVariables = &ApplyUserSettings;
    return true;
}();
} // namespace

IConsoleManager& IConsoleManager::Get()
{
    return Manager();
}

namespace ZE
{
// Refers to the live list, so later sets show up in it and ResetRecords empties it.
const TArray<FConsoleVariableSet>& FConsoleTestHooks::GetSets()
{
    return Sets();
}

// Forgets the history only; the variables keep their current values.
void FConsoleTestHooks::ResetRecords()
{
    Sets().Empty();
}

void FConsoleTestHooks::ResetToDefaults()
{
    Manager().ResetToDefaults();
}
} // namespace ZE
