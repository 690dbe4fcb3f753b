// Sound helpers that turn game events into cue ids (weapons, steps, cries,
// announcer lines), and the two rationed voices: the announcer on voice 5
// (a pending slot) and each player's gun speaker on voices 3 and 4 (a queue
// of eight by class, each line at most once a stage).
#pragma once
#include <cstdint>

struct EnemyWork;

int32_t PlayShotSound(int player);
int32_t PlayReloadSound(int player);
int32_t PlayWeaponExtraSound(int player, int weapon);
int32_t PlayRocketSound(int player, bool flag, float x, float y, float z);
int32_t PlayShotSoundIndexed(int index);
int32_t PlaySurfaceSound(uint32_t flags);
int32_t PlayFootfallSound(int32_t cue, float x, float y, float z, EnemyWork* enemy);
int32_t PlayAttackHitSound(EnemyWork* enemy, bool variant, int32_t attack);
int32_t PlayEnemyDamageCry(EnemyWork* enemy);
int32_t PlaySpeciesClassSound(int32_t species);

int32_t PlayStageNameVoice(int32_t stage);
void PlayStageSelectVoice();
void PlayTipsVoice(int32_t tip);

// Classes: -1 unrationed, else higher is more important; out of the table 0.
int32_t VoiceClass(int32_t cue);
int32_t NavigatorClass(int32_t cue);

void PlayVoice(int32_t cue);
void PlayCutInVoiceP1(int32_t n);
void PlayCutInVoiceP2(int32_t n);
// Was the line taken (said now or queued)?
bool NavigatorVoice(uint8_t player, int32_t cue, uint8_t mode);
void NavigatorAmmoVoice(int player);
void NavigatorHitVoice(int player, EnemyWork* enemy);
void NavigatorVoiceSetA(int player);
void NavigatorVoiceSetB(int player);
void NavigatorVoiceSetC();
void NavigatorCountVoice(int player);
void VoiceStateReset(uint8_t player);
bool NavigatorUsed(int player, int32_t cue);
