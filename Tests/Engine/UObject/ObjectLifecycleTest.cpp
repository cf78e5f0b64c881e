/*
 * Checks the life of an object from construction to purge, along with its naming, duplication and
 * class lookup. The fixture gives a test its own package and destroys it afterwards, and objects
 * placed in other packages are marked by the tests themselves. Destruction has two stages: marking
 * makes an object and its children invalid at once, while PurgeGarbage frees the memory and nulls
 * reflected references. Tests therefore take handles or weak pointers before a purge and ask those
 * afterwards instead of touching the old raw pointers. Blueprint classes made at run time stand in
 * for assets that override the defaults of native classes.
 */
#include "ObjectTestTypes.h"

#include "UObject/Casts.h"
#include "UObject/GarbageCollection.h"
#include "UObject/KeptPathName.h"
#include "UObject/Package.h"
#include "UObject/StrongObjectPtr.h"
#include "UObject/UObjectIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::string Utf8(const FString& S)
{
    return ZE::ToUtf8(S);
}

// Each test works inside its own package, destroyed (with everything in it) afterwards.
class ObjectModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lives across tests, so a later test gets a fresh path: "/Temp/ObjectModel0", then
        // "/Temp/ObjectModel1".
        static int32 Counter = 0;
        Package = CreatePackage(*(FString(TEXT("/Temp/ObjectModel")) + FString::FromInt(Counter++)));
    }
    void TearDown() override
    {
        // Marking reaches the objects inside the package too, so the purge that follows frees them
        // together. Without the mark the purge would leave them alive.
        Package->MarkAsGarbage();
        ZE::PurgeGarbage();
    }
    UPackage* Package = nullptr;
};

// Defaults runs when the class default object is first built, not when the class is created. Leave
// it null for a class that overrides nothing.
UClass* MakeBlueprint(UClass* Parent, UObject* Outer, const TCHAR* Name, FClassDefaultsInitializer Defaults = nullptr)
{
    return ZE::CreateBlueprintClass(Parent, Outer, FName(Name), MoveTemp(Defaults));
}
} // namespace

// ---- Construction ----

TEST_F(ObjectModel, ConstructorRunsBeforePostInitProperties)
{
    // Forces the class defaults to be built first. Their constructor writes to the same log, and
    // the clear below removes those lines.
    GetDefault<UObjTestThing>();
    ObjTestLog().clear();
    NewObject<UObjTestThing>(Package, FName(TEXT("Logged")));
    EXPECT_EQ(ObjTestLog(), (std::vector<std::string>{"ctor Logged", "postinit Logged"}));
}

TEST_F(ObjectModel, NativeClassCopiesNothingFromItsDefaults)
{
    UObjTestThing* Defaults = GetMutableDefault<UObjTestThing>();
    // Changes the shared default object only while the instance is created. It is put back before
    // the checks, because later tests see the same defaults. The instance must show 10, its
    // constructor's value, and not 77.
    Defaults->Health = 77;
    UObjTestThing* Thing = NewObject<UObjTestThing>(Package);
    Defaults->Health = 10;
    EXPECT_EQ(Thing->Health, 10);
    EXPECT_EQ(Thing->HealthAtPostInit, 10);
}

TEST_F(ObjectModel, ConfigClassCopiesOnlyConfigValuesBeforePostInit)
{
    UObjTestSettings* Defaults = GetMutableDefault<UObjTestSettings>();
    // Both defaults are changed, yet only Volume is declared as a config property. The new object
    // must take 9 from it and keep its constructor's 1 for NotConfig.
    Defaults->Volume = 9;
    Defaults->NotConfig = 7;
    UObjTestSettings* Settings = NewObject<UObjTestSettings>(Package);
    Defaults->Volume = 5;
    Defaults->NotConfig = 1;
    EXPECT_EQ(Settings->Volume, 9);
    // Recorded inside PostInitProperties, so it proves the config value was copied before that
    // call and not after it.
    EXPECT_EQ(Settings->VolumeAtPostInit, 9);
    EXPECT_EQ(Settings->NotConfig, 1);
}

