/*
 * Binds delegates to reflected functions by name and calls them, singly or as a list. A binding
 * stores an object handle and a function name; a call resolves the handle and looks the function
 * up again, so no pointer to either is kept. Adding to a list first drops entries whose object is
 * gone, while a broadcast works on a copy and skips them. A missing function or a differing
 * signature ends in the same fatal report.
 */
#include "UObject/DynamicDelegate.h"

#include "Core/StringConv.h"

#include <algorithm>
#include <string>

namespace ZE::DelegatePrivate
{
namespace
{
// Obj is read for its class name, so it must be a live object. The message has the form "reason:
// Class::Function".
[[noreturn]] void FailBinding(const UObject* Obj, const FName& Name, const char* Why)
{
    const std::string Message = std::string(Why) + ": " + ZE::ToUtf8(Obj->GetClass()->GetName()) + "::" + ZE::ToUtf8(Name.ToString());
    ZE::CheckFailed("dynamic delegate binding", __FILE__, __LINE__, Message.c_str());
}

const UFunction* FindChecked(const UObject* Obj, const FName& Name)
{
    const UFunction* Function = Obj->FindFunction(Name);
    if (!Function)
    {
        FailBinding(Obj, Name, "no reflected function");
    }
    return Function;
}
} // namespace

void CheckDynamicSignature(const UObject* Obj, const FName& Name, const std::type_info& Ret, const std::type_info* const* Params,
                           int32 NumParams)
{
    const UFunction* Function = FindChecked(Obj, Name);
    const TArray<const std::type_info*>& Actual = Function->ZE_ParamTypes();
    // The count is compared first, so the loop cannot index Actual past its end; it also stops at
    // the first difference.
    bool bMatches = *Function->ZE_ReturnType() == Ret && Actual.Num() == NumParams;
    for (int32 Index = 0; bMatches && Index < NumParams; ++Index)
    {
        // Compares the type_info objects, not their addresses, since one type can have several
        // type_info instances across modules.
        bMatches = *Actual[Index] == *Params[Index];
    }
    if (!bMatches)
    {
        FailBinding(Obj, Name, "signature differs from the delegate's");
    }
}
} // namespace ZE::DelegatePrivate

void FScriptDelegate::BindUFunction(UObject* Obj, const FName& InFunctionName)
{
    if (Obj)
    {
        ZE::DelegatePrivate::FindChecked(Obj, InFunctionName);
    }
    // A null Obj skips the lookup above and clears the binding here.
    ZE_SetBinding(Obj, InFunctionName);
}

void FScriptDelegate::ZE_SetBinding(const UObject* Obj, const FName& Name)
{
    Object = ZE::MakeObjectHandle(Obj);
    // The name is dropped with a null object, whatever the caller passed.
    FunctionName = Obj ? Name : FName();
}

void FScriptDelegate::Unbind()
{
    Object = ZE::FObjectHandle();
    FunctionName = FName();
}

bool FScriptDelegate::IsBound() const
{
    return !FunctionName.IsNone() && ZE::ResolveObjectHandle(Object) != nullptr;
}

bool FScriptDelegate::IsBoundToObject(const void* Obj) const
{
    return Obj && GetUObject() == Obj;
}

UObject* FScriptDelegate::GetUObject() const
{
    return ZE::ResolveObjectHandle(Object);
}

bool FScriptDelegate::ZE_ProcessDelegate(void* const* Args, void* Ret) const
{
    UObject* Obj = ZE::ResolveObjectHandle(Object);
    // The handle is resolved at each call, so an object destroyed since binding gives false
    // instead of a call.
    if (!Obj || FunctionName.IsNone())
    {
        return false;
    }
    ZE::DelegatePrivate::FindChecked(Obj, FunctionName)->ZE_Invoke(Obj, Args, Ret);
    return true;
}

