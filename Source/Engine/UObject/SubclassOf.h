// TSubclassOf<T>: a class that is T or derives from it. Setting it to any other class leaves it
// null. Exactly one UClass pointer, so reflected members of this type are class properties.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/TypeHash.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

#include <cstddef>

// Class is either null or a class that passed Filter for T. Raw class pointers go through Filter
// on every way in, so readers need to handle null but not a wrong class.
template <class T> class TSubclassOf
{
public:
    using ElementType = T;

    TSubclassOf() = default;
    TSubclassOf(std::nullptr_t) {}
    TSubclassOf(UClass* From) : Class(Filter(From)) {}
    TSubclassOf(const TObjectPtr<UClass>& From) : Class(Filter(From.Get())) {}
    // No Filter is needed here: U* converts to T*, so a class already accepted for U is taken as
    // fitting T. The reverse direction does not compile through this overload.
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get()) {}

    TSubclassOf& operator=(UClass* From)
    {
        Class = Filter(From);
        return *this;
    }
    TSubclassOf& operator=(std::nullptr_t)
    {
        Class = nullptr;
        return *this;
    }
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TSubclassOf& operator=(const TSubclassOf<U>& Other)
    {
        Class = Other.Get();
        return *this;
    }

    UClass* Get() const { return Class; }
    operator UClass*() const { return Class; }
    UClass* operator*() const { return Class; }
    UClass* operator->() const { return Class; }
    explicit operator bool() const { return Class != nullptr; }
    // The class default object, typed.
    T* GetDefaultObject() const { return Class ? reinterpret_cast<T*>(ZE::Private::GetClassDefaultObject(Class)) : nullptr; }

    friend bool operator==(const TSubclassOf& A, const TSubclassOf& B) { return A.Class == B.Class; }
    // B is compared as it stands, without Filter. After assigning an unrelated class the member is
    // null, so comparing it with that same class gives false.
    friend bool operator==(const TSubclassOf& A, const UClass* B) { return A.Class == B; }
    friend bool operator==(const TSubclassOf& A, std::nullptr_t) { return A.Class == nullptr; }
    friend uint32 GetTypeHash(const TSubclassOf& S) { return PointerHash(S.Class); }

private:
    // A mismatch is not reported: the result is simply null, the same as for a null From. Callers
    // that must tell the two apart have to check From themselves.
    static UClass* Filter(UClass* From) { return From && ZE::Private::IsClassChildOfTag(From, ZE::TypeTagOf<T>()) ? From : nullptr; }
    UClass* Class = nullptr;
};
