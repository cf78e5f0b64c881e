// The GoogleTest base for tests that need the engine: each test gets its own engine fixture,
// booted in SetUp and torn down in TearDown. Test programs only (it includes gtest).
#pragma once

#include "Core/UniquePtr.h"
#include "Testing/EngineFixture.h"

#include <gtest/gtest.h>

namespace ZE
{
class FEngineTest : public ::testing::Test
{
protected:
    // Adjust the boot options (content root, subsystems, step, command line).
    virtual void ConfigureEngine(FEngineFixtureOptions& Options) {}

    void SetUp() override
    {
        FEngineFixtureOptions Options;
        ConfigureEngine(Options);
        Fixture = MakeUnique<FEngineFixture>(MoveTemp(Options));
    }
    void TearDown() override { Fixture.Reset(); }

    FEngineFixture& Engine() { return *Fixture; }
    UWorld* GetWorld() const { return Fixture->GetWorld(); }

    TUniquePtr<FEngineFixture> Fixture;
};
} // namespace ZE
