// Coins, credits, the start lamps and the credit display. All credits are
// one shared pool (credit record 0). Without the credit library (settings
// bit 2 clear) every game is free.
#pragma once
#include <cstdint>

enum CreditGameKind { kCreditStart = 0, kCreditContinue = 1 };

// The lit half of the 100-frame blink: FrameCounter mod 100 is 51 or more.
bool CreditBlinkOn();
// 1 when paid (cue 1841 unless on the title), else 0.
int UseCreditStart();
int UseCreditContinue();
// 0 nothing, 1 some but not enough, 2 enough (for a start).
int GetCreditStatus();
// Requests the player's start lamp in the lit half when a game of the kind
// can be paid; call every frame.
void BlinkStartLamp(int kind, int player);
// The latched coin event (0 none, 1 coin inserted, 2 credit completed),
// cleared by the call.
uint32_t TakeCoinEvent();
uint32_t TakeCoinEventHud();
void ClearCoinEvent();

void ShowCreditText(int screen_mask);
void ShowCreditStatus();
void ShowCreditStatusBoth();
void ShowCreditStatusOrText(int flag);
void ShowCreditPrompt(int player);
void ShowCreditPromptScreen0(int player);
void ShowCreditPromptSteady(int player);
void ShowIdleCreditPrompt(int player, int in_play);
void ShowIdleCreditPromptScreen0(int player, int in_play);
void CreditDisplayStub();
// The text centred on the player's half of the screen, in text buffer 1.
void ShowPlayerMessage(int screen, int player, const char* text);