TEST_F(ObjectModel, ClassDefaultsAreBuiltOnFirstUseInOrderConstructorConfigBlueprint)
{
    // Builds the native defaults before the hook is replaced, so the steps recorded below come
    // from the blueprint's defaults alone.
    GetDefault<UObjTestSettings>();
    std::vector<std::string> Steps;
    // The hook is a plain function pointer, so its lambda can't capture. A static pointer is
    // reachable without a capture, and it is aimed at this test's local vector.
    static std::vector<std::string>* Log = nullptr;
    Log = &Steps;
    // The hook is global. It is saved here and put back right after the defaults are built, before
    // any check, so other tests don't run with the recording version.
    auto* PreviousHook = ZE::FConfigHooks::LoadConfigForObject;
    ZE::FConfigHooks::LoadConfigForObject = [](UObject* Object)
    {
        Log->push_back("config");
        CastChecked<UObjTestSettings>(Object)->Volume = 42;
    };
    UClass* Blueprint =
        MakeBlueprint(UObjTestSettings::StaticClass(), Package, TEXT("BP_Settings_C"),
                      [](UObject* Defaults)
                      {
                          Log->push_back("blueprint volume " + std::to_string(CastChecked<UObjTestSettings>(Defaults)->Volume));
                          CastChecked<UObjTestSettings>(Defaults)->NotConfig = 3;
                      });
    // Passing false asks for the default object without building it, so null proves that creating
    // the class did not build it.
    EXPECT_EQ(Blueprint->GetDefaultObject(false), nullptr);

    ObjTestLog().clear();
    // This first request runs the whole chain: the constructor logs its line, the hook sets Volume
    // to 42, and the blueprint callback then reads 42 and sets NotConfig to 3.
    auto* Defaults = CastChecked<UObjTestSettings>(Blueprint->GetDefaultObject());
    ZE::FConfigHooks::LoadConfigForObject = PreviousHook;

    EXPECT_EQ(ObjTestLog(), (std::vector<std::string>{"settings ctor Default__BP_Settings_C"}));
    EXPECT_EQ(Steps, (std::vector<std::string>{"config", "blueprint volume 42"}));
    EXPECT_TRUE(Defaults->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_EQ(Defaults->VolumeAtPostInit, 42);
    EXPECT_EQ(Blueprint->GetDefaultObject(), Defaults);

    // The original hook is back by now, so 42 can only have come from the blueprint's default
    // object. Unlike a native class, a blueprint also hands on values that are not config, here
    // NotConfig.
    auto* Instance = NewObject<UObjTestSettings>(Package, Blueprint);
    EXPECT_EQ(Instance->Volume, 42);
    EXPECT_EQ(Instance->NotConfig, 3);
}

TEST_F(ObjectModel, BlueprintDefaultsReachInstancesAndTheirSubobjects)
{
    UClass* Blueprint = MakeBlueprint(UObjTestOwner::StaticClass(), Package, TEXT("BP_Owner_C"),
                                      [](UObject* Defaults)
                                      {
                                          auto* Owner = CastChecked<UObjTestOwner>(Defaults);
                                          Owner->Level = 3;
                                          // Part exists already, because the native constructor
                                          // created it before this callback runs. The edit thus
                                          // lands on the default object's own subobject.
                                          Owner->Part->Size = 8;
                                      });
    auto* Defaults = CastChecked<UObjTestOwner>(Blueprint->GetDefaultObject());
    ASSERT_NE(Defaults->Part, nullptr);
    EXPECT_EQ(Defaults->Part->GetOuter(), Defaults);
    EXPECT_TRUE(Defaults->Part->HasAnyFlags(RF_ArchetypeObject | RF_DefaultSubObject));

    auto* Owner = NewObject<UObjTestOwner>(Package, Blueprint);
    EXPECT_EQ(Owner->GetClass(), Blueprint);
    // An unnamed object is called after its class plus a number, and this is the first one of this
    // class.
    EXPECT_EQ(Utf8(Owner->GetName()), "BP_Owner_C_0");
    EXPECT_EQ(Owner->Level, 3);
    ASSERT_NE(Owner->Part, nullptr);
    EXPECT_NE(Owner->Part, Defaults->Part) << "a reference to the default's subobject is remapped";
    EXPECT_EQ(Owner->Part->GetOuter(), Owner);
    EXPECT_EQ(Owner->Part->Size, 8);
    EXPECT_EQ(Owner->Part->SizeAtPostInit, 8) << "subobjects see their archetype's values in PostInitProperties";

    // A blueprint of the blueprint inherits the overrides and adds its own.
    UClass* Derived = MakeBlueprint(Blueprint, Package, TEXT("BP_OwnerChild_C"),
                                    [](UObject* DefaultsObject) { CastChecked<UObjTestOwner>(DefaultsObject)->Level = 4; });
    // Level is 4 because the child's callback runs on top of the parent's 3, while the part size
    // of 8 is inherited untouched.
    auto* Child = NewObject<UObjTestOwner>(Package, Derived);
    EXPECT_EQ(Child->Level, 4);
    EXPECT_EQ(Child->Part->Size, 8);
    EXPECT_EQ(Child->Part->GetOuter(), Child);
}

TEST_F(ObjectModel, InlineObjectsOfBlueprintDefaultsAreInstancedPerObject)
{
    UClass* Blueprint = MakeBlueprint(UObjTestOwner::StaticClass(), Package, TEXT("BP_Inline_C"),
                                      [](UObject* Defaults)
                                      {
                                          auto* Owner = CastChecked<UObjTestOwner>(Defaults);
                                          // The default object is the outer, and the property is
                                          // declared as an instanced reference. An instance must
                                          // therefore get its own copy instead of sharing this
                                          // object.
                                          Owner->Inline = NewObject<UObjTestThing>(Owner, FName(TEXT("InlineThing")));
                                          Owner->Inline->Health = 55;
                                      });
    auto* Defaults = CastChecked<UObjTestOwner>(Blueprint->GetDefaultObject());
    auto* A = NewObject<UObjTestOwner>(Package, Blueprint);
    auto* B = NewObject<UObjTestOwner>(Package, Blueprint);
    ASSERT_NE(A->Inline, nullptr);
    EXPECT_NE(A->Inline, Defaults->Inline);
    // Two instances of the same class must not share the copy either, or editing one would change
    // the other.
    EXPECT_NE(A->Inline, B->Inline);
    EXPECT_EQ(A->Inline->GetOuter(), A);
    EXPECT_EQ(A->Inline->Health, 55);
    EXPECT_EQ(Utf8(A->Inline->GetName()), "InlineThing");
}

TEST_F(ObjectModel, DerivedConstructorCanReplaceOrDropDefaultSubobjects)
{
    // The derived constructor passes its overrides to the base through the initializer. They are
    // known before the base creates its subobjects: Part becomes the bigger class and OptionalPart
    // is not created.
    auto* Owner = NewObject<UObjTestBigOwner>(Package);
    ASSERT_NE(Owner->Part, nullptr);
    EXPECT_TRUE(Owner->Part->IsA<UObjTestBigPart>());
    EXPECT_EQ(Owner->OptionalPart, nullptr);
    EXPECT_EQ(Owner->GetDefaultSubobjectByName(FName(TEXT("Part"))), Owner->Part);
}

// ---- Names and paths ----

TEST_F(ObjectModel, UnnamedObjectsAreNumberedPerClassSkippingTakenNames)
{
    UClass* First = MakeBlueprint(UObjTestThing::StaticClass(), Package, TEXT("BP_CountA_C"));
    UClass* Second = MakeBlueprint(UObjTestThing::StaticClass(), Package, TEXT("BP_CountB_C"));
    // Occupies number 1 in advance, so the automatic numbering has a taken name to step over.
    NewObject<UObjTestThing>(Package, First, FName(TEXT("BP_CountA_C_1")));
    // A braced list is evaluated from left to right, so the numbering order is fixed. The first
    // class gives 0, the second starts its own count at 0, and the first then skips the taken 1
    // and gives 2.
    const std::vector<std::string> Names = {
        Utf8(NewObject<UObjTestThing>(Package, First)->GetName()),
        Utf8(NewObject<UObjTestThing>(Package, Second)->GetName()),
        Utf8(NewObject<UObjTestThing>(Package, First)->GetName()),
    };
    EXPECT_EQ(Names, (std::vector<std::string>{"BP_CountA_C_0", "BP_CountB_C_0", "BP_CountA_C_2"}));
    // A search limited to position 0 acts as a prefix test. The number is left open, since this
    // native class is shared with other tests.
    EXPECT_EQ(Utf8(NewObject<UObjTestOtherThing>(Package)->GetName()).rfind("ObjTestOtherThing_", 0), 0u);
}

TEST_F(ObjectModel, UnnamedObjectsNeverTakeTheNameOfAFreedOne)
{
    std::vector<FName> Names;
    TArray<UObject*> Freed;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        UObject* Thing = NewObject<UObjTestThing>(Package);
        Names.push_back(Thing->GetFName());
        Freed.Add(Thing);
    }
    for (UObject* Thing : Freed)
    {
        Thing->MarkAsGarbage();
    }
    // The three names are free again after this. A new object must not get one of them, or a
    // stored name would silently point to a different object.
    ZE::PurgeGarbage();
    for (int32 Index = 0; Index < 3; ++Index)
    {
        UObject* Thing = NewObject<UObjTestThing>(Package);
        const FString Name = Thing->GetName();
        EXPECT_EQ(std::count(Names.begin(), Names.end(), Thing->GetFName()), 0) << Utf8(Name);
        EXPECT_EQ(StaticFindObject(nullptr, Package, *Name), Thing) << "found by its text";
        EXPECT_EQ(FName(*Name), Thing->GetFName());
        // New names join the list too, so the later objects are also compared with the earlier new
        // ones.
        Names.push_back(Thing->GetFName());
    }
}

