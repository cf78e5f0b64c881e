#include "Testing/EngineFixture.h"
#include "UI/SlateApplication.h"
#include "UObject/AssetRegistry.h"

#include <gtest/gtest.h>

// Module caches keep a resource handle or a built font family only while the renderer or the
// loaded content that gave it is the same one; these are what they compare.
TEST(RendererSerial, EveryBootAndEveryResetGivesANewSerial)
{
    uint32 First = 0;
    {
        ZE::FEngineFixture Engine;
        ASSERT_NE(FSlateApplication::Get().GetRenderer(), nullptr);
        First = FSlateApplication::Get().GetRenderer()->ZE_GetSerial();
        EXPECT_NE(First, 0u);
    }
    ZE::FEngineFixture Engine;
    FSlateRenderer* Renderer = FSlateApplication::Get().GetRenderer();
    ASSERT_NE(Renderer, nullptr);
    const uint32 Second = Renderer->ZE_GetSerial();
    EXPECT_NE(Second, First);
    Renderer->ZE_Reset();
    EXPECT_NE(Renderer->ZE_GetSerial(), Second) << "a reset restarts the ids, so it is a new renderer for callers";
}

TEST(ContentGeneration, MovesOnWhenLoadedContentIsForgotten)
{
    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    const uint32 Before = Registry.ZE_GetGeneration();
    EXPECT_EQ(Registry.ZE_GetGeneration(), Before) << "reading does not move it";
    Registry.ResetForTests();
    EXPECT_NE(Registry.ZE_GetGeneration(), Before);
}
