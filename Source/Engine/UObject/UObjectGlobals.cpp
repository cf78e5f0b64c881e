/*
 * Constructs objects, finds them by outer and name, and copies reflected values between them.
 * Requests to build an object meet in ConstructObject, which settles class, outer, archetype and
 * name in an FConstructContext; ConstructWithContext then runs the native constructor with that
 * context on top of ConstructStack, and PostConstructInit fills in the remaining values.
 * Subobjects made inside a constructor take the same path but leave their PostInitProperties call
 * to the outermost object. FInstancer does the copying both for class defaults and for
 * StaticDuplicateObject, redirecting references from the source's subobjects to those of the copy.
 */
#include "UObject/UObjectGlobals.h"

#include "UObject/Class.h"
#include "UObject/ObjectInternals.h"
#include "UObject/Package.h"
#include "UObject/Property.h"
#include "UObject/UObjectIterator.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace ZE::Private;

namespace
{
FString ToFString(std::u16string_view View)
{
    return FString(std::u16string(View));
}

// The null class makes an object of whatever class occupy the name. Garbage objects do not count,
// because the lookup skips them, so their names can be reused at once.
bool IsNameFree(UObject* Outer, FName Name)
{
    return StaticFindObjectFast(nullptr, Outer, Name) == nullptr;
}
} // namespace

// ---- FObjectInitializer ----

UObject* FObjectInitializer::GetObj() const
{
    return Context->Obj;
}

UClass* FObjectInitializer::GetClass() const
{
    return Context->Class;
}

UObject* FObjectInitializer::GetArchetype() const
{
    return Context->Archetype;
}

// Takes effect only if called before the subobject is created, since CreateDefaultSubobjectImpl
// reads the list at that moment. The method can be const because the change is made through the
// Context pointer.
const FObjectInitializer& FObjectInitializer::DoNotCreateDefaultSubobject(FName SubobjectName) const
{
    Context->Suppressed.push_back(SubobjectName);
    return *this;
}

const FObjectInitializer& FObjectInitializer::ZE_SetDefaultSubobjectClass(FName SubobjectName, UClass* Class) const
{
    Context->ClassOverrides.emplace_back(SubobjectName, Class);
    return *this;
}

// The top of the stack belongs to the innermost constructor now running, so a subobject's
// constructor sees its own initializer and not its outer's.
FObjectInitializer& FObjectInitializer::Get()
{
    auto& Stack = ConstructStack();
    checkf(!Stack.empty(), "FObjectInitializer::Get outside a constructor");
    return Stack.back()->Initializer;
}

// ---- Construction ----

