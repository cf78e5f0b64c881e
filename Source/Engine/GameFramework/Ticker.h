// The core ticker: callbacks that run once per frame whatever the world does, paused or not
// and across level changes, with the undilated delta. The engine loop ticks it after the UI.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegate.h"
#include "Core/Function.h"
#include "Core/SharedPointer.h"

// Return false to be removed.
DECLARE_DELEGATE_RetVal_OneParam(bool, FTickerDelegate, float);

class FTSTicker
{
public:
    struct FElement;

    // Weak: it does not keep the ticker element alive.
    class FDelegateHandle
    {
    public:
        FDelegateHandle() = default;
        bool IsValid() const { return Element.IsValid(); }
        void Reset() { Element.Reset(); }
        friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Element.Pin() == B.Element.Pin(); }

    private:
        friend class FTSTicker;
        explicit FDelegateHandle(const TSharedPtr<FElement>& InElement) : Element(InElement) {}
        TWeakPtr<FElement> Element;
    };

    FTSTicker();
    ~FTSTicker();
    FTSTicker(const FTSTicker&) = delete;
    FTSTicker& operator=(const FTSTicker&) = delete;

    static FTSTicker& GetCoreTicker();

    // The delegate runs every frame once Delay seconds have passed (again each Delay).
    // Added during a tick, it first runs next tick.
    FDelegateHandle AddTicker(const FTickerDelegate& InDelegate, float InDelay = 0.f);
    FDelegateHandle AddTicker(const TCHAR* InName, float InDelay, TFunction<bool(float)> Function);
    // Safe from inside a ticker callback, its own included.
    static void RemoveTicker(FDelegateHandle Handle);

    void Tick(float DeltaTime);

    // ---- ZE ----
    int32 ZE_Num() const;
    void ZE_Reset();

private:
    TArray<TSharedPtr<FElement>> Elements;
    TArray<TSharedPtr<FElement>> Snapshot;
    double CurrentTime = 0.0;
    bool bInTick = false;
};
