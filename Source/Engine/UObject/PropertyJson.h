// Reflected values to and from JSON, the one form content files and save games share. The content
// loader reads data assets, blueprint defaults and level overrides through it; save games write
// every non-transient property with it and read them back. Errors name the file and the field
// path ("properties.props[2].mesh") and never stop the rest of the object from being read.
//
//   numbers, bools, strings as such; FText as a string or {"ns", "key", "text"}; enums by entry name;
//   math structs (vectors, rotators [pitch, yaw, roll], colours, points, quats) as arrays or objects;
//   other structs as objects by member name (missing members keep their values) or their text form;
//   arrays and sets as arrays; maps as objects in order or [[key, value], ...];
//   references, hard or soft, as path strings or null; instanced objects as {"class", "name", "properties"}.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "UObject/AssetRegistry.h"
#include "UObject/ObjectMacros.h"

#include <nlohmann/json.hpp>

#include <string_view>

class FProperty;
class UObject;
class UClass;
class UScriptStruct;

namespace ZE
{
struct FJsonReadContext
{
    // Named in every error.
    FString File;
    // Where errors go; null logs them as warnings instead.
    TArray<FContentError>* Errors = nullptr;
    // Save games ignore names they no longer know.
    bool bIgnoreUnknownProperties = false;
    int32 NumErrors = 0;

    void Error(const FString& Field, const FString& Message);
};

struct FJsonWriteOptions
{
    // Properties with any of these flags are left out.
    EPropertyFlags SkipFlags = CPF_Transient;
};

// Reads Json into the value at Value (a value of Property's type). Owner is the outer of instanced
// objects made on the way. False when anything inside was wrong (what could be read is read).
bool JsonToPropertyValue(const FProperty* Property, void* Value, const FJsonValue& Json, UObject* Owner, FJsonReadContext& Context,
                         const FString& Field);
bool JsonToStruct(const UScriptStruct* Struct, void* Data, const FJsonValue& Json, UObject* Owner, FJsonReadContext& Context,
                  const FString& Field);
// Properties is an object of reflected names (authored or C++) to values.
bool JsonToObjectProperties(UObject* Object, const FJsonValue& Properties, FJsonReadContext& Context,
                            const FString& Field = TEXT("properties"));
// {"class", "properties"}: a new object of that class in Outer; null (errors recorded) on any error.
UObject* NewObjectFromJson(const FJsonValue& Json, UObject* Outer, FName Name, const UClass* BaseClass, FJsonReadContext& Context,
                           const FString& Field = FString());

FJsonValue PropertyValueToJson(const FProperty* Property, const void* Value, const FJsonWriteOptions& Options = FJsonWriteOptions());
FJsonValue StructToJson(const UScriptStruct* Struct, const void* Data, const FJsonWriteOptions& Options = FJsonWriteOptions());
// {"name": value, ...} in table order.
FJsonValue ObjectPropertiesToJson(const UObject* Object, const FJsonWriteOptions& Options = FJsonWriteOptions());
// {"class": "/Script/Zimble.X", "properties": {...}}.
FJsonValue ObjectToJson(const UObject* Object, const FJsonWriteOptions& Options = FJsonWriteOptions());

// Deeper than any authored file; every walk over a parsed value (copies included) recurses this far at most.
inline constexpr int32 MaxJsonNesting = 256;

// Parsing and printing; UTF-8 throughout. Nesting deeper than MaxJsonNesting is refused while
// reading, with OutField naming where it starts ("blueprint.defaults.Stats[0]").
bool ParseJson(std::string_view Utf8, FJsonValue& Out, FString& OutError, FString* OutField = nullptr);
std::string PrintJson(const FJsonValue& Json, bool bPretty = true);
FString JsonToFString(const FJsonValue& Json);
FJsonValue FStringToJson(const FString& Value);

// A struct's own JSON form (a key by its name, ...). The hooks must outlive the program.
struct FStructJsonHooks
{
    bool (*Export)(const void* Value, FJsonValue& Out) = nullptr;
    // False with OutError set when Json is not a value of the struct.
    bool (*Import)(const FJsonValue& Json, void* Value, FString& OutError) = nullptr;
};
void SetStructJsonHooks(UScriptStruct* Struct, const FStructJsonHooks* Hooks);
const FStructJsonHooks* GetStructJsonHooks(const UScriptStruct* Struct);
} // namespace ZE