TEST_F(ObjectModel, AKeptPathNameOutlivesItsObjectAndNeverAnswersForTheNextInItsSlot)
{
    UObject* Thing = NewObject<UObjTestThing>(Package, FName(TEXT("KeptThing")));
    // The slot is remembered as a number because the object itself is gone by the time it is
    // compared.
    const int32 Slot = Thing->GetUniqueID();
    const ZE::FKeptPathName Kept = ZE::FKeptPathName::Of(*Thing);
    const FString Path = Thing->GetPathName();
    Thing->MarkAsGarbage();
    ZE::PurgeGarbage();
    // The object has been freed, so the kept name must be able to produce the path without reading
    // it.
    EXPECT_EQ(Kept.ToString(), Path);

    UObject* Next = NewObject<UObjTestThing>(Package, FName(TEXT("NextThing")));
    // The test only means something if the new object sits in the old slot, hence an assertion
    // that stops here otherwise.
    ASSERT_EQ(Next->GetUniqueID(), Slot);
    EXPECT_EQ(ZE::FKeptPathName::Of(*Next).ToString(), Next->GetPathName());
    EXPECT_TRUE(ZE::FKeptPathName::Of(*Next).Equals(Next->GetPathName()));
}

TEST_F(ObjectModel, PathNamesFollowTheOuterChain)
{
    // This package lies outside the fixture's own, so the test marks it at the end and TearDown's
    // purge frees it.
    UPackage* AssetPackage = CreatePackage(TEXT("/Game/ObjTest/DA_Owner"));
    auto* Asset = NewObject<UObjTestOwner>(AssetPackage, FName(TEXT("DA_Owner")));
    auto* Deeper = NewObject<UObjTestThing>(Asset->Part, FName(TEXT("Deeper")));
    // An object created without an outer lands in the transient package, as its expected path
    // below shows.
    UObject* Transient = NewObject<UObjTestThing>(nullptr, FName(TEXT("ObjTestLoose")));

    // A dot follows the package, a colon comes before the first subobject, and deeper levels use
    // dots again. For Deeper that gives package, ".DA_Owner", ":Part" and ".Deeper".
    const struct
    {
        const UObject* Object;
        const char* Path;
    } Cases[] = {
        {AssetPackage, "/Game/ObjTest/DA_Owner"},
        {Asset, "/Game/ObjTest/DA_Owner.DA_Owner"},
        {Asset->Part, "/Game/ObjTest/DA_Owner.DA_Owner:Part"},
        {Deeper, "/Game/ObjTest/DA_Owner.DA_Owner:Part.Deeper"},
        {UObjTestThing::StaticClass(), "/Script/Zimble.ObjTestThing"},
        {GetDefault<UObjTestThing>(), "/Script/Zimble.Default__ObjTestThing"},
        {Transient, "/Engine/Transient.ObjTestLoose"},
    };
    for (const auto& Case : Cases)
    {
        const FString Path = Case.Object->GetPathName();
        EXPECT_EQ(Utf8(Path), Case.Path);
        // The path must also lead back to the same object, so building and parsing paths are
        // tested against each other.
        EXPECT_EQ(StaticFindObject(nullptr, nullptr, *Path), Case.Object) << Case.Path;
    }
    EXPECT_EQ(FindObject<UObjTestOtherThing>(nullptr, TEXT("/Game/ObjTest/DA_Owner.DA_Owner")), nullptr) << "wrong class";
    EXPECT_EQ(Deeper->GetTypedOuter<UObjTestOwner>(), Asset);
    EXPECT_EQ(Asset->GetOutermost(), AssetPackage);
    EXPECT_EQ(GetDefault<UObjTestOwner>()->GetWorld(), nullptr);
    // Neither object belongs to the fixture's package, so both are marked by hand before TearDown
    // purges.
    AssetPackage->MarkAsGarbage();
    Transient->MarkAsGarbage();
}

