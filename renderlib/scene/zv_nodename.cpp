/*
 * Translates between node names and node indices through a name list, and walks a node tree to
 * hand each node that has a palette matrix to the visibility check. The list's order field says
 * which key the entries are sorted by: 0 for node index, 1 for name. A lookup by the sorted key
 * bisects, one by the other key scans. The walk reads its arguments from file-scope pointers, so
 * zvCullNodes must set them before zvCullNodesStep runs, and two walks must not overlap.
 */
#include "renderlib/scene/zv_nodename.h"

#include <cstring>

#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_math.h"

namespace {

// The walk's arguments, for the duration of one zvCullNodes.
uint32_t* gFlags;
const zvMatrix* gPalette;
const zvNode* gNodes;
uint32_t gOptions;

}  // namespace

int32_t zvFindNodeByName(const zvNodeNameList* list, const char* name) {
  const int32_t count = list->count;
  if (count < 1) return -1;
  const zvNodeNameEntry* e = list->entries;
  if (list->order == 0) {
    for (int32_t i = 0; i < count; ++i)
      if (strcmp(e[i].name, name) == 0) return e[i].node;
    return -1;
  }
  // Any other order value counts as not found, since the bisection needs entries ascending by
  // strcmp.
  if (list->order != 1) return -1;
  int32_t lo = 0, hi = count;
  while (hi - lo >= 1) {
    const int32_t mid = (lo + hi) / 2;
    const int c = strcmp(name, e[mid].name);
    if (c == 0) return e[mid].node;
    // This exit is what ends the loop: lo = mid never shrinks a span of one. With lo 0 and hi 2
    // the probe is 1; a smaller name sets hi to 1, and probe 0 is the last.
    if (hi - lo == 1) return -1;  // the probe was at lo
    if (c > 0)
      lo = mid;
    else
      hi = mid;
  }
  return -1;
}

const char* zvGetNodeName(const zvNodeNameList* list, int32_t node) {
  const int32_t count = list->count;
  if (count < 1) return nullptr;
  const zvNodeNameEntry* e = list->entries;
  if (list->order == 1) {
    for (int32_t i = 0; i < count; ++i)
      if (e[i].node == node) return e[i].name;
    return nullptr;
  }
  if (list->order != 0) return nullptr;
  int32_t lo = 0, hi = count;
  while (hi - lo >= 1) {
    const int32_t mid = (lo + hi) / 2;
    if (e[mid].node == node) return e[mid].name;
    if (hi - lo == 1) return nullptr;
    if (node > e[mid].node)
      lo = mid;
    else
      hi = mid;
  }
  return nullptr;
}

// The count is in 32-bit words, not bytes; zero or less writes nothing.
void zvFill32(uint32_t* dst, int32_t count, uint32_t value) {
  for (int32_t i = 0; i < count; ++i) dst[i] = value;
}

void zvCullNodes(uint32_t* flags, const zvMatrix* palette, const zvObject* obj, uint32_t options) {
  gFlags = flags;
  gPalette = palette;
  gNodes = obj->nodes;
  gOptions = options;
  if (obj->nodeCount > 0) zvCullNodesStep(0);
}

// Recurses into children but loops over siblings, so stack depth follows the tree's depth, not its
// width.
void zvCullNodesStep(int32_t node) {
  uint32_t i = static_cast<uint32_t>(node);
  while (i != kZvNoNode) {
    const zvNode& n = gNodes[i];
    // A node without a palette matrix skips the check, yet its children are still visited.
    if (n.paletteIndex != -1) {
      const zvMatrix* s = &gPalette[n.paletteIndex];
      zvMatrix w;
      if (n.flags & 0x8) {
        w = *s;
      } else {
        zvMatrix inv;
        if (n.flags & 0x80)
          zvMatInverseRigid(&inv, &n.offset);
        else
          zvMatInverse(&inv, &n.offset);
        // For an entry equal to W x offset, the inverse on the right cancels the offset and leaves
        // W.
        zvMatMultiply(&w, s, &inv);
      }
      zvCheckNodeVisible(gFlags, gNodes, static_cast<int32_t>(i), &w, 1.0f, gOptions);
    }
    if (n.firstChild != kZvNoNode) zvCullNodesStep(n.firstChild);
    i = n.nextSibling;
  }
}
