// The HUD widgets' world: a running Game world whose player 0 owns the widgets made here, with
// helpers to tick a widget by hand and to paint one alone into a fresh element list.
#pragma once

#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UI/DrawElements.h"
#include "UI/Geometry.h"
#include "UI/UITestHooks.h"
#include "UI/UserWidget.h"

class FHudSlotsTest : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        ZE::FEngineTest::SetUp();
        ASSERT_NE(Engine().CreateWorld(), nullptr);
        Controller = Engine().GetPlayerController();
        ASSERT_NE(Controller, nullptr);
    }

    template <class TWidget> TWidget* Make() { return CreateWidget<TWidget>(Controller); }

    static void Tick(UUserWidget* Widget, float Seconds) { Widget->NativeTick(FGeometry(), Seconds); }

    static FSlateWindowElementList Paint(UWidget* Widget, FVector2D Size)
    {
        FSlateWindowElementList Elements;
        ZE::FUITestHooks::PaintWidget(Widget, Size, Elements);
        return Elements;
    }

    APlayerController* Controller = nullptr;
};
