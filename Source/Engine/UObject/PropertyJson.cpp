/*
 * Converts reflected properties, structs and objects to JSON and back by walking their property
 * descriptions at run time. FReader turns a JSON value into writes at a raw data pointer, and
 * FWriter does the reverse; both recurse through one Value method that picks a branch by property
 * type. The public functions near the end build a short-lived reader or writer for a single call.
 * Read failures go to a shared FJsonReadContext with a field path, and reading carries on past a
 * bad member where it can, so one pass reports several mistakes. Parsing text is a separate
 * earlier step with its own depth limit.
 */
#include "UObject/PropertyJson.h"

#include "Core/Color.h"
#include "Core/IntPoint.h"
#include "Core/Logging.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/StringConv.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "Core/Vector4.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/Property.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogContentJson, Log, All);

namespace ZE
{
namespace
{
// Builds the dotted path shown in error messages. An empty Field means the top level, so "Speed"
// stays "Speed", while Field "Stats" with Name "Speed" gives "Stats.Speed".
FString JoinField(const FString& Field, const FString& Name)
{
    return Field.IsEmpty() ? Name : Field + TEXT(".") + Name;
}

// Adds an array position to a path without a dot, so element 2 of "Items" reads "Items[2]", and a
// later JoinField continues it as "Items[2].Name".
FString IndexField(const FString& Field, int32 Index)
{
    return Field + FString::Printf(TEXT("[%d]"), Index);
}

FString KeyOf(const std::string& Key)
{
    return FromUtf8(Key);
}

// The article is part of each result because Mismatch drops the text straight into "expected %s,
// got %s".
const char* JsonKind(const FJsonValue& Json)
{
    switch (Json.type())
    {
    case FJsonValue::value_t::null:
        return "null";
    case FJsonValue::value_t::boolean:
        return "a bool";
    case FJsonValue::value_t::number_integer:
    case FJsonValue::value_t::number_unsigned:
    case FJsonValue::value_t::number_float:
        return "a number";
    case FJsonValue::value_t::string:
        return "a string";
    case FJsonValue::value_t::array:
        return "an array";
    case FJsonValue::value_t::object:
        return "an object";
    default:
        return "something else";
    }
}

// Always returns false, so a caller can report and fail in one statement. Expected has to carry
// its own article, as in "expected an array, got a number".
bool Mismatch(FJsonReadContext& Context, const FString& Field, const TCHAR* Expected, const FJsonValue& Json)
{
    Context.Error(Field, FString::Printf(TEXT("expected %s, got %s"), Expected, UTF8_TO_TCHAR(JsonKind(Json))));
    return false;
}

// Error messages prefer the C++ name and use the reflected name when the struct has none.
FString StructDisplayName(const UScriptStruct* Struct)
{
    const FString Cpp = Struct->ZE_GetCppName();
    return Cpp.IsEmpty() ? Struct->GetName() : Cpp;
}

// Math structs read and written as arrays, by member name so registration order does not matter.
struct FArrayForm
{
    UScriptStruct* Struct = nullptr;
    TArray<FName> Members;
    // Colours may leave alpha out.
    bool bLastOptional = false;
};

// The table is built once, on the first call, and shared by reader and writer so that both agree
// on member order. A struct whose Get() returns null at that moment is left out for the rest of
// the run, and its values then take the plain object form.
const TArray<FArrayForm>& ArrayForms()
{
    static const TArray<FArrayForm> Forms = []
    {
        TArray<FArrayForm> Out;
        auto Add = [&Out](UScriptStruct* Struct, std::initializer_list<const TCHAR*> Names, bool bLastOptional = false)
        {
            // Skipping null also means FindArrayForm(nullptr) finds no entry.
            if (!Struct)
            {
                return;
            }
            FArrayForm Form;
            Form.Struct = Struct;
            for (const TCHAR* Name : Names)
            {
                Form.Members.Add(FName(Name));
            }
            Form.bLastOptional = bLastOptional;
            Out.Add(Form);
        };
        Add(TBaseStructure<FVector>::Get(), {TEXT("X"), TEXT("Y"), TEXT("Z")});
        Add(TBaseStructure<FVector3f>::Get(), {TEXT("X"), TEXT("Y"), TEXT("Z")});
        Add(TBaseStructure<FVector2D>::Get(), {TEXT("X"), TEXT("Y")});
        Add(TBaseStructure<FVector2f>::Get(), {TEXT("X"), TEXT("Y")});
        Add(TBaseStructure<FVector4>::Get(), {TEXT("X"), TEXT("Y"), TEXT("Z"), TEXT("W")});
        Add(TBaseStructure<FQuat>::Get(), {TEXT("X"), TEXT("Y"), TEXT("Z"), TEXT("W")});
        Add(TBaseStructure<FRotator>::Get(), {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")});
        Add(TBaseStructure<FLinearColor>::Get(), {TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A")}, true);
        Add(TBaseStructure<FColor>::Get(), {TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A")}, true);
        Add(TBaseStructure<FIntPoint>::Get(), {TEXT("X"), TEXT("Y")});
        Add(TBaseStructure<FIntVector>::Get(), {TEXT("X"), TEXT("Y"), TEXT("Z")});
        return Out;
    }();
    return Forms;
}

// A linear search by struct pointer, so a struct derived from one of these does not inherit the
// array form. Null tells the reader to refuse an array and the writer to fall back to an object.
const FArrayForm* FindArrayForm(const UScriptStruct* Struct)
{
    for (const FArrayForm& Form : ArrayForms())
    {
        if (Form.Struct == Struct)
        {
            return &Form;
        }
    }
    return nullptr;
}

// ---- Transform: {"location"/"translation", "rotation" ([pitch, yaw, roll] or a quat [x, y, z, w]), "scale"} ----
bool ReadNumbers(const FJsonValue& Json, double* Out, size_t Count)
{
    if (!Json.is_array() || Json.size() != Count)
    {
        return false;
    }
    for (size_t I = 0; I < Count; ++I)
    {
        if (!Json[I].is_number() || !std::isfinite(Json[I].get<double>()))
        {
            return false;
        }
        Out[I] = Json[I].get<double>();
    }
    return true;
}

// Applies the members in the order the JSON yields them, each one directly to the live transform.
// Members not mentioned keep their current value, and a failure midway leaves the earlier members
// changed. An empty object is therefore valid and changes nothing.
bool ImportTransform(const FJsonValue& Json, void* Value, FString& OutError)
{
    FTransform& Transform = *static_cast<FTransform*>(Value);
    if (!Json.is_object())
    {
        OutError = TEXT("expected an object with location, rotation and scale");
        return false;
    }
    for (auto It = Json.begin(); It != Json.end(); ++It)
    {
        FString Key = KeyOf(It.key());
        // Sized for the longest form, a quat; the three-number forms leave the last slot unused.
        double N[4] = {};
        if (Key == TEXT("location") || Key == TEXT("translation"))
        {
            if (!ReadNumbers(It.value(), N, 3))
            {
                OutError = Key + TEXT(": expected [x, y, z]");
                return false;
            }
            Transform.SetLocation(FVector(N[0], N[1], N[2]));
        }
        else if (Key == TEXT("rotation"))
        {
            // The array's length alone decides the meaning: [0, 90, 0] is pitch, yaw and roll in
            // FRotator's order, while [0, 0, 0, 1] is taken as quat components x, y, z, w.
            if (ReadNumbers(It.value(), N, 3))
            {
                Transform.SetRotation(FRotator(N[0], N[1], N[2]).Quaternion());
            }
            else if (ReadNumbers(It.value(), N, 4))
            {
                Transform.SetRotation(FQuat(N[0], N[1], N[2], N[3]));
            }
            else
            {
                OutError = Key + TEXT(": expected [pitch, yaw, roll] or [x, y, z, w]");
                return false;
            }
        }
        else if (Key == TEXT("scale") || Key == TEXT("scale3D"))
        {
            // A single number is a uniform scale, so 2 becomes (2, 2, 2).
            if (It.value().is_number() && std::isfinite(It.value().get<double>()))
            {
                const double S = It.value().get<double>();
                Transform.SetScale3D(FVector(S, S, S));
            }
            else if (ReadNumbers(It.value(), N, 3))
            {
                Transform.SetScale3D(FVector(N[0], N[1], N[2]));
            }
            else
            {
                OutError = Key + TEXT(": expected a number or [x, y, z]");
                return false;
            }
        }
        else
        {
            // Unknown members are refused here whatever the context's bIgnoreUnknownProperties
            // says, because an import hook is not given the context.
            OutError = Key + TEXT(": unknown member (location, rotation, scale)");
            return false;
        }
    }
    return true;
}

// Uses just the first spelling of each key that ImportTransform accepts, so the output can be read
// back by it.
bool ExportTransform(const void* Value, FJsonValue& Out)
{
    const FTransform& Transform = *static_cast<const FTransform*>(Value);
    const FVector L = Transform.GetLocation();
    const FQuat Q = Transform.GetRotation();
    const FVector S = Transform.GetScale3D();
    Out = FJsonValue::object();
    Out["location"] = {L.X, L.Y, L.Z};
    // A quat keeps the exact value; authors may write [pitch, yaw, roll].
    Out["rotation"] = {Q.X, Q.Y, Q.Z, Q.W};
    Out["scale"] = {S.X, S.Y, S.Z};
    return true;
}

const FStructJsonHooks TransformHooks{&ExportTransform, &ImportTransform};

// Plain soft paths are confined like soft references, so a path read from a save stays in the content.
bool ImportSoftPath(const FJsonValue& Json, void* Value, FString& OutError)
{
    FSoftObjectPath& Path = *static_cast<FSoftObjectPath*>(Value);
    if (Json.is_null() || (Json.is_string() && Json.get_ref<const std::string&>().empty()))
    {
        Path.Reset();
        return true;
    }
    if (!Json.is_string())
    {
        OutError = FString::Printf(TEXT("expected a path string or null, got %s"), UTF8_TO_TCHAR(JsonKind(Json)));
        return false;
    }
    const FString Text = KeyOf(Json.get_ref<const std::string&>());
    FContentPath Parsed;
    FString Reason;
    if (!FContentRegistry::ParsePath(Text, Parsed, &Reason))
    {
        OutError = FString::Printf(TEXT("refused path %s: %s"), *Text, *Reason);
        return false;
    }
    Path.SetPath(Parsed.ToString());
    return true;
}

// An unset path becomes null, which ImportSoftPath turns back into an unset path.
bool ExportSoftPath(const void* Value, FJsonValue& Out)
{
    const FSoftObjectPath& Path = *static_cast<const FSoftObjectPath*>(Value);
    Out = Path.IsNull() ? FJsonValue(nullptr) : FStringToJson(Path.ToString());
    return true;
}

const FStructJsonHooks SoftPathHooks{&ExportSoftPath, &ImportSoftPath};

// The key under which a struct's JSON hooks are kept. Setting and getting must use the same key,
// because the hook comes back as an untyped pointer and is cast to FStructJsonHooks. The static is
// created on first use, so a call during static initialization still finds a built name.
const FName& JsonHookKey()
{
    static const FName Key(TEXT("ZE.Json"));
    return Key;
}

// Floats print with the fewest digits that read back to the same float.
FJsonValue FloatToJson(float Value)
{
    char Buffer[64];
    // std::to_chars writes no terminator, so one is added at Result.ptr before strtod reads the
    // buffer. The shortest form of a float is far below 64 characters, which leaves room for it.
    auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    if (Result.ec != std::errc())
    {
        return FJsonValue(double(Value));
    }
    *Result.ptr = '\0';
    return FJsonValue(std::strtod(Buffer, nullptr));
}

// Holds just the context, so one instance can be reused for nested values. The methods return
// false when something was reported at or below their level. Many write as they go, so false does
// not mean the data is untouched.
class FReader
{
public:
    explicit FReader(FJsonReadContext& InContext) : Context(InContext) {}

    // The order of these tests matters, since one property can match more than one cast. Data
    // points at the value itself, not at its container. Owner is the object that will hold
    // instanced objects found further down, and Field is used solely for messages.
    bool Value(const FProperty* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (const FBoolProperty* Bool = CastField<FBoolProperty>(Prop))
        {
            if (!Json.is_boolean())
            {
                return Mismatch(Context, Field, TEXT("true or false"), Json);
            }
            Bool->SetPropertyValue(Data, Json.get<bool>());
            return true;
        }
        // Must come before the numeric test: a numeric property can carry an enum, and it is then
        // read by entry name rather than as a number.
        if (UEnum* Enum = GetPropertyEnum(Prop))
        {
            return EnumValue(Prop, Enum, Data, Json, Field);
        }
        if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Prop))
        {
            return NumericValue(Numeric, Data, Json, Field);
        }
        if (CastField<FNameProperty>(Prop))
        {
            if (!Json.is_string())
            {
                return Mismatch(Context, Field, TEXT("a name string"), Json);
            }
            FNameProperty::SetPropertyValue(Data, FName(KeyOf(Json.get_ref<const std::string&>())));
            return true;
        }
        if (CastField<FStrProperty>(Prop))
        {
            if (!Json.is_string())
            {
                return Mismatch(Context, Field, TEXT("a string"), Json);
            }
            FStrProperty::SetPropertyValue(Data, KeyOf(Json.get_ref<const std::string&>()));
            return true;
        }
        if (CastField<FTextProperty>(Prop))
        {
            return TextValue(Data, Json, Field);
        }
        if (const FSoftObjectProperty* Soft = CastField<FSoftObjectProperty>(Prop))
        {
            return SoftValue(Soft, Data, Json, Field);
        }
        // Tested before the general object case, so that a class reference is resolved as a class
        // against MetaClass and not as a content object.
        if (const FClassProperty* ClassProp = CastField<FClassProperty>(Prop))
        {
            return ClassValue(ClassProp, Data, Json, Field);
        }
        if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Prop))
        {
            return ObjectValue(Object, Data, Json, Owner, Field);
        }
        if (const FStructProperty* StructProp = CastField<FStructProperty>(Prop))
        {
            // A string for a struct without JSON hooks goes through the property's own text
            // import. With hooks, the string is passed on to Struct so the hook can interpret it,
            // as the soft path structs need.
            if (Json.is_string() && !GetStructJsonHooks(StructProp->Struct))
            {
                return StructFromText(StructProp, Data, Json, Owner, Field);
            }
            return Struct(StructProp->Struct, Data, Json, Owner, Field);
        }
        if (const FArrayProperty* Array = CastField<FArrayProperty>(Prop))
        {
            return ArrayValue(Array, Data, Json, Owner, Field);
        }
        if (const FSetProperty* Set = CastField<FSetProperty>(Prop))
        {
            return SetValue(Set, Data, Json, Owner, Field);
        }
        if (const FMapProperty* Map = CastField<FMapProperty>(Prop))
        {
            return MapValue(Map, Data, Json, Owner, Field);
        }
        Context.Error(Field, TEXT("this property's type has no JSON form"));
        return false;
    }

    // Tries the forms in turn: JSON hook, array, string, object. A hook with an Import function
    // has the last word, so its refusal is not followed by an attempt at another form. This is
    // also the direct entry for JsonToStruct, where no FStructProperty exists.
    bool Struct(const UScriptStruct* StructType, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (const FStructJsonHooks* Hooks = GetStructJsonHooks(StructType); Hooks && Hooks->Import)
        {
            FString Message;
            if (!Hooks->Import(Json, Data, Message))
            {
                // A hook may fail without giving a message; the error then names the struct, for
                // example "not a " followed by its display name.
                Context.Error(Field, Message.IsEmpty() ? FString(TEXT("not a ")) + StructDisplayName(StructType) : Message);
                return false;
            }
            return true;
        }
        if (Json.is_array())
        {
            const FArrayForm* Form = FindArrayForm(StructType);
            if (!Form)
            {
                return Mismatch(Context, Field, TEXT("an object of members"), Json);
            }
            const int32 Count = int32(Json.size());
            const int32 Full = Form->Members.Num();
            // With four members and an optional last one, 3 and 4 elements pass while 2 and 5 do
            // not. When the last is left out, that member keeps the value it had in Data.
            if (Count != Full && !(Form->bLastOptional && Count == Full - 1))
            {
                Context.Error(Field, FString::Printf(TEXT("expected %d numbers for %s"), Full, *StructDisplayName(StructType)));
                return false;
            }
            bool bOk = true;
            for (int32 I = 0; I < Count; ++I)
            {
                FProperty* Member = StructType->FindPropertyByName(Form->Members[I]);
                // Requiring a number here gives one uniform message, and the member's own type
                // still applies its limits in Value, for example when a fraction or a large number
                // is meant for an integer member.
                if (!Member || !Json[size_t(I)].is_number())
                {
                    bOk = Mismatch(Context, IndexField(Field, I), TEXT("a number"), Json[size_t(I)]) && bOk;
                    continue;
                }
                // Value stands to the left of && so that it runs even after an earlier failure.
                // Swapping the operands would stop reading at the first bad element and hide the
                // later errors. The same pattern is used throughout the reader.
                bOk = Value(Member, Member->ContainerPtrToValuePtr<void>(Data), Json[size_t(I)], Owner, IndexField(Field, I)) && bOk;
            }
            return bOk;
        }
        // Reached through JsonToStruct or a struct whose hooks have no Import; Value sends the
        // other strings to StructFromText. This path relies on the struct's text hook and fails
        // when there is none.
        if (Json.is_string())
        {
            const UScriptStruct::FTextHooks& TextHooks = StructType->ZE_GetTextHooks();
            const FString Text = KeyOf(Json.get_ref<const std::string&>());
            if (TextHooks.Import && TextHooks.Import(*Text, Data))
            {
                return true;
            }
            Context.Error(Field, FString::Printf(TEXT("cannot read \"%s\" as %s"), *Text, *StructDisplayName(StructType)));
            return false;
        }
        if (!Json.is_object())
        {
            return Mismatch(Context, Field, TEXT("an object of members"), Json);
        }
        bool bOk = true;
        // Driven by the JSON rather than by the struct, so members missing from the JSON are left
        // as they are. An empty object succeeds and changes nothing.
        for (auto It = Json.begin(); It != Json.end(); ++It)
        {
            const FString Key = KeyOf(It.key());
            const FString MemberField = JoinField(Field, Key);
            FProperty* Member = StructType->FindPropertyByName(FName(Key));
            if (!Member)
            {
                // With bIgnoreUnknownProperties set, an unknown member is skipped silently and
                // does not affect the result. Otherwise it is an error, but the members after it
                // are still read.
                if (!Context.bIgnoreUnknownProperties)
                {
                    Context.Error(MemberField, FString::Printf(TEXT("%s has no member %s"), *StructDisplayName(StructType), *Key));
                    bOk = false;
                }
                continue;
            }
            bOk = Value(Member, Member->ContainerPtrToValuePtr<void>(Data), It.value(), Owner, MemberField) && bOk;
        }
        return bOk;
    }

    // The counterpart of Struct for objects. The object itself is passed down as Owner, so
    // instanced objects found in its properties, even inside structs or containers, are created
    // inside it.
    bool ObjectProperties(UObject* Object, const FJsonValue& Json, const FString& Field)
    {
        if (!Json.is_object())
        {
            return Mismatch(Context, Field, TEXT("an object of properties"), Json);
        }
        bool bOk = true;
        UClass* Class = Object->GetClass();
        for (auto It = Json.begin(); It != Json.end(); ++It)
        {
            const FString Key = KeyOf(It.key());
            const FString PropField = JoinField(Field, Key);
            FProperty* Prop = Class->FindPropertyByName(FName(Key));
            if (!Prop)
            {
                if (!Context.bIgnoreUnknownProperties)
                {
                    Context.Error(PropField, FString::Printf(TEXT("%s has no property %s"), *Class->GetName(), *Key));
                    bOk = false;
                }
                continue;
            }
            bOk = Value(Prop, Prop->ContainerPtrToValuePtr<void>(Object), It.value(), Object, PropField) && bOk;
        }
        return bOk;
    }

private:
    // Accepts names only, not numbers. The actual matching and storing is left to
    // SetEnumPropertyByName, which reports an unknown entry by returning false.
    bool EnumValue(const FProperty* Prop, UEnum* Enum, void* Data, const FJsonValue& Json, const FString& Field)
    {
        if (!Json.is_string())
        {
            return Mismatch(Context, Field, *(TEXT("an entry name of ") + Enum->GetName()), Json);
        }
        const FString Entry = KeyOf(Json.get_ref<const std::string&>());
        if (!SetEnumPropertyByName(Prop, Data, Entry))
        {
            Context.Error(Field, FString::Printf(TEXT("%s has no entry %s"), *Enum->GetName(), *Entry));
            return false;
        }
        return true;
    }

    // Hands the number over in the form the parser kept, integer or floating point, so a large
    // 64-bit integer is not rounded through a double. The setter answers with a reason for
    // refusing, and an empty string means success.
    bool NumericValue(const FNumericProperty* Numeric, void* Data, const FJsonValue& Json, const FString& Field)
    {
        if (!Json.is_number())
        {
            return Mismatch(Context, Field, TEXT("a number"), Json);
        }
        FString Refusal;
        // Has to be tested first, because is_number_integer() is also true for unsigned values,
        // and one above the int64 maximum would not survive get<int64>().
        if (Json.is_number_unsigned())
        {
            Refusal = Numeric->ZE_SetFromInteger(Data, false, Json.get<uint64>());
        }
        else if (Json.is_number_integer())
        {
            const int64 Signed = Json.get<int64>();
            // Passes a sign and a magnitude: -5 becomes true and 5. Subtracting in uint64 keeps
            // the lowest int64 well defined, giving 9223372036854775808, whereas negating it as a
            // signed number would overflow.
            Refusal = Numeric->ZE_SetFromInteger(Data, Signed < 0, Signed < 0 ? uint64(0) - uint64(Signed) : uint64(Signed));
        }
        else
        {
            Refusal = Numeric->ZE_SetFromFloat(Data, Json.get<double>());
        }
        if (!Refusal.IsEmpty())
        {
            Context.Error(Field, FString::Printf(TEXT("%s: %s"), UTF8_TO_TCHAR(Json.dump().c_str()), *Refusal));
            return false;
        }
        return true;
    }

    // A plain string makes unlocalized text. The object form must have "text", while "ns" and
    // "key" may be left out. The text is stored after the whole object has been checked, so a
    // refused one leaves the old value alone.
    bool TextValue(void* Data, const FJsonValue& Json, const FString& Field)
    {
        if (Json.is_string())
        {
            FTextProperty::SetPropertyValue(Data, FText::FromString(KeyOf(Json.get_ref<const std::string&>())));
            return true;
        }
        if (!Json.is_object())
        {
            return Mismatch(Context, Field, TEXT("a string or {\"ns\", \"key\", \"text\"}"), Json);
        }
        // Slots 0, 1 and 2 hold ns, key and text, matching Names by index. A part that is absent
        // stays an empty string.
        FString Parts[3];
        const char* Names[3] = {"ns", "key", "text"};
        bool bOk = true;
        for (auto It = Json.begin(); It != Json.end(); ++It)
        {
            int32 Slot = INDEX_NONE;
            for (int32 I = 0; I < 3; ++I)
            {
                if (It.key() == Names[I])
                {
                    Slot = I;
                }
            }
            const FString PartField = JoinField(Field, KeyOf(It.key()));
            if (Slot == INDEX_NONE)
            {
                Context.Error(PartField, TEXT("unknown text field (ns, key, text)"));
                bOk = false;
            }
            else if (!It.value().is_string())
            {
                bOk = Mismatch(Context, PartField, TEXT("a string"), It.value());
            }
            else
            {
                Parts[Slot] = KeyOf(It.value().get_ref<const std::string&>());
            }
        }
        // Checks presence only. A "text" of the wrong type has already been reported in the loop
        // and is caught by bOk below.
        if (!Json.contains("text"))
        {
            Context.Error(JoinField(Field, TEXT("text")), TEXT("missing"));
            return false;
        }
        if (!bOk)
        {
            return false;
        }
        // Without a namespace and a key there is nothing to look a translation up by, so {"text":
        // "Hi"} ends up the same as the plain string "Hi".
        FTextProperty::SetPropertyValue(Data, Parts[1].IsEmpty() && Parts[0].IsEmpty() ? FText::FromString(Parts[2])
                                                                                       : MakeLocalizedText(Parts[0], Parts[1], Parts[2]));
        return true;
    }

    // Follows the same rules as ImportSoftPath: null and the empty string clear the reference, and
    // other text must parse as a content path. Nothing is looked up or loaded here by this method,
    // only the path is stored.
    bool SoftValue(const FSoftObjectProperty* Soft, void* Data, const FJsonValue& Json, const FString& Field)
    {
        if (Json.is_null())
        {
            Soft->SetSoftObjectPath(Data, FSoftObjectPath());
            return true;
        }
        if (!Json.is_string())
        {
            return Mismatch(Context, Field, TEXT("a path string or null"), Json);
        }
        const FString Path = KeyOf(Json.get_ref<const std::string&>());
        if (Path.IsEmpty())
        {
            Soft->SetSoftObjectPath(Data, FSoftObjectPath());
            return true;
        }
        FContentPath Parsed;
        FString Reason;
        if (!FContentRegistry::ParsePath(Path, Parsed, &Reason))
        {
            Context.Error(Field, FString::Printf(TEXT("refused path %s: %s"), *Path, *Reason));
            return false;
        }
        Soft->SetSoftObjectPath(Data, FSoftObjectPath(Parsed.ToString()));
        return true;
    }

    // ResolveClassPath is given MetaClass as the required base and explains a failure in Message.
    // The property is changed only by null or by a class that resolved.
    bool ClassValue(const FClassProperty* ClassProp, void* Data, const FJsonValue& Json, const FString& Field)
    {
        if (Json.is_null())
        {
            ClassProp->SetObjectPropertyValue(Data, nullptr);
            return true;
        }
        if (!Json.is_string())
        {
            return Mismatch(Context, Field, TEXT("a class path or null"), Json);
        }
        FString Message;
        UClass* Class = ResolveClassPath(KeyOf(Json.get_ref<const std::string&>()), ClassProp->MetaClass, Message);
        if (!Class)
        {
            Context.Error(Field, Message);
            return false;
        }
        ClassProp->SetObjectPropertyValue(Data, Class);
        return true;
    }

    // Chooses between clearing the reference, building or updating an owned object, and pointing
    // at an existing one by path. An instanced property accepts a path too.
    bool ObjectValue(const FObjectPropertyBase* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (Json.is_null())
        {
            Prop->SetObjectPropertyValue(Data, nullptr);
            return true;
        }
        // The object form needs both an instanced property and a plain FObjectProperty. For other
        // properties an object falls through to the mismatch below, whose text depends on whether
        // the property is instanced.
        if (Json.is_object() && IsInstancedProperty(Prop) && CastField<FObjectProperty>(Prop))
        {
            return InstancedValue(Prop, Data, Json, Owner, Field);
        }
        if (!Json.is_string())
        {
            return Mismatch(Context, Field,
                            IsInstancedProperty(Prop) ? TEXT("{\"class\", \"properties\"}, a path or null") : TEXT("a path string or null"),
                            Json);
        }
        FString Message;
        UObject* Object = ResolveContentPath(KeyOf(Json.get_ref<const std::string&>()), Prop->PropertyClass, Message);
        if (!Object)
        {
            Context.Error(Field, Message);
            return false;
        }
        Prop->SetObjectPropertyValue(Data, Object);
        return true;
    }

    // Reads {"class", "name", "properties"}, each of them optional. It settles on a target in
    // three steps: reuse the object already in the property, then one of that name inside Owner,
    // then create a new one. Returns before the property is assigned leave it as it was; after
    // that, a bad entry in "properties" gives false but the target stays assigned.
    bool InstancedValue(const FObjectPropertyBase* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (!Owner)
        {
            // Instanced objects need an outer. Callers reading a loose value may have none, so the
            // transient package takes that role.
            Owner = GetTransientPackage();
        }
        UClass* Class = nullptr;
        FName Name = NAME_None;
        bool bOk = true;
        for (auto It = Json.begin(); It != Json.end(); ++It)
        {
            if (It.key() != "class" && It.key() != "name" && It.key() != "properties")
            {
                Context.Error(JoinField(Field, KeyOf(It.key())), TEXT("unknown field (class, name, properties)"));
                // An unknown field is reported and makes the result false, but the object is still
                // read so that its other mistakes show up as well.
                bOk = false;
            }
        }
        if (Json.contains("class"))
        {
            const FJsonValue& ClassJson = Json["class"];
            FString Message;
            if (!ClassJson.is_string())
            {
                return Mismatch(Context, JoinField(Field, TEXT("class")), TEXT("a class path"), ClassJson);
            }
            Class = ResolveClassPath(KeyOf(ClassJson.get_ref<const std::string&>()), Prop->PropertyClass, Message);
            if (!Class)
            {
                Context.Error(JoinField(Field, TEXT("class")), Message);
                return false;
            }
        }
        if (Json.contains("name"))
        {
            if (!Json["name"].is_string() || Json["name"].get_ref<const std::string&>().empty())
            {
                return Mismatch(Context, JoinField(Field, TEXT("name")), TEXT("an object name"), Json["name"]);
            }
            Name = FName(KeyOf(Json["name"].get_ref<const std::string&>()));
        }

        UObject* Target = nullptr;
        UObject* Existing = Prop->GetObjectPropertyValue(Data);
        // The current object is updated in place if it lives in Owner and agrees with the class
        // and name, where given. This keeps other pointers to it valid and keeps properties the
        // JSON omits. An object with a different outer is not touched, since it belongs to someone
        // else. The class must match exactly; a derived class counts as different.
        if (Existing && Existing->GetOuter() == Owner && (!Class || Existing->GetClass() == Class) &&
            (Name.IsNone() || Existing->GetFName() == Name))
        {
            Target = Existing;
        }
        else if (!Name.IsNone())
        {
            // Looking the name up first avoids creating a second object under a name that is
            // already in use in Owner. With "class" given the found object must be exactly that
            // class; without it, fitting the property's type is enough.
            UObject* Named = StaticFindObjectFast(UObject::StaticClass(), Owner, Name);
            if (Named && (Class ? Named->GetClass() == Class : Named->IsA(Prop->PropertyClass)))
            {
                Target = Named;
            }
            else if (Named)
            {
                Context.Error(JoinField(Field, TEXT("name")),
                              FString::Printf(TEXT("%s is already taken by a %s"), *Name.ToString(), *Named->GetClass()->GetName()));
                return false;
            }
        }
        if (!Target)
        {
            if (!Class)
            {
                // With no class named, the property's declared class is used. If that one is
                // abstract, the check below asks the author to name a concrete class.
                Class = Prop->PropertyClass;
            }
            if (!Class || Class->HasAnyClassFlags(CLASS_Abstract) || !Class->GetDefaultObject())
            {
                Context.Error(JoinField(Field, TEXT("class")), FString::Printf(TEXT("%s is abstract: name a class"),
                                                                               Class ? *Class->GetName() : TEXT("the property's class")));
                return false;
            }
            Target = NewObject<UObject>(Owner, Class, Name);
        }
        // Assigned before the properties are read, so the nested object is already in place while
        // its own members are being filled in.
        Prop->SetObjectPropertyValue(Data, Target);
        if (Json.contains("properties"))
        {
            bOk = ObjectProperties(Target, Json["properties"], JoinField(Field, TEXT("properties"))) && bOk;
        }
        return bOk;
    }

    // Reads the struct from text such as "(X=1,Y=2)" through the property system. The scratch copy
    // starts from the current value, so members the text leaves out keep what they had.
    bool StructFromText(const FStructProperty* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        const FString Text = KeyOf(Json.get_ref<const std::string&>());
        // Read into a copy, so a text refused halfway leaves the struct as it was.
        FScopedPropertyValue Read(Prop);
        Prop->CopyCompleteValue(Read.Get(), Data);
        const TCHAR* End = Prop->ImportText_Direct(*Text, Read.Get(), Owner, PPF_None);
        // Import returns where it stopped, or null on failure. Trailing spaces and tabs are
        // allowed, but leftover text is an error, so "(X=1) abc" is refused instead of being half
        // accepted.
        while (End && (*End == TEXT(' ') || *End == TEXT('\t')))
        {
            ++End;
        }
        if (!End || *End != 0)
        {
            Context.Error(Field, FString::Printf(TEXT("cannot read \"%s\" as %s"), *Text, *StructDisplayName(Prop->Struct)));
            return false;
        }
        Prop->CopyCompleteValue(Data, Read.Get());
        return true;
    }

    // Replaces the old contents. All elements are added first and then read in place, so a refused
    // element still occupies its slot and the later ones keep their JSON index.
    bool ArrayValue(const FArrayProperty* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (!Json.is_array())
        {
            return Mismatch(Context, Field, TEXT("an array"), Json);
        }
        FScriptArrayHelper Helper(Prop, Data);
        Helper.EmptyAndAddValues(int32(Json.size()));
        bool bOk = true;
        for (int32 I = 0; I < int32(Json.size()); ++I)
        {
            bOk = Value(Prop->Inner, Helper.GetRawPtr(I), Json[size_t(I)], Owner, IndexField(Field, I)) && bOk;
        }
        return bOk;
    }

    // Replaces the old contents. Unlike an array, a refused element is left out, so the set can
    // end up smaller than the JSON array.
    bool SetValue(const FSetProperty* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (!Json.is_array())
        {
            return Mismatch(Context, Field, TEXT("an array"), Json);
        }
        FScriptSetHelper Helper(Prop, Data);
        Helper.EmptyElements();
        bool bOk = true;
        for (int32 I = 0; I < int32(Json.size()); ++I)
        {
            // Each element is completed in scratch storage before it is added, because a set
            // places an element by its value and must not have it changed afterwards.
            FScopedPropertyValue Element(Prop->ElementProp);
            if (Value(Prop->ElementProp, Element.Get(), Json[size_t(I)], Owner, IndexField(Field, I)))
            {
                Helper.AddElement(Element.Get());
            }
            else
            {
                bOk = false;
            }
        }
        return bOk;
    }

    // An object key is always a string; numbers and bools are read back from it.
    FJsonValue KeyFromString(const FProperty* KeyProp, const std::string& Key)
    {
        if (CastField<FNumericProperty>(KeyProp) && !GetPropertyEnum(KeyProp))
        {
            // With exceptions turned off, text that is not JSON yields a discarded value, which is
            // not a number. Such a key stays a string, and NumericValue then reports it as
            // "expected a number, got a string".
            FJsonValue Number = FJsonValue::parse(Key, nullptr, false);
            if (Number.is_number())
            {
                return Number;
            }
        }
        if (CastField<FBoolProperty>(KeyProp) && (Key == "true" || Key == "false"))
        {
            return FJsonValue(Key == "true");
        }
        return FJsonValue(Key);
    }

    // Accepts an object, or an array of [key, value] pairs for keys that cannot be written as a
    // string. The old contents are dropped before reading, and entries that fail do not stop the
    // rest.
    bool MapValue(const FMapProperty* Prop, void* Data, const FJsonValue& Json, UObject* Owner, const FString& Field)
    {
        if (!Json.is_object() && !Json.is_array())
        {
            return Mismatch(Context, Field, TEXT("an object or [[key, value], ...]"), Json);
        }
        FScriptMapHelper Helper(Prop, Data);
        Helper.EmptyValues();
        bool bOk = true;
        auto AddPair = [&](const FJsonValue& KeyJson, const FJsonValue& ValueJson, const FString& EntryField)
        {
            // The key is read completely in scratch storage before the lookup, for the same reason
            // as a set element. A key that fails means its value is not read at all.
            FScopedPropertyValue Key(Prop->KeyProp);
            if (!Value(Prop->KeyProp, Key.Get(), KeyJson, Owner, EntryField))
            {
                bOk = false;
                return;
            }
            // When two entries give the same key, both reach the same value and the later one
            // writes over the earlier. The entry exists before its value is read, so a refused
            // value leaves the key in the map.
            void* ValuePtr = Helper.FindOrAdd(Key.Get());
            bOk = Value(Prop->ValueProp, ValuePtr, ValueJson, Owner, EntryField) && bOk;
        };
        if (Json.is_object())
        {
            for (auto It = Json.begin(); It != Json.end(); ++It)
            {
                // Errors name the entry by its key, as in "Scores[7]". In the pair form below the
                // number in brackets is the position in the array instead.
                AddPair(KeyFromString(Prop->KeyProp, It.key()), It.value(), Field + TEXT("[") + KeyOf(It.key()) + TEXT("]"));
            }
            return bOk;
        }
        for (int32 I = 0; I < int32(Json.size()); ++I)
        {
            const FJsonValue& Pair = Json[size_t(I)];
            if (!Pair.is_array() || Pair.size() != 2)
            {
                bOk = Mismatch(Context, IndexField(Field, I), TEXT("[key, value]"), Pair);
                continue;
            }
            AddPair(Pair[0], Pair[1], IndexField(Field, I));
        }
        return bOk;
    }

    // Held by reference, so the error count seen by the caller rises while the reader works.
    FJsonReadContext& Context;
};

// Keeps references to the options and root, so it must not outlive the call that made it. Writing
// has no error channel: a property type without a JSON form becomes null.
class FWriter
{
public:
    FWriter(const FJsonWriteOptions& InOptions, const UObject* InRoot) : Options(InOptions), Root(InRoot) {}

    // Mirrors the order of tests in FReader::Value. A branch added to one usually needs its
    // partner in the other, or written data cannot be read back.
    FJsonValue Value(const FProperty* Prop, const void* Data)
    {
        if (const FBoolProperty* Bool = CastField<FBoolProperty>(Prop))
        {
            return FJsonValue(Bool->GetPropertyValue(Data));
        }
        if (UEnum* Enum = GetPropertyEnum(Prop))
        {
            const int64 EnumValue = GetEnumPropertyValue(Prop, Data);
            // A stored value that matches no entry has no name to write, so the bare number is
            // kept in the output.
            if (Enum->IsValidEnumValue(EnumValue))
            {
                return FStringToJson(Enum->GetNameStringByValue(EnumValue));
            }
            return FJsonValue(EnumValue);
        }
        if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Prop))
        {
            // Single floats take the shortest-digits route, while doubles are written as they are.
            if (CastField<FFloatProperty>(Prop))
            {
                return FloatToJson(float(Numeric->ZE_GetFiniteFloatingPointValue(Data)));
            }
            if (Numeric->IsFloatingPoint())
            {
                return FJsonValue(Numeric->ZE_GetFiniteFloatingPointValue(Data));
            }
            // Signed and unsigned values use separate getters, so an unsigned value above the
            // int64 maximum does not turn negative.
            if (Numeric->IsSigned())
            {
                return FJsonValue(Numeric->GetSignedIntPropertyValue(Data));
            }
            return FJsonValue(Numeric->GetUnsignedIntPropertyValue(Data));
        }
        if (CastField<FNameProperty>(Prop))
        {
            const FName Name = FNameProperty::GetPropertyValue(Data);
            // The none name is written as an empty string rather than as the word its ToString
            // would give.
            return FStringToJson(Name.IsNone() ? FString() : Name.ToString());
        }
        if (CastField<FStrProperty>(Prop))
        {
            return FStringToJson(*FStrProperty::GetPropertyValuePtr(Data));
        }
        if (CastField<FTextProperty>(Prop))
        {
            const FText& Text = *FTextProperty::GetPropertyValuePtr(Data);
            TOptional<FString> Namespace = FTextInspector::GetNamespace(Text);
            TOptional<FString> Key = FTextInspector::GetKey(Text);
            // A non-empty key is what marks text as localized. Text without one is written as a
            // plain string, even if it has a namespace, and both shapes are accepted by
            // FReader::TextValue.
            if (Key.IsSet() && !Key.GetValue().IsEmpty())
            {
                FJsonValue Out = FJsonValue::object();
                Out["ns"] = FStringToJson(Namespace.IsSet() ? Namespace.GetValue() : FString());
                Out["key"] = FStringToJson(Key.GetValue());
                Out["text"] = FStringToJson(Text.ToString());
                return Out;
            }
            return FStringToJson(Text.ToString());
        }
        if (const FSoftObjectProperty* Soft = CastField<FSoftObjectProperty>(Prop))
        {
            const FSoftObjectPath Path = Soft->GetSoftObjectPath(Data);
            return Path.IsNull() ? FJsonValue(nullptr) : FStringToJson(Path.ToString());
        }
        if (const FObjectPropertyBase* ObjectProp = CastField<FObjectPropertyBase>(Prop))
        {
            const UObject* Object = ObjectProp->GetObjectPropertyValue(Data);
            if (!Object)
            {
                return FJsonValue(nullptr);
            }
            // An instanced object is written out in full only when it lies inside Root, or when
            // there is no root. One that belongs elsewhere is written as a path, so its contents
            // are not duplicated. The depth test ends chains of objects that point back at each
            // other: at 64 nested objects the next one is written as a path too.
            if (CastField<FObjectProperty>(Prop) && !CastField<FClassProperty>(Prop) && IsInstancedProperty(Prop) &&
                (!Root || Object->IsIn(Root)) && Depth < 64)
            {
                ++Depth;
                FJsonValue Out = FJsonValue::object();
                Out["class"] = FStringToJson(Object->GetClass()->GetPathName());
                Out["name"] = FStringToJson(Object->GetName());
                Out["properties"] = ObjectProperties(Object);
                --Depth;
                return Out;
            }
            return FStringToJson(Object->GetPathName());
        }
        if (const FStructProperty* StructProp = CastField<FStructProperty>(Prop))
        {
            return Struct(StructProp->Struct, Data);
        }
        if (const FArrayProperty* Array = CastField<FArrayProperty>(Prop))
        {
            FScriptArrayHelper Helper(Array, Data);
            FJsonValue Out = FJsonValue::array();
            for (int32 I = 0; I < Helper.Num(); ++I)
            {
                Out.push_back(Value(Array->Inner, Helper.GetRawPtr(I)));
            }
            return Out;
        }
        if (const FSetProperty* Set = CastField<FSetProperty>(Prop))
        {
            FScriptSetHelper Helper(Set, Data);
            FJsonValue Out = FJsonValue::array();
            for (void* Element : Helper.GetElementPtrs())
            {
                Out.push_back(Value(Set->ElementProp, Element));
            }
            return Out;
        }
        if (const FMapProperty* Map = CastField<FMapProperty>(Prop))
        {
            return MapValue(Map, Data);
        }
        return FJsonValue(nullptr);
    }

    // Tries the most specific form first: JSON hook, text hook, array form, then an object of
    // members. A hook that returns false is not an error here, it just passes the struct on to the
    // next form.
    FJsonValue Struct(const UScriptStruct* StructType, const void* Data)
    {
        if (const FStructJsonHooks* Hooks = GetStructJsonHooks(StructType); Hooks && Hooks->Export)
        {
            FJsonValue Out;
            if (Hooks->Export(Data, Out))
            {
                return Out;
            }
        }
        if (const UScriptStruct::FTextHooks& TextHooks = StructType->ZE_GetTextHooks(); TextHooks.Export)
        {
            FString Text;
            if (TextHooks.Export(Data, Text))
            {
                return FStringToJson(Text);
            }
        }
        if (const FArrayForm* Form = FindArrayForm(StructType))
        {
            FJsonValue Out = FJsonValue::array();
            for (const FName& MemberName : Form->Members)
            {
                const FProperty* Member = StructType->FindPropertyByName(MemberName);
                if (!Member)
                {
                    // Null marks the array form as unusable, so a half-built array is dropped and
                    // the struct is written as an object instead.
                    Out = nullptr;
                    break;
                }
                // Array members are written without looking at SkipFlags, since leaving one out
                // would shift the positions of those after it.
                Out.push_back(Value(Member, Member->ContainerPtrToValuePtr<void>(Data)));
            }
            if (!Out.is_null())
            {
                return Out;
            }
        }
        FJsonValue Out = FJsonValue::object();
        for (TFieldIterator<FProperty> It(StructType); It; ++It)
        {
            if (!It->HasAnyPropertyFlags(Options.SkipFlags))
            {
                Out[ToUtf8(It->GetName())] = Value(*It, It->ContainerPtrToValuePtr<void>(Data));
            }
        }
        return Out;
    }

    // Writes the object's current values without comparing them to defaults. Properties carrying
    // one of the SkipFlags are left out, and the iteration covers the class of the object itself,
    // not of the property that refers to it.
    FJsonValue ObjectProperties(const UObject* Object)
    {
        FJsonValue Out = FJsonValue::object();
        for (TFieldIterator<FProperty> It(Object->GetClass()); It; ++It)
        {
            if (!It->HasAnyPropertyFlags(Options.SkipFlags))
            {
                Out[ToUtf8(It->GetName())] = Value(*It, It->ContainerPtrToValuePtr<void>(Object));
            }
        }
        return Out;
    }

private:
    // Converts the keys first, because a single key decides the shape of the whole map. If each
    // key is a string, number or bool the result is an object; one key that is null, an array or
    // an object turns it into a list of pairs. An empty map gives {}.
    FJsonValue MapValue(const FMapProperty* Map, const void* Data)
    {
        FScriptMapHelper Helper(Map, Data);
        TArray<TPair<void*, void*>> Pairs = Helper.GetPairPtrs();
        TArray<FJsonValue> Keys;
        bool bKeysAreNames = true;
        for (const TPair<void*, void*>& Pair : Pairs)
        {
            FJsonValue Key = Value(Map->KeyProp, Pair.Key);
            bKeysAreNames = bKeysAreNames && (Key.is_string() || Key.is_number() || Key.is_boolean());
            Keys.Add(MoveTemp(Key));
        }
        if (bKeysAreNames)
        {
            FJsonValue Out = FJsonValue::object();
            for (int32 I = 0; I < Pairs.Num(); ++I)
            {
                // A string key is used as it is, since dump() would wrap it in quotes. The number
                // 7 becomes "7" and true becomes "true", which KeyFromString undoes on reading.
                const std::string Key = Keys[I].is_string() ? Keys[I].get<std::string>() : Keys[I].dump();
                Out[Key] = Value(Map->ValueProp, Pairs[I].Value);
            }
            return Out;
        }
        FJsonValue Out = FJsonValue::array();
        for (int32 I = 0; I < Pairs.Num(); ++I)
        {
            // array() states the type outright. In a bare brace list, elements that are themselves
            // pairs starting with a string would be turned into an object by the JSON library.
            Out.push_back(FJsonValue::array({Keys[I], Value(Map->ValueProp, Pairs[I].Value)}));
        }
        return Out;
    }

    const FJsonWriteOptions& Options;
    // The object being exported, or null when a loose value or struct is written.
    const UObject* Root;
    // Counts the instanced objects currently open, not structs or containers.
    int32 Depth = 0;
};
} // namespace

// The count goes up whether or not a list is attached, because NewObjectFromJson compares it to
// tell success from failure. Without a list the error goes to the log so that it is not lost.
void FJsonReadContext::Error(const FString& Field, const FString& Message)
{
    ++NumErrors;
    if (Errors)
    {
        Errors->Add({File, Field, Message});
    }
    else
    {
        UE_LOG(LogContentJson, Warning, TEXT("%s"), *FContentError{File, Field, Message}.ToString());
    }
}

bool JsonToPropertyValue(const FProperty* Property, void* Value, const FJsonValue& Json, UObject* Owner, FJsonReadContext& Context,
                         const FString& Field)
{
    return FReader(Context).Value(Property, Value, Json, Owner, Field);
}

bool JsonToStruct(const UScriptStruct* Struct, void* Data, const FJsonValue& Json, UObject* Owner, FJsonReadContext& Context,
                  const FString& Field)
{
    return FReader(Context).Struct(Struct, Data, Json, Owner, Field);
}

bool JsonToObjectProperties(UObject* Object, const FJsonValue& Properties, FJsonReadContext& Context, const FString& Field)
{
    return FReader(Context).ObjectProperties(Object, Properties, Field);
}

// Creates an object from {"class", "properties"}. Returns null on failure, with the reasons in
// Context. The name comes from the caller, so "name" in the JSON counts as an unknown field here.
UObject* NewObjectFromJson(const FJsonValue& Json, UObject* Outer, FName Name, const UClass* BaseClass, FJsonReadContext& Context,
                           const FString& Field)
{
    if (!Json.is_object())
    {
        Mismatch(Context, Field, TEXT("an object with class and properties"), Json);
        return nullptr;
    }
    // A context may already hold errors from earlier reads, so success is judged by the change:
    // starting at 3 and ending at 3 is success, ending at 4 is not.
    const int32 ErrorsBefore = Context.NumErrors;
    for (auto It = Json.begin(); It != Json.end(); ++It)
    {
        if (It.key() != "class" && It.key() != "properties")
        {
            // Does not return at once, so that class and property errors are collected too. The
            // raised count still makes the call fail at the end.
            Context.Error(JoinField(Field, KeyOf(It.key())), TEXT("unknown field (class, properties)"));
        }
    }
    const FString ClassField = JoinField(Field, TEXT("class"));
    if (!Json.contains("class") || !Json["class"].is_string())
    {
        Context.Error(ClassField, TEXT("expected a class path"));
        return nullptr;
    }
    FString Message;
    UClass* Class =
        ResolveClassPath(KeyOf(Json["class"].get_ref<const std::string&>()), BaseClass ? BaseClass : UObject::StaticClass(), Message);
    if (!Class)
    {
        Context.Error(ClassField, Message);
        return nullptr;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        Context.Error(ClassField, Class->GetName() + TEXT(" is abstract"));
        return nullptr;
    }
    UObject* Object = NewObject<UObject>(Outer ? Outer : GetTransientPackage(), Class, Name);
    if (Json.contains("properties"))
    {
        JsonToObjectProperties(Object, Json["properties"], Context, JoinField(Field, TEXT("properties")));
    }
    // The count covers unknown fields as well as the property errors, which is why the result of
    // JsonToObjectProperties is not looked at. A partly filled object is marked as garbage and not
    // handed out.
    if (Context.NumErrors != ErrorsBefore)
    {
        Object->MarkAsGarbage();
        return nullptr;
    }
    return Object;
}

FJsonValue PropertyValueToJson(const FProperty* Property, const void* Value, const FJsonWriteOptions& Options)
{
    return FWriter(Options, nullptr).Value(Property, Value);
}

FJsonValue StructToJson(const UScriptStruct* Struct, const void* Data, const FJsonWriteOptions& Options)
{
    return FWriter(Options, nullptr).Struct(Struct, Data);
}

FJsonValue ObjectPropertiesToJson(const UObject* Object, const FJsonWriteOptions& Options)
{
    // The object is its own root, so instanced objects inside it are written in full and
    // references to things outside it become paths.
    return FWriter(Options, Object).ObjectProperties(Object);
}

// Produces the shape NewObjectFromJson reads. The object's name is left out, since the reading
// side takes it as an argument.
FJsonValue ObjectToJson(const UObject* Object, const FJsonWriteOptions& Options)
{
    FJsonValue Out = FJsonValue::object();
    Out["class"] = FStringToJson(Object->GetClass()->GetPathName());
    Out["properties"] = ObjectPropertiesToJson(Object, Options);
    return Out;
}

namespace
{
// Follows the parse through the parser's callback, so too deep a value is refused before anything
// walks it; the path kept is where the nesting goes too deep.
class FNestingGuard
{
public:
    // Called by the parser for each event; returning false discards the value concerned. Frames
    // mirrors the containers open at that moment. Once the limit is hit everything further is
    // discarded and Frames is left alone, so the recorded place does not change.
    bool Keep(FJsonValue::parse_event_t Event, FJsonValue& Parsed)
    {
        using EEvent = FJsonValue::parse_event_t;
        if (bTooDeep)
        {
            return false;
        }
        switch (Event)
        {
        case EEvent::object_start:
        case EEvent::array_start:
            // Tested before the push, so exactly MaxJsonNesting open containers are allowed and
            // the next one is refused.
            if (Frames.size() >= size_t(MaxJsonNesting))
            {
                bTooDeep = true;
                Where = PathHere();
                return false;
            }
            Frames.push_back({Event == EEvent::array_start, 0, std::string()});
            return true;
        case EEvent::key:
            Frames.back().Key = Parsed.get<std::string>();
            return true;
        case EEvent::object_end:
        case EEvent::array_end:
            // Pop first, then count: the container that just closed is one element of its parent,
            // so the parent's index is the one to move on.
            Frames.pop_back();
            CountElement();
            return true;
        case EEvent::value:
            CountElement();
            return true;
        }
        return true;
    }

