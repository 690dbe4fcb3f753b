/*
 * Turns the coin and credit state into payments, coin events, lamp requests and entries of the
 * display queue. Library calls and the latches are handled under IoLock, and helpers with Locked
 * in their name expect the caller to hold it. A display wrapper picks the screens as a bit mask (1
 * for screen 0, 3 for both) and goes through StatusBanner, Prompt or TextLocked to the queue. The
 * two coin latches are emptied separately, so one reader does not use up the other's event.
 */
#include "cabinet/credit.h"

#include <cstring>

#include "cabinet/io_thread.h"
#include "cabinet/servicelib/tq_credit.h"
#include "framework/bitset.h"
#include "framework/game_work.h"
#include "render/text_overlay.h"
#include "sound/sound_manager.h"

namespace {
bool Library() { return BitSetTest(gGameWork.SettingsBits, kSettingCreditLibrary); }

// Lock held.
int StatusLocked(int kind) { return Library() ? tqCreditGetStatus(0, kind) : 2; }

// Line of the sprite sheet (and banner) for a status; -1 outside 0..2.
int LineFor(int status) {
  switch (status) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    default: return -1;
  }
}

// Lock held.
void TextLocked(uint8_t mask) {
  const char* text = Library() ? tqCreditGetText(0) : nullptr;
  if (text) CreditQueueText(text, mask);
  else CreditQueueBlank(mask);
}

// Only the sprite blinks; the text is queued in both halves. An unknown status drops the sprite
// but not the text.
void StatusBanner(uint8_t mask) {
  IoLock();
  if (CreditBlinkOn()) {
    int line = LineFor(StatusLocked(kCreditStart));
    if (line >= 0) CreditQueueSprite(static_cast<uint8_t>(line), mask);
  }
  TextLocked(mask);
  IoUnlock();
}

void Prompt(int player, int kind, uint8_t mask, bool blink) {
  IoLock();
  if (!blink || CreditBlinkOn()) {
    int line = LineFor(StatusLocked(kind));
    if (line >= 0) CreditQueueCredits(0, player, static_cast<uint8_t>(line), mask);
  }
  IoUnlock();
}

// Without the library paid stays 1, so a free game sounds the cue too. The cue starts after the
// unlock, outside the locked section.
int Pay(int kind) {
  int paid = 1;
  if (Library()) {
    IoLock();
    paid = tqCreditPay(0, kind) ? 1 : 0;
    IoUnlock();
  }
  if (paid && gGameWork.current_phase != kPhaseTitle) SoundPlay(1841, 1.0f);
  return paid;
}

// Reading and zeroing share one lock, so an event latched under that lock cannot fall between the
// two and be lost.
uint32_t Take(uint32_t* latch) {
  IoLock();
  uint32_t event = *latch;
  *latch = 0;
  IoUnlock();
  return event;
}
}  // namespace

// Counts 0 to 50 are dark and 51 to 99 lit, 49 frames of 100.
bool CreditBlinkOn() { return gGameWork.FrameCounter % 100 >= 51; }

int UseCreditStart() { return Pay(kCreditStart); }
int UseCreditContinue() { return Pay(kCreditContinue); }

int GetCreditStatus() {
  IoLock();
  int status = StatusLocked(kCreditStart);
  IoUnlock();
  return status;
}

void BlinkStartLamp(int kind, int player) {
  IoLock();
  if (CreditBlinkOn() && StatusLocked(kind) == 2) LampRequest |= player ? 0x10 : 0x80;
  IoUnlock();
}

uint32_t TakeCoinEvent() { return Take(&CoinLatchScreens); }
uint32_t TakeCoinEventHud() { return Take(&CoinLatchHud); }

void ClearCoinEvent() {
  IoLock();
  CoinLatchScreens = 0;
  IoUnlock();
}

void ShowCreditText(int screen_mask) {
  IoLock();
  TextLocked(static_cast<uint8_t>(screen_mask));
  IoUnlock();
}

void ShowCreditStatus() {
  int32_t phase = gGameWork.current_phase;
  StatusBanner(phase == kPhaseTitle || phase == kPhaseRanking ? 3 : 1);
}

void ShowCreditStatusBoth() { StatusBanner(3); }

void ShowCreditStatusOrText(int flag) {
  if (flag == 0) ShowCreditStatus();
  else ShowCreditText(3);
}

void ShowCreditPrompt(int player) { Prompt(player, kCreditStart, 3, true); }
void ShowCreditPromptScreen0(int player) { Prompt(player, kCreditStart, 1, true); }
void ShowCreditPromptSteady(int player) { Prompt(player, kCreditContinue, 1, false); }

void ShowIdleCreditPrompt(int player, int in_play) {
  if (!in_play) ShowCreditPrompt(player);
}

void ShowIdleCreditPromptScreen0(int player, int in_play) {
  if (!in_play) ShowCreditPromptScreen0(player);
}

void CreditDisplayStub() {}

void ShowPlayerMessage(int screen, int player, const char* text) {
  if (text == nullptr) return;
  int centre = player ? 500 : 140;
  // Four pixels per character is half of an 8-pixel glyph: ten letters for player 0 start at 140 -
  // 40 = 100.
  int x = centre - 4 * static_cast<int>(strnlen(text, 1023));
  // The text is data: it never reaches a format string.
  PrintText(1, screen, x, 14, 2, 0xFFFFFFFFu, "%s", text);
}
