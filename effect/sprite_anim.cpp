/*
 * Plays key-framed position, size and rotation for sprites, once with colour and several ways to
 * end, once in a simple form that stops or loops. Start accepts an idle animator and a descriptor
 * with keys, and loads the first key; each Step then moves the values by one frame and, when the
 * key has run out, loads the next one first. The animator keeps the pointer to its descriptor and
 * reads later keys through it, so the descriptor must outlive the run.
 */
#include "effect/sprite_anim.h"

#include <cstdio>

namespace {

float Channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; }

uint32_t PackChannel(float value, int shift) {
  float v = value * 255.0f;
  // Steps may drift a little past 0 or 1; truncation keeps those ends.
  v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
  return static_cast<uint32_t>(v) << shift;
}

// A key of 0 frames would wrap the frame count; it plays as one frame.
uint32_t KeyFrames(uint32_t frames) { return frames != 0 ? frames : 1u; }

// A table without keys would be read past its end.
bool DescUsable(const void* keys, uint32_t key_count, const char* who) {
  if (keys != nullptr && key_count != 0) return true;
  printf("%s: descriptor without keys, not started\n", who);
  return false;
}

// The part both key kinds share: position, size and rotation.
template <typename Animator, typename Key>
void LoadCommon(Animator* a, const Key& k) {
  const uint32_t frames = KeyFrames(k.frames);
  const float n = static_cast<float>(frames);
  a->x = k.x_from;
  a->y = k.y_from;
  // Steps are stored as from minus to and later subtracted: going from 10 to 30 in 10 frames gives
  // -2, and x rises by 2 a frame.
  a->step_x = (k.x_from - k.x_to) / n;
  a->step_y = (k.y_from - k.y_to) / n;
  a->width = k.width_from;
  a->height = k.height_from;
  a->step_width = (k.width_from - k.width_to) / n;
  a->step_height = (k.height_from - k.height_to) / n;
  a->rotation = k.rotation_from;
  a->step_rotation = (k.rotation_from - k.rotation_to) / n;
  a->frames_left = frames;
  a->key_length = frames;
}

// A start on an idle animator with a usable descriptor; false otherwise.
template <typename Animator, typename Desc>
bool StartCommon(Animator* a, const Desc* desc, const char* who) {
  // A running animator is left alone, even for another descriptor, and without a message.
  if (a->active != 0 || !DescUsable(desc ? desc->keys : nullptr, desc ? desc->key_count : 0, who)) return false;
  a->active = 1;
  a->desc = desc;
  a->key_index = 0;
  a->cell = desc->cell;
  a->key_count = desc->key_count;
  return true;
}

template <typename Animator>
void StepCommon(Animator* a) {
  // The count is unsigned: both Step functions load a key when it is 0 before they come here, or
  // it would wrap.
  a->frames_left -= 1;
  a->x -= a->step_x;
  a->y -= a->step_y;
  a->width -= a->step_width;
  a->height -= a->step_height;
  a->rotation -= a->step_rotation;
}

}  // namespace

void SpriteAnimLoadKey(SpriteAnimator* a) {
  const SpriteAnimKey& k = a->desc->keys[a->key_index];
  LoadCommon(a, k);
  const float n = static_cast<float>(KeyFrames(k.frames));
  float* channel[4] = {&a->red, &a->green, &a->blue, &a->alpha};
  float* step[4] = {&a->step_red, &a->step_green, &a->step_blue, &a->step_alpha};
  for (int c = 0; c < 4; ++c) {
    const int shift = 24 - 8 * c;
    *channel[c] = Channel(k.colour_from, shift);
    *step[c] = (Channel(k.colour_from, shift) - Channel(k.colour_to, shift)) / n;
  }
}

void SpriteAnimStart(SpriteAnimator* a, const SpriteAnimDesc* desc) {
  if (!StartCommon(a, desc, "SpriteAnimStart")) return;
  a->loop_mode = desc->loop_mode;
  SpriteAnimLoadKey(a);
}

uint32_t SpriteAnimStep(SpriteAnimator* a) {
  if (a->frames_left == 0) {
    if (a->key_index >= a->key_count - 1u) {
      switch (a->loop_mode) {
        case kSpriteAnimStop:
          a->active = 0;
          // Step does not look at active, so another call after the stop comes back here and
          // returns 1 again.
          return 1;
        case kSpriteAnimLoop:
          a->key_index = 0;
          break;
        case kSpriteAnimHold:
          // The animator stays active on the last key's end values, so a new Start is refused.
          return 0;
        default:
          break;  // the last key plays again
      }
    } else {
      a->key_index += 1;
    }
    // The new key's first step follows in this same call, so a key of 5 frames takes exactly 5
    // calls.
    SpriteAnimLoadKey(a);
  }
  StepCommon(a);
  a->red -= a->step_red;
  a->green -= a->step_green;
  a->blue -= a->step_blue;
  a->alpha -= a->step_alpha;
  return 0;
}

// Red is the top byte and alpha the lowest; 0.5 packs as 127.
uint32_t SpriteAnimColour(const SpriteAnimator* a) {
  return PackChannel(a->red, 24) | PackChannel(a->green, 16) | PackChannel(a->blue, 8) | PackChannel(a->alpha, 0);
}

void SimpleSpriteAnimLoadKey(SimpleSpriteAnimator* a) { LoadCommon(a, a->desc->keys[a->key_index]); }

void SimpleSpriteAnimStart(SimpleSpriteAnimator* a, const SimpleSpriteAnimDesc* desc) {
  if (!StartCommon(a, desc, "SimpleSpriteAnimStart")) return;
  a->loop = desc->loop;
  SimpleSpriteAnimLoadKey(a);
}

void SimpleSpriteAnimStep(SimpleSpriteAnimator* a) {
  if (a->frames_left == 0) {
    if (a->key_index >= a->key_count - 1u) {
      if (a->loop == 0) {
        a->active = 0;
        return;
      }
      a->key_index = 0;
    } else {
      a->key_index += 1;
    }
    SimpleSpriteAnimLoadKey(a);
  }
  StepCommon(a);
}