namespace ZE::Private
{
// Runs after the native constructor. It first brings in the values that constructor cannot know,
// then calls PostInitProperties or hands that duty to the enclosing object's context.
static void PostConstructInit(FConstructContext& Context)
{
    UObject* Obj = Context.Obj;
    UClass* Class = Context.Class;
    if (Context.Flags & RF_ClassDefaultObject)
    {
        // Order matters for a blueprint class default object, as later steps overwrite earlier
        // ones: the parent's defaults, then config values, then the class's own initializer and
        // blueprint defaults.
        if (Class->ZE_IsBlueprintClass())
        {
            if (UClass* Parent = Class->GetSuperClass())
            {
                if (UObject* ParentDefaults = Parent->GetDefaultObject())
                {
                    CopyObjectForInstancing(ParentDefaults, Obj, ECopyMode::All);
                }
            }
        }
        if (Class->ZE_IsConfigClass() && FConfigHooks::LoadConfigForObject)
        {
            FConfigHooks::LoadConfigForObject(Obj);
        }
        if (Class->ZE_IsBlueprintClass())
        {
            if (Class->ZE_DefaultsInitializer)
            {
                Class->ZE_DefaultsInitializer(Obj);
            }
            if (FBlueprintHooks::ApplyBlueprintDefaults)
            {
                FBlueprintHooks::ApplyBlueprintDefaults(Class, Obj);
            }
        }
    }
    else if (Context.Archetype)
    {
        // A native class without a template needs no full copy, since its constructor has just set
        // the same defaults; at most its config values are taken from the archetype.
        if (Context.bFromTemplate || Class->ZE_IsBlueprintClass())
        {
            CopyObjectForInstancing(Context.Archetype, Obj, ECopyMode::All);
        }
        else if (Class->ZE_IsConfigClass())
        {
            CopyObjectForInstancing(Context.Archetype, Obj, ECopyMode::ConfigOnly);
        }
    }

    // Handing over the pending list before Obj keeps the deepest objects first. If A's constructor
    // makes B and B's makes C, B receives [C], A receives [C, B], and A finally calls C, B, A.
    if (Context.DeferTo)
    {
        for (UObject* Pending : Context.PendingPostInit)
        {
            Context.DeferTo->PendingPostInit.push_back(Pending);
        }
        Context.DeferTo->PendingPostInit.push_back(Obj);
        return;
    }
    const std::vector<UObject*> Pending = std::move(Context.PendingPostInit);
    for (UObject* Sub : Pending)
    {
        Sub->PostInitProperties();
    }
    Obj->PostInitProperties();
}

// Context must stay alive for the whole call, because the stack holds a bare pointer to it. For a
// blueprint class the constructor of its native class runs, and PostConstructInit adds the rest.
UObject* ConstructWithContext(FConstructContext& Context)
{
    UClass* Native = Context.Class->ZE_GetNativeClass();
    checkf(Native && Native->ZE_Constructor, "this class cannot be constructed (abstract in C++)");
    auto& Stack = ConstructStack();
    Stack.push_back(&Context);
    UObject* Obj = Native->ZE_Constructor(Context.Initializer);
    // Popped before PostConstructInit, which may construct further objects with contexts of their
    // own. From here on CreateDefaultSubobject for this object fails its check.
    Stack.pop_back();
    checkf(Obj && Obj == Context.Obj, "the constructor did not make the object");
    if (Context.Flags & RF_MarkAsRootSet)
    {
        Obj->AddToRoot();
    }
    PostConstructInit(Context);
    return Obj;
}

// DeferTo is the context of the enclosing constructor when a default subobject is being made, and
// null for a standalone object, which then runs its own PostInitProperties.
static UObject* ConstructObject(const FStaticConstructObjectParameters& Params, FConstructContext* DeferTo)
{
    UClass* Class = const_cast<UClass*>(Params.Class);
    checkf(Class, "NewObject without a class");
    const bool bIsDefaultObject = (Params.SetFlags & RF_ClassDefaultObject) != 0;
    // A default object is exempt, so that an abstract class can still have one.
    checkf(bIsDefaultObject || !Class->HasAnyClassFlags(CLASS_Abstract), "NewObject of an abstract class");
    checkf(!Class->IsGarbage(), "NewObject of a discarded class");

    UObject* Outer = Params.Outer;
    // Packages may have no outer. Exempting them also keeps GetTransientPackage from calling
    // itself, since it creates its package through this same function.
    if (!Outer && !Class->IsChildOf(UPackage::StaticClass()))
    {
        Outer = GetTransientPackage();
    }

    FConstructContext Context;
    Context.Class = Class;
    Context.Outer = Outer;
    Context.Flags = Params.SetFlags;
    Context.DeferTo = DeferTo;
    if (Params.Template)
    {
        Context.Archetype = Params.Template;
        Context.bFromTemplate = true;
    }
    else if (!bIsDefaultObject)
    {
        Context.Archetype = Class->GetDefaultObject();
    }

    if (Params.Name.IsNone())
    {
        Context.Name = MakeUniqueObjectName(Outer, Class);
    }
    else
    {
        // Lookup relies on an outer and a name leading to one live object, so a taken name stops
        // here instead of replacing the object that holds it.
        checkf(IsNameFree(Outer, Params.Name), "an object with this name already exists in this outer");
        Context.Name = Params.Name;
    }
    return ConstructWithContext(Context);
}
} // namespace ZE::Private

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
    return ConstructObject(Params, nullptr);
}

