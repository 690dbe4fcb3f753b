// The demo models the players see in front of the camera: the four weapons,
// the two arms and the rocket, each a rigid set of coloured boxes described
// by a small table, and their one-node motions (reload, change in and out,
// arm up and down, the rocket's spin, the weapon select's turn). Models point along -z, the camera's
// viewing direction in its own axes.
#pragma once
#include <string>
#include <vector>

#include "tools/lib/motion_writer.h"
#include "tools/lib/object_writer.h"

struct BoxRow {
  float min[3], max[3];
  float colour[3];
};

// Six outward faces per box, one strip and one opaque material each.
ObjectDesc BoxSetObject(const BoxRow* boxes, int count);

struct NamedModel {
  std::string name;  // the list name, e.g. "MDL_SHOT_GUN"
  std::string file;  // below the data root
  ObjectDesc object;
};
struct NamedMotion {
  std::string name;
  std::string file;
  MotionDesc motion;
};

std::vector<NamedModel> WeaponModels();
std::vector<NamedMotion> WeaponMotions();

// Writes the models and motions below root (with a trailing '/') and adds
// their rows to the static model and motion lists: false when a file cannot
// be written or a list lacks its closing row.
bool WriteWeaponModels(const char* root);
