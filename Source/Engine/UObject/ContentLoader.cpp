// StaticLoadObject and friends: content files become rooted objects in packages named by their
// path. One top-level load is a session: everything it pulls in through hard references commits
// together, or, if any file in it fails, is discarded together, so nothing is left half-loaded.

#include "Core/Logging.h"
#include "Core/StringConv.h"
#include "UObject/AssetRegistry.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/PropertyJson.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <memory>

// Turns a path into a live object by trying built-in objects, registered objects, then native
// types or content files, depending on the kind of path. The static entry points go through
// LoadTopLevel and ResolveContentPath to ResolveInSession, where LoadPackage and CreateFromFile
// build what a file describes. Building can re-enter the same functions for a class, a parent or a
// referenced asset, and those inner calls join the session in GSession. InSession opens it in the
// outermost call, and afterwards hands the errors to the registry and commits or discards the
// packages. Objects enter Packages before their properties are read, and GSession is cleared
// before PostLoad runs.
DEFINE_LOG_CATEGORY_STATIC(LogContent, Log, All);

namespace ZE
{
namespace
{
// One package created during the session. The entry appears as soon as the object exists, so it
// can describe an asset whose properties are still being read.
struct FSessionPackage
{
    FString PackageName;
    FContentRegistry::FLoadedPackage Loaded;
    // Set by LoadPackage when the file turns out bad after its entry was added. One such entry
    // makes InSession discard the whole session.
    bool bFailed = false;
};

// Lives on the stack of the outermost InSession call, so pointers and references to it must not
// outlast that call.
struct FLoadSession
{
    // Kept in order of creation, which commit and discard rely on. A class or parent loaded from a
    // file stands before the asset that needs it, because it is resolved first; assets reached
    // through properties stand after.
    TArray<FSessionPackage> Packages;
    TArray<FContentError> Errors;
    // Files being read, outermost first: one named again before it joins Packages is a class or
    // parent chain that loops.
    TArray<FString> Reading;
};

// Non-null only while the body of the outermost InSession runs. It is one plain global, not one
// per thread, so the loader expects one load at a time.
FLoadSession* GSession = nullptr;

FContentRegistry& Registry()
{
    return FContentRegistry::Get();
}

// Goes on after the first unknown key, so one load reports them all. With Field "blueprint" a
// stray key "foo" is reported as "blueprint.foo"; with an empty Field it is just "foo".
bool HasOnlyKeys(const FJsonValue& Object, std::initializer_list<const char*> Known, const FString& File, const FString& Field,
                 TArray<FContentError>& Errors)
{
    bool bOk = true;
    for (auto It = Object.begin(); It != Object.end(); ++It)
    {
        if (std::none_of(Known.begin(), Known.end(), [&](const char* K) { return It.key() == K; }))
        {
            const FString Key = FromUtf8(It.key());
            Errors.Add({File, Field.IsEmpty() ? Key : Field + TEXT(".") + Key, TEXT("unknown field")});
            bOk = false;
        }
    }
    return bOk;
}

// The blueprint file's overrides, applied when its class builds its default object.
struct FBlueprintOverrides
{
    FString File;
    FString ParentName;
    FJsonValue Defaults;
    FJsonValue Components;
};

// Writes the defaults first, then the overrides of each named component. It returns nothing:
// problems show only as new entries in the session's error list, which is why CreateFromFile
// compares counts.
void ApplyBlueprintOverrides(const FBlueprintOverrides& Overrides, UObject* DefaultObject)
{
    FJsonReadContext Context;
    Context.File = Overrides.File;
    // The default object may be built when no load is running, and then there is no list to write
    // to.
    Context.Errors = GSession ? &GSession->Errors : nullptr;
    if (Overrides.Defaults.is_object())
    {
        JsonToObjectProperties(DefaultObject, Overrides.Defaults, Context, TEXT("blueprint.defaults"));
    }
    if (Overrides.Components.is_object())
    {
        for (auto It = Overrides.Components.begin(); It != Overrides.Components.end(); ++It)
        {
            const FString Name = FromUtf8(It.key());
            const FString Field = TEXT("blueprint.components.") + Name;
            UObject* Subobject = DefaultObject->GetDefaultSubobjectByName(FName(Name));
            if (!Subobject)
            {
                // An unknown component is recorded and skipped, so mistakes in the remaining
                // components are still reported by the same load.
                Context.Error(Field, FString::Printf(TEXT("%s has no default subobject %s"), *Overrides.ParentName, *Name));
                continue;
            }
            JsonToObjectProperties(Subobject, It.value(), Context, Field);
        }
    }
}

// Gives an index, not a pointer, because nested loads append to Packages and may move its
// elements. INDEX_NONE also covers the case of no open session.
int32 FindSessionPackage(const FString& PackageName)
{
    for (int32 I = 0; GSession && I < GSession->Packages.Num(); ++I)
    {
        if (GSession->Packages[I].PackageName == PackageName)
        {
            return I;
        }
    }
    return INDEX_NONE;
}

// Reads the file and makes its asset; false (errors recorded in the session) when anything is wrong.
bool CreateFromFile(const FContentPath& Path, const FJsonValue& Json, const FString& File)
{
    // Nested loads append to this same list, so it can grow during the calls below by errors from
    // other files.
    TArray<FContentError>& Errors = GSession->Errors;
    const FString Leaf = Path.GetPackageLeaf();
    if (!Json.is_object() || !(Json.contains("class") || Json.contains("blueprint") || Json.contains("level")))
    {
        Errors.Add({File, FString(), TEXT("expected an object with \"class\", \"blueprint\" or \"level\"")});
        return false;
    }
    // Tested before the other kinds, so a file with both "level" and "class" is refused as a
    // level. One with both "class" and "blueprint" takes the class branch, where "blueprint" is
    // reported as an unknown field.
    if (Json.contains("level"))
    {
        Errors.Add({File, FString(), Path.PackageName + TEXT(" is a level; levels are opened, not loaded as objects")});
        return false;
    }

    FJsonReadContext Context;
    Context.File = File;
    Context.Errors = &Errors;

    if (Json.contains("class"))
    {
        // A stray key does not stop the work here: the asset is still made and its properties
        // read, so their errors turn up in the same load. The final return then fails the file.
        bool bShapeOk = HasOnlyKeys(Json, {"class", "properties"}, File, FString(), Errors);
        if (!Json["class"].is_string())
        {
            Errors.Add({File, TEXT("class"), TEXT("expected a class path")});
            return false;
        }
        FString Message;
        // A path starting with "/" may load another file before this one has an entry in Packages.
        // A chain that comes back here during this call is therefore caught by Reading, not by
        // Packages.
        UClass* Class = ResolveClassPath(JsonToFString(Json["class"]), UObject::StaticClass(), Message);
        if (!Class)
        {
            Errors.Add({File, TEXT("class"), Message});
            return false;
        }
        // Checked before the package is created, so a refusal here leaves nothing of this file to
        // discard.
        if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->IsChildOf(UClass::StaticClass()) || !Class->GetDefaultObject())
        {
            Errors.Add({File, TEXT("class"), Class->GetName() + TEXT(" cannot be a content asset (abstract or a type)")});
            return false;
        }
        UPackage* Package = CreatePackage(*Path.PackageName);
        UObject* Asset = NewObject<UObject>(Package, Class, FName(Leaf), RF_Public | RF_Standalone | RF_WasLoaded);
        // Registered before its properties are read, so a cycle of hard references finds it.
        GSession->Packages.Add({Path.PackageName, {Package, Asset, false, false}, false});
        if (Json.contains("properties"))
        {
            // May load further files and so grow Packages; keep no reference to an element of it
            // across this call.
            JsonToObjectProperties(Asset, Json["properties"], Context, TEXT("properties"));
        }
        // A false here comes after the entry was added, so LoadPackage finds it and marks it
        // failed.
        return bShapeOk && Context.NumErrors == 0;
    }