// Returns null when the name was suppressed, so constructors with optional subobjects must be
// ready for that. Otherwise the subobject is built within the outer's context.
UObject* ZE::Private::CreateDefaultSubobjectImpl(UObject* Outer, FName Name, UClass* ReturnClass, UClass* ClassToCreateByDefault,
                                                 bool bTransient)
{
    auto& Stack = ConstructStack();
    checkf(!Stack.empty() && Stack.back()->Obj == Outer, "CreateDefaultSubobject is only for the constructor of its outer");
    FConstructContext* Parent = Stack.back();
    for (const FName& Suppressed : Parent->Suppressed)
    {
        if (Suppressed == Name)
        {
            return nullptr;
        }
    }
    UClass* Class = ClassToCreateByDefault;
    for (const auto& [OverrideName, OverrideClass] : Parent->ClassOverrides)
    {
        // The loop does not stop at a match, so when a name was overridden more than once the last
        // entry wins.
        if (OverrideName == Name)
        {
            checkf(OverrideClass->IsChildOf(ReturnClass), "SetDefaultSubobjectClass with a class that is not a child of the declared one");
            Class = OverrideClass;
        }
    }
    FStaticConstructObjectParameters Params;
    Params.Class = Class;
    Params.Outer = Outer;
    Params.Name = Name;
    Params.SetFlags = RF_DefaultSubObject | RF_Public;
    // The flag set here is itself tested when this subobject creates its own, so it spreads down
    // through every nested level of a template.
    if (Outer->HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject))
    {
        Params.SetFlags |= RF_ArchetypeObject;
    }
    if (bTransient)
    {
        Params.SetFlags |= RF_Transient;
    }
    return ConstructObject(Params, Parent);
}

// The counter belongs to the class and is shared by all outers and base names, so numbers can have
// gaps. With the counter at 4 it tries 5, then 6 if 5 is taken, and leaves the counter at 6.
FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName)
{
    UClass* MutableClass = const_cast<UClass*>(Class);
    // Numbered beside the interned base: a new name interns no new string.
    const FName Base = BaseName.IsNone() ? Class->GetFName() : BaseName;
    for (;;)
    {
        const FName Candidate(Base, MutableClass->ZE_NameCounter++ + 1);
        if (IsNameFree(Outer, Candidate))
        {
            return Candidate;
        }
    }
}

// ---- Packages ----

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
    return static_cast<UPackage*>(StaticFindObjectFast(UPackage::StaticClass(), InOuter, FName(PackageName)));
}

// Returns the existing package if there is one, so repeated calls with one name do not trip the
// duplicate name check in ConstructObject.
UPackage* CreatePackage(const TCHAR* PackageName)
{
    if (UPackage* Existing = FindPackage(nullptr, PackageName))
    {
        return Existing;
    }
    FStaticConstructObjectParameters Params;
    Params.Class = UPackage::StaticClass();
    Params.Name = FName(PackageName);
    Params.SetFlags = RF_Public;
    return static_cast<UPackage*>(StaticConstructObject_Internal(Params));
}

UPackage* GetTransientPackage()
{
    static UPackage* Transient = nullptr;
    if (!Transient)
    {
        Transient = CreatePackage(TEXT("/Engine/Transient"));
        // Rooted because the static pointer alone would not keep the package from being collected.
        Transient->AddToRoot();
    }
    return Transient;
}

UPackage* ZE::Private::GetScriptPackage(const char* Path)
{
    FObjectRegistry& R = Registry();
    auto It = R.ScriptPackages.find(Path);
    if (It != R.ScriptPackages.end())
    {
        return It->second;
    }
    UPackage* Package = CreateIntrinsic<UPackage>(FName(Path), nullptr, []() -> UClass* { return UPackage::StaticClass(); });
    R.ScriptPackages[Path] = Package;
    return Package;
}

