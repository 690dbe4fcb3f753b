// A clean effect group for each test: empty task pools, no camera (unless a
// test places one), VIOLENCE RED, no drops counted.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "cabinet/settings.h"
#include "effect/effect_group.h"
#include "effect/effect_links.h"
#include "effect/hud.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "tests/effect/effect_camera.h"
#include "tests/test_walker.h"

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSystem();
    ResetEffectDrops();
    memset(GetHudStatic(), 0, sizeof(HudStatic));
    ClearTestWalker();
    SetViolence(kViolenceRed);
    GetModelManager()->camera = nullptr;
  }
  void TearDown() override {
    GetModelManager()->camera = nullptr;
    ResetTaskSystem();
  }

  static void SetViolence(uint32_t v) { GetGameSettings()[kSettingViolence] = static_cast<uint8_t>(v); }

  // A class object whose init has run (its first update).
  static TaskObject* MakeClass(int32_t cls) {
    TaskObject* o = CreateTask(kGroupEffects, cls);
    if (o != nullptr && o->update != nullptr) o->update(o);
    return o;
  }
  static void Step(int frames) {
    for (int i = 0; i < frames; ++i) UpdateTaskGroup(kGroupEffects);
  }

  // A camera at eye looking at target, 80 degrees, 4:3; current while the
  // test runs (no GL is touched).
  void PlaceCamera(float ex, float ey, float ez, float tx, float ty, float tz) {
    const float eye[3] = {ex, ey, ez}, target[3] = {tx, ty, tz};
    LookCamera(&camera_, eye, target);
    GetModelManager()->camera = &camera_;
  }

  CameraRecord camera_;
};
