// Collision objects of the demo stages: a ground of coloured quads (the
// colour is the surface kind), a rock on it, and a ring of upright wall
// quads, written as ordinary model files of packed positions and triangle
// strips, one strip list per surface colour.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/object_writer.h"

// Triangles in strips over one array of positions; strip i is drawn in colours[i].
struct StageMesh {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<std::vector<uint16_t>> strips;
  std::vector<std::array<float, 3>> colours;
};

// How one demo stage differs from the others.
struct StageLayout {
  const char* scene;     // folder below lua/scene/
  int32_t stageId;
  float groundColour[3];  // the walked-on surface's kind, as its exact colour
  float pathColour[3];    // second footstep surface
  float pond[3];          // water: centre x, z and radius
  float rock[2];          // the rock's position
  float wallRadius;
  float hills;            // height of the ground's waves
  float innerWallColour[3];  // a second, lower ring for stages with their own wall kinds; all 0: none
};

extern const StageLayout kDemoStageLayouts[];
extern const int kDemoStageLayoutCount;

// Ground quads with the pond, the path and the rock; every face up.
StageMesh StageGroundMesh(const StageLayout& layout);
// A 16-sided ring of wall quads facing the middle, and the inner ring when the layout has one.
StageMesh StageWallMesh(const StageLayout& layout);
// One position-only vertex list, one strip list and one kind-1 material per strip.
ObjectDesc StageCollisionObject(const StageMesh& mesh);

// "model/stage/<scene>/ground_col.bin" and ".../wall_col.bin".
std::string StageGroundPath(const StageLayout& layout);
std::string StageWallPath(const StageLayout& layout);

// Writes both collision files of every demo stage and points each scene's
// collision list at them; false when a file cannot be written.
bool WriteDemoStages(const char* root);