    // Unlike the class branch, the blueprint's whole shape is checked before anything is created,
    // and one bad field is enough to stop.
    bool bShapeOk = HasOnlyKeys(Json, {"blueprint"}, File, FString(), Errors);
    const FJsonValue& Blueprint = Json["blueprint"];
    if (!Blueprint.is_object())
    {
        Errors.Add({File, TEXT("blueprint"), TEXT("expected an object with parent, defaults and components")});
        return false;
    }
    // HasOnlyKeys stands on the left of && so that it runs, and reports, even when bShapeOk is
    // already false.
    bShapeOk = HasOnlyKeys(Blueprint, {"parent", "defaults", "components"}, File, TEXT("blueprint"), Errors) && bShapeOk;
    if (!Blueprint.contains("parent") || !Blueprint["parent"].is_string())
    {
        Errors.Add({File, TEXT("blueprint.parent"), TEXT("expected a class path")});
        return false;
    }
    for (const char* Key : {"defaults", "components"})
    {
        if (Blueprint.contains(Key) && !Blueprint[Key].is_object())
        {
            Errors.Add({File, TEXT("blueprint.") + FromUtf8(Key), TEXT("expected an object")});
            bShapeOk = false;
        }
    }
    if (Blueprint.contains("components"))
    {
        // The is_object() test gives zero passes when components has the wrong type, which the
        // loop above has already reported; key() needs an object.
        for (auto It = Blueprint["components"].begin(); Blueprint["components"].is_object() && It != Blueprint["components"].end(); ++It)
        {
            if (!It.value().is_object())
            {
                Errors.Add({File, TEXT("blueprint.components.") + FromUtf8(It.key()), TEXT("expected an object of property overrides")});
                bShapeOk = false;
            }
        }
    }
    if (!bShapeOk)
    {
        return false;
    }
    FString Message;
    UClass* Parent = ResolveClassPath(JsonToFString(Blueprint["parent"]), UObject::StaticClass(), Message);
    if (!Parent)
    {
        Errors.Add({File, TEXT("blueprint.parent"), Message});
        return false;
    }
    // An abstract parent is not refused as such, unlike an abstract class for an asset; what
    // counts is having a default object.
    if (!Parent->GetDefaultObject())
    {
        Errors.Add({File, TEXT("blueprint.parent"), Parent->GetName() + TEXT(" cannot have instances")});
        return false;
    }
    // Holds copies of the JSON because the parsed document is a local of LoadPackage. The lambda
    // below shares ownership, so the overrides last as long as the lambda is kept.
    auto Overrides = std::make_shared<FBlueprintOverrides>();
    Overrides->File = File;
    Overrides->ParentName = Parent->GetName();
    // An absent section becomes a default value, which ApplyBlueprintOverrides passes over through
    // its is_object() test.
    Overrides->Defaults = Blueprint.contains("defaults") ? Blueprint["defaults"] : FJsonValue();
    Overrides->Components = Blueprint.contains("components") ? Blueprint["components"] : FJsonValue();