// ---- Finding ----

UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool ExactClass)
{
    FObjectRegistry& R = Registry();
    // One key can lead to several objects, since a garbage object may still be listed beside the
    // live one that took over its name.
    auto It = R.ByName.find(FNameKey{InOuter, InName});
    if (It == R.ByName.end())
    {
        return nullptr;
    }
    for (UObject* Object : It->second)
    {
        if (Object->IsGarbage())
        {
            continue;
        }
        if (!Class || (ExactClass ? Object->GetClass() == Class : Object->IsA(Class)))
        {
            return Object;
        }
    }
    return nullptr;
}

// Walks the path one segment at a time, each found object becoming the outer of the next. For
// "Pkg.Obj:Sub" it finds Pkg without an outer, Obj in Pkg, then Sub in Obj. Class and ExactClass
// apply to the last segment only, and a missing segment ends the search with null. Both separators
// are treated alike.
UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool ExactClass)
{
    if (!Name || !*Name)
    {
        return nullptr;
    }
    std::u16string_view Path(Name);
    // Class'/Path' form.
    const size_t Quote = Path.find(u'\'');
    // The size test makes sure the closing quote is not the opening one. For Class'/A.B' Quote is
    // 5 and the size 11, so 4 characters are taken from position 6, giving /A.B.
    if (Quote != std::u16string_view::npos && Path.size() > Quote + 1 && Path.back() == u'\'')
    {
        Path = Path.substr(Quote + 1, Path.size() - Quote - 2);
    }
    if (Path.empty() || Path == u"None")
    {
        return nullptr;
    }
    UObject* Outer = InOuter;
    if (!Outer)
    {
        const size_t Sep = Path.find_first_of(u".:");
        if (Sep == std::u16string_view::npos)
        {
            return StaticFindObjectFast(Class, nullptr, FName(*ToFString(Path)), ExactClass);
        }
        Outer = StaticFindObjectFast(nullptr, nullptr, FName(*ToFString(Path.substr(0, Sep))));
        if (!Outer)
        {
            return nullptr;
        }
        Path = Path.substr(Sep + 1);
    }
    for (;;)
    {
        const size_t Sep = Path.find_first_of(u".:");
        if (Sep == std::u16string_view::npos)
        {
            return StaticFindObjectFast(Class, Outer, FName(*ToFString(Path)), ExactClass);
        }
        Outer = StaticFindObjectFast(nullptr, Outer, FName(*ToFString(Path.substr(0, Sep))));
        if (!Outer)
        {
            return nullptr;
        }
        Path = Path.substr(Sep + 1);
    }
}

// Scans the whole object array, so its cost grows with the number of objects. When several match,
// the one with the lowest index is returned.
UObject* StaticFindFirstObject(UClass* Class, const TCHAR* Name)
{
    const FName Wanted(Name);
    const int32 Num = GetObjectArrayNum();
    for (int32 Index = 0; Index < Num; ++Index)
    {
        UObject* Object = GetLiveObjectAt(Index);
        if (Object && Object->GetFName() == Wanted && (!Class || Object->IsA(Class)))
        {
            return Object;
        }
    }
    return nullptr;
}

// ---- Copying with instancing ----

namespace ZE::Private
{
namespace
{
// State of one copy operation. Map leads from each source object to its counterpart and decides
// how references are rewritten, SubobjectPairs lists matched default subobjects whose values need
// copying, and Created lists the objects DuplicateInner made.
struct FInstancer : FReferenceVisitor
{
    UObject* SrcRoot = nullptr;
    UObject* DstRoot = nullptr;
    ECopyMode Mode = ECopyMode::All;
    std::unordered_map<UObject*, UObject*> Map;
    std::vector<std::pair<UObject*, UObject*>> SubobjectPairs;
    std::vector<UObject*> Created;

