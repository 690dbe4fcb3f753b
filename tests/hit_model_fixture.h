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
    e->flags |= kEnemyFlagDrawn;
    e->life = life;
    e->max_life = life;
    e->avoid_radius = 1.0f;
    e->scale = scale;
    e->hitting_player = -1;
    for (int p = 0; p < 2; ++p) e->hit[p].part = -1;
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
  // Moves node n of every model bound so far to a view-space point.
  void MoveNode(int32_t n, float x, float y, float z) {
    for (size_t i = 0; i < slots_.size(); ++i) {
      zvMatrix* node = GetModelManager()->work[slots_[i]].nodeMatrices;  // null once its enemy is gone
      if (node == nullptr || n < 0 || n >= objects_[i]->nodeCount) continue;
      zvMatrix& m = node[n];
      m.m[12] = x, m.m[13] = y, m.m[14] = z;
    }
  }
  // Every model bound so far keeps only its first n nodes.
  void KeepNodes(int32_t n) {
    for (auto& o : objects_)
      if (o->nodeCount > n) o->nodeCount = n;
  }

 private:
  std::vector<uint32_t> rows_, slots_;
  std::vector<std::unique_ptr<zvObject>> objects_;
  std::vector<std::vector<zvNode>> nodes_;
  std::vector<std::vector<uint32_t>> zones_;
};