    UPackage* Package = CreatePackage(*Path.PackageName);
    // The suffix keeps the class name apart from the file name: a package whose leaf is Door holds
    // the class Door_C. ResolveInSession accepts either name.
    UClass* Class = CreateBlueprintClass(Parent, Package, FName(Leaf + TEXT("_C")),
                                         [Overrides](UObject* DefaultObject) { ApplyBlueprintOverrides(*Overrides, DefaultObject); });
    // Added before the default object is built, so an override that refers back to this blueprint
    // finds the entry and does not read the file again.
    GSession->Packages.Add({Path.PackageName, {Package, Class, true, false}, false});
    // Built now so the overrides' errors belong to this load.
    const int32 Before = Errors.Num();
    Class->GetDefaultObject();
    // The overrides report only through the error list. If it held 3 entries before and 5 now, the
    // blueprint failed; errors added by files the overrides pulled in count too.
    return Errors.Num() == Before;
}

// A package asked for again while its own class or parent is being resolved: an error naming the
// files of the loop, from where it starts.
bool RefuseLoop(const FContentPath& Path, const FString& File, FString& OutMessage)
{
    // LoadPackage looks in Packages first, so a name found here belongs to a file still resolving
    // its class or parent. A cycle through properties does not get this far.
    const int32 Start = GSession->Reading.Find(Path.PackageName);
    if (Start == INDEX_NONE)
    {
        return false;
    }
    FString Loop;
    // With Reading holding A, B, C and B asked for again, Start is 1 and the text becomes "B -> C
    // -> B", in file names. A only led to the loop and is left out.
    for (int32 I = Start; I < GSession->Reading.Num(); ++I)
    {
        FContentPath Step;
        FContentRegistry::ParsePath(GSession->Reading[I], Step);
        Loop += FContentRegistry::GetRelativeFilename(Step) + TEXT(" -> ");
    }
    Loop += File;
    // The full chain goes into the error list, while the caller gets a shorter message that points
    // to the file.
    GSession->Errors.Add({File, FString(), TEXT("the class and parent chain comes back to this file: ") + Loop});
    OutMessage = Path.GetObjectPath() + TEXT(" is its own class or parent (see ") + File + TEXT(")");
    return true;
}

// The package's asset, loading the file when it is not loaded yet.
bool LoadPackage(const FContentPath& Path, FContentRegistry::FLoadedPackage& Out, FString& OutMessage)
{
    // Committed packages win over the session, and the session over the disk, so a package already
    // in either is not built a second time.
    if (const FContentRegistry::FLoadedPackage* Committed = Registry().ZE_FindPackage(Path.PackageName))
    {
        Out = *Committed;
        return true;
    }
    const FString File = FContentRegistry::GetRelativeFilename(Path);
    const int32 Existing = FindSessionPackage(Path.PackageName);
    if (Existing != INDEX_NONE)
    {
        // The file is not read again; its own errors are already in the session.
        if (GSession->Packages[Existing].bFailed)
        {
            OutMessage = Path.GetObjectPath() + TEXT(" failed to load (see ") + File + TEXT(")");
            return false;
        }
        // The asset may still be half read here, when two assets refer to each other. That is why
        // a later failure has to take down the whole session and not just one package.
        Out = GSession->Packages[Existing].Loaded;
        return true;
    }

    if (RefuseLoop(Path, File, OutMessage))
    {
        return false;
    }
    FJsonValue Json;
    bool bMissing = false;
    if (!Registry().ZE_ReadJsonFile(Path, Json, bMissing, GSession->Errors))
    {
        OutMessage =
            bMissing ? TEXT("no asset ") + Path.GetObjectPath() : Path.GetObjectPath() + TEXT(" failed to load (see ") + File + TEXT(")");
        return false;
    }
    // The name stays in Reading exactly as long as CreateFromFile runs. Nested loads push and pop
    // in pairs, so Pop removes this name.
    GSession->Reading.Add(Path.PackageName);
    const bool bOk = CreateFromFile(Path, Json, File);
    GSession->Reading.Pop();
    // Looked up afresh because CreateFromFile may have added several packages. There is no entry
    // when it failed before creating anything, and then there is nothing to mark.
    const int32 Index = FindSessionPackage(Path.PackageName);
    if (!bOk)
    {
        if (Index != INDEX_NONE)
        {
            GSession->Packages[Index].bFailed = true;
        }
        OutMessage = Path.GetObjectPath() + TEXT(" failed to load (see ") + File + TEXT(")");
        return false;
    }
    // Index needs no check: both ways for CreateFromFile to return true pass through Packages.Add.
    Out = GSession->Packages[Index].Loaded;
    return true;
}

// Tries class, struct and enum in turn, then falls back to a search for an object of any type by
// its full path.
UObject* FindScriptObject(const FContentPath& Path)
{
    const FString ObjectPath = Path.GetObjectPath();
    if (UClass* Class = FindClassByName(ObjectPath))
    {
        return Class;
    }
    if (UScriptStruct* Struct = FindStructByName(ObjectPath))
    {
        return Struct;
    }
    if (UEnum* Enum = FindEnumByName(ObjectPath))
    {
        return Enum;
    }
    return StaticFindObject(UObject::StaticClass(), nullptr, *ObjectPath);
}

UObject* ResolveInSession(const FString& InPath, const UClass* Expected, FString& OutMessage)
{
    bool bEngineObject = false;
    // The flag, not the pointer, says whether the path belongs to the engine. A known path whose
    // object is gone is an error and must not fall through to a file.
    if (UObject* EngineObject = Registry().ZE_FindEngineObject(InPath, bEngineObject); bEngineObject)
    {
        if (!IsValid(EngineObject))
        {
            OutMessage = TEXT("no asset ") + InPath + TEXT(" (the built-in object is gone)");
            return nullptr;
        }
        // This branch returns early, so it needs its own type check; the one at the end is not
        // reached.
        if (Expected && !EngineObject->IsA(Expected))
        {
            OutMessage = FString::Printf(TEXT("%s is a %s, not a %s"), *InPath, *EngineObject->GetClass()->GetName(), *Expected->GetName());
            return nullptr;
        }
        return EngineObject;
    }
    FContentPath Path;
    FString Reason;
    if (!FContentRegistry::ParsePath(InPath, Path, &Reason))
    {
        OutMessage = FString::Printf(TEXT("refused path \"%s\": %s"), *InPath, *Reason);
        return nullptr;
    }
    bool bRegistered = false;
    // Asked before the kind of path is considered, so a registered object takes precedence over a
    // native type or a file at the same path.
    UObject* Object = Registry().ZE_FindRegistered(Path, bRegistered);
    if (bRegistered)
    {
        if (!IsValid(Object))
        {
            OutMessage = TEXT("no asset ") + Path.GetObjectPath() + TEXT(" (the object registered there is gone)");
            return nullptr;
        }
    }
    else if (Path.Kind == EContentPathKind::Script)
    {
        Object = FindScriptObject(Path);
        if (!Object)
        {
            OutMessage = TEXT("no native type ") + Path.GetObjectPath();
            return nullptr;
        }
    }
    else
    {
        FContentRegistry::FLoadedPackage Package;
        if (!LoadPackage(Path, Package, OutMessage))
        {
            return nullptr;
        }
        // For a blueprint file Door the asset is named Door_C, so both Door and Door_C are
        // accepted, in any case. For a plain asset only its own name will do.
        const bool bNamesAsset = Path.ObjectName.Equals(Package.Asset->GetName(), ESearchCase::IgnoreCase) ||
                                 (Package.bBlueprint && Path.ObjectName.Equals(Path.GetPackageLeaf(), ESearchCase::IgnoreCase));
        if (!bNamesAsset)
        {
            OutMessage = FString::Printf(TEXT("no asset %s (%s holds %s)"), *Path.GetObjectPath(),
                                         *FContentRegistry::GetRelativeFilename(Path), *Package.Asset->GetName());
            return nullptr;
        }
        Object = Package.Asset;
    }
    // From here on Object is the subobject, so the type check below applies to it and not to the
    // asset that contains it.
    if (!Path.SubPath.IsEmpty())
    {
        UObject* Subobject = StaticFindObject(UObject::StaticClass(), Object, *Path.SubPath);
        if (!Subobject)
        {
            OutMessage = FString::Printf(TEXT("no subobject %s in %s"), *Path.SubPath, *Path.GetObjectPath());
            return nullptr;
        }
        Object = Subobject;
    }
    // A blueprint package yields the class itself, so Expected is compared with the type of that
    // class object, not with the type of its instances.
    if (Expected && !Object->IsA(Expected))
    {
        OutMessage = FString::Printf(TEXT("%s is a %s, not a %s"), *Path.ToString(), *Object->GetClass()->GetName(), *Expected->GetName());
        return nullptr;
    }
    return Object;
}

// Works in two passes: all packages are rooted and registered before the first PostLoad, so a
// PostLoad that asks for another package of this session finds it committed.
void CommitSession(FLoadSession& Session)
{
    for (FSessionPackage& Entry : Session.Packages)
    {
        Entry.Loaded.Package->AddToRoot();
        Entry.Loaded.Asset->AddToRoot();
        Entry.Loaded.Asset->SetFlags(RF_LoadCompleted);
        Registry().ZE_CommitPackage(Entry.PackageName, Entry.Loaded);
    }
    // Dependencies were added after what references them, so they finish first.
    for (int32 I = Session.Packages.Num() - 1; I >= 0; --I)
    {
        // A blueprint entry holds a class, not an instance, and gets no PostLoad here.
        if (!Session.Packages[I].Loaded.bBlueprint)
        {
            Session.Packages[I].Loaded.Asset->PostLoad();
        }
    }
}

// Goes from newest to oldest, so an asset is discarded before the blueprint class it is an
// instance of, which was added ahead of it.
void DiscardSession(FLoadSession& Session)
{
    for (int32 I = Session.Packages.Num() - 1; I >= 0; --I)
    {
        FContentRegistry::ZE_DiscardPackage(Session.Packages[I].Loaded);
    }
}

template <class FBody> UObject* InSession(FBody&& Body)
{
    // A nested call only runs its body. Its packages and errors go to the outer session, which
    // alone decides between commit and discard.
    if (GSession)
    {
        return Body();
    }
    FLoadSession Session;
    GSession = &Session;
    UObject* Result = Body();
    // Cleared before the commit, so a load started from PostLoad opens a session of its own and
    // does not add to the list being walked.
    GSession = nullptr;
    const bool bFailed = std::any_of(Session.Packages.begin(), Session.Packages.end(), [](const FSessionPackage& P) { return P.bFailed; });
    for (const FContentError& Error : Session.Errors)
    {
        Registry().AddError(Error);
    }
    // Applies even when Body returned an object, since that object may hold references into a
    // failed package.
    if (bFailed)
    {
        DiscardSession(Session);
        return nullptr;
    }
    // Result can be null here. A path with the wrong object name or type is refused although its
    // file loaded well, and the package is still committed.
    CommitSession(Session);
    return Result;
}

UObject* LoadTopLevel(const FString& Path, const UClass* Expected, uint32 LoadFlags)
{
    // Inside another load, errors wait in its session until it ends.
    FLoadSession* const Outer = GSession;
    // Called afresh for each use, because the list may have grown since the last one.
    auto ErrorList = [Outer]() -> const TArray<FContentError>& { return Outer ? Outer->Errors : Registry().GetErrors(); };
    const int32 ErrorsBefore = ErrorList().Num();
    FString Message;
    UObject* Result = ResolveContentPath(Path, Expected, Message);
    if (Result)
    {
        return Result;
    }
    // No new entry means that Message is the only trace of the failure, as with a wrong type, so
    // it is turned into an error here. Otherwise the more precise errors from the files stand
    // alone.
    if (ErrorList().Num() == ErrorsBefore)
    {
        FContentPath Parsed;
        const bool bParsed = FContentRegistry::ParsePath(Path, Parsed);
        // Game paths are reported by file name, to match errors found inside files; anything else
        // keeps the path as given.
        const FContentError Error{bParsed && Parsed.Kind == EContentPathKind::Game ? FContentRegistry::GetRelativeFilename(Parsed) : Path,
                                  FString(), Message};
        if (Outer)
        {
            Outer->Errors.Add(Error);
        }
        else
        {
            Registry().AddError(Error);
        }
    }
    // The flags silence only the log line; the error has been recorded either way.
    if (!(LoadFlags & (LOAD_NoWarn | LOAD_Quiet)))
    {
        const TArray<FContentError>& Errors = ErrorList();
        const int32 NewErrors = Errors.Num() - ErrorsBefore;
        // The first new entry, which the block above provides if loading recorded none. With 4
        // errors before and 7 now, NewErrors is 3 and the line ends in "(and 2 more)".
        FString Detail = Errors[ErrorsBefore].ToString();
        if (NewErrors > 1)
        {
            Detail += FString::Printf(TEXT(" (and %d more)"), NewErrors - 1);
        }
        UE_LOG(LogContent, Warning, TEXT("Failed to load %s: %s"), *Path, *Detail);
    }
    return nullptr;
}
} // namespace