    void MatchDefaultSubobjects(UObject* Src, UObject* Dst)
    {
        std::vector<UObject*> Children;
        ForEachChild(Src, [&Children](UObject* Child) { Children.push_back(Child); });
        for (UObject* Child : Children)
        {
            if (Child->IsGarbage() || !Child->HasAnyFlags(RF_DefaultSubObject))
            {
                continue;
            }
            UObject* Counterpart = Dst->GetDefaultSubobjectByName(Child->GetFName());
            // The counterpart may be missing if it was suppressed, or be of another class if
            // overridden. It must be of the child's class or derived from it, because CopyValues
            // writes the child's properties into it.
            if (!Counterpart || !Counterpart->IsA(Child->GetClass()) || Map.count(Child))
            {
                continue;
            }
            Map[Child] = Counterpart;
            SubobjectPairs.emplace_back(Child, Counterpart);
            MatchDefaultSubobjects(Child, Counterpart);
        }
    }

    // Dst must have every property of Src's class. Each value is first copied as is, so references
    // in Dst briefly point at the source's subobjects until the visit rewrites them in place.
    void CopyValues(UObject* Src, UObject* Dst)
    {
        UClass* SrcClass = Src->GetClass();
        for (FProperty* Prop : SrcClass->ZE_GetProperties())
        {
            if (Mode == ECopyMode::ConfigOnly && !Prop->HasAnyPropertyFlags(CPF_Config))
            {
                continue;
            }
            // Skipped properties keep the value that construction gave them.
            if (Mode == ECopyMode::Duplicate && Prop->HasAnyPropertyFlags(CPF_Transient | CPF_DuplicateTransient))
            {
                continue;
            }
            Prop->CopyCompleteValue_InContainer(Dst, Src);
            if (Mode != ECopyMode::ConfigOnly && Prop->ZE_ContainsObjectReference())
            {
                Prop->ZE_VisitReferences(Prop->ContainerPtrToValuePtr<void>(Dst), *this);
            }
        }
    }

    UObject* DuplicateInner(UObject* Inner)
    {
        UObject* InnerOuter = Inner->GetOuter();
        auto OuterIt = Map.find(InnerOuter);
        // An outer that has no counterpart yet is replaced by the destination root. The copy then
        // sits directly below the root, not at its original depth.
        UObject* NewOuter = OuterIt != Map.end() ? OuterIt->second : DstRoot;
        FStaticConstructObjectParameters Params;
        Params.Class = Inner->GetClass();
        Params.Outer = NewOuter;
        // An empty name makes ConstructObject generate a unique one instead of failing on the
        // taken name.
        Params.Name = IsNameFree(NewOuter, Inner->GetFName()) ? Inner->GetFName() : FName();
        Params.SetFlags = Inner->GetFlags() & (RF_Public | RF_Transient | RF_Transactional);
        if (DstRoot->IsTemplate())
        {
            Params.SetFlags |= RF_ArchetypeObject;
        }
        UObject* Copy = StaticConstructObject_Internal(Params);
        // Must be entered before any values are copied. A reference leading back to Inner then
        // resolves to Copy; without the entry, a cycle would duplicate without end.
        Map[Inner] = Copy;
        Created.push_back(Copy);
        const size_t FirstPair = SubobjectPairs.size();
        MatchDefaultSubobjects(Inner, Copy);
        CopyValues(Inner, Copy);
        // Indexed with the size read anew each time, because CopyValues can reach DuplicateInner
        // again and append pairs, which may move the vector's storage.
        for (size_t I = FirstPair; I < SubobjectPairs.size(); ++I)
        {
            CopyValues(SubobjectPairs[I].first, SubobjectPairs[I].second);
        }
        return Copy;
    }