// ---- Lifetime ----

TEST_F(ObjectModel, GarbageIsInvalidAtOnceAndItsSlotNeverRevivesOldHandles)
{
    // The weak pointer and the handle are taken while the object is alive. From here on they stand
    // for it, as the raw pointer may not be followed after the purge.
    auto* Thing = NewObject<UObjTestThing>(Package);
    TWeakObjectPtr<UObjTestThing> Weak(Thing);
    const ZE::FObjectHandle Handle = ZE::MakeObjectHandle(Thing);
    ASSERT_TRUE(Weak.IsValid());

    Thing->MarkAsGarbage();
    EXPECT_FALSE(IsValid(Thing));
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_TRUE(Weak.IsStale());
    EXPECT_EQ(ZE::ResolveObjectHandle(Handle), nullptr);
    EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(Handle), Thing) << "memory stays until the purge";

    // A lower bound is enough here, as the purge counts whatever else was waiting too.
    EXPECT_GE(ZE::PurgeGarbage(), 1);
    EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(Handle), nullptr);

    auto* Next = NewObject<UObjTestThing>(Package);
    // The new object has the same index as the old handle, yet the handle must stay null. The
    // index alone is not enough to identify an object.
    EXPECT_EQ(Next->GetUniqueID(), Handle.Index) << "the freed slot is reused";
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(ZE::ResolveObjectHandle(Handle), nullptr);
    EXPECT_FALSE(Weak == TWeakObjectPtr<UObjTestThing>(Next));
}

