// Small synchronous loaders shared by every area: the sound classes the volumes and played sounds
// go through, and the interface icons. Game thread.
#pragma once

#include "CoreMinimal.h"

class USoundClass;
class UTexture2D;

namespace ZimbleAudio
{
inline constexpr const TCHAR* SoundClassUIPath = TEXT("/Game/00-Zimble/01-Core/Audio/SC_UI.SC_UI");
inline constexpr const TCHAR* SoundClassMusicPath = TEXT("/Game/00-Zimble/01-Core/Audio/SC_Music.SC_Music");
inline constexpr const TCHAR* SoundClassEffectsPath = TEXT("/Game/00-Zimble/01-Core/Audio/SC_Effects.SC_Effects");
} // namespace ZimbleAudio

// Loads the class at Path the first time (or again once the slot has lost it), keeps it rooted and
// in Slot, and returns what the slot holds: null when it does not load. One static slot per path.
USoundClass* LoadCachedSoundClass(TWeakObjectPtr<USoundClass>& Slot, const TCHAR* Path);

// The icon texture "T_Icon_<Name>" of the interface icons folder, loaded now; null for a null
// name or an icon that does not load.
UTexture2D* MakeIconPath(const TCHAR* Name);
UTexture2D* MakeIconPath(FName Name);