// A refusal of the path itself comes back only in OutMessage, and recording it is up to the
// caller; errors found in files are recorded regardless.
UObject* ResolveContentPath(const FString& Path, const UClass* ExpectedClass, FString& OutMessage)
{
    return InSession([&]() { return ResolveInSession(Path, ExpectedClass, OutMessage); });
}

// A path starting with "/" may load a file, while a bare name is only looked up among the classes
// already known and must be unambiguous.
UClass* ResolveClassPath(const FString& Path, const UClass* BaseClass, FString& OutMessage)
{
    UClass* Class = nullptr;
    if (Path.IsEmpty())
    {
        OutMessage = TEXT("empty class path");
        return nullptr;
    }
    if (Path.StartsWith(TEXT("/")))
    {
        FContentPath Parsed;
        FString Reason;
        if (!FContentRegistry::ParsePath(Path, Parsed, &Reason))
        {
            OutMessage = FString::Printf(TEXT("refused path \"%s\": %s"), *Path, *Reason);
            return nullptr;
        }
        UObject* Found = ResolveContentPath(Path, UClass::StaticClass(), OutMessage);
        if (!Found)
        {
            return nullptr;
        }
        // The cast holds because UClass was passed as the expected type, so any other object has
        // been refused.
        Class = static_cast<UClass*>(Found);
    }
    else
    {
        Class = FindClassByName(Path);
        if (!Class)
        {
            OutMessage = FString::Printf(TEXT("unknown class %s (or more than one class has that name)"), *Path);
            return nullptr;
        }
    }
    // Compares the class found with the base by inheritance; the check during resolving only
    // showed that the object is a class.
    if (BaseClass && !Class->IsChildOf(BaseClass))
    {
        OutMessage = FString::Printf(TEXT("%s is not a %s"), *Class->GetName(), *BaseClass->GetName());
        return nullptr;
    }
    return Class;
}
} // namespace ZE

