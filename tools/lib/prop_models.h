// The world props of the demo data set: the rope bridge of the bridge bonus
// stage (its deck, four ropes and the broken end, each with its fall
// motion) and the opening demo's camera rig ("OP_A_MOD" with a "cam" node
// flown by "OP_A_MOT"); and the bonus set models of the bonus title and the
// bonus result, the egg and the rope bridge. Models are coloured boxes on
// nodes (the egg a smooth mesh), drawn rigid.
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

// A model without a motion of its own (its screens play "dummy" on it).
struct StillModel {
  std::string model;
  std::string modelPath, namePath;
  ObjectDesc object;
  NodeNameListDesc names;
};
// The egg ("EGG") of the egg bonus stage and the bonus title: cream with
// brown speckles, its middle at the origin, kEggHalfHeight above and below
// (the eggs in play stand that far above the ground, times their scale).
constexpr float kEggHalfHeight = 0.15f;
StillModel EggModel();
// The rope bridge ("BRIDGE_OBJ") the bonus title and the bonus result show:
// a sagging deck of planks between four posts, with hand ropes and hangers,
// 2.6 wide across x and kBridgeObjectLength long from its near end at the
// origin along -z (the screens turn it so that it runs off to the right
// and away from their cameras); its deck's ends at height 0.
constexpr float kBridgeObjectLength = 16.0f;
StillModel BridgeObjectModel();
// Writes the model's files below root; its model list row ("{ ... },\n  ").
bool WriteStillModel(const std::string& root, const StillModel& model);
std::string StillModelRow(const StillModel& model);

// Writes the files of the props and adds their rows in front of the closing
// row of a model list ("MDL_END") and a motion file ("MOT_END"); false when
// a file cannot be written or a list lacks its closing row.
bool WriteProps(const std::string& root, const std::vector<PropFile>& props, const std::string& modelList,
                const std::string& motionFile);
// Adds model rows and motion rows (each "{ ... },\n  ") in front of the
// closing rows of a model list and a motion file below root.
bool AddListRows(const std::string& root, const std::string& modelList, const std::string& motionFile,
                 const std::string& modelRows, const std::string& motionRows);
