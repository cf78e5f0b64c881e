// UObject::LoadConfig / SaveConfig: config properties to and from their class's section, in the
// reflected text form. Lists are "!Key=ClearArray" then one "+Key=value" per entry, maps "+Key=(K,V)".
#include "Core/Char.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Save/ConfigCacheIni.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/Property.h"

DEFINE_LOG_CATEGORY_STATIC(LogConfigObject, Log, All);

namespace ZE
{
namespace
{
const TCHAR* SkipBlanks(const TCHAR* P)
{
    while (*P && FChar::IsWhitespace(*P))
    {
        ++P;
    }
    return P;
}

bool StartsWithWordIgnoringCase(const FString& Text, const TCHAR* Word)
{
    return Text.StartsWith(Word, ESearchCase::IgnoreCase);
}

// Outside ( ) a string is the rest of the line, so what the line reader would trim or take as a
// quoted or localised form must be written quoted.
bool NeedsQuotes(const FProperty* Property, const FString& Exported)
{
    // Only strings, names and texts are quoted here; for other property types the exported form is
    // written unchanged.
    const bool bText = CastField<FTextProperty>(Property) != nullptr;
    if (!bText && !CastField<FStrProperty>(Property) && !CastField<FNameProperty>(Property))
    {
        return false;
    }
    // "Key=" already reads back as an empty string, and the check also protects the indexing
    // below.
    if (Exported.IsEmpty())
    {
        return false;
    }
    if (bText && (StartsWithWordIgnoringCase(Exported, TEXT("NSLOCTEXT(")) || StartsWithWordIgnoringCase(Exported, TEXT("LOCTEXT(")) ||
                  StartsWithWordIgnoringCase(Exported, TEXT("INVTEXT("))))
    {
        // Already in its own quoted form when it came from a localised or invariant text.
        return false;
    }
    return FChar::IsWhitespace(Exported[0]) || FChar::IsWhitespace(Exported[Exported.Len() - 1]) || Exported[0] == u'"' ||
           Exported.Contains(TEXT("\n")) || Exported.Contains(TEXT("\r"));
}

// Exports one value as it should appear in a line. Quotes are added only for PPF_None, where the
// value fills the rest of the line; with PPF_Delimited the exporter's own form is used, as the
// value sits inside a map entry.
FString ExportValue(const FProperty* Property, const void* Value, UObject* Owner, int32 PortFlags)
{
    FString Out;
    Property->ExportTextItem_Direct(Out, Value, nullptr, Owner, PortFlags);
    if (PortFlags == PPF_None && NeedsQuotes(Property, Out))
    {
        Out = QuoteString(Out);
    }
    return Out;
}

// The counterpart of ImportMapEntry: an integer key 3 with the value 7 gives "(3,7)".
FString ExportMapEntry(const FMapProperty* Map, const void* Key, const void* Value, UObject* Owner)
{
    return TEXT("(") + ExportValue(Map->KeyProp, Key, Owner, PPF_Delimited) + TEXT(",") +
           ExportValue(Map->ValueProp, Value, Owner, PPF_Delimited) + TEXT(")");
}

// Reads into Dest only when the whole text is a value; a struct keeps the members the text leaves out.
bool ImportValue(const FProperty* Property, const FString& Text, void* Dest, UObject* Owner)
{
    // Parses into a scratch copy, because an import that fails halfway may already have changed
    // its target. Dest is touched only by the final copy.
    FScopedPropertyValue Temp(Property);
    Property->CopyCompleteValue(Temp.Get(), Dest);
    const TCHAR* End = Property->ImportText_Direct(*Text, Temp.Get(), Owner, PPF_None);
    // Anything but blanks after the value refuses the whole text: if an integer import stops after
    // 12 in "12 x", the remaining x makes it fail.
    if (!End || *SkipBlanks(End))
    {
        return false;
    }
    Property->CopyCompleteValue(Dest, Temp.Get());
    return true;
}

// Reads "(key,value)" with blanks allowed around the punctuation. The pair is added only after the
// closing bracket has been checked, so a broken entry leaves the map as it was.
bool ImportMapEntry(const FMapProperty* Map, const FString& Text, void* MapValue, UObject* Owner)
{
    FScopedPropertyValue Key(Map->KeyProp);
    FScopedPropertyValue Value(Map->ValueProp);
    const TCHAR* P = SkipBlanks(*Text);
    if (*P != u'(')
    {
        return false;
    }
    // PPF_Delimited matches the export side and lets the key's import end at the comma instead of
    // taking the rest of the line.
    P = Map->KeyProp->ImportText_Direct(P + 1, Key.Get(), Owner, PPF_Delimited);
    P = P ? SkipBlanks(P) : nullptr;
    if (!P || *P != u',')
    {
        return false;
    }
    P = Map->ValueProp->ImportText_Direct(P + 1, Value.Get(), Owner, PPF_Delimited);
    P = P ? SkipBlanks(P) : nullptr;
    if (!P || *P != u')' || *SkipBlanks(P + 1))
    {
        return false;
    }
    FScriptMapHelper(Map, MapValue).AddPair(Key.Get(), Value.Get());
    return true;
}

// The file a refused value is most likely from: the user's, the hand-edited one, when there is one.
FString ConfigFileForWarnings(const FString& Filename)
{
    const FString User = FConfigCacheIni::ZE_GetUserFilePath(Filename);
    return !User.IsEmpty() && FPaths::FileExists(User) ? User : FConfigCacheIni::ZE_GetProjectFilePath(Filename);
}

// Puts the values of one section into the object's properties. Section is a reference, so the
// string must outlive the reader; Filename is used only in warnings.
struct FPropertyReader
{
    UObject* Object;
    const FString& Section;
    FString Filename;