TEST_F(ObjectModel, ObjectsWithAnOuterKeepTheirOrderAsOthersComeAndGo)
{
    UObject* Other = NewObject<UObjTestThing>(Package, FName(TEXT("OtherOuter")));
    std::vector<UObject*> Things;
    for (const TCHAR* Name : {TEXT("A"), TEXT("B"), TEXT("C"), TEXT("D")})
    {
        Things.push_back(NewObject<UObjTestThing>(Other, FName(Name)));
    }
    // Lists only direct children, because the last argument turns nested objects off, and copies
    // them to a standard vector for comparison.
    auto Children = [Other]
    {
        TArray<UObject*> Found;
        GetObjectsWithOuter(Other, Found, false);
        return std::vector<UObject*>(Found.begin(), Found.end());
    };
    Things[1]->MarkAsGarbage();
    ZE::PurgeGarbage();
    // Removing B must close the gap without moving the last child into it: A, C, D and not A, D,
    // C.
    EXPECT_EQ(Children(), (std::vector<UObject*>{Things[0], Things[2], Things[3]}));

    // Changes the outer to Package, so A leaves the child list although the object lives on.
    ASSERT_TRUE(Things[0]->Rename(nullptr, Package));
    UObject* Late = NewObject<UObjTestThing>(Other, FName(TEXT("E")));
    EXPECT_EQ(Children(), (std::vector<UObject*>{Things[2], Things[3], Late}));
    ASSERT_TRUE(Things[0]->Rename(nullptr, Other));
    EXPECT_EQ(Children(), (std::vector<UObject*>{Things[2], Things[3], Late, Things[0]})) << "a moved object goes last";

    // A was moved back under Other before this, so marking Other takes it along with the rest and
    // leaves the package empty.
    Other->MarkAsGarbage();
    EXPECT_TRUE(Late->IsGarbage()) << "children go with their outer";
    ZE::PurgeGarbage();
    TArray<UObject*> Left;
    GetObjectsWithOuter(Package, Left, true);
    EXPECT_TRUE(Left.IsEmpty());
}

