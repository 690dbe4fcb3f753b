// The world props of the demo data set: the rope bridge of the bridge bonus
// stage (its deck, four ropes and the broken end, each with its fall
// motion) and the opening demo's camera rig ("OP_A_MOD" with a "cam" node
// flown by "OP_A_MOT"). Models are coloured boxes on nodes, drawn rigid.
#pragma once
#include <string>
#include <vector>

#include "tools/lib/motion_writer.h"
#include "tools/lib/object_writer.h"

// One box of a prop: its node, centre, half extents and colour.
struct PropBox {
  int node;
  float centre[3];
  float half[3];
  float colour[3];
};
// One node: its name, parent (-1 the root), rest translation and radius
// (0: the whole prop's reach with room for its fall). A node whose name
// makes it a hit zone takes its radius as the shots' reach around it.
struct PropNode {
  const char* name;
  int parent;
  float translation[3];
  float radius;
};

ObjectDesc PropObject(const std::vector<PropNode>& nodes, const std::vector<PropBox>& boxes);
NodeNameListDesc PropNames(const std::vector<PropNode>& nodes);

// A prop of the data set: model and motion names, files and descriptions.
struct PropFile {
  std::string model, motion;
  std::string modelPath, namePath, motionPath;
  ObjectDesc object;
  NodeNameListDesc names;
  MotionDesc animation;
};
// The six bridge parts in part order (base, ropes A to D, end), placed on
// the bridge stage in stage coordinates.
std::vector<PropFile> BridgeProps();
// The opening demo's camera rig; the motion runs kOpeningCameraFrames.
constexpr float kOpeningCameraFrames = 600.0f;
PropFile OpeningCameraProp();
// Its model camera script ("model_camera_scr.lua"): music, shadows, a dark
// band for the titles and blur at the end.
const char* OpeningCameraScript();

// Writes the files of the props and adds their rows in front of the closing
// row of a model list ("MDL_END") and a motion file ("MOT_END"); false when
// a file cannot be written or a list lacks its closing row.
bool WriteProps(const std::string& root, const std::vector<PropFile>& props, const std::string& modelList,
                const std::string& motionFile);
// Adds model rows and motion rows (each "{ ... },\n  ") in front of the
// closing rows of a model list and a motion file below root.
bool AddListRows(const std::string& root, const std::string& modelList, const std::string& motionFile,
                 const std::string& modelRows, const std::string& motionRows);