    void Warn(const FProperty* Property, const FString& Text) const
    {
        // Plain numbers are described by their number type; for enums and everything else the
        // property's class name is given.
        const FNumericProperty* Numeric = CastField<FNumericProperty>(Property);
        const FString Expected =
            Numeric && !Numeric->IsEnum() ? Numeric->ZE_DescribeNumberType() : TEXT("a ") + FString(Property->GetClass()->GetName());
        UE_LOG(LogConfigObject, Warning, TEXT("%s [%s] %s: skipped \"%s\", not %s"), *Filename, *Section, *Property->GetName(), *Text,
               *Expected);
    }

    // Containers are replaced as a whole by the listed entries, other properties take the first
    // value. A refused entry costs a warning and only that entry.
    void Read(const FProperty* Property, const TArray<FString>& Values) const
    {
        void* Dest = Property->ContainerPtrToValuePtr<void>(Object);
        if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
        {
            // Filled separately and copied over at the end, so old elements do not mix with the
            // listed ones. An empty list therefore empties the property.
            FScopedPropertyValue Result(Array);
            FScriptArrayHelper Helper(Array, Result.Get());
            for (const FString& Text : Values)
            {
                // The import needs a place to write, so the element is added first and removed
                // again if refused. With "1", "x", "3" in an integer array the result is 1, 3,
                // without a gap.
                const int32 Index = Helper.AddValue();
                if (!ImportValue(Array->Inner, Text, Helper.GetRawPtr(Index), Object))
                {
                    Warn(Array->Inner, Text);
                    Helper.RemoveValues(Index);
                }
            }
            Array->CopyCompleteValue(Dest, Result.Get());
        }
        else if (const FSetProperty* Set = CastField<FSetProperty>(Property))
        {
            FScopedPropertyValue Result(Set);
            FScriptSetHelper Helper(Set, Result.Get());
            for (const FString& Text : Values)
            {
                // Parsed on its own and added once complete, because a set places an element by
                // its value and that must not change afterwards.
                FScopedPropertyValue Element(Set->ElementProp);
                if (ImportValue(Set->ElementProp, Text, Element.Get(), Object))
                {
                    Helper.AddElement(Element.Get());
                }
                else
                {
                    Warn(Set->ElementProp, Text);
                }
            }
            Set->CopyCompleteValue(Dest, Result.Get());
        }
        else if (const FMapProperty* Map = CastField<FMapProperty>(Property))
        {
            FScopedPropertyValue Result(Map);
            for (const FString& Text : Values)
            {
                if (!ImportMapEntry(Map, Text, Result.Get(), Object))
                {
                    Warn(Map, Text);
                }
            }
            Map->CopyCompleteValue(Dest, Result.Get());
        }
        else if (!Values.IsEmpty() && !ImportValue(Property, Values[0], Dest, Object))
        {
            // Only the first value was tried. A key without values, as after "!Key=ClearArray",
            // does not get here and leaves a property that is not a container unchanged.
            Warn(Property, Values[0]);
        }
    }
};

// Adds one list entry, choosing the operator so that ApplyLine rebuilds the same entries: A, B, A
// becomes "+Key=A", "+Key=B", ".Key=A". Texts are compared after export, as they will stand in the
// file.
void AddListLine(TArray<FString>& Lines, const FString& Key, const FString& Text, int32 FirstEntry)
{
    // '+' skips a value already listed, so a repeated entry needs '.'.
    bool bRepeat = false;
    for (int32 Index = FirstEntry; Index < Lines.Num() && !bRepeat; ++Index)
    {
        bRepeat = Lines[Index].Equals(TEXT("+") + Key + TEXT("=") + Text) || Lines[Index].Equals(TEXT(".") + Key + TEXT("=") + Text);
    }
    Lines.Add((bRepeat ? TEXT(".") : TEXT("+")) + Key + TEXT("=") + Text);
}

// Turns the config properties into section lines that FPropertyReader can read back. The lines
// carry no section header; ZE_WriteUserSection supplies it.
TArray<FString> WriteProperties(UObject* Object)
{
    TArray<FString> Lines;
    for (FProperty* Property : Object->GetClass()->ZE_GetProperties())
    {
        if (!Property->HasAnyPropertyFlags(CPF_Config))
        {
            continue;
        }
        const FString Key = Property->GetName();
        const void* Value = Property->ContainerPtrToValuePtr<void>(Object);
        // Index of the first entry after the clear line. With 4 lines already present, the clear
        // line gets index 4 and entries start at 5, so the repeat check does not look at other
        // properties.
        const int32 FirstEntry = Lines.Num() + 1;
        if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
        {
            // The user section is applied on top of the project's, so without the clear the
            // project's entries would remain in front of the saved ones. It also records an empty
            // list as empty.
            Lines.Add(TEXT("!") + Key + TEXT("=ClearArray"));
            FScriptArrayHelper Helper(Array, Value);
            for (int32 Index = 0; Index < Helper.Num(); ++Index)
            {
                AddListLine(Lines, Key, ExportValue(Array->Inner, Helper.GetRawPtr(Index), Object, PPF_None), FirstEntry);
            }
        }
        else if (const FSetProperty* Set = CastField<FSetProperty>(Property))
        {
            Lines.Add(TEXT("!") + Key + TEXT("=ClearArray"));
            for (void* Element : FScriptSetHelper(Set, Value).GetElementPtrs())
            {
                AddListLine(Lines, Key, ExportValue(Set->ElementProp, Element, Object, PPF_None), FirstEntry);
            }
        }
        else if (const FMapProperty* Map = CastField<FMapProperty>(Property))
        {
            Lines.Add(TEXT("!") + Key + TEXT("=ClearArray"));
            for (const TPair<void*, void*>& Pair : FScriptMapHelper(Map, Value).GetPairPtrs())
            {
                AddListLine(Lines, Key, ExportMapEntry(Map, Pair.Key, Pair.Value, Object), FirstEntry);
            }
        }
        else
        {
            // A plain "Key=" line replaces the project's value, so no clear is needed.
            Lines.Add(Key + TEXT("=") + ExportValue(Property, Value, Object, PPF_None));
        }
    }
    return Lines;
}
} // namespace

// Walks up from the class itself, so a subclass can name its own file and otherwise uses its
// nearest parent's. A null Class gives the engine category.
FString GetConfigFilenameForClass(const UClass* Class)
{
    for (const UClass* Current = Class; Current; Current = Current->GetSuperClass())
    {
        if (!Current->ClassConfigName.IsNone())
        {
            return Current->ClassConfigName.ToString();
        }
    }
    return GEngineIni;
}

void LoadConfigForObject(UObject* Object)
{
    if (!Object)
    {
        return;
    }
    UClass* Class = Object->GetClass();
    // Chosen once from the object's own class: the sections of its parents are looked up in this
    // file too, even where a parent names another one.
    const FString Filename = GetConfigFilenameForClass(Class);
    TArray<const UClass*> Chain;
    for (const UClass* Current = Class; Current; Current = Current->GetSuperClass())
    {
        // Inserting at the front puts the root class first. Its section is read first and the
        // object's own class last, so the most derived value wins.
        Chain.Insert(Current, 0);
    }
    for (const UClass* Current : Chain)
    {
        const FString SectionName = Current->GetPathName();
        const FConfigSection* Section = GConfig->ZE_FindSection(SectionName, Filename);
        if (!Section)
        {
            continue;
        }
        const FPropertyReader Reader{Object, SectionName, ConfigFileForWarnings(Filename)};
        // Goes through the properties of the object's class, not of Current, so a parent's section
        // can also set a property that only the subclass declares.
        for (FProperty* Property : Class->ZE_GetProperties())
        {
            if (!Property->HasAnyPropertyFlags(CPF_Config))
            {
                continue;
            }
            const TArray<FString>* Values = Section->Find(Property->GetName());
            // Falls back to the C++ name when the two names differ, so either spelling works; the
            // property's own name wins if both are present.
            if (!Values && Property->ZE_GetCppName() != Property->GetFName())
            {
                Values = Section->Find(Property->ZE_GetCppName().ToString());
            }
            // A key that is present with no values still goes to Read, which is how a cleared list
            // empties an array, set or map.
            if (Values)
            {
                Reader.Read(Property, *Values);
            }
        }
    }
}

// Writes only the section of the object's own class, replacing what the user file had there. That
// section is read last on load, so the saved values win over those in parent sections.
void SaveConfigForObject(UObject* Object)
{
    if (!Object)
    {
        return;
    }
    UClass* Class = Object->GetClass();
    if (!GConfig->ZE_WriteUserSection(Class->GetPathName(), WriteProperties(Object), GetConfigFilenameForClass(Class)))
    {
        UE_LOG(LogConfigObject, Warning, TEXT("SaveConfig of %s was not written"), *Object->GetName());
    }
}

namespace
{
// Runs during static initialisation, which connects the object code to these functions without a
// setup call. Code that runs before this initialiser finds the hooks not yet set.
const bool bConfigHooksInstalled = []
{
    FConfigHooks::LoadConfigForObject = &LoadConfigForObject;
    FConfigHooks::SaveConfigForObject = &SaveConfigForObject;
    return true;
}();
} // namespace
} // namespace ZE
