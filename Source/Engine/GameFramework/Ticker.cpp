/*
 * Keeps a list of timed callbacks and runs those that are due on each Tick, against a clock that
 * is the sum of the deltas passed in. Handles refer weakly to shared elements, and each element
 * points back to its ticker until it is dropped, which is how the static RemoveTicker finds the
 * right list. While bInTick is set, removal only marks elements, and the end of Tick erases them.
 */
#include "GameFramework/Ticker.h"

#include "UObject/Class.h"

struct FTSTicker::FElement
{
    FTickerDelegate Delegate;
    FTSTicker* Owner = nullptr;
    double FireTime = 0.0;
    float Delay = 0.f;
    bool bRemoved = false;
    // Added during a tick: waits for the next one.
    bool bNew = false;
};

FTSTicker::FTSTicker() = default;

FTSTicker::~FTSTicker()
{
    for (const TSharedPtr<FElement>& Element : Elements)
    {
        Element->Owner = nullptr;
    }
}

FTSTicker& FTSTicker::GetCoreTicker()
{
    static FTSTicker Ticker;
    return Ticker;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const FTickerDelegate& InDelegate, float InDelay)
{
    TSharedPtr<FElement> Element = MakeShared<FElement>();
    Element->Delegate = InDelegate;
    Element->Owner = this;
    Element->Delay = InDelay;
    // With the clock at 10 and a delay of 0.5 the callback is due at 10.5; a delay of 0 makes it
    // due on every tick.
    Element->FireTime = CurrentTime + InDelay;
    Element->bNew = bInTick;
    Elements.Add(Element);
    return FDelegateHandle(Element);
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const TCHAR* /*InName*/, float InDelay, TFunction<bool(float)> Function)
{
    return AddTicker(FTickerDelegate::CreateLambda(MoveTemp(Function)), InDelay);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
    TSharedPtr<FElement> Element = Handle.Element.Pin();
    if (!Element || !Element->Owner)
    {
        return;
    }
    Element->bRemoved = true;
    FTSTicker* Owner = Element->Owner;
    if (!Owner->bInTick)
    {
        Owner->Elements.RemoveAll([](const TSharedPtr<FElement>& E) { return E->bRemoved; });
        // The pinned pointer keeps the element alive after the list has dropped it. During a tick,
        // Tick clears Owner instead.
        Element->Owner = nullptr;
    }
}

void FTSTicker::Tick(float DeltaTime)
{
    if (bInTick)
    {
        return;
    }
    CurrentTime += DeltaTime;
    bInTick = true;
    // Callbacks may add tickers and reallocate Elements, so the loop walks a copy, which also
    // keeps each element alive while its delegate runs.
    Snapshot = Elements;
    for (const TSharedPtr<FElement>& Element : Snapshot)
    {
        if (Element->bRemoved || Element->bNew || Element->FireTime > CurrentTime)
        {
            continue;
        }
        const bool bKeep = Element->Delegate.IsBound() && Element->Delegate.Execute(DeltaTime);
        if (!bKeep)
        {
            Element->bRemoved = true;
        }
        else
        {
            // Counts from now, not from the missed time: due at 10.5 but run at 10.7 with a delay
            // of 0.5, it is next due at 11.2.
            Element->FireTime = CurrentTime + Element->Delay;
        }
    }
    Snapshot.Reset();
    for (const TSharedPtr<FElement>& Element : Elements)
    {
        Element->bNew = false;
        if (Element->bRemoved)
        {
            Element->Owner = nullptr;
        }
    }
    Elements.RemoveAll([](const TSharedPtr<FElement>& E) { return E->bRemoved; });
    bInTick = false;
}

int32 FTSTicker::ZE_Num() const
{
    int32 Count = 0;
    for (const TSharedPtr<FElement>& Element : Elements)
    {
        Count += Element->bRemoved ? 0 : 1;
    }
    return Count;
}

void FTSTicker::ZE_Reset()
{
    for (const TSharedPtr<FElement>& Element : Elements)
    {
        // Marking matters when a callback calls this: the running Tick skips the remaining
        // elements and erases them at its end.
        Element->bRemoved = true;
        Element->Owner = nullptr;
    }
    if (!bInTick)
    {
        Elements.Reset();
    }
}
