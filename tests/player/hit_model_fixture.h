// Enemies of the pool with hand-made hit parts: a model row of the model
// manager whose nodes carry hit-zone bits and radii, and an instance work
// slot whose node matrices put each part at a chosen view-space point (the
// instance's view matrix is the identity, so view space is world space).
#pragma once
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "enemy/enemy_work.h"
#include "framework/enemy_access.h"
#include "framework/player_standins.h"
#include "framework/task.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_math.h"

struct HitPart {
  float x, y, z;  // view space
  float radius;
  uint32_t bits;  // HitZoneBits
};

class HitModels {
 public:
  ~HitModels() { Clear(); }
  void Clear() {
    ModelManager* m = GetModelManager();
    for (uint32_t row : rows_) memset(&m->models[row], 0, sizeof(ModelEntry));
    for (uint32_t slot : slots_) FreeInstanceWork(slot);
    rows_.clear();
    slots_.clear();
    objects_.clear();
    nodes_.clear();
    zones_.clear();
  }
  // An enemy of the pool, hittable with the life given, whose model has the parts.
  EnemyWork* Enemy(const std::vector<HitPart>& parts, int32_t life, float scale = 1.0f) {
    EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
    if (e == nullptr) return nullptr;
    EnemyRecordFields* f = EnemyFields(e);
    memset(f, 0, sizeof *f);  // the fields outlive the pool's reset
    f->hittable = 1;
    f->life = life;
    f->radius = 1.0f;
    for (int p = 0; p < 2; ++p) f->hit[p].part = -1;
    e->task.visible = 1;
    Bind(&e->task.model, parts, scale);
    return e;
  }
  void Bind(ModelInstance* instance, const std::vector<HitPart>& parts, float scale) {
    ModelManager* m = GetModelManager();
    uint32_t row = 200 + static_cast<uint32_t>(rows_.size());
    uint32_t slot = 500 - static_cast<uint32_t>(slots_.size());
    objects_.emplace_back(new zvObject());
    nodes_.emplace_back(parts.size());
    zones_.emplace_back(parts.size());
    zvObject* o = objects_.back().get();
    memset(o, 0, sizeof *o);
    o->nodeCount = static_cast<int32_t>(parts.size());
    o->nodes = nodes_.back().data();
    InstanceWork& w = m->work[slot];
    FreeInstanceWork(slot);
    w.palette = static_cast<zvMatrix*>(calloc(1, sizeof(zvMatrix)));
    w.nodeMatrices = static_cast<zvMatrix*>(calloc(parts.size(), sizeof(zvMatrix)));
    w.blendPose = static_cast<zvPoseNode*>(calloc(parts.size(), sizeof(zvPoseNode)));
    w.currentPose = static_cast<zvPoseNode*>(calloc(parts.size(), sizeof(zvPoseNode)));
    w.poseCopy = static_cast<zvPoseNode*>(calloc(parts.size(), sizeof(zvPoseNode)));
    for (size_t n = 0; n < parts.size(); ++n) {
      memset(&nodes_.back()[n], 0, sizeof(zvNode));
      nodes_.back()[n].boundRadius = parts[n].radius;
      zones_.back()[n] = parts[n].bits;
      zvMatIdentity(&w.nodeMatrices[n]);
      w.nodeMatrices[n].m[12] = parts[n].x;
      w.nodeMatrices[n].m[13] = parts[n].y;
      w.nodeMatrices[n].m[14] = parts[n].z;
    }
    ModelEntry& e = m->models[row];
    memset(&e, 0, sizeof e);
    e.object = o;
    e.hitZones = zones_.back().data();
    e.nodeNames = reinterpret_cast<zvNodeNameList*>(&e);  // present; never read by the hit tests
    strcpy(e.name, "hit model");
    memset(instance, 0, sizeof *instance);
    instance->flags = kInstanceBound | kInstanceWorkHeld;
    instance->model = row;
    instance->work_slot = slot | ((w.generation & 0xFFFF) << 16);
    instance->scale = scale;
    instance->alpha = 1.0f;
    zvMatIdentity(&instance->view_matrix);
    rows_.push_back(row);
    slots_.push_back(slot);
  }

 private:
  std::vector<uint32_t> rows_, slots_;
  std::vector<std::unique_ptr<zvObject>> objects_;
  std::vector<std::vector<zvNode>> nodes_;
  std::vector<std::vector<uint32_t>> zones_;
};
