// The demo models of the demo data set: a rigid textured box and a small
// skinned chain whose node names carry hit-zone suffixes. Paths are relative
// to the data root.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/motion_writer.h"
#include "tools/lib/matanim_writer.h"
#include "tools/lib/object_writer.h"

extern const char kDemoBoxModelPath[];       // "model/demo/box_model.bin"
extern const char kDemoBoxTexturePath[];     // "model/demo/box.dds"
extern const char kDemoChainModelPath[];     // "model/demo/chain_model.bin"
extern const char kDemoChainNodeNamePath[];  // "model/demo/chain_node_name.bin"
extern const char kDemoChainMotionPath[];    // "model/demo/chain_motion.bin"
extern const char kDemoBoxIdleMotionPath[];  // "model/demo/box_idle_motion.bin"
extern const char kDemoRigModelPath[];       // "model/demo/rig_model.bin"
extern const char kDemoRigNodeNamePath[];    // "model/demo/rig_node_name.bin"
extern const char kDemoRigMaterialMotionPath[];  // "model/demo/rig_mate_motion.bin"
extern const char kDemoRigMotionPath[];          // "model/demo/rig_motion.bin"

// One node, 24 vertices (position, normal, texture coordinates interleaved,
// 32 bytes each), six strips of four, one kind-1 material with one texture.
ObjectDesc DemoBoxObject();
std::vector<TextureDesc> DemoBoxTextures();
// An 8x8 uncompressed 32-bit DDS checker.
std::vector<uint8_t> DemoBoxTextureBytes();

// Three nodes (root, arm, hand), one skinned list in separate arrays
// (positions, normals, one weight byte, two matrix-index bytes), four strips.
ObjectDesc DemoChainObject();
NodeNameListDesc DemoChainNames();

// A rig with constraints: a two-bone leg (upper, lower, end target) below
// the hip and an aim node (head, its target) below the neck. Nodes:
// 0 rig_root, 1 hip, 2 leg_upper (two-bone), 3 leg_lower, 4 leg_end,
// 5 neck, 6 head_aim (aim), 7 head_target. The joint carries flag 0x10000
// and the targets 0x2000 (placed by their solve). One skinned list (positions,
// normals, texture coordinates, one weight byte, two matrix indices) drawn
// by two meshes: the leg with material 0 (textured) and the head with
// material 1.
ObjectDesc DemoRigObject();
std::vector<TextureDesc> DemoRigTextures();  // the box checker
NodeNameListDesc DemoRigNames();             // sorted by name
// A looping material motion over frames 0 to 60: material 0's texture
// scrolls once along u, material 1's diffuse colour pulses red, yellow, red.
MaterialMotionDesc DemoRigMaterialMotion();

// Writes every demo model file below root (with a trailing '/'); false when
// a file cannot be written.
bool WriteDemoModels(const char* root);

// A looping motion of the chain over frames 0 to 60: the root bobs
// (translation y), the arm swings about z (angle) and y (compact angle),
// the hand bends by four quaternion keys blended by squad.
MotionDesc DemoChainMotion();
// A looping idle motion of the box over frames 0 to 120: a slow turn about
// y and a small bob.
MotionDesc DemoBoxIdleMotion();

// A looping motion of the rig over frames 0 to 120 that moves its two
// targets: the leg end (node 4) steps through four positions within reach
// and the head target (node 7) circles in front of the neck, both as
// model-space positions.
MotionDesc DemoRigMotion();

// Writes the demo motion files below root; false when one cannot be written.
bool WriteDemoMotions(const char* root);