TEST_F(ObjectModel, SubobjectsDieWithTheirOuter)
{
    auto* Owner = NewObject<UObjTestOwner>(Package);
    auto* Loose = NewObject<UObjTestThing>(Owner);
    TWeakObjectPtr<UObjTestPart> Part(Owner->Part);
    TWeakObjectPtr<UObjTestThing> WeakLoose(Loose);
    const ZE::FObjectHandle PartHandle = ZE::MakeObjectHandle(Owner->Part);

    Owner->MarkAsGarbage();
    EXPECT_FALSE(Part.IsValid());
    EXPECT_FALSE(WeakLoose.IsValid());
    // The count is exact: the owner, its Part, its OptionalPart and the loose object. It relies on
    // no other garbage waiting when this test starts.
    EXPECT_EQ(ZE::PurgeGarbage(), 4);
    EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(PartHandle), nullptr);
}

TEST_F(ObjectModel, StrongPointerDefersTheFreeUntilReleased)
{
    auto* Thing = NewObject<UObjTestThing>(Package);
    const ZE::FObjectHandle Handle = ZE::MakeObjectHandle(Thing);
    {
        // A strong pointer does not prevent marking. It only holds back the freeing, so the object
        // is already invalid while its memory can still be reached through the handle.
        TStrongObjectPtr<UObjTestThing> Strong(Thing);
        Thing->MarkAsGarbage();
        ZE::PurgeGarbage();
        EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(Handle), Thing);
        EXPECT_FALSE(Strong.IsValid());
    }
    // The strong pointer went out of scope above, so the same purge call now succeeds in freeing
    // the object.
    ZE::PurgeGarbage();
    EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(Handle), nullptr);
}

TEST_F(ObjectModel, ADiscardedClassTakesItsObjectsAndSubclassesWithIt)
{
    // Runs once with the class marked directly and once with the package around it marked, where
    // the class goes as a child of its outer.
    for (const bool bDiscardPackage : {false, true})
    {
        SCOPED_TRACE(bDiscardPackage ? "its package discarded" : "the class discarded");
        UPackage* ClassPackage = CreatePackage(*(Package->GetName() + (bDiscardPackage ? TEXT("_A") : TEXT("_B"))));
        UClass* Blueprint = MakeBlueprint(UObjTestThing::StaticClass(), ClassPackage, TEXT("BP_Doomed_C"));
        // Placed in the fixture's package, away from its parent class. Only the inheritance link
        // can take it down, not the outer chain.
        UClass* Derived = MakeBlueprint(Blueprint, Package, TEXT("BP_DoomedChild_C"));
        auto* Instance = NewObject<UObjTestThing>(Package, Blueprint);
        auto* ChildInstance = NewObject<UObjTestThing>(Package, Derived);
        auto* Holder = NewObject<UObjTestHolder>(Package);
        // The holder's own class is native and stays alive, so its two references must be cleared
        // rather than the holder being destroyed with them.
        Holder->Hard = Instance;
        Holder->ThingClass = Derived;
        // Handles replace the raw pointers, which would dangle after the purge. Asking for the
        // default objects here also makes sure that they exist and are covered.
        const ZE::FObjectHandle Handles[] = {ZE::MakeObjectHandle(Blueprint), ZE::MakeObjectHandle(Blueprint->GetDefaultObject()),
                                             ZE::MakeObjectHandle(Derived),   ZE::MakeObjectHandle(Derived->GetDefaultObject()),
                                             ZE::MakeObjectHandle(Instance),  ZE::MakeObjectHandle(ChildInstance)};

        (bDiscardPackage ? static_cast<UObject*>(ClassPackage) : Blueprint)->MarkAsGarbage();
        ZE::PurgeGarbage();
        for (const ZE::FObjectHandle& Handle : Handles)
        {
            // The pointer difference gives the position in the array, so a failure names the
            // object that survived.
            EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(Handle), nullptr) << "object " << (&Handle - Handles);
        }
        EXPECT_EQ(Holder->Hard, nullptr);
        EXPECT_EQ(Holder->ThingClass.Get(), nullptr);
        EXPECT_TRUE(IsValid(Holder));
    }
}

