/*
 * Looks up engine settings through GConfig, which must be set before the call.
 */
#include "GameFramework/EngineConfig.h"

#include "Save/ConfigCacheIni.h"

namespace ZE::Private
{
bool GetEngineConfigString(const TCHAR* Section, const TCHAR* Key, FString& Out)
{
    return GConfig->GetString(Section, Key, Out, GEngineIni);
}
} // namespace ZE::Private
