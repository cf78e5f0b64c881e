// The render resources of the core style's two white brushes, which the painted widgets' custom
// vertices draw with.
#pragma once

#include "CoreMinimal.h"
#include "UI/SlateTypes.h"

// "GenericWhiteBox", looked up once per renderer and kept; empty while no renderer exists.
FSlateResourceHandle GetWhiteBox();
// "WhiteBrush", looked up at every call; empty while no renderer exists.
FSlateResourceHandle GetWhiteBrush();
