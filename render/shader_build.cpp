// The shader table of the game and its builds from the standard sources.
#include <cstdio>
#include <cstdlib>

#include "framework/data_root.h"
#include "framework/datafile.h"
#include "render/chunk_file.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_list.h"
#include "renderlib/gl/zv_shader_build.h"
#include "renderlib/gl/zv_shader_select.h"
#include "renderlib/gl/zv_shader_table.h"
#include "renderlib/scene/zv_gl.h"

namespace {

// Used both to size the block and as the capacity given to the table; the two must agree or the
// table could outgrow its memory.
constexpr int32_t kShaderTableVariants = 256;
const char kVertexSource[] = "zvstdshader/zvstdshader.vert";
const char kFragmentSource[] = "zvstdshader/zvstdshader.frag";
// Every model is drawn with these words (two parallel lights; colour writes
// off, untextured and unlit; with the two shadow maps).
const uint32_t kModelDrawModes[3] = {0x20000, 0x80000880, 0x40020000};

// Owned here. Null means no table stands, which is how ResetShaderTable knows there are no old
// programs to delete.
void* g_table_memory;

// The info log of a failed shader object or program, on standard error.
void PrintShaderLog(const char* what, GLuint object, bool program) {
  if (object == 0) {
    fprintf(stderr, "BuildShaderPrograms: %s failed (no log kept)\n", what);
    return;
  }
  GLint length = 0;
  if (program)
    zvGL.getProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    zvGL.getShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // Zeroed and one byte longer than the reported length, so a log of length 0 still prints as an
  // empty string.
  char* log = static_cast<char*>(calloc(1, length > 0 ? length + 1 : 1));
  if (length > 0) {
    if (program)
      zvGL.getProgramInfoLog(object, length, nullptr, log);
    else
      zvGL.getShaderInfoLog(object, length, nullptr, log);
  }
  fprintf(stderr, "BuildShaderPrograms: %s failed:\n%s\n", what, log);
  free(log);
  if (program)
    zvGL.deleteProgram(object);
  else
    zvGL.deleteShader(object);
}

// Only registers, once per draw word; compiling is left to the BuildShaderPrograms call that both
// callers make afterwards.
void RegisterObject(const zvObject* object) {
  for (uint32_t mode : kModelDrawModes) zvRegisterObjectShaders(object, mode, 0);
}

int BuildOrExit(const char* who) {
  int r = BuildShaderPrograms();
  if (r < 0) ExitOnShaderFailure(who);
  return r;
}

}  // namespace

// Returns 1 on success and -1 on any failure, whichever stage failed. Both sources are loaded
// before either is checked, so one run reports both when both are missing.
int BuildShaderPrograms() {
  uint32_t vsize = 0, fsize = 0;
  char vreason[96], freason[96];
  char* vs = static_cast<char*>(DataFileLoadWithReason(kVertexSource, &vsize, vreason, sizeof vreason));
  char* fs = static_cast<char*>(DataFileLoadWithReason(kFragmentSource, &fsize, freason, sizeof freason));
  if (!vs || !fs) {
    if (!vs) fprintf(stderr, "BuildShaderPrograms: %s%s: %s\n", DataRoot(), kVertexSource, vreason);
    if (!fs) fprintf(stderr, "BuildShaderPrograms: %s%s: %s\n", DataRoot(), kFragmentSource, freason);
    MemFree(vs);
    MemFree(fs);
    return -1;
  }
  void* work = malloc(zvEstimateShaderBuildWorkSize(vsize, fsize));
  int32_t r = zvBuildShaderPrograms(work, vs, vsize, fs, fsize);
  free(work);
  MemFree(vs);
  MemFree(fs);
  // The sources can already be freed here because the log is read from the GL object the build
  // kept.
  if (r == kZvBuildVertexFailed) PrintShaderLog("the vertex shader", zvGetErrorVertexShader(), false);
  if (r == kZvBuildFragmentFailed) PrintShaderLog("the fragment shader", zvGetErrorFragmentShader(), false);
  if (r == kZvBuildLinkFailed) PrintShaderLog("the program link", zvGetErrorShaderProgram(), true);
  return r < 0 ? -1 : 1;
}

void ResetShaderTable() {
  // The programs live in GL, so freeing the block alone would leave them behind; they are deleted
  // while the old table is still in place.
  if (g_table_memory) {
    zvDeleteShaderPrograms();
    zvResetShaderVariants();
  }
  // Defaults come first, then the overrides. Two parallel lights and no point or spot lights match
  // what ApplySceneLights sets.
  zvShaderSettings s;
  zvInitShaderSettings(&s);
  s.s[kZvSetNormalize] = 1;
  s.s[kZvSetMaxParallel] = 2;
  s.s[kZvSetMaxPoint] = 0;
  s.s[kZvSetMaxSpot] = 0;
  s.s[kZvSetLightAmbient] = 0;
  s.s[kZvSetPointDistAtten] = 0;
  s.s[kZvSetSpotDistAtten] = 0;
  s.s[kZvSetFogModel] = 1;
  s.s[kZvSetDistanceFog] = 1;
  s.s[kZvSetFragFog] = 1;
  // The old block may go only once the new table exists.
  void* fresh = calloc(1, zvEstimateShaderTableSize(kShaderTableVariants));
  if (!fresh) {
    printf("ResetShaderTable: no memory for %d variants\n", kShaderTableVariants);
    ExitOnShaderFailure("ResetShaderTable");
  }
  void* old = g_table_memory;
  g_table_memory = fresh;
  zvInitShaderTable(&s, g_table_memory, kShaderTableVariants);
  free(old);
}

void ReleaseShaderTable() {
  free(g_table_memory);
  // With the pointer null, the next ResetShaderTable takes the path of a first call.
  g_table_memory = nullptr;
}

// A row out of range or without an object registers nothing, but the build still runs and its
// result is returned.
int RegisterModelShaders(uint32_t model_row) {
  if (model_row < kMaxModels && GetModelManager()->models[model_row].object)
    RegisterObject(GetModelManager()->models[model_row].object);
  return BuildOrExit("RegisterModelShaders");
}

// Reads each model file of the scene just long enough to register its object, then builds once for
// all of them.
int RegisterSceneShaders(uint32_t scene) {
  if (scene < CountScenes()) {
    const SceneEntry& s = GetSceneTable()[scene];
    // The list ends at the first row without a file name, or at kMaxModels when it is full.
    for (uint32_t i = 0; i < kMaxModels && s.models[i].file; i++) {
      uint32_t size = 0;
      void* file = DataFileLoad(s.models[i].file, &size);
      if (!file) continue;
      char full[kDataPathMax];
      DataPath(full, sizeof full, s.models[i].file);
      zvObject* object = nullptr;
      LocateObjectChunks(&object, nullptr, file, size, full);
      // The object is a separate allocation, still used after the file buffer is gone and released
      // with free.
      MemFree(file);
      if (object) RegisterObject(object);
      free(object);
    }
  }
  return BuildOrExit("RegisterSceneShaders");
}
