// Keeps an object's memory alive while held: a purge frees a garbage object only once no
// TStrongObjectPtr holds it (the object still reads as invalid). Not copyable across threads.
#pragma once

#include "Core/CoreTypes.h"
#include "UObject/Object.h"

#include <cstddef>

namespace ZE::Private
{
void AddStrongReference(const UObject* Object);
void ReleaseStrongReference(const UObject* Object);
} // namespace ZE::Private

// Each non-null pointer owns one strong reference to Object. Copying adds a reference, moving
// hands over the existing one, and the destructor gives it back through Reset().
template <class T> class TStrongObjectPtr
{
public:
    TStrongObjectPtr() = default;
    TStrongObjectPtr(std::nullptr_t) {}
    explicit TStrongObjectPtr(T* InObject) { Reset(InObject); }
    TStrongObjectPtr(const TStrongObjectPtr& Other) { Reset(Other.Object); }
    // The reference changes hands without being counted again. Other must become null, or its
    // destructor would release a reference it no longer owns.
    TStrongObjectPtr(TStrongObjectPtr&& Other) noexcept : Object(Other.Object) { Other.Object = nullptr; }
    ~TStrongObjectPtr() { Reset(); }

    TStrongObjectPtr& operator=(const TStrongObjectPtr& Other)
    {
        if (this != &Other)
        {
            Reset(Other.Object);
        }
        return *this;
    }
    TStrongObjectPtr& operator=(TStrongObjectPtr&& Other) noexcept
    {
        if (this != &Other)
        {
            Reset();
            Object = Other.Object;
            Other.Object = nullptr;
        }
        return *this;
    }

    // The new object is added before the old one is released. Resetting to the object already held
    // therefore takes its count from, say, 1 to 2 and back to 1, never through 0.
    void Reset(T* NewObject = nullptr)
    {
        if (NewObject)
        {
            ZE::Private::AddStrongReference(NewObject);
        }
        if (Object)
        {
            ZE::Private::ReleaseStrongReference(Object);
        }
        Object = NewObject;
    }
    T* Get() const { return Object; }
    T* operator->() const { return Object; }
    T& operator*() const { return *Object; }
    explicit operator bool() const { return Object != nullptr; }
    // Stricter than operator bool, which tests for null alone: an object that is held but already
    // garbage gives true there and false here.
    bool IsValid() const { return ::IsValid(Object); }

    friend bool operator==(const TStrongObjectPtr& A, const TStrongObjectPtr& B) { return A.Object == B.Object; }

private:
    T* Object = nullptr;
};
