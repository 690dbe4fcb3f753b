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
  bool bridgeDeck;           // the rope bridge's deck stands in the collision ground as bridge ground
};

extern const StageLayout kDemoStageLayouts[];
extern const int kDemoStageLayoutCount;

// Half the side of the ground's square round the stage's middle (inside
// the collision square).
constexpr float kStageGroundHalf = 120.0f;

// Ground quads with the pond, the path and (unless left out) the rock; every face up.
StageMesh StageGroundMesh(const StageLayout& layout, bool withRock = true);
// The collision ground: the ground mesh and, on a layout with the bridge,
// the deck as one quad of the bridge's own surface ((1, 0.5, 0)) at the
// deck's height, which the bridge stage's fall and shake look for under
// the dinosaurs on it. The deck is not drawn with the ground (the bridge
// prop draws it).
StageMesh StageCollisionGroundMesh(const StageLayout& layout);
// The rock alone, as the ground mesh carries it.
StageMesh StageRockMesh(const StageLayout& layout);
// A 16-sided ring of wall quads facing the middle, the inner ring when the
// layout has one, and a free-standing ruin wall inside that the route graph
// walks round.
StageMesh StageWallMesh(const StageLayout& layout);
// The ruin wall: ends in the ground plane, bottom and top.
extern const float kRuinWall[4];
extern const float kRuinWallBottom, kRuinWallTop;
// One position-only vertex list, one strip list and one kind-1 material per strip.
// Strip i of the mesh as one primitive list with its own colour and material.
void AddStageStrip(ObjectDesc* object, const StageMesh& mesh, size_t i);
ObjectDesc StageCollisionObject(const StageMesh& mesh);

// The five scenery models every stage scene lists under fixed names:
// "STAGE_BASE" (the ground in the stage's own colours), "STAGE_SOBJ" (the
// rock), "STAGE_DISTANT" (a ring of hills), "STAGE_SKY" (an inward-facing
// dome) and "STAGE_EFFECT" (the pond's water surface); the hills stand on
// a plain that runs from under the ground's edge out to them. Positions and
// normals, one opaque mesh per colour.
// The ground is textured: a mottled grey detail texture ("ground.dds" in
// the scene's model folder) repeating every 8 units, tinted by each
// surface's colour.
struct StageModel {
  const char* name;
  StageMesh mesh;
  bool textured;
  bool sky;  // glows its colour, unlit
};
std::vector<StageModel> StageSceneryModels(const StageLayout& layout);
ObjectDesc StageSceneryObject(const StageMesh& mesh, bool textured = false, bool sky = false);
std::vector<TextureDesc> StageGroundTextures();
std::vector<uint8_t> StageGroundTextureBytes();
std::string StageModelPath(const StageLayout& layout, const char* name);

// "model/stage/<scene>/ground_col.bin" and ".../wall_col.bin".
std::string StageGroundPath(const StageLayout& layout);
std::string StageWallPath(const StageLayout& layout);

// Writes both collision files and the scenery models of every demo stage,
// points each scene's collision list at the collision files and adds the
// scenery rows to the scene's model list (made when missing); false when a
// file cannot be written or the list has no closing row.
bool WriteDemoStages(const char* root);
