/*
 * Keeps the run's coin total and announces each change. Pickups arrive through a delegate bound in
 * BeginPlay and removed in EndPlay; they are scaled, and the fraction of a coin is carried over.
 * Both pickups and AddCoins end in GainCoins, which caps the total, while SpendCoins lowers it
 * directly.
 */
#include "Player/WalletComponent.h"

#include "Core/MathUtility.h"
#include "Enemies/PickupSubsystem.h"
#include "GameFramework/World.h"

#include <cmath>
#include <limits>

ZE_BEGIN_REFLECT(UWalletComponent, nullptr, CLASS_None)
ZE_PROPERTY(coins)
ZE_PROPERTY(coinMultiplier)
ZE_PROPERTY(coinRemainder)
ZE_FUNCTION(AddCoins)
ZE_FUNCTION(SpendCoins)
ZE_FUNCTION(GetCoins)
ZE_END_REFLECT()

UWalletComponent::UWalletComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

void UWalletComponent::GainCoins(int64 n)
{
    // A resumed save can carry amounts that would wrap the total.
    const int64 Total = FMath::Min(int64(coins) + n, int64(std::numeric_limits<int32>::max()));
    // The change really made, which is smaller than n when the total hits the cap.
    const int32 Delta = int32(Total - coins);
    coins = int32(Total);
    OnCoinsChanged.Broadcast(coins, Delta);
}

void UWalletComponent::AddCoins(int32 amount)
{
    if (amount > 0)
    {
        GainCoins(amount);
    }
}

bool UWalletComponent::SpendCoins(int32 amount)
{
    // A negative amount must be refused, since subtracting it would add coins.
    if (amount < 0 || coins < amount)
    {
        return false;
    }
    coins -= amount;
    OnCoinsChanged.Broadcast(coins, -amount);
    return true;
}

// With multiplier 1.25, 3 coins give 3.75: 3 are paid and 0.75 waits. The next single coin gives
// 1.25 + 0.75 = 2, so 2 are paid and nothing waits.
void UWalletComponent::HandleCoinsCollected(int32 amount)
{
    // In floats x - floor(x) is exact, so the remainder stays below 1.
    const float X = float(amount) * coinMultiplier + coinRemainder;
    const float N = std::floor(X);
    coinRemainder = X - N;
    if (N >= 1.f)
    {
        // Compared as floats first, because converting a float too large for the integer type is
        // undefined.
        GainCoins(N >= float(std::numeric_limits<int32>::max()) ? int64(std::numeric_limits<int32>::max()) : int64(N));
    }
}

void UWalletComponent::BeginPlay()
{
    Super::BeginPlay();
    if (UPickupSubsystem* Pickups = UWorld::GetSubsystem<UPickupSubsystem>(GetWorld()))
    {
        pickupHandle = Pickups->OnCoinsCollected.AddUObject(this, &UWalletComponent::HandleCoinsCollected);
    }
}

void UWalletComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (UPickupSubsystem* Pickups = UWorld::GetSubsystem<UPickupSubsystem>(GetWorld()))
    {
        Pickups->OnCoinsCollected.Remove(pickupHandle);
    }
    pickupHandle.Reset();
    Super::EndPlay(EndPlayReason);
}
