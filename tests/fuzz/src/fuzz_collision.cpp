// Collision models: the input is both collision files of a scene, "fuzz",
// whose load reads each into an object and builds the ground triangles
// from the first and the wall segments from the second; then the collision
// grid and the scene's release.
#include <cstdint>
#include <string>

#include "render/model_manager.h"
#include "render/scene_list.h"
#include "tests/fuzz/src/fuzz_lua.h"
#include "tests/fuzz/src/fuzz_support.h"

namespace {
void Text(const char* relative, const std::string& text) {
  FuzzLuaWrite(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool Scene() {
  FuzzLuaRoot();
  Text("lua/scene/scene_list.lua", "scene_list = { \"fuzz\", \"scene_end\" }\n");
  Text("lua/scene/fuzz/colision_file.lua",
       "colision_list = {\n  { \"ground\", \"model/fuzz/ground_col.bin\" },\n"
       "  { \"wall\", \"model/fuzz/wall_col.bin\" },\n  { \"COLISION_END\" },\n}\n");
  LoadSceneList();
  if (GetSceneTable()[0].collision[1].file == nullptr) FuzzFail("the collision list of scene fuzz did not load");
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool scene = Scene();
  (void)scene;
  FuzzLuaWrite("model/fuzz/ground_col.bin", data, size);
  FuzzLuaWrite("model/fuzz/wall_col.bin", data, size);
  LoadScene("fuzz");
  const ModelManager* m = GetModelManager();
  if (m->collisionCount != 2) FuzzFail("%u collision meshes", m->collisionCount);
  for (uint32_t i = 0; i < 2; ++i)
    if ((m->collision[i].elements == nullptr) != (m->collision[i].elementCount == 0))
      FuzzFail("collision mesh %u: %u elements at %p", i, m->collision[i].elementCount, m->collision[i].elements);
  ReleaseScene();
  return 0;
}
