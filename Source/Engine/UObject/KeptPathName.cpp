#include "UObject/KeptPathName.h"

#include "UObject/Object.h"
#include "UObject/ObjectHandle.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ZE
{
namespace
{
struct FKeptPaths
{
    std::mutex Mutex;
    // By object identity (slot and serial), so a freed object's entry never answers for another.
    std::unordered_map<uint64, const FString*> ByObject;
    std::unordered_map<std::u16string, std::unique_ptr<FString>> ByText;
};

FKeptPaths& Kept()
{
    // Never destroyed: records read their paths until the process ends.
    static FKeptPaths* const Instance = new FKeptPaths();
    return *Instance;
}
} // namespace

FKeptPathName FKeptPathName::Of(const UObject& Object)
{
    const FObjectHandle Handle = MakeObjectHandle(&Object);
    if (Handle.IsNull())
    {
        // Not in the object array: kept by its text alone, looked up anew each time.
        return Keep(Object.GetPathName(), nullptr);
    }
    const uint64 Key = (uint64(uint32(Handle.Index)) << 32) | uint32(Handle.Serial);
    FKeptPaths& Paths = Kept();
    {
        std::lock_guard<std::mutex> Lock(Paths.Mutex);
        if (const auto Found = Paths.ByObject.find(Key); Found != Paths.ByObject.end())
        {
            return FKeptPathName(Found->second);
        }
    }
    return Keep(Object.GetPathName(), &Key);
}

FKeptPathName FKeptPathName::Keep(FString&& Path, const uint64* ObjectKey)
{
    FKeptPaths& Paths = Kept();
    std::lock_guard<std::mutex> Lock(Paths.Mutex);
    std::unique_ptr<FString>& Text = Paths.ByText[std::u16string(*Path)];
    if (!Text)
    {
        Text = std::make_unique<FString>(MoveTemp(Path));
    }
    if (ObjectKey)
    {
        Paths.ByObject[*ObjectKey] = Text.get();
    }
    return FKeptPathName(Text.get());
}

const FString& FKeptPathName::ToString() const
{
    static const FString None;
    return Path ? *Path : None;
}
} // namespace ZE
