// Node-name files: the list reader, then both lookups for every entry and
// for names and nodes that are not there.
#include <cstdint>
#include <cstdlib>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_nodename.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvNodeNameList* list = nullptr;
  if (LocateNodeNameChunk(&list, data, size, "fuzz_node_name.bin") != 0 || list == nullptr) {
    free(list);
    return 0;
  }
  for (int32_t i = 0; i < list->count; ++i) {
    const zvNodeNameEntry& e = list->entries[i];
    if (e.name != nullptr) zvFindNodeByName(list, e.name);
    zvGetNodeName(list, e.node);
  }
  zvFindNodeByName(list, "");
  zvFindNodeByName(list, "no such node");
  zvGetNodeName(list, -1);
  zvGetNodeName(list, list->count);
  free(list);
  return 0;
}