TEST_F(ObjectModel, AStronglyHeldObjectKeepsItsDiscardedClass)
{
    UClass* Blueprint = MakeBlueprint(UObjTestThing::StaticClass(), Package, TEXT("BP_Held_C"));
    const ZE::FObjectHandle ClassHandle = ZE::MakeObjectHandle(Blueprint);
    // Keeps the held object outside the package that contains its class, so the two are linked
    // only through the class.
    UPackage* Elsewhere = CreatePackage(*(Package->GetName() + TEXT("_Held")));
    {
        TStrongObjectPtr<UObjTestThing> Held(NewObject<UObjTestThing>(Elsewhere, Blueprint));
        Blueprint->MarkAsGarbage();
        ZE::PurgeGarbage();
        // Freeing the class would leave the held object without a valid type, so the strong
        // pointer must keep the class in memory as well, although it was marked.
        EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(ClassHandle), Blueprint);
        EXPECT_EQ(Held.Get()->GetClass(), Blueprint);
    }
    ZE::PurgeGarbage();
    EXPECT_EQ(ZE::ResolveObjectHandleEvenIfGarbage(ClassHandle), nullptr);
    // Not a child of the fixture's package, so it is marked separately for TearDown's purge.
    Elsewhere->MarkAsGarbage();
}

TEST_F(ObjectModel, PurgeNullsReflectedReferencesInsideContainersAndStructs)
{
    auto* Holder = NewObject<UObjTestHolder>(Package);
    UObject* Victim = NewObject<UObjTestThing>(Package);
    UObject* Survivor = NewObject<UObjTestThing>(Package);
    Holder->Hard = Victim;
    Holder->Raw = Victim;
    Holder->Weak = Victim;
    // The victim appears twice with a survivor between, which shows that matching elements are
    // cleared in place and the array keeps its length of three.
    Holder->Array = {Victim, Survivor, Victim};
    Holder->ByName.Add(FName(TEXT("a")), Victim);
    Holder->ByName.Add(FName(TEXT("b")), Survivor);
    // Here the victim is a map key, not a value, so clearing it changes what the entry is looked
    // up by.
    Holder->ByObject.Add(Victim, 1);
    Holder->ByObject.Add(Survivor, 2);
    Holder->Set.Add(Victim);
    Holder->Set.Add(Survivor);
    Holder->Refs.Target = Victim;
    Holder->Refs.List = {Victim};
    // Goes one level deeper: references in an array, inside a struct, inside another array.
    FObjTestRefs Nested;
    Nested.Target = Survivor;
    Nested.List = {Survivor, Victim};
    Holder->RefsList.Add(Nested);

    Victim->MarkAsGarbage();
    EXPECT_EQ(Holder->Hard, Victim) << "hard references stay until the purge";
    ZE::PurgeGarbage();

    EXPECT_EQ(Holder->Hard, nullptr);
    EXPECT_EQ(Holder->Raw, nullptr);
    EXPECT_EQ(Holder->Weak.Get(), nullptr);
    EXPECT_EQ(Holder->Array, (TArray<TObjectPtr<UObject>>{nullptr, Survivor, nullptr}));
    EXPECT_EQ(Holder->ByName.FindRef(FName(TEXT("a"))), nullptr);
    EXPECT_EQ(Holder->ByName.FindRef(FName(TEXT("b"))), Survivor);
    EXPECT_EQ(Holder->ByObject.Num(), 2);
    // The entry stays with its value 1 and can be found under the null key. The lookup must work
    // after the key has changed, not just the stored pointer be null.
    EXPECT_EQ(Holder->ByObject.FindRef(TObjectPtr<UObject>(nullptr)), 1);
    EXPECT_EQ(Holder->ByObject.FindRef(TObjectPtr<UObject>(Survivor)), 2);
    EXPECT_TRUE(Holder->Set.Contains(nullptr));
    EXPECT_TRUE(Holder->Set.Contains(Survivor));
    EXPECT_EQ(Holder->Refs.Target, nullptr);
    EXPECT_EQ(Holder->Refs.List[0], nullptr);
    EXPECT_EQ(Holder->RefsList[0].Target, Survivor);
    EXPECT_EQ(Holder->RefsList[0].List, (TArray<TObjectPtr<UObject>>{Survivor, nullptr}));
}

TEST_F(ObjectModel, ObjectIteratorVisitsLiveObjectsAndClassDefaults)
{
    // Made from a derived class, to show that iterating over the base type includes its
    // subclasses.
    auto* Kept = NewObject<UObjTestThingChild>(Package);
    auto* Dropped = NewObject<UObjTestThing>(Package);
    // Marked but not purged, so the object still occupies memory and the iterator has to skip it
    // by its state.
    Dropped->MarkAsGarbage();
    bool bSawKept = false;
    bool bSawDefaults = false;
    for (TObjectIterator<UObjTestThing> It; It; ++It)
    {
        EXPECT_NE(*It, Dropped);
        bSawKept |= *It == Kept;
        bSawDefaults |= *It == GetDefault<UObjTestThing>();
    }
    EXPECT_TRUE(bSawKept);
    EXPECT_TRUE(bSawDefaults);
}