void FMulticastScriptDelegate::Add(const FScriptDelegate& Delegate)
{
    // Pruning here keeps dead entries from piling up in a list that is only ever added to.
    CompactDead();
    ensureMsgf(!Contains(Delegate), "dynamic delegate bound twice to the same function");
    InvocationList.push_back(Delegate);
}

void FMulticastScriptDelegate::AddUnique(const FScriptDelegate& Delegate)
{
    CompactDead();
    if (!Contains(Delegate))
    {
        InvocationList.push_back(Delegate);
    }
}

void FMulticastScriptDelegate::Remove(const FScriptDelegate& Delegate)
{
    const auto Found = std::find(InvocationList.begin(), InvocationList.end(), Delegate);
    if (Found != InvocationList.end())
    {
        InvocationList.erase(Found);
    }
}

void FMulticastScriptDelegate::Remove(const UObject* Obj, const FName& FunctionName)
{
    FScriptDelegate Delegate;
    // ZE_SetBinding does no reflection lookup, so a name the class does not reflect is not fatal
    // here; it just finds no match.
    Delegate.ZE_SetBinding(Obj, FunctionName);
    Remove(Delegate);
}

int32 FMulticastScriptDelegate::RemoveAll(const void* Obj)
{
    // A dead entry resolves to null and so does not match; it stays until the next add. A null Obj
    // removes nothing.
    return int32(std::erase_if(InvocationList, [Obj](const FScriptDelegate& Delegate) { return Delegate.IsBoundToObject(Obj); }));
}

void FMulticastScriptDelegate::Clear()
{
    InvocationList.clear();
}

bool FMulticastScriptDelegate::IsBound() const
{
    return std::any_of(InvocationList.begin(), InvocationList.end(), [](const FScriptDelegate& Delegate) { return Delegate.IsBound(); });
}

bool FMulticastScriptDelegate::Contains(const FScriptDelegate& Delegate) const
{
    return std::find(InvocationList.begin(), InvocationList.end(), Delegate) != InvocationList.end();
}

bool FMulticastScriptDelegate::Contains(const UObject* Obj, const FName& FunctionName) const
{
    FScriptDelegate Delegate;
    Delegate.ZE_SetBinding(Obj, FunctionName);
    return Contains(Delegate);
}

void FMulticastScriptDelegate::ZE_ProcessMulticastDelegate(void* const* Args, const std::type_info* const* ParamTypes,
                                                           int32 NumParams) const
{
    // Callbacks may change the list; the snapshot keeps this broadcast's set fixed. Most events
    // have few listeners, so the copy stays on the stack.
    constexpr SIZE_T InlineCount = 8;
    // With 8 bindings the copy fits in Inline; with 9 the vector allocates and Snapshot points at
    // its storage.
    const SIZE_T Count = InvocationList.size();
    FScriptDelegate Inline[InlineCount];
    std::vector<FScriptDelegate> Overflow;
    FScriptDelegate* Snapshot = Inline;
    if (Count > InlineCount)
    {
        Overflow = InvocationList;
        Snapshot = Overflow.data();
    }
    else
    {
        std::copy(InvocationList.begin(), InvocationList.end(), Inline);
    }

    for (SIZE_T Index = 0; Index < Count; ++Index)
    {
        const FScriptDelegate& Delegate = Snapshot[Index];
        // An earlier callback of this broadcast may have destroyed the object, so each entry is
        // resolved just before its call.
        UObject* Obj = Delegate.GetUObject();
        if (!Obj)
        {
            continue;
        }
        if (ParamTypes)
        {
            // The expected return type is void, so a function that returns a value is fatal here.
            ZE::DelegatePrivate::CheckDynamicSignature(Obj, Delegate.GetFunctionName(), typeid(void), ParamTypes, NumParams);
        }
        Delegate.ZE_ProcessDelegate(Args, nullptr);
    }
}

void FMulticastScriptDelegate::CompactDead()
{
    std::erase_if(InvocationList, [](const FScriptDelegate& Delegate) { return !Delegate.IsBound(); });
}
