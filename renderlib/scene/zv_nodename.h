// Node-name lookups, the 32-bit fill and the node culling walk.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_object.h"

// The node index named name (byte-wise equal), or -1. Order 0 lists are
// scanned and give the first match; order 1 lists (sorted by name) are
// searched by halving; other orders give -1.
int32_t zvFindNodeByName(const zvNodeNameList* list, const char* name);
// The name of node, or null. Order 0 lists (sorted by node index) are
// searched by halving, order 1 lists scanned.
const char* zvGetNodeName(const zvNodeNameList* list, int32_t node);

// value into count words; a count below 1 writes nothing.
void zvFill32(uint32_t* dst, int32_t count, uint32_t value);

// Walks obj's node tree from node 0 and ORs culling bits into flags[i] for
// every node with a palette index, testing it with its skin matrix times the
// inverse of its offset matrix (zvCheckNodeVisible, radius scale 1).
void zvCullNodes(uint32_t* flags, const zvMatrix* palette, const zvObject* obj, uint32_t options);
// One step: node, its subtree, then its following siblings.
void zvCullNodesStep(int32_t node);