UObject* StaticLoadObject(UClass* Class, UObject* Outer, const TCHAR* Path, const TCHAR* Filename, uint32 LoadFlags, void* Sandbox)
{
    const FString PathString = Path ? FString(Path) : FString();
    // Outer matters only for a relative name. A path starting with "/" is loaded as if no outer
    // had been given, and a null Path counts as an empty name.
    if (Outer && !PathString.StartsWith(TEXT("/")))
    {
        // A name below an outer is found, never loaded.
        UObject* Found = StaticFindObject(Class, Outer, *PathString);
        if (!Found && !(LoadFlags & (LOAD_NoWarn | LOAD_Quiet)))
        {
            UE_LOG(LogContent, Warning, TEXT("Failed to find %s in %s"), *PathString, *Outer->GetPathName());
        }
        return Found;
    }
    return ZE::LoadTopLevel(PathString, Class ? Class : UObject::StaticClass(), LoadFlags);
}

UClass* StaticLoadClass(UClass* BaseClass, UObject* Outer, const TCHAR* Path, const TCHAR* Filename, uint32 LoadFlags, void* Sandbox)
{
    // Asks for a UClass, not for BaseClass, because the object wanted is the class itself;
    // BaseClass is tested below by inheritance.
    UObject* Object = StaticLoadObject(UClass::StaticClass(), Outer, Path, Filename, LoadFlags, Sandbox);
    UClass* Class = static_cast<UClass*>(Object);
    if (Class && BaseClass && !Class->IsChildOf(BaseClass))
    {
        const FString Message = FString::Printf(TEXT("%s is not a %s"), *Class->GetName(), *BaseClass->GetName());
        // By now the class has loaded successfully, so this mismatch is not among the errors of
        // that load and has to be added here. The class is not unloaded.
        ZE::FContentRegistry::Get().AddError({Path ? FString(Path) : FString(), FString(), Message});
        if (!(LoadFlags & (LOAD_NoWarn | LOAD_Quiet)))
        {
            UE_LOG(LogContent, Warning, TEXT("Failed to load class %s: %s"), Path, *Message);
        }
        return nullptr;
    }
    return Class;
}
