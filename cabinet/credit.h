// Coins and credits.
#pragma once
#include <cstdint>

// The latched coin event (0 none, 1 coin inserted, 2 credit completed),
// cleared by the call.
uint32_t TakeCoinEvent();
void ClearCoinEvent();
// 1 when a game start was paid.
int UseCreditStart();