    // Known counterparts are substituted first. Classes and other fields, and garbage objects,
    // stay as they are; objects inside the source or held by an instanced property are duplicated;
    // everything else remains shared.
    void VisitObject(UObject*& Reference, const FProperty* Property) override
    {
        if (!Reference)
        {
            return;
        }
        auto It = Map.find(Reference);
        if (It != Map.end())
        {
            Reference = It->second;
            return;
        }
        if (Reference->IsA(UField::StaticClass()) || Reference->IsGarbage())
        {
            return;
        }
        if (Reference->IsIn(SrcRoot) || IsInstancedProperty(Property))
        {
            Reference = DuplicateInner(Reference);
        }
    }

    // A weak reference never causes a duplication. It is redirected only when its target already
    // has an entry in Map, and otherwise keeps its target.
    void VisitWeak(FWeakObjectPtr& Reference, const FProperty* Property) override
    {
        UObject* Target = Reference.Get();
        auto It = Target ? Map.find(Target) : Map.end();
        if (It != Map.end())
        {
            Reference = It->second;
        }
    }
};
} // namespace

static std::vector<UObject*> CopyForInstancingImpl(UObject* Src, UObject* Dst, ECopyMode Mode)
{
    FInstancer Instancer;
    Instancer.SrcRoot = Src;
    Instancer.DstRoot = Dst;
    Instancer.Mode = Mode;
    // Lets references to the source itself, such as a subobject's pointer to its owner, end up at
    // the destination.
    Instancer.Map[Src] = Dst;
    if (Mode != ECopyMode::ConfigOnly)
    {
        Instancer.MatchDefaultSubobjects(Src, Dst);
    }
    // Counted before CopyValues, since pairs added during it come from DuplicateInner, which
    // copies their values itself. In ConfigOnly mode nothing was matched, so the count is 0 and
    // only the root is copied.
    const size_t RootPairs = Instancer.SubobjectPairs.size();
    Instancer.CopyValues(Src, Dst);
    for (size_t I = 0; I < RootPairs; ++I)
    {
        Instancer.CopyValues(Instancer.SubobjectPairs[I].first, Instancer.SubobjectPairs[I].second);
    }
    return Instancer.Created;
}

void CopyObjectForInstancing(UObject* Src, UObject* Dst, ECopyMode Mode)
{
    CopyForInstancingImpl(Src, Dst, Mode);
}
} // namespace ZE::Private

UObject* StaticDuplicateObject(const UObject* SourceObject, UObject* DestOuter, FName DestName, EObjectFlags FlagMask, UClass* DestClass)
{
    if (!SourceObject)
    {
        return nullptr;
    }
    UObject* Source = const_cast<UObject*>(SourceObject);
    UClass* Class = DestClass ? DestClass : Source->GetClass();
    // A derived class is accepted because it has all the source's properties; its additional ones
    // keep their constructed values.
    checkf(Class->IsChildOf(Source->GetClass()), "DuplicateObject into a class that is not the source's");
    UObject* Outer = DestOuter ? DestOuter : GetTransientPackage();
    FStaticConstructObjectParameters Params;
    Params.Class = Class;
    Params.Outer = Outer;
    if (!DestName.IsNone())
    {
        // An explicit name must be free, or construction fails its check. The source's own name is
        // used only if free; duplicating within the same outer therefore yields a generated name.
        Params.Name = DestName;
    }
    else if (IsNameFree(Outer, Source->GetFName()))
    {
        Params.Name = Source->GetFName();
    }
    // Even with a mask of all flags only these four carry over, so duplicating a class default
    // object gives an ordinary object.
    Params.SetFlags = Source->GetFlags() & FlagMask & (RF_Public | RF_Standalone | RF_Transient | RF_Transactional);
    UObject* Copy = StaticConstructObject_Internal(Params);
    const std::vector<UObject*> Inner = CopyForInstancingImpl(Source, Copy, ECopyMode::Duplicate);
    // PostInitProperties has already run on these objects, before their values were copied.
    // PostDuplicate is the call that sees the copied values, and it reaches the root last.
    for (UObject* Duplicated : Inner)
    {
        Duplicated->PostDuplicate(false);
    }
    Copy->PostDuplicate(false);
    return Copy;
}
