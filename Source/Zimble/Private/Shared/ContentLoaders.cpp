/*
 * Resolves sound classes and icon textures from asset paths, with load warnings off so that a
 * missing asset simply yields null.
 */
#include "Shared/ContentLoaders.h"

#include "Audio/SoundClass.h"
#include "Render/Texture.h"

namespace
{
constexpr const TCHAR* IconFolder = TEXT("/Game/00-Zimble/03-Assets/UI/Icons/");
} // namespace

USoundClass* LoadCachedSoundClass(TWeakObjectPtr<USoundClass>& Slot, const TCHAR* Path)
{
    if (!Slot.IsValid() && Path)
    {
        if (USoundClass* Loaded = LoadObject<USoundClass>(nullptr, Path, nullptr, LOAD_NoWarn))
        {
            // The slot is weak, so the root reference is what keeps the class from garbage
            // collection.
            Loaded->AddToRoot();
            Slot = Loaded;
        }
    }
    return Slot.Get();
}

UTexture2D* MakeIconPath(const TCHAR* Name)
{
    if (!Name)
    {
        return nullptr;
    }
    // For "Coin" the path ends in T_Icon_Coin.T_Icon_Coin, package then object.
    const FString Path = FString::Printf(TEXT("%sT_Icon_%s.T_Icon_%s"), IconFolder, Name, Name);
    return LoadObject<UTexture2D>(nullptr, *Path, nullptr, LOAD_NoWarn);
}

UTexture2D* MakeIconPath(FName Name)
{
    return Name.IsNone() ? nullptr : MakeIconPath(*Name.ToString());
}
