/*
 * Splits path text into an asset part and a sub part, then uses the pair to find or load objects.
 * SetPath does the splitting and normalising; the accessors and the hash read the two strings it
 * stored. Resolving looks among loaded objects, and the TryLoad functions go on to the loader only
 * when that finds nothing. FSoftObjectPtr puts a weak cache in front of both steps.
 */
#include "UObject/SoftObjectPath.h"

#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UObjectGlobals.h"

#include <string>
#include <string_view>

namespace
{
// The view borrows the characters of S, so S must outlive it and stay unchanged while it is in
// use.
std::u16string_view ViewOf(const FString& S)
{
    return std::u16string_view(*S, size_t(S.Len()));
}

FString FromView(std::u16string_view View)
{
    return FString(std::u16string(View));
}

std::u16string_view Trim(std::u16string_view View)
{
    while (!View.empty() && (View.front() == u' ' || View.front() == u'\t'))
    {
        View.remove_prefix(1);
    }
    while (!View.empty() && (View.back() == u' ' || View.back() == u'\t' || View.back() == u'\r' || View.back() == u'\n'))
    {
        View.remove_suffix(1);
    }
    return View;
}
} // namespace

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
    if (Object)
    {
        SetPath(Object->GetPathName());
    }
}

void FSoftObjectPath::SetPath(const FString& Path)
{
    Reset();
    std::u16string_view View = Trim(ViewOf(Path));
    // Blank text and the exact, case-sensitive word None both give a null path, since Reset() has
    // already cleared the two parts.
    if (View.empty() || View == u"None")
    {
        return;
    }
    // Splitting comes before normalising, so the added object name lands ahead of the colon:
    // "/Game/A/Name:Sub" is stored as "/Game/A/Name.Name" and "Sub".
    const size_t Colon = View.find(u':');
    std::u16string_view Asset = View;
    if (Colon != std::u16string_view::npos)
    {
        Asset = View.substr(0, Colon);
        SubPath = FromView(View.substr(Colon + 1));
    }
    std::u16string Normalised(Asset);
    const size_t LastSlash = Normalised.rfind(u'/');
    if (Normalised.rfind(u"/Game/", 0) == 0 && LastSlash != std::u16string::npos &&
        Normalised.find(u'.', LastSlash) == std::u16string::npos)
    {
        // "/Game/A/Name" names the object "Name" in that package.
        Normalised += u'.';
        // The dot is already appended, hence the 2: for "/Game/A/Name" the last slash is at 7 and
        // the size is now 13, so 4 characters, "Name", are copied from index 8.
        Normalised += Normalised.substr(LastSlash + 1, Normalised.size() - LastSlash - 2);
    }
    AssetPath = FString(Normalised);
}

FString FSoftObjectPath::ToString() const
{
    if (SubPath.IsEmpty())
    {
        return AssetPath;
    }
    return AssetPath + TEXT(":") + SubPath;
}

FString FSoftObjectPath::GetLongPackageName() const
{
    const std::u16string_view View = ViewOf(AssetPath);
    const size_t Dot = View.find(u'.');
    return Dot == std::u16string_view::npos ? AssetPath : FromView(View.substr(0, Dot));
}

FString FSoftObjectPath::GetAssetName() const
{
    const std::u16string_view View = ViewOf(AssetPath);
    const size_t Dot = View.find(u'.');
    return Dot == std::u16string_view::npos ? FString() : FromView(View.substr(Dot + 1));
}

UObject* FSoftObjectPath::ResolveObject() const
{
    if (IsNull())
    {
        return nullptr;
    }
    const FString Full = ToString();
    if (UObject* Found = StaticFindObject(nullptr, nullptr, *Full))
    {
        return Found;
    }
    // Second chance for a native class that the full-path search did not find. A path with a sub
    // part does not name the class itself, so it is left out.
    if (AssetPath.StartsWith(TEXT("/Script/")) && SubPath.IsEmpty())
    {
        return ZE::FindClassByName(AssetPath);
    }
    return nullptr;
}

UObject* FSoftObjectPath::TryLoad() const
{
    if (IsNull())
    {
        return nullptr;
    }
    if (UObject* Loaded = ResolveObject())
    {
        return Loaded;
    }
    return StaticLoadObject(UObject::StaticClass(), nullptr, *ToString());
}

uint32 GetTypeHash(const FSoftObjectPath& P)
{
    // Hashes the same two strings that operator== compares, so equal paths hash alike.
    return HashCombineFast(GetTypeHash(P.AssetPath), GetTypeHash(P.SubPath));
}

FSoftClassPath::FSoftClassPath(const UClass* Class) : FSoftObjectPath(static_cast<const UObject*>(Class)) {}

UClass* FSoftClassPath::ResolveClass() const
{
    return ZE::Private::ObjectAsClass(ResolveObject());
}

UClass* FSoftClassPath::TryLoadClass() const
{
    if (IsNull())
    {
        return nullptr;
    }
    if (UClass* Loaded = ResolveClass())
    {
        return Loaded;
    }
    return StaticLoadClass(UObject::StaticClass(), nullptr, *ToString());
}

UObject* FSoftObjectPtr::Get() const
{
    UObject* Object = Weak.Get();
    if (!Object && Path.IsValid())
    {
        // Reached when nothing was cached or the cached object is gone; the path can then find a
        // newly loaded object of the same name.
        Object = Path.ResolveObject();
        Weak = Object;
    }
    return Object;
}

UObject* FSoftObjectPtr::LoadSynchronous() const
{
    UObject* Object = Get();
    if (!Object && Path.IsValid())
    {
        Object = Path.TryLoad();
        // A failed load leaves the cache null, so the next call tries the loader again.
        Weak = Object;
    }
    return Object;
}