// ---- Duplication ----

TEST_F(ObjectModel, DuplicateCopiesInlineObjectsAndSharesOtherReferences)
{
    auto* Shared = NewObject<UObjTestThing>(Package);
    auto* Source = NewObject<UObjTestOwner>(Package);
    Source->Inline = NewObject<UObjTestThing>(Source, FName(TEXT("InlineThing")));
    Source->Inline->Health = 33;
    // Points from one subobject of the source to another. In the copy this must lead to the copy's
    // own Part, not back into the source.
    Source->Inline->Other = Source->Part;
    // Lies outside the source and is an ordinary reference, so the copy must point to the very
    // same object.
    Source->Shared = Shared;
    Source->Level = 6;
    Source->Part->Size = 4;
    Source->Cache = 9;

    auto* Copy = DuplicateObject(Source, Package);
    ASSERT_NE(Copy, Source);
    ASSERT_NE(Copy->Inline, nullptr);
    EXPECT_NE(Copy->Inline, Source->Inline);
    EXPECT_EQ(Copy->Inline->GetOuter(), Copy);
    EXPECT_EQ(Copy->Inline->Health, 33);
    EXPECT_EQ(Copy->Inline->Other, Copy->Part) << "references into the source follow the copy";
    EXPECT_EQ(Copy->Shared, Shared);
    EXPECT_EQ(Copy->Level, 6);
    EXPECT_NE(Copy->Part, Source->Part);
    EXPECT_EQ(Copy->Part->GetOuter(), Copy);
    EXPECT_EQ(Copy->Part->Size, 4);
    EXPECT_EQ(Copy->Cache, 0) << "transient values are not duplicated";

    // An edit-inline object is copied even when it lives outside the source.
    Source->Inline = Shared;
    // Inline now refers to an object whose outer is the package. The way the property is declared
    // decides that it is copied, and the duplicate becomes the outer of that copy.
    auto* Second = DuplicateObject(Source, Package);
    EXPECT_NE(Second->Inline, Shared);
    EXPECT_EQ(Second->Inline->GetOuter(), Second);
}

// ---- Classes ----

TEST_F(ObjectModel, BlueprintClassesAreFoundAndDerivedLikeNativeOnes)
{
    // Sits two levels below UObjTestThing, with the native child in between. It therefore shows up
    // in the full search and not in the direct one.
    UClass* Blueprint = MakeBlueprint(UObjTestThingChild::StaticClass(), Package, TEXT("BP_Found_C"));
    TArray<UClass*> Derived;
    GetDerivedClasses(UObjTestThing::StaticClass(), Derived);
    EXPECT_TRUE(Derived.Contains(UObjTestThingChild::StaticClass()));
    EXPECT_TRUE(Derived.Contains(Blueprint));
    EXPECT_FALSE(Derived.Contains(UObjTestThing::StaticClass()));
    TArray<UClass*> Direct;
    // The last argument limits the search to direct subclasses.
    GetDerivedClasses(UObjTestThing::StaticClass(), Direct, false);
    EXPECT_FALSE(Direct.Contains(Blueprint));

    // The class is found with or without its "U" prefix and by script path. The module part of the
    // path doesn't matter, since "AnyModule" leads to the same class, and an unknown name yields
    // null.
    const struct
    {
        const char* Name;
        UClass* Expected;
    } Cases[] = {
        {"ObjTestThing", UObjTestThing::StaticClass()},
        {"UObjTestThing", UObjTestThing::StaticClass()},
        {"/Script/Zimble.ObjTestThing", UObjTestThing::StaticClass()},
        {"/Script/AnyModule.ObjTestThing", UObjTestThing::StaticClass()},
        {"NoSuchClass", nullptr},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZE::FindClassByName(FString(Case.Name)), Case.Expected) << Case.Name;
    }
    EXPECT_EQ(ZE::FindClassByName(Blueprint->GetPathName()), Blueprint);
    EXPECT_TRUE(Blueprint->ZE_IsBlueprintClass());
    // The nearest native ancestor is expected, which is the child class and not the base further
    // up.
    EXPECT_EQ(Blueprint->ZE_GetNativeClass(), UObjTestThingChild::StaticClass());
}
