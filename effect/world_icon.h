// World icons (eight sprites pinned to a screen or a world point) and the
// effect spawners with their pool of effect sprites.
#pragma once
#include <cstdint>

enum { kWorldIcons = 8, kEffectSpawners = 32, kEffectSprites = 128 };

struct WorldIcon {
  uint8_t used;
  uint8_t world_anchored;  // 1: the world point is projected every frame
  uint8_t hiding;
  float world[3];
  float screen[2];
  float scale;
  uint32_t sprite;  // static texture 800 to 803
  uint32_t age;     // frames; a hide sets 30
};

void ClearWorldIcons();
void SetWorldIcon(int slot, const float screen[2], float scale, int kind, uint8_t hiding);
void HideWorldIcon(int slot);
void HideWorldIconOffset(int index);  // -4 to 3
void HideAllWorldIcons();
void AgeWorldIcons();
void DrawWorldIcons();
void DrawWorldIcon(const float point[2], float scale, uint32_t sprite, uint32_t age, uint8_t hiding);
void PlaceBridgeRopeIcons();
const WorldIcon* GetWorldIcon(int slot);
// Size factor and alpha of an icon of that age (what DrawWorldIcon uses).
void WorldIconLook(uint32_t sprite, uint32_t age, uint8_t hiding, float* size, float* alpha);

void ClearEffectSprites();
void StartEffectSpawner(int kind);
void StartEffectSpawnerVariant(int kind, int variant);
void UpdateEffectSpawners();
void DrawEffectSprites();
struct SpriteAnimator;
const SpriteAnimator* GetEffectSprite(int slot);
uint32_t ActiveEffectSpawners();
