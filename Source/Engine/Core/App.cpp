/*
 * Holds the frame times and the render switch in atomics, so one thread can read them while
 * another stores; each value is loaded by itself, with no joint snapshot. CanEverRender asks the
 * override first and reads the command line only while that is negative. The hooks write the same
 * override and project name that the getters read.
 */
#include "Core/App.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"

#include <atomic>

namespace
{
std::atomic<double> GDeltaTime{1.0 / 60.0};
std::atomic<double> GCurrentTime{0.0};
std::atomic<double> GFixedDeltaTime{1.0 / 60.0};
// -1: follow the command line; 0 / 1: forced by a test.
std::atomic<int32> GRenderOverride{-1};

FString& ProjectName()
{
    // Created on first use and never deleted, so the name stays readable while other statics are
    // destroyed at exit.
    static FString* Name = new FString(u"Zimble");
    return *Name;
}
} // namespace

double FApp::GetDeltaTime()
{
    return GDeltaTime.load();
}
void FApp::SetDeltaTime(double Seconds)
{
    GDeltaTime.store(Seconds);
}
double FApp::GetCurrentTime()
{
    return GCurrentTime.load();
}
void FApp::SetCurrentTime(double Seconds)
{
    GCurrentTime.store(Seconds);
}
double FApp::GetFixedDeltaTime()
{
    return GFixedDeltaTime.load();
}
void FApp::SetFixedDeltaTime(double Seconds)
{
    GFixedDeltaTime.store(Seconds);
}

bool FApp::CanEverRender()
{
    const int32 Override = GRenderOverride.load();
    if (Override >= 0)
    {
        return Override == 1;
    }
    return !FParse::Param(FCommandLine::Get(), u"NullRHI");
}

const TCHAR* FApp::GetProjectName()
{
    return *ProjectName();
}

void ZE::FAppHooks::SetCanEverRender(bool bCanRender)
{
    GRenderOverride.store(bCanRender ? 1 : 0);
}
void ZE::FAppHooks::ClearCanEverRender()
{
    GRenderOverride.store(-1);
}
void ZE::FAppHooks::SetProjectName(const TCHAR* Name)
{
    ProjectName() = Name;
}
