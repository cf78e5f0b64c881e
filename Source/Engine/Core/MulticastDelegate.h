// Native multicast delegates: events that any number of listeners subscribe to and a single
// owner broadcasts, often every frame. Broadcast runs the newest binding first. Listeners may add,
// remove or re-broadcast from inside a callback; dead weak bindings are skipped and dropped.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegate.h"

#include <memory>
#include <utility>
#include <vector>

template <class... Args> class TMulticastDelegate<void(Args...)>
{
public:
    using FDelegate = TDelegate<void(Args...)>;

    TMulticastDelegate() = default;
    TMulticastDelegate(const TMulticastDelegate& Other) { AppendLiveCopies(Other); }
    TMulticastDelegate(TMulticastDelegate&& Other) noexcept : Entries(std::move(Other.Entries)) { Other.Entries.clear(); }

    TMulticastDelegate& operator=(const TMulticastDelegate& Other)
    {
        if (this != &Other)
        {
            TMulticastDelegate Copy(Other);
            Clear();
            TakeEntries(Copy);
        }
        return *this;
    }

    TMulticastDelegate& operator=(TMulticastDelegate&& Other) noexcept
    {
        if (this != &Other)
        {
            Clear();
            TakeEntries(Other);
        }
        return *this;
    }

    // An unbound delegate is not added and gives an invalid handle.
    FDelegateHandle Add(const FDelegate& Delegate) { return Add(FDelegate(Delegate)); }
    FDelegateHandle Add(FDelegate&& Delegate)
    {
        if (!Delegate.IsBound())
        {
            return FDelegateHandle();
        }
        const FDelegateHandle Handle = Delegate.GetHandle();
        Entries.push_back(std::make_unique<FEntry>(std::move(Delegate)));
        return Handle;
    }

    // Same arguments as the matching FDelegate::Create*.
    template <class... T> FDelegateHandle AddStatic(T&&... A) { return Add(FDelegate::CreateStatic(std::forward<T>(A)...)); }
    template <class... T> FDelegateHandle AddLambda(T&&... A) { return Add(FDelegate::CreateLambda(std::forward<T>(A)...)); }
    template <class... T> FDelegateHandle AddWeakLambda(T&&... A) { return Add(FDelegate::CreateWeakLambda(std::forward<T>(A)...)); }
    template <class... T> FDelegateHandle AddRaw(T&&... A) { return Add(FDelegate::CreateRaw(std::forward<T>(A)...)); }
    template <class... T> FDelegateHandle AddUObject(T&&... A) { return Add(FDelegate::CreateUObject(std::forward<T>(A)...)); }
    template <class... T> FDelegateHandle AddSP(T&&... A) { return Add(FDelegate::CreateSP(std::forward<T>(A)...)); }

    // Removes the first binding with this handle; true if one was found.
    bool Remove(FDelegateHandle Handle)
    {
        if (!Handle.IsValid())
        {
            return false;
        }
        for (SIZE_T Index = 0; Index < Entries.size(); ++Index)
        {
            if (!Entries[Index]->bRemoved && Entries[Index]->Delegate.GetHandle() == Handle)
            {
                RemoveAt(Index);
                return true;
            }
        }
        return false;
    }

    // Removes every binding to Obj (a UObject, a shared or a raw object); returns how many.
    int32 RemoveAll(const void* Obj)
    {
        int32 Count = 0;
        for (SIZE_T Index = Entries.size(); Index-- > 0;)
        {
            if (!Entries[Index]->bRemoved && Entries[Index]->Delegate.IsBoundToObject(Obj))
            {
                RemoveAt(Index);
                ++Count;
            }
        }
        return Count;
    }

    void Clear()
    {
        if (BroadcastDepth > 0)
        {
            for (const std::unique_ptr<FEntry>& Entry : Entries)
            {
                Entry->bRemoved = true;
            }
            bNeedsCompact = true;
        }
        else
        {
            Entries.clear();
        }
    }

    bool IsBound() const
    {
        for (const std::unique_ptr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBound())
            {
                return true;
            }
        }
        return false;
    }

    bool IsBoundToObject(const void* Obj) const
    {
        for (const std::unique_ptr<FEntry>& Entry : Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBoundToObject(Obj))
            {
                return true;
            }
        }
        return false;
    }

    void Broadcast(Args... InArgs) const
    {
        ++BroadcastDepth;
        // Entries only grow while a broadcast runs, so indices below the starting count stay
        // valid and bindings added by a callback sit above them, out of reach.
        for (SIZE_T Index = Entries.size(); Index-- > 0;)
        {
            const FEntry& Entry = *Entries[Index];
            if (Entry.bRemoved)
            {
                continue;
            }
            if (!Entry.Delegate.IsBound())
            {
                bNeedsCompact = true;
                continue;
            }
            Entry.Delegate.Instance->Execute(InArgs...);
        }
        if (--BroadcastDepth == 0 && bNeedsCompact)
        {
            Compact();
        }
    }

private:
    struct FEntry
    {
        explicit FEntry(FDelegate&& InDelegate) : Delegate(std::move(InDelegate)) {}
        FDelegate Delegate;
        bool bRemoved = false;
    };

    // A running callback may be the one removed, so during a broadcast entries are only marked.
    void RemoveAt(SIZE_T Index)
    {
        if (BroadcastDepth > 0)
        {
            Entries[Index]->bRemoved = true;
            bNeedsCompact = true;
        }
        else
        {
            Entries.erase(Entries.begin() + SSIZE_T(Index));
        }
    }

    void Compact() const
    {
        std::erase_if(Entries, [](const std::unique_ptr<FEntry>& Entry) { return Entry->bRemoved || !Entry->Delegate.IsBound(); });
        bNeedsCompact = false;
    }

    void AppendLiveCopies(const TMulticastDelegate& Other)
    {
        for (const std::unique_ptr<FEntry>& Entry : Other.Entries)
        {
            if (!Entry->bRemoved && Entry->Delegate.IsBound())
            {
                Entries.push_back(std::make_unique<FEntry>(FDelegate(Entry->Delegate)));
            }
        }
    }

    // Appending keeps a broadcast in progress on this delegate safe: it never reaches new entries.
    void TakeEntries(TMulticastDelegate& Other)
    {
        if (Entries.empty())
        {
            Entries = std::move(Other.Entries);
        }
        else
        {
            for (std::unique_ptr<FEntry>& Entry : Other.Entries)
            {
                Entries.push_back(std::move(Entry));
            }
        }
        Other.Entries.clear();
    }

    mutable std::vector<std::unique_ptr<FEntry>> Entries;
    mutable int32 BroadcastDepth = 0;
    mutable bool bNeedsCompact = false;
};

#define DECLARE_MULTICAST_DELEGATE(Name) using Name = TMulticastDelegate<void()>
#define DECLARE_MULTICAST_DELEGATE_OneParam(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_TwoParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_FourParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_FiveParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_SixParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_SevenParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_EightParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_MULTICAST_DELEGATE_NineParams(Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>

// Events are multicast delegates; the owning type is kept for readability only.
#define DECLARE_EVENT(OwningType, Name) using Name = TMulticastDelegate<void()>
#define DECLARE_EVENT_OneParam(OwningType, Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_EVENT_TwoParams(OwningType, Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_EVENT_ThreeParams(OwningType, Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_EVENT_FourParams(OwningType, Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
#define DECLARE_EVENT_FiveParams(OwningType, Name, ...) using Name = TMulticastDelegate<void(__VA_ARGS__)>
