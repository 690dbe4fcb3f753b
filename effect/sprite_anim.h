// Keyframe players for one 2D sprite: each key walks position, size,
// rotation and (SpriteAnimator only) colour linearly from its start to its
// end value over its frames; at the last key the animation stops, loops or
// holds. Animators are plain records inside their owners' pools: a zeroed
// record is idle, nothing is allocated, nothing needs releasing. The owner
// steps an active animator once a frame and draws from its current values.
#pragma once
#include <cstdint>

struct SpriteAnimKey {
  float x_from, y_from, x_to, y_to;
  float width_from, height_from, width_to, height_to;
  float rotation_from, rotation_to;
  uint32_t colour_from;  // 0xRRGGBBAA
  uint32_t colour_to;
  uint32_t frames;  // at least 1 (0 plays as 1)
};

struct SimpleSpriteAnimKey {
  float x_from, y_from, x_to, y_to;
  float width_from, height_from, width_to, height_to;
  float rotation_from, rotation_to;
  uint32_t frames;  // at least 1 (0 plays as 1)
};

enum SpriteAnimLoopMode : uint32_t {
  kSpriteAnimStop = 0,  // ends: active 0, the step answers 1
  kSpriteAnimLoop = 1,  // starts again at key 0
  kSpriteAnimHold = 2,  // stays on the last key's end values, still active
};

// The words marked "owner" are read by the owner, never by the animator.
struct SpriteAnimDesc {
  uint32_t start_frame;  // owner
  const SpriteAnimKey* keys;
  uint32_t cell;
  uint32_t key_count;  // at least 1
  uint32_t owner_words[3];
  uint32_t layer;  // owner
  uint32_t loop_mode;  // SpriteAnimLoopMode; another value replays the last key
};

struct SimpleSpriteAnimDesc {
  const SimpleSpriteAnimKey* keys;
  uint32_t cell;
  uint32_t key_count;  // at least 1
  uint32_t owner_word;
  uint32_t loop;  // 0 stop, else loop
};

struct SpriteAnimator {
  uint32_t active;
  uint32_t spare;  // the owner's
  float x, y;
  float step_x, step_y;  // subtracted each frame: (from - to) / frames
  float width, height;
  float step_width, step_height;
  float rotation;
  float step_rotation;
  float red, green, blue, alpha;  // 0.0 to 1.0
  float step_red, step_green, step_blue, step_alpha;
  uint32_t frames_left;
  uint32_t key_length;
  uint32_t cell;
  uint32_t key_index;
  uint32_t key_count;
  const SpriteAnimDesc* desc;
  uint32_t loop_mode;
};

struct SimpleSpriteAnimator {
  uint32_t active;
  uint32_t spare;
  float x, y;
  float step_x, step_y;
  float width, height;
  float step_width, step_height;
  float rotation;
  float step_rotation;
  uint32_t frames_left;
  uint32_t key_length;
  uint32_t cell;
  uint32_t key_index;
  uint32_t key_count;
  const SimpleSpriteAnimDesc* desc;
  uint32_t loop;
};

// A start on an active animator changes nothing, nor does one with a null
// descriptor or no keys (logged); otherwise key 0 is loaded
// without a step, so the sprite first shows key 0's start values.
void SpriteAnimStart(SpriteAnimator* animator, const SpriteAnimDesc* desc);
// One frame. Answers 1 on the step that ends a stop-mode animation (which
// then keeps the last key's end values), else 0. Call it only while active.
uint32_t SpriteAnimStep(SpriteAnimator* animator);
void SpriteAnimLoadKey(SpriteAnimator* animator);

void SimpleSpriteAnimStart(SimpleSpriteAnimator* animator, const SimpleSpriteAnimDesc* desc);
void SimpleSpriteAnimStep(SimpleSpriteAnimator* animator);
void SimpleSpriteAnimLoadKey(SimpleSpriteAnimator* animator);

// The current colour packed back into 0xRRGGBBAA (each channel x 255,
// truncated).
uint32_t SpriteAnimColour(const SpriteAnimator* animator);
