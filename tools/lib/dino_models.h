// The dinosaurs of the demo data set: one low-polygon skinned body a kind,
// built from a handful of shape numbers (heights, lengths, girths) and the
// kind's features (plates, horns, frill, club, crest, wings, dome...), and
// every motion of the kind's motion-name table posed procedurally from the
// motion's name: walk and run cycles, turns, attacks, damage, deaths,
// eating, sleeping and flight.
#pragma once
#include <string>
#include <vector>

#include "tools/lib/motion_writer.h"
#include "tools/lib/object_writer.h"

// One model of the set: its name in the static model list and its files
// below the data root.
struct DinoModelFile {
  std::string name;
  std::string modelPath, namePath;
  ObjectDesc object;
  NodeNameListDesc names;
};

// The models of kind 0 to 9 (all forms: the Tyrannosaurus has four).
std::vector<DinoModelFile> DinoModels(int kind);
// The skin colour (RGB, 0 to 1) a model of the set ("VELOCI_RARE") gets
// before its baked light; false for a name outside the set.
bool DinoModelSkin(const std::string& model, float rgb[3]);
// The node names of a kind's model, by node index.
std::vector<std::string> DinoNodeNames(int kind);
// A motion of the kind by its name ("TREX_WALK"), lasting frames frames.
MotionDesc DinoMotion(int kind, const char* name, float frames);
// The file of a motion below the data root.
std::string DinoMotionPath(const char* name);

// Writes every kind's models and motions below root and adds their rows to
// every demo scene's model list and motion file; false on a failed write or
// a list without its closing row.
bool WriteDinoData(const std::string& root);