    bool IsTooDeep() const { return bTooDeep; }
    const std::string& GetWhere() const { return Where; }

private:
    // One open container. An array uses Index and an object uses Key, both naming the child being
    // read at the moment.
    struct FFrame
    {
        bool bArray = false;
        int64 Index = 0;
        std::string Key;
    };

    // Index counts finished elements, which makes it the position of the one being read. In [5,
    // {"a": 1}] it is 1 while the object is open. Inside an object, or after the root has closed,
    // there is nothing to count.
    void CountElement()
    {
        if (!Frames.empty() && Frames.back().bArray)
        {
            ++Frames.back().Index;
        }
    }

    // The first few steps name the field; the rest of a run of brackets says nothing more.
    std::string PathHere() const
    {
        constexpr size_t ShownSteps = 8;
        std::string Path;
        for (size_t I = 0; I < Frames.size() && I < ShownSteps; ++I)
        {
            const FFrame& Frame = Frames[I];
            Path += Frame.bArray ? "[" + std::to_string(Frame.Index) + "]" : (Path.empty() ? "" : ".") + Frame.Key;
        }
        return Frames.size() > ShownSteps ? Path + "..." : Path;
    }

    std::vector<FFrame> Frames;
    bool bTooDeep = false;
    std::string Where;
};
} // namespace

// Returns false with OutError set for malformed text or nesting that is too deep. A syntax error
// throws before the assignment, so Out keeps its old value then, while text nested too deep resets
// Out to null. A syntax error later in text that is also too deep is the one reported, because the
// guard is asked after parsing.
bool ParseJson(std::string_view Utf8, FJsonValue& Out, FString& OutError, FString* OutField)
{
    FNestingGuard Guard;
    try
    {
        Out = FJsonValue::parse(Utf8.begin(), Utf8.end(),
                                [&Guard](int, FJsonValue::parse_event_t Event, FJsonValue& Parsed) { return Guard.Keep(Event, Parsed); });
        // A refused container is discarded rather than raised as an exception, so parsing can
        // finish normally with part of the data gone. Out is cleared to keep that remainder from
        // being used.
        if (Guard.IsTooDeep())
        {
            Out = FJsonValue();
            OutError = FString::Printf(TEXT("nested deeper than %d levels"), MaxJsonNesting);
            // Callers that pass OutField get the place separately; for the others it is added to
            // the message. Syntax errors leave OutField unset.
            if (OutField)
            {
                *OutField = FromUtf8(Guard.GetWhere());
            }
            else
            {
                OutError += TEXT(" at ") + FromUtf8(Guard.GetWhere());
            }
            return false;
        }
        return true;
    }
    catch (const FJsonValue::exception& Error)
    {
        std::string What = Error.what();
        // "[json.exception.parse_error.101] parse error at line 2, ..." reads better without the tag.
        if (const size_t Close = What.find("] "); What.rfind("[json.exception", 0) == 0 && Close != std::string::npos)
        {
            What = What.substr(Close + 2);
        }
        OutError = FromUtf8(What);
        return false;
    }
}

// Pretty output is indented by two spaces, and -1 puts everything on one line. Characters outside
// ASCII are kept as UTF-8, and invalid UTF-8 is replaced instead of making dump() throw.
std::string PrintJson(const FJsonValue& Json, bool bPretty)
{
    return Json.dump(bPretty ? 2 : -1, ' ', false, FJsonValue::error_handler_t::replace);
}

// A string gives its bare contents without quotes or escapes; other values give their compact JSON
// text. The string "5" and the number 5 therefore look the same in the result.
FString JsonToFString(const FJsonValue& Json)
{
    return Json.is_string() ? FromUtf8(Json.get_ref<const std::string&>()) : FromUtf8(PrintJson(Json, false));
}

FJsonValue FStringToJson(const FString& Value)
{
    return FJsonValue(ToUtf8(Value));
}

void SetStructJsonHooks(UScriptStruct* Struct, const FStructJsonHooks* Hooks)
{
    check(Struct);
    Struct->ZE_SetHook(JsonHookKey(), Hooks);
}

// Hooks set on the struct win over the built-in ones, so the handling of transforms and soft paths
// can be replaced. Null means the struct has no special JSON form, and both FReader::Struct and
// FWriter::Struct then go on to their other forms.
const FStructJsonHooks* GetStructJsonHooks(const UScriptStruct* Struct)
{
    if (!Struct)
    {
        return nullptr;
    }
    if (const void* Hook = Struct->ZE_GetHook(JsonHookKey()))
    {
        return static_cast<const FStructJsonHooks*>(Hook);
    }
    // Looked up once and compared by pointer. Struct is known not to be null here, so a lookup
    // that gave null cannot match by accident.
    static UScriptStruct* const TransformStruct = TBaseStructure<FTransform>::Get();
    static UScriptStruct* const SoftPathStruct = TBaseStructure<FSoftObjectPath>::Get();
    static UScriptStruct* const SoftClassPathStruct = TBaseStructure<FSoftClassPath>::Get();
    if (Struct == TransformStruct)
    {
        return &TransformHooks;
    }
    // Both path structs share one pair of hooks, which treat the data as an FSoftObjectPath. This
    // depends on FSoftClassPath having that type as its base at the start of the object.
    if (Struct == SoftPathStruct || Struct == SoftClassPathStruct)
    {
        return &SoftPathHooks;
    }
    return nullptr;
}
} // namespace ZE
